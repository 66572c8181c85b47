/*
 * Drives the main window as one user while a second user's change lands in the same database, then
 * checks what the window did about it. A test gets its window from jirosList, installs a Modal
 * handler that works any dialog that opens, and clicks a button on the project list. tarosChange
 * runs either before that click, which makes the list stale, or inside the handler, which makes an
 * open sheet stale. Afterwards the tests compare message texts, the list, the stored rows and the
 * lock count. The handler has to be in place before the click, because the dialog is worked from
 * within it.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "core/RecordSheets.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// A project another user deleted or renumbered while this user's list still
// shows it, or whose number another user then gave to a new project: its
// sheets neither open nor write it back, nor write into the new one. Two
// users on one database: taro changes the register, jiro works from the
// main window.
class TstGoneProjects : public QObject {
    Q_OBJECT


    // Rows of `no` in every table of the project set.
    static int rowsOf(const QString &no) {
        int n = 0;
        for (const ProjectTable &t : projectTablesCopyOrder()) {
            // The condition is built anew for each table, and the number is bound as a parameter;
            // only the quoted table name and the condition go into the SQL text.
            const Schema::Condition same = Schema::sameKojiNo(t.name, no);
            n += data().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(t.name), same.sql),
                               {same.value}).toInt();
        }
        return n;
    }
    // Reads column 2 from row 1 down and stops at the first empty cell, so the result is the
    // unbroken run of numbers at the top, not maxRows() entries.
    static QStringList listed(Spread *s) {
        QStringList out;
        for (int r = 1; r <= s->maxRows() && !s->text(2, r).isEmpty(); ++r)
            out << s->text(2, r);
        return out;
    }
    static int locks() { return lockCount(); }

    // Both users, projects 1001 and 1002, jiro logged in at the main window.
    static F_物件一覧 *jirosList(TestEnv &env, bool postgres) {
        // Returns nullptr when the login lock is refused, or when the window does not become
        // active with exactly 1001 and 1002 listed. Callers check for that, and they own the
        // window that is returned.
        env.connect(postgres);
        env.addUser(QStringLiteral("taro"), QStringLiteral("pt"));
        env.addUser(QStringLiteral("jiro"), QStringLiteral("pj"));
        RecordFixtures::seedAmountTree();
        RecordFixtures::registerProject(QStringLiteral("1001"), QStringLiteral("第一ビル"));
        RecordFixtures::registerProject(QStringLiteral("1002"), QStringLiteral("第二ビル"));
        // This lock stays held during the test and is the one that the final locks() == 1 checks
        // count.
        if (!takeLoginLock(QStringLiteral("jiro")))
            return nullptr;
        // Has to be set before the window is constructed, since the window goes by these settings
        // and not by the connection env has made.
        if (postgres)   // the main window connects to the server its settings name
            Settings::set(AppKey, QStringLiteral("Server Name"), QStringLiteral("Select Server"), TestEnv::pgServer());
        auto *w = new F_物件一覧(QStringLiteral("jiro"));
        w->show();
        QApplication::setActiveWindow(w);
        // The list check also fixes the row order: the tests pick 1001 simply by activating column
        // 2, row 1.
        if (!QTest::qWaitForWindowActive(w) || listed(w->Spread_A) != QStringList{"1001", "1002"}) {
            delete w;
            return nullptr;
        }
        return w;
    }
    // Passed through the test data as an int column and cast back with Change(change).
    enum Change { Deleted, Renumbered, Reused };
    static const char *changeName(Change c) { return c == Deleted ? "deleted" : c == Renumbered ? "renumbered" : "reused"; }
    // taro, at another workstation with the locks cleared, deletes or
    // renumbers 1001, or renumbers it and makes a new 1001.
    static void tarosChange(Change c) {
        // Both users share one process, so taro is played by swapping LoginUser for the duration
        // of the calls. jiro's name is copied first and put back at the end, because in
        // saveRefused his open sheet carries on right after this returns.
        AppState &g = G();
        const QString jiro = g.LoginUser;
        g.LoginUser = QStringLiteral("taro");
        if (c == Deleted) {
            deleteProject(data(), QStringLiteral("1001"));
        } else {
            // Renumbering comes first because it frees 1001. With Reused the old project is then
            // 1009, while 1001 is a different project under another name.
            renumberProject(data(), QStringLiteral("1001"), QStringLiteral("1009"));
            if (c == Reused)
                RecordFixtures::registerProject(QStringLiteral("1001"), QStringLiteral("再利用"));
        }
        g.LoginUser = jiro;
    }
    // Every row of a project, table by table, as stored.
    static QStringList everyRow(const QString &no) {
        // A row becomes "table:value|value|...", and the list is sorted so that two snapshots
        // compare equal whatever order the database returns rows in. Unlike rowsOf, this also
        // notices a changed value when the row count stays the same.
        QStringList out;
        for (const ProjectTable &t : projectTablesCopyOrder()) {
            const Schema::Condition same = Schema::sameKojiNo(t.name, no);
            Db::Rows r = data().query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Db::quoted(t.name), same.sql), {same.value});
            while (r.next()) {
                QStringList values;
                for (int i = 0; i < r.fieldCount(); ++i)
                    values << r.value(i).toString();
                out << t.name + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        out.sort();
        return out;
    }
    // Carries the old name even when 1001 has been reused: the user is told about the project his
    // list showed, not the one that now has the number.
    static QString goneText() { return projectGoneText(QStringLiteral("1001"), QStringLiteral("第一ビル")); }
    static void click(F_物件一覧 &w, const QString &trigger) {
        QPushButton *b = w.button(trigger);
        // On failure this returns from click alone; the calling test goes on to its own checks.
        QVERIFY2(b, qPrintable(trigger));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Calls rows twice, first with an empty suffix and then with " pg", so the row names stay
    // distinct: "概要 deleted" and "概要 deleted pg".
    static void engines(const std::function<void(const QString &, bool)> &rows) {
        for (const bool postgres : {false, true})
            rows(QString::fromLatin1(postgres ? " pg" : ""), postgres);
    }

private slots:
    // Also runs after a test that a failed check ended early, so a handler holding references to
    // that test's locals is not left installed for the next row.
    void cleanup() {
        Modal::setHandler({});
        RecordFixtures::unloadSheets();
    }

    // Opening any sheet of 1001 "第一ビル" from the stale list: told, list
    // read again, no sheet, no row written (nor into a new 1001), no lock
    // left behind.
    void openingRefused_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("change");
        static const char *const triggers[][2] = {{"概要", "Command3"},     {"ﾎﾞｰﾘﾝｸﾞ", "Command8"}, {"躯体数量", "Command9"},
                                                  {"仕上数量", "Command12"}, {"工事金額", "Command10"}};
        // Five buttons, three changes and two engines give 30 rows.
        engines([](const QString &engine, bool postgres) {
            for (const auto &t : triggers)
                for (const Change c : {Deleted, Renumbered, Reused})
                    QTest::addRow("%s %s%s", t[0], changeName(c), qPrintable(engine)) << postgres << QString::fromLatin1(t[1])
                                                                                       << int(c);
        });
    }
    void openingRefused() {
        QFETCH(bool, postgres);
        QFETCH(QString, trigger);
        QFETCH(int, change);
        if (postgres && TestEnv::pgServer().isEmpty())
            QSKIP("QRTYV_TEST_PG is not set");
        TestEnv env;
        // Declared after env, so the window is destroyed before the environment it runs in.
        std::unique_ptr<F_物件一覧> w(jirosList(env, postgres));
        QVERIFY(w);
        tarosChange(Change(change));
        // Both snapshots are taken after taro's change and before the click, so a later difference
        // can only come from jiro's side. For Deleted and Renumbered the 1001 snapshot is expected
        // to be empty; for Reused it holds the new project.
        const int before = rowsOf(QStringLiteral("1009"));
        const QStringList reused = everyRow(QStringLiteral("1001"));
        QStringList shown;
        // Not expected to run here. If a sheet does open, its name is recorded and it is left
        // again, so the test fails on the comparison below instead of waiting in the dialog.
        Modal::setHandler([&](QDialog &d) {
            shown << d.objectName();
            if (auto *back = d.findChild<QAction *>(QStringLiteral("menu_back")))
                back->trigger();   // leaving as a user would: the sheet's save
        });
        w->Spread_A->setActiveCell(2, 1);
        click(*w, trigger);
        Modal::setHandler({});
        RecordFixtures::flushDeletes();
        QCOMPARE(shown, QStringList());
        QCOMPARE(env.texts(), QStringList{goneText()});
        QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Exclamation);
        const QStringList now = change == Deleted ? QStringList{"1002"}
                                : change == Renumbered ? QStringList{"1002", "1009"} : QStringList{"1001", "1002", "1009"};
        QCOMPARE(listed(w->Spread_A), now);
        QCOMPARE(everyRow(QStringLiteral("1001")), reused);
        QCOMPARE(rowsOf(QStringLiteral("1009")), before);
        QCOMPARE(locks(), 1);   // jiro's login alone
        QVERIFY(!RecordSheets::visitInProgress());
    }

    // A sheet open while taro deletes its project, or renumbers it and
    // makes a new 1001: leaving it says so and writes nothing, so a later
    // new 1001 starts empty and a new 1001 made meanwhile keeps its rows.
    void saveRefused_data() {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("change");
        static const char *const triggers[][2] = {
            {"概要", "Command3"}, {"ﾎﾞｰﾘﾝｸﾞ", "Command8"}, {"躯体数量", "Command9"}, {"工事金額", "Command10"}};
        // Four buttons, two changes and two engines give 16 rows.
        engines([](const QString &engine, bool postgres) {
            for (const auto &t : triggers)
                for (const Change c : {Deleted, Reused})
                    QTest::addRow("%s %s%s", t[0], changeName(c), qPrintable(engine)) << postgres << QString::fromLatin1(t[1])
                                                                                       << int(c);
        });
    }
    void saveRefused() {
        QFETCH(bool, postgres);
        QFETCH(QString, trigger);
        QFETCH(int, change);
        if (postgres && TestEnv::pgServer().isEmpty())
            QSKIP("QRTYV_TEST_PG is not set");
        TestEnv env;
        std::unique_ptr<F_物件一覧> w(jirosList(env, postgres));
        QVERIFY(w);
        QString shown;
        QStringList reused;
        Modal::setHandler([&](QDialog &d) {
            shown = d.objectName();
            QApplication::setActiveWindow(&d);
            // A failure here returns from the handler only; the checks after the click still run.
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // The sheet is already open at this point, so it is the save, not the opening, that
            // meets the change. The snapshot follows at once, before any key is typed, so anything
            // written on leaving shows up as a difference.
            tarosChange(Change(change));
            reused = everyRow(QStringLiteral("1001"));
            if (auto *grid = d.findChild<Spread *>(QStringLiteral("Spread_A")))
                grid->setFocus();
            else
                d.findChild<QWidget *>(QStringLiteral("T_002"))->setFocus();   // 工事名称
            // The cast relies on the grid having been given focus just above.
            if (shown == QStringLiteral("F_Gaiyo_Bowling"))
                static_cast<Spread *>(QApplication::focusWidget())->setActiveCell(2, 2);
            // Gives the sheet an edit to save; Return ends the entry before the sheet is left.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("777000"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            d.findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        });
        w->Spread_A->setActiveCell(2, 1);
        click(*w, trigger);
        Modal::setHandler({});
        RecordFixtures::flushDeletes();
        QVERIFY(!shown.isEmpty());
        QVERIFY(!RecordSheets::visitInProgress());
        const QStringList texts = env.texts();
        // Exactly two messages in this order: the project is gone, then the question whether to
        // quit without saving. Only the end of the first text is compared, so words may stand
        // before the notice.
        QVERIFY2(texts.size() == 2, qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts[0].endsWith(goneText()), qPrintable(texts[0]));
        QCOMPARE(texts[1], QStringLiteral("保存しないで終了しますか？"));
        QCOMPARE(everyRow(QStringLiteral("1001")), reused);
        // In the Reused case the single row is the one registerProject gave the new 1001; a second
        // would have come from the stale sheet.
        QCOMPARE(rowsOf(QStringLiteral("1001")), change == Deleted ? 0 : 1);
        QCOMPARE(listed(w->Spread_A), change == Deleted ? QStringList{"1002"} : (QStringList{"1001", "1002", "1009"}));
        QCOMPARE(locks(), 1);
    }

    // The project renamed on its own overview: the family's later saves
    // know it by the new name and write as before.
    void renamedOnItsOverview_data() { engineRows(); }
    void renamedOnItsOverview() {
        QFETCH(bool, postgres);
        TestEnv env;
        std::unique_ptr<F_物件一覧> w(jirosList(env, postgres));
        QVERIFY(w);
        QStringList shown;
        // Runs once for each dialog. The overview branch renames the project and opens the amounts
        // sheet with Command5, then returns, since the grid steps below belong to that second
        // sheet.
        Modal::setHandler([&](QDialog &d) {
            shown << d.objectName();
            QApplication::setActiveWindow(&d);
            QVERIFY(QTest::qWaitForWindowActive(&d));
            if (d.objectName() == QStringLiteral("F_工事概要")) {
                QWidget *name = d.findChild<QWidget *>(QStringLiteral("T_002"));
                name->setFocus();
                // Selects the old name so that the typing replaces it; otherwise the stored name
                // could not equal "Renamed" exactly. Tab then leaves the field before the button
                // is clicked.
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(name, QStringLiteral("Renamed"));
                QTest::keyClick(name, Qt::Key_Tab);
                QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Command5")), Qt::LeftButton);   // 工事金額
                return;
            }
            auto *grid = d.findChild<Spread *>(QStringLiteral("Spread_A"));
            grid->setFocus();
            grid->setActiveCell(5, 5);   // ｺﾝｸﾘｰﾄ
            typeKeys(QStringLiteral("777000"));
            pressKey(Qt::Key_Return);
            d.findChild<QAction *>(QStringLiteral("menu_back"))->trigger();
        });
        w->Spread_A->setActiveCell(2, 1);
        click(*w, QStringLiteral("Command3"));
        Modal::setHandler({});
        RecordFixtures::flushDeletes();
        QCOMPARE(shown, (QStringList{"F_工事概要", "F_見積金額"}));
        // No message at all: the new name must not make the project look gone to the amounts
        // sheet, although the list was read under the old one.
        QCOMPARE(env.texts(), QStringList());
        QCOMPARE(storedName(QStringLiteral("1001")), QStringLiteral("Renamed"));
        // The amount typed at column 5, row 5 is expected in the record with ID 30 of project
        // 1001, which shows that the later save did reach the database.
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT "見積金額" FROM "見積金額" WHERE "工事ＮＯ" = ? AND "ID" = 30)"),
                               {QStringLiteral("1001")}).toDouble(), 777000.0);
        QCOMPARE(locks(), 1);
    }
};

// Supplies main() with the QApplication that the widgets need. The .moc include is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstGoneProjects)
#include "tst_gone_projects.moc"
