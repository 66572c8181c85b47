#pragma once
#include "platform/MsgBox.h"
#include <QString>
#include <QStringList>

class Db;

// New project: the checks of ＯＫ and the project's four code lists.

// A construction number: letters and digits only, 1 to 12 characters.
bool isValidKojiNo(const QString &no);

// The checks of ＯＫ on the typed number and name (leading blanks already
// removed). ok false: show message with icon and keep the dialog open.
struct NewProjectCheck {
    bool ok = true;
    QString message;
    MsgBox::Icon icon = MsgBox::Icon::None;
};
NewProjectCheck Chk_NewProject(Db &data, const QString &no, const QString &name);

// "<no>は既に存在します。工事NOを変更して下さい"
QString kojiNoExistsText(const QString &no);

// The default rows of 物件用ｺﾝｸﾘｰﾄ強度, 物件用型枠種別, 物件用鉄筋材種 and
// 物件用鉄骨部位 for the number, in that order, replacing rows the number
// already has there. Runs inside the caller's transaction.
void Write_CodeLists(Db &data, const QString &no);

// The four tables, in writing order.
const QStringList &codeListTables();
