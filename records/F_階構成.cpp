/*
 * Fills the sheet with one row per floor generated from the project's floor counts, then lays the
 * stored height, area and comment over those rows by floor code. Edits stay in the sheet until
 * closeClicked saves them; Set_KaiMenseki sums the sheet as it stands and sets the overview's
 * boxes without saving the floors. The overview window also supplies the project number for
 * loading and saving, so it must outlive this dialog.
 */
#include "records/F_階構成.h"
#include "core/SheetKeys.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/SheetEditMenu.h"
#include "platform/ButtonKeys.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "records/F_工事概要.h"
#include "records/M_工事概要.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <functional>

namespace {
// Built once, on the first call. The order fixes the column numbers used below: 1 name, 2 height,
// 3 area, 4 comment, 5 code. Moving a column means changing Kai_Load, sheetRows and enterWalk too.
const std::vector<Spread::ColumnDef> &floorLayout() {
    Spread::CellType comment;
    comment.maxLength = 30;
    static const std::vector<Spread::ColumnDef> cols = {
        {QStringLiteral("階"), 4, {}, true, false},
        {QStringLiteral("階　高"), 8, Spread::numberType(0, -999999, 999999), false, false},
        {QStringLiteral("床面積"), 10, Spread::numberType(2, -999999.99, 999999.99), false, false},
        {QStringLiteral("コメント"), 20.62, comment, false, false},
        // the floor code: hidden, and locked so that cut and paste pass it by
        {QString(), 0, {}, true, true},
    };
    return cols;
}

constexpr int CodeCol = 5;

// The edit menu of this sheet: no row commands, no Delete key, and ｸﾘｱ only
// when the active column is the code column. The floor names and codes are
// never emptied: they are locked (cut and paste pass them by) and ｸﾘｱ skips them.
EditMenuDef floorEditMenu(Spread *sheet, const std::function<void()> &clear) {
    EditMenuDef menuDef;
    menuDef.menuObjectName = QStringLiteral("mnu_Edit");
    for (EditMenuDef::Item item : EditMenuDef::referenceItems()) {
        switch (item.command) {
        case EditCommand::Cut:
        case EditCommand::Copy:
        case EditCommand::Paste:
            menuDef.items.push_back(item);
            break;
        // Clear keeps its place in the menu but runs the dialog's callback, which looks up the
        // active column at the moment the item is chosen.
        case EditCommand::Clear:
            item.command = EditCommand::Extra;
            item.extra = clear;
            menuDef.items.push_back(item);
            break;
        // This item stays in the list, only invisible; reference commands without a case here are
        // left out altogether.
        case EditCommand::DeleteRows:
            item.visible = false;
            menuDef.items.push_back(item);
            break;
        default:
            break;
        }
    }
    menuDef.target = [sheet] { return sheet; };
    menuDef.deleteKeyClears = false;
    menuDef.mayClear = [](Spread *, int col, int) { return col != 1 && col != CodeCol; };
    menuDef.beforeDeleteRows = [](Spread *, int, int) { return false; };
    return menuDef;
}
}  // namespace

F_階構成::F_階構成(F_工事概要 *overview, QWidget *parent) : QDialog(parent), m_overview(overview) {
    setObjectName(QStringLiteral("F_階構成"));
    setWindowTitle(QStringLiteral("F_階構成"));
    setWindowFrame(this, {.border = WindowFrame::Fixed});
    setModal(true);
    resize(396, 444);

    auto *v = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    v->setMenuBar(bar);
    QAction *back = bar->addAction(QStringLiteral("　戻る(&B)"));
    back->setObjectName(QStringLiteral("Back"));
    connect(back, &QAction::triggered, this, &F_階構成::closeClicked);

    Spread_KAIKOSEI = new Spread(this);
    Spread_KAIKOSEI->setObjectName(QStringLiteral("Spread_KAIKOSEI"));
    Spread_KAIKOSEI->setSheetLayout(floorLayout(), 120);
    // all four columns in view, so that the floor name stays beside what is typed
    int width = 2 * Spread_KAIKOSEI->frameWidth() + Spread_KAIKOSEI->verticalScrollBar()->sizeHint().width() +
                Spread_KAIKOSEI->fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    // columnWidth counts from 0, unlike the cell addresses: 0 to 3 are sheet columns 1 to 4, which
    // leaves the code column out.
    for (int c = 0; c < 4; ++c)
        width += Spread_KAIKOSEI->columnWidth(c);
    Spread_KAIKOSEI->setMinimumWidth(width);
    v->addWidget(Spread_KAIKOSEI, 1);
    // The callback captures this and reads editMenu only when ｸﾘｱ is chosen; while the menu is
    // being constructed the pointer is not yet set.
    editMenu = new SheetEditMenu(this, bar, floorEditMenu(Spread_KAIKOSEI, [this] {
                                     if (Spread_KAIKOSEI->activeCol() == CodeCol)
                                         editMenu->clear();
                                 }));
    editMenu->attach(Spread_KAIKOSEI);

    auto *h = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("床面積更新"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command5 = new QPushButton(QStringLiteral("閉じる"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    for (QPushButton *b : {Command1, Command5}) {
        // Push buttons in a QDialog are auto-default, so Enter, which walks the cells here, could
        // otherwise press one of them.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    connect(Command1, &QPushButton::clicked, this, &F_階構成::Set_KaiMenseki);
    connect(Command5, &QPushButton::clicked, this, &F_階構成::closeClicked);
    onEnter(Spread_KAIKOSEI, [this](bool shift) { enterWalk(shift); });
    keepOnEscape(this);   // the close box alone leaves without saving

    // A constructor has no result to return, so a failed load is shown here and remembered for
    // loadedOk().
    try {
        Kai_Load();
    } catch (const QrtError &e) {
        MsgBox::error(e);
        m_loadedOk = false;
    }
}

QString F_階構成::kojiNo() const { return m_overview->T_001->text(); }

// Rebuilds the whole sheet from the database, so anything typed since the last save is lost when
// this runs.
void F_階構成::Kai_Load() {
    const FloorCounts counts = Gaiyo_FloorCounts(dbData(), kojiNo());
    Spread *s = Spread_KAIKOSEI;
    s->setRedraw(false);
    s->setMaxRows(120);
    s->clearAll();
    // The generated floors decide which rows exist and in what order. 120 rows are only a starting
    // size: 130 floors would grow the sheet to 130 before the first is written.
    const std::vector<KaiFloor> floors = Kai_Generate(counts.u, counts.o, counts.ph, readKaiMaster(dbMaster()));
    if (int(floors.size()) > s->maxRows())
        s->setMaxRows(int(floors.size()));
    int r = 1;
    for (const KaiFloor &f : floors) {
        s->setText(1, r, f.name);
        s->setText(CodeCol, r, QString::number(f.code));
        ++r;
    }
    // Stored rows are matched by code, compared as text, and not by position, so figures follow
    // their code when other counts shift the rows. A stored row whose code was not generated does
    // not appear, and a floor without a stored row keeps empty cells.
    for (const KaiRow &stored : Kai_Read(dbData(), kojiNo())) {
        for (int row = 1; row < r; ++row) {
            if (s->text(CodeCol, row) == stored.code) {
                s->setRowTexts(row, 2, {stored.height, stored.area, stored.comment});
                break;
            }
        }
    }
    // Spare rows are cut off last, so that maxRows marks the end of the floors for the Enter walk
    // and for Set_KaiMenseki.
    s->setMaxRows(s->dataRowCount());
    s->setRedraw(true);
    s->setActiveCell(2, 1);
}

// The values must follow the field order of KaiRow: name, height, area, comment, code. Cells are
// handed over as text, unconverted; a lastRow of 0 gives an empty list.
std::vector<KaiRow> F_階構成::sheetRows(int lastRow) const {
    std::vector<KaiRow> rows;
    const Spread *s = Spread_KAIKOSEI;
    for (int r = 1; r <= lastRow; ++r)
        rows.push_back({s->text(1, r), s->text(2, r), s->text(3, r), s->text(4, r), s->text(CodeCol, r)});
    return rows;
}

bool F_階構成::Kai_Save() {
    // The leading :: below reaches the free function; without it the name would find this method,
    // which takes no arguments.
    try {
        ::Kai_Save(dbData(), kojiNo(), m_overview->visitKojiMeisyo(), sheetRows(Spread_KAIKOSEI->dataRowCount()));
        return true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
}

// Adds up what is in the sheet now, saved or not. The sums are complete before the first box is
// set, so an exception leaves the overview untouched.
void F_階構成::Set_KaiMenseki() {
    KaiMenseki m;
    try {
        m = Sum_KaiMenseki(sheetRows(Spread_KAIKOSEI->maxRows()));
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    // Without a foundation figure the foundation box keeps its value, while the other three boxes
    // are overwritten in either case.
    if (m.hasFoundation)
        m_overview->T_014->setValue(m.foundation.toDouble());
    m_overview->T_016->setValue(m.basement.toDouble());
    m_overview->T_021->setValue(m.above.toDouble());
    m_overview->T_013->setValue(m.total.toDouble());
}

// A failed save keeps the dialog open with the entries still in the sheet, so that they can be
// corrected and saved again.
void F_階構成::closeClicked() {
    if (Kai_Save())
        accept();
}

// Walks columns 2 to 4 only. Enter in column 4 of row 3 goes to column 2 of row 4, and Shift+Enter
// there comes back. Nothing wraps at the ends: Enter in column 4 of the last row and Shift+Enter
// in column 2 of row 1 stay put.
void F_階構成::enterWalk(bool shift) {
    Spread *s = Spread_KAIKOSEI;
    const int col = s->activeCol(), row = s->activeRow();
    if (shift) {
        if (col > 2)
            s->setActiveCell(col - 1, row);
        else if (row > 1)
            s->setActiveCell(4, row - 1);
    } else if (col > 3) {
        if (row < s->maxRows())
            s->setActiveCell(2, row + 1);
    } else {
        s->setActiveCell(col + 1, row);
    }
}
