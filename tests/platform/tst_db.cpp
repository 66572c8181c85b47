#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "platform/BlockWork.h"
#include "platform/Db.h"
#include "platform/DbStats.h"
#include "platform/Dialect.h"
#include "platform/Protect.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Settings.h"
#include "platform/Variant.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <atomic>

#include <sys/stat.h>

// The data layer on both engines: tables, seeds, fitting, transactions, keys,
// the embedded files, a server that drops its connections.
class TstDb : public QObject {
    Q_OBJECT
    static QByteArray digest(const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    static int mode(const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    static QString file(const char *database) {
        return Db::localFolder() + QLatin1Char('/') + QString::fromUtf8(database) + QStringLiteral(".db");
    }
    // What a server restart does to the program's connections: the server
    // ends their sessions.
    static void endSessions() {
        QVariantList pids;
        for (Db *db : {G().DbMaster.get(), G().DbData.get()})
            pids << db->scalar(QStringLiteral("SELECT pg_backend_pid()"));
        auto admin = Db::open(TestEnv::pgServer(), QString::fromUtf8(Db::DataName), TestEnv::pgPassword());
        for (const QVariant &pid : pids)
            QVERIFY(admin->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
        // wait until the server has really let them go
        for (int i = 0; i < 100; ++i) {
            if (admin->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ANY(?::int[])"),
                              {QStringLiteral("{%1,%2}").arg(pids[0].toInt()).arg(pids[1].toInt())}).toInt() == 0)
                return;
            QTest::qWait(20);
        }
        QFAIL("the sessions did not end");
    }
private slots:
    void createsEverything_data() { engineRows(); }
    void createsEverything() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &m = *G().DbMaster, &d = *G().DbData;
        for (const Schema::Table &t : Schema::tables())
            QVERIFY2((t.database == Schema::Database::Master ? m : d).tableExists(t.name), qPrintable(t.name));
        QCOMPARE(m.scalar(R"(SELECT count(*) FROM "階構成ﾏｽﾀ")").toInt(), 118);
        QCOMPARE(m.scalar(R"(SELECT "階名称" FROM "階構成ﾏｽﾀ" WHERE "階コード" = 2)").toString(), QStringLiteral("B9"));
        QCOMPARE(m.scalar(R"(SELECT "階名称" FROM "階構成ﾏｽﾀ" WHERE "階コード" = 10)").toString(), QStringLiteral("B1"));
        QCOMPARE(m.scalar(R"(SELECT "階名称" FROM "階構成ﾏｽﾀ" WHERE "階コード" = 118)").toString(), QStringLiteral("P9"));
        QCOMPARE(m.scalar(R"(SELECT count(*) FROM "部位構成ﾏｽﾀ")").toInt(), 12);
        QVERIFY(m.scalar(R"(SELECT count(*) FROM "鉄筋構成ﾏｽﾀ")").toInt() > 0);
        // a second open creates and seeds nothing twice
        Schema::createMissing(m, Schema::Database::Master);
        QCOMPARE(m.scalar(R"(SELECT count(*) FROM "階構成ﾏｽﾀ")").toInt(), 118);
        QCOMPARE(Schema::actualPrimaryKey(d, QStringLiteral("見積金額")), Schema::table(QStringLiteral("見積金額")).primaryKey);
    }

    // Opening databases that have everything checks their tables and
    // indexes in a few statements, however many tables there are (a round
    // trip each on a server); an index found missing is made again.
    void reopenChecksTheSchemaAtOnce_data() { engineRows(); }
    void reopenChecksTheSchemaAtOnce() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        const QString server = postgres ? TestEnv::pgServer() : QStringLiteral("(local)");
        const QString index = QStringLiteral("IX_見積金額_TRIM");
        QVERIFY(G().DbData->indexExists(index));
        G().DbData->exec(QStringLiteral("DROP INDEX %1").arg(Db::quoted(index)));
        const quint64 before = dbStatementsRun();
        openConnections(server);
        const quint64 run = dbStatementsRun() - before;
        QVERIFY2(run < 30, qPrintable(QString::number(run)));
        for (const Schema::Table &t : Schema::tables())
            if (t.database == Schema::Database::Data && !Schema::kojiNoColumn(t.name).isEmpty())
                QVERIFY2(G().DbData->indexExists(QStringLiteral("IX_%1_TRIM").arg(t.name)), qPrintable(t.name));
    }

    void fitsTextsAndBindsValues_data() { engineRows(); }
    void fitsTextsAndBindsValues() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &d = *G().DbData;
        // 建設地 is cut to 10 characters; a quote in a value is only data
        Schema::insert(d, QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("A1")},
                        {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), QStringLiteral("x'); DROP TABLE \"排他\"; --")},
                        {QStringLiteral("建設地"), QStringLiteral("東京都千代田区丸の内一丁目")}});
        Db::Rows r = d.query(R"(SELECT "工事名称", "建設地" FROM "工事概要" WHERE "工事ＮＯ" = ?)", {QStringLiteral("A1")});
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toString(), QStringLiteral("x'); DROP TABLE \"排他\"; --"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("東京都千代田区丸の内"));
        QVERIFY(d.tableExists(QStringLiteral("排他")));
    }

    void rollsBackHalfDoneWork_data() { engineRows(); }
    void rollsBackHalfDoneWork() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &d = *G().DbData;
        try {
            Transaction tx(d);
            d.exec(R"(INSERT INTO "排他" ("ユーザー名", "工事NO", "参照ファイル名", "処理番号") VALUES (?, ?, ?, ?))",
                   {QStringLiteral("u"), QStringLiteral("0"), QStringLiteral("物件管理"), 0});
            d.exec(R"(INSERT INTO "no_such_table" VALUES (1))");
            tx.commit();
            QFAIL("the statement should have failed");
        } catch (const QrtError &) {
        }
        QCOMPARE(d.scalar(R"(SELECT count(*) FROM "排他")").toInt(), 0);
    }

    void primaryKeyIsRecreatedOnlyWhenItDiffers_data() { engineRows(); }
    void primaryKeyIsRecreatedOnlyWhenItDiffers() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &d = *G().DbData;
        const QString t = QStringLiteral("見積金額");
        // an old database: the table without its key, holding rows
        d.exec(R"(DROP TABLE "見積金額")");
        d.exec(postgres ? R"(CREATE TABLE "見積金額" ("工事ＮＯ" varchar(12), "データ区分" varchar(1), "ＮＯ１" integer, "ＮＯ２" varchar(2), "ＮＯ３" varchar(5), "単価" numeric(19,4), "見積金額" numeric(19,4), "ID" integer))"
                  : R"(CREATE TABLE "見積金額" ("工事ＮＯ" TEXT, "データ区分" TEXT, "ＮＯ１" INTEGER, "ＮＯ２" TEXT, "ＮＯ３" TEXT, "単価" NUMERIC, "見積金額" NUMERIC, "ID" INTEGER))");
        const QString ins = QStringLiteral(R"(INSERT INTO "見積金額" ("工事ＮＯ", "データ区分", "ID", "見積金額") VALUES (?, ?, ?, ?))");
        d.exec(ins, {QStringLiteral("A1"), QStringLiteral("0"), 1, 100});
        d.exec(ins, {QStringLiteral("A1"), QStringLiteral("1"), 1, 200});
        QVERIFY(Schema::actualPrimaryKey(d, t).isEmpty());
        QVERIFY(Schema::ensurePrimaryKey(d, t));
        QCOMPARE(Schema::actualPrimaryKey(d, t), Schema::table(t).primaryKey);
        QCOMPARE(d.scalar(R"(SELECT sum("見積金額") FROM "見積金額")").toInt(), 300);

        // duplicate keys: the database refuses, the table stays as it was
        d.exec(R"(DROP TABLE "見積金額")");
        d.exec(postgres ? R"(CREATE TABLE "見積金額" ("工事ＮＯ" varchar(12), "データ区分" varchar(1), "ＮＯ１" integer, "ＮＯ２" varchar(2), "ＮＯ３" varchar(5), "単価" numeric(19,4), "見積金額" numeric(19,4), "ID" integer))"
                  : R"(CREATE TABLE "見積金額" ("工事ＮＯ" TEXT, "データ区分" TEXT, "ＮＯ１" INTEGER, "ＮＯ２" TEXT, "ＮＯ３" TEXT, "単価" NUMERIC, "見積金額" NUMERIC, "ID" INTEGER))");
        d.exec(ins, {QStringLiteral("A1"), QStringLiteral("0"), 1, 100});
        d.exec(ins, {QStringLiteral("A1"), QStringLiteral("0"), 1, 100});
        QVERIFY(!Schema::ensurePrimaryKey(d, t));
        QVERIFY(Schema::actualPrimaryKey(d, t).isEmpty());
        QCOMPARE(d.scalar(R"(SELECT count(*) FROM "見積金額")").toInt(), 2);
    }

    // Only a missing file is made; any other file is used whole or reported,
    // named, and left exactly as it was.
    void embeddedFiles_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("named");     // the file or folder the message names; empty: opens
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing files are made") << "missing" << "" << "";
        QTest::newRow("empty master") << "empty master" << "master" << "空です（0 バイト）";
        QTest::newRow("empty data") << "empty data" << "data" << "空です（0 バイト）";
        QTest::newRow("truncated data") << "truncated data" << "data" << "途中で切れています";
        QTest::newRow("not a database") << "garbage master" << "master" << "データベースの形式ではありません";
        QTest::newRow("read-only data file") << "read-only data" << "data" << "書き込めません（読み取り専用）";
        QTest::newRow("read-only folder") << "read-only folder" << "folder" << "書き込めません（読み取り専用）";
        QTest::newRow("read-only folder, no files yet") << "read-only empty folder" << "folder" << "書き込めません（読み取り専用）";
        QTest::newRow("folder is a file") << "folder is a file" << "folder" << "を作成できません";
    }
    void embeddedFiles() {
        QFETCH(QString, setup);
        QFETCH(QString, named);
        QFETCH(QString, problem);
        TestEnv env;
        const QString folder = Db::localFolder(), master = file(Db::MasterName), data = file(Db::DataName);
        if (setup != QLatin1String("missing") && setup != QLatin1String("folder is a file")) {
            // a database that has been in use
            env.connect();
            env.addUser(QStringLiteral("山田"), QStringLiteral("pw"));
            closeConnections();
            QFile::remove(master + QStringLiteral("-wal"));
            QFile::remove(data + QStringLiteral("-wal"));
        }
        if (setup == QLatin1String("empty master") || setup == QLatin1String("empty data")) {
            QFile f(setup.endsWith(QLatin1String("master")) ? master : data);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (setup == QLatin1String("truncated data")) {
            QVERIFY(QFile::resize(data, QFileInfo(data).size() / 2));
        } else if (setup == QLatin1String("garbage master")) {
            QFile f(master);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(5000, 'x'));
        } else if (setup == QLatin1String("read-only data")) {
            QVERIFY(QFile::setPermissions(data, QFile::ReadOwner));
        } else if (setup.startsWith(QLatin1String("read-only"))) {
            if (setup.contains(QLatin1String("empty"))) {
                QFile::remove(master);
                QFile::remove(data);
            }
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (setup == QLatin1String("folder is a file")) {
            QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray masterBefore = digest(master), dataBefore = digest(data);
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files);
        try {
            openConnections(QStringLiteral("(local)"));
            QVERIFY2(named.isEmpty(), "should have been refused");
        } catch (const QrtError &e) {
            QVERIFY2(!named.isEmpty(), qPrintable(e.description()));
            QCOMPARE(e.number(), long(QrtError::BadFile));
            const QString path = named == QLatin1String("master") ? master : named == QLatin1String("data") ? data : folder;
            QVERIFY2(e.description().contains(QStringLiteral("「%1」").arg(path)), qPrintable(e.description()));
            QVERIFY2(e.description().contains(problem), qPrintable(e.description()));
            QVERIFY(!G().DbMaster && !G().DbData);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        if (!named.isEmpty()) {
            // nothing written, nothing made beside them
            QCOMPARE(digest(master), masterBefore);
            QCOMPARE(digest(data), dataBefore);
            QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
        } else {
            QVERIFY(G().DbMaster->tableExists(QStringLiteral("ﾛｸﾞｲﾝﾏｽﾀ")));
            QVERIFY(G().DbData->tableExists(QStringLiteral("排他")));
        }
    }

    // The settings folder and data folder only the user may enter; the
    // settings, the key and the databases only the user may read.
    void privateFilesAndFolders() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("山田"), QStringLiteral("pw"));
        Set_SaPwd(QStringLiteral("secret"));
        Settings::set(AppKey, QStringLiteral("LOGIN"), QStringLiteral("user"), QStringLiteral("山田"));
        QCOMPARE(mode(Db::localFolder()), 0700);
        QCOMPARE(mode(QFileInfo(Db::localFolder()).path()), 0700);   // QRT3, made for us too
        QCOMPARE(mode(Settings::folder()), 0700);
        const QStringList files{file(Db::MasterName), file(Db::DataName), file(Db::MasterName) + QStringLiteral("-wal"),
                                Settings::folder() + QStringLiteral("/QRT3_YV.ini"), Settings::folder() + QStringLiteral("/protect.key")};
        for (const QString &f : files) {
            QVERIFY2(QFile::exists(f), qPrintable(f));
            QVERIFY2(mode(f) == 0600, qPrintable(f));
        }
    }

    // Many rows go in statements of many rows each on a server (one round
    // trip a batch, not a row), on either side of a batch's size: every row
    // whole, texts fitted, the columns a row does not name Null; a row that
    // fails takes the whole write back with it.
    void insertsManyRows_data() {
        QTest::addColumn<bool>("pg");
        QTest::addColumn<int>("rows");
        const int per = Dialect::postgres().batchParameters() / 6;   // 物件用階 has six columns
        for (bool pg : {false, true}) {
            if (pg && TestEnv::pgServer().isEmpty())
                continue;
            for (int n : {0, 1, per - 1, per, per + 1, 3 * per + 2})
                QTest::addRow("%s %d", pg ? "postgres" : "sqlite", n) << pg << n;
        }
    }
    void insertsManyRows() {
        QFETCH(bool, pg);
        QFETCH(int, rows);
        TestEnv env;
        env.connect(pg);
        Db &d = *G().DbData;
        const QString floors = QStringLiteral("物件用階");
        std::vector<QVariantMap> in;
        for (int i = 0; i < rows; ++i) {
            QVariantMap v{{QStringLiteral("工事NO"), QStringLiteral("B1")}, {QStringLiteral("階コード"), i},
                          {QStringLiteral("階名称"), QStringLiteral("階%1＿長すぎる名称です").arg(i)}};
            if (i % 2)
                v.insert(QStringLiteral("階高"), i * 0.5);
            in.push_back(v);
        }
        const quint64 before = dbStatementsRun();
        {
            Transaction tx(d);
            Schema::insertMany(d, floors, in);
            tx.commit();
        }
        if (pg)
            QVERIFY(dbStatementsRun() - before <= quint64(4 + rows / 100));
        QCOMPARE(d.scalar(R"(SELECT count(*) FROM "物件用階")").toInt(), rows);
        Db::Rows r = d.query(R"(SELECT "階コード", "階名称", "階高", "延床面積" FROM "物件用階" ORDER BY "階コード")");
        for (int i = 0; i < rows; ++i) {
            QVERIFY(r.next());
            QCOMPARE(r.value(0).toInt(), i);
            QCOMPARE(r.value(1).toString(), QStringLiteral("階%1＿長すぎる名称です").arg(i).left(10));
            QCOMPARE(r.value(2).isNull(), i % 2 == 0);
            if (i % 2)
                QCOMPARE(r.value(2).toDouble(), i * 0.5);
            QVERIFY(r.value(3).isNull());
        }
        QVERIFY(!r.next());

        // the last row breaks the key: nothing of the write stays
        if (rows == 0)
            return;
        d.exec(R"(DELETE FROM "物件用階")");
        in.push_back(in.front());
        try {
            Transaction tx(d);
            Schema::insertMany(d, floors, in);
            tx.commit();
            QFAIL("a duplicate key should fail");
        } catch (const QrtError &) {
        }
        QCOMPARE(d.scalar(R"(SELECT count(*) FROM "物件用階")").toInt(), 0);
        // an unknown column is refused before anything is written
        try {
            Schema::insertMany(d, floors, {{{QStringLiteral("工事NO"), QStringLiteral("B1")}, {QStringLiteral("階コード"), 1},
                                            {QStringLiteral("no such column"), 1}}});
            QFAIL("an unknown column should fail");
        } catch (const QrtError &e) {
            QCOMPARE(e.number(), 3265L);
        }
        QCOMPARE(d.scalar(R"(SELECT count(*) FROM "物件用階")").toInt(), 0);
    }

    // Rows written many at once come back exactly as the same rows written
    // one at a time: texts of any characters (quotes, backslashes, braces,
    // commas, "NULL", blanks at either end, line breaks), numbers of any
    // size, fractions in money columns rounded alike, texts cut to width,
    // Null; values of other kinds (a fraction for an integer column, a
    // truth value) go in as a single row takes them. On a server the
    // ordinary rows go in one statement.
    void manyRowsAsSingleRows_data() { engineRows(); }
    void manyRowsAsSingleRows() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &d = *G().DbData;
        const QString rc = QStringLiteral("RC階部位材料別"), amounts = QStringLiteral("見積金額");
        const QStringList texts{QStringLiteral("a\"b"), QStringLiteral("back\\slash\\"), QStringLiteral("{1,2}"),
                                QStringLiteral("comma, here"), QStringLiteral("NULL"), QStringLiteral("null"), QString(""),
                                QStringLiteral("  blanks  "), QStringLiteral("改行\r\nあり"), QStringLiteral("'single'"),
                                QStringLiteral("全角　空白"), QStringLiteral("\t"), QStringLiteral("x").repeated(120)};
        const QVariantList numbers{0.1, 1e-7, 123456789.125, -0.5, 1e14, 0.00015, 2.00005, -3, 7, QStringLiteral(" 4.5 ")};
        // each row: 階コード, 鉄筋タイプ, 数量 / ＮＯ１, 単価, 見積金額
        std::vector<QVariantList> rcRows, amountRows;
        for (int i = 0; i < std::max(texts.size(), numbers.size()); ++i) {
            const QVariant n = numbers.value(i % numbers.size());
            rcRows.push_back({i % 3 ? QVariant(i) : vNull(), texts.value(i % texts.size()), n});
            amountRows.push_back({i % 4 ? QVariant(i * 1000) : QVariant(QStringLiteral("12")), n, i % 2 ? n : vNull()});
        }
        const std::vector<QVariantList> odd{{2.5, true, -2.5}, {QVariant(3.0), QVariant(false), QVariant(1.5)}};
        struct Case {
            QString table;
            QStringList columns;
            std::vector<QVariantList> rows;
            bool oneStatement;
        };
        const std::vector<Case> cases{
            {rc, {QStringLiteral("階コード"), QStringLiteral("鉄筋タイプ"), QStringLiteral("数量")}, rcRows, true},
            {amounts, {QStringLiteral("ＮＯ１"), QStringLiteral("単価"), QStringLiteral("見積金額")}, amountRows, true},
            {rc, {QStringLiteral("階コード"), QStringLiteral("鉄筋タイプ"), QStringLiteral("数量")}, odd, false},
        };
        for (const Case &c : cases) {
            const Schema::Table &t = Schema::table(c.table);
            const QString key = Schema::kojiNoColumn(c.table), no = c.table == rc ? QStringLiteral("NO") : QStringLiteral("ID");
            // the rows in the table's column order, under a number of their own
            auto full = [&](const QString &kojiNo, int i, const QVariantList &values) {
                QVariantMap m{{key, kojiNo}, {no, i + 1}};
                if (c.table == rc)
                    m.insert(QStringLiteral("部材コード"), 1);
                else
                    m.insert(QStringLiteral("データ区分"), QStringLiteral("0"));
                for (int k = 0; k < c.columns.size(); ++k)
                    m.insert(c.columns[k], values[k]);
                return m;
            };
            std::vector<QVariantList> ordered;
            {
                Transaction tx(d);
                for (size_t i = 0; i < c.rows.size(); ++i) {
                    Schema::insert(d, c.table, full(QStringLiteral("ONE"), int(i), c.rows[i]));
                    const QVariantMap m = full(QStringLiteral("MANY"), int(i), c.rows[i]);
                    QVariantList row;
                    for (const Schema::Column &col : t.columns)
                        row << m.value(col.name, vNull());
                    ordered.push_back(row);
                }
                const quint64 before = dbStatementsRun();
                Schema::insertRows(d, c.table, ordered);
                if (postgres && c.oneStatement)
                    QCOMPARE(dbStatementsRun() - before, quint64(1));
                tx.commit();
            }
            const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(Db::quoted(c.table), Db::quoted(key), Db::quoted(no));
            // read whole, one after the other: a server connection holds one open read
            auto read = [&](const QString &kojiNo) {
                std::vector<QStringList> out;
                Db::Rows r = d.query(select, {kojiNo});
                while (r.next()) {
                    QStringList row;
                    for (int f = 0; f < r.fieldCount(); ++f)
                        if (r.fieldName(f) != key)
                            row << (r.value(f).isNull() ? QStringLiteral("<null>") : r.value(f).toString());
                    out.push_back(row);
                }
                return out;
            };
            const std::vector<QStringList> one = read(QStringLiteral("ONE")), many = read(QStringLiteral("MANY"));
            QCOMPARE(one.size(), many.size());
            for (size_t i = 0; i < one.size(); ++i)
                QCOMPARE(many[i], one[i]);
            const size_t n = one.size();
            QCOMPARE(n, c.rows.size());
            d.exec(QStringLiteral("DELETE FROM %1").arg(Db::quoted(c.table)));
        }
    }

    // A failing statement's box shows the number and the server's words,
    // never the statement.
    void errorsCarryNoStatement_data() { engineRows(); }
    // Rows handed to other threads in blocks come back in the order read,
    // however long each block takes; a block's fault reaches the reader,
    // and the blocks still at work are waited for.
    void blocksKeepTheirOrder() {
        BlockWork<int, QString> work(7, [](std::vector<int> in) {
            std::vector<QString> out;
            for (int v : in)
                out.push_back(QString::number(v * 2));
            // early blocks finish last
            QThread::msleep(in.front() < 50 ? 20 : 0);
            return out;
        });
        for (int v = 0; v < 200; ++v)
            work.push(v);
        const std::vector<QString> out = work.take();
        QCOMPARE(out.size(), size_t(200));
        for (int v = 0; v < 200; ++v)
            QCOMPARE(out[size_t(v)], QString::number(v * 2));
    }
    void blockFaultReachesTheReader() {
        std::atomic<int> finished{0};
        {
            BlockWork<int, int> work(10, [&finished](std::vector<int> in) {
                if (in.front() == 30)
                    throw QrtError(QrtError::BadFile, QStringLiteral("bad block"));
                QThread::msleep(5);
                ++finished;
                return in;
            });
            for (int v = 0; v < 100; ++v)
                work.push(v);
            QVERIFY_THROWS_EXCEPTION(QrtError, work.take());
        }
        // the blocks after the fault ran to their end before `finished` went away
        QCOMPARE(finished.load(), 9);
    }

    void errorsCarryNoStatement() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        const QString sql = QStringLiteral(R"(SELECT "ユーザー名" FROM "無い表" WHERE "工事NO" = ?)");
        try {
            G().DbData->query(sql, {QStringLiteral("A1")});
            QFAIL("should have failed");
        } catch (const QrtError &e) {
            MsgBox::error(e);
        }
        QCOMPARE(env.boxes.size(), 1);
        const QString text = env.boxes.first().text;
        QVERIFY2(text.contains(QStringLiteral("エラー番号")) && text.contains(QStringLiteral("無い表")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("SELECT")) && !text.contains(QStringLiteral("WHERE")), qPrintable(text));
    }

    // After a restart the server has ended every session: a read runs again
    // on new connections, and the sibling connection is back as well.
    void readAfterServerEndedSessions() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        TestEnv env;
        env.connect(true);
        env.addUser(QStringLiteral("山田"), QStringLiteral("pw"));
        endSessions();
        QCOMPARE(G().DbMaster->scalar(R"(SELECT count(*) FROM "ﾛｸﾞｲﾝﾏｽﾀ")").toInt(), 1);
        // a write on the other connection finds it reopened already
        G().DbData->exec(R"(INSERT INTO "排他" ("ユーザー名", "工事NO", "参照ファイル名", "処理番号") VALUES (?, ?, ?, ?))",
                         {QStringLiteral("山田"), QStringLiteral("A1"), QStringLiteral("F_工事概要"), 1});
        QCOMPARE(lockCount(), 1);
        QVERIFY(env.boxes.isEmpty());
    }

    // A write may have reached the server before its connection broke: it is
    // not run twice, it fails with the connection error, once; the next works.
    void writeAfterServerEndedSessions() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        TestEnv env;
        env.connect(true);
        const QString ins = QStringLiteral(R"(INSERT INTO "排他" ("ユーザー名", "工事NO", "参照ファイル名", "処理番号") VALUES (?, ?, ?, ?))");
        endSessions();
        try {
            G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A1"), QStringLiteral("F_工事概要"), 1});
            QFAIL("a write is not run again");
        } catch (const QrtError &e) {
            QCOMPARE(e.number(), long(QrtError::General));
        }
        G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A2"), QStringLiteral("F_工事概要"), 1});
        QCOMPARE(lockCount(), 1);

        // a transaction that lost its connection is gone; the next one runs
        try {
            Transaction tx(*G().DbData);
            G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A3"), QStringLiteral("F_工事概要"), 1});
            endSessions();
            G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A4"), QStringLiteral("F_工事概要"), 1});
            tx.commit();
            QFAIL("the transaction lost its connection");
        } catch (const QrtError &e) {
            QCOMPARE(e.number(), long(QrtError::General));
        }
        QVERIFY(!G().DbData->inTransaction());
        {
            // BEGIN is the first thing to find the connection gone: it reconnects
            endSessions();
            Transaction tx(*G().DbData);
            G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A5"), QStringLiteral("F_工事概要"), 1});
            tx.commit();
        }
        Db::Rows r = G().DbData->query(R"(SELECT "工事NO" FROM "排他" ORDER BY "工事NO")");
        QStringList left;
        while (r.next())
            left << r.value(0).toString();
        QCOMPARE(left, (QStringList{QStringLiteral("A2"), QStringLiteral("A5")}));
    }

    // A write keeps its prepared statement for the next run of the same
    // text: it still writes after its table was made again with other
    // columns, fails plainly while the table is gone and works once it is
    // back; a long run of ever new texts leaves them working.
    void keptWritesFollowTheTable_data() { engineRows(); }
    void keptWritesFollowTheTable() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Db &d = *G().DbData;
        const QString ins = QStringLiteral(R"(INSERT INTO "試し" ("名前") VALUES (?))");
        const auto names = [&] {
            QStringList out;
            Db::Rows r = d.query(QStringLiteral(R"(SELECT "名前" FROM "試し" ORDER BY "名前")"));
            while (r.next())
                out << r.value(0).toString();
            return out;
        };
        d.exec(QStringLiteral(R"(CREATE TABLE "試し" ("名前" varchar(10)))"));
        d.exec(ins, {QStringLiteral("a")});
        d.exec(ins, {QStringLiteral("b")});
        QCOMPARE(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        d.exec(QStringLiteral(R"(DROP TABLE "試し")"));
        d.exec(QStringLiteral(R"(CREATE TABLE "試し" ("番号" integer, "名前" varchar(10)))"));
        d.exec(ins, {QStringLiteral("c")});
        QCOMPARE(names(), QStringList{QStringLiteral("c")});

        d.exec(QStringLiteral(R"(DROP TABLE "試し")"));
        QVERIFY(errorOf([&] { d.exec(ins, {QStringLiteral("d")}); }) != -1);
        d.exec(QStringLiteral(R"(CREATE TABLE "試し" ("名前" varchar(10)))"));
        d.exec(ins, {QStringLiteral("e")});
        for (int i = 0; i < 100; ++i)
            d.exec(QStringLiteral(R"(INSERT INTO "試し" ("名前") SELECT ? WHERE %1 = %1)").arg(i), {QStringLiteral("n%1").arg(i)});
        d.exec(ins, {QStringLiteral("f")});
        QCOMPARE(d.scalar(QStringLiteral(R"(SELECT count(*) FROM "試し")")).toInt(), 102);
        QCOMPARE(names().mid(0, 2), (QStringList{QStringLiteral("e"), QStringLiteral("f")}));
    }

    // A restart ends the prepared statements with the sessions: a kept write
    // on the connection that finds the break fails once as any write does,
    // then runs again, and one kept on its sibling (reopened beside it) runs.
    void keptWritesAfterServerEndedSessions() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        TestEnv env;
        env.connect(true);
        const QString ins = QStringLiteral(R"(INSERT INTO "排他" ("ユーザー名", "工事NO", "参照ファイル名", "処理番号") VALUES (?, ?, ?, ?))");
        const QString login = QStringLiteral(R"(UPDATE "ﾛｸﾞｲﾝﾏｽﾀ" SET "権限２" = "権限２" WHERE "ユーザー名" = ?)");
        env.addUser(QStringLiteral("山田"), QStringLiteral("pw"));
        G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A1"), QStringLiteral("F_工事概要"), 1});
        QCOMPARE(G().DbMaster->exec(login, {QStringLiteral("山田")}), 1);
        endSessions();
        QCOMPARE(errorOf([&] { G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A2"), QStringLiteral("F_工事概要"), 1}); }),
                 long(QrtError::General));
        G().DbData->exec(ins, {QStringLiteral("u"), QStringLiteral("A3"), QStringLiteral("F_工事概要"), 1});
        QCOMPARE(G().DbMaster->exec(login, {QStringLiteral("山田")}), 1);
        QCOMPARE(lockCount(), 2);
    }

    // The user's lock release at the end of a session survives a restart.
    void lockReleaseAfterServerEndedSessions() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        TestEnv env;
        env.connect(true);
        G().LoginUser = QStringLiteral("山田");
        QVERIFY(takeLoginLock(QStringLiteral("山田")));
        endSessions();
        Reset_Haita(QStringLiteral("0"), true, QStringLiteral("0"));
        QVERIFY(!userHasLocks(QStringLiteral("山田")));
    }

    void unreachableServerIsTheGeneralError() {
        TestEnv env;
        try {
            Db::open(QStringLiteral("127.0.0.1:1"), QString::fromUtf8(Db::DataName), QStringLiteral("x;y=z"));
            QFAIL("should not connect");
        } catch (const QrtError &e) {
            QCOMPARE(e.number(), long(QrtError::General));
        }
    }

    // A server that answers but refuses the password says so.
    void refusedPasswordIsNotAnAbsentServer() {
        if (TestEnv::pgServer().isEmpty())
            QSKIP("needs QRTYV_TEST_PG");
        TestEnv env;
        for (const QString &pwd : {QStringLiteral("wrong"), QString()}) {
            try {
                Db::open(TestEnv::pgServer(), QString::fromUtf8(Db::DataName), pwd);
                QFAIL("should be refused");
            } catch (const QrtError &e) {
                QCOMPARE(e.number(), long(QrtError::LoginFailed));
                QVERIFY2(e.description().contains(QStringLiteral("'sa' のﾊﾟｽﾜｰﾄﾞを拒否しました")), qPrintable(e.description()));
            }
        }
    }
};

QTEST_MAIN(TstDb)
#include "tst_db.moc"
