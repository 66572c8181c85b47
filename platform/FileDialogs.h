#pragma once
#include <QString>

class QFileDialog;

// The program's file dialogs: Qt's own dialog (the same on every desktop),
// sized to sit well on a 1366x768 screen, with every column of its detail
// view as wide as its contents (a date is never cut).
void prepareFileDialog(QFileDialog &dlg);

// A filter as the windows write it ("Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.R22)|*.R22",
// "TXT|*.TXT") in Qt's form: the description, with its pattern in
// parentheses when it does not show one already.
QString qtFileFilter(const QString &filter);
