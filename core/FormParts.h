#pragma once
#include <QString>

class QAction;
class QLineEdit;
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
