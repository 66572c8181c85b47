/*
 * Collects the search conditions for projects, runs the query and puts the rows found into the
 * main list. open() creates the window once and reuses it, so conditions survive between searches
 * until the close box marks it for deletion. The constructor builds the boxes row by row, then the
 * buttons, the Enter walk and the combo lists. search() turns the boxes into conditions and, on
 * success, stores use, structure and the search flag in G(). Keyboard movement between the boxes
 * goes through eventFilter().
 */
#include "core/F_検索.h"
#include "core/SheetKeys.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/FormParts.h"
#include "core/M_マスタメンテ.h"
#include "core/M_検索.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QCloseEvent>
#include <QScreen>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace {
// Turns null by itself when the window is deleted, by open() or together with its parent, so there
// is no pointer to reset by hand.
QPointer<F_検索> g_loaded;

NumberBox *numberBox(QWidget *parent, const QString &name, double min, double max) {
    auto *b = new NumberBox(parent, QStringLiteral("#####0"));
    b->setObjectName(name);
    b->setSeparator(false);
    b->setRange(min, max);
    return b;
}

// An invalid value gives an empty string instead of "0", which keeps a blank bound apart from a
// bound of zero. Fifteen digits keep the largest bound in plain figures, "999999" and no exponent.
QString numberText(const NumberBox *b) {
    const QVariant v = b->value();
    return v.isValid() ? QString::number(v.toDouble(), 'g', 15) : QString();
}
}  // namespace

// The condition rows: a caption in column 0, then one box or a from ～ to pair.
struct F_検索::Grid {
    QWidget *owner;
    QGridLayout *grid;
    // The helpers below place widgets in this row but never advance it; the caller does. That is
    // how a hint or a second pair can share a row.
    int row = 0;
    void caption(const QString &text) { grid->addWidget(new QLabel(text, owner), row, 0); }
    // Takes three columns from `col`: boxes in col and col + 2, the sign between them. By default
    // these are 1 to 3, which leaves column 4 free for a hint.
    void range(QWidget *from, QWidget *to, int col = 1) {
        grid->addWidget(from, row, col);
        grid->addWidget(new QLabel(QStringLiteral("～"), owner), row, col + 1);
        grid->addWidget(to, row, col + 2);
    }
    void one(QWidget *w) { grid->addWidget(w, row, 1, 1, 3); }
};

F_検索::F_検索(MainList &main) : QDialog(main.window()), m_main(main) {
    setObjectName(QStringLiteral("F_検索"));
    setWindowTitle(QStringLiteral("工事検索"));
    setWindowFrame(this, {});
    setModal(true);
    auto *v = new QVBoxLayout(this);
    QAction *back = addBackMenu(this, v);
    t_title = addTitleBox(this, v, QStringLiteral("工事検索　条件設定"));

    auto *grid = new QGridLayout;
    v->addLayout(grid);
    // The order matters: the Enter walk copies the box pointers and fillCombos() writes into the
    // combos, so both have to follow the two build steps that create them.
    Grid g{this, grid};
    buildTextConditions(g);
    buildFigureConditions(g);
    buildButtons(v, back);
    buildEnterWalk();

    centerOnScreen(this, main.window());
    fillCombos();
}

void F_検索::buildTextConditions(Grid &g) {
    g.caption(QStringLiteral("　１．工事NO"));
    for (int i = 0; i < 2; ++i) {
        T_001[i] = new CodeBox(this, 12, QStringLiteral("[ -~]"));
        T_001[i]->setObjectName(QStringLiteral("T_001(%1)").arg(i));
    }
    g.range(T_001[0], T_001[1]);
    // The hint goes into the row of the number boxes; the postfix increment moves on to the next
    // row only after the old value has been passed.
    g.grid->addWidget(new QLabel(QStringLiteral("(8桁入力)"), this), g.row++, 4);
    g.caption(QStringLiteral("　２．工事名称"));
    T_002 = new TextBox(this);
    T_002->setObjectName(QStringLiteral("T_002"));
    g.one(T_002);
    ++g.row;
    g.caption(QStringLiteral("　３．建設地"));
    g.one(T_003 = typedCombo(this, "T_003"));
    ++g.row;
    g.caption(QStringLiteral("　４．工事場所"));
    T_017 = new TextBox(this);
    T_017->setObjectName(QStringLiteral("T_017"));
    g.one(T_017);
    ++g.row;
    addCombos(g, {{&T_004, "T_004", "　５．区　分　"}, {&T_005, "T_005", "　６．発　注　"},
                  {&T_006, "T_006", "　７．設　計　"}, {&T_018, "T_018", "　８．施　工　"},
                  {&T_007, "T_007", "　９．用途名称"}, {&T_008, "T_008", "１０．構造名称"}});
}

// Each entry carries the address of a member pointer, because the combo does not exist yet: it is
// created here, stored through that address and placed in one step.
void F_検索::addCombos(Grid &g, std::initializer_list<ComboRow> rows) {
    for (const ComboRow &c : rows) {
        g.caption(QString::fromUtf8(c.caption));
        g.one(*c.box = typedCombo(this, c.name));
        ++g.row;
    }
}

void F_検索::buildFigureConditions(Grid &g) {
    for (int i = 0; i < 4; ++i)
        T_009[i] = numberBox(this, QStringLiteral("T_009(%1)").arg(i), 0, 99);
    g.caption(QStringLiteral("１１．地　　下"));
    // Two ranges share this row: boxes 0 and 1 for the floors below ground in columns 1 to 3, a
    // caption in column 4, boxes 2 and 3 for those above ground in columns 5 to 7.
    g.range(T_009[0], T_009[1]);
    g.grid->addWidget(new QLabel(QStringLiteral("　地　　上"), this), g.row, 4);
    g.range(T_009[2], T_009[3], 5);
    ++g.row;
    struct R {
        NumberBox **boxes;
        const char *name, *caption;
        double min, max;
    };
    for (const R &r : {R{T_010, "T_010", "１２．建築面積", 0, 999999}, R{T_011, "T_011", "１３．延床面積", 0, 999999},
                       R{T_012, "T_012", "１４．戸　　数", -99999, 99999}}) {
        g.caption(QString::fromUtf8(r.caption));
        for (int i = 0; i < 2; ++i)
            r.boxes[i] = numberBox(this, QString::fromUtf8(r.name) + QStringLiteral("(%1)").arg(i), r.min, r.max);
        g.range(r.boxes[0], r.boxes[1]);
        ++g.row;
    }
    addCombos(g, {{&T_013, "T_013", "１５．基礎種別"}, {&T_014, "T_014", "１６．杭工法種別"},
                  {&T_015, "T_015", "１７．山留種別"}});
    g.caption(QStringLiteral("１８．見積日付"));
    for (int i = 0; i < 2; ++i) {
        T_016[i] = new DateBox(this);
        T_016[i]->setObjectName(QStringLiteral("T_016(%1)").arg(i));
    }
    g.range(T_016[0], T_016[1]);
}

void F_検索::buildButtons(QVBoxLayout *v, QAction *back) {
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default, so Enter could press one of them; here Enter
        // is meant to move between the boxes.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Command2 = button("Command2", QStringLiteral("表示"), QStringLiteral("検索を開始します。"));
    Command3 = button("Command3", QStringLiteral("クリア"), QStringLiteral("検索条件をクリアします。"));
    Command1 = button("Command1", QStringLiteral("戻る"), QStringLiteral("何もしないで物件一覧の画面に戻ります。"));
    v->addLayout(buttons);
    connect(Command2, &QPushButton::clicked, this, &F_検索::search);
    connect(Command3, &QPushButton::clicked, this, &F_検索::clear);
    // Rejecting only hides the window and does not pass through closeEvent(), so m_unload stays
    // false and the conditions are still there at the next opening.
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(back, &QAction::triggered, this, &QDialog::reject);
}

void F_検索::buildEnterWalk() {
    // The order Enter follows. Box T_018 comes between T_006 and T_007, as on the form. A new
    // condition box needs a place here or a case of its own in eventFilter().
    m_chain = {T_003, T_004, T_005, T_006, T_018, T_007, T_008, T_009[0], T_009[1], T_009[2], T_009[3],
               T_010[0], T_010[1], T_011[0], T_011[1], T_012[0], T_012[1], T_013, T_014, T_015,
               T_016[0], T_016[1], T_001[0]};
    for (QWidget *w : m_chain)
        w->installEventFilter(this);
    // These three are not in the walk but have their own rules in eventFilter(), so they need the
    // filter as well.
    for (QWidget *w : {static_cast<QWidget *>(T_001[1]), static_cast<QWidget *>(T_002), static_cast<QWidget *>(T_017)})
        w->installEventFilter(this);
}

void F_検索::fillCombos() {
    const std::pair<QComboBox *, int> fills[] = {{T_003, 1}, {T_004, 2}, {T_005, 3},  {T_006, 4},  {T_018, 5},
                                                 {T_007, 7}, {T_008, 8}, {T_013, 10}, {T_014, 11}, {T_015, 12}};
    try {
        for (const auto &[box, kind] : fills) {
            // Filling an empty combo selects its first item, which would then count as a
            // condition. Index and text are therefore cleared after the items are added.
            box->addItems(masterNames(dbMaster(), codeNameMaster(kind).table));
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
    } catch (const QrtError &e) {
        // Lists filled before the error stay; the remaining combos are left without items, and the
        // window is still usable.
        MsgBox::error(e);
    }
}

F_検索 *F_検索::loadedWindow() { return g_loaded.data(); }

namespace {
// The initialiser is there for its side effect: it registers the menu command during static
// initialisation, before any window exists.
const bool registered =
    Commands::add({{"menuKojiMNT", "Command2"}, Right::None, Haita::None, [](MainList &l) { F_検索::open(l); }});
}

void F_検索::open(MainList &main) {
    G().Open_From = OpenFrom::List;
    if (!g_loaded)
        g_loaded = new F_検索(main);
    F_検索 *w = g_loaded;
    // Only closeEvent() sets this flag, so after the modal run it tells the close box from 表示 and
    // 戻る. Deletion waits until Modal::exec has returned, as the window is still handling its own
    // close event before that.
    w->m_unload = false;
    Modal::exec(*w);
    if (w->m_unload)
        delete w;    // closed by its close box: the next opening loads afresh
}

void F_検索::search() {
    using K = SearchCondition::Kind;
    // Pairs each overview column with the way it is compared and its text. Blank boxes are handed
    // over too, as empty strings; nothing is filtered out here. The second value is used by the
    // range kinds only.
    const std::vector<SearchCondition> conditions = {
        {QStringLiteral("工事ＮＯ"), K::TextRange, T_001[0]->text(), T_001[1]->text()},
        {QStringLiteral("工事名称"), K::Contains, T_002->text(), {}},
        {QStringLiteral("建設地"), K::Contains, T_003->currentText(), {}},
        {QStringLiteral("工事場所"), K::Contains, T_017->text(), {}},
        {QStringLiteral("区分"), K::Contains, T_004->currentText(), {}},
        {QStringLiteral("発注"), K::Contains, T_005->currentText(), {}},
        {QStringLiteral("設計"), K::Contains, T_006->currentText(), {}},
        {QStringLiteral("施工"), K::Contains, T_018->currentText(), {}},
        {QStringLiteral("用途名称"), K::Contains, T_007->currentText(), {}},
        {QStringLiteral("構造名称"), K::Contains, T_008->currentText(), {}},
        {QStringLiteral("階数Ｕ"), K::NumberRange, numberText(T_009[0]), numberText(T_009[1])},
        {QStringLiteral("階数Ｏ"), K::NumberRange, numberText(T_009[2]), numberText(T_009[3])},
        {QStringLiteral("建築面積"), K::NumberRange, numberText(T_010[0]), numberText(T_010[1])},
        {QStringLiteral("法廷延床面積"), K::NumberRange, numberText(T_011[0]), numberText(T_011[1])},
        {QStringLiteral("住戸数"), K::NumberRange, numberText(T_012[0]), numberText(T_012[1])},
        {QStringLiteral("基礎種別"), K::Contains, T_013->currentText(), {}},
        {QStringLiteral("杭工法種別"), K::Contains, T_014->currentText(), {}},
        {QStringLiteral("山留種別"), K::Contains, T_015->currentText(), {}},
        {QStringLiteral("見積日付"), K::DateRange, T_016[0]->text(), T_016[1]->text()},
    };
    try {
        m_main.showRows(searchProjects(dbData(), conditions));
    } catch (const QrtError &e) {
        // the list still shows the last result: its conditions stay with it
        MsgBox::error(e);
        return;
    }
    AppState &g = G();
    // Reached only after the list was replaced, so use and structure always describe the rows that
    // search() last showed.
    g.Search_Youto = T_007->currentText();
    g.Search_Kozo = T_008->currentText();
    accept();   // hidden, kept loaded
    g.Search_Flag = 1;
}

void F_検索::clear() {
    for (TextBox *t : {T_001[0], T_001[1], T_002, T_017})
        t->clear();
    // search() reads the combos' text, so clearing the text is enough; the lists stay filled.
    for (QComboBox *c : {T_003, T_004, T_005, T_006, T_018, T_007, T_008, T_013, T_014, T_015})
        c->setEditText(QString());
    // An invalid QVariant blanks the box; a 0 would become a real bound in numberText().
    for (NumberBox *n : {T_009[0], T_009[1], T_009[2], T_009[3], T_010[0], T_010[1], T_011[0], T_011[1], T_012[0], T_012[1]})
        n->setValue(QVariant());
    for (DateBox *d : T_016)
        d->clear();
}

// The base class rejects the dialog, which ends the modal run in open(); the flag is set first so
// that open() finds it.
void F_検索::closeEvent(QCloseEvent *e) {
    m_unload = true;
    QDialog::closeEvent(e);
}

// Returning true swallows the key, false lets the box handle it. Enter is swallowed wherever the
// focus moves, so it does not reach the dialog as well.
bool F_検索::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    const auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = isEnterKey(k->key());
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    QWidget *w = static_cast<QWidget *>(o);
    // the number and name boxes walk the tab order, Down as well
    if (w == T_001[0] || w == T_001[1] || w == T_002) {
        if (enter || (k->key() == Qt::Key_Down && !shift)) {
            // Enter and Down go forward, Shift+Enter goes back. Shift+Down does not get here and
            // is left to the box.
            focusNextPrevChild(!(enter && shift));
            return true;
        }
        return false;
    }
    if (!enter)
        return false;
    // Rewritten at every Enter that gets this far, so a Shift from an earlier key press does not
    // linger.
    G().KeyState[16] = shift ? 0x80 : 0;
    QWidget *to = nullptr;
    // T_017 is outside m_chain, so the way back through it is spelled out: Shift+Enter leads from
    // T_004 to T_017, then T_003, then T_002. Going forward, Enter in T_003 passes over T_017 to
    // T_004, and Enter in T_017 jumps to the 表示 button.
    if (w == T_017)
        to = shift ? static_cast<QWidget *>(T_003) : static_cast<QWidget *>(Command2);
    else if (shift && w == T_004)
        to = T_017;
    else if (shift && w == T_003)
        to = T_002;
    else {
        const auto it = std::find(m_chain.begin(), m_chain.end(), w);
        if (it == m_chain.end())
            return false;
        // Neighbours in m_chain: from T_006 Enter goes to T_018 and Shift+Enter to T_005. Enter in
        // T_016[1] leads to T_001[0], where the tab-order rule above takes over.
        if (!shift)
            to = std::next(it) == m_chain.end() ? m_chain.front() : *std::next(it);
        else if (it != m_chain.begin())
            to = *std::prev(it);
    }
    if (to)
        to->setFocus(Qt::OtherFocusReason);
    return true;
}
