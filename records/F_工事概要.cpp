/*
 * Builds, fills and saves the sheet for one project's row of 工事概要. The constructor creates and
 * lays out the inputs, ties them to columns in m_bindings and to the Enter order in m_order, and
 * only then loads, because loading walks both lists. load() takes the project from the shared
 * AppState, reads the row into the inputs, refills the combo boxes and may put defaults on top.
 * Printing, the floor table, moving to a sibling sheet and going back first go through
 * Data_Save(), which inserts or updates depending on m_newProject and then tells the sheet family
 * the stored name.
 */
#include "records/F_工事概要.h"
#include "core/SheetKeys.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/M_マスタメンテ.h"
#include "core/M_新規作成.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Variant.h"
#include "records/A_工事概要1.h"
#include "records/F_階構成.h"
#include "records/M_工事概要.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Runs during static initialisation, so the sheet can be built by its name before any other
// function here has been called.
const bool registered = RecordSheets::registerSheet(QStringLiteral("F_工事概要"), [] { return new F_工事概要; }, Haita::Gaiyo,
                                                    {"menu_ment_GAIYO", "menuOpen", "Command3"});

// Each text is a column name of its own (the heading) and also the prefix of that group's item
// columns; bindColumns() joins it with Digits, so a changed character here no longer matches its
// column.
const char *const Groups[] = {"地業", "外部", "内部", "設備", "その他"};
const char *const Digits[] = {"１", "２", "３", "４", "５"};

// Sets the edit text, not the current item, so a stored name that is not in the list is still
// shown. The combo box must be editable, as lineEdit() is null otherwise.
void setComboText(QComboBox *c, const QString &text) {
    c->setEditText(text);
    c->lineEdit()->setCursorPosition(0);   // a long name shows its beginning
}

// Writes a value by the input's real type, so the callers can loop over plain QWidget pointers. A
// widget that matches none of the three types is left as it is.
void setInput(QWidget *w, const QVariant &v) {
    if (auto *n = qobject_cast<NumberBox *>(w))
        n->setValue(v);
    else if (auto *t = qobject_cast<TextBox *>(w))
        t->setValue(v);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        setComboText(c, vText(v));
}

// The counterpart of setInput(): a number box gives its value, the others their text.
QVariant inputValue(QWidget *w) {
    if (auto *n = qobject_cast<NumberBox *>(w))
        return n->value();
    // The text as typed, whether or not it is one of the list's items.
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *t = qobject_cast<QLineEdit *>(w))
        return t->text();
    // An invalid QVariant for a widget of any other type, such as a label.
    return {};
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const char *color = nullptr) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    // An auto-default button in a dialog is pressed by Enter, but on this sheet Enter has to move
    // to the next input.
    b->setAutoDefault(false);
    b->setFixedSize(60, 25);
    if (color)
        b->setStyleSheet(QStringLiteral("background-color: %1").arg(QString::fromUtf8(color)));
    return b;
}
TextBox *textBox(QWidget *parent, const char *name, int limit) {
    auto *t = new TextBox(parent, limit);
    t->setObjectName(QString::fromUtf8(name));
    return t;
}

NumberBox *numberBox(QWidget *parent, const QString &name, const QString &format) {
    auto *n = new NumberBox(parent, format);
    n->setObjectName(name);
    return n;
}

DateBox *dateBox(QWidget *parent, const char *name) {
    auto *d = new DateBox(parent);
    d->setObjectName(QString::fromUtf8(name));
    return d;
}

// Only a label whose text is set again later needs a name; plain captions go without.
QLabel *label(QWidget *parent, const QString &caption, const char *name = nullptr) {
    auto *l = new QLabel(caption, parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}
}  // namespace

// build() must come first: load() writes into the inputs and loops over m_bindings and m_order,
// which are empty until then.
F_工事概要::F_工事概要(QWidget *parent) : RecordSheet(QStringLiteral("F_工事概要"), parent) {
    Q_UNUSED(registered);
    setWindowTitle(QStringLiteral("工事概要"));
    build();
    loadShowingError([this] { load(); });
}

// top strip: title, the moves to the sibling sheets, print
void F_工事概要::buildHeader(QMenuBar *bar, QVBoxLayout *outer) {
    // The sheet's own entry has no button, just the menu item. The button names given here are the
    // ones navButton() is asked for below.
    static const Navigation nav{"Hyoji",
                                "　表示(&H)",
                                {{"F_工事概要", "Hyoji_gaiyo", nullptr},
                                 {"F_Gaiyo_Bowling", "Hyoji_bowling", "Command1"},
                                 {"F_躯体数量", "Hyoji_kutai", "Command4"},
                                 {"F_仕上数量", "Hyouji_Siage", "Command6"},
                                 {"F_見積金額", "Hyoji_mitumori", "Command5"}}};

    auto *top = new QHBoxLayout;
    Text1 = new QLineEdit(QStringLiteral("　工　事　概　要"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    lockBox(Text1);
    Text1->setMaximumWidth(200);
    top->addWidget(Text1);
    buildNavigation(bar, top, nav);
    // The button members have no value until now: buildNavigation() has to run before navButton()
    // can find them.
    Command1 = navButton("Command1");
    Command4 = navButton("Command4");
    Command6 = navButton("Command6");
    Command5 = navButton("Command5");
    Command3 = button(this, "Command3", QStringLiteral("印刷"), "#FFC0C0");
    // Saves before printing, and prints nothing when the save fails, so paper and stored row do
    // not differ.
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (Data_Save())
            A_工事概要1::printOverview(*this);
    });
    top->addWidget(Command3);
    top->addStretch();
    outer->addLayout(top);
}

// The order matters. Inputs and free items are created before the layouts place them (layoutLeft()
// also places Command2, made by buildFreeItems()), and bindColumns() and buildEnterOrder() copy
// the finished pointers into their lists.
void F_工事概要::build() {
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    addBackMenu(bar);
    buildHeader(bar, outer);

    auto *halves = new QHBoxLayout;
    auto *left = new QGridLayout;
    auto *right = new QGridLayout;
    // With stretch 1 against 0, extra window width goes to the left half; the boxes on the right
    // have fixed widths.
    halves->addLayout(left, 1);
    halves->addLayout(right);
    outer->addLayout(halves, 1);
    buildInputs();
    buildFreeItems();
    layoutLeft(left);
    fitInputWidths(left);
    layoutRight(right);
    // thirty rows on the right: packed so the sheet fits a 768-pixel screen
    packRows(this, 1);
    outer->setContentsMargins(6, 2, 6, 4);
    outer->setSpacing(4);
    halves->setSpacing(8);
    bindColumns();
    buildEnterOrder();
}

void F_工事概要::buildInputs() {
    const QString area = QStringLiteral("###,##0.00"), span = QStringLiteral("##,##0.000");

    T_001 = textBox(this, "T_001", 12);
    // The number is the key for reading and saving the row, so it can be read here but not typed
    // over.
    T_001->setReadOnly(true);
    T_001->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    T_002 = textBox(this, "T_002", 35);
    T_003 = typedCombo(this, "T_003");
    T_004 = textBox(this, "T_004", 35);
    T_005 = typedCombo(this, "T_005");
    T_111 = typedCombo(this, "T_111");
    T_006 = typedCombo(this, "T_006");
    T_007 = typedCombo(this, "T_007");
    T_008_0 = dateBox(this, "T_008_0");
    T_008_2 = dateBox(this, "T_008_2");
    T_009_0 = dateBox(this, "T_009_0");
    Label52 = label(this, QString(), "Label52");
    Label53 = label(this, QString(), "Label53");
    Label54 = label(this, QString(), "Label54");
    T_000 = typedCombo(this, "T_000");
    T_022 = typedCombo(this, "T_022");
    T_222 = textBox(this, "T_222", 20);
    T_023 = typedCombo(this, "T_023");
    T_333 = textBox(this, "T_333", 20);
    // By index: basement floors, floors above ground, PH floors, buildings, dwelling units.
    // layoutLeft() and bindColumns() rely on the same order.
    static const char *const countFormats[] = {"", "##", "", "####", "###"};
    for (int i = 0; i < 5; ++i)
        T_010[size_t(i)] = numberBox(this, QStringLiteral("T_010_%1").arg(i), QString::fromUtf8(countFormats[i]));
    T_027 = numberBox(this, QStringLiteral("T_027"), area);
    T_028 = typedCombo(this, "T_028");
    T_011 = numberBox(this, QStringLiteral("T_011"), area);
    T_012 = numberBox(this, QStringLiteral("T_012"), area);
    T_029 = numberBox(this, QStringLiteral("T_029"), area);
    T_013 = numberBox(this, QStringLiteral("T_013"), area);
    T_015 = numberBox(this, QStringLiteral("T_015"), area);
    T_017 = numberBox(this, QStringLiteral("T_017"), area);
    T_014 = numberBox(this, QStringLiteral("T_014"), area);
    T_016 = numberBox(this, QStringLiteral("T_016"), area);
    T_021 = numberBox(this, QStringLiteral("T_021"), area);
    T_018 = numberBox(this, QStringLiteral("T_018"), span);
    T_019 = numberBox(this, QStringLiteral("T_019"), span);
    T_020 = numberBox(this, QStringLiteral("T_020"), span);
    T_024 = typedCombo(this, "T_024");
    T_025 = typedCombo(this, "T_025");
    T_026 = typedCombo(this, "T_026");
    for (int i = 0; i < 3; ++i) {
        T_030[size_t(i)] = new TextBox(this, 35);
        T_030[size_t(i)]->setObjectName(QStringLiteral("T_030_%1").arg(i));
    }
}

// the right half's headings and items, and the floor button that ends the inputs
void F_工事概要::buildFreeItems() {
    // Names the headings by hundreds: g = 0 gives L_20_100 and g = 4 gives L_20_500.
    for (int g = 0; g < 5; ++g) {
        L_20[size_t(g)] = new TextBox(this);
        L_20[size_t(g)]->setObjectName(QStringLiteral("L_20_%1").arg((g + 1) * 100));
    }
    // One running index over the five groups: item i of group g is n = g * 5 + i, so n = 7 is the
    // third item of the second group. The layout, the bindings and the Enter order compute the
    // same index.
    for (int n = 0; n < 25; ++n) {
        L_201[size_t(n)] = new TextBox(this, 6);
        L_201[size_t(n)]->setObjectName(QStringLiteral("L_201_%1").arg(n));
        T_201[size_t(n)] = new TextBox(this, 60);
        T_201[size_t(n)]->setObjectName(QStringLiteral("T_201_%1").arg(n));
    }
    // Made here but placed by layoutLeft() beside the PH floor count, so this method has to run
    // before that one.
    Command2 = button(this, "Command2", QStringLiteral("階構成"), "#80FF80");
    connect(Command2, &QPushButton::clicked, this, &F_工事概要::floorTable);
}

// left half: one line per row, captions then inputs
void F_工事概要::layoutLeft(QGridLayout *left) {
    int row = 0;
    // Adds one grid row of six columns, used as three pairs of caption and input. Three number
    // boxes end at columns 2, 4 and 6. For 発注 and 区分 the first combo box spans columns 1 to 3, the
    // second caption goes to column 4 and its box to column 5.
    auto line = [&](std::initializer_list<std::pair<QString, QWidget *>> cells) {
        const bool lone = cells.size() == 1;
        // a combo box first of two takes the middle columns as well
        const bool wideFirst = cells.size() == 2 && qobject_cast<QComboBox *>(cells.begin()->second);
        int col = 0, i = 0;
        for (const auto &[caption, w] : cells) {
            const bool last = ++i == int(cells.size());
            if (!caption.isEmpty())
                left->addWidget(label(this, caption), row, col);
            // a lone input takes the whole line and the last text of a line
            // the rest of it; one without a caption takes the caption's place
            const int at = caption.isEmpty() && !lone ? col : col + 1;
            int end = col + 2;
            if (lone || (last && !qobject_cast<NumberBox *>(w)))
                end = 6;
            else if (i == 1 && wideFirst)
                end = 4;
            // A null widget keeps its caption but leaves the cell free for something added
            // afterwards.
            if (w)
                left->addWidget(w, row, at, 1, end - at);
            col = end;
        }
        // Already points to the next row when the lambda returns, so code that adds to the line
        // just made uses row - 1.
        ++row;
    };
    const QString none;
    line({{QStringLiteral("工事ＮＯ"), T_001}});
    line({{QStringLiteral("工事名称"), T_002}});
    line({{QStringLiteral("建設地"), T_003}});
    line({{QStringLiteral("工事場所"), T_004}});
    line({{QStringLiteral("発　　注"), T_005}, {QStringLiteral("区　分"), T_111}});
    line({{QStringLiteral("設　　計"), T_006}});
    line({{QStringLiteral("施　　工"), T_007}});
    line({{QStringLiteral("工期　自"), T_008_0}, {none, Label52}});
    line({{QStringLiteral("至"), T_008_2}, {none, Label53}});
    line({{QStringLiteral("見積日付"), T_009_0}, {none, Label54}, {QStringLiteral("担当者"), T_000}});
    line({{QStringLiteral("用途名称"), T_022}, {none, T_222}});
    line({{QStringLiteral("構造名称"), T_023}, {none, T_333}});
    line({{QStringLiteral("地下階 Ｂ"), T_010[0]}, {QStringLiteral("地上階"), T_010[1]}, {QStringLiteral("ＰＨ階 Ｐ"), nullptr}});
    // the floor button at the end of the floor-count row
    auto *ph = new QHBoxLayout;
    ph->setSpacing(4);
    ph->addWidget(T_010[2], 1);
    ph->addWidget(Command2);
    // Fills the cell left free by the null widget above: column 5, right of the ＰＨ階 caption. A box
    // layout lets the count and the button share that one cell.
    left->addLayout(ph, row - 1, 5);
    line({{QStringLiteral("棟数"), T_010[3]}, {QStringLiteral("住戸数"), T_010[4]}});
    line({{QStringLiteral("敷地面積 ㎡"), T_027}, {QStringLiteral("敷地状況"), T_028}});
    line({{QStringLiteral("建築面積 ㎡"), T_011}, {QStringLiteral("延容積 m3"), T_012}, {QStringLiteral("外壁面積 ㎡"), T_029}});
    line({{QStringLiteral("法延床面積 ㎡"), T_013}, {QStringLiteral("施延床面積 ㎡"), T_015}, {QStringLiteral("SRC面積 ㎡"), T_017}});
    line({{QStringLiteral("基礎延床 ㎡"), T_014}, {QStringLiteral("地下延床 ㎡"), T_016}, {QStringLiteral("地上延床 ㎡"), T_021}});
    line({{QStringLiteral("代表ｽﾊﾟﾝ(X) m"), T_018}, {QStringLiteral("代表ｽﾊﾟﾝ(Y) m"), T_019}, {QStringLiteral("平均階高 m"), T_020}});
    line({{QStringLiteral("基礎種別"), T_024}});
    line({{QStringLiteral("杭工法種別"), T_025}});
    line({{QStringLiteral("山留種別"), T_026}});
    line({{QStringLiteral("備　　考"), T_030[0]}});
    // A lone input without a caption still starts at column 1, so the second and third remark line
    // up under the first.
    line({{none, T_030[1]}});
    line({{none, T_030[2]}});
}

// inputs that share a line keep a readable width
void F_工事概要::fitInputWidths(QGridLayout *left) {
    const int ch = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (QWidget *w : std::initializer_list<QWidget *>{T_008_0, T_008_2, T_009_0})
        w->setMinimumWidth(10 * ch);
    for (NumberBox *n : T_010)
        n->setMinimumWidth(5 * ch);
    // a number box as wide as the widest value of its format
    const int area = fontMetrics().horizontalAdvance(QStringLiteral("999,999.99")) + 12,
              span = fontMetrics().horizontalAdvance(QStringLiteral("99,999.999")) + 12;
    for (QWidget *w : std::initializer_list<QWidget *>{T_027, T_011, T_012, T_029, T_013, T_015, T_017, T_014, T_016, T_021})
        w->setMinimumWidth(area);
    for (QWidget *w : std::initializer_list<QWidget *>{T_018, T_019, T_020})
        w->setMinimumWidth(span);
    for (QWidget *w : std::initializer_list<QWidget *>{T_005, T_111, T_000, T_022, T_023, T_028})
        w->setMinimumWidth(10 * ch);
    // Columns 1, 3 and 5 hold the inputs, so spare width goes to them and the caption columns stay
    // narrow.
    for (int c : {1, 3, 5})
        left->setColumnStretch(c, 1);
    // the right half keeps the design's widths: the left one fits beside it
    left->setHorizontalSpacing(8);
}

// right half: five headings over five items each
void F_工事概要::layoutRight(QGridLayout *right) {
    // Each group takes six rows, heading first: group g = 2 has its heading in row 12 and its
    // items L_201[10] to L_201[14] in rows 13 to 17.
    int rrow = 0;
    for (int g = 0; g < 5; ++g) {
        right->addWidget(L_20[size_t(g)], rrow++, 0);
        for (int i = 0; i < 5; ++i) {
            right->addWidget(L_201[size_t(g * 5 + i)], rrow, 0);
            right->addWidget(T_201[size_t(g * 5 + i)], rrow, 1);
            ++rrow;
        }
    }
    // the boxes' design widths: 1230 twips for a heading or an item name,
    // 5565 for a content
    for (TextBox *t : L_20)
        t->setFixedWidth(82);
    // At 96 dpi a pixel is 15 twips: 1230 / 15 = 82 and 5565 / 15 = 371.
    for (TextBox *t : L_201)
        t->setFixedWidth(82);
    for (TextBox *t : T_201)
        t->setFixedWidth(371);
    right->setHorizontalSpacing(4);
}

// the columns of 工事概要 and their inputs
void F_工事概要::bindColumns() {
    // The one table behind reading, saving and defaults: an input missing here is neither loaded
    // nor stored. The names are the row's keys and can differ from the captions, as 法廷延床面積 does
    // from 法延床面積. T_001 is left out because the number is passed separately as the key.
    m_bindings = {{QStringLiteral("工事名称"), T_002},     {QStringLiteral("建設地"), T_003},       {QStringLiteral("工事場所"), T_004},
                  {QStringLiteral("発注"), T_005},         {QStringLiteral("区分"), T_111},         {QStringLiteral("設計"), T_006},
                  {QStringLiteral("施工"), T_007},         {QStringLiteral("工期自"), T_008_0},     {QStringLiteral("工期至"), T_008_2},
                  {QStringLiteral("見積日付"), T_009_0},   {QStringLiteral("担当者"), T_000},       {QStringLiteral("階数Ｕ"), T_010[0]},
                  {QStringLiteral("階数Ｏ"), T_010[1]},    {QStringLiteral("階数ＰＨ"), T_010[2]},  {QStringLiteral("棟数"), T_010[3]},
                  {QStringLiteral("住戸数"), T_010[4]},    {QStringLiteral("用途名称"), T_022},     {QStringLiteral("用途"), T_222},
                  {QStringLiteral("構造名称"), T_023},     {QStringLiteral("構造"), T_333},         {QStringLiteral("敷地状況"), T_028},
                  {QStringLiteral("敷地面積"), T_027},     {QStringLiteral("建築面積"), T_011},     {QStringLiteral("延容積"), T_012},
                  {QStringLiteral("法廷延床面積"), T_013}, {QStringLiteral("基礎延床面積"), T_014}, {QStringLiteral("施延床面積"), T_015},
                  {QStringLiteral("地下延床面積"), T_016}, {QStringLiteral("ＳＲＣ面積"), T_017},   {QStringLiteral("代表スパンＸ"), T_018},
                  {QStringLiteral("代表スパンＹ"), T_019}, {QStringLiteral("平均階高"), T_020},     {QStringLiteral("地上延床面積"), T_021},
                  {QStringLiteral("外壁面積"), T_029},     {QStringLiteral("基礎種別"), T_024},     {QStringLiteral("杭工法種別"), T_025},
                  {QStringLiteral("山留種別"), T_026},     {QStringLiteral("備考１"), T_030[0]},    {QStringLiteral("備考２"), T_030[1]},
                  {QStringLiteral("備考３"), T_030[2]}};
    for (int g = 0; g < 5; ++g) {
        const QString group = QString::fromUtf8(Groups[g]);
        m_bindings.push_back({group, L_20[size_t(g)]});
        for (int i = 0; i < 5; ++i) {
            // Joins group and full-width digit: g = 1, i = 2 gives 外部３ for the name in L_201[7]
            // and 外部３内容 for the content in T_201[7].
            const QString item = group + QString::fromUtf8(Digits[i]);
            m_bindings.push_back({item, L_201[size_t(g * 5 + i)]});
            m_bindings.push_back({item + QStringLiteral("内容"), T_201[size_t(g * 5 + i)]});
        }
    }
}

// the visiting order of Enter, and of Tab
void F_工事概要::buildEnterOrder() {
    // Besides the Enter order, this list decides which inputs get the event filter and which ones
    // Data_Clear() empties, so a new input has to be added here too.
    m_order = {T_002, T_003, T_004, T_005, T_111, T_006, T_007, T_008_0, T_008_2, T_009_0, T_000, T_022, T_222, T_023, T_333};
    for (NumberBox *n : T_010)
        m_order.push_back(n);
    for (QWidget *w : std::initializer_list<QWidget *>{T_027, T_028, T_011, T_012, T_029, T_013, T_015, T_017, T_014, T_016,
                                                        T_021, T_018, T_019, T_020, T_024, T_025, T_026})
        m_order.push_back(w);
    for (TextBox *t : T_030)
        m_order.push_back(t);
    for (int g = 0; g < 5; ++g) {
        m_order.push_back(L_20[size_t(g)]);
        for (int i = 0; i < 5; ++i) {
            m_order.push_back(L_201[size_t(g * 5 + i)]);
            m_order.push_back(T_201[size_t(g * 5 + i)]);
        }
    }
    // The read-only number comes last: it is no stop between the inputs, but has to be in the list
    // to be cleared and to answer Enter.
    m_order.push_back(T_001);
    for (size_t i = 0; i < m_order.size(); ++i) {
        m_order[i]->installEventFilter(this);
        // setTabOrder() links one pair at a time, so the pairs must be chained from first to last
        // for Tab to follow the same path as Enter.
        if (i > 0)
            setTabOrder(m_order[i - 1], m_order[i]);
    }
}

// The steps depend on each other: Data_Read() looks the row up by the number in T_001,
// fillCombos() keeps the texts just read, and the defaults come last so that they win over both.
void F_工事概要::load() {
    AppState &g = G();
    // 15250 x 11000 twips with its frame, at 50, 100 twips
    placeFrame(this, {3, 7});
    resize(1015, 705);
    if (g.Open_State == OpenState::NewProject) {
        // Clears before the number and name are set, since T_001 and T_002 are among the inputs
        // emptied. When the new number has no row yet, Data_Read() changes nothing and these two
        // values stay.
        Data_Clear();
        T_001->setValue(g.New_KojiNO);
        T_002->setValue(g.New_KojiMeisyo);
        // Makes the first save an insert instead of an update.
        m_newProject = true;
    } else {
        // Whatever other state was set, the sheet now counts as opened on an existing project.
        g.Open_State = OpenState::Existing;
        T_001->setValue(g.Cur_KojiNO);
        T_002->setValue(g.Cur_KojiMeisyo);
    }
    Data_Read();
    fillCombos();
    // the defaults are meant for one project only (a new one, or an imported one)
    if (g.GaiyoMente_Flag == 1 && g.GaiyoMente_KojiNO == T_001->text()) {
        Set_GaiyoMente();
        // Reset after one use, so that opening the sheet again does not lay the defaults over what
        // has been entered since.
        g.GaiyoMente_Flag = 0;
        g.GaiyoMente_KojiNO.clear();
    }
}

// Runs after Data_Read(). Emptying and refilling a combo box changes its text, so the text is kept
// aside and put back, even if the master has no such name.
void F_工事概要::fillCombos() {
    struct M {
        QComboBox *combo;
        const char *master;
    };
    const M masters[] = {{T_003, "建設地ﾏｽﾀ"}, {T_005, "発注者ﾏｽﾀ"}, {T_111, "発注者区分ﾏｽﾀ"},   {T_006, "設計者ﾏｽﾀ"},
                         {T_007, "施工者ﾏｽﾀ"}, {T_000, "担当者ﾏｽﾀ"}, {T_022, "用途ﾏｽﾀ"},         {T_023, "構造ﾏｽﾀ"},
                         {T_028, "敷地ﾏｽﾀ"},   {T_024, "基礎種別ﾏｽﾀ"}, {T_025, "杭工法種別ﾏｽﾀ"}, {T_026, "山留種別ﾏｽﾀ"}};
    for (const M &m : masters) {
        const QString keep = m.combo->currentText();
        m.combo->clear();
        // A blank first line lets the user choose nothing.
        m.combo->addItem(QString());
        for (const MasterRow &row : readMaster(dbMaster(), QString::fromUtf8(m.master)))
            m.combo->addItem(row.name);
        setComboText(m.combo, keep);
    }
}

// show() alone does nothing for a window that is already visible, so it is also raised and
// activated.
void F_工事概要::Display() {
    show();
    raise();
    activateWindow();
    T_002->setFocus();
    T_002->end(false);   // what is typed goes after the name given
}

// A number without a row leaves the inputs untouched. With a row, a bound column it lacks comes
// back as an invalid value and is written to its input as such.
void F_工事概要::Data_Read() {
    const QVariantMap row = Gaiyo_Read(dbData(), T_001->text());
    if (row.isEmpty())
        return;
    for (const Binding &b : m_bindings)
        setInput(b.input, row.value(b.column));
    // Setting a date from code causes no focus change, so dateLeft() does not run and the captions
    // have to be set here.
    const std::pair<const char *, QLabel *> captions[] = {{"工期自", Label52}, {"工期至", Label53}, {"見積日付", Label54}};
    for (const auto &[column, caption] : captions) {
        const QString v = vText(row.value(QString::fromUtf8(column)));
        if (!v.isEmpty())
            caption->setText(dateCaption(v));
    }
}

// Holds the bound columns only; Data_Save() passes the project number beside it.
QVariantMap F_工事概要::values() const {
    QVariantMap v;
    for (const Binding &b : m_bindings)
        v.insert(b.column, inputValue(b.input));
    return v;
}

// Returns true only once the row is written. A number already taken and a database error are both
// shown here, so callers just stop on false.
bool F_工事概要::Data_Save() {
    const QString no = T_001->text();
    try {
        const QVariantMap v = values();
        if (m_newProject) {
            if (!Gaiyo_SaveNew(dbData(), no, v)) {
                MsgBox::show(kojiNoExistsText(no), MsgBox::Icon::Exclamation);
                return false;
            }
            // Cleared only after the insert succeeded: after a refused or failed one the next save
            // tries to insert again, and after a good one it updates.
            m_newProject = false;
        } else {
            // Passes the name this visit knows the project by, not the text of T_002, which may
            // just have been edited; the new name travels in v.
            Gaiyo_Save(dbData(), no, visitKojiMeisyo(), v);
        }
        // the family's later saves know the project by the name now stored
        RecordSheets::renameVisit(Gaiyo_StoredName(v));
        return true;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
}

// Number boxes go to 0, the other inputs to an empty text. It walks m_order, so the project number
// is emptied as well.
void F_工事概要::Data_Clear() {
    for (QWidget *w : m_order) {
        if (auto *n = qobject_cast<NumberBox *>(w))
            n->setValue(0);
        else
            setInput(w, QString());
    }
}

// Unlike Data_Read(), this skips columns the defaults do not have, so their inputs keep what they
// show. Where a default exists it replaces the present value.
void F_工事概要::Set_GaiyoMente() {
    const QVariantMap d = Get_GaiyoMente(dbMaster());
    if (d.isEmpty())
        return;
    for (const Binding &b : m_bindings)
        if (d.contains(b.column))
            setInput(b.input, d.value(b.column));
}

// Saves first and stays on the sheet if that fails. The floor dialog is shown only if it loaded,
// but Edit_Mode is set to Edit either way.
void F_工事概要::floorTable() {
    if (!Data_Save())
        return;
    F_階構成 dlg(this);
    if (dlg.loadedOk())
        Modal::exec(dlg);
    G().Edit_Mode = EditMode::Edit;
}

bool F_工事概要::saveForMove(const QString &) { return Data_Save(); }

// leaveUnsaved() is called only after a failed save, so a row that cannot be written need not keep
// the user on the sheet.
bool F_工事概要::saveForBack() {
    return Data_Save() || leaveUnsaved();
}

// Follows m_order except for one step back: Shift+Enter on L_201[5] goes to T_201[4], not to
// heading L_20[1], and on L_201[0] to the last remark, T_030[2]. Going forward, Enter does stop at
// the headings.
QWidget *F_工事概要::nextInput(QWidget *from, bool shift) const {
    // Shift+Enter from the first item name of a heading skips the heading box
    for (int n = 0; n < 25; n += 5)
        if (shift && from == L_201[size_t(n)])
            return n == 0 ? static_cast<QWidget *>(T_030[2]) : T_201[size_t(n - 1)];
    return cyclicStep(m_order, from, shift);
}

// Called for whichever input loses the focus; anything but the three date boxes falls through
// without effect.
void F_工事概要::dateLeft(QWidget *box) {
    if (box == T_008_0)
        Label52->setText(dateCaption(T_008_0->text()));
    else if (box == T_008_2)
        Label53->setText(dateCaption(T_008_2->text()));
    else if (box == T_009_0)
        Label54->setText(dateCaption(T_009_0->text()));
}

// Sees the events of the inputs in m_order before they do, and turns Enter and Down into a move to
// another input.
bool F_工事概要::eventFilter(QObject *o, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(o);
    if (w && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = isEnterKey(k->key());
        // In a combo box Down keeps its usual job of changing the choice.
        const bool down = k->key() == Qt::Key_Down && !qobject_cast<QComboBox *>(w);
        if (enter || down) {
            // Down always moves forward. Enter goes back only when Shift is the sole modifier;
            // Ctrl+Shift+Enter moves forward.
            const bool shift = enter && k->modifiers() == Qt::ShiftModifier;
            if (QWidget *next = nextInput(w, shift))
                next->setFocus();
            // The key is used up here, even when there is no next input, so neither the box nor
            // the dialog acts on it.
            return true;
        }
    } else if (w && e->type() == QEvent::FocusOut) {
        // Only updates the caption; the event goes on, so the box still handles losing the focus.
        dateLeft(w);
    }
    return RecordSheet::eventFilter(o, e);
}
