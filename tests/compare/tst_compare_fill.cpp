/*
 * Stores a small set of hand-figured projects, has Hikaku_Display build each of the three
 * comparison kinds from them, and checks the resulting cells. Kind 1 puts a project on a row of
 * sheet a, kind 2 in a column, and kind 3 adds sheet b with a pair of columns per project.
 * Hikaku_Heikin then changes the same Comparison in place, so the tests check values and the
 * active project again after it. The databases come from the global G(), so a test connects its
 * TestEnv before it stores or reads anything.
 */
#include "TestSupport.h"
#include "compare/M_比較表表示.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"

#include <QtTest>

namespace {
// Columns the caller leaves out are not passed to the insert; that is how the fixture tells an
// empty area from an area of 0.
void gaiyo(Db &d, const QString &no, QVariantMap values) {
    values.insert(u("工事ＮＯ"), no);
    values.insert(u("データ区分"), u("0"));
    Schema::insert(d, u("工事概要"), values);
}
// Runs on across all tests without a reset, so rows of the same project, material and class still
// differ in their NO.
int rcNo = 0;
// Materials 1, 2 and 3 are concrete, formwork and rebar; classes 1, 2 and 3 are 基礎, 地下 and 地上.
// Storey and part codes stay at 1 because the sums checked here do not depend on them.
void rc(Db &d, const QString &no, int material, int cls, double qty) {
    Schema::insert(d, u("RC階部位材料別"), {{u("工事ＮＯ"), no}, {u("部材コード"), material}, {u("NO"), ++rcNo},
                                           {u("階区分コード"), cls}, {u("階コード"), 1}, {u("部位コード"), 1}, {u("数量"), qty}});
}
// id ties the price to a master item's ID. The comparison shows 単価, so the tenfold 見積金額 would
// stand out if it were read instead.
void amount(Db &d, const QString &no, int id, int order, double unit) {
    Schema::insert(d, u("見積金額"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("ＮＯ１"), order}, {u("ID"), id},
                                     {u("単価"), unit}, {u("見積金額"), unit * 10}});
}
// parent is the 番号 of the item above, not its ID: 躯体 has parent 1, which is 建築, whose ID is 10.
void item(Db &m, int no, int level, int parent, const char *name, int id) {
    Schema::insert(m, u("工事金額名称ﾏｽﾀ"), {{u("番号"), no}, {u("合計区分"), level}, {u("親ID"), parent},
                                             {u("名称"), u(name)}, {u("ID"), id}});
}

// Worked fixture, figured by hand (areas ㎡, concrete m3, formwork ㎡, rebar t):
//   A1: S 1000, V 4000; classes 基礎 200 / 地下 300 / 地上 500;
//       基礎 C 100 K 332 T 10.37; 地下 C 150 K 600 T 15; 地上 C 250 K 2000 T 30;
//       welds and a class-0 row that the comparison ignores.
//   B2 (stored as "B2 "): S 500, V 1500; 基礎 area empty, 地下 0, 地上 500;
//       基礎 C 50 K 100; 地下 K 40 only; 地上 C 200 T 24.
//   C3: S 800, no records.   D4: listed, deleted meanwhile.   X9: not listed.
// A1's rows are stored after B2's and X9's, out of order.
void fixture(Db &d) {
    gaiyo(d, u("C3"), {{u("工事名称"), u("丙")}, {u("法廷延床面積"), 800}});
    gaiyo(d, u("A1"), {{u("工事名称"), u("甲")}, {u("建設地"), u("東京")}, {u("用途名称"), u("事務所")},
                       {u("構造名称"), u("RC")}, {u("階数Ｕ"), 1}, {u("階数Ｏ"), 5}, {u("階数ＰＨ"), 1},
                       {u("建築面積"), 250}, {u("法廷延床面積"), 1000}, {u("延容積"), 4000}, {u("基礎延床面積"), 200},
                       {u("地下延床面積"), 300}, {u("地上延床面積"), 500}});
    gaiyo(d, u("B2 "), {{u("工事名称"), u("乙")}, {u("法廷延床面積"), 500}, {u("延容積"), 1500},
                        {u("地下延床面積"), 0}, {u("地上延床面積"), 500}});
    gaiyo(d, u("X9"), {{u("工事名称"), u("外")}, {u("法廷延床面積"), 100}});
    rc(d, u("X9"), 1, 1, 999);
    rc(d, u("B2 "), 3, 3, 24);
    rc(d, u("B2"), 1, 1, 50);
    rc(d, u("B2"), 2, 1, 100);
    rc(d, u("B2"), 2, 2, 40);
    // Two rows of one material and class must be summed: 120 + 80 = 200, which over 500 ㎡ gives
    // the 0.4 expected for 地上.
    rc(d, u("B2"), 1, 3, 120);
    rc(d, u("B2"), 1, 3, 80);
    rc(d, u("A1"), 3, 3, 30);
    rc(d, u("A1"), 2, 3, 2000);
    rc(d, u("A1"), 1, 3, 250);
    rc(d, u("A1"), 4, 3, 99);
    // Were this row counted, A1's concrete would be 577 and its ratio 0.577 instead of 0.5.
    rc(d, u("A1"), 1, 0, 77);
    rc(d, u("A1"), 1, 2, 150);
    rc(d, u("A1"), 2, 2, 600);
    rc(d, u("A1"), 3, 2, 15);
    // Stored with a trailing blank. If it were missed, A1's concrete would be 400 instead of 100 +
    // 150 + 250 = 500.
    rc(d, u("A1 "), 1, 1, 100);
    rc(d, u("A1"), 2, 1, 332);
    rc(d, u("A1"), 3, 1, 10.37);
}
const QStringList Listed{u("A1"), u("B2"), u("C3"), u("D4")};

// A row of expected cell texts from column (row) `first` on; "-" skips a cell.
void expectRow(const CmpSheet &s, int row, int first, const QStringList &texts) {
    // A failed QVERIFY2 returns from this helper only; the test is marked as failed, but the
    // caller goes on to its next check.
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i] != u("-"))
            QVERIFY2(s.text(row, first + i) == texts[i],
                     qPrintable(QStringLiteral("(%1,%2): '%3' != '%4'").arg(row).arg(first + i).arg(s.text(row, first + i), texts[i])));
}
void expectCol(const CmpSheet &s, int col, int first, const QStringList &texts) {
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i] != u("-"))
            QVERIFY2(s.text(first + i, col) == texts[i],
                     qPrintable(QStringLiteral("(%1,%2): '%3' != '%4'").arg(first + i).arg(col).arg(s.text(first + i, col), texts[i])));
}
}  // namespace

// The fills on the embedded default and, when the tests are given a
// server, on PostgreSQL: each reads only the compared projects' rows.
class TestCompareFill : public QObject {
    Q_OBJECT
private slots:
    // Qt runs the _data slot first; engineRows supplies the postgres column that the test fetches.
    void rcComparison_data() { engineRows(); }
    void rcComparison();
    void structureComparison_data() { engineRows(); }
    void structureComparison();
    void amountComparison_data() { engineRows(); }
    void amountComparison();
    void numbersAsStored_data() { engineRows(); }
    void numbersAsStored();
    void activeCellFollowsItsProject_data();
    void activeCellFollowsItsProject();
    void noProjects();
};

void TestCompareFill::rcComparison() {
    QFETCH(bool, postgres);
    TestEnv env;
    env.connect(postgres);
    fixture(*G().DbData);
    Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, 1, Listed, QString());
    const CmpSheet &s = c.a;
    // D4 drops out for want of a 工事概要 row, and B2 comes back without its stored blank. Four
    // heading rows and three projects make the seven rows checked next.
    QCOMPARE(c.kojiNos, (QStringList{u("A1"), u("B2"), u("C3")}));
    QCOMPARE(s.rows(), 7);
    QCOMPARE(s.text(3, 1), u("工事NO"));
    QCOMPARE(s.text(2, 7), u("延床面積比"));
    // Whole building first: 500 / 1000 = 0.5, 2932 / 1000 = 2.932, 55370 kg / 1000 = 55.4, 500 /
    // 4000 = 0.125, 2932 / 500 = 5.86, 55370 / 500 = 110.7. Then three ratios for each class, such
    // as 332 / 100 = 3.32 for 基礎, and from column 21 the areas and quantities themselves.
    expectRow(s, 5, 1, {u("A1"), u("甲"), u("B1-5-P1"), u("1000"), u("4000"), u("0.5"), u("2.932"), u("55.4"), u("0.125"),
                        u("5.86"), u("110.7"), u("0.5"), u("3.32"), u("103.7"), u("0.5"), u("4"), u("100"), u("0.5"), u("8"),
                        u("120"), u("200"), u("300"), u("500"), u("100"), u("150"), u("250"), u("332"), u("600"), u("2000"),
                        u("10.37"), u("15"), u("30")});
    // A ratio is empty when its divisor is empty or 0, or when there is no quantity to divide. 基礎
    // has no area but 100 / 50 = 2; 地下 has formwork but no concrete, so nothing can be figured
    // there.
    expectRow(s, 6, 1, {u("B2"), u("乙"), u("-"), u("500"), u("1500"), u("0.5"), u("0.28"), u("48"), u("0.167"), u("0.56"),
                        u("96"), u(""), u("2"), u(""), u(""), u(""), u(""), u("0.4"), u(""), u("120"), u(""), u("0"), u("500")});
    expectRow(s, 7, 1, {u("C3"), u("丙"), u("B--P"), u("800"), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""),
                        u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""), u(""),
                        u(""), u(""), u(""), u(""), u("")});
    // text gives the stored number, display the same number with the decimals of its column.
    QCOMPARE(s.display(5, 6), u("0.500"));
    QCOMPARE(s.display(5, 8), u("55.4"));
    QCOMPARE(s.activeRow, 5);
    QCOMPARE(s.activeCol, 1);

    // The average goes below the projects. Column 6 is (0.5 + 0.5 + 0) / 3, column 12 is A1's 0.5
    // alone, and column 18 is (0.5 + 0.4) / 2 = 0.45.
    Hikaku_Heikin(c);
    QCOMPARE(c.a.rows(), 8);
    // whole building: every project counts, C3 as 0; floor classes: the
    // projects with a value in that cell (counting only those with a C/S
    // value would halve 19's 8)
    expectRow(c.a, 8, 1, {u(" "), u("平   均"), u("3件"), u(""), u(""), u("0.333333333333"), u("1.070666666667"),
                          u("34.466666666667"), u("0.097333333333"), u("2.14"), u("68.9"), u("0.5"), u("2.66"), u("103.7"),
                          u("0.5"), u("4"), u("100"), u("0.45"), u("8"), u("120")});
    QCOMPARE(c.a.display(8, 6), u("0.333"));
    QVERIFY(c.a.at(8, 2).bold && c.a.at(8, 2).centred);
}

void TestCompareFill::structureComparison() {
    QFETCH(bool, postgres);
    TestEnv env;
    env.connect(postgres);
    fixture(*G().DbData);
    Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, 2, Listed, QString());
    const CmpSheet &s = c.a;
    QCOMPARE(s.cols(), 4);
    QCOMPARE(s.text(14, 1), u("　　　　　型枠/延床"));
    // Rows 1 to 11 describe the project, row 12 is blank, and from row 13 come five ratios each
    // for the whole building, 基礎, 地下 and 地上. Unlike kind 1, the classes also have per-area ratios:
    // 332 / 200 = 1.66 and 10370 / 200 = 51.85.
    expectCol(s, 2, 1, {u("A1"), u("甲"), u("東京"), u("事務所"), u("RC"), u("B1-5-P1"), u("250"), u("1000"), u("200"),
                        u("300"), u("500"), u(""), u("0.5"), u("2.932"), u("55.4"), u("5.86"), u("110.7"), u("0.5"),
                        u("1.66"), u("51.85"), u("3.32"), u("103.7"), u("0.5"), u("2"), u("50"), u("4"), u("100"),
                        u("0.5"), u("4"), u("60"), u("8"), u("120"), u("100"), u("332"), u("10.37")});
    // 基礎 area empty, 地下 area 0: no per-area ratios; no concrete: no per-concrete ratios
    expectCol(s, 3, 13, {u("0.5"), u("0.28"), u("48"), u("0.56"), u("96"), u(""), u(""), u(""), u("2"), u(""), u(""), u(""),
                         u(""), u(""), u(""), u("0.4"), u(""), u("48"), u(""), u("120")});
    for (int r = 13; r <= 41; ++r)
        QCOMPARE(s.text(r, 4), QString());

    // Here the average takes column 2 and pushes the projects one to the right. Its values are
    // stored rounded, 1.071 where kind 1 keeps 1.070666666667.
    Hikaku_Heikin(c);
    QCOMPARE(c.a.cols(), 5);
    QCOMPARE(c.a.text(1, 3), u("A1"));
    expectCol(c.a, 2, 1, {u(" "), u("平   均"), u("3件")});
    expectCol(c.a, 2, 13, {u("0.333"), u("1.071"), u("34.5"), u("2.14"), u("68.9"), u("0.5"), u("1.66"), u("51.85"),
                           u("2.66"), u("103.7"), u("0.5"), u("2"), u("50"), u("4"), u("100"), u("0.45"), u("4"), u("54"),
                           u("8"), u("120")});
    QCOMPARE(c.a.display(15, 2), u("34.5"));
    QCOMPARE(c.a.display(20, 2), u("51.85"));
}

void TestCompareFill::amountComparison() {
    QFETCH(bool, postgres);
    TestEnv env;
    env.connect(postgres);
    Db &d = *G().DbData, &m = *G().DbMaster;
    fixture(d);
    item(m, 3, 1, 0, "設備", 20);   // stored out of 番号 order
    item(m, 1, 1, 0, "建築", 10);
    item(m, 2, 2, 1, "躯体", 11);
    item(m, 4, 2, 3, "再掲", 20);   // the same ID as 設備: shows its figures too
    amount(d, u("X9"), 10, 1, 77777);
    amount(d, u("A1"), 99, 4, 5555);   // no item of that ID: shown nowhere
    amount(d, u("A1"), 20, 3, 10000);
    amount(d, u("A1"), 10, 1, 30000);
    amount(d, u("A1 "), 11, 2, 12000);
    amount(d, u("C3"), 10, 1, 9000);
    amount(d, u("C3"), 20, 2, 1000);
    Comparison c = Hikaku_Display(d, m, 3, Listed, u("C3"));
    // One label column and three projects make 4 columns in a, and one label column and three
    // pairs make 7 in b. The rows of b are a heading, the total and the four items.
    QCOMPARE(c.a.cols(), 4);
    QCOMPARE(c.b.cols(), 7);
    QCOMPARE(c.b.rows(), 6);
    expectCol(c.a, 2, 1, {u("A1"), u("甲"), u("東京"), u("事務所"), u("RC"), u("B1-5-P1"), u("250"), u("1000")});
    expectCol(c.b, 1, 1, {u(""), u("合計"), u("建築"), u("　躯体"), u("設備"), u("　再掲")});
    QCOMPARE(c.levels, (QStringList{u("1"), u("2"), u("1"), u("2")}));
    expectRow(c.b, 1, 2, {u("単価/㎡"), u("%")});
    // The total adds level 1 only: 30000 + 10000 = 40000 for A1. Adding 躯体 as well would count its
    // 12000 twice, since it lies within 建築.
    expectRow(c.b, 2, 2, {u("40000"), u("100"), u("0"), u("100"), u("10000"), u("100")});
    expectRow(c.b, 3, 2, {u("30000"), u("75"), u(""), u(""), u("9000"), u("90")});
    // The share is taken of the project's total, not of the parent item: 12000 / 40000 = 30.
    expectRow(c.b, 4, 2, {u("12000"), u("30"), u(""), u(""), u(""), u("")});
    expectRow(c.b, 5, 2, {u("10000"), u("25"), u(""), u(""), u("1000"), u("10")});
    expectRow(c.b, 6, 2, {u("10000"), u("25"), u(""), u(""), u("1000"), u("10")});
    QCOMPARE(c.b.display(3, 2), u("30,000"));
    QCOMPARE(c.a.activeCol, 4);

    Hikaku_Heikin(c);
    QCOMPARE(c.a.cols(), 5);
    QCOMPARE(c.b.cols(), 9);
    expectCol(c.a, 2, 1, {u(" "), u("平   均"), u("3件")});
    QCOMPARE(c.a.activeCol, 5);
    QCOMPARE(Hikaku_ActiveKojiNo(c), u("C3"));
    // B2's total is 0: out of the divisor and the sums
    expectCol(c.b, 2, 1, {u("単価/㎡"), u("25000"), u("19500"), u("6000"), u("5500"), u("5500")});
    // Shares are figured from the averaged prices, 19500 / 25000 = 78, not as the mean of 75 and
    // 90. 躯体 is still divided by two projects although only A1 has it.
    expectCol(c.b, 3, 1, {u("%"), u("100"), u("78"), u("24"), u("22"), u("22")});
    QCOMPARE(c.b.display(2, 3), u("100.00"));
    QCOMPARE(c.b.text(3, 4), u("30000"));
}

// Numbers holding quotes, backslashes, commas and wide characters, and
// numbers stored with blanks, are found as typed; others are left out.
void TestCompareFill::numbersAsStored() {
    QFETCH(bool, postgres);
    TestEnv env;
    env.connect(postgres);
    Db &d = *G().DbData;
    const QStringList stored{u("Q\"1"), u("Q\\2 "), u(" Q,3"), u("Ｑ４'"), u("Q5")};
    for (const QString &no : stored) {
        gaiyo(d, no, {{u("工事名称"), u("名") + no}, {u("法廷延床面積"), 100}});
        rc(d, no, 1, 3, 50);
    }
    // Asked for without the stored blanks. Q5 is stored but not asked for, and Q9 is asked for but
    // not stored, so neither may appear.
    const QStringList compared{u("Q\"1"), u("Q\\2"), u("Q,3"), u("Ｑ４'"), u("Q9")};
    Comparison c = Hikaku_Display(d, *G().DbMaster, 1, compared, QString());
    QCOMPARE(c.kojiNos, (QStringList{u("Q\"1"), u("Q\\2"), u("Q,3"), u("Ｑ４'")}));
    // 50 / 100 shows that the quantity rows were matched too, not just the project rows.
    for (int row = 5; row <= 8; ++row)
        QCOMPARE(c.a.text(row, 6), u("0.5"));
}

void TestCompareFill::activeCellFollowsItsProject_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("active");
    QTest::newRow("rc, none") << 1 << QString() << u("A1");
    QTest::newRow("rc, B2") << 1 << u("B2") << u("B2");
    // X9 exists in the database but is not in the list, so the first project becomes active.
    QTest::newRow("rc, not compared") << 1 << u("X9") << u("A1");
    QTest::newRow("structure, none") << 2 << QString() << u("A1");
    QTest::newRow("structure, C3") << 2 << u("C3") << u("C3");
    QTest::newRow("amount, B2") << 3 << u("B2") << u("B2");
}

void TestCompareFill::activeCellFollowsItsProject() {
    QFETCH(int, kind);
    QFETCH(QString, last);
    QFETCH(QString, active);
    TestEnv env;
    env.connect();
    fixture(*G().DbData);
    Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, kind, Listed, last);
    QCOMPARE(Hikaku_ActiveKojiNo(c), active);
    // Adding the average moves the projects' columns in kinds 2 and 3, so the active cell has to
    // move with its project.
    Hikaku_Heikin(c);
    QCOMPARE(Hikaku_ActiveKojiNo(c), active);
}

void TestCompareFill::noProjects() {
    TestEnv env;
    env.connect();
    // With nothing found there is nothing to divide by: Hikaku_Heikin must leave the comparison
    // unaveraged, and the active number is an empty string.
    for (int kind = 1; kind <= 3; ++kind) {
        Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, kind, {u("ZZ")}, QString());
        Hikaku_Heikin(c);
        QVERIFY(c.kojiNos.isEmpty());
        QVERIFY(!c.averaged);
        QCOMPARE(Hikaku_ActiveKojiNo(c), QString());
    }
}

QTEST_MAIN(TestCompareFill)
#include "tst_compare_fill.moc"
