#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Protect.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QtTest>

// Settings store, server list storage, protected "saPWD" and password hashes.
class TstSettings : public QObject {
    Q_OBJECT
private slots:
    void missingReadsEmptyAndSectionsIgnoreCase() {
        TestEnv env;
        QCOMPARE(Settings::get(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user")), QString());
        Settings::set(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user"), QStringLiteral("山田"));
        QCOMPARE(Settings::get(AppKey, QStringLiteral("Login"), QStringLiteral("user")), QStringLiteral("山田"));
        Settings::set(AppKey, QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("鈴木"));
        QCOMPARE(Get_LoginUser(), QStringLiteral("鈴木"));
        QCOMPARE(G().LoginUser, QStringLiteral("鈴木"));
        // applications are kept apart
        QCOMPARE(Settings::get(QStringLiteral("QRT3"), QStringLiteral("LOGIN"), QStringLiteral("user")), QString());
    }

    void serverListStorage_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("keys");      // key=value, besides Select Server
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
        Settings::set(AppKey, QStringLiteral("Server Name"), QStringLiteral("SelectServer"), QStringLiteral("(local)"));
        Save_cmbServerName(chosen, list);
        QStringList got;
        for (const auto &kv : Settings::entries(AppKey, QStringLiteral("Server Name")))
            if (kv.first != QLatin1String("Select Server"))
                got << kv.first + QLatin1Char('=') + kv.second;
        got.sort();
        keys.sort();
        QCOMPARE(got, keys);
        QCOMPARE(Get_ServerName(), chosen);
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
        G().OtherServerDrive = QStringLiteral("D:");
        Set_OtherServer(server);
        QCOMPARE(G().OtherServerPath, path);
    }

    void otherServerPassword() {
        TestEnv env;
        Settings::set(QStringLiteral("QRT4"), QStringLiteral("ServerPWD"), QStringLiteral("srv"), QStringLiteral("pw4"));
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
        Set_SaPwd(QStringLiteral("s3;cret"));
        const QString stored = Settings::get(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD"));
        QVERIFY(!stored.contains(QStringLiteral("s3;cret")));
        QCOMPARE(Get_SaPwd(), QStringLiteral("s3;cret"));
        QFileInfo key(Settings::folder() + QStringLiteral("/protect.key"));
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther), QFileDevice::Permissions());
        // a value written in the clear is the password itself
        Settings::set(AppKey, QStringLiteral("ServerPwd"), QStringLiteral("saPWD"), QStringLiteral("plain"));
        QCOMPARE(Get_SaPwd(), QStringLiteral("plain"));
    }

    void passwordHashes() {
        const QString h = Protect::hashPassword(QStringLiteral("pw"));
        QVERIFY(Protect::isHash(h));
        QVERIFY(Protect::verifyPassword(QStringLiteral("pw"), h));
        QVERIFY(!Protect::verifyPassword(QStringLiteral("pW"), h));
        QVERIFY(Protect::hashPassword(QStringLiteral("pw")) != h);   // salted
        QVERIFY(Protect::verifyPassword(QStringLiteral("old"), QStringLiteral("old")));
        QVERIFY(!Protect::verifyPassword(QStringLiteral("old "), QStringLiteral("old")));
        QVERIFY(Protect::verifyPassword(QString(), QString()));
    }
};

QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
