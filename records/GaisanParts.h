#pragma once
#include "records/F_階構成入力.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class Db;
struct BukakeTemplate;
class QBoxLayout;
class QPushButton;
class QWidget;
class SheetEditMenu;
class Spread;

// What the two rough-estimate template windows share: their exclusive
// lock, the header sheet, and the template list shown behind them.
namespace GaisanParts {

constexpr int ValueCol = 2;     // the header's input column
constexpr int FloorRow = 6;     // 階構成: set by 階入力 or an opened template only
constexpr int RowHeight = 19;

// The template window's opening: the window already loaded (shown or
// hidden, still holding its lock) is shown again as it is; else the lock is
// taken (`kind`) and `make` builds the window, which is shown. nullptr when
// the lock is refused.
QWidget *openWindow(QWidget *loaded, int kind, const std::function<QWidget *()> &make);

// Takes the template window's exclusive lock (a Haita kind); false when it
// is refused (Set_Haita has told the user) or the request failed (shown).
bool takeLock(int kind);
// Gives the user's exclusive locks back, the template's among them; a
// failure is shown.
void releaseLock();

// The header sheet: captions in column 1 for rows 1 to `captions` (工事NO,
// 工事名称, 建設地, 用途, 構造, 階構成, 建築面積, 延床面積, 基礎, 地下,
// 地上面積), `rows` rows in all; the number of up to 12 characters, list
// cells of the site, use and structure masters in rows 3 to 5 (any text may
// be typed), 階構成 locked, the areas as numbers with 2 decimals. Rows past
// the captions are locked.
void buildHeader(Spread *s, int rows, int captions);
// Enter in the header sheet: down column 2, and from its last row to
// column 2, row `row` of the other sheet, which takes the focus; Shift+Enter
// one row up, not above row 2. Shift is kept in KeyState.
void enterHeader(Spread *header, bool shift, Spread *sheet, int row);
// Sizes the sheet to show its columns and `rows` rows without headers or
// scroll bars.
void fitSheet(Spread *s, int rows);

// The buttons 全件表示 (Command1), 階入力 (Command3) and 閉じる (Command2),
// added to `row` in that order.
struct Buttons {
    QPushButton *list, *floors, *close;
};
Buttons addButtons(QWidget *window, QBoxLayout *row);
// The edit menu of both windows: ｸﾘｱ only, reached through the Delete key
// (no menu, no right click), on the header sheet when it has the focus, else
// on the other sheet; locked cells stay.
SheetEditMenu *clearOnlyMenu(QWidget *window, Spread *header, Spread *sheet);

// A number the template may not be saved under (Bukake_CheckNo): the
// refusal shown, the header's number cell made active; true then.
bool refuseNumber(Db &data, const QString &no, Spread *header);

// The header sheet and a template: number (trimmed), name, site, use and
// structure in rows 1 to 5, the first `areas` areas from row 7 on, and the
// floor counts held for the next save (AppState). showHeader writes 階構成
// in row 6 and holds the template's counts.
void readHeader(const Spread *header, size_t areas, BukakeTemplate &t);
void showHeader(Spread *header, size_t areas, const BukakeTemplate &t);

// Hides the window, runs the template list (modal) and shows the window
// again when the list left it hidden, so that no hidden window keeps its lock.
void showListBehind(QWidget *window, const std::function<void()> &list);

}  // namespace GaisanParts

// A rough-estimate template window: modeless and on top of the other
// windows, deleted when it closes; it holds the exclusive lock of its kind
// from opening until it closes, whichever way it closes (its buttons, the
// close box, the main window closing) and gives it back when the program
// ends while it is still loaded, hidden or not.
class TemplateWindowBase : public QWidget {
public:
    ~TemplateWindowBase() override;

protected:
    TemplateWindowBase(const QString &objectName, const QString &title);
    void closeEvent(QCloseEvent *e) override;
    void releaseLock();

private:
    bool m_locked = true;
};

// The one window W of a template kind: `LockKind` its Haita kind,
// `FloorTarget` its Gaisan_Kind for the floor input, whose 階構成 goes into
// W's header sheet Spread_C1. W derives from TemplateWindow<W, ...> and
// befriends it (its constructor is private: windows open through open()).
template <class W, long LockKind, int FloorTarget>
class TemplateWindow : public TemplateWindowBase {
public:
    // Takes the lock (refused: the refusal is shown and nothing opens) and
    // shows a new window, or shows again the one already loaded. Returns the
    // window, or nullptr.
    static W *open() {
        return static_cast<W *>(GaisanParts::openWindow(loaded(), LockKind, [] {
            W *w = new W;
            loaded() = w;
            return w;
        }));
    }
    static W *current() { return loaded(); }
    // The template list that 全件表示 shows modally; registered by the list.
    // While none is registered 全件表示 is disabled.
    static std::function<void()> &templateList() {
        static std::function<void()> list;
        return list;
    }

protected:
    TemplateWindow(const QString &objectName, const QString &title) : TemplateWindowBase(objectName, title) {
        Q_UNUSED(registered);
    }

private:
    static QPointer<W> &loaded() {
        static QPointer<W> w;
        return w;
    }
    static inline const bool registered = [] {
        F_階構成入力::setTarget(FloorTarget, [] {
            W *w = loaded();
            return w ? w->Spread_C1 : nullptr;
        });
        return true;
    }();
};
