#pragma once
#include "records/StructureSums.h"
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class Db;

// The structure-quantity figures of one project, computed from the database
// alone (RC階部位材料別, 鉄骨階別部位別, 物件用階, 工事概要, the floor, part and
// bar masters). No widgets: every routine returns plain values that the
// summary sheet, its two views, the overview report and the comparisons show.
//
// Value rules: a figure without a value is std::nullopt (an empty cell). An
// empty value counts 0 in sums and as a numerator; a ratio exists only when
// its divisor is neither empty nor 0. Reinforcement is in t and its ratios in
// kg (factor 1000); steel and bolt weights are stored in kg and given in t.
// Totals are fixed-point sums (four decimals). Ratios keep full precision;
// rounding is the shower's business (and Structure_Ratios' for the overview).
// Every routine works when the quantity tables hold nothing for the project.

// One row of the RC tables: a floor class, a floor or a structural part.
struct RcFigures {
    QString name;            // class caption, floor name or part name
    int code = 0;            // floor code (floor rows), part code (part rows)
    Num C, K, T, N;          // concrete m3, formwork ㎡, reinforcement t, gas pressure welds
    Num shareC, shareK, shareT;   // % of the same total of the whole (building, class or floor)
    Num CS, KS, TS;          // per ㎡ of floor area S (TS in kg)
    Num CV, KV, TV;          // per m3 of volume V (TV in kg)
    Num KC, TC;              // formwork ㎡ and reinforcement kg per m3 of concrete
    Num NT;                  // welds per t of reinforcement
    Num S, V;                // the divisors: floor area ㎡, volume m3
};

// By floor class: 基礎階計 (class 1), 地下階計 (2), 地上階計 (3, penthouse
// included) and 合計 (the whole building). Quantity rows with a class code
// outside 1 to 3 count only in 合計.
struct RcClassTable {
    enum { Foundation, Basement, Above, Total };
    std::array<RcFigures, 4> rows;
};

// Reinforcement and welds by bar diameter, one row per 鉄筋構成ﾏｽﾀ row in
// stored order; welds count under the first bar's diameter (ガス圧接１).
struct RebarFigures {
    QString name;
    Num t, share, welds;
};
struct RebarTable {
    std::vector<RebarFigures> rows;
    RebarFigures total;      // share always 100
};

// One row of the steel tables: a steel part or a floor.
struct SteelFigures {
    QString name;
    int code = 0;            // part code (物件用鉄骨部位) or floor code
    Num steel, shareSteel;   // t, % of the building's steel
    Num bolts, shareBolts;   // t, %
    Num welding, shareWelding;    // m, %
    Num steelPerArea, steelBoltsPerArea;   // kg per ㎡ of 法廷延床面積
    Num boltWeightPct;       // bolt weight % of the steel weight
    Num boltsPerTon;         // bolt count per t of steel
    Num weldPerSteel, weldPerSteelBolts;   // welding m per t of steel, of steel and bolts
    Num painting, fire;      // ㎡
    Num boltCount;
};
// Rows whose part or floor is not listed count only in the total.
struct SteelTable {
    SteelFigures total;      // shares always 100
    std::vector<SteelFigures> rows;
};

// The whole summary of a project.
struct KutaiSummary {
    RcClassTable classes;
    std::vector<RcFigures> floors;   // the floors the floor counts generate, in floor-master order
    RebarTable rebar;
    SteelTable steel;                // by steel part, in the project's list order
};
KutaiSummary Kutai_Summary(Db &data, Db &master, const QString &kojiNo);

// The class table from sums already read (one per floor class and
// material; classes outside 1 to 3 count only in 合計) and its divisors:
// the floor areas by class and of the building, the volumes.
struct RcSum {
    int cls = 0, material = 0;
    Num sum;
};
struct RcDivisors {
    Num kiso, chika, chijo, hotei, yoseki;
    Num vFoundation, vBasement, vAbove;
};
RcClassTable Rc_ClassTable(const std::vector<RcSum> &sums, const RcDivisors &d);

// The parts of the summary, each on its own.
RcClassTable Sum_RC_ByKaiKubun(Db &data, const QString &kojiNo);
std::vector<RcFigures> Sum_RC_ByFloor(Db &data, Db &master, const QString &kojiNo, const RcClassTable &classes);
RebarTable Sum_Rebar_ByDia(Db &data, Db &master, const QString &kojiNo);
SteelTable Sum_Steel_ByPart(Db &data, const QString &kojiNo);
// The steel by the floors of 物件用階, in stored order.
SteelTable Sum_Steel_ByFloor(Db &data, const QString &kojiNo);

// The RC quantities of one class row (RcClassTable index) or of one floor
// (floor code), broken down by the twelve RC parts (part codes 1 to 12).
struct RcPartTable {
    std::array<RcFigures, 12> parts;
    RcFigures total;
};
RcPartTable Sum_RC_ByPart_Kubun(Db &data, const QString &kojiNo, int classRow);
RcPartTable Sum_RC_ByPart_Floor(Db &data, const QString &kojiNo, int kaiCode);
const QStringList &rcPartNames();    // 基礎 … 雑, by part code

// The 20 structure ratios (structureRatioColumns) of the class table, each
// as the summary's cell shows it with its decimals (3, 3, 1, 2, 1), 0 when
// empty.
std::array<double, 20> Structure_Ratios(const RcClassTable &classes);
// Writes exactly those 20 columns of the project's 工事概要 row, while kojiNo
// is still the project named kojiMeisyo (requireProject).
void Save_Ratios(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const RcClassTable &classes);
