/*
 * Builds small take-off databases on the local server or a PostgreSQL one, then drives the reader,
 * the listing by version, the connection check and the chooser dialog against them. Each test
 * makes its own TestEnv, connects through connectEnv and creates what it needs before it opens a
 * ServerSource or a TakeoffChooser. The chooser tests act through keys and clicks and read back
 * the spread, the text boxes and the message boxes that TestEnv collects. A chosen project leaves
 * the dialog through the callback given to its constructor, whose answer decides whether the
 * window closes. G().RC_Ver and G().FN_Ver are global, so they are set before a dialog is built.
 */
#include "TestSupport.h"
#include "TakeoffFixtures.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "import/TakeoffChooser.h"
#include "import/TakeoffServer.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "SqliteDamage.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace TakeoffFixtures;

namespace {
// Gathers the names in a set, so a comparison ignores their order and a name listed twice counts
// once. The order is tested on the chooser's spread instead.
QSet<QString> names(const QList<TakeoffServer::Project> &projects) {
    QSet<QString> out;
    for (const auto &p : projects)
        out << p.name;
    return out;
}

// Sources on this server are .db files in Db::localFolder(), which lets the tests damage, link,
// date or move them as plain files.
const QString Local = QStringLiteral("(local)");
}  // namespace

// The take-off programs' server databases: reading them, the names that
// may be opened, the listing by version and the chooser windows.
class TstTakeoffServer : public QObject {
    Q_OBJECT

    // Connected, with the server in the server list as a login leaves it.
    static void connectEnv(TestEnv &env, const QString &server) {
        env.connect(!Db::isLocalServer(server));
        // Saved both as the current server and as the whole list. Get_ServerName and serverList
        // read the two back separately.
        Save_cmbServerName(server, {server});
    }
    // The password a take-off program keeps for the test server.
    static void keepPassword(const QString &server) {
        // The password is kept under all three program names because the listing test walks the
        // versions of several programs, and projects() is given no password.
        for (const char *app : {"QRT3", "QRT4", "QRT5"})
            Settings::set(QLatin1String(app), QStringLiteral("ServerPWD"), server, pgPassword());
    }
    // Shows the dialog and waits until it is the active window, as the keys and focus changes that
    // follow depend on it. QVERIFY returns from this helper alone: after a timeout the calling
    // test goes on, already marked as failed.
    static void activate(QDialog &d) {
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
    }
    // Reads one column from top to bottom. Rows and columns of the spread count from 1, and an
    // empty spread gives an empty list.
    static QStringList column(Spread *s, int col) {
        QStringList out;
        for (int r = 1; r <= s->maxRows(); ++r)
            out << s->text(col, r);
        return out;
    }

private slots:
    // serverRows() supplies the "server" column that the test fetches, so the body runs once for
    // each of its rows.
    void readsTablesColumnsAndRows_data() { serverRows(); }
    void readsTablesColumnsAndRows();
    void damagedSourceFailsWhole();
    void refusesNamesThatDoNotFit_data();
    void refusesNamesThatDoNotFit();
    void passwordIsOneField();
    void listsOnlyTheVersionsSources_data() { serverRows(); }
    void listsOnlyTheVersionsSources();
    void connectChecks();
    void chooserListsSortsAndHandsOverTheListedProject();
    void chooserRefusesANameNotListed();
    void ver5ListsTheChosenFolder();
    void passwordPromptKeepsThePlainKeyPrivate();
    void takeoffServerKeptForTheChooserOnly_data();
    void takeoffServerKeptForTheChooserOnly();
    void settingsNotKeptAreSaid();
};

// Tables and columns are compared as lists, so they must come back in the order they were created
// in.
void TstTakeoffServer::readsTablesColumnsAndRows() {
    QFETCH(QString, server);
    TestEnv env;
    connectEnv(env, server);
    const QString name = u("R30_読取");
    // Set before the source is made, so the database is dropped even when a failed check returns
    // from the test early.
    auto drop = qScopeGuard([&] { dropSources(server, {name}); });
    makeSource(server, name,
               {u("CREATE TABLE \"物件概要１\" (\"用途名称\" varchar(20), \"階構成地下\" integer, \"延床面積\" double precision)"),
                u("INSERT INTO \"物件概要１\" VALUES ('事務所', 2, 1234.5)"),
                u("INSERT INTO \"物件概要１\" VALUES ('', NULL, NULL)"),
                u("CREATE TABLE \"部位名称\" (\"分類3\" varchar(4), \"分類名称\" varchar(20))")});
    ServerSource src(server, name, pgPassword());
    QCOMPARE(src.tables(), QStringList({u("物件概要１"), u("部位名称")}));
    // width does not matter, for tables as for columns
    QVERIFY(src.hasTable(u("物件概要1")));
    QVERIFY(src.hasColumn(u("部位名称"), u("分類３")));
    QCOMPARE(src.columns(u("物件概要1")), QStringList({u("用途名称"), u("階構成地下"), u("延床面積")}));
    const QList<SourceRow> rows = src.rows(u("物件概要1"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(u("用途名称")).toString(), u("事務所"));
    QCOMPARE(rows[0].value(u("階構成地下")).toInt(), 2);
    QCOMPARE(rows[0].value(u("延床面積")).toDouble(), 1234.5);
    // a zero-length text is not Null
    QVERIFY(!rows[1].value(u("用途名称")).isNull());
    QCOMPARE(rows[1].value(u("用途名称")).toString(), QString());
    QVERIFY(rows[1].value(u("階構成地下")).isNull());
    QVERIFY(src.rows(u("部位名称")).isEmpty());
    // A table that is not there raises NoTable, while 部位名称 above, which exists without rows, gives
    // an empty list. A caller can tell the two apart.
    QCOMPARE(errorOf([&] { src.rows(u("階基準")); }), long(QrtError::NoTable));
}

// A source whose read fails half-way (a damaged page) fails whole: no short
// list of rows is taken for the table.
void TstTakeoffServer::damagedSourceFailsWhole() {
    TestEnv env;
    connectEnv(env, Local);
    const QString name = u("R30_破損");
    // 3000 rows with a text of 80 digits make at least 240000 bytes, enough to spread the table
    // over several pages, so that sound rows come before the damaged one.
    makeSource(Local, name,
               {u("CREATE TABLE \"部位名称\" (\"分類3\" varchar(4), \"分類名称\" varchar(100))"),
                u("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "INSERT INTO \"部位名称\" SELECT i, printf('%080d', i) FROM n")});
    SqliteDamage::middleLeaf(Db::localFolder() + u("/") + name + u(".db"), u("部位名称"));
    // A check that fails inside a helper returns from that helper alone. The test has to look for
    // itself and stop, or it would go on to read a file that was not damaged as planned.
    if (QTest::currentTestFailed())
        return;
    ServerSource src(Local, name, QString());
    // src is opened outside errorOf, so the error must come from reading the rows and not from
    // opening the source.
    QCOMPARE(errorOf([&] { src.rows(u("部位名称")); }), long(0x80040E14));
}

// The rows with dots and slashes matter because a local source's name becomes part of a file path.
// The last row matters for PostgreSQL.
void TstTakeoffServer::refusesNamesThatDoNotFit_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << u("../Y10_ロメカデータ");
    QTest::newRow("dots inside") << u("R30_a..b");
    QTest::newRow("slash") << u("R30_a/Y10_ロメカデータ");
    QTest::newRow("backslash") << u("R30_a\\b");
    QTest::newRow("absolute") << u("/etc/passwd");
    QTest::newRow("line break") << u("R30_a\nb");
    QTest::newRow("blank") << u("  ");
    // "R30_" and 60 letters make 64 bytes. PostgreSQL by default keeps 63 bytes of a name and cuts
    // the rest, so a longer name could end up meaning another database.
    QTest::newRow("too long for the server") << (u("R30_") + QString(60, QLatin1Char('x')));
}

// nameFits and the constructor have to agree: a name that the first turns down must raise BadFile
// in the second, on either kind of server.
void TstTakeoffServer::refusesNamesThatDoNotFit() {
    QFETCH(QString, name);
    TestEnv env;
    connectEnv(env, Local);
    QVERIFY(!ServerSource::nameFits(name));
    QCOMPARE(errorOf([&] { ServerSource(Local, name, QString()); }), long(QrtError::BadFile));
    // Without a PostgreSQL test server the local checks above still count.
    if (!TestEnv::pgServer().isEmpty())
        QCOMPARE(errorOf([&] { ServerSource(TestEnv::pgServer(), name, pgPassword()); }), long(QrtError::BadFile));
}

// The password and the database name must reach PostgreSQL as single values: text in them that
// looks like a further connection field may not take effect.
void TstTakeoffServer::passwordIsOneField() {
    const QString server = TestEnv::pgServer();
    if (server.isEmpty())
        QSKIP("no PostgreSQL test server");
    TestEnv env;
    connectEnv(env, server);
    const QString name = u("R30_接続");
    auto drop = qScopeGuard([&] { dropSources(server, {name}); });
    makeSource(server, name, {u("CREATE TABLE \"基本情報\" (\"ServerDrive\" varchar(10))")});
    // a wrong password that would carry the right one if it were spliced
    for (const QString &hostile : {u("x' password='") + pgPassword() + u("'"), u("x password=") + pgPassword(),
                                   u("x;password=") + pgPassword()})
        QCOMPARE(errorOf([&] { ServerSource(server, name, hostile); }), long(QrtError::LoginFailed));
    // a database name that would reach another database if it were spliced
    QCOMPARE(errorOf([&] { ServerSource(server, u("R30_x' dbname='Y10_ロメカデータ"), pgPassword()); }),
             long(QrtError::General));
    // Neither of these two names holds a slash, a double dot or a line break, so both pass the
    // name check. The error is therefore General, for a database that cannot be opened, and not
    // BadFile.
    QCOMPARE(errorOf([&] { ServerSource(server, u("R30_x dbname=Y10_ロメカデータ"), pgPassword()); }),
             long(QrtError::General));
    // a password holding ";", quotes and a backslash is passed whole
    const QString odd = u("p;w'd\"x\\y ;");
    // Opened with the old password before the role gets the new one. The session stays open, so it
    // can put the old password back at the end.
    auto admin = Db::open(server, QStringLiteral("postgres"), pgPassword());
    // Inside the SQL literal a single quote is doubled: p;w'd becomes p;w''d. replace() changes
    // the string it is called on, hence the copy of odd.
    admin->exec(u("ALTER ROLE sa PASSWORD '") + QString(odd).replace(u("'"), u("''")) + u("'"));
    // Locals are destroyed in reverse order, so the old password is restored while admin is still
    // open and before drop runs.
    auto restore = qScopeGuard([&] {
        admin->exec(u("ALTER ROLE sa PASSWORD '") + pgPassword() + u("'"));
    });
    ServerSource src(server, name, odd);
    QCOMPARE(src.tables(), QStringList({u("基本情報")}));
}

void TstTakeoffServer::listsOnlyTheVersionsSources() {
    QFETCH(QString, server);
    TestEnv env;
    connectEnv(env, server);
    keepPassword(server);
    // Besides the projects, the list holds names that no version may show: the settings databases,
    // the bare prefix "R30_" and V30_VRDN_USER. FN version 3 has no prefix, so its listing must
    // pick out 辛 from everything else.
    const QStringList all{u("R30_甲"), u("R30_乙"), u("R35_丙"), u("R40_丁"), u("R50_戊"), u("F35_己"), u("F40_庚"),
                          u("辛"), u("R30_ＲＣ基本情報"), u("F35_ＦＮ基本情報"), u("FN基本情報"), u("R30_"), u("V30_VRDN_USER")};
    auto drop = qScopeGuard([&] { dropSources(server, all); });
    // The sources are made without a single table and must be listed all the same.
    for (const QString &n : all)
        makeSource(server, n, {});
    if (Db::isLocalServer(server)) {
        // a link and a file of another kind in the folder are never listed
        const QString dir = Db::localFolder();
        QVERIFY(QFile::link(dir + u("/R30_甲.db"), dir + u("/R30_リンク.db")));
        QVERIFY(QFile::copy(dir + u("/R30_甲.db"), dir + u("/R30_控え.db.bak")));
        // A folder whose name ends in .db would pass a test of the name alone. The expected set
        // stays 甲 and 乙.
        QVERIFY(QDir(dir).mkdir(u("R30_フォルダ.db")));
        // The link has a fitting name and leads to a real source, yet opening it by name fails as
        // well, with General.
        QCOMPARE(errorOf([&] { ServerSource(server, u("R30_リンク"), QString()); }), long(QrtError::General));
    }
    struct Case {
        std::optional<TakeoffServer::Version> v;
        QSet<QString> expected;
    };
    // The number is not the prefix: rcVersion(4) lists the R35_ sources and rcVersion(40) the R40_
    // ones, while fnVersion(4) lists F40_. A project's name is the database name without its
    // prefix, so R30_甲 is listed as 甲.
    const QList<Case> cases{{TakeoffServer::rcVersion(3), {u("甲"), u("乙")}},
                            {TakeoffServer::rcVersion(4), {u("丙")}},
                            {TakeoffServer::rcVersion(40), {u("丁")}},
                            {TakeoffServer::rcVersion(50), {u("戊")}},
                            {TakeoffServer::fnVersion(3), {u("辛")}},
                            {TakeoffServer::fnVersion(35), {u("己")}},
                            {TakeoffServer::fnVersion(4), {u("庚")}}};
    for (const Case &c : cases) {
        QVERIFY(c.v);
        // Both globals stay at 3 whichever version is asked for, so the result has to follow from
        // the version passed in.
        G().RC_Ver = 3;
        G().FN_Ver = 3;
        QCOMPARE(names(TakeoffServer::projects(*c.v, server)), c.expected);
    }
    // An unknown number gives an empty optional, which callers must test before they dereference
    // it.
    QVERIFY(!TakeoffServer::rcVersion(2));
    QVERIFY(!TakeoffServer::fnVersion(2));
}

// Goes through the answers of check step by step: each stage adds what the stage before lacked,
// until the answer is Ok. The order of the steps therefore matters.
void TstTakeoffServer::connectChecks() {
    TestEnv env;
    connectEnv(env, Local);
    const auto rc = *TakeoffServer::rcVersion(3);
    const auto fn = *TakeoffServer::fnVersion(35);
    // A name of blanks alone counts as no server at all.
    QCOMPARE(TakeoffServer::check(rc, u(" ")).check, TakeoffServer::Check::NoServer);
    // no settings database, or one without its row
    QCOMPARE(TakeoffServer::check(rc, Local).check, TakeoffServer::Check::NoServerDrive);
    makeSource(Local, rc.settingsDb, {u("CREATE TABLE \"基本情報\" (\"ServerDrive\" varchar(10))")});
    QCOMPARE(TakeoffServer::check(rc, Local).check, TakeoffServer::Check::NoServerDrive);
    makeSettings(Local, rc.settingsDb);
    QCOMPARE(TakeoffServer::check(rc, Local).check, TakeoffServer::Check::Ok);
    // A successful check is more than a query: it leaves the drive behind in the global
    // G().OtherServerDrive.
    QCOMPARE(G().OtherServerDrive, u("D:\\"));
    // 仕上 without a single project counts as a server without its data
    makeSettings(Local, fn.settingsDb);
    QCOMPARE(TakeoffServer::check(fn, Local).check, TakeoffServer::Check::NoShare);
    QCOMPARE(TakeoffServer::message(fn, TakeoffServer::Check::NoShare),
             u("指定したサーバーは、'QRT3SVFN'が共有されていないか、存在しません。"));
    // One project database turns NoShare into Ok, even though it holds no tables.
    makeSource(Local, u("F35_現場"), {});
    QCOMPARE(TakeoffServer::check(fn, Local).check, TakeoffServer::Check::Ok);
    // an unreachable server
    QCOMPARE(TakeoffServer::check(rc, u("127.0.0.1:1")).check, TakeoffServer::Check::Refused);

    // the window says so on opening, and lists nothing
    G().FN_Ver = 4;
    // Settings were made for RC version 3 and FN version 35 only, so FN version 4 finds no drive.
    // The constructor connects by itself: the box is there although the window is never shown.
    TakeoffChooser w(TakeoffChooser::Program::FN, *TakeoffServer::fnVersion(4),
                     [](const TakeoffServer::Source &, const QString &) { return true; });
    QCOMPARE(env.lastText(), u("サーバードライブが設定されていません。"));
    QCOMPARE(env.boxes.last().title, u("確認"));
    QCOMPARE(w.vaSpread1->maxRows(), 0);
}

// Takes one window through opening, sorting, walking the rows, a cancelled import and a completed
// one. The steps build on each other: the order left by the header clicks decides which project
// the later keys and clicks hit.
void TstTakeoffServer::chooserListsSortsAndHandsOverTheListedProject() {
    TestEnv env;
    connectEnv(env, Local);
    env.addUser(u("A"), u("p"));
    // Stored with a quote and a semicolon to show that the callback receives it unchanged, and to
    // have a text to look for in the messages at the end.
    Settings::set(QStringLiteral("QRT3"), QStringLiteral("ServerPWD"), Local, u("秘;'密"));
    makeSettings(Local, u("R30_ＲＣ基本情報"));
    struct P { const char *name; int daysAgo; };
    // 東棟 and 北棟 get the same date, so only their names can decide between them.
    for (const P &p : {P{"東棟", 3}, P{"西棟", 1}, P{"北棟", 3}, P{"南棟", 10}}) {
        const QString n = u("R30_") + u(p.name);
        makeSource(Local, n, {});
        QFile f(Db::localFolder() + u("/") + n + u(".db"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-p.daysAgo), QFileDevice::FileModificationTime));
    }
    // R35_ belongs to rcVersion(4), so this source must stay out of the version 3 window.
    makeSource(Local, u("R35_別版"), {});
    // The lock is taken before the window opens, so that its row can be looked for again once the
    // import has closed the window.
    Set_Haita(Haita::External, QStringLiteral("0"), QString());
    QCOMPARE(G().HaitaResult, std::uint8_t(Haita::Granted));

    G().RC_Ver = 3;
    QList<TakeoffServer::Source> handed;
    TakeoffChooser w(TakeoffChooser::Program::RC, *TakeoffServer::rcVersion(3),
                     [&](const TakeoffServer::Source &s, const QString &name) {
                         handed << s;
                         return name != u("南棟");   // its target dialog is cancelled
                     });
    QCOMPARE(w.objectName(), u("frmDoc"));
    QCOMPARE(w.windowTitle(), u("QRTRC Ver3 取込"));
    activate(w);
    QVERIFY(env.boxes.isEmpty());
    // newest first, then by name; the first one chosen
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("西棟"), u("北棟"), u("東棟"), u("南棟")}));
    QCOMPARE(w.vaSpread1->text(2, 1), QDateTime::currentDateTime().addDays(-1).toString(u("yyyy/MM/dd")));
    QCOMPARE(w.txtName->text(), u("西棟"));
    // the chooser keeps the server it connected to
    QCOMPARE(takeoffServerName(u("RC")), Local);

    // 物件名称 descending first, then ascending; 更新日付 ascending first
    auto *header = w.vaSpread1->horizontalHeader();
    // Clicks a column's header by finding its left edge from x = 0 upwards and going 5 pixels
    // inside. Looking the place up keeps the click right whatever the column widths; the search
    // ends at the viewport's width.
    auto clickHeader = [&](int section) {
        int x = 0;
        while (x < header->viewport()->width() && header->logicalIndexAt(x) != section)
            ++x;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x + 5, header->height() / 2));
    };
    clickHeader(0);
    // Descending by code point: 西 is U+897F, 東 U+6771, 南 U+5357 and 北 U+5317.
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("西棟"), u("東棟"), u("南棟"), u("北棟")}));
    QTest::qWait(QApplication::doubleClickInterval() + 50);   // two clicks, not a double click
    clickHeader(1);
    // 10 days ago comes first, then the two of 3 days ago, then 1 day ago. Within the tie the
    // names ascend, 北棟 before 東棟.
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("南棟"), u("北棟"), u("東棟"), u("西棟")}));

    // Enter walks the rows and the name follows
    w.vaSpread1->setFocus();
    // The date sort left 南棟 in row 1 and 北棟 in row 2, so Enter goes to 北棟 and Shift+Enter back.
    w.vaSpread1->setActiveCell(1, 1);
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    QCOMPARE(w.txtName->text(), u("北棟"));
    QTest::keyClick(w.vaSpread1, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w.txtName->text(), u("南棟"));

    // a cancelled target dialog keeps the window open
    w.cmdOK->setFocus();
    // The name box holds 南棟 from the step before, the one name for which the callback answers
    // false.
    QTest::keyClick(w.cmdOK, Qt::Key_Space);
    QCOMPARE(handed.size(), 1);
    QVERIFY(w.isVisible());
    QCOMPARE(handed[0].server, Local);
    // The source carries the full database name with its prefix, while the callback's second
    // argument is the bare 南棟.
    QCOMPARE(handed[0].database, u("R30_南棟"));
    QCOMPARE(handed[0].password, u("秘;'密"));

    // a double click on a row imports it and closes the window, releasing the lock
    const QRect cell = w.vaSpread1->visualRect(w.vaSpread1->model()->index(3, 0));
    // The model counts from 0, so index(3, 0) is the fourth row of the spread, where the date sort
    // put 西棟.
    QTest::mouseClick(w.vaSpread1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.txtName->text(), u("西棟"));
    QTest::mouseDClick(w.vaSpread1->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed[1].database, u("R30_西棟"));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(lockCount(QStringLiteral(R"("処理番号" = 0 AND "工事NO" = '0')")), 0);
    // nothing of it was ever shown
    for (const QString &t : env.texts())
        QVERIFY(!t.contains(u("秘")));
}

// QRT/RC Ver.5 keeps its projects in folders below QRT5SVRC/RC5/DATA: the
// folder box walks them, and the list and the import take the chosen one.
void TstTakeoffServer::ver5ListsTheChosenFolder() {
    TestEnv env;
    connectEnv(env, Local);
    env.addUser(u("A"), u("p"));
    makeSettings(Local, u("R50_ＲＣ基本情報"));
    const QString root = Db::localFolder() + u("/QRT5SVRC/RC5/DATA/");
    // a name that makes its path 255 bytes is shown, one of 256 is not
    const int room = 256 - Sjis::lenB(root);
    // room is what the root leaves of 256 bytes, as Sjis::lenB counts them. With a root of 60
    // bytes it would be 196: fits gets 195 letters and a path of 255 bytes, tooLong 196 letters
    // and 256.
    const QString fits = QString(room - 1, QLatin1Char('a')), tooLong = QString(room, QLatin1Char('b'));
    // The child c below the long name shows that a folder left out takes its subfolders with it.
    for (const QString &f : {u("東/北"), u("A"), fits, tooLong + u("/c")})
        QVERIFY(QDir().mkpath(root + f));
    QVERIFY(QFile::link(root + u("A"), root + u("Z")));   // a link is not followed
    // Makes the source in the local folder and then moves its file. The folder must end in a
    // slash, because the name is appended directly.
    auto place = [&](const QString &name, const QString &folder) {
        makeSource(Local, name, {});
        QVERIFY(QFile::rename(Db::localFolder() + u("/") + name + u(".db"), folder + name + u(".db")));
    };
    place(u("R50_上"), root + u("東/北/"));
    place(u("R50_直下"), root);
    makeSource(Local, u("R50_外"), {});   // beside the data folder: not Ver.5's
    Set_Haita(Haita::External, QStringLiteral("0"), QString());

    G().RC_Ver = 50;
    QList<TakeoffServer::Source> handed;
    TakeoffChooser w(TakeoffChooser::Program::RC, *TakeoffServer::rcVersion(50),
                     [&](const TakeoffServer::Source &s, const QString &) {
                         handed << s;
                         return true;
                     });
    activate(w);
    QCOMPARE(env.texts(), QStringList());
    QVERIFY(w.ImCombo->isVisible());
    QStringList box;
    // UserRole + 1 holds a number that grows with the folder's depth. It is put before the text,
    // so 東 right below the root reads "2東" and 北 inside it "3北"; the root has 0.
    for (int i = 0; i < w.ImCombo->count(); ++i)
        box << QString::number(w.ImCombo->itemData(i, Qt::UserRole + 1).toInt()) + w.ImCombo->itemText(i);
    QCOMPARE(box, QStringList({u("0DATA"), u("2A"), u("2") + fits, u("2東"), u("3北")}));
    QCOMPARE(w.Lbl_DataFullPath->text(), root);
    // Only files directly in the chosen folder are listed: 上, further down, stays out while the
    // root is chosen.
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("直下")}));

    // down the box to 北, by keys
    w.ImCombo->setFocus();
    // DATA is the first entry and 北 the fifth, so four steps down reach it.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w.ImCombo, Qt::Key_Down);
    QCOMPARE(w.ImCombo->currentText(), u("北"));
    QCOMPARE(w.Lbl_DataFullPath->text(), root + u("東/北/"));
    QCOMPARE(w.Lbl_DataFullPath->toolTip(), root + u("東/北/"));
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("上")}));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed[0].database, u("R50_上"));
    QCOMPARE(handed[0].folder, root + u("東/北/"));
    // The folder has to be passed along with the name: this file was moved out of the local folder
    // and would not be found there.
    ServerSource opened(handed[0].server, handed[0].database, handed[0].password, handed[0].folder);
    QCOMPARE(opened.tables(), QStringList());

    // a PostgreSQL server keeps no folders: the root alone; Ver.3 has no box
    const auto pg = TakeoffServer::folders(*TakeoffServer::rcVersion(50), u("127.0.0.1:1"));
    // Nothing needs to answer at this address: the root entry comes back although the server
    // cannot be reached.
    QCOMPARE(pg.size(), 1);
    QCOMPARE(pg[0].text, u("DATA"));
    G().RC_Ver = 3;
    TakeoffChooser v3(TakeoffChooser::Program::RC, *TakeoffServer::rcVersion(3), [](auto &, auto &) { return true; });
    // v3 is never shown, so isVisible() would be false in any case. isVisibleTo tells whether the
    // box would appear together with its window.
    QVERIFY(!v3.ImCombo->isVisibleTo(&v3));
}

void TstTakeoffServer::chooserRefusesANameNotListed() {
    TestEnv env;
    connectEnv(env, Local);
    makeSettings(Local, u("F40_ＦＮ基本情報"));
    makeSource(Local, u("F40_現場"), {});
    makeSource(Local, u("R40_現場２"), {});
    G().FN_Ver = 4;
    int calls = 0;
    TakeoffChooser w(TakeoffChooser::Program::FN, *TakeoffServer::fnVersion(4),
                     [&](const TakeoffServer::Source &, const QString &) { return ++calls, true; });
    QCOMPARE(w.objectName(), u("frm仕上In"));
    activate(w);
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("現場")}));
    // 現場２ exists, but as an RC source; the second name tries to reach that same database by a
    // path; the third differs from a listed name by its trailing blank alone, so names are
    // compared untrimmed.
    for (const QString &typed : {u("現場２"), u("../R40_現場２"), u("現場 ")}) {
        w.txtName->setFocus();
        w.txtName->selectAll();
        compose({u("=") + typed});
        // The box keeps the text just as typed, so the refusal comes from the OK button and not
        // from the input.
        QCOMPARE(w.txtName->text(), typed);
        w.cmdOK->setFocus();
        QTest::keyClick(w.cmdOK, Qt::Key_Space);
        QCOMPARE(env.lastText(), u("指定した物件は、一覧にありません。"));
    }
    QCOMPARE(calls, 0);
    // another server typed in after the list was filled: its name was not listed there
    w.txtName->setText(u("現場"));
    w.cmbSrv->setEditText(u("127.0.0.1:1"));
    // The message expected next equals the one before, so a box left over would satisfy the check
    // by itself.
    env.boxes.clear();
    QTest::keyClick(w.cmdOK, Qt::Key_Space);
    QCOMPARE(env.lastText(), u("指定した物件は、一覧にありません。"));
    QCOMPARE(calls, 0);
    // Back on the server that filled the list, the same name is accepted without connecting again.
    w.cmbSrv->setEditText(Local);
    QTest::keyClick(w.cmdOK, Qt::Key_Space);
    QCOMPARE(calls, 1);
}

void TstTakeoffServer::passwordPromptKeepsThePlainKeyPrivate() {
    TestEnv env;
    connectEnv(env, Local);
    G().RC_Ver = 40;
    TakeoffChooser w(TakeoffChooser::Program::RC, *TakeoffServer::rcVersion(40),
                     [](const TakeoffServer::Source &, const QString &) { return true; });
    activate(w);
    // Opening without a settings database has put up a box of its own, which would upset the count
    // of prompts.
    env.boxes.clear();
    const QString pwd = u("a;b'c\"d");
    // The prompts open inside the key click below, so both answers must be queued beforehand, in
    // the order asked: server name, then password.
    env.answers.push_back({MsgBox::Ok, u("srv1")});
    env.answers.push_back({MsgBox::Ok, pwd});
    w.cmbSrv->setFocus();
    QTest::keyClick(w.cmbSrv, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(env.boxes.size(), 2);
    QCOMPARE(env.boxes[0].text, u("ｻｰﾊﾞｰ名を入力して下さい."));
    QVERIFY(!env.boxes[0].masked);
    QCOMPARE(env.boxes[1].text, u("'sa'のﾊﾟｽﾜｰﾄﾞを入力して下さい."));
    QVERIFY(env.boxes[1].masked);
    // Ver.4 keeps its passwords under QRT4, in the plain form, readable by the user alone
    QCOMPARE(Settings::get(u("QRT4"), u("ServerPWD"), u("srv1")), pwd);
    QCOMPARE(Get_OtherServerPwd(u("srv1"), 0), pwd);
    const QString file = Settings::folder() + u("/QRT4.ini");
    // The mask keeps the group's and the others' bits only. Comparing with an empty set demands
    // that all four are off and leaves the owner's bits open.
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                         QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // a cancelled password prompt stores nothing
    env.answers.push_back({MsgBox::Ok, u("srv2")});
    // The cancelled answer still carries a text, which shows that the button decides and not what
    // was typed.
    env.answers.push_back({MsgBox::Cancel, u("x")});
    QTest::keyClick(w.cmbSrv, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(Settings::get(u("QRT4"), u("ServerPWD"), u("srv2")), QString());
}

// Connecting a chooser to a take-off server leaves this program's own
// server as the user logged in to it; the chooser opens on that take-off
// server the next time.
void TstTakeoffServer::takeoffServerKeptForTheChooserOnly_data() {
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("settingsDb");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("project");
    QTest::newRow("QRT/RC") << int(TakeoffChooser::Program::RC) << u("R30_ＲＣ基本情報") << u("R30_東棟") << u("東棟");
    QTest::newRow("QRT/仕上") << int(TakeoffChooser::Program::FN) << u("F40_ＦＮ基本情報") << u("F40_現場") << u("現場");
}

void TstTakeoffServer::takeoffServerKeptForTheChooserOnly() {
    QFETCH(int, program);
    QFETCH(QString, settingsDb);
    QFETCH(QString, source);
    QFETCH(QString, project);
    TestEnv env;
    connectEnv(env, Local);
    env.addUser(u("A"), u("p"));
    // the user logged in to the program's own server (a shared one)
    const QString own = u("127.0.0.1:1");
    // Replaces what connectEnv saved: own becomes the current server, while the take-off data lies
    // on Local.
    Save_cmbServerName(own, {own, Local});
    G().ServerNameV = own;
    makeSettings(Local, settingsDb);
    makeSource(Local, source, {});
    G().RC_Ver = 3;
    G().FN_Ver = 4;
    const auto kind = TakeoffChooser::Program(program);
    const TakeoffServer::Version version =
        kind == TakeoffChooser::Program::RC ? *TakeoffServer::rcVersion(3) : *TakeoffServer::fnVersion(4);
    auto importer = [](const TakeoffServer::Source &, const QString &) { return true; };
    {
        // The block ends this window's life, so the second chooser can rely only on what was kept
        // outside it.
        TakeoffChooser w(kind, version, importer);
        activate(w);
        // the first opening knows no take-off server: the program's own is refused
        QCOMPARE(env.lastText(), u("指定したサーバーは、接続できません。"));
        QCOMPARE(w.vaSpread1->maxRows(), 0);
        env.boxes.clear();
        w.cmbSrv->setFocus();
        // Selects the old server name first, so that the typed one replaces it instead of being
        // added to it.
        QTest::keyClick(w.cmbSrv, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.cmbSrv, Local);
        QTest::mouseClick(w.findChild<QPushButton *>(u("Command1")), Qt::LeftButton);
        QCOMPARE(env.texts(), QStringList());
        QCOMPARE(column(w.vaSpread1, 1), QStringList({project}));
        QTest::keyClick(&w, Qt::Key_Escape);
    }
    QCOMPARE(Get_ServerName(), own);
    QCOMPARE(G().ServerNameV, own);
    // The order counts too: connecting to Local may not move it ahead of own.
    QCOMPARE(serverList(), QStringList({own, Local}));

    // Nothing is typed or clicked in the second window: it has to find Local by itself and fill
    // the list from it.
    TakeoffChooser again(kind, version, importer);
    activate(again);
    QCOMPARE(env.texts(), QStringList());
    QCOMPARE(again.cmbSrv->currentText(), Local);
    QCOMPARE(column(again.vaSpread1, 1), QStringList({project}));
    QCOMPARE(Get_ServerName(), own);
}

// A take-off password or server that cannot be kept is said, naming the
// file; the project list is read all the same.
void TstTakeoffServer::settingsNotKeptAreSaid() {
    TestEnv env;
    connectEnv(env, Local);
    env.addUser(u("A"), u("p"));
    makeSettings(Local, u("R30_ＲＣ基本情報"));
    makeSource(Local, u("R30_東棟"), {});
    G().RC_Ver = 3;
    TakeoffChooser w(TakeoffChooser::Program::RC, *TakeoffServer::rcVersion(3),
                     [](const TakeoffServer::Source &, const QString &) { return true; });
    // Opening already keeps the server it connects to, so the settings files are blocked only
    // afterwards.
    activate(w);
    // a folder where each settings file goes
    for (const char *file : {"QRT3.ini", "QRT3_YV.ini"}) {
        const QString path = Settings::folder() + QLatin1Char('/') + QLatin1String(file);
        // A file of that name has to go first, since no folder can be made in its place. The
        // folder then makes writing fail even for a user whom file permissions do not stop.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
    }
    const QString said = u("設定ファイル「%1/%2」に書き込めません。");
    env.boxes.clear();
    env.answers.push_back({MsgBox::Ok, u("srv1")});
    env.answers.push_back({MsgBox::Ok, u("pw")});
    w.cmbSrv->setFocus();
    QTest::keyClick(w.cmbSrv, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    // The two prompts and the error message after them.
    QCOMPARE(env.boxes.size(), 3);
    QVERIFY2(env.lastText().startsWith(said.arg(Settings::folder(), u("QRT3.ini"))), qPrintable(env.lastText()));
    QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);

    env.boxes.clear();
    QTest::keyClick(w.cmbSrv, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.cmbSrv, Local);
    QTest::mouseClick(w.findChild<QPushButton *>(u("Command1")), Qt::LeftButton);
    // The password belongs in QRT3.ini and the chooser's server in QRT3_YV.ini, so this step meets
    // the second blocked file and puts up one box only.
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY2(env.lastText().startsWith(said.arg(Settings::folder(), u("QRT3_YV.ini"))), qPrintable(env.lastText()));
    QCOMPARE(column(w.vaSpread1, 1), QStringList({u("東棟")}));
}

// Supplies main with a QApplication, which the widgets need. The .moc is included below because a
// class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TstTakeoffServer)
#include "tst_takeoff_server.moc"
