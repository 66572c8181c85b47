#pragma once
// The imports from the take-off programs' server databases as the choosers
// run them: the target dialog, then the source opened and imported under
// the 処理中 window, the messages and the main list refreshed.
#include "import/TakeoffServer.h"

#include <QString>

class QWidget;

// The chooser's OK (QRT/RC Ver.3-5, QRT/仕上 Ver.3-4). False when the target
// dialog was cancelled (the chooser then stays open).
bool RC_In(const TakeoffServer::Source &source, const QString &project, QWidget *parent = nullptr);
bool FN_In(const TakeoffServer::Source &source, const QString &project, QWidget *parent = nullptr);
