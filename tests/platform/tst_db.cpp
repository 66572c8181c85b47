#include "TestSupport.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"

#include <QtTest>

// The data layer on both engines: tables, seeds, fitting, transactions, keys.
class TstDb : public QObject {
    Q_OBJECT
    void engines() {
        QTest::addColumn<bool>("pg");
        QTest::newRow("sqlite") << false;
        if (!TestEnv::pgServer().isEmpty())
            QTest::newRow("postgres") << true;
    }
private slots:
    void createsEverything_data() { engines(); }
    void createsEverything() {
        QFETCH(bool, pg);
        TestEnv env;
        env.connect(pg);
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

    void fitsTextsAndBindsValues_data() { engines(); }
    void fitsTextsAndBindsValues() {
        QFETCH(bool, pg);
        TestEnv env;
        env.connect(pg);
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

    void rollsBackHalfDoneWork_data() { engines(); }
    void rollsBackHalfDoneWork() {
        QFETCH(bool, pg);
        TestEnv env;
        env.connect(pg);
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

    void primaryKeyIsRecreatedOnlyWhenItDiffers_data() { engines(); }
    void primaryKeyIsRecreatedOnlyWhenItDiffers() {
        QFETCH(bool, pg);
        TestEnv env;
        env.connect(pg);
        Db &d = *G().DbData;
        const QString t = QStringLiteral("見積金額");
        // an old database: the table without its key, holding rows
        d.exec(R"(DROP TABLE "見積金額")");
        d.exec(pg ? R"(CREATE TABLE "見積金額" ("工事ＮＯ" varchar(12), "データ区分" varchar(1), "ＮＯ１" integer, "ＮＯ２" varchar(2), "ＮＯ３" varchar(5), "単価" numeric(19,4), "見積金額" numeric(19,4), "ID" integer))"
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
        d.exec(pg ? R"(CREATE TABLE "見積金額" ("工事ＮＯ" varchar(12), "データ区分" varchar(1), "ＮＯ１" integer, "ＮＯ２" varchar(2), "ＮＯ３" varchar(5), "単価" numeric(19,4), "見積金額" numeric(19,4), "ID" integer))"
                  : R"(CREATE TABLE "見積金額" ("工事ＮＯ" TEXT, "データ区分" TEXT, "ＮＯ１" INTEGER, "ＮＯ２" TEXT, "ＮＯ３" TEXT, "単価" NUMERIC, "見積金額" NUMERIC, "ID" INTEGER))");
        d.exec(ins, {QStringLiteral("A1"), QStringLiteral("0"), 1, 100});
        d.exec(ins, {QStringLiteral("A1"), QStringLiteral("0"), 1, 100});
        QVERIFY(!Schema::ensurePrimaryKey(d, t));
        QVERIFY(Schema::actualPrimaryKey(d, t).isEmpty());
        QCOMPARE(d.scalar(R"(SELECT count(*) FROM "見積金額")").toInt(), 2);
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
};

QTEST_MAIN(TstDb)
#include "tst_db.moc"
