/*
 * Edits the amounts of one project on the left sheet, one row per item of the amount tree, beside
 * a read-only breakdown with three groups of figures. The constructor builds the widgets and then
 * loads: the tree sets the rows, the stored amounts are laid over them, and unused rows are cut
 * off. From then on the left sheet itself is the data: itemRows() reads it, recalc() computes on
 * that copy and writes it back, and Data_Save() stores what itemRows() returns. Edits, cell moves
 * and menu commands lead to recalc(), which a flag keeps from nesting. m_shownAmount ties together
 * the breakdown's visible columns, their widths and its Enter walk.
 */
#include "records/F_見積金額.h"
#include "records/AmountGrid.h"
#include "core/SheetKeys.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/SheetEditMenu.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The bool is there so that the registration runs during static initialisation, before any code
// asks for the sheet by name. The constructor mentions it only to keep it from counting as unused.
const bool registered = RecordSheets::registerSheet(QStringLiteral("F_見積金額"), [] { return new F_見積金額; }, Haita::Mitumori,
                                                    {"menu_ment_MITUMORI", "Command10"});

const QColor Navy(0, 0, 128), LightCyan(0xC0, 0xFF, 0xFF), Cyan(0x80, 0xFF, 0xFF), LightYellow(0xFF, 0xFF, 0xC0);
const QColor Blue(0, 0, 255), Pink(255, 0, 128);

// Room for the largest tree under the heading and total rows: 10 items, for instance, would take
// rows 3 to 12. Data_Read() later trims the sheet to the rows really filled.
constexpr int SheetRows = F_見積金額::FirstItemRow + AmountMaxItems - 1;

// The order must follow enum Col, since all other code addresses these columns by its numbers.
// Inserting a column here means changing the enum as well.
const std::vector<Spread::ColumnDef> &amountLayout() {
    static const std::vector<Spread::ColumnDef> cols = {
        {QString(), 0, {}, true, true},
        {QString(), 0, {}, true, true},
        {QString(), 0, {}, true, true},
        {QStringLiteral("工事項目"), 20, {}, true, false},
        // discount lines are negative amounts
        {QStringLiteral("工事金額"), 12, Spread::numberType(0, -999999999999.0, 999999999999.0, true), false, false},
        {QStringLiteral("単価/㎡"), 7, Spread::numberType(0, -99999999, 99999999, true), true, false},
        {QStringLiteral("％"), 7, Spread::numberType(2, -999.99, 999.99), true, false},
        {QStringLiteral("ID"), 0, {}, true, true},
    };
    return cols;
}

// Twelve columns: the name, three groups of amount, unit and share, and two without width. Group k
// (from 0) starts at column 2 + 3 * k, so at 2, 5 and 8; showAmount(), fitColumns(), enterWalkSs()
// and the row filling in Set_UNDATA() all count on that.
const std::vector<Spread::ColumnDef> &breakdownLayout() {
    static const std::vector<Spread::ColumnDef> cols = [] {
        std::vector<Spread::ColumnDef> c{{QStringLiteral("工事項目"), 38.75, {}, true, false}};
        for (int k = 1; k <= 3; ++k) {
            c.push_back({QStringLiteral("金額%1").arg(k), 16, Spread::numberType(0, -999999999999.0, 999999999999.0, true), true, false});
            c.push_back({QStringLiteral("単価/㎡"), 7, Spread::numberType(0, -99999999, 99999999, true), true, false});
            c.push_back({QStringLiteral("％"), 5, Spread::numberType(2, -999.99, 999.99), true, false});
        }
        c.push_back({QString(), 0, {}, true, true});
        c.push_back({QString(), 0, {}, true, true});
        return c;
    }();
    return cols;
}

QPushButton *stripButton(QWidget *parent, const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    // In a dialog an auto-default button can take the Enter key, which on this window walks
    // through the cells.
    b->setAutoDefault(false);
    b->setFixedSize(64, 25);
    b->setStyleSheet(QStringLiteral("background-color: #C0FFFF"));
    return b;
}

QLineEdit *captionBox(QWidget *parent, const char *name, const QString &text) {
    auto *t = new QLineEdit(text, parent);
    t->setObjectName(QString::fromUtf8(name));
    lockBox(t);
    return t;
}
}  // namespace

F_見積金額::F_見積金額(QWidget *parent) : RecordSheet(QStringLiteral("F_見積金額"), parent) {
    Q_UNUSED(registered);
    setWindowTitle(QStringLiteral("工事金額"));
    build();
    WaitCursor busy;
    loadShowingError([this] { load(); });
}

// The order matters: buildEditMenu() creates the menu that connectSheets() attaches to the sheets,
// and buildSheets() creates the sheets that buildAmountSheet() lays out. The menu's lambdas name
// the sheets before these exist, which works because they read the members only when called.
void F_見積金額::build() {
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    addBackMenu(bar);
    buildEditMenu(bar);
    buildHeader(bar, outer);
    buildSheets(outer);
    buildAmountSheet();
    connectSheets();
}

void F_見積金額::buildEditMenu(QMenuBar *bar) {
    // the edit menu: no row commands, 合算 adds a copied amount to the one there
    EditMenuDef def;
    def.menuObjectName = QStringLiteral("nmu_edit");
    def.menuCaption = QStringLiteral("　編集(&H)");
    def.items = EditMenuDef::cellItems({QStringLiteral("nmu_edit_Cut"), QStringLiteral("mnu_edit_Copy"), QStringLiteral("mnu_edit_Put"),
                                        QStringLiteral("mnu_edit_Clear")},
                                       [this] { clearCmd(); });
    def.items.push_back({EditCommand::Extra, QStringLiteral("mnu_edit_Plus"), QStringLiteral("合算(&G)"), true,
                         [this] { plus(); }});
    // The breakdown is the target only while it has the focus; otherwise commands go to the amount
    // sheet. m_plusOnA overrides the focus while plus() pastes, so the sum cannot end up on the
    // breakdown.
    def.target = [this]() -> Spread * {
        if (m_plusOnA)
            return Spread_A;
        return ss->hasFocus() ? ss : Spread_A;
    };
    def.deleteKeyClears = false;
    def.cutMode = EditMenuDef::CutMode::CopyThenClearUnlessRows;
    // only typed amounts are ever emptied
    def.mayClear = [this](Spread *g, int col, int row) {
        return g == Spread_A && col == ColAmount && row >= FirstItemRow && !g->isLocked(col, row);
    };
    // Besides answering, this notes the sheet for beforePopup, which is given no sheet of its own.
    // On the amount sheet the popup needs an unlocked amount; on the breakdown any column after
    // the name will do, as copying is harmless there.
    def.allowPopup = [this](Spread *g, int col, int row) {
        m_popupGrid = g;
        if (g == Spread_A)
            return col == ColAmount && row >= FirstItemRow && !g->isLocked(col, row);
        return col > 1;
    };
    // On the breakdown only copying stays available, because the other four commands would change
    // cells.
    def.beforePopup = [this] {
        const bool onA = m_popupGrid == Spread_A;
        for (const char *n : {"nmu_edit_Cut", "mnu_edit_Put", "mnu_edit_Clear", "mnu_edit_Plus"})
            editMenu->action(QString::fromUtf8(n))->setEnabled(onA);
    };
    editMenu = new SheetEditMenu(this, bar, def);
    // The popup and the menu bar share the same actions. Without this reset, a popup on the
    // breakdown would leave cut, paste, clear and 合算 disabled for the amount sheet too.
    connect(editMenu->menu(), &QMenu::aboutToHide, this, [this] {
        for (QAction *a : editMenu->menu()->actions())
            a->setEnabled(true);
    });
    // every edit command may change amounts (connected after the command itself)
    for (QAction *a : editMenu->menu()->actions())
        connect(a, &QAction::triggered, this, [this] { recalc(); });
}

void F_見積金額::buildHeader(QMenuBar *bar, QVBoxLayout *outer) {
    auto *top = new QHBoxLayout;
    Text1 = captionBox(this, "Text1", QStringLiteral("　工　事　金　額"));
    Text1->setMaximumWidth(180);
    Text1->setStyleSheet(QStringLiteral("color: #C0FFFF; background-color: #0000FF"));
    top->addWidget(Text1);
    // The last entry is this sheet itself, so it has a menu action name but no button.
    static const Navigation nav{"hyoji",
                                "　表示(&H)",
                                {{"F_工事概要", "Gaiyo", "Command5", "概　要"},
                                 {"F_Gaiyo_Bowling", "Bowling", "Command1"},
                                 {"F_躯体数量", "Kutai", "Command4"},
                                 {"F_仕上数量", "Hyouji_Siage", "Command2"},
                                 {"F_見積金額", "Mitumori", nullptr}},
                                64};
    buildNavigation(bar, top, nav);
    Command5 = navButton("Command5");
    Command1 = navButton("Command1");
    Command4 = navButton("Command4");
    Command2 = navButton("Command2");
    addProjectBoxes(this, top, &T_001, &T_002);
    for (int k = 0; k < 3; ++k) {
        // 0xFF11 is the full-width digit one, so k = 0, 1, 2 gives the captions 金額１, 金額２ and 金額３.
        // The object name set by stripButton() is replaced next by one carrying the index.
        Chk_Cur[size_t(k)] = stripButton(this, "Chk_Cur", QStringLiteral("金額%1").arg(QChar(0xFF11 + k)));
        Chk_Cur[size_t(k)]->setObjectName(QStringLiteral("Chk_Cur_%1").arg(k));
        Chk_Cur[size_t(k)]->setCheckable(true);
        Chk_Cur[size_t(k)]->setStyleSheet(QString());
        // Connected to clicked, not toggled: showAmount() sets the checked states itself, and
        // setChecked() does not emit clicked, so it is not called again from within.
        connect(Chk_Cur[size_t(k)], &QPushButton::clicked, this, [this, k] { showAmount(k); });
        top->addWidget(Chk_Cur[size_t(k)]);
    }
    outer->addLayout(top);
}

// the amount sheet on the left, the breakdown on the right, each under its caption
void F_見積金額::buildSheets(QVBoxLayout *outer) {
    auto *halves = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    Text2 = captionBox(this, "Text2", QStringLiteral(" 工事金額比較用"));
    Text3 = captionBox(this, "Text3", QStringLiteral(" VERIDAN連動データ"));
    Spread_A = new Spread(this);
    Spread_A->setObjectName(QStringLiteral("Spread_A"));
    ss = new Spread(this);
    ss->setObjectName(QStringLiteral("ss"));
    left->addWidget(Text2);
    left->addWidget(Spread_A, 1);
    right->addWidget(Text3);
    right->addWidget(ss, 1);
    // Stretch factors, not pixels: the amount sheet gets about 43 % of the width and the breakdown
    // about 57 %.
    halves->addLayout(left, 6345);
    halves->addLayout(right, 8325);
    outer->addLayout(halves, 1);
}

void F_見積金額::buildAmountSheet() {
    // the amount sheet: heading row 1 and total row 2 are cells; items from row 3
    Spread *a = Spread_A;
    a->setSheetLayout(amountLayout(), SheetRows);
    a->horizontalHeader()->hide();
    a->setRowCaption(HeadRow, QString());
    a->setRowCaption(TotalRow, QString());
    // The numbering skips the heading and total rows, so sheet row 3 is captioned 1.
    for (int r = FirstItemRow; r <= SheetRows; ++r)
        a->setRowCaption(r, QString::number(r - 2));
    // The amount column is open for typing by its layout, so its heading and total cells have to
    // be locked one by one. The header view is hidden because row 1 shows the column captions
    // instead.
    for (int c = 1; c <= ColId; ++c) {
        a->setText(c, HeadRow, a->columnCaption(c));
        a->setBackColor(c, HeadRow, Navy);
        a->setForeColor(c, HeadRow, Qt::white);
        a->setLocked(c, HeadRow, true);
        a->setBackColor(c, TotalRow, LightCyan);
        a->setLocked(c, TotalRow, true);
    }
    a->setText(ColName, TotalRow, QStringLiteral("合計"));
    for (int r = FirstItemRow; r <= SheetRows; ++r) {
        a->setBackColor(ColName, r, LightYellow);
        a->setBackColor(ColUnit, r, Cyan);
        a->setBackColor(ColShare, r, Cyan);
    }
    // the breakdown: entirely read only
    ss->setSheetLayout(breakdownLayout(), 0);
    ss->horizontalHeader()->hide();
    ss->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void F_見積金額::connectSheets() {
    Spread *a = Spread_A;
    onEnter(a, [this](bool shift) { enterWalkA(shift); });
    onEnter(ss, [this](bool shift) { enterWalkSs(shift); });
    // every move to another cell and every edited amount recalculates
    connect(a, &Spread::leaveCell, this, [this](int, int, int, int) { recalc(); });
    // Only the amount column counts, as unit and share are results. The writes of recalc() may
    // signal here again; its flag ends that second call at once.
    connect(a, &Spread::changed, this, [this](int col, int) {
        if (col == ColAmount)
            recalc();
    });
    editMenu->attach(Spread_A);
    editMenu->attach(ss);
    // The filter sits on the viewports because the columns share the viewport's width, which also
    // changes when a scroll bar comes or goes.
    Spread_A->viewport()->installEventFilter(this);
    ss->viewport()->installEventFilter(this);
}

QString F_見積金額::kojiNo() const { return T_001->text(); }

void F_見積金額::load() {
    resize(1017, 733);
    centerOnScreen(this);
    const std::vector<AmountRow> tree = Amount_Tree(dbMaster());
    Spread *a = Spread_A;
    a->setRedraw(false);
    for (size_t i = 0; i < tree.size(); ++i) {
        const int r = FirstItemRow + int(i);
        const AmountRow &t = tree[i];
        a->setRowTexts(r, ColNo, {t.no, t.level, t.parent, t.name.left(AmountSheetNameChars)});
        a->setText(ColId, r, t.id);
    }
    a->setRedraw(true);
    // The project boxes have to be filled before the two reads below: kojiNo() takes the project
    // number from T_001, and both use it as their key.
    showProjectOfState(T_001, T_002);
    Data_Read();
    Set_UNDATA();
    showAmount(0);
    ss->setActiveCell(1, TotalRow);
    // Puts the cursor on the first amount that can be typed. With rows 3 and 4 locked as parents
    // and row 5 open, it goes to row 5; if every amount is locked it goes to the last item, and
    // without items to the total row.
    int row = lastItemRow();
    for (int r = FirstItemRow; r <= lastItemRow(); ++r)
        if (!a->isLocked(ColAmount, r)) {
            row = r;
            break;
        }
    a->setActiveCell(ColAmount, std::max(row, TotalRow));
    a->setFocus();
}

// Only refits the columns; the event is passed on, so the sheets still handle their own resizing.
bool F_見積金額::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::Resize && (o == Spread_A->viewport() || o == ss->viewport()))
        fitColumns();
    return RecordSheet::eventFilter(o, e);
}

void F_見積金額::fitColumns() {
    // The shown columns share the sheet's width in the proportions of their
    // layout widths; a figure column is never narrower than its widest
    // figure (the names give way, then the sheet scrolls): a cut figure
    // reads as another number.
    auto fit = [](Spread *s, const std::vector<std::pair<int, double>> &cols) {
        const int width = s->viewport()->width();
        double total = 0;
        for (const auto &c : cols)
            total += c.second;
        if (width <= 0 || total <= 0)
            return;
        const QFontMetrics fm(s->font());
        const int margin = 2 * (s->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, s) + 1) + 6;
        std::vector<int> widths;
        int used = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            // At a width of 460 the amount sheet's weights 20, 12, 7 and 7 (46 together) give 200,
            // 120, 70 and 70 pixels.
            int w = int(width * cols[i].second / total);
            // Figure columns are measured over all rows, heading and total included. If the
            // amounts in that example need 150 instead of 120, the figures use 290 and the names
            // keep 170.
            if (i > 0) {
                for (int r = 1; r <= s->maxRows(); ++r)
                    w = std::max(w, fm.horizontalAdvance(s->model()->index(r - 1, cols[i].first - 1).data().toString()) + margin);
                used += w;
            }
            widths.push_back(w);
        }
        // the first column holds the names
        widths[0] = std::max(width - used, fm.horizontalAdvance(QStringLiteral("工事")) + margin);
        for (size_t i = 0; i < cols.size(); ++i)
            s->setColumnWidth(cols[i].first - 1, widths[i]);
    };
    fit(Spread_A, {{ColName, 20}, {ColAmount, 12}, {ColUnit, 7}, {ColShare, 7}});
    // Only the visible group is fitted: with m_shownAmount = 1 these are columns 5, 6 and 7.
    // Hidden columns must stay out of the list, or they would take up part of the width.
    const int first = 2 + 3 * m_shownAmount;
    fit(ss, {{1, 38.75}, {first, 16}, {first + 1, 8}, {first + 2, 7}});
}

// Looks through all rows instead of stopping at the first blank one, so a gap does not hide the
// items below it. Without items it returns the total row, which makes the item range 3 to 2, that
// is, empty.
int F_見積金額::lastItemRow() const {
    int last = TotalRow;
    for (int r = FirstItemRow; r <= Spread_A->maxRows(); ++r)
        if (!Spread_A->text(ColNo, r).isEmpty() || !Spread_A->text(ColId, r).isEmpty())
            last = r;
    return last;
}

// Element i is sheet row FirstItemRow + i. Data_Read() and writeRows() put results back by that
// position alone, so rows must not be dropped or reordered in between.
std::vector<AmountRow> F_見積金額::itemRows() const {
    return readAmountRows(*Spread_A, {ColNo, ColLevel, ColParent, ColName, ColAmount, ColUnit, ColShare, ColId, ColAmount},
                          FirstItemRow, lastItemRow());
}

// Lays the stored amounts over the tree rows that load() has already written; the rows must be
// there first, since they decide what is looked up. The trim at the end also runs for an empty
// tree and then leaves just the heading and total rows.
void F_見積金額::Data_Read() {
    std::vector<AmountRow> rows = itemRows();
    if (!rows.empty()) {
        Amount_Read(dbData(), kojiNo(), rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = FirstItemRow + int(i);
            Spread_A->setText(ColAmount, r, rows[i].amount);
            // An item with sub-items gets its amount from the roll-up, so its cell is locked. This
            // lock is also what the Enter walk, the popup and the clearing rule go by.
            Spread_A->setLocked(ColAmount, r, rows[i].hasChildren);
            if (rows[i].hasChildren)
                Spread_A->setBackColor(ColAmount, r, LightYellow);
        }
        recalc();
    }
    Spread_A->setMaxRows(lastItemRow());
}

void F_見積金額::writeRows(const std::vector<AmountRow> &rows, const AmountRow &total) {
    Spread *a = Spread_A;
    a->setRedraw(false);
    for (size_t i = 0; i < rows.size(); ++i)
        a->setRowTexts(FirstItemRow + int(i), ColAmount, {rows[i].amount, rows[i].unit, rows[i].share});
    a->setRowTexts(TotalRow, ColAmount, {total.amount, total.unit, total.share});
    // New figures may be wider than the old ones, so the columns are refitted while redrawing is
    // still off.
    fitColumns();
    a->setRedraw(true);
}

void F_見積金額::refreshFromSiblings() {
    // per ㎡ and shares rest on the overview's floor area
    recalc();
    Set_UNDATA();
    fitColumns();
}

// Computes on a copy and writes only after the calculation has succeeded, so an error while
// reading the floor area leaves the figures on the sheet as they were. The flag is needed because
// writing the amounts can trigger the signals that call this method.
void F_見積金額::recalc() {
    if (m_recalcing)
        return;
    m_recalcing = true;
    try {
        std::vector<AmountRow> rows = itemRows();
        const AmountRow total = Amount_Recalc(rows, Amount_FloorArea(dbData(), kojiNo()));
        writeRows(rows, total);
    } catch (const QrtError &e) {
        // The flag has to be released on this path too, or no later edit would be calculated.
        m_recalcing = false;
        MsgBox::error(e);
        return;
    }
    m_recalcing = false;
}

void F_見積金額::Set_UNDATA() {
    const Breakdown b = Amount_Breakdown(dbData(), kojiNo(), Amount_FloorArea(dbData(), kojiNo()));
    ss->setRedraw(false);
    // With no breakdown lines even the heading and total rows go, so the sheet is blank.
    if (b.lines.empty()) {
        ss->setMaxRows(0);
        ss->setRedraw(true);
        return;
    }
    // Two rows more than there are lines: 5 lines make 7 rows, the lines in rows 3 to 7. Heading
    // texts and colours are set on each fill, since the sheet starts with no rows and may have
    // dropped to none.
    ss->setMaxRows(int(b.lines.size()) + 2);
    for (int c = 1; c <= ss->maxCols(); ++c) {
        ss->setText(c, HeadRow, ss->columnCaption(c));
        ss->setBackColor(c, HeadRow, Navy);
        ss->setForeColor(c, HeadRow, Qt::white);
        ss->setBackColor(c, TotalRow, LightCyan);
    }
    // Writes from column 1 in the order of breakdownLayout(): the name, then amount, unit and
    // share of each group, ten cells in all.
    auto put = [this](int r, const BreakdownLine &l) {
        QStringList cells{l.name};
        for (int k = 0; k < 3; ++k)
            cells << l.amount[k] << l.unit[k] << l.share[k];
        ss->setRowTexts(r, 1, cells);
    };
    put(TotalRow, b.total);
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const int r = FirstItemRow + int(i);
        put(r, b.lines[i]);
        const QString &attr = b.lines[i].attr;
        // Black is set explicitly for every other attribute, so a row that was blue or pink before
        // a refill does not keep its colour.
        const QColor fore = attr == QLatin1String("S") ? Blue : attr == QLatin1String("T") ? Pink : QColor(Qt::black);
        for (int c = 1; c <= ss->maxCols(); ++c)
            ss->setForeColor(c, r, fore);
    }
    ss->setRedraw(true);
}

void F_見積金額::showAmount(int n) {
    m_shownAmount = n;
    ss->setRedraw(false);
    for (int k = 0; k < 3; ++k) {
        // A click on the button already pressed would release it. Setting all three from n keeps
        // exactly one down.
        Chk_Cur[size_t(k)]->setChecked(k == n);
        for (int i = 0; i < 3; ++i) {
            const int c = 2 + 3 * k + i;
            // Hiding takes Qt's column index from 0, while c counts from 1 as the sheet does. For
            // n = 1, columns 5 to 7 stay visible.
            ss->setColumnHidden(c - 1, k != n);
        }
    }
    fitColumns();
    ss->setRedraw(true);
}

bool F_見積金額::Data_Save() {
    // Brings parents, unit prices and shares into line with the last typed amount before the rows
    // are read for storing.
    recalc();
    try {
        Amount_Save(dbData(), kojiNo(), visitKojiMeisyo(), itemRows());
        return true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
}

bool F_見積金額::saveForMove(const QString &) { return Data_Save(); }

// Outside edit mode nothing is stored and the window may go. In edit mode a failed save leaves the
// decision to leaveUnsaved(), which is asked only then.
bool F_見積金額::saveForBack() { return G().Edit_Mode != EditMode::Edit || Data_Save() || leaveUnsaved(); }

// Enter goes to the next unlocked amount below, Shift+Enter to the nearest one above. With row 4
// locked, Enter in row 3 lands on row 5. If nothing below is open the cursor goes to the last item
// row, and from there it stays put.
void F_見積金額::enterWalkA(bool shift) {
    Spread *a = Spread_A;
    const int last = lastItemRow();
    const int row = a->activeRow();
    auto open = [a](int r) { return !a->isLocked(ColAmount, r); };
    int target = row;
    if (!shift) {
        target = last;
        for (int r = row + 1; r <= last; ++r)
            if (open(r)) {
                target = r;
                break;
            }
        if (row >= last)
            target = row;
    } else {
        // 0 stands for nothing found. From the topmost open amount the second search, downwards
        // from row 3, finds that same row again, so the cursor stays; if all rows are locked the
        // current row is kept.
        target = 0;
        for (int r = row - 1; r >= FirstItemRow; --r)
            if (open(r)) {
                target = r;
                break;
            }
        if (target == 0) {
            // none above: the first open row from row 3 down
            for (int r = FirstItemRow; r <= last; ++r)
                if (open(r)) {
                    target = r;
                    break;
                }
        }
        if (target == 0)
            target = row;
    }
    if (target >= 1)
        a->setActiveCell(ColAmount, target);
}

void F_見積金額::enterWalkSs(bool shift) {
    // through the item name and the amount group shown
    const int first = 2 + 3 * m_shownAmount;
    // The four columns visible for the group shown; for the third group these are 1, 8, 9 and 10.
    const int cols[] = {1, first, first + 1, first + 2};
    const int col = ss->activeCol(), row = ss->activeRow();
    int i = 0;
    while (i < 4 && cols[i] != col)
        ++i;
    // A cursor left in a group that is now hidden counts as standing on the name, so the walk
    // resumes within visible columns.
    if (i == 4)
        i = 0;
    if (!shift) {
        if (i < 3)
            ss->setActiveCell(cols[i + 1], row);
        else if (row < ss->maxRows())
            ss->setActiveCell(1, row + 1);
    } else {
        // Going back from a name leads to the share at the end of the row above. The walk stops at
        // the name of the total row and does not enter the heading from there; forwards it stops
        // at the share of the last row.
        if (i > 0)
            ss->setActiveCell(cols[i - 1], row);
        else if (row > TotalRow)
            ss->setActiveCell(cols[3], row - 1);
    }
}

void F_見積金額::clearCmd() {
    Spread *g = editMenu->target();
    if (g == ss) {
        MsgBox::show(QStringLiteral("VERIDAN連動データはクリアできません"), MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok,
                     QStringLiteral("確認"));
        return;
    }
    const Spread::Block b = g->selectedBlock();
    if (g->activeCol() != ColAmount || g->isLocked(b.col, b.row))
        return;
    editMenu->clear();
}

// Adds the copied number to the one in the cell: the old value is remembered, the paste overwrites
// it, and the sum is written over the pasted text. With 1200 in the cell and 300 copied, the
// result is 1500.
void F_見積金額::plus() {
    Spread *a = Spread_A;
    if (editMenu->wholeRows() != a->activeCellInside())
        return;
    const int col = a->selectedBlock().col, row = a->activeRow();
    double remembered = 0;
    NumberText::parse(a->text(a->activeCol(), row), &remembered);
    m_plusOnA = true;
    editMenu->paste();
    m_plusOnA = false;
    if (col < 1 || row < 1 || a->isLocked(col, row))
        return;
    double pasted = 0;
    // Pasted text that is no number is left as pasted, with nothing added.
    if (!NumberText::parse(a->text(col, row), &pasted))
        return;
    // The sum is written out with four decimals and then brought to the cell's own number type.
    // The roll-up follows from the recalculation connected to each menu action.
    a->setText(col, row, Spread::fitToType(a->cellType(col, row), QString::number(pasted + remembered, 'f', 4)));
}
