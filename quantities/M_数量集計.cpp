/*
 * Sums a project's concrete, formwork, reinforcement, weld and steel quantities by floor class,
 * floor, part or bar diameter, and derives unit ratios and shares from the sums. The database does
 * the grouping; the code places each group in its row, adds up the totals in Currency, and works
 * out ratios last because the shares divide by finished totals. An empty Num means that a figure
 * or its divisor is missing and is kept apart from 0. The class table also supplies the totals for
 * the floor table and the twenty ratios that Save_Ratios writes into the project's overview row.
 */
#include "quantities/M_数量集計.h"
#include "core/M_A002.h"
#include "core/M_物件管理.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/Schema.h"
#include "platform/Variant.h"
#include "records/M_工事概要.h"
#include "records/M_階構成.h"

#include <QHash>

namespace {

using StructureRows::num;
using StructureRows::projectRows;

double z(const Num &v) { return v.value_or(0.0); }
bool nonZero(const Num &v) { return v && *v != 0; }
// A missing or zero divisor gives an empty result instead of infinity. A missing numerator has
// already become 0 through z, so nothing over an area of 200 gives 0, not empty.
Num quotient(double numerator, const Num &divisor) {
    return nonZero(divisor) ? Num(numerator / *divisor) : std::nullopt;
}
// Totals are added in fixed point so that long sums do not pick up binary rounding errors: 0.1 and
// 0.2 make exactly 0.3.
Currency fixed(double v) { return Currency::fromDouble(v); }

// The divisors the overview row gives: the areas by class and the volume.
struct GaiyoFigures {
    // The floor counts stay as raw variants because they are only handed on to Kai_Generate.
    Num kiso, chika, chijo, hotei, yoseki;
    QVariant u, o, ph;
};
// Values are read by position, so the column list and the indexes must change together. Without an
// overview row each figure stays empty, and so do the ratios that divide by it.
GaiyoFigures readGaiyo(Db &data, const QString &kojiNo) {
    GaiyoFigures g;
    Db::Rows r = projectRows(data, "工事概要",
                             QStringLiteral(R"("基礎延床面積", "地下延床面積", "地上延床面積", "法廷延床面積", "延容積", )"
                                            R"("階数Ｕ", "階数Ｏ", "階数ＰＨ")"),
                             QString(), kojiNo);
    if (r.next()) {
        g.kiso = num(r.value(0));
        g.chika = num(r.value(1));
        g.chijo = num(r.value(2));
        g.hotei = num(r.value(3));
        g.yoseki = num(r.value(4));
        g.u = r.value(5);
        g.o = r.value(6);
        g.ph = r.value(7);
    }
    return g;
}

// A stored floor of 物件用階 (heights in mm, areas in ㎡).
struct StoredFloor {
    // The code is kept twice: as a number for the class ranges and floor lookups, and as text
    // because steelTable matches its groups by text.
    int code = 0;
    QString codeText, name;
    // A height of 3500 and an area of 200 give a volume of 700; the division by 1000 turns
    // millimetres into metres.
    Num height, area;
    // 階高 × 延床面積 / 1000; empty when either is missing
    Num volume() const { return height && area ? Num(*height * *area / 1000) : std::nullopt; }
};
// Without byCode the query sets no order and the rows come as the database returns them. A Null
// code reads as 0, which belongs to no floor class.
std::vector<StoredFloor> readFloors(Db &data, const QString &kojiNo, bool byCode) {
    std::vector<StoredFloor> out;
    Db::Rows r = projectRows(data, "物件用階", QStringLiteral(R"("階コード", "階名称", "階高", "延床面積")"),
                             byCode ? QStringLiteral(R"( ORDER BY "階コード")") : QString(), kojiNo);
    while (r.next())
        out.push_back({r.value(0).toInt(), vText(r.value(0)), vText(r.value(1)), num(r.value(2)), num(r.value(3))});
    return out;
}

// The volumes of the class rows: the foundation floor's own (empty without
// one), the basement and above-ground sums (0 without floors).
struct ClassVolumes {
    Num foundation;
    Currency basement, above;
};
// Code 1 is the foundation, 2 to 10 the basement and 11 to 118 the floors above ground; other
// codes add nothing.
ClassVolumes classVolumes(const std::vector<StoredFloor> &floors) {
    ClassVolumes v;
    for (const StoredFloor &f : floors) {
        // A missing height or area counts as 0 here, whereas StoredFloor::volume stays empty, so
        // one incomplete floor does not blank the sum of its class.
        const double vol = z(f.height) * z(f.area) / 1000;
        if (f.code == 1)
            v.foundation = vol;
        else if (f.code >= 2 && f.code <= 10)
            v.basement = v.basement + fixed(vol);
        else if (f.code >= 11 && f.code <= 118)
            v.above = v.above + fixed(vol);
    }
    return v;
}

// Puts a material's sum into its cell: 1 concrete, 2 formwork, 3 reinforcement, 4 welds.
Num *materialCell(RcFigures &row, int material) {
    // Returns a pointer so that callers can write into the cell. Those that use it without a null
    // test, partTable and Rc_ClassTable, first limit the material to 1 to 4.
    switch (material) {
    case 1: return &row.C;
    case 2: return &row.K;
    case 3: return &row.T;
    case 4: return &row.N;
    default: return nullptr;
    }
}

// Ratios of one RC row by its divisors and the totals its shares refer to.
// Without a total the shares are empty, or 0 when `zeroShares`.
void rcRatios(RcFigures &row, const RcFigures &total, bool zeroShares) {
    // The row's quantities, S and V must be set before the call. Only ratio and share fields are
    // written, so row and total may be the same object, as they are for total rows.
    const double C = z(row.C), K = z(row.K), T = z(row.T);
    row.CS = quotient(C, row.S);
    row.KS = quotient(K, row.S);
    // The factor 1000 rescales the reinforcement: T = 12 over S = 200 gives 60.
    row.TS = quotient(1000 * T, row.S);
    row.CV = quotient(C, row.V);
    row.KV = quotient(K, row.V);
    row.TV = quotient(1000 * T, row.V);
    // A quantity of 30 in a total of 120 gives 25. Without a total, the class and floor tables
    // leave the share empty and the part tables put 0.
    auto share = [zeroShares](double v, const Num &t) {
        return nonZero(t) ? Num(100 * v / *t) : (zeroShares ? Num(0.0) : std::nullopt);
    };
    row.shareC = share(C, total.C);
    row.shareK = share(K, total.K);
    row.shareT = share(T, total.T);
    // These relate the row's materials to each other and do not need S or V, so they exist even
    // for a row without an area. NT has no factor of 1000.
    row.KC = quotient(K, row.C);
    row.TC = quotient(1000 * T, row.C);
    row.NT = quotient(z(row.N), row.T);
}

// The order is that of the rows in the class table; for the first three, the index plus 1 is the
// stored class code.
const char *const ClassNames[] = {"基礎階計", "地下階計", "地上階計", "合計"};

// Sets the total row of a steel table from the fixed-point totals and works
// out every row's ratios and shares against the building area `area`.
struct SteelTotals {
    // The bolt count is carried here because steelRatios needs it for the total row, whose own
    // boltCount is not set.
    Currency steel, bolts, boltCount, welding, painting, fire;
};
// The total row is filled first, since the shares of the other rows divide by it.
void steelRatios(SteelTable &t, const SteelTotals &sum, const Num &area) {
    t.total.steel = sum.steel.toDouble();
    t.total.bolts = sum.bolts.toDouble();
    t.total.welding = sum.welding.toDouble();
    t.total.painting = sum.painting.toDouble();
    t.total.fire = sum.fire.toDouble();
    auto ratios = [&area](SteelFigures &r) {
        // Without an area the lambda leaves all of its ratios empty, also those that divide by the
        // steel weight.
        if (!nonZero(area))
            return;
        const double steel = z(r.steel), bolts = z(r.bolts), welding = z(r.welding);
        // Steel is held in tons, so 50 over an area of 1000 gives 50 kg for each ㎡.
        r.steelPerArea = 1000 * steel / *area;
        r.steelBoltsPerArea = 1000 * (steel + bolts) / *area;
        if (steel != 0) {
            r.boltWeightPct = 100 * bolts / steel;
            r.boltsPerTon = z(r.boltCount) / steel;
            r.weldPerSteel = welding / steel;
        }
        // A row without a welding sum keeps this cell empty, whereas weldPerSteel takes missing
        // welding as 0.
        if (steel + bolts != 0 && r.welding)
            r.weldPerSteelBolts = welding / (steel + bolts);
    };
    ratios(t.total);
    for (SteelFigures &r : t.rows) {
        ratios(r);
        auto share = [](const Num &v, const Num &total) { return nonZero(total) ? Num(100 * z(v) / *total) : std::nullopt; };
        r.shareSteel = share(r.steel, t.total.steel);
        r.shareBolts = share(r.bolts, t.total.bolts);
        r.shareWelding = share(r.welding, t.total.welding);
    }
    // Set outright and not calculated, so the total row reads 100 even when there are no
    // quantities.
    t.total.shareSteel = t.total.shareBolts = t.total.shareWelding = 100.0;
    // The lambda found no bolt count in the total row, so the figure is worked out here from the
    // collected sum. It does not depend on the area; the test only prevents a division by zero.
    if (sum.steel != Currency())
        t.total.boltsPerTon = sum.boltCount.toDouble() / sum.steel.toDouble();
}

// The steel sums grouped by material and `keyColumn`, each group into the
// first row whose code text equals the group's key; every group counts in
// the totals.
// `keys` holds each row's code as the list stores it.
SteelTable steelTable(Db &data, const QString &kojiNo, const QString &keyColumn, std::vector<SteelFigures> rows,
                      const QStringList &keys) {
    SteelTable t;
    t.rows = std::move(rows);
    t.total.name = QStringLiteral("合計");
    QHash<QString, size_t> rowOf;
    // Runs backwards because insert replaces an earlier entry: with keys 5, 7, 5 the last write
    // for 5 is index 0, so the first row wins. keys must be as long as rows.
    for (size_t i = t.rows.size(); i-- > 0;)
        rowOf.insert(keys[qsizetype(i)], i);
    SteelTotals sum;
    const QString key = Db::quoted(keyColumn);
    Db::Rows r = projectRows(data, "鉄骨階別部位別", QStringLiteral(R"("部材コード", %1, SUM("重量"), SUM("数量"))").arg(key),
                             QStringLiteral(R"( GROUP BY "部材コード", %1)").arg(key), kojiNo);
    while (r.next()) {
        // A group without a material code is left out of the rows and the totals.
        if (r.value(0).isNull())
            continue;
        const int material = r.value(0).toInt();
        const Num weight = num(r.value(2)), count = num(r.value(3));
        // A group whose key is not in the list has no row, but its amounts still go into the sums
        // below. The total can therefore be larger than the rows together.
        const auto it = rowOf.constFind(vText(r.value(1)));
        SteelFigures *row = it == rowOf.constEnd() ? nullptr : &t.rows[*it];
        // Stored weights are divided by 1000 for steel and bolts only. Welding, painting and fire
        // protection take the stored sum as it is.
        const Num tons = weight ? Num(*weight / 1000) : std::nullopt;
        switch (material) {
        case 1:
            if (row)
                row->steel = tons;
            if (tons)
                sum.steel = sum.steel + fixed(*tons);
            break;
        case 2:
            if (row) {
                row->boltCount = count;
                row->bolts = tons;
            }
            if (tons)
                sum.bolts = sum.bolts + fixed(*tons);
            if (count)
                sum.boltCount = sum.boltCount + fixed(*count);
            break;
        case 3:
            if (row)
                row->welding = weight;
            sum.welding = sum.welding + fixed(z(weight));
            break;
        case 4:
            if (row)
                row->painting = weight;
            if (weight)
                sum.painting = sum.painting + fixed(*weight);
            break;
        case 5:
            if (row)
                row->fire = weight;
            if (weight)
                sum.fire = sum.fire + fixed(*weight);
            break;
        default:
            break;
        }
    }
    steelRatios(t, sum, readGaiyo(data, kojiNo).hotei);
    return t;
}

RcClassTable classTable(Db &data, const QString &kojiNo, const GaiyoFigures &g, const ClassVolumes &vol) {
    std::vector<RcSum> sums;
    Db::Rows r = projectRows(data, "RC階部位材料別", QStringLiteral(R"("階区分コード", "部材コード", SUM("数量"))"),
                             QStringLiteral(R"( GROUP BY "階区分コード", "部材コード")"), kojiNo);
    while (r.next()) {
        if (r.value(1).isNull())
            continue;
        // A Null class becomes 0, which has no row of its own in Rc_ClassTable but still counts in
        // its totals.
        sums.push_back({r.value(0).isNull() ? 0 : r.value(0).toInt(), r.value(1).toInt(), num(r.value(2))});
    }
    // The divisors are passed by position: four areas, the overview's volume, then the three class
    // volumes.
    return Rc_ClassTable(sums, {g.kiso, g.chika, g.chijo, g.hotei, g.yoseki, vol.foundation, vol.basement.toDouble(),
                                vol.above.toDouble()});
}

// The generated floors decide which rows exist and in what order; stored floors and quantities are
// only filled into them. A code that was not generated finds no rows and is passed over.
std::vector<RcFigures> floorTable(Db &data, Db &master, const QString &kojiNo, const GaiyoFigures &g,
                                  const std::vector<StoredFloor> &stored, const RcClassTable &classes) {
    std::vector<RcFigures> rows;
    // A code maps to a list of rows, so if the generated floors repeat a code, each of those rows
    // gets the same figures.
    QHash<int, std::vector<size_t>> rowsOf;
    for (const KaiFloor &f : Kai_Generate(g.u, g.o, g.ph, readKaiMaster(master))) {
        RcFigures row;
        row.name = f.name;
        row.code = f.code;
        rowsOf[f.code].push_back(rows.size());
        rows.push_back(row);
    }
    for (const StoredFloor &f : stored)
        for (size_t i : rowsOf.value(f.code)) {
            rows[i].S = f.area;
            rows[i].V = f.volume();
        }
    Db::Rows r = projectRows(data, "RC階部位材料別", QStringLiteral(R"("部材コード", "階コード", SUM("数量"))"),
                             QStringLiteral(R"( GROUP BY "部材コード", "階コード")"), kojiNo);
    while (r.next()) {
        if (r.value(1).isNull())
            continue;
        for (size_t i : rowsOf.value(r.value(1).toInt()))
            if (Num *cell = materialCell(rows[i], r.value(0).toInt()))
                *cell = num(r.value(2));
    }
    // The shares refer to the total of the whole project and not to the sum of the floors listed
    // here, so classes must be complete before this call.
    for (RcFigures &row : rows)
        rcRatios(row, classes.rows[RcClassTable::Total], false);
    return rows;
}

// The condition starts with AND because it continues the project filter, and params holds the
// values for its placeholders.
RcPartTable partTable(Db &data, const QString &kojiNo, const QString &condition, const QVariantList &params,
                      bool totalOfAllGroups) {
    RcPartTable t;
    for (int i = 0; i < 12; ++i) {
        t.parts[size_t(i)].name = rcPartNames()[i];
        t.parts[size_t(i)].code = i + 1;
    }
    t.total.name = QStringLiteral("合計");
    // Indexed directly by the material code 1 to 4; slot 0 stays unused.
    Currency total[5];
    Db::Rows r = projectRows(data, "RC階部位材料別", QStringLiteral(R"("部材コード", "部位コード", SUM("数量"))"),
                             condition + QStringLiteral(R"( GROUP BY "部材コード", "部位コード")"), kojiNo, params);
    while (r.next()) {
        const int material = r.value(0).toInt();
        const int part = r.value(1).toInt();
        if (r.value(1).isNull() || part == 0 || material < 1 || material > 4)
            continue;
        const Num sum = num(r.value(2));
        const bool shown = part >= 1 && part <= 12;
        if (shown)
            *materialCell(t.parts[size_t(part - 1)], material) = sum;
        // A part code such as 13 has no row. It counts in the total when totalOfAllGroups is set,
        // as for the class tables, and is ignored for a single floor.
        if (shown || totalOfAllGroups)
            total[material] = total[material] + fixed(z(sum));
    }
    t.total.C = total[1].toDouble();
    t.total.K = total[2].toDouble();
    t.total.T = total[3].toDouble();
    t.total.N = total[4].toDouble();
    return t;
}

// All parts are measured against the same area and volume, those of the class or floor as a whole.
void partRatios(RcPartTable &t, const Num &S, const Num &V) {
    for (RcFigures &row : t.parts) {
        row.S = S;
        row.V = V;
        rcRatios(row, t.total, true);
    }
    t.total.S = S;
    t.total.V = V;
    rcRatios(t.total, t.total, true);
    // Replaces the shares just worked out, which would be 0 for a material without quantities.
    t.total.shareC = t.total.shareK = t.total.shareT = 100.0;
}

}  // namespace

// ---------------------------------------------------------------- RC

RcClassTable Rc_ClassTable(const std::vector<RcSum> &sums, const RcDivisors &d) {
    RcClassTable t;
    for (int i = 0; i < 4; ++i)
        t.rows[size_t(i)].name = QString::fromUtf8(ClassNames[i]);
    Currency total[5];
    for (const RcSum &s : sums) {
        if (s.material < 1 || s.material > 4)
            continue;
        // Classes outside 1 to 3 have no row, but the running total below still takes their
        // amount.
        if (s.cls >= 1 && s.cls <= 3)
            *materialCell(t.rows[size_t(s.cls - 1)], s.material) = s.sum;
        total[s.material] = total[s.material] + fixed(z(s.sum));
    }
    RcFigures &all = t.rows[RcClassTable::Total];
    all.C = total[1].toDouble();
    all.K = total[2].toDouble();
    all.T = total[3].toDouble();
    all.N = z(t.rows[0].N) + z(t.rows[1].N) + z(t.rows[2].N);

    t.rows[0].S = d.kiso;
    t.rows[1].S = d.chika;
    t.rows[2].S = d.chijo;
    // The last row divides by the overview's own area and volume, not by the sum of the three
    // classes.
    all.S = d.hotei;
    t.rows[0].V = d.vFoundation;
    t.rows[1].V = d.vBasement;
    t.rows[2].V = d.vAbove;
    all.V = d.yoseki;
    // The quantities of the last row must be in place before this loop, because each share divides
    // by them, its own included.
    for (RcFigures &row : t.rows)
        rcRatios(row, all, false);
    return t;
}

RcClassTable Sum_RC_ByKaiKubun(Db &data, const QString &kojiNo) {
    return classTable(data, kojiNo, readGaiyo(data, kojiNo), classVolumes(readFloors(data, kojiNo, true)));
}

std::vector<RcFigures> Sum_RC_ByFloor(Db &data, Db &master, const QString &kojiNo, const RcClassTable &classes) {
    return floorTable(data, master, kojiNo, readGaiyo(data, kojiNo), readFloors(data, kojiNo, true), classes);
}

// The diameters listed in the master table make the rows, while the quantities come from the
// project's data.
RebarTable Sum_Rebar_ByDia(Db &data, Db &master, const QString &kojiNo) {
    RebarTable t;
    t.total.name = QStringLiteral("合計");
    Db::Rows m = master.query(QStringLiteral(R"(SELECT "名称" FROM "鉄筋構成ﾏｽﾀ")"));
    while (m.next())
        t.rows.push_back({vText(m.value(0)), {}, {}, {}});
    // Returns the project's sums grouped by the given column, with Null keys left out. It runs
    // once for the bars and once for the welds, which are grouped by different columns.
    auto sums = [&](const char *column) {
        QHash<QString, Num> out;
        const QString key = Db::quoted(QString::fromUtf8(column));
        Db::Rows r = projectRows(data, "RC階部位材料別", key + QStringLiteral(R"(, SUM("数量"))"),
                                 QStringLiteral(" GROUP BY ") + key, kojiNo);
        while (r.next())
            if (!r.value(0).isNull())
                out.insert(r.value(0).toString(), num(r.value(1)));
        return out;
    };
    const QHash<QString, Num> bars = sums("鉄筋径"), welds = sums("ガス圧接１");
    Currency tons, count;
    for (RebarFigures &row : t.rows) {
        // A diameter without quantities gets an empty Num from the lookup and adds 0 to the total.
        // Keys that are not in the master table reach neither a row nor the total.
        row.t = bars.value(row.name);
        row.welds = welds.value(row.name);
        tons = tons + fixed(z(row.t));
        count = count + fixed(z(row.welds));
    }
    t.total.t = tons.toDouble();
    t.total.welds = count.toDouble();
    t.total.share = 100.0;
    // Shares need the finished total, hence a second pass. Without any tonnage they stay empty.
    if (tons != Currency())
        for (RebarFigures &row : t.rows)
            row.share = 100 * z(row.t) / tons.toDouble();
    return t;
}

// The position is the part code less 1, so a change of order would put the names on the wrong
// quantities.
const QStringList &rcPartNames() {
    static const QStringList names{QStringLiteral("基礎"), QStringLiteral("礎版"), QStringLiteral("基礎大梁"), QStringLiteral("基礎小梁"),
                                   QStringLiteral("地下壁"), QStringLiteral("柱"), QStringLiteral("大梁"), QStringLiteral("小梁"),
                                   QStringLiteral("床版"), QStringLiteral("壁"), QStringLiteral("階段"), QStringLiteral("雑")};
    return names;
}

// classRow counts from 0 and the stored class from 1, so row 0 selects class 1. The total row uses
// no condition and therefore includes rows without a class.
RcPartTable Sum_RC_ByPart_Kubun(Db &data, const QString &kojiNo, int classRow) {
    const bool whole = classRow == RcClassTable::Total;
    RcPartTable t = whole ? partTable(data, kojiNo, QString(), {}, true)
                          : partTable(data, kojiNo, QStringLiteral(R"( AND "階区分コード" = ?)"), {classRow + 1}, true);
    const GaiyoFigures g = readGaiyo(data, kojiNo);
    const ClassVolumes vol = classVolumes(readFloors(data, kojiNo, true));
    switch (classRow) {
    case RcClassTable::Foundation:
        partRatios(t, g.kiso, vol.foundation);
        break;
    case RcClassTable::Basement:
        partRatios(t, g.chika, vol.basement.toDouble());
        break;
    case RcClassTable::Above:
        partRatios(t, g.chijo, vol.above.toDouble());
        break;
    default:
        partRatios(t, g.hotei, g.yoseki);
        break;
    }
    return t;
}

// Parts outside the twelve listed ones are left out of a floor's total, unlike in the class
// tables.
RcPartTable Sum_RC_ByPart_Floor(Db &data, const QString &kojiNo, int kaiCode) {
    RcPartTable t = partTable(data, kojiNo, QStringLiteral(R"( AND "階コード" = ?)"), {kaiCode}, false);
    // A floor that is not stored leaves both at 0, and the ratios that divide by them stay empty.
    Num S = 0.0, V = 0.0;
    for (const StoredFloor &f : readFloors(data, kojiNo, true))
        if (f.code == kaiCode) {
            S = f.area;
            V = f.volume();
            break;
        }
    partRatios(t, S, V);
    return t;
}

// ---------------------------------------------------------------- steel

SteelTable Sum_Steel_ByPart(Db &data, const QString &kojiNo) {
    // rows and keys grow together, because steelTable links them by index.
    std::vector<SteelFigures> rows;
    QStringList keys;
    Db::Rows r = projectRows(data, "物件用鉄骨部位", QStringLiteral(R"("コード", "名称")"), QString(), kojiNo);
    while (r.next()) {
        SteelFigures f;
        f.code = r.value(0).toInt();
        f.name = vText(r.value(1));
        rows.push_back(f);
        keys << vText(r.value(0));
    }
    return steelTable(data, kojiNo, QStringLiteral("部位コード"), std::move(rows), keys);
}

SteelTable Sum_Steel_ByFloor(Db &data, const QString &kojiNo) {
    std::vector<SteelFigures> rows;
    QStringList keys;
    // Read without sorting, so the table follows the order in which the query returns the floors.
    for (const StoredFloor &f : readFloors(data, kojiNo, false)) {
        SteelFigures s;
        s.code = f.code;
        s.name = f.name;
        rows.push_back(s);
        keys << f.codeText;
    }
    return steelTable(data, kojiNo, QStringLiteral("階コード"), std::move(rows), keys);
}

// ---------------------------------------------------------------- the whole

KutaiSummary Kutai_Summary(Db &data, Db &master, const QString &kojiNo) {
    // The overview row and the floors are read once and shared by the first two tables. The class
    // table has to come before the floor table, which takes its totals from it. Rebar and steel
    // run their own queries.
    KutaiSummary s;
    const GaiyoFigures g = readGaiyo(data, kojiNo);
    const std::vector<StoredFloor> floors = readFloors(data, kojiNo, true);
    s.classes = classTable(data, kojiNo, g, classVolumes(floors));
    s.floors = floorTable(data, master, kojiNo, g, floors, s.classes);
    s.rebar = Sum_Rebar_ByDia(data, master, kojiNo);
    s.steel = Sum_Steel_ByPart(data, kojiNo);
    return s;
}

// ---------------------------------------------------------------- ratios into the overview

std::array<double, 20> Structure_Ratios(const RcClassTable &classes) {
    // The total comes first here although it is the last row of the class table; the stored
    // columns follow this order.
    static const int rowOf[] = {RcClassTable::Total, RcClassTable::Foundation, RcClassTable::Basement, RcClassTable::Above};
    std::array<double, 20> out{};
    for (int p = 0; p < 4; ++p) {
        const RcFigures &row = classes.rows[size_t(rowOf[p])];
        // Each ratio is paired with its number of decimals. The slot is p * 5 + i, so TC of the
        // basement row (p = 2, i = 4) goes to slot 14, and an empty ratio becomes 0.
        const std::pair<Num, int> ratios[] = {{row.CS, 3}, {row.KS, 3}, {row.TS, 1}, {row.KC, 2}, {row.TC, 1}};
        for (int i = 0; i < 5; ++i) {
            const auto &[value, digits] = ratios[i];
            // as the summary's cell shows it: a second rounding could store 1.12 for a shown 1.11
            out[size_t(p * 5 + i)] = value ? NumberText::shown(*value, digits) : 0.0;
        }
    }
    return out;
}

// The values and structureRatioColumns are matched by index, so both must keep the same order of
// twenty.
void Save_Ratios(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const RcClassTable &classes) {
    const std::array<double, 20> values = Structure_Ratios(classes);
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < 20; ++i) {
        sets << Db::quoted(structureRatioColumns()[i]) + QStringLiteral(" = ?");
        params << values[size_t(i)];
    }
    const Schema::Condition c = Schema::sameKojiNo(QStringLiteral("工事概要"), kojiNo);
    // The project key is bound last because its placeholder stands in the WHERE clause, after the
    // twenty SET values.
    params << c.value;
    Transaction tx(data);
    // Checked inside the transaction and before the update, so the ratios do not go to a number
    // that now belongs to another project.
    requireProject(data, kojiNo, kojiMeisyo);
    data.exec(QStringLiteral(R"(UPDATE "工事概要" SET %1 WHERE %2)").arg(sets.join(QStringLiteral(", ")), c.sql), params);
    tx.commit();
}
