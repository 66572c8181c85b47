#include "TestSupport.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "quantities/M_数量集計.h"

#include <QtTest>
#include <cmath>

namespace {
// A figure compared with what the sheet would show; nan = an empty cell.
constexpr double E = std::numeric_limits<double>::quiet_NaN();
void check(const Num &actual, double expected, const char *what, int line) {
    const QByteArray where = QByteArray(what) + " (line " + QByteArray::number(line) + ")";
    if (std::isnan(expected)) {
        QVERIFY2(!actual, (where + " should be empty, is " + QByteArray::number(actual.value_or(0))).constData());
        return;
    }
    QVERIFY2(actual.has_value(), (where + " is empty").constData());
    QVERIFY2(std::abs(*actual - expected) < 1e-9 * std::max(1.0, std::abs(expected)),
             (where + ": " + QByteArray::number(*actual, 'g', 12) + " != " + QByteArray::number(expected, 'g', 12)).constData());
}
#define CHECK(a, e) do { check((a), (e), #a, __LINE__); if (QTest::currentTestFailed()) return; } while (0)

void gaiyo(Db &d, const QString &no, QVariantMap values) {
    values.insert(u("工事ＮＯ"), no);
    values.insert(u("データ区分"), u("0"));
    Schema::insert(d, u("工事概要"), values);
}
void floor(Db &d, const QString &no, int code, const QString &name, double height, double area) {
    Schema::insert(d, u("物件用階"), {{u("工事NO"), no}, {u("階コード"), code}, {u("階名称"), name}, {u("階高"), height},
                                      {u("延床面積"), area}});
}
int rcNo = 0;
void rc(Db &d, const QString &no, int material, int cls, int floorCode, int part, double qty, const QVariantMap &more = {}) {
    QVariantMap v{{u("工事ＮＯ"), no}, {u("部材コード"), material}, {u("NO"), ++rcNo}, {u("階区分コード"), cls},
                  {u("階コード"), floorCode}, {u("部位コード"), part}, {u("数量"), qty}};
    for (auto it = more.begin(); it != more.end(); ++it)
        v.insert(it.key(), it.value());
    Schema::insert(d, u("RC階部位材料別"), v);
}
void steel(Db &d, const QString &no, int material, int floorCode, int part, QVariant count, QVariant weight) {
    Schema::insert(d, u("鉄骨階別部位別"), {{u("工事ＮＯ"), no}, {u("部材コード"), material}, {u("NO"), ++rcNo},
                                           {u("階コード"), floorCode}, {u("部位コード"), part}, {u("数量"), count}, {u("重量"), weight}});
}
void steelPart(Db &d, const QString &no, int code, const QString &name) {
    Schema::insert(d, u("物件用鉄骨部位"), {{u("工事NO"), no}, {u("コード"), code}, {u("名称"), name}});
}

// The worked example, figured by hand:
//   floors F (1500 mm × 100 ㎡ = 150 m3), B2 and B1 (3000 × 125 = 375 each),
//   1 (4000 × 200 = 800) and a stored floor 7 that the counts no longer
//   generate (3000 × 100 = 300: counts in the above-ground volume only);
//   basement B1: concrete 300, rebar 30 t (part 地下壁);
//   floor 1: concrete 120 and rebar 12 t D19 (柱), formwork 600 (大梁), 50 welds D19/D22;
//   a row of class 0 (concrete 10) counts only in the building's total.
void workedExample(Db &d) {
    gaiyo(d, u("K1"), {{u("階数Ｕ"), 2}, {u("階数Ｏ"), 5}, {u("階数ＰＨ"), 1}, {u("基礎延床面積"), 100.0},
                       {u("地下延床面積"), 250.0}, {u("地上延床面積"), 1000.0}, {u("法廷延床面積"), 1250.0},
                       {u("延容積"), 5000.0}});
    floor(d, u("K1"), 1, u("F"), 1500, 100);
    floor(d, u("K1"), 9, u("B2"), 3000, 125);
    floor(d, u("K1"), 10, u("B1"), 3000, 125);
    floor(d, u("K1"), 11, u("1"), 4000, 200);
    floor(d, u("K1"), 17, u("7"), 3000, 100);
    rc(d, u("K1"), 1, 2, 10, 5, 300);
    rc(d, u("K1"), 3, 2, 10, 5, 30, {{u("鉄筋径"), u("D25")}});
    rc(d, u("K1"), 1, 3, 11, 6, 120);
    rc(d, u("K1"), 2, 3, 11, 7, 600);
    rc(d, u("K1"), 3, 3, 11, 6, 12, {{u("鉄筋径"), u("D19")}});
    rc(d, u("K1"), 4, 3, 11, 6, 50, {{u("ガス圧接１"), u("D19")}, {u("ガス圧接２"), u("D22")}});
    rc(d, u("K1"), 1, 0, 0, 0, 10);
    // another project's rows are never counted
    rc(d, u("K2"), 1, 2, 10, 5, 999);
}
}  // namespace

// The structure-quantity aggregation: RC by class, floor, diameter and
// part, steel by part and floor, the ratios stored into the overview.
class TstAggregation : public QObject {
    Q_OBJECT

    static Db &master() { return *G().DbMaster; }

private slots:
    void classTable_data() { engineRows(); }
    void classTable() {
        QFETCH(bool, postgres);
        TestEnv env;
        env.connect(postgres);
        workedExample(data());
        const RcClassTable t = Sum_RC_ByKaiKubun(data(), u("K1"));
        const RcFigures &f = t.rows[RcClassTable::Foundation], &b = t.rows[RcClassTable::Basement],
                        &a = t.rows[RcClassTable::Above], &all = t.rows[RcClassTable::Total];
        QCOMPARE(all.name, u("合計"));
        // a class with an area but no quantities: 0 per area and shares, no per-concrete ratios
        CHECK(f.C, E);
        CHECK(f.S, 100);
        CHECK(f.V, 150);
        CHECK(f.CS, 0);
        CHECK(f.TS, 0);
        CHECK(f.CV, 0);
        CHECK(f.shareC, 0);
        CHECK(f.shareK, 0);
        CHECK(f.KC, E);
        CHECK(f.TC, E);
        CHECK(f.NT, E);
        // basement: concrete 300, rebar 30 t over 250 ㎡ and 750 m3
        CHECK(b.C, 300);
        CHECK(b.K, E);
        CHECK(b.T, 30);
        CHECK(b.V, 750);
        CHECK(b.CS, 1.2);
        CHECK(b.KS, 0);
        CHECK(b.TS, 120);
        CHECK(b.CV, 0.4);
        CHECK(b.TV, 40);
        CHECK(b.TC, 100);
        CHECK(b.KC, 0);
        CHECK(b.NT, 0);
        CHECK(b.shareC, 100.0 * 300 / 430);
        CHECK(b.shareT, 100.0 * 30 / 42);
        // above ground: the stored floor 7 counts in the volume
        CHECK(a.V, 1100);
        CHECK(a.C, 120);
        CHECK(a.K, 600);
        CHECK(a.N, 50);
        CHECK(a.KS, 0.6);
        CHECK(a.KC, 5);
        CHECK(a.NT, 50.0 / 12);
        CHECK(a.shareK, 100);
        // the whole building: the class-0 row counts here only
        CHECK(all.C, 430);
        CHECK(all.K, 600);
        CHECK(all.T, 42);
        CHECK(all.N, 50);
        CHECK(all.S, 1250);
        CHECK(all.V, 5000);
        CHECK(all.CS, 430.0 / 1250);
        CHECK(all.TS, 42000.0 / 1250);
        CHECK(all.CV, 430.0 / 5000);
        CHECK(all.TC, 42000.0 / 430);
        CHECK(all.shareC, 100);
        CHECK(all.shareT, 100);
    }

    // Divisors that are 0 or missing leave their ratios empty.
    void zeroDivisors() {
        TestEnv env;
        env.connect();
        gaiyo(data(), u("Z"), {{u("法廷延床面積"), 0.0}, {u("延容積"), 0.0}, {u("地下延床面積"), 0.0}});
        rc(data(), u("Z"), 1, 2, 10, 5, 300);
        rc(data(), u("Z"), 2, 2, 10, 5, 900);
        const RcClassTable t = Sum_RC_ByKaiKubun(data(), u("Z"));
        const RcFigures &b = t.rows[RcClassTable::Basement], &all = t.rows[RcClassTable::Total];
        CHECK(all.CS, E);
        CHECK(all.KS, E);
        CHECK(all.TS, E);
        CHECK(all.CV, E);
        CHECK(all.TV, E);
        CHECK(all.KC, 3);
        CHECK(all.TC, 0);
        CHECK(all.NT, E);
        CHECK(b.CS, E);
        CHECK(b.CV, E);     // no basement floors: volume 0
        CHECK(b.V, 0);
        CHECK(t.rows[RcClassTable::Foundation].V, E);   // no foundation floor stored
        CHECK(t.rows[RcClassTable::Foundation].S, E);   // 基礎延床面積 Null
        // the stored ratios: empty ones as 0
        const std::array<double, 20> r = Structure_Ratios(t);
        const QStringList cols = structureRatioColumns();
        QCOMPARE(r[size_t(cols.indexOf(u("地下コン床")))], 0.0);
        QCOMPARE(r[size_t(cols.indexOf(u("全型枠コン")))], 3.0);
        QCOMPARE(r[size_t(cols.indexOf(u("基礎型枠コン")))], 0.0);
    }

    // A project without any row anywhere: blanks and zero totals, no failure.
    void emptyProject() {
        TestEnv env;
        env.connect();
        const KutaiSummary s = Kutai_Summary(data(), master(), u("NONE"));
        const RcFigures &all = s.classes.rows[RcClassTable::Total];
        CHECK(all.C, 0);
        CHECK(all.N, 0);
        CHECK(all.CS, E);
        CHECK(all.shareC, E);
        CHECK(all.KC, E);
        QCOMPARE(s.floors.size(), size_t(1));
        QCOMPARE(s.floors[0].name, QString());
        QCOMPARE(s.floors[0].code, 1);
        CHECK(s.rebar.total.t, 0);
        CHECK(s.rebar.total.share, 100);
        QCOMPARE(s.rebar.rows.size(), size_t(11));
        CHECK(s.rebar.rows[0].share, E);
        QCOMPARE(s.steel.rows.size(), size_t(0));
        CHECK(s.steel.total.steel, 0);
        CHECK(s.steel.total.shareSteel, 100);
        CHECK(s.steel.total.steelPerArea, E);
        const StructureSums sums = Sum_Structure(data(), u("NONE"));
        QVERIFY(!sums.rc[1] && !sums.steelT && !sums.boltT);
        QCOMPARE(Structure_Ratios(s.classes), (std::array<double, 20>{}));
    }

    void floorRows() {
        TestEnv env;
        env.connect();
        workedExample(data());
        const RcClassTable classes = Sum_RC_ByKaiKubun(data(), u("K1"));
        const std::vector<RcFigures> rows = Sum_RC_ByFloor(data(), master(), u("K1"), classes);
        QStringList names;
        QList<int> codes;
        for (const RcFigures &r : rows) {
            names << r.name;
            codes << r.code;
        }
        QCOMPARE(names, (QStringList{u("F"), u("B2"), u("B1"), u("1"), u("2"), u("3"), u("4"), u("5"), u("P1")}));
        QCOMPARE(codes, (QList<int>{1, 9, 10, 11, 12, 13, 14, 15, 110}));
        const RcFigures &b1 = rows[2], &f1 = rows[3], &f2 = rows[4];
        CHECK(b1.C, 300);
        CHECK(b1.S, 125);
        CHECK(b1.V, 375);
        CHECK(b1.CS, 2.4);
        CHECK(b1.TV, 80);
        CHECK(b1.shareC, 100.0 * 300 / 430);   // of the building's total
        CHECK(f1.K, 600);
        CHECK(f1.N, 50);
        CHECK(f1.NT, 50.0 / 12);
        CHECK(f1.KC, 5);
        // a floor without a stored row: quantities would show, no divisors
        CHECK(f2.S, E);
        CHECK(f2.CS, E);
        CHECK(f2.shareC, 0);
        CHECK(f2.KC, E);
    }

    void rebarByDiameter() {
        TestEnv env;
        env.connect();
        workedExample(data());
        const RebarTable t = Sum_Rebar_ByDia(data(), master(), u("K1"));
        auto row = [&t](const char *name) {
            for (const RebarFigures &r : t.rows)
                if (r.name == u(name))
                    return r;
            return RebarFigures{};
        };
        CHECK(row("D19").t, 12);
        CHECK(row("D19").welds, 50);    // under the first bar only
        CHECK(row("D22").welds, E);
        CHECK(row("D25").t, 30);
        CHECK(row("D19").share, 100.0 * 12 / 42);
        CHECK(row("D10").t, E);
        CHECK(row("D10").share, 0);
        CHECK(t.total.t, 42);
        CHECK(t.total.welds, 50);
        CHECK(t.total.share, 100);
        QCOMPARE(t.rows.front().name, u("D10"));   // master order
    }

    // Steel by part: the worked figures of 12 t steel, 0.6 t bolts (1,500) and 480 m welding on 1,000 ㎡.
    void steelByPart() {
        TestEnv env;
        env.connect();
        Db &d = data();
        gaiyo(d, u("S1"), {{u("法廷延床面積"), 1000.0}});
        for (int code = 1; code <= 17; ++code)
            steelPart(d, u("S1"), code, QStringLiteral("部位%1").arg(code));
        steel(d, u("S1"), 1, 11, 1, 40, 12000);
        steel(d, u("S1"), 2, 11, 1, 1000, 400);
        steel(d, u("S1"), 2, 12, 1, 500, 200);
        steel(d, u("S1"), 3, 11, 1, 0, 480);
        steel(d, u("S1"), 2, 11, 2, 100, 100);      // bolts without steel
        steel(d, u("S1"), 1, 11, 0, 0, 3000);       // no known part: the total only
        steel(d, u("S1"), 1, 11, 17, 0, 1000);      // the seventeenth part has its row
        steel(d, u("S1"), 4, 11, 1, QVariant(), 55.5);
        steel(d, u("S1"), 5, 11, 3, QVariant(), 20);
        const SteelTable t = Sum_Steel_ByPart(d, u("S1"));
        QCOMPARE(t.rows.size(), size_t(17));
        const SteelFigures &p1 = t.rows[0], &p2 = t.rows[1], &p3 = t.rows[2], &p17 = t.rows[16];
        QCOMPARE(p1.name, u("部位1"));
        CHECK(p1.steel, 12);
        CHECK(p1.bolts, 0.6);
        CHECK(p1.boltCount, 1500);
        CHECK(p1.steelPerArea, 12);
        CHECK(p1.steelBoltsPerArea, 12.6);
        CHECK(p1.boltWeightPct, 5);
        CHECK(p1.boltsPerTon, 125);
        CHECK(p1.weldPerSteel, 40);
        CHECK(p1.weldPerSteelBolts, 480 / 12.6);
        CHECK(p1.painting, 55.5);
        CHECK(p1.shareSteel, 75);
        CHECK(p2.bolts, 0.1);
        CHECK(p2.boltWeightPct, E);
        CHECK(p2.boltsPerTon, E);
        CHECK(p2.weldPerSteel, E);
        CHECK(p2.weldPerSteelBolts, E);   // no welding
        CHECK(p3.shareSteel, 0);
        CHECK(p3.shareWelding, 0);
        CHECK(p3.steelPerArea, 0);
        CHECK(p3.fire, 20);
        CHECK(p17.steel, 1);
        CHECK(t.total.steel, 16);
        CHECK(t.total.bolts, 0.7);
        CHECK(t.total.welding, 480);
        CHECK(t.total.painting, 55.5);
        CHECK(t.total.fire, 20);
        CHECK(t.total.shareBolts, 100);
        CHECK(t.total.boltsPerTon, 1600.0 / 16);
        CHECK(t.total.steelPerArea, 16);

        // no floor area: no per-area or per-steel ratios, but bolts per ton in the total
        d.exec(u(R"(UPDATE "工事概要" SET "法廷延床面積" = 0)"));
        const SteelTable z = Sum_Steel_ByPart(d, u("S1"));
        CHECK(z.rows[0].steelPerArea, E);
        CHECK(z.rows[0].boltsPerTon, E);
        CHECK(z.total.weldPerSteel, E);
        CHECK(z.total.boltsPerTon, 100);
        // the overview report's sums
        const StructureSums s = Sum_Structure(d, u("S1"));
        CHECK(s.steelT, 16);
        CHECK(s.boltT, 0.7);
    }

    void steelByFloor() {
        TestEnv env;
        env.connect();
        Db &d = data();
        gaiyo(d, u("S2"), {{u("法廷延床面積"), 1000.0}});
        floor(d, u("S2"), 1, u("F"), 0, 0);
        floor(d, u("S2"), 11, u("1"), 0, 0);
        floor(d, u("S2"), 12, u("2"), 0, 0);
        floor(d, u("S2"), 13, u("3"), 0, 0);
        steel(d, u("S2"), 1, 11, 1, 0, 50000);
        steel(d, u("S2"), 1, 12, 1, 0, 5000);
        steel(d, u("S2"), 1, 99, 1, 0, 1000);      // a floor the table no longer holds
        const SteelTable t = Sum_Steel_ByFloor(d, u("S2"));
        QCOMPARE(t.rows.size(), size_t(4));
        QCOMPARE(t.rows[0].name, u("F"));
        CHECK(t.rows[1].steelPerArea, 50);
        CHECK(t.rows[2].steelPerArea, 5);
        CHECK(t.rows[0].steel, E);
        CHECK(t.total.steel, 56);
    }

    void partBreakdown() {
        TestEnv env;
        env.connect();
        workedExample(data());
        const RcClassTable classes = Sum_RC_ByKaiKubun(data(), u("K1"));
        // the basement: same divisors as the class row
        const RcPartTable b = Sum_RC_ByPart_Kubun(data(), u("K1"), RcClassTable::Basement);
        QCOMPARE(b.parts[4].name, u("地下壁"));
        CHECK(b.parts[4].C, 300);
        CHECK(b.parts[4].shareC, 100);
        CHECK(b.total.CS, *classes.rows[RcClassTable::Basement].CS);
        CHECK(b.total.CV, *classes.rows[RcClassTable::Basement].CV);
        CHECK(b.parts[0].CS, 0);       // no quantities, divisors set
        CHECK(b.parts[0].shareC, 0);
        CHECK(b.parts[0].KC, E);
        CHECK(b.parts[0].shareK, 0);   // no formwork in the class: "0"
        CHECK(b.total.shareK, 100);
        CHECK(b.total.K, 0);
        // the whole building: every part of every class; the row without a part is left out
        const RcPartTable all = Sum_RC_ByPart_Kubun(data(), u("K1"), RcClassTable::Total);
        CHECK(all.total.C, 420);
        CHECK(all.total.T, 42);
        CHECK(all.total.N, 50);
        CHECK(all.total.CS, 420.0 / 1250);
        CHECK(all.parts[5].TC, 100);
        // floor 1 (code 11): its own area and volume
        const RcPartTable f1 = Sum_RC_ByPart_Floor(data(), u("K1"), 11);
        CHECK(f1.parts[5].C, 120);
        CHECK(f1.parts[6].K, 600);
        CHECK(f1.total.S, 200);
        CHECK(f1.total.V, 800);
        CHECK(f1.parts[5].CS, 0.6);
        // a floor without a stored row: quantities but no ratios
        rc(data(), u("K1"), 1, 3, 12, 9, 40);
        const RcPartTable f2 = Sum_RC_ByPart_Floor(data(), u("K1"), 12);
        CHECK(f2.parts[8].C, 40);
        CHECK(f2.parts[8].CS, E);
        CHECK(f2.parts[8].CV, E);
    }

    // The stored ratios: as their cells show them with 3, 3, 1, 2, 1
    // decimals, the half judged on the binary value (4.005 lies below it).
    void storedRatios_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("stored");
        QTest::newRow("C/S 0.61237") << 0.61237 << 0 << 0.612;
        QTest::newRow("C/S half") << 0.0125 << 0 << 0.013;
        QTest::newRow("C/S negative half") << -0.0125 << 0 << -0.013;
        QTest::newRow("T/S 1 decimal") << 123.45 << 2 << 123.5;
        QTest::newRow("K/C 2 decimals") << 4.005 << 3 << 4.0;
        QTest::newRow("K/C 44.6 / 40") << 44.6 / 40 << 3 << 1.11;
        QTest::newRow("K/C 2.675 above the half") << 2.6751 << 3 << 2.68;
        QTest::newRow("T/C 1 decimal") << 99.94 << 4 << 99.9;
    }
    void storedRatios() {
        QFETCH(double, value);
        QFETCH(int, index);
        QFETCH(double, stored);
        RcClassTable t;
        RcFigures &all = t.rows[RcClassTable::Total];
        Num *cells[] = {&all.CS, &all.KS, &all.TS, &all.KC, &all.TC};
        *cells[index] = value;
        QCOMPARE(Structure_Ratios(t)[size_t(index)], stored);
    }

    // Save_Ratios writes exactly the 20 columns of the project's row.
    void saveRatiosTouchesOnlyRatios() {
        TestEnv env;
        env.connect();
        workedExample(data());
        gaiyo(data(), u("K2"), {{u("全コン床"), 9.0}});
        data().exec(u(R"(UPDATE "工事概要" SET "工事名称" = '名', "備考１" = 'x', "全コン床" = 7.5, "郵便番号" = '100')"));
        auto row = [](const QString &no) {
            QVariantMap m;
            Db::Rows r = G().DbData->query(u(R"(SELECT * FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no});
            if (r.next())
                for (int i = 0; i < r.fieldCount(); ++i)
                    m.insert(r.fieldName(i), r.value(i));
            return m;
        };
        const QVariantMap before = row(u("K1")), otherBefore = row(u("K2"));
        const RcClassTable t = Sum_RC_ByKaiKubun(data(), u("K1"));
        Save_Ratios(data(), u("K1"), storedName(u("K1")), t);
        const QVariantMap after = row(u("K1"));
        const QStringList ratios = structureRatioColumns();
        QCOMPARE(ratios.size(), 20);
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!ratios.contains(it.key()))
                QCOMPARE(after.value(it.key()), it.value());
        QCOMPARE(after.value(u("全コン床")).toDouble(), 0.344);
        QCOMPARE(after.value(u("全鉄筋床")).toDouble(), 33.6);
        QCOMPARE(after.value(u("地下コン床")).toDouble(), 1.2);
        QCOMPARE(after.value(u("地下鉄筋コン")).toDouble(), 100.0);
        QCOMPARE(after.value(u("基礎型枠コン")).toDouble(), 0.0);
        QCOMPARE(after.value(u("地上型枠コン")).toDouble(), 5.0);
        QCOMPARE(row(u("K2")), otherBefore);
    }
};

QTEST_GUILESS_MAIN(TstAggregation)
#include "tst_aggregation.moc"
