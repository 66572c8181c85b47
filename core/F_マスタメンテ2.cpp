/*
 * Edits a tree of items laid out as a flat sheet, each row holding a level, a computed parent, a
 * name and an ID. Leaving a cell checks the level of its row again, and a change of rows through
 * the edit menu checks them all. Deletions first pass beforeDelete, which gathers the IDs of the
 * removed items in m_removed; save hands these to saveTree together with the remaining rows.
 */
#include "core/F_マスタメンテ2.h"
#include "core/SheetKeys.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_マスタメンテ.h"
#include "core/M_マスタメンテ2.h"
#include "core/SheetEditMenu.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Placement.h"

#include <QLineEdit>
#include <QScreen>
#include <algorithm>

namespace {
constexpr int DesignRows = 35;

std::vector<Spread::ColumnDef> sheetLayout() {
    const Spread::CellType level = Spread::numberType(0, 0, 9);
    Spread::CellType parent, name, id;
    parent.align = Qt::AlignRight | Qt::AlignVCenter;
    name.maxLength = 40;
    return {{QStringLiteral("階層"), 3, level, false, false},
            {QStringLiteral("親 ID"), 3, parent, true, false},
            {QStringLiteral("名　称"), 22, name, false, false},
            {QStringLiteral("ID"), 4, id, false, true}};
}
}  // namespace

F_マスタメンテ2::F_マスタメンテ2(QWidget *parent) : MasterSheetWindow(parent, QStringLiteral("F_マスタメンテ2")) {
    t_title->setText(QStringLiteral("工事金額名称マスタ"));
    EditMenuDef menuDef;
    // Both hooks must be set before menuDef is moved into buildEditMenu.
    menuDef.beforeDeleteRows = [this](Spread *, int first, int last) { return beforeDelete(first, last); };
    // Rows added or removed can change the parent of the rows below them, so all parents are
    // worked out again.
    menuDef.afterRowsChanged = [this](Spread *) { levelCheckAll(); };
    buildEditMenu(std::move(menuDef));
    centerOnScreen(this);
    std::vector<TreeRow> rows;
    try {
        rows = readTree(dbMaster());
        // Stays false when the read fails. As closing also saves, the empty sheet would otherwise
        // replace the stored tree.
        m_loaded = true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    // room for every item: the tree is saved on every close
    Mst_spread->setSheetLayout(sheetLayout(), std::max(DesignRows, int(rows.size())));
    Mst_spread->setRedraw(false);
    const QColor lightYellow(255, 255, 192);
    // The tint marks the column that levelCheck fills in, down to the last row and blank rows
    // included.
    for (int r = 1; r <= Mst_spread->maxRows(); ++r)
        Mst_spread->setBackColor(2, r, lightYellow);
    int r = 1;
    for (const TreeRow &row : rows)
        Mst_spread->setRowTexts(r++, 1, {row.level, row.parent, row.name, row.id});
    Mst_spread->setRedraw(true);
    Mst_spread->setActiveCell(1, 1);

    connect(Mst_spread, &Spread::leaveCell, this, [this](int col, int row, int, int) { leftCell(col, row); });
    // a selected block becomes whole rows
    connect(Mst_spread, &Spread::blockSelected, this, [this](int, int row, int, int row2) {
        Mst_spread->setSelectedBlock(-1, row, -1, row2);
    });
    // Enter goes back and forth between columns 1 and 3 and skips the computed parent: from level
    // to name in row 4, then to the level of row 5. Shift+Enter takes the same path backwards and
    // stops at the level of row 1. On the last row min keeps the row number within the sheet.
    onEnter(Mst_spread, [this](bool shift) {
        // Records for the rest of the program whether Shift was held: 0x80 when down, 0 when not.
        G().KeyState[16] = shift ? 0x80 : 0;
        const int row = Mst_spread->activeRow();
        const bool onName = Mst_spread->activeCol() >= 3;
        if (!shift)
            Mst_spread->setActiveCell(onName ? 1 : 3, onName ? std::min(row + 1, Mst_spread->maxRows()) : row);
        else if (onName)
            Mst_spread->setActiveCell(1, row);
        else if (row > 1)
            Mst_spread->setActiveCell(3, row - 1);
    });
}

QStringList F_マスタメンテ2::levels() const {
    QStringList out;
    // Runs over all rows, not just those with data, so entry r - 1 of the list belongs to sheet
    // row r.
    for (int r = 1; r <= Mst_spread->maxRows(); ++r)
        out << Mst_spread->text(1, r);
    return out;
}

bool F_マスタメンテ2::levelCheck(int row) {
    // checkLevel makes the decision from all levels; this method only applies it to the sheet. A
    // refused level is blanked after the message, so that it does not stay behind as an entry.
    const LevelCheck c = checkLevel(levels(), row);
    switch (c.result) {
    case LevelCheck::Result::None:
        return true;
    case LevelCheck::Result::Parent:
        Mst_spread->setText(2, row, QString::number(c.parent));
        return true;
    case LevelCheck::Result::Refused:
        MsgBox::show(c.message, MsgBox::Icon::Exclamation);
        Mst_spread->setText(1, row, QString());
        return false;
    }
    return true;
}

void F_マスタメンテ2::levelCheckAll() {
    // The order is from the top down. levels() is read afresh for each row, so a level blanked in
    // row 3 is already gone when row 4 is checked.
    for (int r = 1; r <= Mst_spread->dataRowCount(); ++r)
        levelCheck(r);
}

void F_マスタメンテ2::leftCell(int col, int row) {
    // The message or the move of the active cell may cause another leaveCell. The flag drops such
    // nested calls, which could otherwise repeat the check and its message.
    if (m_checking)
        return;
    m_checking = true;
    if (!levelCheck(row))
        Mst_spread->setActiveCell(col, row);   // back to the cell that was left
    m_checking = false;
}

bool F_マスタメンテ2::beforeDelete(int first, int last) {
    // The test for children below works on the levels, so refused levels have to be cleared and
    // parents settled first.
    levelCheckAll();
    const QStringList lv = levels();
    // with whole columns selected every row goes, children with their parents
    if (!Mst_spread->colsSelected()) {
        // Each row is tested by itself, so a block that holds a parent together with its children
        // is refused too; the children have to go first.
        for (int r = first; r <= last; ++r)
            if (hasChildren(lv, r)) {
                MsgBox::show(QStringLiteral("子階層があるため削除できません"), MsgBox::Icon::Exclamation);
                return false;
            }
    }
    QList<int> ids;
    // A new row has no ID yet. Its blank text gives 0 and it is left out, as there is nothing
    // stored to remove.
    for (int r = first; r <= last; ++r)
        if (const int id = Mst_spread->text(4, r).toInt(); id > 0)
            ids << id;
    // The question appears only when project amounts are affected. If they cannot be counted, the
    // user cannot be warned, and the deletion is refused.
    try {
        if (projectAmountCount(dbData(), ids) > 0 &&
            MsgBox::show(QStringLiteral("工事金額に入力されたデータも削除されます。よろしいですか？"), MsgBox::Icon::Question,
                         MsgBox::Buttons::YesNo, QStringLiteral("確認"), MsgBox::No) != MsgBox::Yes)
            return false;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    // Added only after all checks have passed, so a refused deletion leaves the list as it was.
    m_removed << ids;
    return true;
}

bool F_マスタメンテ2::save() {
    if (!m_loaded)
        return true;
    std::vector<TreeRow> rows;
    for (int r = 1; r <= Mst_spread->dataRowCount(); ++r)
        rows.push_back({Mst_spread->text(1, r), Mst_spread->text(2, r), Mst_spread->text(3, r), Mst_spread->text(4, r)});
    try {
        rows = saveTree(dbMaster(), dbData(), rows, m_removed);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    // Emptied only after success: when saveTree throws, the IDs remain for the next attempt.
    m_removed.clear();
    Mst_spread->setRedraw(false);
    int r = 1;
    // The sheet takes over the rows as saveTree returned them, so that a later save from the same
    // window starts from them.
    for (const TreeRow &row : rows)
        Mst_spread->setRowTexts(r++, 1, {row.level, row.parent, row.name, row.id});
    Mst_spread->setRedraw(true);
    return true;
}

// The close box and Esc save as well; a failed save has shown its error
// and the window stays, as after 戻る, so that no edit is lost.
void F_マスタメンテ2::reject() {
    if (save())
        MasterSheetWindow::reject();
}

namespace {
const bool registered = Commands::add({{"KOJI_KINGAKU"}, Right::Master, Haita::Master, [](MainList &l) { F_マスタメンテ2::open(l); }});
}

void F_マスタメンテ2::open(MainList &main) {
    F_マスタメンテ2 dlg(main.window());
    Modal::exec(dlg);
}
