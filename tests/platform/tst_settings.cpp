/*
 * Checks what the program keeps between runs: plain settings, the list of servers, the protected
 * "saPWD" value and password hashes. Tests that touch the store create a TestEnv first, write
 * through the program's own functions, then read back both through the matching getter and
 * directly through Settings, so the stored form is checked as well as the result. Two groups
 * damage files on purpose: the key file and the settings file. There the rule is that the error
 * names the file, and that a damaged key file and the stored password stay untouched.
 */
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Protect.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QtTest>

// Settings store, server list storage, protected "saPWD" and password hashes.
class TstSettings : public QObject {
    Q_OBJECT
private slots:
    void missingReadsEmptyAndSectionsIgnoreCase() {
        TestEnv env;
        // Nothing has been written yet, so the missing entry reads as an empty string rather than
        // raising an error.
        QCOMPARE(Settings::get(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user")), QString());
        Settings::set(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user"), QStringLiteral("山田"));
        QCOMPARE(Settings::get(AppKey, QStringLiteral("Login"), QStringLiteral("user")), QStringLiteral("山田"));
        // "LOGIN", "Login" and "login" are one section, so this replaces the first value instead
        // of adding a second.
        Settings::set(AppKey, QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("鈴木"));
        QCOMPARE(Get_LoginUser(), QStringLiteral("鈴木"));
        // Get_LoginUser() also leaves the name it read in the shared state, so this check has to
        // follow the call above.
        QCOMPARE(G().LoginUser, QStringLiteral("鈴木"));
        // applications are kept apart
        QCOMPARE(Settings::get(QStringLiteral("QRT3"), QStringLiteral("LOGIN"), QStringLiteral("user")), QString());
    }

    void serverListStorage_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("keys");      // key=value, besides Select Server
        // The number in a key grows by appending the list position of each stored entry, the
        // chosen one being left out. For A, B, C with B chosen, A at 0 gives "0" and C at 2 gives
        // "02"; for B, A, B, C, A at 1 gives "1" and C at 3 gives "13".
        QTest::newRow("A B C, B chosen") << QStringList{"A", "B", "C"} << "B"
                                         << QStringList{"Server Name0=A", "Server Name02=C"};
        QTest::newRow("chosen twice") << QStringList{"B", "A", "B", "C"} << "B"
                                      << QStringList{"Server Name1=A", "Server Name13=C"};
        QTest::newRow("typed, not in list") << QStringList{"(local)"} << "db1"
                                            << QStringList{"Server Name0=(local)"};
    }
    void serverListStorage() {
        QFETCH(QStringList, list);
        QFETCH(QString, chosen);
        QFETCH(QStringList, keys);
        TestEnv env;
        // An entry spelled without the space, present before the save. The expected keys do not
        // contain it, so saving has to clear the section first.
        Settings::set(AppKey, QStringLiteral("Server Name"), QStringLiteral("SelectServer"), QStringLiteral("(local)"));
        Save_cmbServerName(chosen, list);
        QStringList got;
        for (const auto &kv : Settings::entries(AppKey, QStringLiteral("Server Name")))
            if (kv.first != QLatin1String("Select Server"))
                got << kv.first + QLatin1Char('=') + kv.second;
        // Both sides are sorted because the order of the stored entries is not part of the check.
        got.sort();
        keys.sort();
        QCOMPARE(got, keys);
        QCOMPARE(Get_ServerName(), chosen);
        // A chosen name that was typed and is not in the list must still be offered afterwards.
        QVERIFY(serverList().contains(chosen));
    }

    void otherServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("local") << "(local)" << "D:";
        QTest::newRow("capitals") << "(LOCAL)" << "D:";
        QTest::newRow("full width") << "（ｌｏｃａｌ）" << "D:";
        QTest::newRow("named") << "Srv1" << "\\\\Srv1\\";
    }
    void otherServer() {
        QFETCH(QString, server);
        QFETCH(QString, path);
        TestEnv env;
        // Set before the call, which takes the path of a local server from it.
        G().OtherServerDrive = QStringLiteral("D:");
        Set_OtherServer(server);
        QCOMPARE(G().OtherServerPath, path);
    }

    void otherServerPassword() {
        TestEnv env;
        Settings::set(QStringLiteral("QRT4"), QStringLiteral("ServerPWD"), QStringLiteral("srv"), QStringLiteral("pw4"));
        // The password is stored under QRT4. For argument 0, RC_Ver 0 finds nothing while 40 finds
        // it; argument 1 is tried with FN_Ver set to 4, and argument 2 gives an empty string even
        // then.
        G().RC_Ver = 0;
        QCOMPARE(Get_OtherServerPwd(QStringLiteral("srv"), 0), QString());
        G().RC_Ver = 40;
        QCOMPARE(Get_OtherServerPwd(QStringLiteral("srv"), 0), QStringLiteral("pw4"));
        G().FN_Ver = 4;
        QCOMPARE(Get_OtherServerPwd(QStringLiteral("srv"), 1), QStringLiteral("pw4"));
        QCOMPARE(Get_OtherServerPwd(QStringLiteral("srv"), 2), QString());
    }

    void saPasswordIsStoredProtected() {
        TestEnv env;
        // The semicolon is deliberate: in an INI file it can start a comment, so a value written
        // without quoting or encoding could be cut off there.
        Set_SaPwd(QStringLiteral("s3;cret"));
        const QString stored = Settings::get(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD"));
        QVERIFY(!stored.contains(QStringLiteral("s3;cret")));
        QCOMPARE(Get_SaPwd(), QStringLiteral("s3;cret"));
        QFileInfo key(Settings::folder() + QStringLiteral("/protect.key"));
        QVERIFY(key.exists());
        // Group and others must have neither read nor write access to the key; the owner's bits
        // are masked out and not checked.
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther), QFileDevice::Permissions());
        // a value written in the clear is the password itself
        Settings::set(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD"), QStringLiteral("plain"));
        QCOMPARE(Get_SaPwd(), QStringLiteral("plain"));
    }

    // A key file that is there but cannot be used is named and left as it
    // is: a new key would lose the stored password for good.
    void unusableKeyFileReportedNotReplaced_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        QTest::newRow("one byte short") << "short" << "は壊れています（32 バイトのはずが 31 バイトです）";
        QTest::newRow("empty") << "empty" << "は壊れています（32 バイトのはずが 0 バイトです）";
        QTest::newRow("one byte long") << "long" << "は壊れています（32 バイトのはずが 33 バイトです）";
        QTest::newRow("a folder in its place") << "folder" << "はファイルではありません";
    }
    void unusableKeyFileReportedNotReplaced() {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        TestEnv env;
        // Storing a password first creates both the key file and the protected value that the
        // later steps must leave alone.
        Set_SaPwd(QStringLiteral("s3cret"));
        const QString stored = Settings::get(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD"));
        const QString key = Settings::folder() + QStringLiteral("/protect.key");
        QByteArray bytes;
        {
            QFile f(key);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        // Fixes the key length that the "short" and "long" rows go one byte under and over.
        QCOMPARE(bytes.size(), 32);
        if (damage == QLatin1String("folder")) {
            QVERIFY(QFile::remove(key));
            QVERIFY(QDir().mkdir(key));
            bytes.clear();
        } else {
            // 31 bytes, 33 bytes or, for the "empty" row, none. `bytes` then holds what was
            // written, for the comparison after each attempt.
            bytes = damage == QLatin1String("short") ? bytes.left(31)
                    : damage == QLatin1String("long") ? bytes + '\n' : QByteArray();
            QFile f(key);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        const QString expected = QStringLiteral("鍵ファイル「%1」").arg(key) + said;
        // Reading and storing are both tried, since storing a new password also needs the key and
        // could be tempted to create a fresh one.
        for (bool reading : {true, false}) {
            try {
                if (reading)
                    Get_SaPwd();
                else
                    Set_SaPwd(QStringLiteral("new"));
                // Reached only if no error was thrown; QFAIL then leaves the test function.
                QFAIL("the key file was used");
            } catch (const QrtError &e) {
                QVERIFY2(e.description().startsWith(expected), qPrintable(e.description()));
                QCOMPARE(e.number(), long(QrtError::BadFile));
            }
            if (damage == QLatin1String("folder")) {
                QVERIFY(QFileInfo(key).isDir());
            } else {
                QFile f(key);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), bytes);
            }
            // Checked after each attempt, so a failed Set_SaPwd() must not have overwritten the
            // protected value either.
            QCOMPARE(Settings::get(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD")), stored);
        }
    }

    // A settings write that does not reach the disk is an error naming the
    // file, never a value kept until the program ends. (Tests run as root,
    // whom permissions do not stop: the file's or the folder's place is
    // taken instead.)
    void failedWriteReported_data() {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("a folder where the file goes") << "file";
        QTest::newRow("a file where the folder goes") << "folder";
    }
    void failedWriteReported() {
        QFETCH(QString, blocked);
        TestEnv env;
        // A first write that succeeds creates the folder and the file, whose places are then
        // taken.
        Settings::set(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user"), QStringLiteral("山田"));
        const QString file = Settings::folder() + QStringLiteral("/QRT3_YV.ini");
        if (blocked == QLatin1String("file")) {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkdir(file));
        } else {
            QVERIFY(QDir(Settings::folder()).removeRecursively());
            // Opening for writing creates an ordinary file under the folder's name, so the
            // settings folder cannot be made again.
            QFile f(Settings::folder());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // One direct write and one through the server list, which makes several changes; both must
        // report the same file.
        const std::function<void()> writes[] = {
            [] { Settings::set(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user"), QStringLiteral("鈴木")); },
            [] { Save_cmbServerName(QStringLiteral("db1"), {QStringLiteral("(local)")}); },
        };
        for (const auto &write : writes) {
            try {
                write();
                QFAIL("a write that failed passed as done");
            } catch (const QrtError &e) {
                QVERIFY2(e.description().startsWith(QStringLiteral("設定ファイル「%1」に書き込めません。").arg(file)),
                         qPrintable(e.description()));
            }
        }
    }

    void passwordHashes() {
        const QString h = Protect::hashPassword(QStringLiteral("pw"));
        QVERIFY(Protect::isHash(h));
        QVERIFY(Protect::verifyPassword(QStringLiteral("pw"), h));
        QVERIFY(!Protect::verifyPassword(QStringLiteral("pW"), h));
        QVERIFY(Protect::hashPassword(QStringLiteral("pw")) != h);   // salted
        // A stored value that is not a hash is compared as plain text. The comparison is exact, so
        // a trailing space counts, and an empty password matches an empty stored value.
        QVERIFY(Protect::verifyPassword(QStringLiteral("old"), QStringLiteral("old")));
        QVERIFY(!Protect::verifyPassword(QStringLiteral("old "), QStringLiteral("old")));
        QVERIFY(Protect::verifyPassword(QString(), QString()));
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
