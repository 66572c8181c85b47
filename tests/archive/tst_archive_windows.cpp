#include "TestSupport.h"
#include "ArchiveFixtures.h"
#include "SqliteDamage.h"
#include "UserWords.h"
#include "../platform/LzhFixtures.h"
#include "archive/F_マスタFDD保存.h"
#include "archive/F_物件FDD保存.h"
#include "archive/F_物件FDD読込み.h"
#include "archive/M_FDD分割結合.h"
#include "archive/M_FDD関係.h"
#include "archive/FddTextLoad.h"
#include "core/AppState.h"
#include "core/DlgMsg.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Drives.h"
#include "platform/Lzh.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Sjis.h"
#include "platform/Spread.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <sys/resource.h>

using namespace ArchiveFixtures;

// The save and load windows driven from the main window as a user drives
// them, over an exchange folder standing in for the disk.
class TstArchiveWindows : public QObject {
    Q_OBJECT

    static void start(TestEnv &env, const QString &exchange, bool postgres = false) {
        env.connect(postgres);
        if (postgres)   // the main window connects to the server chosen last
            Save_cmbServerName(TestEnv::pgServer(), {TestEnv::pgServer()});
        env.addUser(u("A"), u("p"));
        Settings::set(AppKey, Keys::ExchangeSection, u("Folder1"), exchange);
    }
    static void selectProject(F_物件一覧 &w, const QString &no) {
        for (int r = 1; r <= w.Spread_A->maxRows(); ++r)
            if (w.Spread_A->text(2, r) == no) {
                w.Spread_A->setActiveCell(2, r);
                return;
            }
        QFAIL("project not listed");
    }
    // A project's rows, table by table, every column.
    static QMap<QString, QStringList> projectRows(const QString &no) {
        QMap<QString, QStringList> out = allProjectTables(*G().DbData);
        for (QStringList &rows : out)
            rows = rows.filter(QRegularExpression(u("^[^|]*=") + QRegularExpression::escape(no) + u("\\|")));
        return out;
    }
    // The project load from the main window: the exchange folder picked,
    // 読込 pressed on the part listed first, no second disk.
    // `beforeLoad` runs on the connections the main window opened.
    static void loadFirstPart(TestEnv &env, const QString &exchange, const std::function<void()> &beforeLoad = {}) {
        F_物件一覧 w(u("A"));
        env.answers.push_back({MsgBox::No, {}});
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_物件FDD読込み &>(d);
            activate(d);
            pick(dlg.Drive1, exchange);
            if (beforeLoad)
                beforeLoad();
            press(dlg.Close);
        });
        w.action(u("mnu_br"))->trigger();
    }
    static int locks() { return lockCount(); }

    // The project saved through the save window onto the exchange folder.
    static void saveThroughWindow(const QString &no, const QString &exchange) {
        F_物件一覧 w(u("A"));
        selectProject(w, no);
        saveProject(w, exchange);
    }

    // Every master saved through the master save window.
    static void saveMastersThroughWindow(const QString &exchange) {
        F_物件一覧 w(u("A"));
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_マスタFDD保存 &>(d);
            activate(d);
            press(dlg.Command4);
            pick(dlg.Combo1, exchange);
            press(dlg.Command1);
        });
        w.action(u("master_F"))->trigger();
    }

    // Rows enough for a table of many pages, all of one project.
    static void manyRows(const QString &no, int count) {
        std::vector<QVariantMap> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({{u("工事ＮＯ"), no}, {u("部材コード"), 1}, {u("NO"), i}, {u("階区分コード"), 2}, {u("階コード"), 11},
                            {u("部位コード"), 3}, {u("鉄筋タイプ"), QString(40, QChar(0x7B4B))}, {u("数量"), i * 0.25},
                            {u("単位"), u("t")}});
        Transaction tx(*G().DbData);
        Schema::insertMany(*G().DbData, u("RC階部位材料別"), rows);
        tx.commit();
    }

    // A damaged page in the middle of a table's rows; the connections are
    // opened again on the file as it is now.
    static void damageMiddlePage(const QString &table) {
        closeConnections();
        SqliteDamage::middleLeaf(Db::localFolder() + u("/") + QString::fromUtf8(Db::DataName) + u(".db"), table);
        openConnections(u("(local)"));
    }

    // On the server, reading the table stops at its 500th row: the server
    // refuses the rest, or ends the connection. The rows are sorted by
    // `order` before the count, so that the first ones are already sent.
    static void failReadAt500(Db &db, const QString &table, const QString &order, bool endConnection) {
        db.exec(u("ALTER TABLE %1 RENAME TO \"rows_kept\"").arg(Db::quoted(table)));
        db.exec(u("CREATE SEQUENCE rows_read"));
        db.exec(u("CREATE FUNCTION row_read() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$ BEGIN "
                  "IF nextval('rows_read') = 500 THEN %1; END IF; RETURN true; END $$")
                    .arg(endConnection ? u("PERFORM pg_terminate_backend(pg_backend_pid())") : u("RAISE EXCEPTION 'read failed'")));
        db.exec(u("CREATE VIEW %1 AS SELECT * FROM (SELECT * FROM \"rows_kept\" ORDER BY %2 OFFSET 0) kept WHERE row_read()")
                    .arg(Db::quoted(table), Db::quoted(order)));
    }

    // Two rows in each master that travels.
    static void masters() {
        static const QStringList pool{u("髙橋①"), u("ｱｲｳ,ｴｵ"), u("東京 本社"), u("Ａ－１")};
        for (const Fdd::Layout &l : Fdd::masterLayouts()) {
            for (int r = 1; r <= 2; ++r) {
                QVariantMap row;
                int i = 0;
                for (const Fdd::Field &f : l.fields) {
                    const Schema::Column &c = Schema::column(l.table, f.column);
                    ++i;
                    if (c.name == u("番号") || c.name == u("キー"))
                        row.insert(c.name, c.type == Schema::Type::Text ? QVariant(QString::number(r)) : QVariant(r));
                    else if (c.type == Schema::Type::Text)
                        row.insert(c.name, c.width > 0 ? pool[(i + r) % pool.size()].left(c.width) : pool[(i + r) % pool.size()]);
                    else
                        row.insert(c.name, r * 10 + i);
                }
                Schema::insert(*G().DbMaster, l.table, row);
            }
        }
    }

private slots:
    // The drive lists show the exchange folders a test names and no disk
    // of this machine's, whatever it has mounted.
    void initTestCase() { Drives::setMountTable(QByteArray()); }

    // A rich project saved to the exchange folder from one database and
    // loaded into a fresh one comes back table by table.
    void projectSaveAndLoad() {
        const Today today;
        QTemporaryDir exchange;
        QByteArray saved;
        QMap<QString, QStringList> want;
        {
            TestEnv env;
            start(env, exchange.path());
            richProject(u("R-1"));
            richProject(u("OTHER"));
            G().DbData->exec(u("UPDATE \"工事概要\" SET \"工事名称\" = ? WHERE \"工事ＮＯ\" = ?"), {u("本社/東棟"), u("R-1")});
            saved = Fdd::Koji_Dump(*G().DbData, u("R-1"));
            F_物件一覧 w(u("A"));
            selectProject(w, u("R-1"));
            bool shown = false;
            Modal::setHandler([&](QDialog &d) {
                shown = true;
                auto &dlg = static_cast<F_物件FDD保存 &>(d);
                QCOMPARE(d.windowTitle(), u("物件FDD保存"));
                activate(d);
                QCOMPARE(dlg.Label4->text(), u("本社/東棟"));
                // the name the parts get is shown before anything is written
                QCOMPARE(dlg.Label8->text(), u("ファイル名 本社_東棟.001 ～"));
                QCOMPARE(locks(), 1);
                pick(dlg.Combo1, exchange.path());
                press(dlg.Hozon);
                QVERIFY(!d.isVisible());
            });
            w.action(u("mnu_bs"))->trigger();
            QVERIFY(shown);
            QCOMPARE(env.texts(), (QStringList{u("1 枚目のフロッピーディスクをＦＤＤに入れてください。"),
                                               u("ＦＤの保存が終了しました。")}));
            QCOMPARE(QDir(exchange.path()).entryList(QDir::Files), QStringList{u("本社_東棟.001")});
            // the archive stays in the work folder; the text does not
            QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files), QStringList{u("本社_東棟.lzh")});
            QCOMPARE(locks(), 0);
            // what a load makes of the project (Null numbers the text
            // writes empty come back as 0 where the column reads so)
            QFile text(env.folder() + u("/self.csv"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write(saved);
            text.close();
            QVERIFY(Fdd::CSV_IN(*G().DbData, text.fileName()));
            want = projectRows(u("R-1"));
            saved = Fdd::Koji_Dump(*G().DbData, u("R-1"));
        }
        TestEnv env;
        start(env, exchange.path());
        F_物件一覧 w(u("A"));
        QCOMPARE(w.Spread_A->text(2, 1), QString());
        env.answers.push_back({MsgBox::No, {}});   // no second disk
        bool shown = false;
        Modal::setHandler([&](QDialog &d) {
            shown = true;
            auto &dlg = static_cast<F_物件FDD読込み &>(d);
            QCOMPARE(d.windowTitle(), u("物件FDD読込"));
            activate(d);
            pick(dlg.Drive1, exchange.path());
            QCOMPARE(dlg.vaSpread1->maxRows(), 1);
            QCOMPARE(dlg.vaSpread1->text(1, 1), u("本社_東棟.001"));
            QVERIFY(today.is(dlg.vaSpread1->text(2, 1), u("yyyy/MM/dd")));
            press(dlg.Close);
        });
        w.action(u("mnu_br"))->trigger();
        QVERIFY(shown);
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY(env.boxes[0].text.startsWith(u("継続する場合は、")));
        QCOMPARE(env.boxes[1].text, Fdd::EndMessage);
        const QMap<QString, QStringList> got = projectRows(u("R-1"));
        QCOMPARE(got.keys(), want.keys());
        for (const QString &table : want.keys()) {
            QVERIFY2(!want.value(table).isEmpty(), qPrintable(table));
            QCOMPARE(got.value(table), want.value(table));
        }
        QCOMPARE(Fdd::Koji_Dump(*G().DbData, u("R-1")), saved);
        QCOMPARE(G().DbData->scalar(u("SELECT count(*) FROM \"工事概要\"")).toInt(), 1);
        QCOMPARE(w.Spread_A->text(2, 1), u("R-1"));   // the loaded project's row
        QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(locks(), 0);
    }

    // The chosen masters saved under the typed name and loaded elsewhere.
    void masterSaveAndLoad() {
        QTemporaryDir exchange;
        QMap<QString, QStringList> before;
        {
            TestEnv env;
            start(env, exchange.path());
            masters();
            before = allMasterTables(*G().DbMaster);
            F_物件一覧 w(u("A"));
            Modal::setHandler([&](QDialog &d) {
                auto &dlg = static_cast<F_マスタFDD保存 &>(d);
                QCOMPARE(d.windowTitle(), u("FDD保存"));
                activate(d);
                QCOMPARE(dlg.Text1->text(), u("ZORIR"));
                press(dlg.Command1);   // nothing ticked
                QVERIFY(d.isVisible());
                press(dlg.Command4);
                for (QCheckBox *c : dlg.Check1)
                    QVERIFY(c->isChecked());
                dlg.Text1->setFocus();
                dlg.Text1->selectAll();
                QTest::keyClicks(dlg.Text1, u("CON"));
                pick(dlg.Combo1, exchange.path());
                press(dlg.Command1);   // a device name
                QVERIFY(d.isVisible());
                dlg.Text1->setFocus();
                dlg.Text1->selectAll();
                QTest::keyClicks(dlg.Text1, u("ma.st:2"));   // the box takes no "." or ":"
                QCOMPARE(dlg.Text1->text(), u("mast2"));
                // while the save runs, nothing of the window takes input
                MsgBox::setResponder([&](const MsgBox::Box &b) {
                    env.boxes << b;
                    QStringList live;
                    for (QWidget *c : dlg.findChildren<QWidget *>())
                        if (c->isEnabled() && c->focusPolicy() != Qt::NoFocus)
                            live << c->objectName();
                    return MsgBox::Response{live.isEmpty() ? MsgBox::Ok : MsgBox::Cancel, live.join(u(" "))};
                });
                press(dlg.Command1);
            });
            w.action(u("master_F"))->trigger();
            QCOMPARE(env.texts(), (QStringList{u("最低１項目はチェックしてください。"), Fdd::baseNameFault(u("CON")),
                                               u("1 枚目のフロッピーディスクをＦＤＤに入れてください。"),
                                               u("ＦＤの保存が終了しました。")}));
            QCOMPARE(QDir(exchange.path()).entryList(QDir::Files), QStringList{u("mast2.101")});
            QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files), QStringList());
            QCOMPARE(locks(), 0);
        }
        TestEnv env;
        start(env, exchange.path());
        F_物件一覧 w(u("A"));
        env.answers.push_back({MsgBox::No, {}});
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_物件FDD読込み &>(d);
            QCOMPARE(d.windowTitle(), u("ﾏｽﾀｰFDD読込"));
            activate(d);
            pick(dlg.Drive1, exchange.path());
            QCOMPARE(dlg.vaSpread1->text(1, 1), u("mast2.101"));
            // Enter in the list moves down; a double click on the row loads
            dlg.vaSpread1->setFocus();
            const QRect cell = dlg.vaSpread1->visualRect(dlg.vaSpread1->model()->index(0, 0));
            QTest::mouseDClick(dlg.vaSpread1->viewport(), Qt::LeftButton, {}, cell.center());
        });
        w.action(u("master_r"))->trigger();
        QCOMPARE(env.texts(), (QStringList{env.boxes.value(0).text, u("指定されたﾌｧｲﾙに存在するﾏｽﾀｰを上書きします"),
                                           Fdd::EndMessage}));
        QCOMPARE(allMasterTables(*G().DbMaster), before);
    }

    // A damaged or foreign archive is refused with a message and the
    // database as it was.
    void damagedRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("flipped byte") << u("flip") << u("Check Archive Error");
        QTest::newRow("bad line") << u("line") << u("エラーメッセージ");
        QTest::newRow("not lzh") << u("text") << u("確認");
        QTest::newRow("truncated") << u("cut") << u("Check Archive Error");
        // found once the lines before it are read and written
        QTest::newRow("flipped byte at the end of a long text") << u("late") << u("Check Archive Error");
        QTest::newRow("entry ../DEDAVAZ.CSV") << u("../") << u("Check Archive Error");
        QTest::newRow("another file only") << u("other") << u("Check Archive Error");
        // a sound archive that cannot be joined in the work folder
        QTest::newRow("work folder taken") << u("unwritable") << u("エラーメッセージ");
    }
    void damagedRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        QTemporaryDir exchange;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        const QMap<QString, QStringList> before = allProjectTables(*G().DbData);
        QByteArray text = Fdd::Koji_Dump(*G().DbData, u("R-1"));
        if (damage == u("line"))
            text.replace(Sjis::encode(u("\"VERIDAN内訳\"")), Sjis::encode(u("\"VERIDAN内訳X\"")));
        if (damage == u("late"))
            for (int code = 1000; code < 40000; ++code)
                text += Sjis::encode(u("\"物件用鉄骨部位\",\"R-1\",%1,\"梁\"").arg(code) + u(",\"\"").repeated(114) + u("\r\n"));
        const QString entry = damage == u("../") ? u("../") + Fdd::ProjectText
                              : damage == u("other") ? u("README.TXT") : Fdd::ProjectText;
        QByteArray archive = damage == u("text") ? text : Lzh::build({{entry, text, QDateTime::currentDateTime()}});
        if (damage == u("flip"))
            archive[archive.size() / 2] = char(archive[archive.size() / 2] ^ 0x55);
        if (damage == u("cut"))
            archive.truncate(archive.size() * 2 / 3);
        if (damage == u("late"))
            archive[archive.size() - 64] = char(archive[archive.size() - 64] ^ 0x55);
        QFile part(exchange.path() + u("/R1.001"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(archive);
        part.close();
        const QString inTheWay = Fdd::workFolder() + QStringLiteral("/R1.lzh");
        if (damage == u("unwritable"))
            QVERIFY(QDir().mkpath(inTheWay));
        F_物件一覧 w(u("A"));
        env.answers.push_back({MsgBox::No, {}});
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_物件FDD読込み &>(d);
            activate(d);
            pick(dlg.Drive1, exchange.path());
            press(dlg.Close);
        });
        w.action(u("mnu_br"))->trigger();
        QDir(inTheWay).removeRecursively();
        QStringList titles;
        for (const MsgBox::Box &b : env.boxes)
            titles << b.title;
        QVERIFY2(titles.contains(message), qPrintable(env.texts().join(u(" / "))));
        QCOMPARE(env.texts().join(QString()).contains(u("R1.lzh」を削除できません")), damage == u("unwritable"));
        QVERIFY(!env.texts().contains(Fdd::EndMessage));
        if (damage == u("line"))
            QVERIFY(env.texts().join(QString()).contains(u("1 行目")));
        QCOMPARE(allProjectTables(*G().DbData), before);
        QVERIFY(!G().DbData->inTransaction());
        QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(locks(), 0);
    }

    // A dump that fails ends the save with its own message: nothing is
    // packed, nothing reaches the disk, no end message.
    void dumpFails_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("table cannot be read") << u("DROP TABLE \"物件用階\"") << u("ﾃｰﾌﾞﾙｵｰﾌﾟﾝに失敗しました．")
                                              << int(MsgBox::Icon::Critical);
        QTest::newRow("text cannot be written")
            << u("UPDATE \"物件用鉄骨部位\" SET \"名称\" = '梁\"A' WHERE \"工事NO\" = 'R-1'")
            << u("物件用鉄骨部位 の 1 行目の 名称 は保存できません") << int(MsgBox::Icon::None);
    }
    void dumpFails() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QTemporaryDir exchange;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        F_物件一覧 w(u("A"));
        selectProject(w, u("R-1"));
        G().DbData->exec(sql);
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_物件FDD保存 &>(d);
            activate(d);
            pick(dlg.Combo1, exchange.path());
            press(dlg.Hozon);
            QVERIFY(!d.isVisible());
        });
        w.action(u("mnu_bs"))->trigger();
        QVERIFY2(env.boxes.size() == 1, qPrintable(env.texts().join(u(" / "))));
        QVERIFY2(env.boxes[0].text.startsWith(message), qPrintable(env.boxes[0].text));
        QCOMPARE(int(env.boxes[0].icon), icon);
        QCOMPARE(QDir(exchange.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files).filter(u(".lzh")), QStringList());
        QCOMPARE(locks(), 0);
    }

    // A read that fails half-way through a table ends the save with the
    // table's message and the cause: nothing short is packed or written.
    // (A server sends the rows of a statement with parameters all at once,
    // so a project's read fails as a whole there; the masters are read as
    // they come.)
    void dumpReadFailsHalfway_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("project, damaged page") << u("page") << u("は壊れています。");
        if (!TestEnv::pgServer().isEmpty()) {
            QTest::newRow("masters, server stops the read") << u("stop") << u("で処理できませんでした。");
            QTest::newRow("masters, connection ended") << u("end") << u("との接続が読み込みの途中で切れました。");
        }
    }
    void dumpReadFailsHalfway() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        QTemporaryDir exchange;
        TestEnv env;
        const bool project = fault == u("page");
        start(env, exchange.path(), !project);
        if (project) {
            richProject(u("R-1"));
            manyRows(u("R-1"), 3000);
            damageMiddlePage(u("RC階部位材料別"));
        } else {
            masters();
            for (int i = 3; i <= 1000; ++i)
                Schema::insert(*G().DbMaster, u("用途ﾏｽﾀ"), {{u("番号"), i}, {u("名称"), u("用途%1").arg(i)}});
            failReadAt500(*G().DbMaster, u("用途ﾏｽﾀ"), u("番号"), fault == u("end"));
        }
        if (QTest::currentTestFailed())
            return;
        if (project)
            saveThroughWindow(u("R-1"), exchange.path());
        else
            saveMastersThroughWindow(exchange.path());
        QVERIFY2(env.boxes.size() == 1, qPrintable(env.texts().join(u(" / "))));
        const MsgBox::Box &box = env.boxes[0];
        QVERIFY2(box.text.startsWith(Fdd::TableOpenFailed + u("\n")) && box.text.contains(said), qPrintable(box.text));
        QCOMPARE(box.icon, MsgBox::Icon::Critical);
        const QString words = UserWords::fault(box, true);
        QVERIFY2(words.isEmpty(), qPrintable(words));
        QCOMPARE(QDir(exchange.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(locks(), 0);
    }

    // A load whose writes fail says what failed, not which line of the text
    // it was storing; nothing of the project is kept.
    void loadWriteFailsSaysWhat_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("said");
        QTest::newRow("disk full") << false << u("に書き込めません。ディスクの空き容量が足りません。");
        if (!TestEnv::pgServer().isEmpty())
            QTest::newRow("connection ended") << true << u("との接続が途中で切れたため、処理は行われていません。");
    }
    void loadWriteFailsSaysWhat() {
        QFETCH(bool, postgres);
        QFETCH(QString, said);
        QTemporaryDir exchange;
        TestEnv env;
        start(env, exchange.path(), postgres);
        richProject(u("R-1"));
        manyRows(u("R-1"), 3000);
        saveThroughWindow(u("R-1"), exchange.path());
        QCOMPARE(QDir(exchange.path()).entryList(QDir::Files).size(), 1);
        deleteProject(*G().DbData, u("R-1"));
        const QMap<QString, QStringList> before = allProjectTables(*G().DbData);
        Db &db = *G().DbData;
        if (postgres) {
            db.exec(u("CREATE SEQUENCE rows_written"));
            db.exec(u("CREATE FUNCTION row_written() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                      "IF nextval('rows_written') = 1000 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                      "RETURN NEW; END $$"));
            db.exec(u("CREATE TRIGGER row_written BEFORE INSERT ON \"RC階部位材料別\" FOR EACH ROW EXECUTE FUNCTION row_written()"));
        } else {
            db.exec(u("VACUUM"));
        }
        env.boxes.clear();
        loadFirstPart(env, exchange.path(), [postgres] {
            // the disk holds two pages more than the database takes now
            Db &data = *G().DbData;
            if (!postgres)
                data.exec(u("PRAGMA max_page_count = %1").arg(data.scalar(u("PRAGMA page_count")).toInt() + 2));
        });
        QVERIFY2(!env.boxes.isEmpty(), "nothing said");
        const MsgBox::Box &box = env.boxes.last();
        QVERIFY2(box.text.contains(said) && !box.text.contains(u("行目")), qPrintable(box.text));
        QCOMPARE(box.icon, MsgBox::Icon::Critical);
        const QString words = UserWords::fault(box, true);
        QVERIFY2(words.isEmpty(), qPrintable(words));
        QVERIFY(!env.texts().contains(Fdd::EndMessage));
        QCOMPARE(allProjectTables(*G().DbData), before);
        QCOMPARE(locks(), 0);
    }

    // A text that cannot be written in the work folder ends the save with the
    // file and the cause, and the routine that failed stays unnamed.
    void textNotWrittenNamesNoRoutine() {
        QTemporaryDir exchange;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        QVERIFY(QDir().mkpath(Fdd::workFolder() + u("/") + Fdd::ProjectText));
        saveThroughWindow(u("R-1"), exchange.path());
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY2(env.lastText().contains(u("DEDAVAZ.CSV」に書き込めません。同じ名前のフォルダがあります。")), qPrintable(env.lastText()));
        const QString words = UserWords::fault(env.boxes.last());
        QVERIFY2(words.isEmpty(), qPrintable(words));
        QCOMPARE(QDir(exchange.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(locks(), 0);
    }

    // Hostile parts in the exchange folder, loaded through the window: each
    // is refused with a message naming the file and the cause, and leaves
    // the database and the work folder as they were, without filling the
    // memory or the disk.
    void hostilePartRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("says it holds 800 MB") << u("declared") << u("DEDAVAZ.CSV は 800,000,000 バイトあり");
        QTest::newRow("decodes to 800 MB") << u("lying") << u("DEDAVAZ.CSV が書庫の記す 4,000 バイトを超えています");
        QTest::newRow("a 1 GB foreign part") << u("sparse") << u("R1.001 は 1,073,741,824 バイトあり");
        QTest::newRow("a text, not an archive") << u("text") << u("R1.001 は LZH 形式の書庫の始まりではありません");
    }
    void hostilePartRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir exchange;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        const QMap<QString, QStringList> before = allProjectTables(*G().DbData);
        const QString part = exchange.path() + u("/R1.001");
        QFile f(part);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray end(1, '\0');
        if (kind == u("declared"))
            f.write(LzhFixtures::level1Entry("-lh5-", "DEDAVAZ.CSV", LzhFixtures::lh5Bomb(800000000), 'M', {}, 800000000) + end);
        else if (kind == u("lying"))
            f.write(LzhFixtures::level1Entry("-lh5-", "DEDAVAZ.CSV", LzhFixtures::lh5Bomb(800000000), 'M', {}, 4000) + end);
        else if (kind == u("text"))
            f.write(Fdd::Koji_Dump(*G().DbData, u("R-1")));
        else
            QVERIFY(f.resize(qint64(1) << 30));   // sparse: takes no room
        f.close();
        QVERIFY(f.size() < 4096 || kind == u("sparse") || kind == u("text"));
        loadFirstPart(env, exchange.path());
        const QString all = env.texts().join(u(" / "));
        QVERIFY2(all.contains(message), qPrintable(all));
        QCOMPARE(env.texts().last(), u("処理に異常が発生しました。最初からやり直してください"));
        // a part refused at once is not joined: no question for a next disk
        QCOMPARE(all.contains(u("継続する場合は")), kind == u("declared") || kind == u("lying"));
        QVERIFY(!env.texts().contains(Fdd::EndMessage));
        QCOMPARE(allProjectTables(*G().DbData), before);
        QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        rusage use {};
        QCOMPARE(getrusage(RUSAGE_SELF, &use), 0);
        QVERIFY2(use.ru_maxrss < 250 * 1024, qPrintable(QString::number(use.ru_maxrss)));
        QCOMPARE(locks(), 0);
    }

    // The load writes under the 処理中 window: its bar follows the rows
    // written, and the program answers (its events run) while the write's
    // transaction is open.
    void projectLoadShowsProgress() {
        QTemporaryDir exchange;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        QFile text(env.folder() + u("/") + Fdd::ProjectText);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(Fdd::Koji_Dump(*G().DbData, u("R-1")));
        text.close();
        Lzh::pack(text.fileName(), exchange.path() + u("/R1.001"), Fdd::MaxTextBytes);
        QStringList seen;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            if (!G().DbData->inTransaction())
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = dynamic_cast<DlgMsg *>(w); d && d->isVisible())
                    seen << d->windowTitle() + u("|") + d->Label1->text() + u("|") + d->Label2->text();
        });
        watch.start();
        loadFirstPart(env, exchange.path());
        watch.stop();
        QVERIFY2(env.texts().contains(Fdd::EndMessage), qPrintable(env.texts().join(u(" / "))));
        QVERIFY(!seen.isEmpty());
        QVERIFY2(QRegularExpression(u("^処理中\\|読込中\\|書込  [0-9,]+ / [0-9,]+ 行$")).match(seen.first()).hasMatch(),
                 qPrintable(seen.first()));
        QCOMPARE(locks(), 0);
    }

    // A project packed by jlha from its folder: the folder entry is passed
    // over and proj/DEDAVAZ.CSV loads.
    void foldersPackedByJlhaLoad() {
        const QString jlha = QStandardPaths::findExecutable(u("jlha"));
        QVERIFY2(!jlha.isEmpty(), "jlha is not installed (scripts/install-deps.sh)");
        QTemporaryDir exchange, stage;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        QVERIFY(QDir(stage.path()).mkpath(u("proj")));
        QFile f(stage.path() + u("/proj/") + Fdd::ProjectText);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Fdd::Koji_Dump(*G().DbData, u("R-1")));
        f.close();
        // the project as a load makes it (Null numbers come back as 0)
        QVERIFY(Fdd::CSV_IN(*G().DbData, f.fileName()));
        const QByteArray text = Fdd::Koji_Dump(*G().DbData, u("R-1"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        env.boxes.clear();
        QProcess p;
        p.setWorkingDirectory(stage.path());
        p.start(jlha, {u("a"), exchange.path() + u("/R1.001"), u("proj")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        deleteProject(*G().DbData, u("R-1"));
        loadFirstPart(env, exchange.path());
        QVERIFY2(env.texts().contains(Fdd::EndMessage), qPrintable(env.texts().join(u(" / "))));
        QCOMPARE(Fdd::Koji_Dump(*G().DbData, u("R-1")), text);
    }

    // A symbolic link planted where a part goes is refused, never written
    // through: nothing is made or changed outside the exchange folder.
    void plantedLinkRefused_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link") << true;
        QTest::newRow("link to a file") << false;
    }
    void plantedLinkRefused() {
        QFETCH(bool, dangling);
        QTemporaryDir exchange, outside;
        TestEnv env;
        start(env, exchange.path());
        richProject(u("R-1"));
        G().DbData->exec(u("UPDATE \"工事概要\" SET \"工事名称\" = ? WHERE \"工事ＮＯ\" = ?"), {u("東棟"), u("R-1")});
        const QString target = outside.path() + u("/target");
        if (!dangling) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("theirs");
        }
        QVERIFY(QFile::link(target, exchange.path() + u("/東棟.001")));
        F_物件一覧 w(u("A"));
        selectProject(w, u("R-1"));
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_物件FDD保存 &>(d);
            activate(d);
            pick(dlg.Combo1, exchange.path());
            press(dlg.Hozon);
        });
        w.action(u("mnu_bs"))->trigger();
        const QString all = env.texts().join(u(" / "));
        QVERIFY2(all.contains(u("東棟.001: シンボリックリンクが置かれているため書き込めません。")), qPrintable(all));
        QVERIFY(!env.texts().contains(u("ＦＤの保存が終了しました。")));
        QCOMPARE(QFileInfo(exchange.path() + u("/東棟.001")).symLinkTarget(), target);
        if (dangling) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QFile t(target);
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(), QByteArray("theirs"));
        }
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 dangling ? QStringList() : QStringList({u("target")}));
        QCOMPARE(locks(), 0);
    }

    // Save refused without a disk: nothing is dumped or packed.
    void saveWithoutDisk() {
        TestEnv env;
        env.connect();
        env.addUser(u("A"), u("p"));
        richProject(u("R-1"));
        F_物件一覧 w(u("A"));
        selectProject(w, u("R-1"));
        Modal::setHandler([&](QDialog &d) {
            auto &dlg = static_cast<F_物件FDD保存 &>(d);
            activate(d);
            QCOMPARE(dlg.Combo1->count(), 0);
            press(dlg.Hozon);
            QVERIFY(d.isVisible());
            press(dlg.Cancel);
        });
        w.action(u("mnu_bs"))->trigger();
        QCOMPARE(env.texts(), QStringList{u("保存先ドライブ名不正()")});
        QCOMPARE(QDir(Fdd::workFolder()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TstArchiveWindows)
#include "tst_archive_windows.moc"
