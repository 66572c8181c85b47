/*
 * Builds and runs the window of one of three comparisons, with their differences kept in the Kinds
 * table. open calculates the comparison and its averages before it creates the window, so an error
 * there leaves the main list on screen. The constructor fills the sheets first, then sizes and
 * rules them, and adds buttons and menus; the record, print and CSV menu items click the buttons.
 * The window owns its Comparison, which printing and CSV export read by reference. opened
 * registers one window a kind, and closing the window brings the main list back.
 */
#include "compare/F_比較表.h"
#include "compare/A_工事金額比較.h"
#include "compare/A_躯体数量比較.h"
#include "compare/A_躯体数量比較2.h"
#include "compare/F_CSV出力.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/MainList.h"
#include "core/SheetKeys.h"
#include "platform/FrozenPanes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "platform/WaitCursor.h"
#include "platform/WindowFrame.h"
#include "records/F_単位単価.h"
#include "records/F_躯体歩掛.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The position in buttons decides a button's caption and action; the string is only its object
// name. A null entry leaves the button out, and templ is the caption of the ninth.
struct KindDef {
    const char *form, *caption, *title;
    int openFrom;   // an OpenFrom
    // buttons: 戻る, ﾎﾞｰﾘﾝｸﾞ, 工事金額, 躯体数量, 概要, 印刷, 仕上数量, CSV出力, template
    const char *buttons[9];
    const char *templ;
    const char *backMenu, *printItem, *csvItem;
};
// Indexed by kind - 1, so the order must stay 1, 2, 3. Object names differ between kinds for the
// same action: 工事金額 is Command3 in the first and Command6 in the other two.
const KindDef Kinds[3] = {
    {"F_RC数量比較", "RC数量比較", " 躯体数量比較１", OpenFrom::RcComparison,
     {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Command7", "Command8", nullptr}, nullptr,
     "menu_back", "Print_kutaiHikaku1", "csv_kutaiHikaku1"},
    {"F_躯体数量比較", "躯体数量比較", "　躯体数量比較２", OpenFrom::StructureComparison,
     {"Command1", "Command3", "Command6", "Command4", "Command5", "Command7", "Command8", "Command9", "Command2"}, "躯体歩掛",
     "menu_back", "Print_KutaiHikaku2", "csv_KutaiHikaku2"},
    {"F_見積金額比較", "見積金額比較表", "　工事金額比較", OpenFrom::AmountComparison,
     {"Command1", "Command3", "Command6", "Command4", "Command5", "Command7", "Command8", "Command9", "Command2"}, "単位単価",
     "munu_back", "Print_MitumorikinHikaku", "csv_MitumorikinHikaku"},
};

const QColor Navy(0, 0, 128), Cyan(201, 255, 255), Cyan2(191, 255, 255), Yellow(255, 255, 192), AvgYellow(255, 255, 128),
    AvgCyan(192, 255, 255), Blue(0, 0, 255), Silver(192, 192, 192);

// A row height given in points, never lower than the sheet's text needs.
int rowHeight(const Spread *s, double points) {
    // 12 points at 96 dpi give 16 pixels; with a font 15 pixels high the result is raised to 19.
    return std::max(int(std::lround(points * s->logicalDpiY() / 72.0)), s->fontMetrics().height() + 4);
}

// Returns a reference, so callers can also set or clear the entry. The kind is not checked here
// and must be 1 to 3; current does the range check for outside callers.
F_比較表 *&opened(int kind) {
    static F_比較表 *w[3] = {};
    return w[kind - 1];
}

// The lambda runs while the program's statics are initialised, which registers the commands
// without a call from elsewhere. Note that Command6 opens kind 2 and Command5 kind 3.
const bool registered = [] {
    Commands::add({{"Command4", "Hikaku_hyo_1"}, Right::None, Haita::None, [](MainList &l) { F_比較表::open(l, 1); }});
    Commands::add({{"Command6", "Hikaku_hyo_2"}, Right::None, Haita::None, [](MainList &l) { F_比較表::open(l, 2); }});
    Commands::add({{"Command5", "Hikaku_hyo_3"}, Right::None, Haita::None, [](MainList &l) { F_比較表::open(l, 3); }});
    // a sheet opened from a comparison returns to it
    for (int kind = 1; kind <= 3; ++kind)
        RecordSheets::registerReturn(Kinds[kind - 1].openFrom, [kind] {
            // The window is looked up at the moment of return, not captured, because it may have
            // been closed or replaced since. Without one nothing is shown.
            if (QWidget *w = F_比較表::current(kind))
                w->show();
        });
    return true;
}();

}  // namespace

void F_比較表::open(MainList &list, int kind) {
    AppState &g = G();
    int excluded = 0;
    QStringList compared = list.comparedKojiNos(&excluded);
    if (excluded > 0)
        g.Search_Flag = 1;
    // the comparisons run in construction-number order
    std::sort(compared.begin(), compared.end());
    g.Hikaku_Kind = std::uint8_t(kind);
    Comparison c;
    F_比較表 *w = nullptr;
    try {
        WaitCursor wait;
        c = Hikaku_Display(*g.DbData, *g.DbMaster, kind, compared, vText(g.Last_KojiNO).trimmed());
        Hikaku_Heikin(c);
        // The window takes over the data by move, so c must not be read after this line.
        w = new F_比較表(kind, std::move(c));
    } catch (const QrtError &e) {
        // nothing half-filled is shown: the list stays
        MsgBox::error(e);
        return;
    }
    // Tells the rest of the program that a comparison is in front; closeEvent sets it back to
    // List.
    g.Open_From = OpenFrom::BehindComparison;
    // The qualified call is needed: the class has its own show for filling a sheet, which hides
    // the inherited one.
    w->QMainWindow::show();
    w->activateWindow();
    list.window()->hide();
}

F_比較表 *F_比較表::current(int kind) { return kind >= 1 && kind <= 3 ? opened(kind) : nullptr; }

F_比較表::F_比較表(int kind, Comparison c) : m_kind(kind), m_c(std::move(c)) {
    const KindDef &d = Kinds[kind - 1];
    // A window of the same kind still open is replaced. deleteLater destroys it once control is
    // back in the event loop, by which time the entry already points to the new window.
    if (F_比較表 *old = opened(kind))
        old->deleteLater();
    opened(kind) = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u(d.form));
    setWindowTitle(u(d.caption));
    setWindowFrame(this, {.minButton = true, .maxButton = true});
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    // 32 structure rows under the bars fit a 768-pixel screen only with
    // narrower margins above and below
    const QMargins margins = v->contentsMargins();
    v->setContentsMargins(margins.left(), 4, margins.right(), 4);
    buildTitle(central, v);
    QWidget *structureFrame = buildSheets(central, v);
    const Buttons made = buildButtons(central, v);
    setCentralWidget(central);
    buildMenus(made);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(status);

    G().Open_State = OpenState::Existing;
    // Comes after the central widget, menus, toolbar and status bar are in place, because the size
    // hint read there has to include them.
    fitHeight(structureFrame);
    const CmpSheet &m = m_c.a;
    m_a->setActiveCell(m.activeCol, m.activeRow);
    m_a->setFocus();
}

void F_比較表::buildTitle(QWidget *central, QBoxLayout *v) {
    const KindDef &d = Kinds[m_kind - 1];
    auto *top = new QHBoxLayout;
    auto *title = new QLineEdit(u(d.title), central);
    title->setObjectName(QStringLiteral("Text1"));
    title->setReadOnly(true);
    title->setMaximumWidth(260);
    top->addWidget(title);
    // Only the first kind shows the search conditions. The labels copy the texts as they are now
    // and do not follow a later search.
    if (m_kind == 1) {
        const AppState &g = G();
        const std::pair<const char *, QString> labels[] = {
            {"Label3", u("用途 ：")}, {"Label1", g.Search_Youto}, {"Label4", u("構造 ：")}, {"Label2", g.Search_Kozo}};
        for (const auto &[name, text] : labels) {
            auto *l = new QLabel(text, central);
            l->setObjectName(u(name));
            top->addWidget(l);
        }
    }
    top->addStretch();
    v->addLayout(top);
}

QWidget *F_比較表::buildSheets(QWidget *central, QBoxLayout *v) {
    const int kind = m_kind;
    m_a = new Spread(central);
    m_a->setObjectName(QStringLiteral("Spread_A"));
    // With two sheets the upper one gets no stretch, as linkAmountSheets fixes its height; the
    // amount sheet below takes the remaining space.
    v->addWidget(m_a, kind == 3 ? 0 : 1);
    show(m_a, m_c.a);
    if (kind == 3) {
        m_b = new Spread(central);
        m_b->setObjectName(QStringLiteral("Spread_B"));
        v->addWidget(m_b, 1);
        show(m_b, m_c.b);
    }
    // Has to follow show, since the widths are measured from the filled model and from the fonts
    // in use. linkAmountSheets comes later still, when the row heights are settled.
    sizeColumns();
    rules();
    // the headings stay in view: the RC sheet's four rows, the captions' column
    if (kind == 1)
        freezePanes(m_a, 4, 0);
    // The frame is returned for kind 2 alone; null tells fitHeight to keep the standard height.
    QWidget *structureFrame = kind == 2 ? freezePanes(m_a, 0, 1) : nullptr;
    if (kind == 3)
        linkAmountSheets();
    // Enter walks down the projects, Shift+Enter up to the first one
    if (kind == 1)
        installEnterWalk(m_a, EnterWalk::Rows, 5);
    return structureFrame;
}

void F_比較表::linkAmountSheets() {
    int height = 0;
    for (int r = 0; r < m_a->model()->rowCount(); ++r)
        height += m_a->rowHeight(r);
    // scrolled by the amount sheet only
    m_a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *frame = freezePanes(m_a, 0, 1);
    // The frame is fixed at exactly the height of the header rows plus its upper and lower border,
    // so that sheet never needs to scroll vertically.
    frame->setFixedHeight(height + 2 * static_cast<QFrame *>(frame)->frameWidth());
    freezePanes(m_b, 2, 1);
    // a project's header column and its amount pair scroll together: a
    // pair starts at the left edge, an odd start moves on the way the
    // sheet was scrolled (the captions' column is not counted)
    connect(m_b->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *bar = m_b->horizontalScrollBar();
        if (value % 2 == 1) {
            // From 4, a scroll to 5 goes on to 6; from 6, a scroll to 5 goes back to 4. setValue
            // calls this slot again with the even value, which updates m_bLeft and the header
            // sheet, so the outer call can return.
            const int to = value > m_bLeft ? value + 1 : value - 1;
            if (to >= bar->minimum() && to <= bar->maximum()) {
                bar->setValue(to);
                return;
            }
        }
        m_bLeft = value;
        // at the right end both sheets end flush with their edge
        QScrollBar *a = m_a->horizontalScrollBar();
        // Two amount columns make one header column: position 6 puts the header sheet at 3. At the
        // maximum the halves may not match, so the two ends are paired instead.
        a->setValue(value == bar->maximum() ? a->maximum() : value / 2);
    });
    // The header sheet keeps room for a scroll bar as the amount sheet
    // (with its frozen rows) always does: with views of one width, at the
    // right end too each header stands over its own pair.
    m_a->setVerticalScrollBarPolicy(m_b->verticalScrollBarPolicy());
    // moving along the header sheet takes the amount pairs with it
    connect(m_a->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *b = m_b->horizontalScrollBar();
        if (value == m_a->horizontalScrollBar()->maximum())
            b->setValue(b->maximum());
        else if (b->value() / 2 != value)
            b->setValue(2 * value);
    });
}

F_比較表::Buttons F_比較表::buildButtons(QWidget *central, QBoxLayout *v) {
    const KindDef &d = Kinds[m_kind - 1];
    auto *buttons = new QHBoxLayout;
    static const char *const captions[9] = {"戻　る", "ﾎﾞｰﾘﾝｸﾞ", "工事金額", "躯体数量", "概要", "印刷", "仕上数量", "CSV出力", ""};
    // Starts with nulls, and a button the kind lacks stays null. The index is the position in
    // KindDef::buttons and is what buildMenus relies on.
    Buttons made = {};
    for (int i = 0; i < 9; ++i) {
        if (!d.buttons[i])
            continue;
        made[i] = new QPushButton(i == 8 ? u(d.templ) : u(captions[i]), central);
        made[i]->setObjectName(u(d.buttons[i]));
        buttons->addWidget(made[i]);
    }
    buttons->addStretch();
    v->addLayout(buttons);

    connect(made[0], &QPushButton::clicked, this, &F_比較表::back);
    connect(made[1], &QPushButton::clicked, this, [this] { openRecord(QStringLiteral("F_Gaiyo_Bowling")); });
    connect(made[2], &QPushButton::clicked, this, [this] { openRecord(u("F_見積金額")); });
    connect(made[3], &QPushButton::clicked, this, [this] { openRecord(u("F_躯体数量")); });
    connect(made[6], &QPushButton::clicked, this, [this] { openRecord(u("F_仕上数量")); });
    connect(made[5], &QPushButton::clicked, this, &F_比較表::print);
    connect(made[7], &QPushButton::clicked, this, [this] { F_CSV出力::Display(m_c, this); });
    // The ninth button exists for kinds 2 and 3 only, so its connection must stay inside these
    // tests.
    if (m_kind == 2)
        connect(made[8], &QPushButton::clicked, this, [] { F_躯体歩掛::open(); });
    else if (m_kind == 3)
        connect(made[8], &QPushButton::clicked, this, [] { F_単位単価::open(); });
    return made;
}

void F_比較表::buildMenus(const Buttons &made) {
    const KindDef &d = Kinds[m_kind - 1];
    const int kind = m_kind;
    QMenuBar *bar = menuBar();
    QAction *backItem = bar->addAction(u("　戻る(&B)"));
    backItem->setObjectName(u(d.backMenu));
    connect(backItem, &QAction::triggered, this, &QWidget::close);
    QMenu *ment = bar->addMenu(u("　概要ﾒﾝﾃﾅﾝｽ(&A)"));
    ment->setObjectName(QStringLiteral("menu_ment_"));
    // The number is the index into made, so reordering the buttons means changing it here too.
    const struct {
        const char *name, *caption;
        int button;
    } items[] = {{"menu_ment_GAIYO", "概　要", 4}, {"menu_ment_BOWLING", "ﾎﾞｰﾘﾝｸﾞ", 1}, {"menu_ment_KUTAI", "躯体数量", 3},
                 {"Hyouji_Siage", "仕上数量", 6}, {"menu_ment_MITUMORI", "工事金額", 2}};
    // Clicking the button instead of repeating its action keeps menu and button alike, including
    // when the button is disabled.
    for (const auto &it : items) {
        QAction *a = ment->addAction(u(it.caption));
        a->setObjectName(u(it.name));
        QPushButton *b = made[it.button];
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    if (kind == 3) {
        QAction *t = bar->addAction(u("　単位単価(&T)"));
        t->setObjectName(QStringLiteral("TaniTanka"));
        connect(t, &QAction::triggered, made[8], &QPushButton::click);
    }
    QMenu *print = bar->addMenu(u("　印刷(&P)"));
    print->setObjectName(QStringLiteral("Print"));
    QAction *printItem = print->addAction(u(kind == 1 ? "躯体数量比較１" : kind == 2 ? "躯体数量比較２" : "見積金額比較"));
    printItem->setObjectName(u(d.printItem));
    connect(printItem, &QAction::triggered, made[5], &QPushButton::click);
    QMenu *csv = bar->addMenu(u(kind == 3 ? "　CSV出力" : "　CSV出力(&O)"));
    csv->setObjectName(QStringLiteral("csv"));
    QAction *csvItem = csv->addAction(u(kind == 1 ? "躯体数量比較１" : kind == 2 ? "躯体数量比較２" : "見積金比較"));
    csvItem->setObjectName(u(d.csvItem));
    connect(csvItem, &QAction::triggered, made[7], &QPushButton::click);

    QToolBar *tools = addToolBar(u("Toolbar1"));
    tools->setObjectName(QStringLiteral("Toolbar1"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *backKey = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), u("戻る"));
    backKey->setObjectName(QStringLiteral("Back_key"));
    connect(backKey, &QAction::triggered, this, &QWidget::close);
}

void F_比較表::fitHeight(QWidget *structureFrame) {
    int height = 700;
    if (structureFrame) {
        // tall enough for the 32 rows, as far as the screen allows
        int rows = 2 * static_cast<QFrame *>(structureFrame)->frameWidth() +
                   m_a->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_a);
        for (int r = 0; r < 32; ++r)
            rows += m_a->rowHeight(r);
        // The minimum height is only a means of measuring: it forces all 32 rows into the size
        // hint and is then taken back, so that the user can still make the window smaller.
        structureFrame->setMinimumHeight(rows);
        height = sizeHint().height();
        structureFrame->setMinimumHeight(0);
        // the window's least height follows at once, not once the event
        // loop comes round: the resize below would keep to the old one
        centralWidget()->layout()->activate();
        layout()->activate();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            // the frame: known once shown, before about a title's height and
            // the border under it (openbox: 20 and 5 pixels)
            height = std::min(height, screen->availableGeometry().height() -
                                          std::max(frameGeometry().height() - this->height(),
                                                   style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this)));
    }
    // The lower limit wins over the screen: a hint of 800 on 740 usable pixels with a frame of 25
    // gives 715, but on 720 usable pixels the 695 left is raised to 700.
    resize(1340, std::max(height, 700));
    centerOnScreen(this);
}

// A window that was replaced is destroyed after its successor has registered. The test keeps it
// from clearing the successor's entry.
F_比較表::~F_比較表() {
    if (opened(m_kind) == this)
        opened(m_kind) = nullptr;
}

void F_比較表::show(Spread *s, const CmpSheet &m) {
    // Painting is held back until every cell is set; the matching call at the end must be reached
    // for the sheet to show again.
    s->setRedraw(false);
    s->setMaxCols(m.cols());
    s->setMaxRows(m.rows());
    s->horizontalHeader()->hide();
    s->verticalHeader()->hide();
    for (int r = 1; r <= m.rows(); ++r)
        for (int c = 1; c <= m.cols(); ++c) {
            // Mind the argument order: the model takes row then column, the Spread setters column
            // then row, both counted from 1.
            const CmpCell &cell = m.at(r, c);
            s->setText(c, r, m.display(r, c));
            Spread::CellType t;
            // Zero or more decimals marks a figure and aligns it right. The centred flag is tested
            // afterwards and so overrides that.
            if (cell.decimals >= 0)
                t.align = Qt::AlignRight | Qt::AlignVCenter;
            if (cell.centred)
                t.align = Qt::AlignCenter;
            s->setCellType(c, r, t);
            s->setLocked(c, r, true);
            s->setBold(c, r, cell.bold);
        }
    // colours: captions white on navy, project keys cyan, figures yellow
    const bool byRow = m_kind == 1 && s == m_a;
    for (int r = 1; r <= m.rows(); ++r)
        for (int c = 1; c <= m.cols(); ++c) {
            const bool caption = byRow ? r <= 4 : (c == 1 || (s == m_b && r == 1));
            QColor back = Yellow;
            if (caption) {
                s->setForeColor(c, r, Qt::white);
                back = Navy;
            } else if (m.at(r, c).average) {
                // Tested before the keys, so an average cell in a key row or column takes the
                // average colour, not cyan.
                back = AvgYellow;
            } else if (byRow ? c == 1 : (r == 1 || (s == m_b && r == 2))) {
                back = byRow || s == m_b ? Cyan : Cyan2;
            }
            s->setBackColor(c, r, back);
        }
    // Runs after the colouring loop because it replaces the colour just given to the head of the
    // average column.
    if (m_kind == 2 && m_c.averaged)
        s->setBackColor(2, 1, AvgCyan);
    // setRowHeight counts rows from 0, unlike the cell setters above, hence r - 1.
    if (m_kind == 2)
        for (int r = 1; r <= m.rows(); ++r)
            s->setRowHeight(r - 1, rowHeight(s, r == 1 ? 15 : 12));
    s->setRedraw(true);
}

// Decides which cells fit may widen a column for. Average cells and the whole amount sheet always
// count.
bool F_比較表::whole(const Spread *s, int row, int col) const {
    const CmpSheet &m = s == m_a ? m_c.a : m_c.b;
    if (m.at(row, col).average || s == m_b)
        return true;
    // names may be cut; figures, numbers, floors and captions never
    if (m_kind == 1)
        return row >= 5 && col != 2;
    // In a project column row 1 and the rows from 6 on count, while rows 2 to 5 may be cut; in
    // column 1 every row counts.
    return col == 1 || row < 2 || row > 5;
}

// Gives the pixels the widest text of a column needs, or 0 if no cell counts, in which case the
// layout width stands. With a focus margin of 2 the allowance is 2 * (2 + 1) + 3 = 9 pixels.
int F_比較表::fit(const Spread *s, int col) const {
    const CmpSheet &m = s == m_a ? m_c.a : m_c.b;
    const int margin = 2 * (s->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, s) + 1) + 3;
    QFont bold = s->font();
    bold.setBold(true);
    const QFontMetrics plain(s->font()), strong(bold);
    int need = 0;
    for (int r = 1; r <= m.rows(); ++r) {
        // Hidden rows are passed over, so rows must be hidden before the columns are measured.
        if (s->isRowHidden(r - 1) || !whole(s, r, col))
            continue;
        const QString t = m.display(r, col);
        // Bold text runs wider, so each cell is measured in the font it is drawn with.
        if (!t.isEmpty())
            need = std::max(need, (m.at(r, col).bold ? strong : plain).horizontalAdvance(t) + margin);
    }
    return need;
}

void F_比較表::sizeColumns() {
    // the widths of the layout, widened where a figure would be cut
    auto widen = [this](Spread *s, int col, double chars) {
        // The character width is set first and read back in pixels, then raised to what fit asks
        // for. This call counts columns from 1, setColumnWidth and columnWidth from 0.
        s->setColumnWidthChars(col, chars);
        s->setColumnWidth(col - 1, std::max(s->columnWidth(col - 1), fit(s, col)));
        return s->columnWidth(col - 1);
    };
    const CmpSheet &a = m_c.a;
    if (m_kind == 1) {
        // Entry 0 is a filler that lets the table be read by column number. Columns beyond 20 stay
        // in the model but are hidden.
        static const double widths[21] = {0, 10.5, 15, 6, 8, 8, 5, 5.29, 4.7, 5.5, 5, 5, 5.5, 4.79, 5, 5.5, 4.79, 5, 5.5, 4.79, 5};
        for (int c = 1; c <= a.cols(); ++c) {
            if (c <= 20)
                widen(m_a, c, widths[c]);
            else
                m_a->setColumnHidden(c - 1, true);
        }
    } else if (m_kind == 2) {
        // Hiding comes before widen, otherwise long texts below row 32 would widen the visible
        // columns.
        for (int r = 33; r <= a.rows(); ++r)
            m_a->setRowHidden(r - 1, true);
        widen(m_a, 1, 16.12);
        for (int c = 2; c <= a.cols(); ++c)
            widen(m_a, c, 12);
    } else {
        // the captions' columns alike; a project's header column exactly
        // as wide as its amount pair, so each stands over its own figures
        const int first = std::max(widen(m_a, 1, 20), widen(m_b, 1, 20));
        m_a->setColumnWidth(0, first);
        m_b->setColumnWidth(0, first);
        for (int c = 2; c <= a.cols(); ++c) {
            // Header column c stands over amount columns 2c - 2 and 2c - 1: column 2 over 2 and 3,
            // column 3 over 4 and 5.
            const int unit = widen(m_b, 2 * c - 2, 7), share = widen(m_b, 2 * c - 1, 5);
            const int header = fit(m_a, c);
            // A header wider than its pair widens the first column of the pair. Header 130 over 60
            // + 40 makes that column 90, so both sides come to 130.
            if (header > unit + share)
                m_b->setColumnWidth(2 * c - 3, header - share);
            // The width is read back because unit is out of date once the column has been widened.
            m_a->setColumnWidth(c - 1, m_b->columnWidth(2 * c - 3) + share);
        }
    }
}

void F_比較表::rules() {
    const CmpSheet &a = m_c.a;
    if (m_kind == 2 && m_c.averaged) {
        // the average column stands apart from the projects
        for (int r = 1; r <= 32; ++r)
            m_a->setRightBorder(2, r, Blue);
        m_a->setBottomBorder(2, 12, Blue);
    }
    if (m_kind != 3)
        return;
    for (int c = 2; c <= a.cols(); ++c)
        for (int r = 1; r <= a.rows(); ++r)
            m_a->setRightBorder(c, r, Blue);
    const CmpSheet &b = m_c.b;
    // Steps through the pairs: a silver line inside, a blue one after the second column. The loop
    // condition leaves out a last column without a partner.
    for (int u = 2; u + 1 <= b.cols(); u += 2) {
        for (int r = 1; r <= b.rows(); ++r)
            m_b->setRightBorder(u, r, Silver);
        // Row 1 has the navy caption background, so its dividing line is white.
        m_b->setRightBorder(u + 1, 1, Qt::white);
        for (int r = 2; r <= b.rows(); ++r)
            m_b->setRightBorder(u + 1, r, Blue);
    }
}

// Reads the key from the row in kind 1 and from the column in the others, with the header sheet
// deciding for kind 3. On false, for a caption cell or a blank key, no and name are left
// untouched.
bool F_比較表::activeProject(QString *no, QString *name) const {
    if (m_kind == 1) {
        const int row = m_a->activeRow();
        if (row < 5 || m_a->text(1, row).trimmed().isEmpty())
            return false;
        *no = m_a->text(1, row).trimmed();
        *name = m_a->text(2, row).trimmed();
        return true;
    }
    const int col = m_a->activeCol();
    if (col <= 1 || m_a->text(col, 1).trimmed().isEmpty())
        return false;
    *no = m_a->text(col, 1).trimmed();
    *name = m_a->text(col, 2).trimmed();
    return true;
}

// Does nothing unless a project is active. The openFrom passed along is the value the return
// callbacks were registered under, so leaving the record brings this kind's window back.
void F_比較表::openRecord(const QString &name) {
    QString no, meisyo;
    if (!activeProject(&no, &meisyo))
        return;
    // the comparison stays up behind the sheets, with its figures as filled
    RecordSheets::openFromComparison(name, no, meisyo, Kinds[m_kind - 1].openFrom);
}

void F_比較表::print() {
    if (!PrintReport::askPrintDate(this))
        return;
    try {
        // The reports keep references into m_c, so it must not change while one runs. The amount
        // report takes the whole comparison because its figures are spread over two sheets.
        std::unique_ptr<PrintReport> report;
        switch (m_kind) {
        case 1: report = std::make_unique<A_躯体数量比較2>(m_c.a); break;
        case 2: report = std::make_unique<A_躯体数量比較>(m_c.a); break;
        default: report = std::make_unique<A_工事金額比較>(m_c); break;
        }
        report->Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

// Kinds 2 and 3 remember the active column's number before closing; open trims it and hands it to
// Hikaku_Display the next time.
void F_比較表::back() {
    if (m_kind != 1)
        G().Last_KojiNO = m_a->text(m_a->activeCol(), 1);
    close();
}

// Every way of closing ends here, so the list's return belongs in this handler and not in back.
// After accept, WA_DeleteOnClose destroys the window together with its comparison.
void F_比較表::closeEvent(QCloseEvent *e) {
    G().Open_From = OpenFrom::List;
    if (MainList *l = MainList::current())
        l->window()->show();
    e->accept();
}
