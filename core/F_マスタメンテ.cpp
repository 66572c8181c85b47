/*
 * Edits one of several code/name tables in a sheet. G().Mst_Kind decides which one: open sets it
 * before the dialog is built, the constructor reads that table into the sheet, and save looks the
 * kind up again and hands back the names in row order. Each known table gets its own menu command,
 * and all of these lead to open with their own kind.
 */
#include "core/F_マスタメンテ.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_マスタメンテ.h"
#include "core/SheetEditMenu.h"
#include "core/SheetKeys.h"
#include "platform/ButtonKeys.h"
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
// The least number of rows: a table of 20 names gets 100, one of 130 names gets 130.
constexpr int DesignRows = 100;

std::vector<Spread::ColumnDef> sheetLayout() {
    Spread::CellType code, name;
    code.maxLength = 7;
    name.maxLength = 40;
    return {{QStringLiteral("ｺｰﾄﾞ"), 7, code, false, true}, {QStringLiteral("名　称"), 25, name, false, false}};
}
}  // namespace

F_マスタメンテ::F_マスタメンテ(QWidget *parent) : MasterSheetWindow(parent, QStringLiteral("F_マスタメンテ")) {
    buildEditMenu({});
    installEnterWalk(Mst_spread, EnterWalk::Rows);
    keepOnEscape(this);   // the close box alone leaves without saving
    centerOnScreen(this);
    std::vector<MasterRow> rows;
    try {
        const CodeNameMaster &m = codeNameMaster(G().Mst_Kind);
        t_title->setText(m.title);
        rows = readMaster(dbMaster(), m.table);
        // Reached only when both the lookup and the read succeeded. Without this flag a failed
        // load would let save replace the table with an empty sheet.
        m_loaded = true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    // room for every name the table holds: none is lost at the next save
    Mst_spread->setSheetLayout(sheetLayout(), std::max(DesignRows, int(rows.size())));
    Mst_spread->setRedraw(false);
    int r = 1;
    for (const MasterRow &row : rows)
        Mst_spread->setRowTexts(r++, 1, {row.code, row.name});
    Mst_spread->setRedraw(true);
    Mst_spread->setActiveCell(2, 1);
}

bool F_マスタメンテ::save() {
    // Nothing was read, so nothing is written, and this does not count as a failure.
    if (!m_loaded)
        return true;
    QStringList names;
    // Only column 2 is collected; the codes in column 1 are not passed on.
    for (int r = 1; r <= Mst_spread->dataRowCount(); ++r)
        names << Mst_spread->text(2, r);
    try {
        saveMaster(dbMaster(), codeNameMaster(G().Mst_Kind).table, names);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    return true;
}

namespace {
const bool registered = [] {
    // The kind is copied into each lambda, which runs long after the loop variable is gone.
    for (const CodeNameMaster &m : codeNameMasters())
        Commands::add({{QString::fromUtf8(m.menu)}, Right::Master, Haita::Master,
                       [kind = m.kind](MainList &l) { F_マスタメンテ::open(l, kind); }});
    return true;
}();
}  // namespace

void F_マスタメンテ::open(MainList &main, int kind) {
    G().Mst_Kind = std::uint8_t(kind);
    F_マスタメンテ dlg(main.window());
    Modal::exec(dlg);
}
