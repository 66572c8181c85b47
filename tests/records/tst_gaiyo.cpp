/*
 * Tests the data side of the project overview without a window: making floors from their counts,
 * adding up floor areas, saving and reading the record, and creating a project with its code
 * lists. The save tests write and read through the modules, then count rows in SQL to catch
 * duplicates and leftovers. Where several statements form one unit, a trigger makes one fail and
 * the test expects the earlier state. Saves of an existing project also take the stored form of
 * its number, from storedName, because a row may hold it with a trailing blank.
 */
#include "RecordFixtures.h"
#include "TestSupport.h"
#include "core/AppState.h"
#include "core/M_新規作成.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "records/StructureSums.h"
#include "records/M_ボーリング.h"
#include "records/M_工事概要.h"
#include "records/M_見積金額.h"
#include "records/M_階構成.h"

#include <QtTest>

// The overview record, the new project's checks and code lists, the floors.
class TstGaiyo : public QObject {
    Q_OBJECT

    static int count(const QString &table, const QString &noColumn, const QString &no) {
        // The column is a parameter because the tables spell it differently: 工事ＮＯ in 工事概要, 工事NO in
        // 物件用階 and in the code lists. The names go into the text, as they cannot be bound; the
        // number is bound as given, without trimming.
        return data().scalar(QStringLiteral(R"(SELECT count(*) FROM "%1" WHERE "%2" = ?)").arg(table, noColumn), {no}).toInt();
    }
    // A statement that fails whenever `when` holds for a new row of the table.
    static void failInsert(const QString &table, const QString &when) {
        // This is SQLite's trigger syntax, so it serves only tests on that engine. RAISE(ABORT)
        // undoes the failing statement but leaves earlier ones of the transaction in place, so the
        // module under test has to roll those back. The fixed name allows one such trigger at a
        // time.
        data().exec(QStringLiteral(R"(CREATE TRIGGER fail_insert BEFORE INSERT ON "%1" WHEN %2 )"
                                   R"(BEGIN SELECT RAISE(ABORT, 'injected failure'); END)").arg(table, when));
    }

private slots:
    // ---- floors -------------------------------------------------------------

    void floorGeneration_data() {
        QTest::addColumn<QVariant>("u");
        QTest::addColumn<QVariant>("o");
        QTest::addColumn<QVariant>("ph");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("codes");
        // The foundation comes first, then the basements from the deepest up, the floors and the
        // penthouses. Bn has code 11 - n, floor n has 10 + n and Pn has 109 + n, so B3 is 8, floor
        // 5 is 15 and P1 is 110. That makes 1 + 3 + 5 + 1 = 10 rows.
        QTest::newRow("3/5/1") << QVariant(3) << QVariant(5) << QVariant(1)
                               << QStringList{"F", "B3", "B2", "B1", "1", "2", "3", "4", "5", "P1"}
                               << QList<int>{1, 8, 9, 10, 11, 12, 13, 14, 15, 110};
        QTest::newRow("0/2/0") << QVariant(0) << QVariant(2) << QVariant(0) << QStringList{"F", "1", "2"}
                               << QList<int>{1, 11, 12};
        // With no floor at all one row remains, with code 1 but without its name F.
        QTest::newRow("0/0/0: the foundation row without a name") << QVariant(0) << QVariant(0) << QVariant(0)
                                                                 << QStringList{""} << QList<int>{1};
        // A penthouse alone is enough for the foundation row to get its name F.
        QTest::newRow("penthouse only") << QVariant(0) << QVariant(0) << QVariant(2) << QStringList{"F", "P1", "P2"}
                                        << QList<int>{1, 110, 111};
        QTest::newRow("counts stored as real numbers") << QVariant(1.0) << QVariant(1.0) << QVariant(0.0)
                                                       << QStringList{"F", "B1", "1"} << QList<int>{1, 10, 11};
        // An invalid QVariant and one that holds a null pointer both have to count as 0.
        QTest::newRow("empty counts count as 0") << QVariant() << QVariant() << QVariant::fromValue(nullptr)
                                                 << QStringList{""} << QList<int>{1};
        // The count is not cut down to the deepest basement in the master: all basement rows are
        // left out, while the foundation and floor 1 are still made.
        QTest::newRow("no B12 in the master: no basement") << QVariant(12) << QVariant(1) << QVariant(0)
                                                           << QStringList{"F", "1"} << QList<int>{1, 11};
        // Codes 11 to 109 are floors 1 to 99. A count of 150 is not in the master either, but
        // above ground this gives all 99 floors, where the basement gave none.
        QList<int> above;
        QStringList aboveNames{"F"};
        for (int c = 11; c <= 109; ++c) {
            above << c;
            aboveNames << QString::number(c - 10);
        }
        QTest::newRow("no floor 150: every floor above ground") << QVariant(0) << QVariant(150) << QVariant(0) << aboveNames
                                                               << (QList<int>{1} + above);
    }
    void floorGeneration() {
        QFETCH(QVariant, u);
        QFETCH(QVariant, o);
        QFETCH(QVariant, ph);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, codes);
        TestEnv env;
        env.connect();
        // The floor master is read from the master database and handed over as an argument; the
        // generation itself gets only the three counts and these rows.
        const std::vector<KaiFloor> rows = Kai_Generate(u, o, ph, readKaiMaster(*G().DbMaster));
        QStringList gotNames;
        QList<int> gotCodes;
        for (const KaiFloor &f : rows) {
            gotNames << f.name;
            gotCodes << f.code;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotCodes, codes);
    }

    void floorGenerationLargest() {
        TestEnv env;
        env.connect();
        const std::vector<KaiFloor> rows = Kai_Generate(9, 99, 9, readKaiMaster(*G().DbMaster));
        // 1 foundation, 9 basements, 99 floors and 9 penthouses make 118. Row 1 is B9, because the
        // basements start with the deepest.
        QCOMPARE(rows.size(), size_t(118));
        QCOMPARE(rows[1].name, QStringLiteral("B9"));
        QCOMPARE(rows.back().name, QStringLiteral("P9"));
    }

    void areaSums_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<bool>("hasFoundation");
        QTest::addColumn<double>("foundation");
        QTest::addColumn<double>("basement");
        QTest::addColumn<double>("above");
        QTest::addColumn<double>("total");
        // Code 1 is the foundation and 10 a basement; 11 and 110 both count as above ground, so
        // 300 + 50 = 350. The total is 200 + 350 = 550, and the foundation's 100 stays out of it.
        QTest::newRow("F 100, B1 200, 1 300, P1 50") << QStringList{"1", "10", "11", "110"}
                                                      << QStringList{"100", "200", "300", "50"} << true << 100.0 << 200.0
                                                      << 350.0 << 550.0;
        // Codes 9 and 10 are both basements; the one without an area adds 0, which leaves 10.25
        // for the basement and for the total.
        QTest::newRow("empty areas count 0") << QStringList{"1", "9", "10", "11"} << QStringList{"", "10.25", "", ""}
                                             << true << 0.0 << 10.25 << 0.0 << 10.25;
        // The third row has an area of 100 but no code, and this ends the reading. Neither it nor
        // the 9 after it counts, so 7 is left above ground.
        QTest::newRow("stops at the first row without a code") << QStringList{"1", "11", "", "12"}
                                                               << QStringList{"5", "7", "100", "9"} << true << 5.0 << 0.0
                                                               << 7.0 << 7.0;
        // A foundation area of 0 can mean a missing row or an empty area. hasFoundation tells them
        // apart: false here, true in the last row of the table.
        QTest::newRow("no foundation row") << QStringList{"11", "12"} << QStringList{"1.5", "2.5"} << false << 0.0 << 0.0
                                           << 4.0 << 4.0;
        // Foundation areas are replaced and not added up: the result is 4, not 3 + 4.
        QTest::newRow("a later foundation row replaces") << QStringList{"1", "1"} << QStringList{"3", "4"} << true << 4.0
                                                         << 0.0 << 0.0 << 0.0;
        QTest::newRow("0/0/0") << QStringList{"1"} << QStringList{""} << true << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void areaSums() {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, areas);
        QFETCH(bool, hasFoundation);
        QFETCH(double, foundation);
        QFETCH(double, basement);
        QFETCH(double, above);
        QFETCH(double, total);
        std::vector<KaiRow> rows;
        // The sum is given only the area, third, and the code, fifth; name, height and comment
        // stay empty. Both lists of a data row must have the same length, since one index runs
        // through them.
        for (int i = 0; i < codes.size(); ++i)
            rows.push_back({QString(), QString(), areas[i], QString(), codes[i]});
        const KaiMenseki m = Sum_KaiMenseki(rows);
        QCOMPARE(m.hasFoundation, hasFoundation);
        QCOMPARE(m.foundation.toDouble(), foundation);
        QCOMPARE(m.basement.toDouble(), basement);
        QCOMPARE(m.above.toDouble(), above);
        QCOMPARE(m.total.toDouble(), total);
    }

    // engineRows supplies the postgres column that the test fetches, so the same steps run for
    // each engine it offers.
    void floorSaveAndRead_data() { engineRows(); }
    void floorSaveAndRead() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        RecordFixtures::registerProject(QStringLiteral("P1"));
        RecordFixtures::registerProject(QStringLiteral("P2"));
        // The foundation row goes in with empty height and area, which must come back as "0",
        // while its empty comment stays empty. P2 gets a row of its own, to show that saving P1
        // again leaves it alone.
        Kai_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                 {{"F", "", "", "", "1"}, {"1", "3500", "120.5", "事務所", "11"}});
        Kai_Save(data(), QStringLiteral("P2"), storedName(QStringLiteral("P2")), {{"F", "1", "1", "", "1"}});
        const std::vector<KaiRow> rows = Kai_Read(data(), QStringLiteral("P1"));
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE((QStringList{rows[0].name, rows[0].height, rows[0].area, rows[0].comment, rows[0].code}),
                 (QStringList{"F", "0", "0", "", "1"}));
        QCOMPARE((QStringList{rows[1].name, rows[1].height, rows[1].area, rows[1].comment, rows[1].code}),
                 (QStringList{"1", "3500", "120.5", "事務所", "11"}));
        // a save replaces the project's floors and no other project's
        Kai_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")), {{"F", "", "", "", "1"}});
        // The first save wrote two rows and the second one, so 1 means that the old floors were
        // removed and not added to.
        QCOMPARE(count(QStringLiteral("物件用階"), QStringLiteral("工事NO"), QStringLiteral("P1")), 1);
        QCOMPARE(count(QStringLiteral("物件用階"), QStringLiteral("工事NO"), QStringLiteral("P2")), 1);
    }

    void floorSaveFailureKeepsOldRows() {
        TestEnv env;
        env.connect();
        RecordFixtures::registerProject(QStringLiteral("P1"));
        Kai_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                 {{"F", "1", "10", "", "1"}, {"1", "2", "20", "", "11"}});
        // Code 12 comes last in the new list, so the failure arrives when the replacement is
        // already under way.
        failInsert(QStringLiteral("物件用階"), QStringLiteral(R"(NEW."階コード" = 12)"));
        QVERIFY_THROWS_EXCEPTION(QrtError, Kai_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                                                    {{"F", "", "", "", "1"}, {"1", "", "", "", "11"}, {"2", "", "", "", "12"}}));
        const std::vector<KaiRow> rows = Kai_Read(data(), QStringLiteral("P1"));
        // The old floors must be back as a whole. Two rows alone could also be the first two new
        // ones; the area 20 shows that they are the old ones, since the new floor 1 has no area.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].area, QStringLiteral("20"));
    }

    // ---- overview record ------------------------------------------------------

    void saveCutsTextsToTheirWidths_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("kept");     // characters stored; -1: not cut
        QTest::newRow("建設地") << "建設地" << 10;
        QTest::newRow("発注") << "発注" << 25;
        QTest::newRow("区分") << "区分" << 7;
        QTest::newRow("用途名称") << "用途名称" << 12;
        QTest::newRow("構造") << "構造" << 20;
        QTest::newRow("敷地状況") << "敷地状況" << 20;
        QTest::newRow("基礎種別") << "基礎種別" << 35;
        QTest::newRow("備考３") << "備考３" << 35;
        // A heading is cut to 6 characters, whereas the item names and contents below pass uncut.
        QTest::newRow("heading その他") << "その他" << 6;
        QTest::newRow("工事名称 not cut") << "工事名称" << -1;
        QTest::newRow("工事場所 not cut") << "工事場所" << -1;
        QTest::newRow("担当者 not cut") << "担当者" << -1;
        QTest::newRow("item name not cut") << "地業１" << -1;
        QTest::newRow("item content not cut") << "その他５内容" << -1;
    }
    void saveCutsTextsToTheirWidths() {
        QFETCH(QString, column);
        QFETCH(int, kept);
        TestEnv env;
        env.connect();
        // 38 characters, more than the widest cut of 35, so that a cut at each listed width is
        // visible.
        const QString typed = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ");
        // The project has to exist first, because Gaiyo_Save throws for a number without a row.
        RecordFixtures::registerProject(QStringLiteral("K1"));
        Gaiyo_Save(data(), QStringLiteral("K1"), storedName(QStringLiteral("K1")), {{column, typed}});
        const QString stored = Gaiyo_Read(data(), QStringLiteral("K1")).value(column).toString();
        QCOMPARE(stored, kept < 0 ? typed : typed.left(kept));
    }

    void saveLeavesReservedColumnsAlone_data() { engineRows(); }
    void saveLeavesReservedColumnsAlone() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        // The row is written directly, with columns already filled that the record sheet does not
        // have, such as 郵便番号 and 全コン床. They survive only if the save updates single columns;
        // writing the whole row anew would empty them.
        Schema::insert(data(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("K1")}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), QStringLiteral("旧名")}, {QStringLiteral("郵便番号"), QStringLiteral("100-0001")},
                        {QStringLiteral("N値"), QStringLiteral("30")}, {QStringLiteral("全コン床"), 0.75},
                        {QStringLiteral("地上鉄筋コン"), 120.5}, {QStringLiteral("階数Ｏ"), 7}});
        Gaiyo_Save(data(), QStringLiteral("K1"), storedName(QStringLiteral("K1")),
                   {{QStringLiteral("工事名称"), QStringLiteral("新名")}, {QStringLiteral("階数Ｏ"), QVariant()},
                    {QStringLiteral("建築面積"), QStringLiteral("1,234.5")}, {QStringLiteral("平均階高"), 3.125}});
        QCOMPARE(count(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("K1")), 1);
        const QVariantMap row = Gaiyo_Read(data(), QStringLiteral("K1"));
        QCOMPARE(row.value(QStringLiteral("工事名称")).toString(), QStringLiteral("新名"));
        QCOMPARE(row.value(QStringLiteral("郵便番号")).toString(), QStringLiteral("100-0001"));
        QCOMPARE(row.value(QStringLiteral("N値")).toString(), QStringLiteral("30"));
        QCOMPARE(row.value(QStringLiteral("全コン床")).toDouble(), 0.75);
        QCOMPARE(row.value(QStringLiteral("地上鉄筋コン")).toDouble(), 120.5);
        // A rate that was never filled stays null: the save does not put 0 into columns outside
        // its own list.
        QVERIFY(row.value(QStringLiteral("基礎鉄筋床")).isNull());
        // an empty count is stored as 0, never empty
        QVERIFY(!row.value(QStringLiteral("階数Ｏ")).isNull());
        QCOMPARE(row.value(QStringLiteral("階数Ｏ")).toInt(), 0);
        // The area was handed over as the text "1,234.5"; the separator has to be taken out before
        // the number is stored.
        QCOMPARE(row.value(QStringLiteral("建築面積")).toDouble(), 1234.5);
        QCOMPARE(row.value(QStringLiteral("平均階高")).toDouble(), 3.125);
    }

    void saveAddsOneProjectRow_data() { engineRows(); }
    void saveAddsOneProjectRow() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        QVERIFY(Gaiyo_SaveNew(data(), QStringLiteral("K2"), {{QStringLiteral("工事名称"), QStringLiteral("名前")}}));
        // This save must find the row that Gaiyo_SaveNew made and change its name; a second insert
        // would show in the count.
        Gaiyo_Save(data(), QStringLiteral("K2"), storedName(QStringLiteral("K2")), {{QStringLiteral("工事名称"), QStringLiteral("名前2")}});
        QCOMPARE(count(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("K2")), 1);
        const QVariantMap row = Gaiyo_Read(data(), QStringLiteral("K2"));
        QCOMPARE(row.value(QStringLiteral("データ区分")).toString(), QStringLiteral("0"));
        QCOMPARE(row.value(QStringLiteral("工事名称")).toString(), QStringLiteral("名前2"));
        // Only the name was ever given, yet the sheet's number columns must hold 0 and not null.
        // The message names the column that fails.
        for (const QString &c : gaiyoSheetColumns())
            if (isGaiyoNumberColumn(c))
                QVERIFY2(!row.value(c).isNull() && row.value(c).toDouble() == 0, qPrintable(c));
        // a project that is gone is never written back
        QVERIFY_THROWS_EXCEPTION(QrtError, Gaiyo_Save(data(), QStringLiteral("none"), storedName(QStringLiteral("none")), {}));
        QVERIFY(Gaiyo_Read(data(), QStringLiteral("none")).isEmpty());
        const FloorCounts f = Gaiyo_FloorCounts(data(), QStringLiteral("K2"));
        QCOMPARE(f.o.toInt(), 0);
        // A project that does not exist gives an invalid value where K2 gives 0, so a caller can
        // tell "no project" from "no floors".
        QVERIFY(!Gaiyo_FloorCounts(data(), QStringLiteral("none")).u.isValid());
    }

    // A number stored with blanks ("A1 ", as older data holds it) is the
    // project "A1" for every read and write of the record sheets.
    void numberStoredWithBlanks_data() { engineRows(); }
    void numberStoredWithBlanks() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        const QString stored = QStringLiteral("A1 "), no = QStringLiteral("A1");
        Schema::insert(data(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), stored}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("工事名称"), QStringLiteral("第一")}, {QStringLiteral("階数Ｏ"), 3}});
        Schema::insert(data(), QStringLiteral("物件用階"),
                       {{QStringLiteral("工事NO"), stored}, {QStringLiteral("階コード"), 11}, {QStringLiteral("階高"), 3000}});
        // Unlike count(), this uses the condition from Schema::sameKojiNo, which treats "A1 " and
        // "A1" as one number. It therefore also sees a second row written without the blank.
        auto trimmedCount = [](const QString &table) {
            const Schema::Condition same = Schema::sameKojiNo(table, QStringLiteral("A1"));
            return data().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(table), same.sql),
                                 {same.value}).toInt();
        };

        QCOMPARE(Gaiyo_Read(data(), no).value(QStringLiteral("工事名称")).toString(), QStringLiteral("第一"));
        QCOMPARE(Gaiyo_FloorCounts(data(), no).o.toInt(), 3);
        const std::vector<KaiRow> floors = Kai_Read(data(), no);
        QCOMPARE(floors.size(), size_t(1));
        QCOMPARE(floors[0].height, QStringLiteral("3000"));
        QVERIFY(!Gaiyo_SaveNew(data(), no, {}));   // it exists

        // The number keeps its stored form: the query below asks for 'A1 ' with the blank and has
        // to find the new name there.
        Gaiyo_Save(data(), no, storedName(no), {{QStringLiteral("工事名称"), QStringLiteral("第一ビル")}});
        QCOMPARE(trimmedCount(QStringLiteral("工事概要")), 1);
        QCOMPARE(data().scalar(R"(SELECT "工事名称" FROM "工事概要" WHERE "工事ＮＯ" = 'A1 ')").toString(),
                 QStringLiteral("第一ビル"));
        Kai_Save(data(), no, storedName(no), {{"F", "", "", "", "1"}, {"1", "3200", "", "", "11"}});
        // Exactly the two new rows. If the old floor under "A1 " had been missed by the delete,
        // there would be three.
        QCOMPARE(trimmedCount(QStringLiteral("物件用階")), 2);
        QCOMPARE(Kai_Read(data(), no)[1].height, QStringLiteral("3200"));

        // the other sheets' modules find it as well
        data().exec(R"(UPDATE "工事概要" SET "法廷延床面積" = 100)");
        QCOMPARE(Amount_FloorArea(data(), no).toDouble(), 100.0);
        Schema::insert(data(), QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), stored}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("ID"), 1}, {QStringLiteral("見積金額"), 5000}});
        // Amount_Read fills rows that the caller has already made and goes by their id, so id 1
        // must be set before the call.
        std::vector<AmountRow> amounts(1);
        amounts[0].id = QStringLiteral("1");
        Amount_Read(data(), no, amounts);
        QCOMPARE(amounts[0].amount, amountText(Currency::fromLong(5000)));
        Schema::insert(data(), QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"),
                       {{QStringLiteral("工事ＮＯ"), stored}, {QStringLiteral("ＮＯ"), 1}, {QStringLiteral("場所"), QStringLiteral("北")}});
        Borings borings = Boring_Read(data(), no);
        QCOMPARE(borings[0].place, QStringLiteral("北"));
        // What was just read is saved again. A count of 1 shows that the row stored with a blank
        // was replaced and not joined by a second one.
        Boring_Save(data(), no, storedName(no), borings);
        QCOMPARE(trimmedCount(QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図")), 1);
        Schema::insert(data(), QStringLiteral("RC階部位材料別"),
                       {{QStringLiteral("工事ＮＯ"), stored}, {QStringLiteral("部材コード"), 1}, {QStringLiteral("NO"), 1},
                        {QStringLiteral("数量"), 12.5}});
        // rc is indexed by 部材コード, so the quantity stored under code 1 is found in rc[1].
        QCOMPARE(Sum_Structure(data(), no).rc[1], std::optional<double>(12.5));
    }

    // Counts the columns that belong to the record sheet, 97 in all, and makes sure that the ones
    // a save must leave alone are not among them.
    void sheetColumnsOmitTheReservedOnes() {
        const QStringList &c = gaiyoSheetColumns();
        QCOMPARE(c.first(), QStringLiteral("工事ＮＯ"));
        QCOMPARE(c.last(), QStringLiteral("その他５内容"));
        QCOMPARE(c.size(), 42 + 30 + 25);
        for (const char *r : {"郵便番号", "N値", "全コン床", "地上鉄筋コン"})
            QVERIFY(!c.contains(QString::fromUtf8(r)));
    }

    void overviewDefaults() {
        TestEnv env;
        env.connect();
        // Without a row in the master the result is an empty map, and not a map of empty texts.
        QVERIFY(Get_GaiyoMente(*G().DbMaster).isEmpty());
        Schema::insert(*G().DbMaster, QStringLiteral("工事概要ﾒﾝﾃﾏｽﾀ"),
                       {{QStringLiteral("キー"), QStringLiteral("1")}, {QStringLiteral("地業工事"), QStringLiteral("地業")},
                        {QStringLiteral("その他"), QStringLiteral("他")}, {QStringLiteral("外部１"), QStringLiteral("屋根")},
                        {QStringLiteral("外部１内容"), QStringLiteral("防水")}});
        const QVariantMap d = Get_GaiyoMente(*G().DbMaster);
        // One row brings all 55 keys, although only four texts were stored; the columns left null
        // are there too.
        QCOMPARE(d.size(), 5 + 50);
        // The master's column 地業工事 comes back under the shorter key 地業, while その他 and the item
        // columns keep their names.
        QCOMPARE(d.value(QStringLiteral("地業")).toString(), QStringLiteral("地業"));
        QCOMPARE(d.value(QStringLiteral("その他")).toString(), QStringLiteral("他"));
        QCOMPARE(d.value(QStringLiteral("外部１")).toString(), QStringLiteral("屋根"));
        QCOMPARE(d.value(QStringLiteral("外部１内容")).toString(), QStringLiteral("防水"));
        QCOMPARE(d.value(QStringLiteral("内部３")), QVariant(QString()));   // Null as ""
    }

    void dateCaptions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        // The text is split by position: four digits for the year, two for the month, two for the
        // day. A part that is missing leaves its mark without digits, so "202404" ends in 04月日,
        // and nothing is rejected.
        QTest::newRow("full date") << "20240401" << "　2024年04月01日";
        QTest::newRow("year only") << "2024" << "　2024年月日";
        QTest::newRow("year and month") << "202404" << "　2024年04月日";
        QTest::newRow("empty") << "" << "　年月日";
    }
    void dateCaptions() {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QCOMPARE(dateCaption(text), caption);
    }

    // ---- new project ----------------------------------------------------------

    void newProjectChecks_data() {
        QTest::addColumn<QString>("no");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const int ex = int(MsgBox::Icon::Exclamation), crit = int(MsgBox::Icon::Critical);
        const QString empty = QStringLiteral("工事NOと物件名称を入力してください。");
        // An accepted pair has an empty message and the icon value 0. The test derives the
        // expected ok from the empty message.
        QTest::newRow("accepted") << "N1" << "新築" << "" << 0;
        QTest::newRow("no number") << "" << "新築" << empty << ex;
        // Blanks alone count as no name, even with a full-width space among them, so this message
        // wins over the one about spaces in the name.
        QTest::newRow("only blanks as name") << "N1" << "　 " << empty << ex;
        QTest::newRow("existing project") << "P1" << "新築" << "P1は既に存在します。工事NOを変更して下さい" << ex;
        // Templates and projects draw on the same numbers, so a template's number is taken as
        // well.
        QTest::newRow("existing template") << "T1" << "新築" << "T1は既に存在します。工事NOを変更して下さい" << ex;
        QTest::newRow("stored with a trailing blank") << "S1" << "新築" << "S1は既に存在します。工事NOを変更して下さい" << ex;
        QTest::newRow("full-width space in the name") << "N1" << "新　築" << "ﾌｧｲﾙ名にｽﾍﾟｰｽが含まれています。" << crit;
        // A full-width space at the end is not trimmed away first; it is refused like one inside
        // the name.
        QTest::newRow("trailing full-width space") << "N1" << "新築　" << "ﾌｧｲﾙ名にｽﾍﾟｰｽが含まれています。" << crit;
        QTest::newRow("not letters and digits") << "N-1" << "新築" << empty << ex;
        // N and twelve digits make 13 characters, one more than allowed. The answer is the same
        // message as for an empty field.
        QTest::newRow("longer than 12") << "N123456789012" << "新築" << empty << ex;
        // "0" marks the exclusive locks
        QTest::newRow("zero") << "0" << "新築" << "工事NO 0 は使用できません。別の工事NOを入力して下さい" << ex;
        // The blank is dropped before the number is compared with "0". The comparison is by text
        // and not by value, since "00" is accepted.
        QTest::newRow("zero with a trailing blank") << "0 " << "新築" << "工事NO 0 は使用できません。別の工事NOを入力して下さい" << ex;
        QTest::newRow("double zero") << "00" << "新築" << "" << 0;
    }
    void newProjectChecks() {
        QFETCH(QString, no);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, icon);
        TestEnv env;
        env.connect();
        RecordFixtures::registerProject(QStringLiteral("P1"));
        Schema::insert(data(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("T1")}, {QStringLiteral("データ区分"), QStringLiteral("1")}});
        // S1 is stored with a trailing blank and is asked for without it, so an exact comparison
        // would take the number for free.
        Schema::insert(data(), QStringLiteral("工事概要"),
                       {{QStringLiteral("工事ＮＯ"), QStringLiteral("S1 ")}, {QStringLiteral("データ区分"), QStringLiteral("0")}});
        const NewProjectCheck c = Chk_NewProject(data(), no, name);
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.icon), icon);
    }

    void codeLists_data() { engineRows(); }
    void codeLists() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        Write_CodeLists(data(), QStringLiteral("N1"));
        Write_CodeLists(data(), QStringLiteral("N1"));   // replaced, not doubled
        // In the order of codeListTables(). Lists that were added to instead of replaced would
        // give 28, 18, 18 and 20.
        const QList<int> counts{14, 9, 9, 10};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(count(codeListTables()[i], QStringLiteral("工事NO"), QStringLiteral("N1")), counts[i]);
        auto name = [](const QString &table, const QVariant &code) {
            return data()
                .scalar(QStringLiteral(R"(SELECT "名称" FROM "%1" WHERE "工事NO" = 'N1' AND "コード" = ?)").arg(table), {code})
                .toString();
        };
        QCOMPARE(name(QStringLiteral("物件用ｺﾝｸﾘｰﾄ強度"), QStringLiteral("D")), QStringLiteral("Fc-22.5"));
        QCOMPARE(name(QStringLiteral("物件用ｺﾝｸﾘｰﾄ強度"), QStringLiteral("N")), QStringLiteral("Lc-30"));
        QCOMPARE(name(QStringLiteral("物件用型枠種別"), QStringLiteral("3")), QStringLiteral("特殊１"));
        // These three names are a single blank. A missing row would read as an empty string, so
        // the comparison also proves that the rows exist.
        for (const char *code : {"6", "7", "8"})
            QCOMPARE(name(QStringLiteral("物件用鉄筋材種"), QString::fromUtf8(code)), QStringLiteral(" "));
        QCOMPARE(name(QStringLiteral("物件用鉄筋材種"), QStringLiteral("9")), QStringLiteral("ｳﾙﾎﾞﾝ"));
        // This code is passed as a number, the codes of the other lists as text.
        QCOMPARE(name(QStringLiteral("物件用鉄骨部位"), 10), QStringLiteral("母屋"));
    }

    // The new project's code lists and overview row are one unit.
    void newProjectSaveIsOneUnit() {
        TestEnv env;
        env.connect();
        // The condition "1" is true for every new row, so the insert into 工事概要 fails whatever it
        // holds. No code list may then remain, or the number would be left with lists but no
        // project.
        failInsert(QStringLiteral("工事概要"), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(QrtError, Gaiyo_SaveNew(data(), QStringLiteral("N1"), {}));
        for (const QString &t : codeListTables())
            QCOMPARE(count(t, QStringLiteral("工事NO"), QStringLiteral("N1")), 0);
        // The trigger would make the next save fail as well, so it has to go first.
        data().exec(QStringLiteral("DROP TRIGGER fail_insert"));

        QVERIFY(Gaiyo_SaveNew(data(), QStringLiteral("N1"), {{QStringLiteral("工事名称"), QStringLiteral("新築")}}));
        QCOMPARE(count(QStringLiteral("工事概要"), QStringLiteral("工事ＮＯ"), QStringLiteral("N1")), 1);
        QCOMPARE(count(QStringLiteral("物件用鉄骨部位"), QStringLiteral("工事NO"), QStringLiteral("N1")), 10);
        // somebody created the number meanwhile: nothing is written over it
        QVERIFY(!Gaiyo_SaveNew(data(), QStringLiteral("N1"), {{QStringLiteral("工事名称"), QStringLiteral("別")}}));
        // A number that is taken is reported by false and not by an exception. The first name and
        // the ten rows of the code list must still be there.
        QCOMPARE(Gaiyo_Read(data(), QStringLiteral("N1")).value(QStringLiteral("工事名称")).toString(), QStringLiteral("新築"));
        QCOMPARE(count(QStringLiteral("物件用鉄骨部位"), QStringLiteral("工事NO"), QStringLiteral("N1")), 10);
    }
};

QTEST_MAIN(TstGaiyo)
#include "tst_gaiyo.moc"
