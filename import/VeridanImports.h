#pragma once
#include "import/TakeoffServer.h"

#include <QString>

class QWidget;

// The VERIDAN imports as the main window's 外部入力 › VERIDAN取込 runs them.
// Each reads and checks its whole source first (a faulty or empty source is
// refused before any question), then asks for the target project, then
// writes the breakdown in one transaction.

// From a VERIDAN server's project (the chooser F_QRT取込VERIDAN): shows its
// own messages and refreshes the main list. False when the target dialog
// was cancelled (the chooser then stays open).
bool Veridan_In(const TakeoffServer::Source &source, const QString &project, QWidget *parent = nullptr);

// The version-2 file (.ud2) and the standard text file, by full path. True
// when the breakdown was written (the menu then shows "終了しました。");
// errors and an empty source are shown here and give false.
bool Veridan2_In(const QString &path, QWidget *parent = nullptr);
bool Veridan_Txt_Read(const QString &path, QWidget *parent = nullptr);
