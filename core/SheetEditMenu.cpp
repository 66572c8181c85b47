/*
 * Builds an edit menu from an EditMenuDef and runs its commands on one grid at a time. The
 * constructor ties menu items to the methods here, and attach() adds a grid's right click and
 * Delete key. Each built-in command asks target() for its grid again and does nothing when there
 * is none. copy() leaves behind whether the active row was whole and how many rows it took;
 * paste() and the growing form of insertCopied() rely on both, so they describe the last copy()
 * and not the clipboard itself. Row commands that got through end by calling afterRowsChanged.
 */
#include "core/SheetEditMenu.h"
#include "platform/Spread.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {
// The grid is updated in one go: no redraw until the command is done.
struct RedrawOff {
    Spread *g;
    // The earlier redraw state is put back rather than forced on, so a caller that had already
    // switched redraw off keeps it off.
    bool was;
    explicit RedrawOff(Spread *s) : g(s), was(s->redraw()) { g->setRedraw(false); }
    ~RedrawOff() { g->setRedraw(was); }
};
}

// The order matters beyond the display: cellItems() hands out its names by position in this list.
std::vector<EditMenuDef::Item> EditMenuDef::referenceItems() {
    return {
        {EditCommand::Cut, QStringLiteral("mnu_Edit_Cut"), QStringLiteral("切り取り(&T)"), true, {}},
        {EditCommand::Copy, QStringLiteral("mnu_Edit_Copy"), QStringLiteral("ｺﾋﾟｰ(&C)"), true, {}},
        {EditCommand::Paste, QStringLiteral("mnu_Edit_Put"), QStringLiteral("貼り付け(&P)"), true, {}},
        {EditCommand::InsertBlank, QStringLiteral("mnu_edit_G_In"), QStringLiteral("行挿入(空白)(&H)"), true, {}},
        {EditCommand::InsertCopied, QStringLiteral("mnu_edit_G_In_Cp"), QStringLiteral("行挿入(ｺﾋﾟｰ)(&I)"), true, {}},
        {EditCommand::Clear, QStringLiteral("mnu_Edit_Clear"), QStringLiteral("ｸﾘｱ(&K)"), true, {}},
        {EditCommand::DeleteRows, QStringLiteral("mnu_Edit_Delete"), QStringLiteral("行削除(&D)"), true, {}},
    };
}

std::vector<EditMenuDef::Item> EditMenuDef::cellItems(const QStringList &names, std::function<void()> clear) {
    std::vector<Item> items = referenceItems();
    int n = 0;
    for (Item &item : items) {
        if (item.command == EditCommand::InsertBlank || item.command == EditCommand::InsertCopied ||
            item.command == EditCommand::DeleteRows) {
            item.visible = false;
            continue;
        }
        // The counter moves only for items that stay visible, so the fourth name (index 3) goes to
        // ｸﾘｱ although it is sixth in the list. With too few names the item keeps its reference
        // name.
        item.objectName = names.value(n++, item.objectName);
        if (item.command == EditCommand::Clear) {
            // As Extra, the menu item runs the given function instead of this class's clear(). The
            // Delete key does not go through the item and still calls clear().
            item.command = EditCommand::Extra;
            item.extra = clear;
        }
    }
    return items;
}

SheetEditMenu::SheetEditMenu(QWidget *window, QMenuBar *bar, EditMenuDef menuDef)
    : QObject(window), m_def(std::move(menuDef)) {
    m_menu = new QMenu(m_def.menuCaption, window);
    m_menu->setObjectName(m_def.menuObjectName);
    for (const EditMenuDef::Item &item : m_def.items) {
        QAction *a = m_menu->addAction(item.caption);
        a->setObjectName(item.objectName);
        a->setVisible(item.visible);
        std::function<void()> run;
        switch (item.command) {
        case EditCommand::Cut: run = [this] { cut(); }; break;
        case EditCommand::Copy: run = [this] { copy(); }; break;
        case EditCommand::Paste: run = [this] { paste(); }; break;
        case EditCommand::InsertBlank: run = [this] { insertBlank(); }; break;
        case EditCommand::InsertCopied: run = [this] { insertCopied(); }; break;
        case EditCommand::Clear: run = [this] { clear(); }; break;
        case EditCommand::DeleteRows: run = [this] { deleteRows(); }; break;
        case EditCommand::Extra: run = item.extra; break;
        }
        // An Extra item without a function is left unconnected; calling an empty std::function
        // would throw.
        if (run)
            connect(a, &QAction::triggered, this, [run] { run(); });
    }
    if (bar)
        bar->addMenu(m_menu);
}

void SheetEditMenu::attach(Spread *grid) {
    if (!grid)
        return;
    m_grids.push_back(grid);
    connect(grid, &Spread::rightClicked, this, [this, grid](int col, int row, const QPoint &pos) {
        // A refused popup returns before beforePopup, so item states are updated only for a menu
        // that will be shown.
        if (m_def.allowPopup && !m_def.allowPopup(grid, col, row))
            return;
        if (m_def.beforePopup)
            m_def.beforePopup();
        m_menu->popup(pos);
    });
    connect(grid, &Spread::keyDown, this, [this, grid](int key, Qt::KeyboardModifiers, bool *handled) {
        // while a cell is edited the key belongs to the cell
        if (key != Qt::Key_Delete || !m_def.deleteKeyClears || grid->isEditing())
            return;
        *handled = true;
        clear();
    });
}

QAction *SheetEditMenu::action(const QString &objectName) const {
    return m_menu->findChild<QAction *>(objectName);
}

Spread *SheetEditMenu::target() const {
    // A target function in the definition has the last word: when it returns null, the attached
    // grids are not tried.
    if (m_def.target)
        return m_def.target();
    // The guarded pointers turn null when a grid is destroyed, so such entries are skipped.
    for (const QPointer<Spread> &g : m_grids)
        if (g && g->hasFocus())
            return g;
    for (const QPointer<Spread> &g : m_grids)
        if (g)
            return g;
    return nullptr;
}

bool SheetEditMenu::mayClear(Spread *g, int col, int row) const {
    return !m_def.mayClear || m_def.mayClear(g, col, row);
}

void SheetEditMenu::clearCells(Spread *g, int col, int row, int col2, int row2, bool keepLocked) {
    RedrawOff off(g);
    // The block is clamped to the grid's cells: rows 0 to 3 become 1 to 3, and an end past
    // maxRows() stops at the last row.
    for (int r = std::max(row, 1); r <= std::min(row2, g->maxRows()); ++r)
        for (int c = std::max(col, 1); c <= std::min(col2, g->maxCols()); ++c)
            if (!(keepLocked && g->isLocked(c, r)) && mayClear(g, c, r))
                g->setText(c, r, QString());
}

void SheetEditMenu::cut() {
    Spread *g = target();
    if (!g)
        return;
    switch (m_def.cutMode) {
    case EditMenuDef::CutMode::Cut: {
        const Spread::Block b = g->selectedBlock();
        g->copyBlock(b.col, b.row, b.col2, b.row2);
        clearCells(g, b.col, b.row, b.col2, b.row2, true);
        break;
    }
    case EditMenuDef::CutMode::CopyThenDeleteOrClear:
        copy();
        // Tested after copy(), which sets the selection again to the block it copied, so this
        // judges that selection.
        if (g->rowsSelected())
            deleteRows();
        else
            clear();
        break;
    case EditMenuDef::CutMode::CopyThenClearUnlessRows:
        copy();
        if (!g->rowsSelected())
            clear();
        break;
    }
}

void SheetEditMenu::copy() {
    Spread *g = target();
    if (!g)
        return;
    m_wholeRows = g->activeRowWhole();
    Spread::Block b = g->selectedBlock();
    const bool rows = g->rowsSelected();
    if (rows && g->allSelected()) {
        b = {1, 1, g->maxCols(), g->maxRows()};
    } else if (rows) {
        b.col = 1;
        b.col2 = g->maxCols();
    }
    if (b.row < 1 || b.col < 1)
        return;
    // Rows 2 to 4 give 3. A selection of whole columns counts as a single row.
    m_copiedRows = (!rows && g->colsSelected()) ? 1 : b.row2 - b.row + 1;
    g->setSelectedBlock(b.col, b.row, b.col2, b.row2);
    g->copyBlock(b.col, b.row, b.col2, b.row2);
}

void SheetEditMenu::paste() {
    Spread *g = target();
    if (!g || m_wholeRows != g->activeCellInside())
        return;
    const Spread::Block b = g->selectedBlock();
    const int row = g->activeRow();
    if (row < 1 || b.col < 1)
        return;
    // After whole rows were copied, the block's height comes from the copy: 3 rows pasted at row 5
    // end at 5 + 3 - 1 = 7, or at 6 in a grid of 6 rows. Otherwise the selection's own last row is
    // used.
    const int row2 = std::min(m_wholeRows ? row + m_copiedRows - 1 : b.row2, g->maxRows());
    RedrawOff off(g);
    g->setSelectedBlock(b.col, row, b.col2, std::max(row, row2));
    g->pasteClipboard(b.col, row);
}

bool SheetEditMenu::insertSelectedRows(Spread *g) {
    const Spread::Block b = g->selectedBlock();
    if (b.row < 1)
        return false;
    RedrawOff off(g);
    // With rows 3 to 5 selected, three blank rows go in at row 3.
    g->insertRows(b.row, b.row2 - b.row + 1);
    return true;
}

void SheetEditMenu::insertBlank() {
    Spread *g = target();
    if (!g || !insertSelectedRows(g))
        return;
    if (m_def.afterRowsChanged)
        m_def.afterRowsChanged(g);
}

void SheetEditMenu::insertCopied() {
    Spread *g = target();
    if (!g)
        return;
    if (m_def.insertCopiedIsBlankNoGrow) {
        // Read before the insertion, since that is the size to return to.
        const int rows = g->maxRows();
        if (!insertSelectedRows(g))
            return;
        RedrawOff off(g);
        // the grid keeps its size, but never at the cost of rows holding data
        const int keep = std::max(rows, g->dataRowCount());
        // Starting from 20 rows with 3 inserted, the grid has 23. If data now reaches row 21, keep
        // is 21 and two rows go from row 22; if it ends at row 10, keep is 20 and three go.
        g->deleteRows(keep + 1, g->maxRows() - keep);
    } else {
        const int col = g->activeCol(), row = g->activeRow();
        if (m_copiedRows <= 0 || row < 1)
            return;
        // Taken before the insertion, because the selection is rebuilt from its first row
        // afterwards.
        const Spread::Block b = g->selectedBlock();
        RedrawOff off(g);
        g->insertRows(row, m_copiedRows);
        // the active cell stays on its row number, now the first inserted row
        g->setActiveCellOnly(col, row);
        g->selectRows(b.row, b.row + m_copiedRows - 1);
        // Pastes only if the active row is whole now just as it was at copy(); otherwise the
        // inserted rows stay blank.
        if (m_wholeRows == g->activeRowWhole())
            g->pasteClipboard(1, b.row);
    }
    if (m_def.afterRowsChanged)
        m_def.afterRowsChanged(g);
}

void SheetEditMenu::clear() {
    Spread *g = target();
    if (!g)
        return;
    const Spread::Block b = g->selectedBlock();
    if (b.row < 1 || b.col < 1)
        return;
    // Locked cells are emptied here too, unless the definition's mayClear refuses them.
    clearCells(g, b.col, b.row, b.col2, b.row2, false);
}

void SheetEditMenu::deleteRows() {
    Spread *g = target();
    if (!g)
        return;
    const Spread::Block b = g->selectedBlock();
    if (b.row < 1)
        return;
    int first = b.row, last = b.row2;
    if (!m_def.deleteRowsAnySelection) {
        if (!g->rowsSelected())
            return;
        if (g->allSelected()) {
            first = 1;
            last = g->maxRows();
        }
    }
    // Asked once the range is final and before anything changes, so a refusal leaves the grid
    // untouched.
    if (m_def.beforeDeleteRows && !m_def.beforeDeleteRows(g, first, last))
        return;
    const int n = last - first + 1;
    {
        RedrawOff off(g);
        // Deleting rows 4 to 6 of 20 leaves 17, and the three rows added at 18 bring it back to
        // 20. The inner scope restores redraw before afterRowsChanged runs.
        g->deleteRows(first, n);
        // the rows below move up; the grid keeps its row count
        g->insertRows(g->maxRows() + 1, n);
    }
    if (m_def.afterRowsChanged)
        m_def.afterRowsChanged(g);
}
