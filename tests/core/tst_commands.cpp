/*
 * Builds the real main window against a database prepared by TestEnv, triggers its commands by
 * name and checks what each leaves behind. The first test turns a table of commands into one row
 * per situation. Each row gets its own environment, users and project, and is judged by the
 * messages shown, the window opened, the lock seen while that window was up and the rows left in
 * the tables. The second test compares the names known to the window with those in the registry,
 * in both directions.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_マスタメンテ.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

// The exclusive commands of the main window, run through the registry:
// who may run them, when they are refused, and that no lock outlives them.
class TstCommands : public QObject {
    Q_OBJECT

    enum Situation { NoRight, OtherLoggedIn, LockHeld, Granted };

    // The user's rows in 排他 apart from the login row.
    static int ownLocks(const QString &user) {
        // User A stays logged in throughout a test, so the login row has to be left out. A result
        // of 0 then means that no command lock is left, not that A has no rows.
        return G().DbData->scalar(QStringLiteral(R"(SELECT count(*) FROM "排他" WHERE "ユーザー名" = ? AND "参照ファイル名" <> ?)"),
                                  {user, QStringLiteral("ﾛｸﾞｲﾝ")}).toInt();
    }
    // Expects the user to hold at most one command lock: the query has no ORDER BY, so with two
    // rows either name could come back.
    static QString ownLockName(const QString &user) {
        return G().DbData->scalar(QStringLiteral(R"(SELECT "参照ファイル名" FROM "排他" WHERE "ユーザー名" = ? AND "参照ファイル名" <> ?)"),
                                  {user, QStringLiteral("ﾛｸﾞｲﾝ")}).toString();
    }

private slots:
    void refusals_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("situation");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("window");   // the window shown, or ""
        QTest::addColumn<QString>("lockName"); // the lock held while it runs, or ""

        // An empty field also decides which rows exist. Login_user has no refusal for a missing
        // right, so it gets no such row; Haita_Clear takes no lock, so it gets neither of the two
        // busy rows.
        struct Cmd {
            QString trigger;
            QString noRight;   // the refusal without the right; "" when none is needed
            QString busy;      // the refusal while somebody else works; "" when no lock is taken
            QString lockName;
            QStringList grantedTexts;
            QString window;
        };
        const QString bukkenRight = QStringLiteral("物件管理の権限がありません");
        const QString masterRight = QStringLiteral("ﾏｽﾀｰ管理の権限がありません");
        const QString bukkenBusy = QStringLiteral("物件管理は他者が作業していない時のみ行なえます");
        const QString masterBusy = QStringLiteral("ﾏｽﾀｰ管理は他者が作業していない時のみ行なえます");
        const QString externalBusy = QStringLiteral("外部入出力は他者が作業していない時のみ行なえます");
        std::vector<Cmd> cmds = {
            {QStringLiteral("mnu_bc"), bukkenRight, bukkenBusy, QStringLiteral("物件管理"), {}, QStringLiteral("F_複写")},
            {QStringLiteral("mnu_bm"), bukkenRight, bukkenBusy, QStringLiteral("物件管理"), {}, QStringLiteral("F_工事NO変更")},
            {QStringLiteral("mnu_bd"), bukkenRight, bukkenBusy, QStringLiteral("物件管理"),
             {QStringLiteral("本社ビルを削除しますか？")}, {}},
            {QStringLiteral("KOJI_KINGAKU"), masterRight, masterBusy, QStringLiteral("ﾏｽﾀｰ管理"), {}, QStringLiteral("F_マスタメンテ2")},
            {QStringLiteral("KOJI_GAIYO_MNT"), masterRight, masterBusy, QStringLiteral("ﾏｽﾀｰ管理"), {},
             QStringLiteral("F_工事概要マスタ")},
            {QStringLiteral("Login_user"), {}, externalBusy, QStringLiteral("外部入出力"), {}, QStringLiteral("F_ログインマスタ")},
            {QStringLiteral("Haita_Clear"), masterRight, {}, {}, {QStringLiteral("排他情報をｸﾘｱします。よろしいですか？")}, {}},
        };
        // These masters come from the program's own table, so a new entry there is tested without
        // a change here. All of them are expected to share one right, one lock and one window.
        for (const CodeNameMaster &m : codeNameMasters())
            cmds.push_back({QString::fromUtf8(m.menu), masterRight, masterBusy, QStringLiteral("ﾏｽﾀｰ管理"), {},
                            QStringLiteral("F_マスタメンテ")});

        // mnu_bc yields four rows, Login_user three and Haita_Clear two. The three refusal rows
        // expect one message, no window and no lock.
        for (const Cmd &c : cmds) {
            const QByteArray t = c.trigger.toUtf8();
            if (!c.noRight.isEmpty())
                QTest::newRow(t + " no right") << c.trigger << int(NoRight) << QStringList{c.noRight} << QString() << QString();
            if (!c.busy.isEmpty()) {
                QTest::newRow(t + " other user logged in")
                    << c.trigger << int(OtherLoggedIn) << QStringList{c.busy} << QString() << QString();
                QTest::newRow(t + " lock held") << c.trigger << int(LockHeld) << QStringList{c.busy} << QString() << QString();
            }
            QTest::newRow(t + " granted") << c.trigger << int(Granted) << c.grantedTexts << c.window << c.lockName;
        }
    }

    void refusals() {
        QFETCH(QString, trigger);
        QFETCH(int, situation);
        QFETCH(QStringList, texts);
        QFETCH(QString, window);
        QFETCH(QString, lockName);

        TestEnv env;
        env.connect();
        // A gets both rights or neither, so the rows do not show which of the two a command asks
        // for; the expected refusal text does.
        const bool rights = situation != NoRight;
        addUser(QStringLiteral("A"), QStringLiteral("pa"), rights, rights);
        addUser(QStringLiteral("B"), QStringLiteral("pb"), true, true);
        G().LoginUser = QStringLiteral("A");
        QVERIFY(takeLoginLock(QStringLiteral("A")));
        // The question expected from mnu_bd contains this name, and the count at the end of the
        // test expects exactly this one record.
        Schema::insert(dbData(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("P1")}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), QStringLiteral("本社ビル")}});
        F_物件一覧 w(QStringLiteral("A"));
        w.Spread_A->setActiveCell(2, 1);
        if (situation == OtherLoggedIn)
            QVERIFY(takeLoginLock(QStringLiteral("B")));
        if (situation == LockHeld) {
            // B got the exclusive lock this command takes before A logged in
            const Command *c = Commands::find(trigger);
            // Stops the test here on an unknown trigger, because the next line reads the lock from
            // c.
            QVERIFY(c);
            // If B did not get the lock, the failure shows below: the expected refusal text would
            // be missing.
            requestLock(dbData(), QStringLiteral("B"), c->lock, QStringLiteral("0"), QStringLiteral("unchecked"));
        }
        // Declining matters for mnu_bd and Haita_Clear, which ask before acting. It lets their
        // granted rows reach the question while the project stays in the table.
        env.answers = {MsgBox::Response{MsgBox::No, {}}};   // a confirmation is declined

        QString shown, heldWhileShown;
        // Called while the command is still busy with its dialog, the one moment at which its lock
        // can be observed; after run() returns the lock must be gone.
        Modal::setHandler([&](QDialog &d) {
            shown = d.objectName();
            heldWhileShown = ownLockName(QStringLiteral("A"));
        });
        // True is expected for refused commands too, so the return value does not tell a refusal
        // from a grant. The texts and the window do.
        QVERIFY(Commands::run(trigger, w));
        // The handler captures local variables by reference, so it must not stay installed after
        // they are gone.
        Modal::setHandler({});

        // Compares the whole list, so an additional message fails the test as well as a missing
        // one.
        QCOMPARE(env.texts(), texts);
        QCOMPARE(shown, window);
        // Without a window the handler never ran and nothing was recorded. The granted mnu_bd row
        // names the lock 物件管理 but opens no window, so an empty text is expected there.
        QCOMPARE(heldWhileShown, window.isEmpty() ? QString() : lockName);
        QCOMPARE(ownLocks(QStringLiteral("A")), 0);   // released, whatever happened
        // Holds for the granted delete as well, since its question was answered with No.
        QCOMPARE(G().DbData->scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要")")).toInt(), 1);
    }

    // Every menu item and button of the main window that has an action runs
    // a registered command (a button the same one as its menu item), and
    // every registered trigger is an item or button of the main window,
    // wired once.
    void wiring() {
        struct Trigger {
            const char *name;
            const char *sameAs = nullptr;   // the menu item a button runs as
        };
        // An entry with one name leaves sameAs null and is only looked up in the registry and the
        // window. {"Command13", "Print"} must in addition lead to the very command that Print
        // leads to.
        static const Trigger triggers[] = {
            {"menuNew"}, {"menuOpen"}, {"menuEnd"}, {"mnu_bc"}, {"mnu_bd"}, {"mnu_bs"}, {"mnu_br"}, {"mnu_bm"},
            {"Kensetuti"}, {"Hattyusya_Kubun"}, {"Hattyusya"}, {"Sekkeisya"}, {"Sikosya"}, {"Tantosya"}, {"Yoto"},
            {"Kozo"}, {"Sikiti"}, {"Kiso"}, {"Kuikoho"}, {"Yamadome"}, {"Tisitu"}, {"KOJI_KINGAKU"}, {"KOJI_GAIYO_MNT"},
            {"master_F"}, {"master_r"}, {"OutIn_R_2"}, {"OutIn_R_3"}, {"OutIn_R_35"}, {"OutIn_R_4"}, {"OutIn_R_5"},
            {"OutIn_u_2"}, {"OutIn_f_2"}, {"OutIn_f_3"}, {"OutIn_f_35"}, {"OutIn_f_4"}, {"OutIn_C_2"}, {"OutIn_C_3"},
            {"In_Veridan_Txt"}, {"menu_ment_GAIYO"}, {"menu_ment_BOWLING"}, {"menu_ment_KUTAI"}, {"Hyouji_Siage"},
            {"menu_ment_MITUMORI"}, {"menuKojiMNT"}, {"menuKojiMNT2"}, {"ALL"}, {"Hikaku_hyo_1"}, {"Hikaku_hyo_2"},
            {"Hikaku_hyo_3"}, {"Print"}, {"Login_user"}, {"Haita_Clear"}, {"Version"},
            {"Command13", "Print"}, {"Command2", "menuKojiMNT"}, {"Command1", "menuKojiMNT2"}, {"Command3", "menuOpen"},
            {"Command4", "Hikaku_hyo_1"}, {"Command6", "Hikaku_hyo_2"}, {"Command5", "Hikaku_hyo_3"}, {"Command7"},
            {"Command8", "menu_ment_BOWLING"}, {"Command9", "menu_ment_KUTAI"}, {"Command10", "menu_ment_MITUMORI"},
            {"Command11", "ALL"}, {"Command12", "Hyouji_Siage"}};
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("p"));
        F_物件一覧 w(QStringLiteral("A"));
        for (const Trigger &t : triggers) {
            const QString name = QString::fromUtf8(t.name);
            const Command *c = Commands::find(name);
            QVERIFY2(c, qPrintable(name + QStringLiteral(": no command registered")));
            // Compares addresses: the button and the menu item must share one registered object,
            // and a second command that does the same would fail.
            if (t.sameAs)
                QVERIFY2(c == Commands::find(QString::fromUtf8(t.sameAs)), t.name);
            QAction *a = w.action(name);
            QPushButton *b = w.button(name);
            QVERIFY2(a || b, qPrintable(name + QStringLiteral(": not in the main window")));
            // A name may belong to a menu item or to a button. Where an item exists its state
            // decides, and the button is looked at only when there is none.
            QVERIFY2(a ? a->isEnabled() : b->isEnabled(), qPrintable(name + QStringLiteral(": disabled")));
        }

        // Shared by all commands, so it catches a name listed by two commands as well as one
        // listed twice by the same command.
        QSet<QString> seen;   // a trigger wired twice would run twice
        for (const Command &c : Commands::all()) {
            // A command without triggers would pass the inner loop unnoticed.
            QVERIFY(!c.triggers.isEmpty());
            for (const QString &t : c.triggers) {
                QVERIFY2(w.action(t) || w.button(t), qPrintable(t + QStringLiteral(": registered, not in the main window")));
                QVERIFY2(!seen.contains(t), qPrintable(t + QStringLiteral(" registered twice")));
                seen.insert(t);
            }
        }
    }
};

QTEST_MAIN(TstCommands)
#include "tst_commands.moc"
