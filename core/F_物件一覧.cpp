/*
 * Builds the main window: menus, a button grid and a sheet with one project per row, with
 * registered commands hooked onto items and buttons by object name. A fill reads the whole
 * register, notes its order and count, then replaces the sheet's texts; a single changed project
 * is patched into the rows where it can be placed, and otherwise the fill runs again. The flags
 * m_filled, m_textOrder and m_ticked, with the count m_projects, decide which of these paths may
 * be used. Menus and buttons must exist before commands are wired, and connections must be open
 * before the first fill.
 */
#include "core/F_物件一覧.h"
#include "core/A_物件一覧.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_物件管理.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "core/M_物件一覧.h"
#include "core/SheetKeys.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
Spread::CellType lockedText() { return {}; }

// The order is a contract: the other methods address these columns by number from 1, with the tick
// box in 1, the project number in 2 and the name in 3. A column added or moved also touches the
// literal 12s below and the size of m_sortDir.
const std::vector<Spread::ColumnDef> &listLayout() {
    Spread::CellType check;
    check.kind = Spread::Kind::Check;
    check.align = Qt::AlignCenter;
    static const std::vector<Spread::ColumnDef> cols = {
        {QStringLiteral("除外"), 2.5, check, false, false},
        {QStringLiteral("工事NO"), 9.75, lockedText(), true, false},
        {QStringLiteral("工　事　名　称"), 23.37, lockedText(), true, false},
        {QStringLiteral("建設地"), 10, lockedText(), true, false},
        {QStringLiteral("発注"), 8, lockedText(), true, false},
        {QStringLiteral("区分"), 4.5, lockedText(), true, false},
        {QStringLiteral("用　　途"), 14, lockedText(), true, false},
        {QStringLiteral("構　　造"), 12, lockedText(), true, false},
        {QStringLiteral("階構成"), 8.5, lockedText(), true, false},
        {QStringLiteral("延床面積(㎡)"), 10.5, Spread::numberType(2, -99999999.99, 99999999.99, true), true, false},
        {QStringLiteral("単価/㎡"), 7.5, Spread::numberType(0, -99999999, 99999999, true), true, false},
        {QStringLiteral("見積日付"), 8.12, lockedText(), true, false},
    };
    return cols;
}

struct Era {
    QDate start;
    const char *name;
};
}  // namespace

// The eras run from newest to oldest, so the first one that starts on or before the date wins. The
// start year counts as year 1: 2024-03-05 gives 2024 - 2019 + 1 = 6, written 令和06年03月05日, while
// 2019-04-30 falls through to 平成31年04月30日.
QString eraDateText(const QDate &d) {
    static const Era eras[] = {{QDate(2019, 5, 1), "令和"}, {QDate(1989, 1, 8), "平成"}, {QDate(1926, 12, 25), "昭和"},
                               {QDate(1912, 7, 30), "大正"}, {QDate(1868, 1, 25), "明治"}};
    for (const Era &e : eras)
        if (d >= e.start)
            return QString::fromUtf8(e.name) + QStringLiteral("%1年%2月%3日")
                                                   .arg(d.year() - e.start.year() + 1, 2, 10, QLatin1Char('0'))
                                                   .arg(d.month(), 2, 10, QLatin1Char('0'))
                                                   .arg(d.day(), 2, 10, QLatin1Char('0'));
    // Dates before the oldest start in the table are written with the western year.
    return d.toString(QStringLiteral("yyyy年MM月dd日"));
}

// The widgets are built and wired before the database is opened, so a failed connection still
// leaves a complete window, though with an empty list.
F_物件一覧::F_物件一覧(const QString &user, QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("F_物件一覧"));
    setWindowTitle(QStringLiteral("QRT/YV for Windows Ver.1.0　"));
    setWindowFrame(this, {.minButton = true, .maxButton = true});
    resize(1100, 720);
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    auto *title = new QLineEdit(QStringLiteral("物件一覧表"), central);
    title->setObjectName(QStringLiteral("t_title"));
    title->setReadOnly(true);
    title->setAlignment(Qt::AlignCenter);
    title->setMaximumWidth(240);
    v->addWidget(title);
    // Needs central's box layout to be in place, as the grid is added to it; called before the
    // sheet is added, so the buttons sit above the list.
    buildButtons(central);
    Spread_A = new Spread(central);
    Spread_A->setObjectName(QStringLiteral("Spread_A"));
    Spread_A->setSheetLayout(listLayout(), 500);
    v->addWidget(Spread_A, 1);
    setCentralWidget(central);
    // wide enough for every column of the list (the row numbers of a long
    // list included)
    {
        // Six digits and 8 pixels stand in for the width of the row numbers. The resize only ever
        // widens: a list of 1250 with margins of 9 on both sides gives 1268, a list of 1000 keeps
        // the 1100 set above.
        const int rowNumbers = Spread_A->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8;
        const QMargins m = v->contentsMargins();
        const int list = rowNumbers + Spread_A->horizontalHeader()->length() +
                         Spread_A->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * Spread_A->frameWidth();
        resize(std::max(width(), list + m.left() + m.right()), height());
    }
    // The menus come first: wiring looks items up in m_actions, and a command wired earlier would
    // find no item and leave it disabled.
    buildMenus();
    wireCommands();

    auto *sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("StatusBar"));
    // The labels are named from 1 (Panel1 to Panel6) but indexed from 0. The third one has the
    // stretch and takes the spare width.
    for (size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel(sb);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sb->addPermanentWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    setStatusBar(sb);
    // Ticks each second though only minutes are shown, so the display lags by about a second at
    // most. The text is also set once by hand, as the first tick comes a second later.
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] { m_panels[4]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm"))); });
    clock->start(1000);
    m_panels[4]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));

    // Row 0 is the caption row; clicks on project rows are ignored here.
    connect(Spread_A, &Spread::cellClicked, this, [this](int col, int row) {
        if (row == 0)
            captionClicked(col);
    });
    connect(Spread_A, &Spread::blockSelected, this, &F_物件一覧::blockSelected);
    connect(Spread_A, &Spread::changed, this, [this](int col, int) {
        if (col == 1)
            m_ticked = true;
    });
    // the 物件管理 items pop up for every user (each command checks the
    // right), though the menu bar's menu is off without the right
    auto *kanriPopup = new QMenu(this);
    kanriPopup->setObjectName(QStringLiteral("mnu_KANRI_popup"));
    // The popup shares the menu's own QAction objects, so their enabled state and their wiring
    // hold in both places.
    kanriPopup->addActions(menu(QStringLiteral("mnu_KANRI"))->actions());
    connect(Spread_A, &Spread::rightClicked, this, [this, kanriPopup](int, int, const QPoint &pos) {
        // aboutToShow is connected for the menu bar's menu only, so the popup has to refresh the
        // items itself.
        enableKanriItems();
        kanriPopup->popup(pos);
    });
    installEnterWalk(Spread_A, EnterWalk::Rows);

    // loading
    centerOnScreen(this);
    AppState &g = G();
    g.Open_State = OpenState::Start;
    g.LoginUser = user;
    g.LoginUserV = user;
    try {
        openConnectionsFromSettings();
    } catch (const QrtError &e) {
        // Leaving here keeps m_loaded false and Open_State at Start; loaded() is how the creator
        // learns that the window cannot be used.
        showConnectError(e);
        return;
    }
    g.ServerNameV = Get_ServerName();
    g.LoginUser = user;
    g.LoginUserV = user;
    m_panels[0]->setText(g.ServerNameV.toString());
    m_panels[1]->setText(user);
    m_panels[3]->setText(eraDateText(QDate::currentDate()));
    m_panels[5]->setText(objectName());
    g.Open_State = OpenState::Existing;
    // A failed read is reported but the window still counts as loaded: Data_Display has emptied
    // the list, and a later refresh can fill it.
    try {
        Data_Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    Spread_A->setActiveCell(2, 1);
    m_loaded = true;
}

// Lays the buttons out seven to a row: index 6 (Command5) ends the first row, index 7 (Command7)
// gives 7 / 7 = 1 and 7 % 7 = 0 and starts the second. Each starts disabled until wireCommand
// finds a command for its name.
void F_物件一覧::buildButtons(QWidget *host) {
    auto *grid = new QGridLayout;
    struct B {
        const char *name, *caption;
    };
    static const B buttons[] = {
        {"Command13", "印刷"},     {"Command2", "検索１"},         {"Command1", "検索２"},
        {"Command3", "概 要"},     {"Command4", "躯体数量比較１"}, {"Command6", "躯体数量比較２"},
        {"Command5", "工事金額比較"}, {"Command7", "ﾁｪｯｸｸﾘｱ"},   {"Command8", "ﾎﾞｰﾘﾝｸﾞ"},
        {"Command9", "躯体数量"},  {"Command10", "工事金額"},      {"Command11", "全件表示"},
        {"Command12", "仕上数量"},
    };
    int i = 0;
    for (const B &b : buttons) {
        auto *p = new QPushButton(QString::fromUtf8(b.caption), host);
        p->setObjectName(QString::fromUtf8(b.name));
        p->setEnabled(false);
        m_buttons.insert(p->objectName(), p);
        grid->addWidget(p, i / 7, i % 7);
        ++i;
    }
    // The cast is unchecked: host must already carry a QVBoxLayout.
    static_cast<QVBoxLayout *>(host->layout())->addLayout(grid);
}

// A command whose window exists: its menu items and buttons are enabled and
// run it through the one guarded runner.
void F_物件一覧::wireCommand(const Command &c) {
    // Each trigger name is looked up among the menu items, then among the buttons; a name found in
    // neither is passed over. The lambda holds its own copy of the command, so it does not depend
    // on where the registry keeps it.
    for (const QString &name : c.triggers) {
        auto run = [this, c] { Commands::run(c, *this); };
        if (QAction *a = action(name)) {
            a->setEnabled(true);
            // Lets enableKanriItems tell an item with a command from one that must stay disabled.
            a->setProperty("wired", true);
            connect(a, &QAction::triggered, this, run);
        } else if (QPushButton *b = button(name)) {
            b->setEnabled(true);
            connect(b, &QPushButton::clicked, this, run);
        }
    }
}

namespace {
// The list's own commands, registered like every other window's.
Command own(std::initializer_list<const char *> names, Right right, Haita::Kind lock, void (F_物件一覧::*member)()) {
    // Wraps a member function as a command. The runner hands over a MainList, so the cast finds
    // the window behind it; for a different MainList the command does nothing.
    QStringList triggers;
    for (const char *n : names)
        triggers << QString::fromUtf8(n);
    return {triggers, right, lock, [member](MainList &l) {
                if (auto *w = dynamic_cast<F_物件一覧 *>(&l))
                    (w->*member)();
            }};
}

// Runs during static initialisation, so the commands are in the registry before a window is
// constructed and reads it. The right and lock given here are the guard for haitaClear and
// kanriDelete, which do not test them themselves.
const bool registered = [] {
    for (Command c : {own({"menuEnd"}, Right::None, Haita::None, &F_物件一覧::closeWindow),
                      own({"ALL", "Command11"}, Right::None, Haita::None, &F_物件一覧::allDisplay),
                      own({"Command7"}, Right::None, Haita::None, &F_物件一覧::checkClear),
                      own({"Print", "Command13"}, Right::None, Haita::None, &F_物件一覧::printList),
                      own({"Haita_Clear"}, Right::Master, Haita::None, &F_物件一覧::haitaClear),
                      own({"mnu_bd"}, Right::Bukken, Haita::Bukken, &F_物件一覧::kanriDelete)})
        Commands::add(std::move(c));
    return true;
}();
}  // namespace

void F_物件一覧::wireCommands() {
    for (const Command &c : Commands::all())
        wireCommand(c);
    connect(Spread_A, &Spread::cellDoubleClicked, this, [this](int col, int row) {
        // a double click opens the row as 開く does
        if (row <= 0 || Spread_A->text(2, row).isEmpty())
            return;
        // The command works on the active row, so the clicked row must become active before it
        // runs.
        if (Spread_A->activeRow() != row)
            Spread_A->setActiveCell(col, row);
        Commands::run(QStringLiteral("menuOpen"), *this);
    });
}

// Files every menu and item under its object name, the key by which wireCommand, applyRights and
// enableKanriItems find them. A renamed item therefore loses its command unless the trigger is
// renamed too.
void F_物件一覧::buildMenus() {
    struct Item {
        const char *name, *caption;
    };
    auto addMenu = [this](QMenu *parentMenu, const char *name, const char *caption) {
        QMenu *m = parentMenu ? parentMenu->addMenu(QString::fromUtf8(caption)) : menuBar()->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromUtf8(name));
        m->menuAction()->setObjectName(QString::fromUtf8(name));
        m_menus.insert(m->objectName(), m);
        return m;
    };
    auto addItems = [this](QMenu *m, std::initializer_list<Item> items) {
        for (const Item &it : items) {
            // A caption of "-" makes a separator, which stays out of m_actions so that no command
            // can attach to it.
            if (QString::fromUtf8(it.caption) == QLatin1String("-")) {
                m->addSeparator()->setObjectName(QString::fromUtf8(it.name));
                continue;
            }
            QAction *a = m->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QString::fromUtf8(it.name));
            a->setEnabled(false);  // wireCommand enables it with its command
            m_actions.insert(a->objectName(), a);
        }
    };
    QMenu *file = addMenu(nullptr, "menuFile", "　ﾌｧｲﾙ(&F)");
    addItems(file, {{"menuNew", "新規作成(&N)"}, {"menuOpen", "開く(&O)"}, {"menuL", "-"}, {"menuEnd", "終了(&E)"}});
    QMenu *kanri = addMenu(nullptr, "mnu_KANRI", "　物件管理(&B)");
    addItems(kanri, {{"mnu_bc", "複写(&C)"}, {"mnu_bd", "削除(&D)"}, {"mnu_bs", "FDD保存(&U)"}, {"mnu_br", "FDD読込(&R)"},
                     {"mnu_bm", "工事NOの変更(&N)"}});
    // The items are refreshed just before the menu opens, so they follow whichever row is active
    // at that moment.
    connect(kanri, &QMenu::aboutToShow, this, &F_物件一覧::enableKanriItems);
    QMenu *master = addMenu(nullptr, "master", "　ﾏｽﾀ-管理(&M)");
    QMenu *ment = addMenu(master, "master_m", "ﾒﾝﾃﾅﾝｽ");
    addItems(ment, {{"Kensetuti", "建設地ﾏｽﾀｰ"}, {"Hattyusya_Kubun", "発注者区分ﾏｽﾀー"}, {"Hattyusya", "発注者ﾏｽﾀー"},
                    {"Sekkeisya", "設計者ﾏｽﾀー"}, {"Sikosya", "施工者ﾏｽﾀー"}, {"Tantosya", "担当者ﾏｽﾀー"},
                    {"Yoto", "用途ﾏｽﾀー"}, {"Kozo", "構造ﾏｽﾀｰ"}, {"Sikiti", "敷地状況ﾏｽﾀｰ"}, {"Kiso", "基礎種別ﾏｽﾀｰ"},
                    {"Kuikoho", "杭工法種別ﾏｽﾀｰ"}, {"Yamadome", "山留種別ﾏｽﾀｰ"}, {"Tisitu", "土質ﾏｽﾀｰ"},
                    {"KOJI_KINGAKU", "工事金額名称ﾏｽﾀｰ"}, {"KOJI_GAIYO_MNT", "工事概要ﾏｽﾀｰ"}});
    addItems(master, {{"master_F", "FDD保存"}, {"master_r", "FDD読込"}});
    QMenu *out = addMenu(nullptr, "Out", "　外部入力(&G)");
    QMenu *r = addMenu(out, "OutIn_R", "QRT/RC取込");
    addItems(r, {{"OutIn_R_2", "Ver.2ﾃﾞｰﾀ"}, {"OutIn_R_3", "Ver.3ﾃﾞｰﾀ"}, {"OutIn_R_35", "Ver.3.5ﾃﾞｰﾀ"},
                 {"OutIn_R_4", "Ver.4ﾃﾞｰﾀ"}, {"OutIn_R_5", "Ver.5ﾃﾞｰﾀ"}});
    QMenu *u = addMenu(out, "OutIn_u", "QRT/鉄骨取込");
    addItems(u, {{"OutIn_u_2", "Ver.2ﾃﾞｰﾀ"}});
    QMenu *f = addMenu(out, "OutIn_f", "QRT/仕上取込");
    addItems(f, {{"OutIn_f_2", "Ver.2ﾃﾞｰﾀ"}, {"OutIn_f_3", "Ver.3ﾃﾞｰﾀ"}, {"OutIn_f_35", "Ver.3.5ﾃﾞｰﾀ"}, {"OutIn_f_4", "Ver.4ﾃﾞｰﾀ"}});
    QMenu *c = addMenu(out, "OutIn_C", "VERIDAN取込");
    addItems(c, {{"OutIn_C_2", "Ver.2ﾃﾞｰﾀ"}, {"OutIn_C_3", "Ver.3ﾃﾞｰﾀ"}, {"In_Veridan_Txt", "VERIDAN標準TXT入力(Ver2～Ver4)"}});
    QMenu *gaiyo = addMenu(nullptr, "menu_ment_", "　概要ﾒﾝﾃﾅﾝｽ(&A)");
    addItems(gaiyo, {{"menu_ment_GAIYO", "概　要"}, {"menu_ment_BOWLING", "ﾎﾞｰﾘﾝｸﾞ"}, {"menu_ment_KUTAI", "躯体数量"},
                     {"Hyouji_Siage", "仕上数量"}, {"menu_ment_MITUMORI", "工事金額"}});
    QMenu *search = addMenu(nullptr, "Serch", "　検　索(&S)");
    addItems(search, {{"menuKojiMNT", "検　索１"}, {"menuKojiMNT2", "検　索２"}, {"M", "-"}, {"ALL", "全件表示"}});
    QMenu *hikaku = addMenu(nullptr, "Hikaku_hyo", "　比較表表示(&H)");
    addItems(hikaku, {{"Hikaku_hyo_1", "躯体数量比較１"}, {"Hikaku_hyo_2", "躯体数量比較表２"}, {"Hikaku_hyo_3", "工事金額比較"}});
    // A bare action on the menu bar without a drop-down, so addItems does not cover it and it is
    // disabled and filed by hand.
    QAction *print = menuBar()->addAction(QStringLiteral("　一覧印刷(&P)"));
    print->setObjectName(QStringLiteral("Print"));
    print->setEnabled(false);
    m_actions.insert(print->objectName(), print);
    QMenu *option = addMenu(nullptr, "Option", "　ｵﾌﾟｼｮﾝ(&O)");
    addItems(option, {{"Login_user", "ﾛｸﾞｲﾝﾕｰｻﾞｰ設定"}, {"Haita_Clear", "物件排他情報ｸﾘｱ"}, {"Version", "ﾊﾞｰｼﾞｮﾝ情報"}});

}

// Starts at column 2: the texts passed in begin with the project number, and the tick box is left
// alone.
void F_物件一覧::writeListRow(int row, const QStringList &cols) { Spread_A->setRowTexts(row, 2, cols); }

namespace {
// Room kept in a filled list for the blank row and projects added one at a
// time: a row put in then moves the rows below it, without the whole list
// being copied elsewhere first.
constexpr int SpareRows = 1 + 256;

// The list's cells: each project's row, its 除外 box ticked for the
// numbers in `ticked`, then a blank row.
std::vector<QString> listCells(ProjectList &list, const QSet<QString> &ticked) {
    // With no ticks the walk over the projects is skipped altogether, which is the usual fill.
    if (!ticked.isEmpty())
        for (int p = 0, n = list.count(); p < n; ++p)
            if (ticked.contains(list.text(p, 2)))
                list.text(p, 1) = QStringLiteral("1");
    // Cells lie row after row, so one more set of empty texts is the blank row.
    list.texts.resize(list.texts.size() + ProjectList::Columns);
    // The texts are moved out and the list is spent afterwards. Callers must run filled(), which
    // reads them, before this.
    return std::move(list.texts);
}
}  // namespace

// Fills the sheet from the database. A failed read empties the sheet and is thrown on to the
// caller; clearing m_filled makes the next projectChanged fill again instead of patching.
void F_物件一覧::Data_Display() {
    AppState &g = G();
    ProjectList list;
    try {
        list = readProjectList(dbData(), QString(), SpareRows);
    } catch (...) {
        Spread_A->clearAll();   // a list that could not be read shows nothing
        m_filled = false;
        throw;
    }
    // The last project read becomes the current one in the shared state; changeRowsInPlace sets
    // the same pair from the last row.
    g.Cur_KojiNO = list.lastKojiNO;
    g.Cur_KojiMeisyo = list.lastKojiMeisyo;
    // before the old texts go: letting them go competes with what follows
    applyRights();
    filled(list);
    Spread_A->setAllTexts(listCells(list, {}));
    m_ticked = false;
}

// Records what the sheet is about to show. The order test needs strictly ascending neighbours and
// stops at the first pair that fails: "9" followed by "10" fails, as "10" sorts before "9" as
// text, and rowOf then walks the rows instead.
void F_物件一覧::filled(const ProjectList &list) {
    m_filled = true;
    m_projects = list.count();
    // the numbers' order as texts compare: rows are then found by halving
    m_textOrder = true;
    for (int p = 1; p < m_projects && m_textOrder; ++p)
        m_textOrder = QString::compare(list.text(p - 1, 2), list.text(p, 2)) < 0;
}

// Only switches menus off, it does not switch them on again. Needs buildMenus to have run, as the
// menus are used without a null test.
void F_物件一覧::applyRights() {
    if (!Chk_Kengen(QStringLiteral("0")))
        menu(QStringLiteral("mnu_KANRI"))->setEnabled(false);
    if (!Chk_Kengen(QStringLiteral("1")))
        menu(QStringLiteral("master"))->setEnabled(false);
}

// Shows every project again and drops the search conditions. The read comes before the sheet is
// touched, so if it fails the rows shown stay, and Search_Flag is not reset.
void F_物件一覧::allDisplay() {
    AppState &g = G();
    g.Search_Youto.clear();
    g.Search_Kozo.clear();
    try {
        ProjectList list = readProjectList(dbData(), QString(), SpareRows);
        QSet<QString> ticked;
        // Ticks are gathered by project number, not by row, because a sort or search may have the
        // rows in another order: a tick on row 7 may come back on row 3.
        for (int r = 1, n = projectRows(); r <= n; ++r)
            if (Spread_A->isChecked(1, r))
                ticked.insert(Spread_A->text(2, r));
        // the list's length follows the projects, as after every fill; a
        // 除外 tick stays with its project
        filled(list);
        Spread_A->setAllTexts(listCells(list, ticked));
        m_ticked = !ticked.isEmpty();
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    g.Search_Flag = 0;
}

// Counts on the sheet itself, since m_projects describes a fill and not the rows of a search.
// Stops at the first empty number, so projects must stand together at the top.
int F_物件一覧::projectRows() const {
    int n = 0;
    while (n < Spread_A->maxRows() && !Spread_A->text(2, n + 1).isEmpty())
        ++n;
    return n;
}

// Columns 2 to 12 sort by themselves and turn their own direction with each click. A click on
// column 0 or 1 repeats the last sort in the same direction, which brings rows back in order
// without turning it.
void F_物件一覧::captionClicked(int col) {
    if (col < 0 || col > 12)
        return;
    int key = m_lastSortCol;
    bool asc = m_lastSortAsc;
    if (col >= 2) {
        quint8 &dir = m_sortDir[size_t(col)];
        // A column never sorted holds 0 and goes to 2, so the first click sorts descending, the
        // second ascending (1), the third descending again.
        dir = dir == 2 ? 1 : 2;
        key = col;
        asc = dir == 1;
        m_lastSortCol = key;
        m_lastSortAsc = asc;
    }
    if (key < 2)
        return;  // nothing was ever sorted: nothing to repeat
    // only the projects move, each with its 除外 box; the blank rows below
    // stay below
    Spread_A->setRedraw(false);
    Spread_A->sortRows(1, 1, 12, projectRows(), key, asc);
    Spread_A->setRedraw(true);
    // The rows no longer follow the order of a fill, so projectChanged must fill anew and rowOf
    // must not search by halving.
    m_filled = false;
}

void F_物件一覧::checkClear() {
    for (int r = 1; r <= Spread_A->maxRows(); ++r)
        Spread_A->setText(1, r, QStringLiteral("0"));
    m_ticked = false;
}

// The column where the block starts decides. From column 1 the block is held to the tick boxes and
// these are unlocked; from anywhere else it is set with -1 for both columns and all 12 cells of
// each row are locked, tick box included.
void F_物件一覧::blockSelected(int col, int row, int col2, int row2) {
    Q_UNUSED(col2);
    if (col >= 2 || col < 1) {
        Spread_A->setSelectedBlock(-1, row, -1, row2);
        for (int r = row; r <= row2; ++r)
            for (int c = 1; c <= 12; ++c)
                Spread_A->setLocked(c, r, true);
    } else {
        Spread_A->setSelectedBlock(1, row, 1, row2);
        for (int r = row; r <= row2; ++r)
            Spread_A->setLocked(1, r, false);
    }
}

void F_物件一覧::enableKanriItems() {
    const bool has = !Spread_A->text(2, Spread_A->activeRow()).isEmpty();
    // the items that act on the active row's project follow that row
    for (const char *n : {"mnu_bc", "mnu_bd", "mnu_bs", "mnu_bm"}) {
        // mnu_br is not in the list as it needs no row. An item without a command stays disabled
        // even when the row holds a project.
        QAction *a = action(QString::fromUtf8(n));
        if (a && a->property("wired").toBool())
            a->setEnabled(has);
    }
}

void F_物件一覧::printList() { A_物件一覧::printList(this, *Spread_A); }

void F_物件一覧::haitaClear() {
    // another user's locks are cleared only with the master right (the runner checks it)
    if (MsgBox::show(QStringLiteral("排他情報をｸﾘｱします。よろしいですか？"), MsgBox::Icon::None, MsgBox::Buttons::OkCancel) !=
        MsgBox::Ok)
        return;
    clearAllLocks();
}

// Number and name are taken before the prompt, as the row holds another project once it is
// deleted. The prompt defaults to No, and an empty number ends the method even after a Yes.
void F_物件一覧::kanriDelete() {
    const int row = Spread_A->activeRow();
    const QString no = Spread_A->text(2, row), name = Spread_A->text(3, row);
    if (MsgBox::show(name + QStringLiteral("を削除しますか？"), MsgBox::Icon::Exclamation, MsgBox::Buttons::YesNo,
                     QStringLiteral("削除"), MsgBox::No) != MsgBox::Yes ||
        no.trimmed().isEmpty())
        return;
    // The database goes first: if this throws, the sheet still shows the project.
    deleteProject(dbData(), no);
    // the rows below move up; the list keeps its length
    Spread_A->deleteRows(row, 1);
    // With 10 projects in 11 rows, deleting row 4 leaves 10 rows and this makes 11 again, now with
    // two blank ones; changeRowsInPlace trims the extra one later.
    Spread_A->insertRows(Spread_A->maxRows() + 1, 1);
    if (row <= m_projects)
        --m_projects;
}

int F_物件一覧::currentRow() const { return Spread_A->activeRow(); }

QString F_物件一覧::currentKojiNo() const {
    const int row = Spread_A->activeRow();
    return row > 0 ? Spread_A->text(2, row) : QString();
}

// A tick means left out: of three projects with the second ticked, the first and third are
// returned and *excluded is 1. The order is the one on the sheet, and excluded may be null.
QStringList F_物件一覧::comparedKojiNos(int *excluded) const {
    QStringList out;
    int ticked = 0;
    const int rows = Spread_A->dataRowCount();
    for (int r = 1; r <= rows; ++r) {
        const QString no = Spread_A->text(2, r).trimmed();
        if (no.isEmpty())
            break;
        if (Spread_A->isChecked(1, r))
            ++ticked;
        else
            out << no;
    }
    if (excluded)
        *excluded = ticked;
    return out;
}

QString F_物件一覧::currentKojiMeisyo() const {
    const int row = Spread_A->activeRow();
    return row > 0 ? Spread_A->text(3, row) : QString();
}

// Redraw is switched back on along both ways out; an exception that skipped it would leave the
// sheet frozen.
void F_物件一覧::refresh() {
    Spread_A->setRedraw(false);
    try {
        Data_Display();
    } catch (...) {
        Spread_A->setRedraw(true);
        throw;
    }
    Spread_A->setRedraw(true);
}

// Brings the list up to date after one project was added, changed, renamed or removed; `was` is
// the former number of a renamed one. It patches the rows if it can and otherwise fills again, and
// keeps the cursor on the same project instead of the same row.
void F_物件一覧::projectChanged(const QString &kojiNo, const QString &was) {
    const QString key = kojiNo.trimmed(), old = was.trimmed();
    Spread *s = Spread_A;
    const int activeCol = s->activeCol() > 0 ? s->activeCol() : 2;
    // the project the active row is to stay with
    QString follow = s->text(2, s->activeRow());
    // If the active row shows "A1" and that was renamed "B7", the cursor has to look for "B7".
    if (!old.isEmpty() && follow == old)
        follow = key;
    // A false return may come after rows were already taken out. That does no harm because refresh
    // rewrites the whole sheet, and `follow` was read beforehand.
    if (m_filled && changeRowsInPlace(key, old, follow, activeCol))
        return;
    refresh();
    if (const int r = follow.isEmpty() ? 0 : rowOf(follow))
        s->setActiveCell(activeCol, r);
}

bool F_物件一覧::changeRowsInPlace(const QString &key, const QString &old, const QString &follow, int activeCol) {
    Spread *s = Spread_A;
    // The patch relies on a blank row right below the projects; without it the count and the sheet
    // disagree and only a fill helps.
    if (s->maxRows() < m_projects + 1 || !s->text(2, m_projects + 1).isEmpty())
        return false;
    // everything read before a row changes
    Db &db = dbData();
    const ProjectList fresh = readProjectList(db, key);
    // No row means the project is gone, one means it was added or changed; several cannot be
    // placed as one row.
    if (fresh.count() > 1)
        return false;
    // Known number, no rename and still in the register: the row keeps its place and only its
    // texts are rewritten.
    const int at = rowOf(key);
    const bool samePlace = at > 0 && old.isEmpty() && fresh.count() == 1;
    ListPlace place;
    if (!samePlace && fresh.count() == 1) {
        // between the projects the engine's order puts beside it
        const std::vector<ListPlace> places = listPlaces(db, key);
        if (places.size() != 1)
            return false;
        place = places.front();
    }
    auto freshRow = [&fresh](int fromCol) {
        QStringList t;
        for (int c = fromCol; c <= ProjectList::Columns; ++c)
            t << fresh.texts[size_t(c - 1)];
        return t;
    };
    // from here nothing is read: a row that cannot be placed leaves the
    // list to the fill that follows
    if (samePlace) {
        s->setRowTexts(at, 2, freshRow(2));
    } else {
        // A rename takes out the old number's row, and a row already under the new number goes
        // too, so none is listed twice. Empty numbers are skipped, as they could match the blank
        // row. For a removed project the work on rows ends here.
        for (const QString &no : {old, key})
            if (const int r = no.isEmpty() ? 0 : rowOf(no)) {
                s->deleteRows(r, 1);
                --m_projects;
            }
        if (fresh.count() == 1) {
            // The new row goes right below its predecessor, or to row 1 without one: a predecessor
            // in row 4 gives p = 5, and what stood in row 5 moves to 6.
            int p = 1;
            if (place.before) {
                const int r = rowOf(*place.before);
                if (r == 0)
                    return false;
                p = r + 1;
            }
            // The row now at p must hold the expected successor, or be blank if there is none.
            // Anything else means the sheet differs from the register.
            if (s->text(2, p) != place.after.value_or(QString()) || (place.after && p > m_projects))
                return false;
            s->insertRows(p, 1);
            s->setRowTexts(p, 1, freshRow(1));
            ++m_projects;
            // The halving search stays allowed only if the new number sorts strictly between its
            // neighbours; the first and last rows have just one to compare with.
            m_textOrder = m_textOrder && (p == 1 || QString::compare(s->text(2, p - 1), key) < 0) &&
                          (p == m_projects || QString::compare(key, s->text(2, p + 1)) < 0);
            if (follow == key)
                s->setActiveCell(activeCol, p);
        }
    }
    // as a fill leaves it: no tick, one blank row below the projects
    if (m_ticked) {
        for (int r = 1; r <= m_projects; ++r)
            if (s->isChecked(1, r))
                s->setText(1, r, QStringLiteral("0"));
        m_ticked = false;
    }
    if (s->maxRows() > m_projects + 1)
        s->setMaxRows(m_projects + 1);
    AppState &g = G();
    // Keeps the shared current project at the last row, as a fill does, with "0" and an empty name
    // for an empty list.
    g.Cur_KojiNO = m_projects > 0 ? s->text(2, m_projects) : QStringLiteral("0");
    g.Cur_KojiMeisyo = m_projects > 0 ? s->text(3, m_projects) : QString();
    applyRights();
    return true;
}

int F_物件一覧::rowOf(const QString &kojiNo) const {
    const Spread *s = Spread_A;
    // For rows "A1", "A3", "A5", looking for "A3" gives position 3, less 1 is row 2, a match. "A4"
    // lands on row 2 as well but finds "A3" there, so the result is 0.
    if (m_filled && m_textOrder) {
        // after the last row whose number is not above it
        const int r = s->sortedRow(1, m_projects, 2, true, kojiNo) - 1;
        return r >= 1 && s->text(2, r) == kojiNo ? r : 0;
    }
    // In any other order the rows are compared one by one, whatever the list was filled with.
    for (int r = 1, n = s->maxRows(); r <= n; ++r)
        if (s->text(2, r) == kojiNo)
            return r;
    return 0;
}

// Shows rows chosen elsewhere, such as a search result; each holds the texts from column 2 on.
// Three rows make a sheet of four, the last one blank. Clearing m_filled keeps the patch away from
// a partial list.
void F_物件一覧::showRows(const std::vector<QStringList> &rows) {
    m_filled = false;
    Spread_A->setRedraw(false);
    Spread_A->clearAll();
    Spread_A->setMaxRows(int(rows.size()) + 1);   // the list's length follows the projects
    int r = 1;
    for (const QStringList &row : rows)
        writeListRow(r++, row);
    Spread_A->setRedraw(true);
    Spread_A->setActiveCell(2, 1);
}

void F_物件一覧::closeEvent(QCloseEvent *e) {
    // A close event that arrives again while the others are being closed skips this work and is
    // just accepted.
    if (!m_closing) {
        m_closing = true;
        try {
            // Without an open database, as after a failed connection, there is nothing to reset.
            // An error is shown but does not stop the closing.
            if (G().DbData)
                Reset_Haita(QStringLiteral("0"), true, QStringLiteral("0"));
        } catch (const QrtError &err) {
            MsgBox::error(err);
        }
        // every other window goes with the main window, hidden dialogs too:
        // a record sheet left for a sibling still holds its project's lock
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && (w->isVisible() || w->inherits("QDialog")))
                w->close();
    }
    e->accept();
}

void F_物件一覧::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    // the list follows the window's height on tall screens (layout does it)
}
