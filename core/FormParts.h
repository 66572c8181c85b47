#pragma once
#include <QString>
#include "platform/WaitCursor.h"

class QAction;
class QBoxLayout;
class QLineEdit;
class TextBox;
class QMenuBar;
class QVBoxLayout;
class QWidget;

// Parts that many windows of the register carry.

// A menu bar on top of the layout holding the 戻る command (`Back`,
// "　戻る(&B)", or the caption and name given); returns the command. `bar`
// receives the menu bar.
QAction *addBackMenu(QWidget *window, QVBoxLayout *layout, QMenuBar **bar = nullptr,
                     const QString &caption = QStringLiteral("　戻る(&B)"), const QString &name = QStringLiteral("Back"));
// The read-only title box `t_title`.
QLineEdit *addTitleBox(QWidget *window, QVBoxLayout *layout, const QString &text);

// The read-only project number and name boxes (`T_001`, `T_002`) with their
// captions "工事ＮＯ" and "工事名称", appended to `row`; `name` may be null
// for a window that shows the number only.
void addProjectBoxes(QWidget *window, QBoxLayout *row, TextBox **no, TextBox **name);

// A record sheet's project from the shared state: a new project's number
// and name (Open_State 2), else the current project's, turning Open_State 0
// into 1. Returns whether the project is new.
bool showProjectOfState(TextBox *no, TextBox *name);

