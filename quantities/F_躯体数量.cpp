/*
 * Shows one project's structure quantities on four sheets, all filled from a single KutaiSummary.
 * Data_Display puts the project into T_001, computes the summary into m_summary and lets fill
 * spread it over the sheets; saveForBack later writes the ratios from that same member, so the
 * stored ratios are those last shown. The entry windows run modally and lead to a new computation
 * only when accepted. The part breakdown takes its selection from the shared AppState, so the Bui_
 * fields must be set before that window is constructed.
 */
#include "quantities/F_躯体数量.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "platform/WaitCursor.h"
#include "core/M_DB_Open.h"
#include "core/SheetKeys.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "quantities/F_RC部位階別データ.h"
#include "quantities/F_部位別.h"
#include "quantities/F_鉄骨部位階別データ.h"
#include "quantities/F_鉄骨階別.h"
#include "quantities/KutaiSheets.h"
#include "records/M_工事概要.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Registration is a side effect of initialising this constant. The factory lambda lets the family
// create the sheet from its name alone.
const bool registered = RecordSheets::registerSheet(QStringLiteral("F_躯体数量"), [] { return new F_躯体数量; }, Haita::Kutai,
                                                    {"menu_ment_KUTAI", "Command9"});

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const char *color) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    // In a dialog Qt makes push buttons auto-default, and Enter in another field could then press
    // one.
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("background-color: %1").arg(QString::fromUtf8(color)));
    return b;
}

// Redrawing off around a recomputation.
struct Quiet {
    std::vector<Spread *> sheets;
    explicit Quiet(std::vector<Spread *> s) : sheets(std::move(s)) {
        for (Spread *x : sheets)
            x->setRedraw(false);
    }
    // As a destructor this also runs on an early return and when a QrtError is thrown, so the
    // sheets do not stay with redrawing switched off.
    ~Quiet() {
        for (Spread *x : sheets)
            x->setRedraw(true);
    }
};
}  // namespace

F_躯体数量::F_躯体数量(QWidget *parent) : RecordSheet(QStringLiteral("F_躯体数量"), parent) {
    Q_UNUSED(registered);
    setWindowTitle(QStringLiteral("躯体数量"));
    build();
    try {
        // The object lives inside the try block, so it is destroyed before the handler opens its
        // message box.
        WaitCursor wait;
        Data_Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
        // The exception ends in this constructor and the object still comes into being, so this
        // flag is what tells of the failed load.
        m_loadedOk = false;
        return;
    }
    centerOnScreen(this);
}

void F_躯体数量::build() {
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    addBackMenu(bar);
    buildTop(bar, outer);
    auto *project = new QHBoxLayout;
    addProjectBoxes(this, project, &T_001, &T_002);
    outer->addLayout(project);

    // The sheets must exist before the layouts below take them in and the double-click signals are
    // connected.
    buildRcSheets();
    buildSteelSheets();
    auto *rc = new QVBoxLayout;
    rc->setSpacing(0);
    rc->addWidget(Spread_A);
    rc->addWidget(Spread_A2, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(rc);
    middle->addWidget(Spread_B);
    middle->addStretch();
    outer->addLayout(middle, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Spread_C);
    bottom->addStretch();
    outer->addLayout(bottom, 2);

    // Minimum heights are counted in default rows, so they follow the font and style instead of
    // fixed pixels.
    const int rowHeight = Spread_A->verticalHeader()->defaultSectionSize();
    Spread_A2->setMinimumHeight(5 * rowHeight);
    Spread_B->setMinimumHeight(8 * rowHeight);
    Spread_C->setMinimumHeight(7 * rowHeight);
    // The signal passes column and row; the column is ignored, so a double click in any cell of a
    // row opens the breakdown of that row.
    connect(Spread_A, &Spread::cellDoubleClicked, this, [this](int, int row) { breakdownOfClass(row); });
    connect(Spread_A2, &Spread::cellDoubleClicked, this, [this](int, int row) { breakdownOfFloor(row); });
    resize(minimumSizeHint().width(), 680);
}

// The title, the other sheets' buttons and menus, and this sheet's own
// entry windows.
void F_躯体数量::buildTop(QMenuBar *bar, QVBoxLayout *outer) {
    auto *top = new QHBoxLayout;
    Text1 = new QLineEdit(QStringLiteral("　躯　体　数　量"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    lockBox(Text1);
    Text1->setMaximumWidth(160);
    top->addWidget(Text1);
    // This sheet's own entry has a null button name, so only the buttons of the four other sheets
    // are fetched with navButton below.
    static const Navigation nav{"hyoji",
                                "　表示(&H)",
                                {{"F_工事概要", "Giyo", "Command1", "概　要"},
                                 {"F_Gaiyo_Bowling", "Bowling", "Command4"},
                                 {"F_躯体数量", "Kutai", nullptr},
                                 {"F_仕上数量", "Hyouji_Siage", "Command8"},
                                 {"F_見積金額", "Mitumori", "Command5"}}};
    QMenu *hyoji = buildNavigation(bar, top, nav);
    Command1 = navButton("Command1");
    Command4 = navButton("Command4");
    Command8 = navButton("Command8");
    Command5 = navButton("Command5");
    // captions only
    QMenu *edit = bar->addMenu(QStringLiteral("　編集(&H)"));
    edit->setObjectName(QStringLiteral("file_edit"));
    QMenu *window = bar->addMenu(QStringLiteral("　ｳｨﾝﾄﾞｳ"));
    window->setObjectName(QStringLiteral("menu_hyoji"));
    for (const char *c : {"上下に並べて表示", "左右に並べて表示", "重ねて表示"})
        window->addAction(QString::fromUtf8(c));
    hyoji->addSeparator();
    Command2 = button(this, "Command2", QStringLiteral("RC部位階別"), "#80FF80");
    Command3 = button(this, "Command3", QStringLiteral("鉄骨部位階別"), "#80FF80");
    Command6 = button(this, "Command6", QStringLiteral("鉄骨階別集計"), "#FFFF80");
    // Ties each button to a menu action and one member function, so that both ways run the same
    // code.
    struct Own {
        QPushButton *b;
        const char *action;
        void (F_躯体数量::*run)();
    };
    const Own own[] = {{Command2, "RcBK", &F_躯体数量::openRcEntry},
                       {Command3, "Tebk", &F_躯体数量::openSteelEntry},
                       {Command6, "TeKB_syukei", &F_躯体数量::openSteelByFloor}};
    for (const Own &o : own) {
        top->addWidget(o.b);
        if (o.b == Command6)
            hyoji->addSeparator();
        // The menu text of Command6 differs from its button caption; the other two actions reuse
        // the caption of their button.
        QAction *a = hyoji->addAction(o.b == Command6 ? QStringLiteral("鉄骨階部位別集計") : o.b->text());
        a->setObjectName(QString::fromUtf8(o.action));
        connect(o.b, &QPushButton::clicked, this, o.run);
        connect(a, &QAction::triggered, this, o.run);
    }
    top->addStretch();
    outer->addLayout(top);

}

// The RC sums by floor class above the RC sums by floor.
void F_躯体数量::buildRcSheets() {
    Spread_A = new Spread(this);
    Spread_A->setObjectName(QStringLiteral("Spread_A"));
    // Four data rows under three caption rows give rows 1 to 7, with the figures in rows 4 to 7.
    // showDesignZeros, fill and breakdownOfClass rely on these row numbers.
    KutaiSheets::setupRc(Spread_A, 4, true);
    static const char *const classes[] = {"基礎階計", "地下階計", "地上階計", "合計"};
    for (int r = 4; r <= 7; ++r)
        Spread_A->setText(1, r, QString::fromUtf8(classes[r - 4]));
    KutaiSheets::paintRcRow(Spread_A, 7, true);
    Spread_A->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Spread_A->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is fixed from the rows present now, so this has to follow the layout call.
    KutaiSheets::fitHeight(Spread_A);
    installEnterWalk(Spread_A, EnterWalk::Rows);

    Spread_A2 = new Spread(this);
    Spread_A2->setObjectName(QStringLiteral("Spread_A2"));
    KutaiSheets::setupRc(Spread_A2, 1, false);
    Spread_A2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, so the width of the bar is taken up even when few floors fit without scrolling.
    Spread_A2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // the class sheet keeps the floor sheet's scroll bar room, so their columns line up
    int rcWidth = 2 * Spread_A->frameWidth();
    // columnWidth counts columns from 0, while setText and the other cell calls count from 1.
    for (int c = 0; c < Spread_A->maxCols(); ++c)
        rcWidth += Spread_A->columnWidth(c);
    const int scroll = Spread_A2->verticalScrollBar()->sizeHint().width();
    Spread_A->setFixedWidth(rcWidth + scroll);
    Spread_A2->setFixedWidth(rcWidth + scroll);

}

// The steel summary beside the RC sheets and the steel sums by part below.
void F_躯体数量::buildSteelSheets() {
    Spread_B = new Spread(this);
    Spread_B->setObjectName(QStringLiteral("Spread_B"));
    {
        Spread::CellType none;
        auto num = [](int d) { return Spread::numberType(d, -999999999.99, 999999999.99); };
        // The layout starts with four rows, which is what fill also arrives at for an empty
        // diameter list: two captions, the empty row and the total.
        Spread_B->setSheetLayout({{QString(), 4, none, true, false},
                                  {QString(), 8, num(2), true, false},
                                  {QString(), 5, num(1), true, false},
                                  {QString(), 8, num(1), true, false}},
                                 4);
        Spread_B->horizontalHeader()->hide();
        Spread_B->verticalHeader()->hide();
        Spread_B->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Frame and scroll bar are added to the column widths, otherwise a vertical bar would
        // cover part of the last column.
        int w = 2 * Spread_B->frameWidth() + Spread_B->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < 4; ++c)
            w += Spread_B->columnWidth(c);
        Spread_B->setFixedWidth(w);
    }

    Spread_C = new Spread(this);
    Spread_C->setObjectName(QStringLiteral("Spread_C"));
    KutaiSheets::setupSteel(Spread_C, QStringLiteral("部位"));
    Spread_C->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        int w = 2 * Spread_C->frameWidth() + Spread_C->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < Spread_C->maxCols(); ++c)
            w += Spread_C->columnWidth(c);
        Spread_C->setFixedWidth(w);
    }

}

// Expects the project boxes and all four sheets to exist. The overview is looked up only when
// isNew is true, because && stops at a false left side; a project that is not new goes straight to
// the computation. A QrtError is passed on to the caller.
void F_躯体数量::Data_Display() {
    // Comes first because the overview check and the summary both take the project number from
    // T_001.
    const bool isNew = showProjectOfState(T_001, T_002);
    Quiet quiet({Spread_A, Spread_A2, Spread_B, Spread_C});
    // a new project is computed once its overview row exists
    if (isNew && Gaiyo_Read(dbData(), T_001->text()).isEmpty()) {
        showDesignZeros();
        return;
    }
    // If the computation throws, the assignment does not happen and fill is not reached, so
    // m_summary and the sheet cells keep their previous figures.
    m_summary = Kutai_Summary(dbData(), dbMaster(), T_001->text());
    fill();
}

void F_躯体数量::showDesignZeros() {
    // Drops the figures of an earlier computation, so that saveForBack cannot write them while
    // zeros are shown.
    m_summary = KutaiSummary();
    // Starts at column 2 to keep the class names in column 1. The zeros then go into columns 2 to
    // 17, the visible figures, and the hidden columns stay empty.
    Spread_A->clearRange(2, 4, Spread_A->maxCols(), 7);
    for (int r = 4; r <= 7; ++r)
        for (int c = 2; c <= 17; ++c)
            Spread_A->setText(c, r, QStringLiteral("0"));
    // No floors are known yet, so the floor sheet has no rows at all.
    Spread_A2->setMaxRows(0);
    Spread_B->setMaxRows(4);
    Spread_B->clearAll();
    // Four rows are the three captions and the total; rows for parts left from an earlier fill are
    // cut off. Columns 2 to 15 are the visible figures of the total row.
    Spread_C->setMaxRows(4);
    Spread_C->clearRange(2, 4, Spread_C->maxCols(), 4);
    for (int c = 2; c <= 15; ++c)
        Spread_C->setText(c, 4, QStringLiteral("0"));
}

// Expects m_summary to be complete. The class sheet keeps its fixed rows, class i going to row 4 +
// i, while the other sheets are resized to the number of floors, diameters and parts.
void F_躯体数量::fill() {
    const KutaiSummary &s = m_summary;
    for (int i = 0; i < 4; ++i) {
        RcFigures f = s.classes.rows[size_t(i)];
        KutaiSheets::fillRc(Spread_A, 4 + i, f, false);
        Spread_A->setText(19, 4 + i, KutaiSheets::numText(f.V));
    }

    // by floor: as many rows as floors, reset before each fill
    Spread_A2->setMaxRows(0);
    Spread_A2->setMaxRows(int(s.floors.size()));
    // The rows have just been created anew, so their colours must be set again.
    for (int r = 1; r <= Spread_A2->maxRows(); ++r)
        KutaiSheets::paintRcRow(Spread_A2, r, false);
    // This sheet has no caption rows, so floor i goes to row i + 1. The true argument also writes
    // the floor code into hidden column 18, where breakdownOfFloor reads it.
    for (size_t i = 0; i < s.floors.size(); ++i)
        KutaiSheets::fillRc(Spread_A2, int(i) + 1, s.floors[i], true);

    // by diameter: two caption rows, the diameters, an empty row, the total
    const int n = int(s.rebar.rows.size());
    Spread_B->setMaxRows(0);
    // With 3 diameters this gives 7 rows: captions in 1 and 2, diameters in 3 to 5, row 6 empty
    // and the total in row 7.
    Spread_B->setMaxRows(n + 4);
    // The captions are ordinary cells of this sheet, so they have to be set again after the row
    // count went through 0.
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 2; ++r) {
            Spread_B->setBackColor(c, r, KutaiSheets::Navy);
            Spread_B->setForeColor(c, r, Qt::white);
            Spread::CellType caption;
            caption.align = Qt::AlignCenter | Qt::AlignVCenter;
            Spread_B->setCellType(c, r, caption);
        }
    Spread_B->setRowTexts(1, 1, {QStringLiteral("径"), QStringLiteral("鉄 筋"), QString(), QStringLiteral("圧接")});
    Spread_B->setRowTexts(2, 1, {QString(), QStringLiteral("(t)"), QStringLiteral("%"), QStringLiteral("(ヵ所)")});
    for (int i = 0; i < n; ++i) {
        const RebarFigures &f = s.rebar.rows[size_t(i)];
        Spread_B->setRowTexts(3 + i, 1, {f.name, KutaiSheets::numText(f.t), KutaiSheets::numText(f.share), KutaiSheets::numText(f.welds)});
        for (int c = 1; c <= 4; ++c)
            Spread_B->setBackColor(c, 3 + i, c == 1 ? KutaiSheets::Caption : KutaiSheets::Data);
    }
    const int total = n + 4;
    Spread_B->setRowTexts(total, 1, {QStringLiteral("合計"), KutaiSheets::numText(s.rebar.total.t),
                                     KutaiSheets::numText(s.rebar.total.share), KutaiSheets::numText(s.rebar.total.welds)});
    for (int c = 1; c <= 4; ++c) {
        Spread_B->setBackColor(c, total, KutaiSheets::Total);
        Spread_B->setForeColor(c, total, KutaiSheets::Blue);
    }

    KutaiSheets::fillSteel(Spread_C, s.steel);
}

// Going to a sibling sheet stores nothing and is not held up; the ratios are written in
// saveForBack.
bool F_躯体数量::saveForMove(const QString &) { return true; }

// the ratios rest on the overview's areas, which its sheet may have changed meanwhile
void F_躯体数量::refreshFromSiblings() { Data_Display(); }

// Outside Edit mode nothing is written and leaving is allowed. In Edit mode the classes of
// m_summary are stored as they stand, without a new computation.
bool F_躯体数量::saveForBack() {
    if (G().Edit_Mode != EditMode::Edit)
        return true;
    try {
        Save_Ratios(dbData(), T_001->text(), visitKojiMeisyo(), m_summary.classes);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        // After a failed write the result of leaveUnsaved decides whether the sheet may be left.
        return leaveUnsaved();
    }
    return true;
}

// Takes the result of an entry window; anything but Accepted leaves the figures alone. The error
// is handled here because this runs from a button or menu slot, and Qt does not support exceptions
// passing through its signal delivery.
void F_躯体数量::recomputeAfter(int result) {
    if (result != QDialog::Accepted)
        return;
    try {
        Data_Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

// The dialog loads in its constructor, so loadedOk is asked before it is shown; after a failed
// load there is no window and no recomputation.
void F_躯体数量::openRcEntry() {
    F_RC部位階別データ dlg(this);
    if (dlg.loadedOk())
        recomputeAfter(Modal::exec(dlg));
}

void F_躯体数量::openSteelEntry() {
    F_鉄骨部位階別データ dlg(this);
    if (dlg.loadedOk())
        recomputeAfter(Modal::exec(dlg));
}

// This view only reads, so its result is ignored and the summary is not computed again.
void F_躯体数量::openSteelByFloor() {
    F_鉄骨階別 dlg(T_001->text(), this);
    if (dlg.loadedOk())
        Modal::exec(dlg);
}

// Rows 1 to 3 are captions and open nothing. Rows 4 to 7 are passed on unchanged and F_部位別
// subtracts 4: row 5 becomes index 1, 地下階計.
void F_躯体数量::breakdownOfClass(int row) {
    AppState &g = G();
    g.Bui_Mode = 1;
    if (row <= 3)
        return;
    g.Bui_Row = std::uint8_t(row);
    F_部位別 dlg(T_001->text(), this);
    if (dlg.loadedOk())
        Modal::exec(dlg);
}

// Code and name must be in AppState before the dialog is constructed, since its constructor reads
// them. The code comes from hidden column 18, filled by fillRc.
void F_躯体数量::breakdownOfFloor(int row) {
    AppState &g = G();
    g.Bui_Mode = 2;
    g.Bui_KaiCode = Spread_A2->text(18, row);
    g.Bui_KaiName = Spread_A2->text(1, row);
    F_部位別 dlg(T_001->text(), this);
    if (dlg.loadedOk())
        Modal::exec(dlg);
}
