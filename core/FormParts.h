#pragma once
#include "platform/Currency.h"
#include "platform/WaitCursor.h"

#include <QString>
#include <QVariant>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QBoxLayout;
class QComboBox;
class QLineEdit;
class TextBox;
class QMenuBar;
class QProgressBar;
class QVBoxLayout;
class QWidget;
class Spread;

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

// A list box the user may also type into; typing adds nothing to the list.
QComboBox *typedCombo(QWidget *parent, const char *name);

// A server box filled from the server list: at an empty first start the
// list offers "(local)"; the box shows "Select Server" (nothing when that
// is blank), which also goes into ServerNameV.
void fillServerBox(QComboBox *box);
// The same list with `shown` in the box (added to the list when missing).
void showServers(QComboBox *box, const QString &shown);

// The number and name entry of the new-project and import-target dialogs:
// `Frame1` holding `Label1` "工事NO", `textNo` (letters and digits, at most
// 12), `lblName` "工事名称" and `txtName` (at most nameMax characters, 0 no
// limit), then the buttons `cmdOK` "ＯＫ" and `cmdCancel` "ｷｬﾝｾﾙ" (which
// rejects), laid out on `dlg`.
struct NoNameEntry {
    QFrame *Frame1;
    QLabel *Label1, *lblName;
    TextBox *textNo, *txtName;
    QPushButton *cmdOK, *cmdCancel;
};
NoNameEntry addNoNameEntry(QDialog *dlg, int nameMax);
// The entry without its leading blanks (half- and full-width).
QString withoutLeadingBlanks(const QString &s);

// ---- window routines ----

// Light cyan (128, 255, 255) while focused, white otherwise; any other value
// (not a Boolean) changes nothing.
void Set_FocusColor(QWidget *control, const QVariant &focused);
// Makes (col, row) the sheet's current cell and colours it likewise.
void Set_CellColor(Spread *sheet, bool focused, long col, long row);

// A window with a progress bar the progress routines can paint.
class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    virtual QProgressBar *ProgressBar() = 0;
    virtual void PaintProgressBar(QProgressBar *bar, double fraction) = 0;
    Currency progressMax = Currency::fromLong(1);   // set by Prog_Max
};
void Prog_Clear(ProgressHost &window);
void Prog_Max(ProgressHost &window, Currency maximum);   // 0 is taken as 1
void Prog_Step(ProgressHost &window, Currency value);    // nothing when above the maximum

// Panels 3, 4 and 6 of the window's status bar "StatusBar" (six panels
// named Panel1 … Panel6): the user, today as yyyy/mm/dd, the program's file name.
void Set_StatusBar(QWidget *window);
// Opens Help/<program>.html beside the program; returns 42 when it was
// handed to the desktop, 2 when the file does not exist, 31 when no
// program could open it (the shell's codes: above 32 is success).
long Open_Help(QWidget *window);
// Sorts all rows by the column, ascending, when flag is false.
void Sort_Sheet(Spread *sheet, long col, bool flag);
// After a save on 戻る that failed and showed its error: whether the user
// leaves without saving. Enter keeps the edits (a save that keeps failing
// must not trap the user, nor lose the edits by a stray Enter).
bool leaveUnsaved();
