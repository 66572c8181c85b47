/*
 * Checks the saving of SQLite master databases into archive parts on a disk folder and their
 * loading into a server folder. makeDb creates the source files, RC_MstDB_Save packs them or
 * writeParts builds an archive by hand, and RC_MstDB_Load unpacks into the target, where rowsOf,
 * bytesOf and filesIn inspect the outcome. Rig holds the folders and the recorded message boxes of
 * one test; answerJoin has to be called before a load so that the question for a further disk is
 * answered No. The remaining tests cover finding and attaching files, and the window flag.
 */
#include "TestSupport.h"
#include "archive/M_FDD分割結合.h"
#include "archive/M_FDD関係.h"
#include "archive/TakeoffDbFiles.h"
#include "platform/Lzh.h"
#include "platform/Placement.h"
#include "platform/SqliteFile.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>
#include <QtTest>

// The take-off server's master databases moved as files: temporary folders
// stand in for the server folder and the disk, prompts are answered by the
// test environment (OK, and No to "continue with the next disk").
class TstArchiveTakeoff : public QObject {
    Q_OBJECT

    static QString hook() { return u("R30_ＲＣフックマスター"); }
    static QString teijaku() { return u("R30_ＲＣ定尺マスター"); }

    // The folders lie in a temporary directory that goes away with the Rig, so tests share no
    // files through it.
    struct Rig {
        TestEnv env;
        QTemporaryDir dir;
        QString server, target, disk;
        Rig() {
            for (const char *f : {"server", "target", "disk"})
                QDir(dir.path()).mkdir(QString::fromUtf8(f));
            server = dir.path() + u("/server");
            target = dir.path() + u("/target");
            disk = dir.path() + u("/disk");
        }
        Drives::Disk asDisk() const { return {disk, disk, false}; }
        // No to the join's "next disk?" question, the default elsewhere.
        void answerJoin() {
            // Answers come from the queue first, then No for the next disk, then Yes or OK by the
            // kind of box. A queued answer is used by the next box whatever it asks, so a test
            // that queues one must also queue those before it. The lambda keeps the address of
            // this Rig, which therefore has to outlive the boxes.
            MsgBox::setResponder([this](const MsgBox::Box &b) {
                env.boxes.append(b);
                MsgBox::Response r;
                if (!env.answers.empty()) {
                    r = env.answers.front();
                    env.answers.pop_front();
                } else if (b.text.startsWith(u("継続する場合は"))) {
                    r.answer = MsgBox::No;
                } else {
                    r.answer = b.buttons == MsgBox::Buttons::YesNo ? MsgBox::Yes : MsgBox::Ok;
                }
                return r;
            });
        }
    };

    // A database file with one table of rows; `keepOpen` leaves a connection
    // open in WAL mode with the last row still in the log.
    static void makeDb(const QString &path, const QStringList &rows, const QString &conn = u("maker")) {
        {
            // The inner block ends the life of db and q before removeDatabase runs; Qt warns about
            // a connection still in use if a copy or query exists at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(u("QSQLITE"), conn);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // WAL mode is stored in the file. New rows go to a -wal file first and are folded into
            // the database when the last connection closes.
            QVERIFY(q.exec(u("PRAGMA journal_mode=WAL")));
            QVERIFY(q.exec(u("CREATE TABLE \"名称\" (\"コード\" INTEGER, \"名称\" TEXT)")));
            for (int i = 0; i < rows.size(); ++i) {
                QVERIFY(q.prepare(u("INSERT INTO \"名称\" VALUES (?, ?)")));
                // Codes run from 1 in list order, and rowsOf sorts by them, so the names come back
                // in the order given.
                q.addBindValue(i + 1);
                q.addBindValue(rows[i]);
                QVERIFY(q.exec());
            }
        }
        // Any other connection name stays registered and open, which keeps the log beside the
        // file. The caller then has to remove that connection itself, as roundTrip does.
        if (conn == u("maker"))
            QSqlDatabase::removeDatabase(conn);
    }
    static QStringList rowsOf(const QString &path) {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u("QSQLITE"), u("reader"));
            db.setDatabaseName(path);
            // Read-only, so that looking at a missing file does not create it. A file that cannot
            // be opened or queried gives an empty list.
            db.setConnectOptions(u("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(u("SELECT \"名称\" FROM \"名称\" ORDER BY \"コード\""));
                while (q.next())
                    out << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(u("reader"));
        return out;
    }
    // A file that cannot be opened gives the same result as an empty one, so a comparison is
    // meaningful only if the bytes taken before are not empty.
    static QByteArray bytesOf(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files and logs are listed as well, so leftovers show up; subfolders are not.
    static QStringList filesIn(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Writes an archive of the entries as the first part on the disk.
    static void writeParts(const Rig &rig, const std::vector<Lzh::Entry> &entries, const QString &base = u("MST")) {
        // The tests open this part as MST.101, the name partName gives for part 1 of the default
        // base.
        QFile f(rig.disk + u'/' + Fdd::partName(base, 1, Fdd::MasterFormat));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Lzh::build(entries));
    }
    // The name in the archive is independent of the source path, so one file can be packed under
    // several names.
    static Lzh::Entry entryOf(const QString &name, const QString &path) {
        return {name, bytesOf(path), QDateTime::currentDateTime()};
    }

private slots:
    // Saved from one server folder, loaded into another: the same rows,
    // those still in the source's log included; nothing left behind.
    void roundTrip() {
        Rig rig;
        makeDb(rig.server + u'/' + teijaku() + u(".db"), {u("定尺1"), u("定尺2")});
        // a connection kept open: its rows sit in the write-ahead log
        makeDb(rig.server + u'/' + hook() + u(".db"), {u("フック①"), u("ﾌｯｸ髙")}, u("open"));
        // Makes sure the log really exists; otherwise the test would pass without covering rows
        // that are not yet in the database file.
        QVERIFY(QFile::exists(rig.server + u'/' + hook() + u(".db-wal")));

        QString name = u("rcmst");
        const Drives::Disk disk = rig.asDisk();
        // The save runs while the other connection is still open, and that connection is removed
        // only afterwards. The part is named in upper case, but the caller's name must stay as
        // typed.
        QVERIFY(Fdd::RC_MstDB_Save({hook(), teijaku()}, name, rig.server, &disk));
        QSqlDatabase::removeDatabase(u("open"));
        QCOMPARE(name, u("rcmst"));
        QCOMPARE(filesIn(rig.disk), QStringList{u("RCMST.101")});
        QVERIFY(rig.env.texts().contains(u("ＦＤの保存が終了しました。")));
        QCOMPARE(filesIn(Fdd::workFolder()), QStringList());

        rig.answerJoin();
        // The load returns false here although it went well, as in the other tests, so success is
        // judged by the last message and the target's contents.
        QVERIFY(!Fdd::RC_MstDB_Load(rig.disk + u("/RCMST.101"), rig.target));
        QCOMPARE(rig.env.lastText(), u("ＦＤＤ読み込みが終了しました。"));
        // No log file arrives in the target, so the rows that were in the source's log must now be
        // in the database itself.
        QCOMPARE(filesIn(rig.target), (QStringList{hook() + u(".db"), teijaku() + u(".db")}));
        QCOMPARE(rowsOf(rig.target + u'/' + hook() + u(".db")), (QStringList{u("フック①"), u("ﾌｯｸ髙")}));
        QCOMPARE(rowsOf(rig.target + u'/' + teijaku() + u(".db")), (QStringList{u("定尺1"), u("定尺2")}));
        QVERIFY(!QDir(Fdd::lzhFolder()).exists());
        QCOMPARE(filesIn(Fdd::workFolder()), QStringList());
    }

    // The typed name: ".mdf" cut, a period refused, empty as "ZORIR".
    void saveNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("message");
        // Surrounding spaces are dropped and letters raised, so " abc " becomes ABC.101. The
        // ending .mdf is cut in any case before periods are looked for, which is why abc.MdF
        // passes and a.b does not.
        QTest::newRow("plain") << u(" abc ") << u("ABC.101") << QString();
        QTest::newRow(".mdf cut") << u("abc.MdF") << u("ABC.101") << QString();
        QTest::newRow("period") << u("a.b") << QString() << u("ファイル名にピリオド(.)は使えません。");
        QTest::newRow("empty") << u("  ") << u("ZORIR.101") << QString();
        QTest::newRow("separator") << u("a/b") << QString() << u("保存ファイル名「a/b」");
    }
    void saveNames() {
        QFETCH(QString, typed);
        QFETCH(QString, part);
        QFETCH(QString, message);
        Rig rig;
        makeDb(rig.server + u'/' + hook() + u(".db"), {u("x")});
        const Drives::Disk disk = rig.asDisk();
        const bool closed = Fdd::RC_MstDB_Save({hook()}, typed, rig.server, &disk);
        // True means the save was carried out. A refused name gives false and must leave the disk
        // empty.
        QCOMPARE(closed, message.isEmpty());
        if (!message.isEmpty()) {
            QVERIFY2(rig.env.lastText().startsWith(message), qPrintable(rig.env.lastText()));
            QCOMPARE(filesIn(rig.disk), QStringList());
        } else {
            QCOMPARE(filesIn(rig.disk), QStringList{part});
        }
    }

    void archiveWithoutDatabase() {
        Rig rig;
        QFile txt(rig.dir.path() + u("/readme.txt"));
        QVERIFY(txt.open(QIODevice::WriteOnly));
        txt.write("not a database");
        txt.close();
        writeParts(rig, {entryOf(u("readme.txt"), txt.fileName())});
        rig.answerJoin();
        QVERIFY(!Fdd::RC_MstDB_Load(rig.disk + u("/MST.101"), rig.target));
        QCOMPARE(rig.env.lastText(), u("ＱＲＴ／ＲＣ Ｖｅｒ．３ のマスタデータではありません。"));
        QCOMPARE(filesIn(rig.target), QStringList());
        QVERIFY(!QDir(Fdd::lzhFolder()).exists());
    }

    // A database of another name is named and dropped; a damaged one never
    // takes the place of the server's; the accepted one is placed.
    void foreignAndDamaged() {
        Rig rig;
        const QString good = rig.dir.path() + u("/good.db");
        makeDb(good, {u("良")});
        QFile junk(rig.dir.path() + u("/junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The 16 bytes are the proper SQLite header, its closing zero included, hence the explicit
        // length. The 200 that follow are no valid content, so a check of the header alone would
        // accept the file.
        junk.write(QByteArray("SQLite format 3\0", 16) + QByteArray(200, 'x'));
        junk.close();
        makeDb(rig.target + u'/' + teijaku() + u(".db"), {u("元")});
        const QByteArray before = bytesOf(rig.target + u'/' + teijaku() + u(".db"));
        // Three cases in one archive: a sound database under an unknown name, a damaged one under
        // a known name, and a sound one with a folder in its name. The load has to go on after the
        // first two, and the third must land in the target itself without its folder.
        writeParts(rig, {entryOf(u("R30_他社マスター.db"), good), entryOf(teijaku() + u(".db"), junk.fileName()),
                         entryOf(u("sub\\") + hook() + u(".db"), good)});
        rig.answerJoin();
        QVERIFY(!Fdd::RC_MstDB_Load(rig.disk + u("/MST.101"), rig.target));
        const QStringList texts = rig.env.texts();
        QVERIFY(texts.contains(u("｢R30_他社マスター」は、ＱＲＴ/ＲＣ のマスタデータではありません．")));
        QVERIFY(texts.contains(u("データベースが不正です。修復して下さい。")));
        QCOMPARE(rig.env.lastText(), u("ＦＤＤ読み込みが終了しました。"));
        QCOMPARE(filesIn(rig.target), (QStringList{hook() + u(".db"), teijaku() + u(".db")}));
        // Compared as bytes, so even a rewrite with equal rows would be noticed.
        QCOMPARE(bytesOf(rig.target + u'/' + teijaku() + u(".db")), before);
        QCOMPARE(rowsOf(rig.target + u'/' + hook() + u(".db")), QStringList{u("良")});
        QVERIFY(!QDir(Fdd::lzhFolder()).exists());
    }

    // No keeps the server's file (and its log); Yes replaces it and drops the old log.
    void overwriteQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(MsgBox::No);
        QTest::newRow("Yes") << int(MsgBox::Yes);
    }
    void overwriteQuestion() {
        QFETCH(int, answer);
        Rig rig;
        const QString source = rig.dir.path() + u("/source.db");
        makeDb(source, {u("新")});
        const QString onServer = rig.target + u'/' + hook() + u(".db");
        makeDb(onServer, {u("旧")});
        // makeDb closed its connection and with it the log, so an empty one is put there by hand
        // to see whether the load keeps or removes it.
        QFile wal(onServer + u("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly));
        wal.close();
        const QByteArray before = bytesOf(onServer);
        writeParts(rig, {entryOf(hook() + u(".db"), source)});
        rig.answerJoin();
        // Both answers are queued in the order of the questions; with only the second, the join
        // would take it.
        rig.env.answers.push_back({MsgBox::No, {}});     // the join's next disk
        rig.env.answers.push_back({answer, {}});          // the overwrite question
        QVERIFY(!Fdd::RC_MstDB_Load(rig.disk + u("/MST.101"), rig.target));
        // The closing message is the last box, so the overwrite question is the one before it.
        const MsgBox::Box &q = rig.env.boxes.at(rig.env.boxes.size() - 2);
        QVERIFY(q.text.startsWith(onServer + u("が既に存在しています。\n      コピー先ファイル  作成日時  ")));
        QVERIFY(q.text.endsWith(u("\n 上書きしてもよろしいですか？")));
        QCOMPARE(q.defaultAnswer, MsgBox::No);
        if (answer == MsgBox::No) {
            QCOMPARE(bytesOf(onServer), before);
            QVERIFY(wal.exists());
        } else {
            // Tested before rowsOf opens the file, since a reader of a database in WAL mode can
            // create a log of its own. An old log must not stay beside a new database, because
            // SQLite would treat it as belonging to that file.
            QVERIFY(!wal.exists());
            QCOMPARE(rowsOf(onServer), QStringList{u("新")});
        }
        QVERIFY(!QDir(Fdd::lzhFolder()).exists());
    }

    void attachAndFind() {
        Rig rig;
        makeDb(rig.server + u'/' + hook() + u(".db"), {u("x")});
        // The match ignores letter case, half-width against full-width kana, and the ending; the
        // result is the name as spelled on the server, without its ending. A file that is not
        // there gives an empty string.
        QCOMPARE(Fdd::Find_MstMDF(rig.server, u("r30_ＲＣﾌｯｸマスター.DB")), hook());
        QCOMPARE(Fdd::Find_DataMDF(rig.server, teijaku() + u(".db")), QString());
        QCOMPARE(Fdd::DB_Attach(hook(), u("1"), rig.server), 0);
        QCOMPARE(Fdd::DB_Attach(hook(), u("4"), rig.server), -1);
        // A name with a path in front is refused even though the file it ends in exists.
        QCOMPARE(Fdd::DB_Attach(u("../") + hook(), u("1"), rig.server), -1);
        QCOMPARE(Fdd::DB_Attach(teijaku(), u("0"), rig.server), -1);
        QVERIFY(rig.env.lastText().startsWith(teijaku() + u("のアタッチに失敗しました")));
        QCOMPARE(Fdd::DB_Detach(hook()), 0);
        // Both kinds of slash separate folders and only the last part is kept. If that part is ..
        // there is no usable file name, and the result is empty.
        QCOMPARE(Fdd::checkedFileName(u("a\\b/../c.db")), u("c.db"));
        QCOMPARE(Fdd::checkedFileName(u("x/..")), QString());
    }

    void topMost() {
        QWidget w;
        w.setGeometry(100, 120, 300, 200);
        QCOMPARE(Set_TopMost(&w, 1), 1);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(Set_TopMost(&w, 0), 1);
        QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
        // Values other than 1 and 0 are refused with 0; the two accepted ones return 1.
        QCOMPARE(Set_TopMost(&w, 2), 0);
        // The test never shows the widget, and Qt hides a window when its flags are changed, so
        // Set_TopMost has to show it again.
        QVERIFY(w.isVisible());
    }
};

// topMost creates a widget, which needs a QApplication; QTEST_MAIN provides one when Qt Widgets is
// linked.
QTEST_MAIN(TstArchiveTakeoff)
#include "tst_archive_takeoff.moc"
