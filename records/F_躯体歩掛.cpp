/*
 * Edits one rate template on two sheets: Spread_C1 holds its header with the areas, Spread_C2 the
 * rates in four groups of five rows with a computed quantity beside each. The sheets are the data:
 * figures() reads them, a Bukake function computes on that copy, and showQuantities() writes the
 * quantities back. This happens when an area or rate is left or changed, and for the whole sheet
 * in Display(). Header and rates are read and stored by template number; quantities are not stored
 * but computed again after opening. The close button saves first and closes only if save() allows
 * it.
 */
#include "records/F_躯体歩掛.h"
#include "core/AppState.h"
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

#include <cmath>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using GaisanParts::ValueCol;
constexpr int QuantityCol = 3;
constexpr int HeaderRows = 12;   // captions in rows 1 to 11; row 12 stays empty

// Rate sheet: the five rows of a group.
const char *const GroupNames[Bukake::Groups] = {"全体　　", "基礎部　", "地下部　", "地上部　"};
struct RateRow {
    const char *caption, *unit;
    int decimals;
};
// One entry for each row of a group, used again for all four groups. The order fixes which rate
// stands in which row, so it has to agree with the order in which the calculation and the stored
// template index the rates.
const RateRow RateRows[Bukake::Rows] = {{"ｺﾝｸﾘｰﾄ/延床", "m3", 3},
                                        {"　　　　　型枠/延床", "㎡", 3},
                                        {"　　　　　鉄筋/延床", "t", 1},
                                        {"　　　　　型枠/ｺﾝｸﾘｰﾄ", "㎡", 2},
                                        {"　　　　　鉄筋/ｺﾝｸﾘｰﾄ", "t", 1}};

}  // namespace

F_躯体歩掛::F_躯体歩掛() : TemplateWindow(u("F_躯体歩掛"), u("躯体歩掛")) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);
    Spread_C1 = new Spread(this);
    Spread_C1->setObjectName(QStringLiteral("Spread_C1"));
    Spread_C2 = new Spread(this);
    Spread_C2->setObjectName(QStringLiteral("Spread_C2"));
    buildHeader();
    buildRates();
    v->addWidget(Spread_C1, 0, Qt::AlignLeft);
    v->addWidget(Spread_C2, 0, Qt::AlignLeft);

    auto *h = new QHBoxLayout;
    const GaisanParts::Buttons buttons = GaisanParts::addButtons(this, h);
    Command1 = buttons.list;
    Command3 = buttons.floors;
    Command2 = buttons.close;
    h->addStretch();
    v->addLayout(h);
    // Without a template list there is nothing to show, so the button is off; showList() tests the
    // same condition again.
    Command1->setEnabled(bool(templateList()));
    connect(Command1, &QPushButton::clicked, this, &F_躯体歩掛::showList);
    connect(Command3, &QPushButton::clicked, this, &F_躯体歩掛::floorInput);
    connect(Command2, &QPushButton::clicked, this, &F_躯体歩掛::closeClicked);

    editMenu = GaisanParts::clearOnlyMenu(this, Spread_C1, Spread_C2);

    onEnter(Spread_C1, [this](bool shift) { enterHeader(shift); });
    onEnter(Spread_C2, [this](bool shift) { enterRates(shift); });
    // The first two arguments are the cell being left, which is the one to calculate from; the
    // cell moved to is ignored.
    connect(Spread_C1, &Spread::leaveCell, this, [this](int col, int row, int, int) { headerLeft(col, row); });
    connect(Spread_C2, &Spread::leaveCell, this, [this](int col, int row, int, int) { rateLeft(col, row); });
    // a value typed and then left for the other sheet or a button counts as left
    connect(Spread_C1, &Spread::changed, this, [this](int col, int row) { headerLeft(col, row); });
    connect(Spread_C2, &Spread::changed, this, [this](int col, int row) { rateLeft(col, row); });

    // right of the comparison's sheet, near the top of the screen
    placeFrame(this, {693, 13});
    // Runs the calculation once on the still empty sheets, so the quantity column starts in the
    // state the calculation gives for no input.
    showQuantities([this] {
        BukakeFigures f = figures();
        Bukake_Recompute(f);
        return f;
    }());
    Spread_C1->setActiveCell(ValueCol, 1);
    Spread_C2->setActiveCell(ValueCol, 2);
    Spread_C1->setFocus();
}

void F_躯体歩掛::buildHeader() { GaisanParts::buildHeader(Spread_C1, HeaderRows, 11); }

void F_躯体歩掛::buildRates() {
    Spread *s = Spread_C2;
    const Spread::CellType quantity = Spread::numberType(2, -1e15, 1e15, true);
    s->setSheetLayout({{QString(), 17, {}, true, false},
                       {QString(), 11, {}, false, false},
                       {QString(), 13, quantity, true, false},
                       {QString(), 4, {}, true, false}},
                      Bukake::LastRateRow);
    s->setText(2, 1, u("歩掛"));
    s->setText(3, 1, u("数量"));
    s->setText(4, 1, u("単位"));
    Spread::CellType caption;
    caption.align = Qt::AlignCenter;
    for (int c = 2; c <= 4; ++c) {
        // Column 3 is numeric and column 2 open for typing by the layout, so the caption cells of
        // row 1 get a plain centred type and a lock of their own.
        s->setCellType(c, 1, caption);
        s->setLocked(c, 1, true);
    }
    for (int g = 0; g < Bukake::Groups; ++g)
        for (int k = 0; k < Bukake::Rows; ++k) {
            // Groups follow each other without a gap: the first row of the last group (g = 3) lies
            // 15 rows below FirstRateRow.
            const int r = Bukake::FirstRateRow + g * Bukake::Rows + k;
            s->setText(1, r, k == 0 ? u(GroupNames[g]) + u(RateRows[k].caption) : u(RateRows[k].caption));
            // eight integer digits and the row's own decimals
            const double top = 99999999 + (1 - std::pow(10.0, -RateRows[k].decimals));
            s->setCellType(ValueCol, r, Spread::numberType(RateRows[k].decimals, -top, top, true));
            Spread::CellType unit;
            unit.align = Qt::AlignCenter;
            s->setCellType(4, r, unit);
            s->setText(4, r, u(RateRows[k].unit));
        }
    GaisanParts::fitSheet(s, Bukake::LastRateRow);
}

// Takes the texts as the sheets show them. The present quantities are included because
// showQuantities() writes the whole set back: those a calculation does not touch return unchanged.
BukakeFigures F_躯体歩掛::figures() const {
    BukakeFigures f;
    for (int g = 0; g < Bukake::Groups; ++g)
        f.areas[size_t(g)] = Spread_C1->text(ValueCol, Bukake::FirstAreaRow + g);
    for (size_t i = 0; i < f.rates.size(); ++i) {
        f.rates[i] = Spread_C2->text(ValueCol, Bukake::FirstRateRow + int(i));
        f.quantities[i] = Spread_C2->text(QuantityCol, Bukake::FirstRateRow + int(i));
    }
    return f;
}

void F_躯体歩掛::showQuantities(const BukakeFigures &f) {
    for (size_t i = 0; i < f.quantities.size(); ++i)
        Spread_C2->setText(QuantityCol, Bukake::FirstRateRow + int(i), f.quantities[i]);
}

// Header rows that hold no area give a negative group and end here, so typing a number or name in
// the header calculates nothing.
void F_躯体歩掛::headerLeft(int col, int row) {
    const int group = Bukake::groupOfAreaRow(row);
    if (col != ValueCol || group < 0)
        return;
    BukakeFigures f = figures();
    Bukake_AreaLeft(f, group);
    showQuantities(f);
}

void F_躯体歩掛::rateLeft(int col, int row) {
    // Quantities written by showQuantities() are in another column, so even if they signal a
    // change they cannot start a further round.
    if (col != ValueCol || Bukake::groupOfRateRow(row) < 0)
        return;
    BukakeFigures f = figures();
    // The calculation counts rates from 0 through all groups: the second row of the third group is
    // 2 * 5 + 1 = 11. The test above makes sure that the row is a rate row, so the index cannot be
    // negative.
    Bukake_RateLeft(f, row - Bukake::FirstRateRow);
    showQuantities(f);
}

void F_躯体歩掛::enterHeader(bool shift) { GaisanParts::enterHeader(Spread_C1, shift, Spread_C2, 3); }

void F_躯体歩掛::enterRates(bool shift) {
    // Leaves the state of Shift for code that reads the shared key table: 0x80 while held, 0
    // otherwise.
    G().KeyState[16] = shift ? 0x80 : 0;
    const int row = Spread_C2->activeRow();
    if (!shift) {
        // Enter stops at the last rate and does not wrap round.
        Spread_C2->setActiveCell(ValueCol, std::min(row + 1, Bukake::LastRateRow));
    } else if (row > 3) {
        Spread_C2->setActiveCell(ValueCol, row - 1);
    } else {
        Spread_C1->setActiveCell(ValueCol, HeaderRows);
        Spread_C1->setFocus();
    }
}

// Shows the window and calculates all quantities anew. openTemplate() depends on this, as it fills
// in only header and rates.
void F_躯体歩掛::Display() {
    show();
    raise();
    activateWindow();
    BukakeFigures f = figures();
    Bukake_Recompute(f);
    showQuantities(f);
}

// The result tells whether a template was loaded, not whether the window is visible: it is shown
// in every case. After a read error, or when the number is not found, the sheets keep what they
// held.
bool F_躯体歩掛::openTemplate(const QString &templateNo) {
    std::optional<BukakeTemplate> t;
    try {
        t = Bukake_Read(dbData(), templateNo);
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    if (t) {
        GaisanParts::showHeader(Spread_C1, t->areas.size(), *t);
        for (size_t i = 0; i < t->rates.size(); ++i)
            Spread_C2->setText(ValueCol, Bukake::FirstRateRow + int(i), t->rates[i]);
    }
    Display();
    return t.has_value();
}

// Empties the header and the rates before the list opens, so a template chosen there comes onto a
// cleared sheet. Gaisan_Kind 1 stands for the rate templates and is set before the list is shown.
void F_躯体歩掛::showList() {
    if (!templateList())
        return;
    G().Gaisan_Kind = 1;
    Spread_C1->clearRange(ValueCol, 1, ValueCol, HeaderRows);
    Spread_C2->clearRange(ValueCol, Bukake::FirstRateRow, ValueCol, Bukake::LastRateRow);
    GaisanParts::showListBehind(this, templateList());
}

void F_躯体歩掛::floorInput() {
    // Set before opening, so the shared state says that the request came from the rate window.
    G().Gaisan_Kind = 1;
    F_階構成入力::open();
}

// Collects what is stored: header, areas and rates. Quantities are left out because they follow
// from these.
BukakeTemplate F_躯体歩掛::sheetTemplate() const {
    BukakeTemplate t;
    GaisanParts::readHeader(Spread_C1, t.areas.size(), t);
    for (size_t i = 0; i < t.rates.size(); ++i)
        t.rates[i] = Spread_C2->text(ValueCol, Bukake::FirstRateRow + int(i));
    return t;
}

// The result says whether the window may close, not whether something was stored. It is true after
// storing, but also for a blank template number and when overwriting is declined, both of which
// store nothing. A refused number or a database error gives false and keeps the window open with
// its input.
bool F_躯体歩掛::save() {
    const BukakeTemplate t = sheetTemplate();
    if (t.no.isEmpty())
        return true;
    try {
        Db &data = dbData();
        // The number is checked before the overwrite question, so the user is not asked about a
        // number that will be refused anyway.
        if (GaisanParts::refuseNumber(data, t.no, Spread_C1))
            return false;
        // Asked only if the number is already stored. No is the default button, so a hasty Enter
        // does not replace the stored template.
        if (Bukake_Exists(data, t.no) &&
            MsgBox::show(t.no + u("を上書きしますか？"), MsgBox::Icon::Information, MsgBox::Buttons::YesNo,
                         MsgBox::AppTitle, MsgBox::No) != MsgBox::Yes)
            return true;
        // The current day goes along as eight digits, year first, so such texts sort in date
        // order.
        Bukake_Save(data, t, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    return true;
}

void F_躯体歩掛::closeClicked() {
    if (save())
        close();
}
