/*
 * Edits a unit-price template: a header sheet above a sheet of fixed lines, where typed prices
 * lead to amounts and shares. The lines come from the master data and are laid out before anything
 * is figured. Price edits, area edits, clears and opened templates then go through one routine
 * that reads the rows, applies a pricing rule and writes the figures back, guarded against its own
 * change signals. The list, close and back commands try to store the template first, and the
 * result of that save decides whether they go on.
 */
#include "records/F_単位単価.h"
#include "records/AmountGrid.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "core/SheetEditMenu.h"
#include "core/SheetKeys.h"
#include "platform/Db.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/F_階構成入力.h"
#include "records/GaisanParts.h"
#include "platform/Placement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
using GaisanParts::ValueCol;
constexpr int HeaderRows = 8, AreaRow = 8;
constexpr size_t HeaderAreas = 2;   // 建築面積, 延床面積 (rows 7 and 8)
const QColor ParentColor(0xFF, 0xFF, 0xC0);

const std::vector<Spread::ColumnDef> &priceLayout() {
    static const std::vector<Spread::ColumnDef> cols = [] {
        Spread::CellType name;
        name.maxLength = 20;
        Spread::CellType centred;
        centred.align = Qt::AlignCenter;
        // showLines() writes price, amount and share as one run from ColPrice, and layTree()
        // writes level, parent and NO as one run from ColLevel, so these columns have to stay
        // adjacent and in this order.
        return std::vector<Spread::ColumnDef>{
            {QString(), 20, name, false, false},
            {u("単価/㎡"), 10, Spread::numberType(0, -99999999, 99999999, true), false, false},
            {u("金額"), 13, Spread::numberType(0, -9999999999.0, 9999999999.0, true), true, false},
            {u("％"), 6, Spread::numberType(1, -999.9, 999.9), true, false},
            {u("階層"), 4, centred, true, false},
            {u("親ID"), 4, centred, true, false},
            {u("NO"), 4, centred, true, false},
        };
    }();
    return cols;
}
}  // namespace

F_単位単価::F_単位単価() : TemplateWindow(u("F_単位単価"), u("単位単価")) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 2, 6, 6);
    v->setSpacing(6);
    QMenuBar *bar = nullptr;
    Back = addBackMenu(this, v, &bar);
    Zenken = bar->addAction(u("　全件表示"));
    Zenken->setObjectName(QStringLiteral("Zenken"));
    Kai = bar->addAction(u("　階入力"));
    Kai->setObjectName(QStringLiteral("Kai"));

    Spread_C1 = new Spread(this);
    Spread_C1->setObjectName(QStringLiteral("Spread_C1"));
    Spread_C2 = new Spread(this);
    Spread_C2->setObjectName(QStringLiteral("Spread_C2"));
    GaisanParts::buildHeader(Spread_C1, HeaderRows, HeaderRows);
    Spread_C1->setText(ValueCol, GaisanParts::FloorRow, QStringLiteral("B0-0-P0"));
    buildPrices();
    v->addWidget(Spread_C1, 0, Qt::AlignLeft);
    v->addWidget(Spread_C2, 1, Qt::AlignLeft);

    auto *h = new QHBoxLayout;
    const GaisanParts::Buttons buttons = GaisanParts::addButtons(this, h);
    Command1 = buttons.list;
    Command3 = buttons.floors;
    Command2 = buttons.close;
    h->addStretch();
    v->addLayout(h);
    Command1->setEnabled(bool(templateList()));
    Zenken->setEnabled(bool(templateList()));
    connect(Command1, &QPushButton::clicked, this, &F_単位単価::showList);
    connect(Zenken, &QAction::triggered, this, &F_単位単価::showList);
    connect(Command3, &QPushButton::clicked, this, &F_単位単価::floorInput);
    connect(Kai, &QAction::triggered, this, &F_単位単価::floorInput);
    connect(Command2, &QPushButton::clicked, this, &F_単位単価::closeClicked);
    connect(Back, &QAction::triggered, this, &F_単位単価::backClicked);
    connect(Spread_C1, &Spread::cellDoubleClicked, this, [this](int col, int row) {
        if (col == ValueCol && row == GaisanParts::FloorRow)
            floorInput();
    });

    // Created before the keyDown connections below because Qt calls slots in the order they were
    // connected: the clear has to come first, then the refiguring.
    editMenu = GaisanParts::clearOnlyMenu(this, Spread_C1, Spread_C2);
    for (Spread *s : {Spread_C1, Spread_C2}) {
        // runs after the clear: what depends on the cleared cells follows at once
        connect(s, &Spread::keyDown, this, [this, s](int key, Qt::KeyboardModifiers, bool *) {
            if (key == Qt::Key_Delete && !s->isEditing())
                afterClear(s);
        });
    }
    connect(editMenu->action(QStringLiteral("mnu_Edit_Clear")), &QAction::triggered, this,
            [this] { afterClear(editMenu->target()); });

    onEnter(Spread_C1, [this](bool shift) { enterHeader(shift); });
    onEnter(Spread_C2, [this](bool shift) { enterPrices(shift); });
    connect(Spread_C1, &Spread::leaveCell, this, [this](int col, int row, int, int) {
        if (col == ValueCol && row == AreaRow)
            areaLeft();
    });
    // a value typed and then left for the other sheet or a button counts as left
    connect(Spread_C1, &Spread::changed, this, [this](int col, int row) {
        if (col == ValueCol && row == AreaRow)
            areaLeft();
    });
    connect(Spread_C2, &Spread::leaveCell, this, [this](int, int, int, int) { recalc(); });
    connect(Spread_C2, &Spread::changed, this, [this](int col, int) {
        if (col == ColPrice)
            recalc();
    });

    layTree(true);
    recalc();
    // right of the comparison's sheet, near the top of the screen; never taller than the screen
    placeFrame(this, {633, 13});
    int height = 694;
    // The window's 13 pixels from the top and 40 more are kept free: an available height of 700
    // gives 647, while 1080 leaves 694.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height() - 13 - 40);
    resize(sizeHint().width(), height);

    Spread_C1->setActiveCell(ValueCol, 1);
    // The row handed to enterHeader() for the way into the price sheet: the first line whose price
    // is open, or LastRow if all are locked.
    m_returnRow = LastRow;
    for (int r = FirstLineRow; r <= LastRow; ++r)
        if (!Spread_C2->isLocked(ColPrice, r)) {
            m_returnRow = r;
            break;
        }
    Spread_C2->setActiveCell(ColPrice, m_returnRow);
    Spread_C1->setFocus();
}

void F_単位単価::buildPrices() {
    Spread *s = Spread_C2;
    s->setSheetLayout(priceLayout(), LastRow);
    s->horizontalHeader()->hide();
    s->verticalHeader()->hide();
    s->verticalHeader()->setDefaultSectionSize(GaisanParts::RowHeight);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Spread::CellType caption;
    caption.align = Qt::AlignCenter;
    for (int c = ColName; c <= ColNo; ++c) {
        if (c > ColName) {
            s->setCellType(c, CaptionRow, caption);
            s->setText(c, CaptionRow, s->columnCaption(c));
        }
        s->setLocked(c, CaptionRow, true);
        s->setLocked(c, TotalRow, true);
    }
    s->setText(ColName, TotalRow, u("合計"));
    int width = 2 * s->frameWidth() + s->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < s->maxCols(); ++c)
        width += s->columnWidth(c);
    s->setFixedWidth(width);
}

// A failed read shows the error and leaves the rows as they were. The constructor passes true to
// mark parents; Display() passes false, which renews the texts and leaves locks and colours alone.
void F_単位単価::layTree(bool markParents) {
    std::vector<AmountRow> tree;
    try {
        tree = Tanka_Lines(dbMaster());
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    Spread *s = Spread_C2;
    s->setRedraw(false);
    for (size_t i = 0; i < tree.size(); ++i) {
        const int r = FirstLineRow + int(i);
        const AmountRow &t = tree[i];
        s->setText(ColName, r, t.name);
        s->setRowTexts(r, ColLevel, {t.level, t.parent, t.no});
        if (markParents && t.hasChildren) {
            s->setBackColor(ColPrice, r, ParentColor);
            // More than protection: lines() reads this lock back as hasChildren, so the pricing
            // rules know parents by it.
            s->setLocked(ColPrice, r, true);
        }
    }
    s->setRedraw(true);
}

std::vector<AmountRow> F_単位単価::lines() const {
    // the template's price is the line's typed figure
    return readAmountRows(*Spread_C2, {ColNo, ColLevel, ColParent, ColName, ColAmount, ColPrice, ColShare, 0, ColPrice},
                          FirstLineRow, Spread_C2->dataRowCount());
}

// Writes by position, so the list must still be in the order lines() gave; names and levels are
// not touched.
void F_単位単価::showLines(const std::vector<AmountRow> &l, const AmountRow &total) {
    Spread *s = Spread_C2;
    s->setRedraw(false);
    for (size_t i = 0; i < l.size(); ++i)
        s->setRowTexts(FirstLineRow + int(i), ColPrice, {l[i].unit, l[i].amount, l[i].share});
    s->setRowTexts(TotalRow, ColPrice, {total.unit, total.amount, total.share});
    s->setRedraw(true);
}

// Tanka_Recalc returns a new total, so this wrapper gives it the same form as Tanka_AreaLeft,
// which receives the total by reference.
void F_単位単価::recalc() {
    refigure([](std::vector<AmountRow> &l, AmountRow &total, const QString &area) { total = Tanka_Recalc(l, area); });
}

void F_単位単価::areaLeft() { refigure(Tanka_AreaLeft); }

// The rule works on a copy of the rows, so an error it throws leaves the sheet's figures as they
// were.
void F_単位単価::refigure(const std::function<void(std::vector<AmountRow> &, AmountRow &, const QString &)> &rule) {
    // the sheet's own changes do not start another round
    if (m_recalcing)
        return;
    m_recalcing = true;
    try {
        std::vector<AmountRow> l = lines();
        AmountRow total;
        total.unit = Spread_C2->text(ColPrice, TotalRow);
        total.amount = Spread_C2->text(ColAmount, TotalRow);
        total.share = Spread_C2->text(ColShare, TotalRow);
        rule(l, total, Spread_C1->text(ValueCol, AreaRow));
        showLines(l, total);
    } catch (const QrtError &e) {
        // Without this reset, later edits would return at the guard and never be figured.
        m_recalcing = false;
        MsgBox::error(e);
        return;
    }
    m_recalcing = false;
}

void F_単位単価::afterClear(Spread *s) {
    if (s == Spread_C2)
        recalc();
    else if (s == Spread_C1)
        areaLeft();
}

void F_単位単価::enterHeader(bool shift) { GaisanParts::enterHeader(Spread_C1, shift, Spread_C2, m_returnRow); }

// Enter moves to the next line with an open price, passing over locked parents, and takes LastRow
// if there is none. Where it lands is kept in m_returnRow, so that Enter from the header sheet can
// come back to it.
void F_単位単価::enterPrices(bool shift) {
    G().KeyState[16] = shift ? 0x80 : 0;
    Spread *s = Spread_C2;
    const int row = s->activeRow();
    auto open = [s](int r) { return !s->isLocked(ColPrice, r); };
    if (!shift) {
        if (row >= LastRow)
            return;
        int target = LastRow;
        for (int r = row + 1; r <= LastRow; ++r)
            if (open(r)) {
                target = r;
                break;
            }
        m_returnRow = target;
        s->setActiveCell(ColPrice, target);
        return;
    }
    // At the top, Shift+Enter steps one row up without looking at locks, not beyond row 1, and
    // keeps m_returnRow.
    if (row <= FirstLineRow) {
        s->setActiveCell(ColPrice, std::max(row - 1, 1));
        return;
    }
    int target = 0;
    for (int r = row - 1; r >= FirstLineRow && !target; --r)
        if (open(r))
            target = r;
    // none above: the first open line from the top
    for (int r = FirstLineRow; r <= LastRow && !target; ++r)
        if (open(r))
            target = r;
    if (!target)
        return;
    m_returnRow = target;
    s->setActiveCell(ColPrice, target);
}

void F_単位単価::Display() {
    layTree(false);
    placeFrame(this, {633, 13});
    show();
    raise();
    activateWindow();
    recalc();
}

bool F_単位単価::openTemplate(const QString &templateNo) {
    std::optional<TankaTemplate> t;
    try {
        t = Tanka_Read(dbData(), templateNo);
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    if (t) {
        GaisanParts::showHeader(Spread_C1, HeaderAreas, t->header);
        // the prices land on the lines by position
        Spread_C2->clearRange(ColPrice, FirstLineRow, ColPrice, LastRow);
        // Prices beyond LastRow are dropped. The clear before this matters for a shorter template,
        // whose remaining lines would otherwise keep old prices.
        for (size_t i = 0; i < t->lines.size() && FirstLineRow + int(i) <= LastRow; ++i)
            Spread_C2->setText(ColPrice, FirstLineRow + int(i), t->lines[i].unit);
    }
    // Also reached when the template was missing or unreadable: the window still opens with its
    // current contents, and the result tells the caller.
    Display();
    return t.has_value();
}

// A missing number or a declined overwrite does not stop the change to the list, so such entries
// are cleared unsaved.
void F_単位単価::showList() {
    if (!templateList())
        return;
    // a template that could not be stored stays in the window
    if (save() == Saved::Failed)
        return;
    G().Gaisan_Kind = 2;
    Spread_C1->clearRange(ValueCol, 1, ValueCol, HeaderRows);
    // Names stay, since the range starts at ColPrice; the levels, parents and numbers it removes
    // are laid again by Display().
    Spread_C2->clearRange(ColPrice, TotalRow, ColNo, LastRow);
    GaisanParts::showListBehind(this, templateList());
}

void F_単位単価::floorInput() {
    G().Gaisan_Kind = 2;
    F_階構成入力::open();
}

// The row count follows from the last named line: if that is the fifth, last - FirstLineRow + 1
// keeps 5. Unnamed lines in between stay, since prices are restored by position. With no names,
// last is FirstLineRow - 1 and the list is empty.
TankaTemplate F_単位単価::sheetTemplate() const {
    TankaTemplate t;
    GaisanParts::readHeader(Spread_C1, HeaderAreas, t.header);
    // the lines down to the last one with a name
    int last = FirstLineRow - 1;
    for (int r = LastRow; r >= FirstLineRow; --r)
        if (!Spread_C2->text(ColName, r).isEmpty()) {
            last = r;
            break;
        }
    std::vector<AmountRow> l = lines();
    l.resize(size_t(std::max(0, last - FirstLineRow + 1)));
    t.lines = std::move(l);
    return t;
}

// An empty number stores nothing and shows no error. Asked is returned for both answers to the
// overwrite question, so it does not tell whether the template was written. Added means a new
// number was stored; Failed means a refused number or a database error.
F_単位単価::Saved F_単位単価::save() {
    const TankaTemplate t = sheetTemplate();
    const QString &no = t.header.no;
    if (no.isEmpty())
        return Saved::NoNumber;
    try {
        Db &data = dbData();
        if (GaisanParts::refuseNumber(data, no, Spread_C1))
            return Saved::Failed;
        const bool exists = Tanka_Exists(data, no);
        if (exists && MsgBox::show(no + u("は既に存在します。上書きしますか"), MsgBox::Icon::Information,
                                   MsgBox::Buttons::YesNo, MsgBox::AppTitle, MsgBox::No) != MsgBox::Yes)
            return Saved::Asked;
        Tanka_Save(data, t, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        return exists ? Saved::Asked : Saved::Added;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return Saved::Failed;
    }
}

// Stays open after an overwrite question, whichever answer was given, and after a failure; an
// empty number closes without storing.
void F_単位単価::closeClicked() {
    const Saved s = save();
    if (s == Saved::NoNumber || s == Saved::Added)
        close();
}

// Unlike the close button, this also closes after the overwrite question.
void F_単位単価::backClicked() {
    // a template that could not be stored is not thrown away by closing
    if (save() != Saved::Failed)
        close();
}
