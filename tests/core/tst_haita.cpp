/*
 * Calls the lock functions directly and checks three things after them: the result code, the
 * message box and the rows of 排他. Set_Haita and Reset_Haita act for the user in G().LoginUser, so
 * a test sets that first and changes it to act as somebody else. Set_Haita leaves its answer in
 * G().HaitaResult: 0 for granted, 1 when another user holds the project, 2 when another user is
 * present at all. The concurrent test uses requestLock instead, which takes the connection and
 * user as arguments and returns its result, so its threads need not share that state.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"

#include <QtTest>
#include <atomic>
#include <thread>

// Exclusive locks: who is refused with what, what is released, and that
// simultaneous requests cannot both be granted.
class TstHaita : public QObject {
    Q_OBJECT
    static void addRow(const QString &user, const QString &no, const QString &kind, int shori) {
        // Writes the row without asking for the lock, so another user's rows can be set up without
        // changing LoginUser.
        G().DbData->exec(R"(INSERT INTO "排他" ("ユーザー名", "工事NO", "参照ファイル名", "処理番号") VALUES (?, ?, ?, ?))",
                         {user, no, kind, shori});
    }
    // The condition is appended as it stands and must begin with a space; its values are bound
    // through p.
    static int rows(const QString &where = QString(), const QVariantList &p = {}) {
        return G().DbData->scalar(QStringLiteral(R"(SELECT count(*) FROM "排他")") + where, p).toInt();
    }
private slots:
    void refusals_data() {
        QTest::addColumn<QString>("held");        // what user B holds: "", "login", "P1", "P2"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("no");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        const QString busy = QStringLiteral("は他者がﾒﾝﾃﾅﾝｽ中です");
        QTest::newRow("project, same project held") << "P1" << 1 << "P1" << 1 << ("P1" + busy);
        // B's row is for F_工事概要, yet A is refused for kinds 2 and 7 too: the project number
        // decides, not the sheet.
        QTest::newRow("boring, same project held") << "P1" << 2 << "P1" << 1 << ("P1" + busy);
        QTest::newRow("finishing, same project held") << "P1" << 7 << "P1" << 1 << ("P1" + busy);
        QTest::newRow("project, other project held") << "P2" << 3 << "P1" << 0 << "";
        // A login row carries no project number, so it blocks no project, while the same row
        // refuses kinds 5, 6, 10, 11 and 12.
        QTest::newRow("project, other user only logged in") << "login" << 4 << "P1" << 0 << "";
        QTest::newRow("rate template, other logged in") << "login" << 5 << "0" << 2 << "躯体歩掛の概算入力は他者が作業していない時のみ行なえます";
        QTest::newRow("unit price, other logged in") << "login" << 6 << "0" << 2 << "単位単価の概算入力は他者が作業していない時のみ行なえます";
        QTest::newRow("management, other logged in") << "login" << 10 << "0" << 2 << "物件管理は他者が作業していない時のみ行なえます";
        QTest::newRow("masters, other logged in") << "login" << 11 << "0" << 2 << "ﾏｽﾀｰ管理は他者が作業していない時のみ行なえます";
        QTest::newRow("in/out, other logged in") << "login" << 12 << "0" << 2 << "外部入出力は他者が作業していない時のみ行なえます";
        // B has no login row here; the project row alone is enough for a refusal.
        QTest::newRow("management, other edits a project") << "P1" << 10 << "0" << 2 << "物件管理は他者が作業していない時のみ行なえます";
        QTest::newRow("management, nobody else") << "" << 10 << "0" << 0 << "";
        QTest::newRow("unknown kind writes nothing") << "" << 8 << "0" << 0 << "";
    }
    void refusals() {
        QFETCH(QString, held);
        QFETCH(int, kind);
        QFETCH(QString, no);
        QFETCH(int, result);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        G().LoginUser = QStringLiteral("A");
        // A's own login row stands in every case, so each granted row also shows that it does not
        // count as somebody else.
        addRow(QStringLiteral("A"), QString(), QStringLiteral("ﾛｸﾞｲﾝ"), 0);
        if (held == QLatin1String("login"))
            addRow(QStringLiteral("B"), QString(), QStringLiteral("ﾛｸﾞｲﾝ"), 0);
        else if (!held.isEmpty())
            addRow(QStringLiteral("B"), held, QStringLiteral("F_工事概要"), 1);
        // Taken after the setup rows. With B on P2 it is 2, and A's granted request for P1 must
        // make it 3.
        const int before = rows();
        Set_Haita(kind, no, QString());
        QCOMPARE(int(G().HaitaResult), result);
        if (result == 0) {
            QVERIFY(env.boxes.isEmpty());
            QCOMPARE(rows(), kind == 8 ? before : before + 1);
        } else {
            QCOMPARE(env.boxes.size(), 1);
            QCOMPARE(env.lastText(), message);
            QCOMPARE(env.boxes.last().icon, MsgBox::Icon::Exclamation);
            // A refused request must leave no row behind, or it would block others in turn.
            QCOMPARE(rows(), before);
        }
    }

    void ownRowsNeverBlockAndReleaseIsPerProject() {
        TestEnv env;
        env.connect();
        G().LoginUser = QStringLiteral("A");
        Set_Haita(0, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("A"));
        Set_Haita(1, QStringLiteral("P1"), QString());
        Set_Haita(3, QStringLiteral("P1"), QString());   // a second sheet of the same project
        Set_Haita(1, QStringLiteral("P2"), QString());
        Set_Haita(10, QStringLiteral("0"), QString());
        Set_Haita(11, QStringLiteral("0"), QString());
        // Holds only the answer to the last call. That the earlier five were granted too is shown
        // by the six rows counted next.
        QCOMPARE(int(G().HaitaResult), 0);
        QCOMPARE(rows(), 6);
        // Kinds 1 and 3 both store 処理番号 1, so that column does not tell the two sheets apart.
        QCOMPARE(rows(R"( WHERE "工事NO" = ? AND "処理番号" = 1)", {QStringLiteral("P1")}), 2);
        // Reset_Haita is not given the project; it takes it from here. Both P1 rows go and four
        // remain: login, P2 and the two exclusive locks.
        G().Cur_KojiNO = QStringLiteral("P1");
        Reset_Haita(QStringLiteral("1"), true, QString());
        QCOMPARE(rows(R"( WHERE "工事NO" = ?)", {QStringLiteral("P1")}), 0);
        Reset_Haita(QStringLiteral("0"), true, QString());   // every exclusive lock at once
        QCOMPARE(rows(), 2);                                   // login and P2 remain
        // With "0" as the last argument the login row is released, and the P2 row still stays.
        Reset_Haita(QStringLiteral("0"), true, QStringLiteral("0"));
        QCOMPARE(rows(), 1);
        QCOMPARE(rows(R"( WHERE "工事NO" = ?)", {QStringLiteral("P2")}), 1);
    }

    void twoUsersOneProject() {
        TestEnv env;
        env.connect();
        G().LoginUser = QStringLiteral("A");
        Set_Haita(1, QStringLiteral("P1"), QString());
        QCOMPARE(int(G().HaitaResult), 0);
        G().LoginUser = QStringLiteral("B");
        Set_Haita(1, QStringLiteral("P2"), QString());
        QCOMPARE(int(G().HaitaResult), 0);
        // A different kind from A's, still refused, because A's row names P1.
        Set_Haita(2, QStringLiteral("P1"), QString());
        QCOMPARE(int(G().HaitaResult), 1);
        QCOMPARE(env.lastText(), QStringLiteral("P1は他者がﾒﾝﾃﾅﾝｽ中です"));
    }

    void loginLockAndClearing() {
        TestEnv env;
        env.connect();
        QVERIFY(takeLoginLock(QStringLiteral("A")));
        // The login lock is the exception to the rule that a user's own rows do not block: a
        // second login under the same name is refused.
        QVERIFY(!takeLoginLock(QStringLiteral("A")));
        QVERIFY(takeLoginLock(QStringLiteral("B")));
        G().LoginUser = QStringLiteral("B");
        // Gives B a project row besides the login row, so clearing has to remove both kinds.
        Set_Haita(1, QStringLiteral("P1"), QString());
        clearUserLocks(QStringLiteral("B"));
        QVERIFY(!userHasLocks(QStringLiteral("B")));
        QVERIFY(userHasLocks(QStringLiteral("A")));
        clearAllLocks();
        QCOMPARE(rows(), 0);
    }

    void concurrentRequests_data() { serverRows(); }
    void concurrentRequests() {
        QFETCH(QString, server);
        TestEnv env;
        env.connect(server != QLatin1String("(local)"));
        const QString pwd = TestEnv::pgPassword();
        // 8 users ask for one project's lock at the same moment, 20 rounds
        for (int round = 0; round < 20; ++round) {
            // A new project for each round, P0 to P19, since the winner's row from the round
            // before is never released.
            const QString project = QStringLiteral("P%1").arg(round);
            std::atomic<int> ready{0}, granted{0}, failures{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i) {
                threads.emplace_back([&, i] {
                    try {
                        // One connection per thread, so the requests meet in the database and not
                        // in a shared object.
                        auto db = Db::open(server, QString::fromUtf8(Db::DataName), pwd);
                        ++ready;
                        // Holds every thread until all eight are connected; otherwise the time
                        // taken to connect would spread the requests out and they would hardly
                        // collide.
                        while (ready.load() < 8)
                            std::this_thread::yield();
                        if (requestLock(*db, QStringLiteral("user%1").arg(i), 1, project, QString()).result == 0)
                            ++granted;
                    } catch (...) {
                        // An exception leaving a thread function would end the whole program, so
                        // it is counted and checked after the join.
                        ++failures;
                    }
                });
            }
            // Must come before the checks: a failing QCOMPARE returns at once, and destroying a
            // thread that is not joined ends the program.
            for (auto &t : threads)
                t.join();
            QCOMPARE(failures.load(), 0);
            QCOMPARE(granted.load(), 1);
            // The seven refused requests must not have left a row either.
            QCOMPARE(rows(R"( WHERE "工事NO" = ?)", {project}), 1);
        }
    }
};

QTEST_MAIN(TstHaita)
#include "tst_haita.moc"
