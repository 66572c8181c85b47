#pragma once
#include "platform/Jet.h"

#include <QString>
#include <optional>

class QWidget;

// The version-2 file imports as the main window's 外部入力 menu runs them:
// the file is opened first (a file that cannot be read fails before any
// question), then the target dialog, then the import in one transaction.
// RC2_In and ST2_In return true when the project was written (the menu then
// shows "終了しました。"); FN2_In shows its own end message and returns false.
// Errors throw QrtError (the menu shows them); nothing was changed then.
// ｷｬﾝｾﾙ while the file is read ends the import quietly (false).
bool RC2_In(const QString &path, QWidget *parent = nullptr);
bool ST2_In(const QString &path, QWidget *parent = nullptr);
bool FN2_In(const QString &path, QWidget *parent = nullptr);

// The main window's file dialog for a version-2 file: repeats until an
// existing file with the filter's extension is chosen ("…(*.R22)|*.R22"),
// telling the user why it asks again (a missing file, another extension);
// it starts in `startFolder` under the home folder when that exists, else
// in the home folder. "" when cancelled.
QString chooseImportFile(QWidget *parent, const QString &title, const QString &filter, const QString &startFolder);

// A version-2 file read whole under the 処理中 window; nothing when the
// user pressed its ｷｬﾝｾﾙ (the reader is ended, nothing is said). Errors
// throw QrtError.
std::optional<JetSource> readVer2File(const QString &path, QWidget *parent);
