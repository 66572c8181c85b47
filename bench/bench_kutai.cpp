// The structure-quantity aggregation of one project with 5,000 RC rows and
// 1,000 steel rows, against the bare GROUP BY queries that read the same
// rows; and the summary window from open to shown, against the same bare
// queries (the window's building and first painting on top of the
// aggregation).
// Medians of several runs in one process; one BENCH line each.
#include "BareRead.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "quantities/F_躯体数量.h"
#include "quantities/M_数量集計.h"
#include "core/RecordSheets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {
// Shared by the generator, both measurements and the window's state; if these differed, the
// queries would match no rows and the timings would mean nothing.
const QString No = QStringLiteral("BENCHK");

// The fixed seed gives the same rows in every process, so results stay comparable. Each draw
// advances the one generator, so a call to rnd() added or moved changes all the rows drawn after
// it.
void generate(Db &d) {
    std::mt19937 rnd(7);
    Transaction tx(d);
    Schema::insert(d, QStringLiteral("工事概要"),
                   {{QStringLiteral("工事ＮＯ"), No}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                    {QStringLiteral("工事名称"), QStringLiteral("ベンチ")}, {QStringLiteral("階数Ｕ"), 2},
                    {QStringLiteral("階数Ｏ"), 30}, {QStringLiteral("階数ＰＨ"), 1}, {QStringLiteral("基礎延床面積"), 800.0},
                    {QStringLiteral("地下延床面積"), 1600.0}, {QStringLiteral("地上延床面積"), 24000.0},
                    {QStringLiteral("法廷延床面積"), 25600.0}, {QStringLiteral("延容積"), 100000.0}});
    // The codes agree with the storey counts in the project row above: 9 and 10 for its 2, 11 to
    // 40 for its 30, 110 for its 1. With code 1 that makes 34 floors.
    std::vector<int> floors{1, 9, 10};
    for (int c = 11; c <= 40; ++c)
        floors.push_back(c);
    floors.push_back(110);
    for (int code : floors)
        Schema::insert(d, QStringLiteral("物件用階"),
                       {{QStringLiteral("工事NO"), No}, {QStringLiteral("階コード"), code},
                        {QStringLiteral("階名称"), QString::number(code)}, {QStringLiteral("階高"), 3500.0},
                        {QStringLiteral("延床面積"), 800.0}});
    // Codes 1 to 16 cover every part the quantity rows below can draw: up to 12 for RC, up to 16
    // for steel.
    for (int p = 1; p <= 16; ++p)
        Schema::insert(d, QStringLiteral("物件用鉄骨部位"),
                       {{QStringLiteral("工事NO"), No}, {QStringLiteral("コード"), p}, {QStringLiteral("名称"), QStringLiteral("部位%1").arg(p)}});
    static const char *const bars[] = {"D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32"};
    for (int i = 0; i < 5000; ++i) {
        // Material cycles while NO rises once per cycle, so the pair never repeats: i = 5 gives
        // material 2, NO 2. Each material gets 1,250 rows.
        const int material = 1 + i % 4;
        const int floor = floors[rnd() % floors.size()];
        // Code 1 is class 1, codes 9 and 10 are class 2, and everything above, 110 included, is
        // class 3.
        const int cls = floor == 1 ? 1 : floor <= 10 ? 2 : 3;
        QVariantMap v{{QStringLiteral("工事ＮＯ"), No}, {QStringLiteral("部材コード"), material}, {QStringLiteral("NO"), i / 4 + 1},
                      {QStringLiteral("階区分コード"), cls}, {QStringLiteral("階コード"), floor},
                      {QStringLiteral("部位コード"), int(1 + rnd() % 12)}, {QStringLiteral("数量"), double(rnd() % 100000) / 100}};
        // Only materials 3 and 4 carry a bar size, each in its own column; the modulus 8 must
        // equal the length of bars.
        if (material == 3)
            v.insert(QStringLiteral("鉄筋径"), QString::fromUtf8(bars[rnd() % 8]));
        if (material == 4)
            v.insert(QStringLiteral("ガス圧接１"), QString::fromUtf8(bars[rnd() % 8]));
        Schema::insert(d, QStringLiteral("RC階部位材料別"), v);
    }
    // Same numbering with five materials, 200 rows each: i = 7 gives material 3, NO 2.
    for (int i = 0; i < 1000; ++i)
        Schema::insert(d, QStringLiteral("鉄骨階別部位別"),
                       {{QStringLiteral("工事ＮＯ"), No}, {QStringLiteral("部材コード"), 1 + i % 5}, {QStringLiteral("NO"), i / 5 + 1},
                        {QStringLiteral("階コード"), floors[rnd() % floors.size()]}, {QStringLiteral("部位コード"), int(1 + rnd() % 16)},
                        {QStringLiteral("数量"), double(rnd() % 1000)}, {QStringLiteral("重量"), double(rnd() % 1000000) / 10}});
    tx.commit();
}

// The grouped statements the aggregation reads, each read to the end.
void bareQueries(Db &d) {
    // Each statement holds exactly one placeholder, which the loop below fills with the project
    // number; one needing more values would not fit that loop.
    static const char *const sql[] = {
        R"(SELECT "階区分コード", "部材コード", SUM("数量") FROM "RC階部位材料別" WHERE TRIM("工事ＮＯ") = ? GROUP BY "階区分コード", "部材コード")",
        R"(SELECT "部材コード", "階コード", SUM("数量") FROM "RC階部位材料別" WHERE TRIM("工事ＮＯ") = ? GROUP BY "部材コード", "階コード")",
        R"(SELECT "鉄筋径", SUM("数量") FROM "RC階部位材料別" WHERE TRIM("工事ＮＯ") = ? GROUP BY "鉄筋径")",
        R"(SELECT "ガス圧接１", SUM("数量") FROM "RC階部位材料別" WHERE TRIM("工事ＮＯ") = ? GROUP BY "ガス圧接１")",
        R"(SELECT "部材コード", "部位コード", SUM("重量"), SUM("数量") FROM "鉄骨階別部位別" WHERE TRIM("工事ＮＯ") = ? GROUP BY "部材コード", "部位コード")",
    };
    for (const char *s : sql)
        readToEnd(d, QString::fromUtf8(s), {No});
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before openConnections, so that data and settings paths resolved from these variables
    // lead into the temporary folder and not to the user's own.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    openConnections(QStringLiteral("(local)"));
    Db &data = *G().DbData, &master = *G().DbMaster;
    generate(data);
    AppState &g = G();
    // The aggregation receives the project number as an argument, but the window is built without
    // one, so the shared state is filled in first.
    g.Cur_KojiNO = No;
    g.Open_State = 1;
    g.Edit_Mode = 1;

    const int runs = 9;
    std::vector<double> aggregation, bare, window, windowBare;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        // Both sides run in the same pass, so a slow spell of the machine tends to hit both and
        // disturbs their comparison less.
        bare.push_back(timeMs([&] { bareQueries(data); }));
        aggregation.push_back(timeMs([&] { rows = int(Kutai_Summary(data, master, No).floors.size()); }));
    }
    for (int i = 0; i < runs; ++i) {
        windowBare.push_back(timeMs([&] { bareQueries(data); }));
        // Showing a window only queues its painting; processEvents makes that happen inside the
        // timed span. The window is local to the lambda, so its destruction is timed too.
        window.push_back(timeMs([&] {
            F_躯体数量 w;
            w.show();
            QCoreApplication::processEvents();
        }));
    }
    const double a = median(aggregation), b = median(bare), w = median(window), wb = median(windowBare);
    std::printf("floors %d; aggregation %.1f ms, bare queries %.1f ms; window %.1f ms, bare queries beside it %.1f ms\n", rows,
                a, b, w, wb);
    benchLine("kutai_aggregation", aggregation, bare, 1.5);
    benchLine("kutai_window", window, windowBare, 4);
    // The references data and master must not be used from here on; the temporary folder goes
    // later, when dir is destroyed.
    closeConnections();
    return benchExit();
}
