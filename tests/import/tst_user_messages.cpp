/*
 * Brings about one failure for each data row and checks the single message box that results: it
 * must contain the expected words, and UserWords::fault must find nothing in it. The row's road
 * picks the branch that prepares the failure and calls the program. Where the call throws a
 * QrtError, shown() or a local catch turns it into a box; the VERIDAN and attach calls put up
 * their own and return a failure value.
 */
#include "TestSupport.h"
#include "platform/Utf8.h"
#include "UserWords.h"
#include "archive/M_FDD関係.h"
#include "archive/TakeoffDbFiles.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_取込共通.h"
#include "import/VeridanImports.h"
#include "platform/Db.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A failure shown as the windows show it.
template <typename F>
void shown(F f) {
    // Only a QrtError becomes a box; any other exception passes through to the test. If f does not
    // throw, nothing is shown from here and the count of boxes at the end decides.
    try {
        f();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}
}  // namespace

// Failures on the roads where English used to reach the user: each box is
// Japanese, and names no routine as the error's source.
class TstUserMessages : public QObject {
    Q_OBJECT
private slots:
    void japaneseOnly_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("said");   // a part of the box's text
        QTest::newRow("key file cannot be written") << u("key") << u("protect.key」に書き込めません。");
        QTest::newRow("floor table not read") << u("floors") << u("階構成ﾏｽﾀ");
        QTest::newRow("connection closed") << u("closed") << u("データベース「Y10_ロメカデータ」に接続していません。");
        QTest::newRow("VERIDAN text missing") << u("veridan") << u("港南.TXT」を開けません。ファイルがありません。");
        QTest::newRow("VERIDAN text is a folder") << u("veridan folder") << u("港南.TXT」を開けません。同じ名前のフォルダがあります。");
        QTest::newRow("server not reached") << u("server") << u("サーバー「127.0.0.1:1」のデータベース「postgres」に接続できません。");
        QTest::newRow("take-off database damaged") << u("attach") << u("RC_M3のアタッチに失敗しました\nデータベース「RC_M3」");
    }
    void japaneseOnly() {
        QFETCH(QString, road);
        QFETCH(QString, said);
        TestEnv env;
        env.connect();
        if (road == u("key")) {
            // the settings folder's place taken by a file: no key can be kept
            const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
            // With the variable empty, the paths below would start at the root of the file system,
            // so the test stops before it removes anything.
            QVERIFY(!config.isEmpty());
            // The folder must go before a file can take its name. mkpath then makes sure that the
            // parent folder exists.
            QDir(config + u("/QRTYV")).removeRecursively();
            QVERIFY(QDir().mkpath(config));
            QFile blocker(config + u("/QRTYV"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            shown([] { Set_SaPwd(u("secret")); });
        } else if (road == u("floors")) {
            G().KaiKouseiLoaded = false;
            shown([] { Get_KaiMaster(11, true); });
        } else if (road == u("closed")) {
            Db &d = *G().DbData;
            d.close();
            shown([&] { d.scalar(u("SELECT 1")); });
        } else if (road == u("server")) {
            // as the lock-clearing window shows it
            try {
                // If the server did answer, no box would appear and the count of 1 below would
                // fail.
                Db::probeServer(u("127.0.0.1:1"), QString());
            } catch (const QrtError &e) {
                MsgBox::show(e.description(), MsgBox::Icon::Critical);
            }
        } else if (road == u("veridan") || road == u("veridan folder")) {
            const QString path = env.folder() + u("/港南.TXT");
            // For the plain "veridan" road nothing is created, so the same path is simply missing.
            if (road == u("veridan folder"))
                QVERIFY(QDir().mkpath(path));
            QVERIFY(!Veridan_Txt_Read(path));
        } else {
            // a file with the database's header and nothing sound after it
            QByteArray bytes(8192, 'x');
            // The header is 15 characters and a zero byte; the explicit length of 16 keeps that
            // zero. The other 8176 bytes stay 'x', so the file looks like SQLite only at its
            // start.
            bytes.replace(0, 16, QByteArray("SQLite format 3\0", 16));
            QFile f(env.folder() + u("/RC_M3.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            // Closed first, so that the bytes are in the file when it is attached.
            f.close();
            QCOMPARE(Fdd::DB_Attach(u("RC_M3"), u("1"), env.folder()), -1);
        }
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY2(env.lastText().contains(said), qPrintable(env.lastText()));
        const QString fault = UserWords::fault(env.boxes.last(), road == u("attach") || road == u("server"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(TstUserMessages)
#include "tst_user_messages.moc"
