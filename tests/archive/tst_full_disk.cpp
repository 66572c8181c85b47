#include "TestSupport.h"
#include "ArchiveFixtures.h"
#include "archive/F_マスタFDD保存.h"
#include "archive/F_物件FDD保存.h"
#include "archive/F_物件FDD読込み.h"
#include "archive/M_FDD分割結合.h"
#include "core/AppState.h"
#include "core/F_Login.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_Login.h"
#include "platform/Db.h"
#include "platform/Drives.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Spread.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QtTest>

#include <memory>

using namespace ArchiveFixtures;

// The data folder, the embedded databases and the work folder on a small
// disk, filled by something else up to a little room, or to the last byte
// while the command's window is up, as a user meets it: logged in, the disk
// command from the menu. The command's message says the disk is full;
// nothing it wrote stays in the work folder; its lock, and at the end the
// login's, are released; the user logs in again afterwards.
class TstFullDisk : public QObject {
    Q_OBJECT

    static constexpr qint64 DiskBytes = 24 * 1024 * 1024;

    // A project whose text (about 1 MB) cannot fit in the room left, and a
    // master of as many rows.
    static void bigProjectAndMaster() {
        std::vector<QVariantMap> rows;
        for (int i = 1; i <= 3000; ++i)
            rows.push_back({{u("工事ＮＯ"), u("R-1")}, {u("部材コード"), 1}, {u("NO"), i}, {u("階区分コード"), 2},
                            {u("階コード"), 11}, {u("部位コード"), 3}, {u("鉄筋タイプ"), QString(40, QChar(0x7B4B))},
                            {u("数量"), i * 0.25}, {u("単位"), u("t")}});
        std::vector<QVariantMap> sites;
        for (int i = 1; i <= 3000; ++i)
            sites.push_back({{u("番号"), i}, {u("名称"), u("東京都港区芝浦%1丁目").arg(i)}});
        Transaction tx(*G().DbData);
        Schema::insert(*G().DbData, u("工事概要"), {{u("工事ＮＯ"), u("R-1")}, {u("工事名称"), u("本社")}, {u("データ区分"), u("0")}});
        Schema::insertMany(*G().DbData, u("RC階部位材料別"), rows);
        tx.commit();
        Transaction mtx(*G().DbMaster);
        Schema::insertMany(*G().DbMaster, u("建設地ﾏｽﾀ"), sites);
        mtx.commit();
    }

    // The login window as the user meets it, the password typed and Enter.
    static F_物件一覧 *logIn(std::unique_ptr<F_Login> &window) {
        window = std::make_unique<F_Login>();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        QTest::mouseClick(window->T_Login_PWD, Qt::LeftButton);   // leaves the server box
        QTest::keyClicks(window->T_Login_PWD, u("p"));
        QTest::keyClick(window->T_Login_PWD, Qt::Key_Return);
        return window->mainWindow();
    }

    static QStringList workFiles() {
        return QDir(Fdd::workFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
    }

public:
    static void initMain() { ownMounts(); }

private slots:
    void initTestCase() { Drives::setMountTable(QByteArray()); }
    void cleanup() { Modal::setHandler({}); }

    void commandOnFullDisk_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("meanwhile");   // filled to the last byte once the window is up
        QTest::addColumn<QString>("file");     // the end of the path the disk refused
        QTest::addColumn<int>("boxes");        // the load asks for a second disk and ends with its own words
        QTest::newRow("物件FDD保存") << u("mnu_bs") << false << u("/TEMP/DEDAVAZ.CSV」") << 1;
        QTest::newRow("物件FDD保存, filled meanwhile") << u("mnu_bs") << true << u("/TEMP/DEDAVAZ.CSV」") << 1;
        QTest::newRow("ﾏｽﾀｰFDD保存") << u("master_F") << false << u("/TEMP/DEDAVAZ_MST.CSV」") << 1;
        // the load unpacks into memory: the database is what cannot grow
        QTest::newRow("物件FDD読込") << u("mnu_br") << false << u("/Y10_ロメカデータ.db）") << 3;
        QTest::newRow("物件FDD読込, filled meanwhile") << u("mnu_br") << true << u("/Y10_ロメカデータ.db）") << 3;
    }
    void commandOnFullDisk() {
        QFETCH(QString, trigger);
        QFETCH(bool, meanwhile);
        QFETCH(QString, file);
        QFETCH(int, boxes);
        TestEnv env;
        const QString dataHome = env.folder() + u("/data");
        Mounted disk = Mounted::tmpfs(dataHome, DiskBytes);
        QVERIFY2(disk.ok(), qPrintable(disk.why()));
        QTemporaryDir exchange;   // the archive disk is another disk
        env.connect();
        env.addUser(u("A"), u("p"));
        bigProjectAndMaster();
        Settings::set(AppKey, Keys::ExchangeSection, u("Folder1"), exchange.path());
        closeConnections();
        Save_cmbServerName(u("(local)"), {u("(local)")});
        SAVE_USERinfo(u("A"));

        std::unique_ptr<F_Login> login;
        F_物件一覧 *w = logIn(login);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->Spread_A->text(2, 1), u("R-1"));
        w->Spread_A->setActiveCell(2, 1);
        if (trigger == u("mnu_br")) {
            saveProject(*w, exchange.path());   // while there is room
            QCOMPARE(QDir(exchange.path()).entryList(QDir::Files), QStringList{u("本社.001")});
        }
        env.boxes.clear();
        if (!meanwhile) {
            QVERIFY(fillDisk(dataHome, 64 * 1024));
            QVERIFY(QStorageInfo(dataHome).bytesAvailable() < 128 * 1024);
        }

        w->Spread_A->setActiveCell(2, 1);
        bool shown = false;
        if (trigger == u("mnu_br"))
            env.answers.push_back({MsgBox::No, {}});   // no second disk
        Modal::setHandler([&](QDialog &d) {
            shown = true;
            // the command's lock is held: its release may find no room at all
            if (meanwhile)
                QVERIFY(fillDisk(dataHome));
            activate(d);
            if (auto *save = dynamic_cast<F_物件FDD保存 *>(&d)) {
                pick(save->Combo1, exchange.path());
                press(save->Hozon);
            } else if (auto *masters = dynamic_cast<F_マスタFDD保存 *>(&d)) {
                press(masters->Command4);
                pick(masters->Combo1, exchange.path());
                press(masters->Command1);
            } else if (auto *load = dynamic_cast<F_物件FDD読込み *>(&d)) {
                pick(load->Drive1, exchange.path());
                press(load->Close);
            }
            QVERIFY(!d.isVisible());
        });
        w->action(trigger)->trigger();
        Modal::setHandler({});
        QVERIFY(shown);
        // the disk's message, and none after it about the lock
        const QString all = env.texts().join(u(" / "));
        QVERIFY2(env.boxes.size() == boxes, qPrintable(all));
        QVERIFY2(all.contains(file + u("に書き込めません。ディスクの空き容量が足りません。")), qPrintable(all));
        QCOMPARE(workFiles(), QStringList());
        QCOMPARE(lockCount(), 1);   // the login's own row
        QCOMPARE(lockCount(u("\"参照ファイル名\" = ?"), {u("ﾛｸﾞｲﾝ")}), 1);

        // logging out releases the login's row; logging in again works,
        // on the same disk, still nearly full
        env.boxes.clear();
        w->close();
        delete w;
        login.reset();
        QCOMPARE(env.texts(), QStringList());
        w = logIn(login);
        QVERIFY2(w && w->isVisible(), qPrintable(env.texts().join(u(" / "))));
        QCOMPARE(env.texts(), QStringList());
        QCOMPARE(lockCount(), 1);
        w->close();
        delete w;
    }
};

QTEST_MAIN(TstFullDisk)
#include "tst_full_disk.moc"
