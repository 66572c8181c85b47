/*
 * Qt Test cases that provoke failures in the platform layer and compare the Japanese text that
 * results, then check that message boxes fit their titles and give the keyboard back. The text is
 * caught in two ways: thrown() returns the description of a QrtError, while cases that go through
 * MsgBox read what TestEnv kept of the box. The last two tests set an empty responder, so real
 * QMessageBox windows open and a timer has to press Return on them. Cases that need PostgreSQL run
 * only where TestEnv::pgServer() names a server.
 */
#include "SqliteDamage.h"
#include "TestSupport.h"
#include "UserWords.h"
#include "platform/Utf8.h"
#include "core/M_DB_Open.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/ErrorText.h"
#include "platform/Lzh.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

// Failures reach the user as Japanese messages that name the file, table or
// value and the cause; after any box, the keyboard is back where it was.
namespace {

// The message a failing call throws.
template <typename F>
QString thrown(F f) {
    try {
        f();
    } catch (const QrtError &e) {
        return e.description();
    }
    // A call that succeeds gives this marker, so the comparison that follows fails with a readable
    // reason.
    return QStringLiteral("(nothing thrown)");
}

// Presses Enter on every message box that comes up, as a user would.
class BoxCloser : public QObject {
public:
    int closed = 0;
    BoxCloser() {
        // The timer fires inside the box's own event loop, which is how a box that blocks its
        // caller still gets closed. As a child of this object it stops when the object goes.
        auto *t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            // The cast leaves other modal windows alone, such as the plain QDialog in
            // focusAfterBoxes.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                QTest::keyClick(box, Qt::Key_Return);
                ++closed;
            }
        });
        t->start(20);
    }
};
// A PostgreSQL server of the test's own, to stop while the program uses it.
class OwnServer {
public:
    OwnServer() {
        QProcess p;
        p.start(QStringLiteral("sh"), {u(QRTYV_SOURCE_DIR "/scripts/start-postgres.sh")});
        // On a failed start the reason goes to error and pid stays 0, so running() is false and
        // the destructor has nothing to stop or remove.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            error = QString::fromLocal8Bit(p.readAllStandardError());
            return;
        }
        // export QRTYV_TEST_PG=host:port QRTYV_TEST_PG_PASSWORD=… QRTYV_PG_PID=… QRTYV_PG_DIR=…
        for (const QString &pair : QString::fromLocal8Bit(p.readAllStandardOutput()).simplified().split(u' ')) {
            // Cuts at the first "=" only, so a value that contains "=" stays whole. The word
            // "export" has no "=": it becomes a key with an empty value and matches no branch.
            const QString key = pair.section(u'=', 0, 0), value = pair.section(u'=', 1);
            if (key == u("QRTYV_TEST_PG"))
                server = value;
            else if (key == u("QRTYV_TEST_PG_PASSWORD"))
                password = value;
            else if (key == u("QRTYV_PG_PID"))
                pid = value.toInt();
            else if (key == u("QRTYV_PG_DIR"))
                dir = value;
        }
    }
    // The server goes before its folder. The prefix test limits the recursive removal to folders
    // of that pattern; an empty dir, left by a failed start, does not match.
    ~OwnServer() {
        stop();
        if (dir.startsWith(u("/tmp/qrtyv-pg.")))
            QDir(dir).removeRecursively();
    }
    // Signal 0 sends nothing and only asks whether the process exists. The test for pid > 0 must
    // come first, because kill() with 0 addresses the caller's whole process group, and stop()
    // relies on this check before it sends SIGINT.
    bool running() const { return pid > 0 && ::kill(pid, 0) == 0; }
    // A fast shutdown, as an administrator stops it; true once it is gone.
    bool stop() {
        if (!running())
            return true;
        ::kill(pid, SIGINT);
        // Polls every 50 ms for up to 60 seconds; qWait keeps the event loop turning meanwhile.
        QDeadlineTimer limit(60000);
        while (running() && !limit.hasExpired())
            QTest::qWait(50);
        return !running();
    }
    QString server, password, dir, error;
    int pid = 0;
};
}  // namespace

// Each private slot is a test. A slot ending in _data fills the table for the slot of the same
// name, which then runs once for each row.
class TstMessages : public QObject {
    Q_OBJECT

private slots:
    // Error numbers of 32 bits read as the old runtime showed them: signed.
    void errorNumbers_data() {
        QTest::addColumn<qlonglong>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing table") << qlonglong(QrtError::NoTable) << u("エラー番号 -2147217865 ");
        // Unsigned, 0x80040E14 is 2147749396; read as signed 32 bits it is 2147749396 - 4294967296
        // = -2147217900.
        QTest::newRow("statement") << qlonglong(0x80040E14) << u("エラー番号 -2147217900 ");
        QTest::newRow("general") << qlonglong(QrtError::General) << u("エラー番号 -2147467259 ");
        QTest::newRow("small") << qlonglong(QrtError::Overflow) << u("エラー番号 6 ");
    }
    void errorNumbers() {
        QFETCH(qlonglong, number);
        QFETCH(QString, shown);
        TestEnv env;
        MsgBox::error(QrtError(long(number), u("理由")));
        // The expected text ends in a space, so the number must end there too: "6 " would not
        // accept 60.
        QVERIFY2(env.lastText().startsWith(shown), qPrintable(env.lastText()));
    }

    // The embedded database full: the database and the cause in Japanese,
    // SQLite's words after them.
    void databaseFull() {
        TestEnv env;
        env.connect();
        Db &db = dbData();
        db.exec(u("CREATE TABLE t (x TEXT)"));
        // Leaves room for two more pages: with 50 pages in use the limit becomes 52. The inserts
        // of 4000 characters each then soon hit it, and the 1000 rounds are only an upper bound.
        db.exec(u("PRAGMA max_page_count = %1").arg(db.scalar(u("PRAGMA page_count")).toInt() + 2));
        const QString text = thrown([&] {
            for (int i = 0; i < 1000; ++i)
                db.exec(u("INSERT INTO t VALUES (?)"), {QString(4000, QLatin1Char('x'))});
        });
        QVERIFY2(text.startsWith(u("データベース「Y10_ロメカデータ」")), qPrintable(text));
        // The first line is checked at its start and its end, leaving out the part between them.
        QVERIFY2(text.section(u'\n', 0, 0).endsWith(u("に書き込めません。ディスクの空き容量が足りません。")), qPrintable(text));
        // Everything after the first line break is compared, so nothing may follow SQLite's own
        // words.
        QCOMPARE(text.section(u'\n', 1), u("database or disk is full"));
    }

    // A database that fails under the user's work: the cause in Japanese
    // after the database and file, the engine's line at most after it.
    // Each cause on the real thing: a full tmpfs, a damaged page, a
    // read-only file, a write lock held by another connection, a
    // connection ended on the server, a server stopped.
    void databaseCauses_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("said");     // the Japanese line, {file} {server} for what the test made
        QTest::addColumn<QString>("engine");   // the last line, "" for none
        QTest::newRow("disk full") << u("full")
                                   << u("エラー番号 -2147217900 SQLite でエラーが発生しました。 \nデータベース「Y10_ロメカデータ」（{file}）"
                                        "に書き込めません。ディスクの空き容量が足りません。")
                                   << u("database or disk is full");
        QTest::newRow("file damaged") << u("damaged")
                                      << u("エラー番号 -2147217900 SQLite でエラーが発生しました。 \nデータベース「Y10_ロメカデータ」（{file}）"
                                           "は壊れています。ファイルを確認してください。")
                                      << u("database disk image is malformed");
        // This row expects no error number heading and no engine line, so the whole box text must
        // equal this one string.
        QTest::newRow("read-only file") << u("read-only")
                                        << u("データベースファイル「{file}」に書き込めません（読み取り専用）。ファイルの設定を確認してください。")
                                        << QString();
        QTest::newRow("locked") << u("locked")
                                << u("エラー番号 -2147217900 SQLite でエラーが発生しました。 \nデータベース「Y10_ロメカデータ」（{file}）"
                                     "は他の処理が使用中です。しばらくしてからやり直してください。")
                                << u("database is locked");
        // Without a server the rows below are not added at all, so they don't show up as skipped.
        if (TestEnv::pgServer().isEmpty())
            return;
        const QString ended = u("terminating connection due to administrator command");
        // An uncommitted transaction is rolled back when its connection ends, so the message can
        // say that nothing was done.
        QTest::newRow("connection ended in a transaction")
            << u("ended in transaction")
            << u("エラー番号 -2147467259 PostgreSQL でエラーが発生しました。 \nサーバー「{server}」のデータベース「Y10_ロメカデータ」"
                 "との接続が途中で切れたため、処理は行われていません。接続はつなぎ直しました。もう一度やり直してください。")
            << ended;
        // A single write outside a transaction may have been committed before the connection
        // broke, so the message has to leave the outcome open.
        QTest::newRow("connection ended under a write")
            << u("ended")
            << u("エラー番号 -2147467259 PostgreSQL でエラーが発生しました。 \nサーバー「{server}」のデータベース「Y10_ロメカデータ」"
                 "との接続が途中で切れました。書き込みが済んだかどうか分かりません。接続はつなぎ直しました。結果を確かめてから、やり直してください。")
            << ended;
        QTest::newRow("server stopped")
            << u("stopped")
            << u("エラー番号 -2147467259 PostgreSQL でエラーが発生しました。 \nサーバー「{server}」のデータベース「Y10_ロメカデータ」"
                 "との接続が切れ、つなぎ直せません。サーバーが起動しているかどうか確認してください。")
            << u("connection to server at \"127.0.0.1\", port {port} failed: Connection refused");
    }
    void databaseCauses() {
        QFETCH(QString, cause);
        QFETCH(QString, said);
        QFETCH(QString, engine);
        TestEnv env;
        // The full case sets XDG_DATA_HOME after this line, so only the damaged, read-only and
        // locked cases use this path. The expected text asks Db::localFolder() again at the end.
        const QString file = Db::localFolder() + u("/Y10_ロメカデータ.db");
        QString server = TestEnv::pgServer();
        auto row = [](int i) {
            // The long name is 2000 characters of three bytes in UTF-8, about 6000 bytes a row, so
            // 10000 rows come to some 60 MB against a disk of 4 MiB.
            return QVariantMap{{u("工事ＮＯ"), u("P%1").arg(i)}, {u("データ区分"), u("0")}, {u("工事名称"), QString(2000, u'工')}};
        };
        // as a window shows what its command threw
        auto shown = [](auto f) {
            try {
                f();
                // QFAIL returns from this lambda only; the test function itself goes on.
                QFAIL("nothing failed");
            } catch (const QrtError &e) {
                if (e.number() == QrtError::BadFile)
                    showConnectError(e);
                else
                    MsgBox::error(e);
            }
        };
        // Locals are destroyed in reverse order: the guard below closes the connections, then the
        // server stops, then the disk goes, and env goes last. This also holds when a QVERIFY
        // returns early.
        std::unique_ptr<SmallDisk> disk;
        std::unique_ptr<OwnServer> own;
        // the connections go before the disk under them
        const auto closeFirst = qScopeGuard([] { closeConnections(); });
        if (cause == u("full")) {
            disk = std::make_unique<SmallDisk>(env.folder() + u("/disk"), 4 << 20);
            QVERIFY2(disk->mounted(), qPrintable(disk->error()));
            // Must be set before env.connect(), so that the database is created on the small disk.
            qputenv("XDG_DATA_HOME", (env.folder() + u("/disk")).toUtf8());
            env.connect();
            // Filled only after connecting, since creating the database needs room itself.
            QVERIFY(disk->fill());
            shown([&] {
                for (int i = 0; i < 10000; ++i) {
                    Transaction t(data());
                    Schema::insert(data(), u("工事概要"), row(i));
                    t.commit();
                }
            });
        } else if (cause == u("damaged")) {
            env.connect();
            {
                Transaction t(data());
                // Enough rows to spread the table over many pages, so that it has a leaf in the
                // middle to damage.
                for (int i = 0; i < 3000; ++i)
                    Schema::insert(data(), u("RC階部位材料別"),
                                   {{u("工事ＮＯ"), u("P1")}, {u("部材コード"), 1}, {u("NO"), i}, {u("数量"), 1.5}});
                t.commit();
            }
            // Closed before the file is changed and opened again after, so the query reads the
            // damaged page from disk and not from a connection's cache.
            closeConnections();
            SqliteDamage::middleLeaf(file, u("RC階部位材料別"));
            // A check that fails inside the helper returns from the helper only, so the test has
            // to stop here itself.
            if (QTest::currentTestFailed())
                return;
            env.connect();
            // Summing a column reads the rows themselves; a count(*) could be answered from an
            // index and miss the damaged page.
            shown([] { data().scalar(u(R"(SELECT sum("数量") FROM "RC階部位材料別")")); });
        } else if (cause == u("read-only")) {
            env.connect();
            // The first connect makes the file; it is closed so that opening it again is the step
            // that meets the read-only permissions.
            closeConnections();
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            shown([] { openConnections(u("(local)")); });
        } else if (cause == u("locked")) {
            env.connect();
            QSqlDatabase other = QSqlDatabase::addDatabase(u("QSQLITE"), u("other"));
            // removeDatabase() wants no QSqlDatabase object left on the connection, hence the
            // reset to an empty one first. The query q is declared later, so it is gone before
            // this runs.
            const auto otherGone = qScopeGuard([&other] {
                other.close();
                other = QSqlDatabase();
                QSqlDatabase::removeDatabase(u("other"));
            });
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below,
            // which also brings the deleted rows back.
            QVERIFY(q.exec(u("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(u(R"(DELETE FROM "排他")")));
            // not the quarter of a minute a user waits
            data().exec(u("PRAGMA busy_timeout = 200"));
            shown([&] { Schema::insert(data(), u("工事概要"), row(1)); });
            q.exec(u("ROLLBACK"));
        } else {
            if (cause == u("stopped")) {
                // A server of its own, since stopping the shared one would break the other tests.
                // From here server names this one, so {server} and {port} in the expected text
                // follow it.
                own = std::make_unique<OwnServer>();
                QVERIFY2(own->running(), qPrintable(own->error));
                server = own->server;
                Set_SaPwd(own->password);
                openConnections(server);
                QVERIFY(own->stop());
                shown([] { data().scalar(u(R"(SELECT count(*) FROM "工事概要")")); });
            } else {
                env.connect(true);
                // A second session, on another database, does the ending, so it outlives the one
                // it ends. The process number must be read while the data connection still works.
                auto admin = Db::open(server, u("postgres"), TestEnv::pgPassword());
                const QVariant pid = data().scalar(u("SELECT pg_backend_pid()"));
                auto end = [&] { QVERIFY(admin->scalar(u("SELECT pg_terminate_backend(?)"), {pid}).toBool()); };
                if (cause == u("ended")) {
                    end();
                    shown([&] { Schema::insert(data(), u("工事概要"), row(1)); });
                } else {
                    shown([&] {
                        Transaction t(data());
                        Schema::insert(data(), u("工事概要"), row(1));
                        // The first insert has succeeded by now; the second one meets the broken
                        // connection, and commit() is not reached.
                        end();
                        Schema::insert(data(), u("工事概要"), row(2));
                        t.commit();
                    });
                }
                // made again: the next statement runs
                QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "工事概要")")).toInt(), 0);
            }
        }
        QCOMPARE(env.boxes.size(), 1);
        const MsgBox::Box &box = env.boxes.last();
        said.replace(u("{file}"), Db::localFolder() + u("/Y10_ロメカデータ.db")).replace(u("{server}"), server);
        engine.replace(u("{port}"), server.section(u':', 1));
        QStringList lines = box.text.split(u'\n');
        // The engine's line is taken off the list, so the lines left must match the Japanese text
        // exactly and an extra line fails the test.
        const QString last = engine.isEmpty() ? QString() : lines.takeLast();
        QCOMPARE(lines.join(u'\n'), said);
        QCOMPARE(last, engine);
        QCOMPARE(box.icon, MsgBox::Icon::Critical);
        const QString words = UserWords::fault(box, true);
        QVERIFY2(words.isEmpty(), qPrintable(words));
    }

    // Statements on a missing table name it.
    void missingTable() {
        TestEnv env;
        env.connect();
        const QString text = thrown([] { dbData().scalar(u(R"(SELECT count(*) FROM "無い表")")); });
        QVERIFY2(text.startsWith(u("データベース「Y10_ロメカデータ」")), qPrintable(text));
        QVERIFY2(text.contains(u("にテーブル「無い表」がありません。")), qPrintable(text));
    }

    // A value beyond the fixed-point range is named, never a bare "Overflow".
    void overflowNamesTheValue() {
        // Twenty nines are far beyond the limit, which is the largest signed 64-bit number,
        // 9223372036854775807, with four decimal places.
        const QString text = thrown([] { Currency::fromString(u("99999999999999999999")); });
        QCOMPARE(text, u("数値「99999999999999999999」が大きすぎます（桁あふれ）。扱える値は ±922,337,203,685,477.5807 までです。"));
        // A default Currency serves as the zero divisor.
        QVERIFY(thrown([] { Currency::fromLong(1) / Currency(); }).contains(u("0 で割る")));
        QVERIFY(thrown([] { Currency::fromString(u("abc")); }).contains(u("「abc」は数値ではありません。")));
    }

    // Files that cannot be written or read: the file and the cause.
    void fileFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("message");
        QTest::newRow("CSV into a missing folder")
            << u("/nonexistent-folder/躯体数量比較１.CSV") << true
            << u("「/nonexistent-folder/躯体数量比較１.CSV」を書き込み用に開けません。フォルダ「/nonexistent-folder」がありません。");
        QTest::newRow("missing text") << u("/nonexistent-folder/港南.TXT") << false
                                      << u("「/nonexistent-folder/港南.TXT」を開けません。フォルダ「/nonexistent-folder」がありません。");
    }
    void fileFailures() {
        QFETCH(QString, path);
        QFETCH(bool, write);
        QFETCH(QString, message);
        const QString text = thrown([&] {
            if (write)
                Sjis::writeLines(path, {u("a")});
            else
                Sjis::readLines(path);
        });
        QVERIFY2(text.section(u'\n', 0, 0) == message, qPrintable(text));
    }

    // A full disk as the system reports it.
    void diskFull() {
        QFile f(u("/dev/full"));
        // Every write to /dev/full fails for lack of space. Unbuffered matters: with a buffer,
        // write() would accept the ten bytes and the failure would come only at a flush.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QVERIFY(f.write(QByteArray(10, 'x')) < 0);
        const QString text = ErrorText::file(u("/dev/full"), u("に書き込めません"), f);
        QVERIFY2(text.startsWith(u("「/dev/full」に書き込めません。ディスクの空き容量が足りません。")), qPrintable(text));
    }

    // Not an archive: the Japanese line alone, no reader's English after it.
    void notAnArchive() {
        const QString text = thrown([] { Lzh::read(QByteArray("\"1\",\"2\"\r\n"), 1 << 20); });
        QCOMPARE(text, u("LZH 形式の書庫ではありません。"));
    }

    // A take-off project whose database the server does not have.
    void missingServerDatabase() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        const QString server = TestEnv::pgServer();
        const QString text = thrown([&] {
            // The constructor alone has to throw; the object is not used further.
            ServerSource src(server, u("V30_無い工事"), TestEnv::pgPassword());
        });
        QVERIFY2(text.startsWith(u("サーバー「%1」にデータベース「V30_無い工事」がありません。\n").arg(server)), qPrintable(text));
    }

    // A box with a short message is still wide enough for its whole title
    // beside the title bar's buttons.
    void titleWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("end message") << u("終了しました。") << QString();
        QTest::newRow("long title") << u("OK?") << u("指定されたﾌｧｲﾙに存在するﾏｽﾀｰを上書きします");
    }
    void titleWhole() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        // With an empty responder MsgBox opens a real box, whose width can be measured.
        MsgBox::setResponder({});
        QString shownTitle;
        int width = 0, need = 0;
        QTimer t;
        connect(&t, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shownTitle = box->windowTitle();
                QFont bold = box->font();
                bold.setBold(true);
                // Estimates the title bar: the title in a bold version of the box's font, plus 120
                // pixels for the buttons. A title 280 pixels wide needs a box of 400.
                need = QFontMetrics(bold).horizontalAdvance(shownTitle) + 120;
                // Copied out while the box is still open, since show() returns only after it has
                // closed.
                width = box->width();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        t.start(20);
        if (title.isEmpty())
            MsgBox::show(text, MsgBox::Icon::Information);
        else
            MsgBox::show(text, MsgBox::Icon::Information, MsgBox::Buttons::Ok, title);
        // Had no box been seen, width and need would both be 0 and the comparison below would
        // pass, so the title is checked first.
        QVERIFY(!shownTitle.isEmpty());
        QVERIFY2(width >= need, qPrintable(QStringLiteral("%1: %2 < %3").arg(shownTitle).arg(width).arg(need)));
    }

    // After a chain of boxes, the window that opened them has the keyboard:
    // from a main window, and from a dialog that closes after its box.
    void focusAfterBoxes() {
        MsgBox::setResponder({});
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *edit = new QLineEdit(&w);
        auto *button = new QPushButton(u("登録"), &w);
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &w, [&] {
            MsgBox::show(u("一つ目"));
            MsgBox::show(u("二つ目"), MsgBox::Icon::Information);
            // a dialog that shows its box and closes
            QDialog d(&w);
            auto *ok = new QPushButton(u("OK"), &d);
            QObject::connect(ok, &QPushButton::clicked, &d, [&] {
                MsgBox::show(u("登録しました。"), MsgBox::Icon::Information);
                d.accept();
            });
            // Modal::exec blocks, so the key press is queued beforehand and arrives once the
            // dialog's loop runs. BoxCloser ignores this dialog and closes only the box it opens.
            QTimer::singleShot(50, ok, [ok] { QTest::keyClick(ok, Qt::Key_Space); });
            Modal::exec(d);
            edit->setFocus();
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        button->setFocus();
        // Has to exist before the key press below, which returns only when the whole click
        // handler, boxes and dialog included, is done.
        BoxCloser closer;
        QTest::keyClick(button, Qt::Key_Space);
        // Two boxes from the button and one from inside the dialog.
        QCOMPARE(closer.closed, 3);
        // The window system may hand activation back a little later, so this waits for it.
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Types into whatever widget holds the focus, not into the edit directly, so the text
        // arriving there proves where the keyboard is.
        QTest::keyClicks(focus, u("abc"));
        QCOMPARE(edit->text(), u("abc"));
    }
};

// Makes the QApplication that the widgets need and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
