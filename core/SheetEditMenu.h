#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class Spread;

// The one edit menu of every sheet window: cut, copy, paste, insert blank
// rows, insert copied rows, clear, delete rows; the Delete key outside cell
// editing clears, a right click on a grid pops the menu up. Each window
// declares its variant as an EditMenuDef next to itself.
enum class EditCommand { Cut, Copy, Paste, InsertBlank, InsertCopied, Clear, DeleteRows, Extra };

struct EditMenuDef {
    struct Item {
        EditCommand command;
        QString objectName;      // e.g. "mnu_Edit_Cut"
        QString caption;         // e.g. "切り取り(&T)"
        bool visible = true;
        std::function<void()> extra;   // EditCommand::Extra only (合算, 行追加)
    };
    QString menuObjectName = QStringLiteral("mnu_edit");
    QString menuCaption = QStringLiteral("　編集(&E)");
    std::vector<Item> items;                     // in menu order

    // The grid the commands act on (e.g. the sheet that has the focus).
    std::function<Spread *()> target;
    // Right click at (col, row) of a grid: pop the menu up? Default: always.
    std::function<bool(Spread *, int col, int row)> allowPopup;
    // Called before the menu pops up, to enable or disable items.
    std::function<void()> beforePopup;
    bool deleteKeyClears = true;
    // Whether ｸﾘｱ (and the emptying of 切り取り) may empty this cell (locked
    // cells, columns); default: every cell. 切り取り never empties a locked cell.
    std::function<bool(Spread *, int col, int row)> mayClear;
    // 切り取り: Cut (the grid's cut), or ｺﾋﾟｰ followed by 行削除 when whole rows
    // are selected and ｸﾘｱ otherwise, or ｺﾋﾟｰ followed by ｸﾘｱ unless whole rows.
    enum class CutMode { Cut, CopyThenDeleteOrClear, CopyThenClearUnlessRows } cutMode = CutMode::Cut;
    // Master windows: 行削除 deletes the selected rows whatever the selection,
    // and the insert-copied item inserts blank rows without growing the grid.
    bool deleteRowsAnySelection = false;
    bool insertCopiedIsBlankNoGrow = false;
    // May refuse a row deletion (rows first..last); true lets it go on.
    std::function<bool(Spread *, int first, int last)> beforeDeleteRows;
    // After rows were inserted or deleted (renumbering).
    std::function<void(Spread *)> afterRowsChanged;

    // The seven items with the reference captions.
    static std::vector<Item> referenceItems();
    // The reference items for a sheet without row commands: 切り取り, ｺﾋﾟｰ,
    // 貼り付け and ｸﾘｱ under the window's own object names (in that order),
    // ｸﾘｱ running `clear`; the three row items present but hidden.
    static std::vector<Item> cellItems(const QStringList &names, std::function<void()> clear);
};

class SheetEditMenu : public QObject {
public:
    // Builds the menu; with a menu bar it is also added there.
    SheetEditMenu(QWidget *window, QMenuBar *bar, EditMenuDef menuDef);
    // Right click and Delete key of a grid of the window.
    void attach(Spread *grid);

    QMenu *menu() const { return m_menu; }
    QAction *action(const QString &objectName) const;
    const EditMenuDef &menuDef() const { return m_def; }

    void cut();
    void copy();
    void paste();
    void insertBlank();
    void insertCopied();
    void clear();
    void deleteRows();

    bool wholeRows() const { return m_wholeRows; }
    int copiedRows() const { return m_copiedRows; }
    // The grid the commands act on: the definition's target, else the attached
    // grid that has the focus, else the first attached one.
    Spread *target() const;

private:
    bool mayClear(Spread *g, int col, int row) const;
    // Inserts as many blank rows as are selected, before the first; false when nothing is selected.
    bool insertSelectedRows(Spread *g);
    void clearCells(Spread *g, int col, int row, int col2, int row2, bool keepLocked);
    std::vector<QPointer<Spread>> m_grids;
    EditMenuDef m_def;
    QMenu *m_menu = nullptr;
    bool m_wholeRows = false;
    int m_copiedRows = 0;
};
