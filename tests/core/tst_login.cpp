/*
 * Checks the login from the step function up to the real window, run against a temporary
 * environment that records message boxes and supplies queued answers. Tests of the rules call
 * Login_Steps, Chk_Kengen or updateSchemaAtLogin on an open connection. Tests of the window type,
 * tab and click in F_Login, then look at the boxes, the focus, the settings, the database files
 * and the lock rows. Where such a test needs users or files beforehand, it connects, fills the
 * databases and closes the connections again before the window makes its own. Dialogs opened
 * modally are worked by a handler that must be set before the click that opens them.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_Login.h"
#include "core/F_パスワード設定.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_Login.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Protect.h"
#include "platform/Schema.h"
#include "platform/Settings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

// Login: refusals, first start, first user, rights, the window's steps.
class TstLogin : public QObject {
    Q_OBJECT
    static int lockRows(const QString &user) {
        // The name is bound as a parameter, so Japanese or quoted names need no escaping in the
        // condition.
        return lockCount(QStringLiteral(R"("ユーザー名" = ?)"), {user});
    }
    static QString dbFile(const char *database) {
        // Only builds the path and opens nothing, so a test can use it to show that no database
        // has been made yet.
        return Db::localFolder() + QLatin1Char('/') + QString::fromUtf8(database) + QStringLiteral(".db");
    }
    static QString keyFile() { return Settings::folder() + QStringLiteral("/protect.key"); }
    // A stored password of "sa" whose key file has lost its last byte.
    static void damageKeyFile() {
        // The password has to be stored first: that leaves a key file to cut. QFile::resize fails
        // on a missing file, and the QVERIFY would then end this helper, though not the test that
        // called it.
        Set_SaPwd(QStringLiteral("pw"));
        QVERIFY(QFile::resize(keyFile(), 31));
    }
    // The login window as the user meets it: shown, active, the focus in the
    // server box.
    static void showActive(F_Login &login) {
        login.show();
        login.activateWindow();
        // Key events go to the focus widget, which exists only once the window is active. A failed
        // check here returns from the helper alone; the calling test is marked failed but runs on.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QCOMPARE(QApplication::focusWidget(), login.T_Server_Name);
    }
    // The data database made again on the test server, in `encoding`.
    static void remakeDataDatabase(const char *encoding) {
        // Connects to "postgres" because PostgreSQL refuses to drop the database a session is
        // connected to.
        auto admin = Db::open(TestEnv::pgServer(), QStringLiteral("postgres"), qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
        const QString name = Db::quoted(QString::fromUtf8(Db::DataName));
        // FORCE ends sessions still open on the database; without it one forgotten connection
        // would make the DROP fail.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        // a server made under the C locale makes SQL_ASCII databases
        const bool ascii = qstrcmp(encoding, "SQL_ASCII") == 0;
        // template0 is needed because PostgreSQL accepts an encoding or locale differing from the
        // template's only when copying template0. For "UTF8" the third argument is empty, so the
        // locale is left to the template.
        admin->exec(QStringLiteral("CREATE DATABASE %1 OWNER sa ENCODING '%2' %3 TEMPLATE template0")
                        .arg(name, QString::fromLatin1(encoding), ascii ? QStringLiteral("LC_COLLATE 'C' LC_CTYPE 'C'") : QString()));
    }
private slots:
    // The window offers a title and a close box only, at a size of its own:
    // no minimise, no maximise, no resizing.
    void windowFrame() {
        TestEnv env;
        F_Login w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const Qt::WindowFlags f = w.windowFlags();
        QVERIFY(f & Qt::CustomizeWindowHint);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Equal minimum and maximum sizes are what stop resizing; the window flags only decide the
        // buttons in the title bar.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(w.size(), w.minimumSize());
    }

    // The last two rows keep a lock on the user. "px" together with a lock must give InUse, not
    // BadPassword, which fixes the order of the two checks.
    void refusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("holdsLock");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("right password") << "山田" << "pw" << false << int(LoginOutcome::Ok) << "";
        QTest::newRow("wrong password") << "山田" << "px" << false << int(LoginOutcome::BadPassword) << "ﾊﾟｽﾜｰﾄﾞが異なります";
        // An unknown name gives the same text as a wrong password, so the message does not tell
        // whether the user exists.
        QTest::newRow("unknown user") << "佐藤" << "pw" << false << int(LoginOutcome::BadPassword) << "ﾊﾟｽﾜｰﾄﾞが異なります";
        QTest::newRow("no user chosen") << "" << "" << false << int(LoginOutcome::BadPassword) << "ﾊﾟｽﾜｰﾄﾞが異なります";
        QTest::newRow("user still holds a lock") << "山田" << "pw" << true << int(LoginOutcome::InUse) << "山田は他者が使用中です";
        QTest::newRow("lock checked before password") << "山田" << "px" << true << int(LoginOutcome::InUse) << "山田は他者が使用中です";
    }
    // Only 山田 is registered, so 佐藤 is unknown and the empty name matches nobody. The outcome
    // travels as int because the data column holds an int.
    void refusals() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, holdsLock);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        addUser(QStringLiteral("山田"), QStringLiteral("pw"), true, true);
        // Stands for a session that has not given up its lock; it must be there before the steps
        // run.
        if (holdsLock)
            takeLoginLock(QStringLiteral("山田"));
        const int got = int(Login_Steps(QStringLiteral("(local)"), {QStringLiteral("(local)")}, user, password));
        QCOMPARE(got, outcome);
        if (outcome == int(LoginOutcome::Ok)) {
            QVERIFY(env.boxes.isEmpty());
            // A successful login itself leaves one lock row for the user.
            QCOMPARE(lockRows(user), 1);
        } else {
            QCOMPARE(env.texts(), QStringList{message});
            QCOMPARE(env.boxes.last().icon, MsgBox::Icon::None);
            // A refusal must neither add a lock nor remove the one found: "wrong password" ends
            // with 0 rows, "user still holds a lock" with the same 1 as before.
            QCOMPARE(lockRows(user), holdsLock ? 1 : 0);
        }
        // the user name is remembered, the password never
        QCOMPARE(Settings::get(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user")), user);
        // Looks through the files of the settings folder instead of one known key, so a password
        // written under another name would be found too.
        QDir cfg(Settings::folder());
        for (const QString &f : cfg.entryList(QDir::Files)) {
            QFile file(cfg.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The line end is added so that "pw" is matched only at the end of a line, as a plain
            // value would stand in a settings file. An empty password is left out, since it would
            // match at each line end.
            QVERIFY(password.isEmpty() || !file.readAll().contains(password.toUtf8() + "\n"));
        }
    }

    // A row holding a password in plain text must still log in, and that login replaces the text
    // by a hash. The row is inserted by SQL because it has to contain the plain text.
    void plainPasswordLogsInAndIsHashed() {
        TestEnv env;
        env.connect();
        G().DbMaster->exec(R"(INSERT INTO "ﾛｸﾞｲﾝﾏｽﾀ" ("ユーザー名", "PASSWORD", "権限２") VALUES (?, ?, ?))",
                           {QStringLiteral("旧"), QStringLiteral("abc"), QStringLiteral("1 ")});
        QCOMPARE(Login_Steps(QStringLiteral("(local)"), {}, QStringLiteral("旧"), QStringLiteral("abc")), LoginOutcome::Ok);
        // No WHERE is needed while this is the one row the test has inserted; the second user is
        // added only afterwards.
        const QString stored = G().DbMaster->scalar(R"(SELECT "PASSWORD" FROM "ﾛｸﾞｲﾝﾏｽﾀ")").toString();
        QVERIFY(Protect::isHash(stored));
        QVERIFY(Protect::verifyPassword(QStringLiteral("abc"), stored));
        // Null counts as the empty password
        G().DbMaster->exec(R"(INSERT INTO "ﾛｸﾞｲﾝﾏｽﾀ" ("ユーザー名", "PASSWORD", "権限２") VALUES (?, NULL, ?))",
                           {QStringLiteral("空"), QStringLiteral("  ")});
        QVERIFY(checkPassword(QStringLiteral("空"), QString()));
    }

    // A right is a "1" at a fixed place in the text: the first character answers for "0", the
    // second for "1". In " 1" the leading blank therefore counts; trimming it would turn ﾏｽﾀｰ管理
    // into 物件管理.
    void rights_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("bukken");
        QTest::addColumn<bool>("master");
        QTest::newRow("物件管理 only") << "1                   " << true << false;
        QTest::newRow("ﾏｽﾀｰ管理 only") << " 1                  " << false << true;
        QTest::newRow("both") << "11                  " << true << true;
        QTest::newRow("none") << "                    " << false << false;
        QTest::newRow("null") << QString() << false << false;
    }
    // Chk_Kengen goes by G().LoginUser, so setting that name is enough and no login is run.
    void rights() {
        QFETCH(QString, rights);
        QFETCH(bool, bukken);
        QFETCH(bool, master);
        TestEnv env;
        env.connect();
        // A null QString is bound as a typed null QVariant, so the "null" row stores SQL NULL and
        // not an empty text.
        G().DbMaster->exec(R"(INSERT INTO "ﾛｸﾞｲﾝﾏｽﾀ" ("ユーザー名", "PASSWORD", "権限２") VALUES (?, ?, ?))",
                           {QStringLiteral("u"), QString(), rights.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(rights)});
        G().LoginUser = QStringLiteral("u");
        QCOMPARE(Chk_Kengen(QStringLiteral("0")), bukken);
        QCOMPARE(Chk_Kengen(QStringLiteral("1")), master);
        // Expected false in all rows, even "both": having the two rights does not open a third.
        QCOMPARE(Chk_Kengen(QStringLiteral("2")), false);
        // A name without a row in the table has no rights, whatever the user before it had.
        G().LoginUser = QStringLiteral("nobody");
        QCOMPARE(Chk_Kengen(QStringLiteral("0")), false);
    }

    // Starts from the databases that connecting provides, then makes them look outdated in two
    // ways: one table missing, another present without a primary key. The upkeep must create the
    // first and give the second its key.
    void schemaUpkeepAtLogin() {
        TestEnv env;
        env.connect();
        Db &d = *G().DbData;
        d.exec(R"(DROP TABLE "仕上部位別資料")");
        d.exec(R"(DROP TABLE "見積金額")");
        // Declared without a PRIMARY KEY on purpose; the key found further down can only come from
        // the upkeep.
        d.exec(R"(CREATE TABLE "見積金額" ("工事ＮＯ" TEXT, "データ区分" TEXT, "ＮＯ１" INTEGER, "ＮＯ２" TEXT, "ＮＯ３" TEXT, "単価" NUMERIC, "見積金額" NUMERIC, "ID" INTEGER))");
        updateSchemaAtLogin();
        QVERIFY(d.tableExists(QStringLiteral("仕上部位別資料")));
        // The order of the key columns matters and differs from that of the table: ID is the last
        // column but the second part of the key. The outer parentheses keep the commas of the list
        // from splitting the macro's arguments.
        QCOMPARE(Schema::actualPrimaryKey(d, QStringLiteral("見積金額")),
                 (QStringList{QStringLiteral("工事ＮＯ"), QStringLiteral("ID"), QStringLiteral("データ区分")}));
        // Here 工事NO has half-width letters, while the key above has full-width ＮＯ. They are
        // different column names and must not be made alike.
        QCOMPARE(Schema::actualPrimaryKey(d, QStringLiteral("仕上部位別資料")),
                 (QStringList{QStringLiteral("工事NO"), QStringLiteral("キー"), QStringLiteral("内外区分"), QStringLiteral("部位ｺｰﾄﾞ")}));
    }

    // A person on a fresh machine: empty folder, no settings, no user.
    void firstStartCreatesFirstUserAndLogsIn() {
        TestEnv env;
        // env.connect() is left out, because the databases must come into being through the window
        // itself.
        QVERIFY(!QFile::exists(Db::localFolder()));
        F_Login login;
        login.show();
        QCOMPARE(Settings::get(AppKey, QStringLiteral("Server Name"), QStringLiteral("SelectServer")), QStringLiteral("(local)"));
        // The list already offers "(local)", yet the text stays empty: the user has to choose a
        // server before anything is connected.
        QCOMPARE(login.T_Server_Name->count(), 1);
        QCOMPARE(login.T_Server_Name->currentText(), QString());
        login.T_Server_Name->setEditText(QStringLiteral("(local)"));
        // Called directly in place of moving the focus; leavingServerBoxConnects covers the real
        // focus change. It connects, and on a fresh machine this creates both database files.
        QVERIFY(login.serverLeave());
        QVERIFY(QFile::exists(Db::localFolder() + QStringLiteral("/Y10_ロメカマスター.db")));
        QVERIFY(QFile::exists(Db::localFolder() + QStringLiteral("/Y10_ロメカデータ.db")));
        QCOMPARE(login.T_Login_Name->count(), 0);
        // isVisibleTo asks whether the button would show within its window, so the answer does not
        // depend on the state of the window on screen.
        QVERIFY(login.cmdFirstUser->isVisibleTo(&login));

        // Set before the click, since the dialog is opened and finished inside it. The object name
        // is compared first because the static_cast below is right only for that dialog. A failed
        // check leaves the handler, not the test.
        Modal::setHandler([](QDialog &d) {
            QCOMPARE(d.objectName(), QStringLiteral("F_パスワード設定"));
            auto *p = static_cast<F_パスワード設定 *>(&d);
            // The first user starts with both rights ticked, and the box of the first one cannot
            // be changed.
            QVERIFY(p->ChkKengen1->isChecked() && p->ChkKengen2->isChecked());
            QVERIFY(!p->ChkKengen1->isEnabled());
            p->imtUser->setText(QStringLiteral("管理者"));
            p->imtPwd1->setText(QStringLiteral("secret"));
            p->imtPwd2->setText(QStringLiteral("secret"));
            p->CmdOK->click();
        });
        login.cmdFirstUser->click();
        QCOMPARE(env.lastText(), QStringLiteral("登録しました。"));
        // The new user is already selected, so only the password is left to type.
        QCOMPARE(login.T_Login_Name->currentText(), QStringLiteral("管理者"));
        QVERIFY(!login.cmdFirstUser->isVisibleTo(&login));

        login.T_Login_PWD->setText(QStringLiteral("secret"));
        login.CMD_Click_OK->click();
        // The window stays reachable through this pointer after login, and the test deletes it at
        // the end.
        F_物件一覧 *main = login.mainWindow();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QCOMPARE(G().LoginUser, QStringLiteral("管理者"));
        // The expected number is cast because QCOMPARE wants both sides to be of the same type.
        QCOMPARE(G().KaiKouseiTable.size(), size_t(118));
        QCOMPARE(lockRows(QStringLiteral("管理者")), 1);
        QCOMPARE(main->panel(1)->text(), QStringLiteral("(local)"));
        QCOMPARE(main->panel(2)->text(), QStringLiteral("管理者"));
        QCOMPARE(main->panel(6)->text(), QStringLiteral("F_物件一覧"));
        main->close();
        // The lock lives as long as the main window is open: 1 row after login, 0 after close(). A
        // lock left behind would make the next login end in InUse.
        QCOMPARE(lockRows(QStringLiteral("管理者")), 0);
        delete main;
    }

    // Leaving the server box, by Tab or by a click elsewhere, connects and
    // fills the user list; then the user logs in by keys alone.
    void leavingServerBoxConnects_data() {
        // On a first start the server is typed or picked from the list and no user exists yet. On
        // a next start the settings already name the server and the last user, so leaving the box
        // is enough to connect.
        QTest::addColumn<bool>("byTab");
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<bool>("fromList");
        QTest::newRow("first start, typed, Tab") << true << true << false;
        QTest::newRow("first start, chosen from the list, click") << false << true << true;
        QTest::newRow("next start, Tab") << true << false << false;
        QTest::newRow("next start, click") << false << false << false;
    }
    void leavingServerBoxConnects() {
        QFETCH(bool, byTab);
        QFETCH(bool, firstStart);
        QFETCH(bool, fromList);
        TestEnv env;
        // Builds what an earlier run would have left: two users, the saved server list and the
        // last user. The connections are closed so that the user list can only come from the
        // window connecting by itself.
        if (!firstStart) {
            env.connect();
            addUser(QStringLiteral("佐藤"), QStringLiteral("ps"), true, true);
            addUser(QStringLiteral("山田"), QStringLiteral("pw"), true, true);
            closeConnections();
            Save_cmbServerName(QStringLiteral("(local)"), {QStringLiteral("(local)")});
            SAVE_USERinfo(QStringLiteral("山田"));
        }
        F_Login login;
        showActive(login);
        if (fromList) {
            // opening the list does not leave the box
            login.T_Server_Name->showPopup();
            QVERIFY(login.T_Server_Name->view()->isVisible());
            // The missing master file shows that no connection was tried. It is checked again
            // after Return, since picking an entry must not count as leaving the box either.
            QVERIFY(!QFile::exists(dbFile(Db::MasterName)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!login.T_Server_Name->view()->isVisible());
            QVERIFY(!QFile::exists(dbFile(Db::MasterName)));
            QVERIFY(!login.cmdFirstUser->isVisibleTo(&login));
        } else if (firstStart) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("(local)"));
        }
        QCOMPARE(login.T_Server_Name->currentText(), QStringLiteral("(local)"));
        // Both ways take the focus from the server box: Tab goes to the next field, the click
        // straight to the password.
        if (byTab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else
            QTest::mouseClick(login.T_Login_PWD, Qt::LeftButton);
        QVERIFY(QApplication::focusWidget() != login.T_Server_Name);
        QCOMPARE(env.texts(), QStringList());
        if (firstStart) {
            QCOMPARE(login.T_Login_Name->count(), 0);
            QVERIFY(login.cmdFirstUser->isVisibleTo(&login));
            // Without a user there is nobody to log in; the first user is covered by
            // firstStartCreatesFirstUserAndLogsIn.
            return;
        }
        QCOMPARE(login.T_Login_Name->count(), 2);
        // 佐藤 was added first, so 山田 being selected comes from the remembered user and not from the
        // order of adding.
        QCOMPARE(login.T_Login_Name->currentText(), QStringLiteral("山田"));
        QVERIFY(!login.cmdFirstUser->isVisibleTo(&login));
        // The first Tab stopped at the user box and a second one reaches the password; after the
        // click the focus is there already.
        if (byTab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), login.T_Login_PWD);
        QTest::keyClicks(login.T_Login_PWD, QStringLiteral("pw"));
        // Return in the password box does the same as pressing OK.
        QTest::keyClick(login.T_Login_PWD, Qt::Key_Return);
        QCOMPARE(env.texts(), QStringList());
        F_物件一覧 *main = login.mainWindow();
        QVERIFY(main && main->isVisible());
        QCOMPARE(G().LoginUser, QStringLiteral("山田"));
        main->close();
        delete main;
    }

    // A server box that cannot connect says why, names the file at fault,
    // leaves it as it was and offers no first user.
    void serverBoxSaysWhy_data() {
        // The paths are known only once a test has its environment, so the messages carry marks
        // such as {master}, which the test replaces.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("said");
        QTest::newRow("empty master") << "empty master" << "「{master}」は空です（0 バイト）";
        QTest::newRow("damaged data") << "damaged data" << "「{data}」は壊れています";
        QTest::newRow("read-only data file") << "read-only data" << "「{data}」に書き込めません（読み取り専用）";
        QTest::newRow("read-only folder") << "read-only folder" << "「{folder}」に書き込めません（読み取り専用）";
        QTest::newRow("no server") << "no server" << MsgBox::NoServer;
        QTest::newRow("key file cut short") << "damaged key" << "鍵ファイル「{key}」は壊れています";
        // These rows need a real PostgreSQL server and are added only when one is configured for
        // the tests.
        if (!TestEnv::pgServer().isEmpty()) {
            QTest::newRow("refused password") << "refused password" << "'sa' のﾊﾟｽﾜｰﾄﾞを拒否しました";
            // where varchar(n) counts bytes: refused with how to make it
            QTest::newRow("SQL_ASCII data")
                << "SQL_ASCII data"
                << "データベース「Y10_ロメカデータ」の文字コードが SQL_ASCII のため、日本語の文字数を正しく扱えません。"
                   "サーバーでデータベースを UTF-8 で作成し直してください（CREATE DATABASE \"Y10_ロメカデータ\" OWNER sa "
                   "ENCODING 'UTF8' TEMPLATE template0;）。";
        }
    }

    // Each setup spoils one thing before the window exists, then the server is typed and left by
    // Tab. One critical box must name the cause, the focus must return and the files must keep
    // their size.
    void serverBoxSaysWhy() {
        QFETCH(QString, setup);
        QFETCH(QString, said);
        TestEnv env;
        const QString master = dbFile(Db::MasterName), data = dbFile(Db::DataName), folder = Db::localFolder();
        QString server = QStringLiteral("(local)");
        QVERIFY(QDir().mkpath(folder));
        const bool sqlAscii = setup == QLatin1String("SQL_ASCII data");
        // A failing check returns from the test at once, so the UTF-8 database is restored by a
        // guard; otherwise later tests would meet the SQL_ASCII one.
        const auto utf8Again = qScopeGuard([sqlAscii] {
            if (sqlAscii)
                remakeDataDatabase("UTF8");
        });
        if (sqlAscii) {
            server = TestEnv::pgServer();
            Set_SaPwd(qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
            remakeDataDatabase("SQL_ASCII");
        } else if (setup == QLatin1String("empty master")) {
            QFile f(master);     // a master without users must not invite one
            // Opening for writing creates the file with 0 bytes, which is all this case needs.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("damaged key")) {
            server = QStringLiteral("127.0.0.1:1");
            damageKeyFile();
        } else if (setup != QLatin1String("no server") && setup != QLatin1String("refused password")) {
            // Sound databases are made first and closed, so that a single fault is added to files
            // no longer in use.
            env.connect();
            closeConnections();
            // SQLite may replay a remaining write-ahead log when it next opens the file, which
            // could hide the damage.
            QFile::remove(data + QStringLiteral("-wal"));
            // SQLite pages are a power of two in size, from 512 bytes up, so 3000 bytes end in the
            // middle of a page while the header stays whole. In the folder case the execute bit is
            // kept: without it the files inside could not even be reached.
            if (setup == QLatin1String("damaged data"))
                QVERIFY(QFile::resize(data, 3000));
            else if (setup == QLatin1String("read-only data"))
                QVERIFY(QFile::setPermissions(data, QFile::ReadOwner));
            else
                QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (setup == QLatin1String("no server")) {
            server = QStringLiteral("127.0.0.1:1");
        } else {
            server = TestEnv::pgServer();
            Set_SaPwd(QStringLiteral("not the password"));
        }
        // QFileInfo gives size 0 for a missing file, so the comparison further down also works for
        // setups that create no database.
        const qint64 masterSize = QFileInfo(master).size(), dataSize = QFileInfo(data).size();
        F_Login login;
        showActive(login);
        QTest::keyClicks(QApplication::focusWidget(), server);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Write permission is given back before the checks, because a failing one would return and
        // leave the folder read-only. The results are ignored, as some setups have no data file.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(env.boxes.size(), 1);
        const QString expected = QString(said)
                                     .replace(QStringLiteral("{master}"), master)
                                     .replace(QStringLiteral("{data}"), data)
                                     .replace(QStringLiteral("{folder}"), folder)
                                     .replace(QStringLiteral("{key}"), keyFile());
        QVERIFY2(env.lastText().contains(expected), qPrintable(env.lastText()));
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        // Tab had moved on, so the focus being here again means that the window put it back.
        QCOMPARE(QApplication::focusWidget(), login.T_Server_Name);
        QCOMPARE(login.T_Login_Name->count(), 0);
        QVERIFY(!login.cmdFirstUser->isVisibleTo(&login));
        // An empty master must still have 0 bytes: it is reported, not filled with tables.
        QCOMPARE(QFileInfo(master).size(), masterSize);
        QCOMPARE(QFileInfo(data).size(), dataSize);
        // OK tries again and says it again; nobody gets in
        login.CMD_Click_OK->click();
        // Only the number of boxes is compared, not the text, since the read-only setups have
        // their permissions back by now.
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY(!login.mainWindow());
    }

    void hiddenPromptStoresSaPasswordProtected() {
        TestEnv env;
        F_Login login;
        // A semicolon begins a comment in many settings files, so this password also shows that
        // the value comes back whole.
        env.answers.push_back({MsgBox::Ok, QStringLiteral("pa;ss")});
        login.askSaPassword();
        QVERIFY(env.boxes.last().masked);
        QCOMPARE(env.boxes.last().text, QStringLiteral("'sa'のﾊﾟｽﾜｰﾄﾞを入力して下さい。"));
        QCOMPARE(Get_SaPwd(), QStringLiteral("pa;ss"));
        env.answers.push_back({MsgBox::Ok, QString()});   // empty keeps the stored value
        login.askSaPassword();
        QCOMPARE(Get_SaPwd(), QStringLiteral("pa;ss"));
    }

    // 排他情報ｸﾘｱ pressed with the focus still in the server box checks the
    // server itself: the box's own leaving says nothing first.
    void lockClearingChecksTheServer_data() {
        // A damaged key file gives two boxes in a fixed order, first the key, then the refused
        // server; the other rows give one.
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("damagedKey");
        QTest::addColumn<QStringList>("said");
        const QString refused = QStringLiteral("指定したサーバーは、接続できません。");
        QTest::newRow("unreachable server") << "127.0.0.1:1" << false << QStringList{refused};
        QTest::newRow("key file cut short") << "127.0.0.1:1" << true
                                            << QStringList{QStringLiteral("鍵ファイル「{key}」は壊れています"), refused};
        QTest::newRow("no server") << "" << false << QStringList{QStringLiteral("サーバーが指定されていません。")};
    }
    void lockClearingChecksTheServer() {
        QFETCH(QString, server);
        QFETCH(bool, damagedKey);
        QFETCH(QStringList, said);
        TestEnv env;
        // Done before the window is made, so the fault is there from its start.
        if (damagedKey)
            damageKeyFile();
        F_Login login;
        showActive(login);
        // Empties the box, so that the typed text is all it holds. In the "no server" row nothing
        // is typed and it stays empty.
        login.T_Server_Name->lineEdit()->selectAll();
        QTest::keyClick(login.T_Server_Name, Qt::Key_Delete);
        QTest::keyClicks(login.T_Server_Name, server);
        // A real mouse click and not click(): only the mouse takes the focus from the server box
        // first, which is the path under test.
        QTest::mouseClick(login.cmdExclusive, Qt::LeftButton);
        // The exact number matters: a message from leaving the box would add one more.
        QCOMPARE(env.boxes.size(), said.size());
        for (int i = 0; i < said.size(); ++i) {
            const QString expected = QString(said[i]).replace(QStringLiteral("{key}"), keyFile());
            QVERIFY2(env.boxes[i].text.startsWith(expected), qPrintable(env.boxes[i].text));
            QCOMPARE(env.boxes[i].icon, MsgBox::Icon::Critical);
        }
        QCOMPARE(env.boxes.last().title, QStringLiteral("確認"));
        // After a refusal the box is emptied and has the focus again, ready for another server.
        QCOMPARE(login.T_Server_Name->currentText(), QString());
        QCOMPARE(QApplication::focusWidget(), login.T_Server_Name);
        QVERIFY(login.isVisible());
    }

    // The password of "sa" typed at Ctrl+Alt+S that cannot be kept is said
    // to be lost, naming the file at fault; what was stored stays.
    void hiddenPromptSaysWhatWasNotKept_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("settings file cannot be written") << "settings" << "設定ファイル「{ini}」に書き込めません。";
        QTest::newRow("key file cut short") << "key" << "鍵ファイル「{key}」は壊れています";
    }
    void hiddenPromptSaysWhatWasNotKept() {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        TestEnv env;
        const QString ini = Settings::folder() + QStringLiteral("/QRT3_YV.ini");
        if (damage == QLatin1String("key"))
            damageKeyFile();
        F_Login login;
        showActive(login);
        // Taken in its stored form, so the comparison at the end does not depend on the damaged
        // key file.
        const QString stored = Settings::get(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD"));
        // A folder of the same name takes the place of the file, so it cannot be opened for
        // writing. This waits until the window exists, because the window writes settings on its
        // first start and would report the failure then.
        if (damage == QLatin1String("settings")) {
            QVERIFY(QFile::remove(ini));
            QVERIFY(QDir().mkdir(ini));
        }
        // Drops anything said so far, so that box 0 is the prompt and box 1 the failure.
        env.boxes.clear();
        env.answers.push_back({MsgBox::Ok, QStringLiteral("new")});
        QTest::keyClick(login.T_Server_Name, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY(env.boxes[0].isInput);
        const QString expected = QString(said).replace(QStringLiteral("{ini}"), ini).replace(QStringLiteral("{key}"), keyFile());
        // first that the typed password is not in use, then why
        const QString text = env.boxes[1].text;
        QVERIFY2(text.section(u'\n', 0, 0) == QStringLiteral("入力した 'sa' のﾊﾟｽﾜｰﾄﾞは保存されていません。"), qPrintable(text));
        // Takes all text after the first line break, where the reason begins with the file at
        // fault.
        QVERIFY2(text.section(u'\n', 1).startsWith(expected), qPrintable(text));
        QCOMPARE(env.boxes[1].icon, MsgBox::Icon::Critical);
        // Compared for the key case alone: with "settings" the file holding the old value has been
        // removed.
        if (damage == QLatin1String("key"))
            QCOMPARE(Settings::get(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD")), stored);
        QVERIFY(login.isVisible());
    }

    // A server list and user that cannot be stored at OK are said and
    // nobody is logged in: the main window would open on the server the
    // settings still name.
    void loginSaysSettingsNotKept() {
        TestEnv env;
        env.connect();
        addUser(QStringLiteral("山田"), QStringLiteral("pw"), true, true);
        closeConnections();
        // The folder takes the name of the settings file before the window is made, so its first
        // write fails as well as the one at OK.
        QVERIFY(QDir().mkpath(Settings::folder() + QStringLiteral("/QRT3_YV.ini")));
        const QString said = QStringLiteral("設定ファイル「%1/QRT3_YV.ini」に書き込めません。").arg(Settings::folder());
        F_Login login;
        // the first start's "(local)" could not be written either
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY2(env.lastText().startsWith(said), qPrintable(env.lastText()));
        showActive(login);
        QTest::keyClicks(login.T_Server_Name, QStringLiteral("(local)"));
        QTest::keyClick(login.T_Server_Name, Qt::Key_Tab);
        // Connecting works from the text in the box, so the user list is filled although no
        // settings can be written.
        QCOMPARE(login.T_Login_Name->count(), 1);
        login.T_Login_Name->setCurrentIndex(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), login.T_Login_PWD);
        QTest::keyClicks(login.T_Login_PWD, QStringLiteral("pw"));
        QTest::keyClick(login.T_Login_PWD, Qt::Key_Return);
        // One box from the window's start and one from OK; leaving the server box added none.
        QCOMPARE(env.boxes.size(), 2);
        QVERIFY2(env.lastText().startsWith(said), qPrintable(env.lastText()));
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Critical);
        QVERIFY(!login.mainWindow());
        QVERIFY(login.isVisible());
    }

    // Passwords typed show one "*" for each character.
    void passwordsMaskedWithStars() {
        TestEnv env;
        F_Login login;
        showActive(login);
        login.T_Login_PWD->setFocus();
        QTest::keyClicks(login.T_Login_PWD, QStringLiteral("abc"));
        // text() keeps what was typed and only displayText() is masked; logging in needs the real
        // characters.
        QCOMPARE(login.T_Login_PWD->text(), QStringLiteral("abc"));
        QCOMPARE(login.T_Login_PWD->displayText(), QStringLiteral("***"));
        // OwnPassword is the mode tested because its old password box is to be checked along with
        // the two for the new one.
        F_パスワード設定 dlg(F_パスワード設定::Mode::OwnPassword, nullptr);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        for (QLineEdit *box : {dlg.imtPwdOld, dlg.imtPwd1, dlg.imtPwd2}) {
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("pw1"));
            QCOMPARE(box->displayText(), QStringLiteral("***"));
        }
    }

    // Both users hold a lock, but only M has the second right. A password is asked for even to
    // clear one's own lock, and clearing all locks needs ﾏｽﾀｰ管理 as well.
    void lockClearingNeedsPasswordAndRight() {
        TestEnv env;
        env.connect();
        addUser(QStringLiteral("A"), QStringLiteral("pa"), true, false);
        addUser(QStringLiteral("M"), QStringLiteral("pm"), true, true);
        takeLoginLock(QStringLiteral("A"));
        takeLoginLock(QStringLiteral("M"));
        closeConnections();
        F_Login login;
        login.T_Server_Name->setEditText(QStringLiteral("(local)"));
        QVERIFY(login.serverLeave());
        login.T_Login_Name->setCurrentIndex(login.T_Login_Name->findText(QStringLiteral("A")));
        login.T_Login_PWD->setText(QStringLiteral("wrong"));
        login.cmdExclusive->click();
        QCOMPARE(env.lastText(), QStringLiteral("ﾊﾟｽﾜｰﾄﾞが異なります"));

        // A clears their own lock; clearing everybody's is refused
        login.T_Login_PWD->setText(QStringLiteral("pa"));
        // Captured by reference, so the attempt to clear all locks is made only on the handler's
        // first call.
        int step = 0;
        Modal::setHandler([&](QDialog &d) {
            QCOMPARE(d.objectName(), QStringLiteral("F_排他情報クリア"));
            auto *combo = d.findChild<QComboBox *>(QStringLiteral("cmbLogin"));
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("cmdOK"));
            QCOMPARE(combo->itemText(0), QStringLiteral("全ての排他情報"));
            QCOMPARE(combo->currentText(), QStringLiteral("A"));
            // Entry 0 stands for all users and is refused to A. The dialog stays usable after
            // that, so A's own entry is chosen again and the OK below clears it.
            if (step++ == 0) {
                combo->setCurrentIndex(0);
                ok->click();
                combo->setCurrentIndex(combo->findText(QStringLiteral("A")));
            }
            ok->click();
        });
        login.cmdExclusive->click();
        // Searched among all the texts, because the refusal and the question are followed by the
        // final message.
        QVERIFY(env.texts().contains(QStringLiteral("他のﾕｰｻﾞｰの排他情報のｸﾘｱはﾏｽﾀｰ管理の権限が必要です。")));
        QVERIFY(env.texts().contains(QStringLiteral("ﾛｸﾞｲﾝ [A] の排他情報をｸﾘｱします。よろしいですか？")));
        QCOMPARE(env.lastText(), QStringLiteral("ユーザー名： ｢A」の排他情報をクリアしました。"));
        QVERIFY(!userHasLocks(QStringLiteral("A")));
        // M's lock is still there, so neither the refused attempt nor the clearing of A touched
        // another user.
        QVERIFY(userHasLocks(QStringLiteral("M")));
    }
};

// Supplies a main() with the QApplication that widgets need. The .moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
