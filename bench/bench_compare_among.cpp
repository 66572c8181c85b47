// The three comparison fills with their averages for 50 projects picked
// from 50,000 (a search result among a large register) against the bare
// reads of those 50 projects' rows: their overviews, their RC aggregates and
// their amounts, in the fastest of three bare forms; and the statements of a
// fill, which must not grow with the projects compared. On the embedded default (generated once into a cache
// folder) and, when QRTYV_TEST_PG names a server (password in
// QRTYV_TEST_PG_PASSWORD), on that server too, generated there once under
// numbers of their own (G1000000 on), clear of the register benchmark's.
// Medians of several runs in one process; one BENCH line each.
#include "BareRead.h"
#include "BenchServer.h"
#include "CompareFills.h"
#include "Generator.h"
#include "Timing.h"
#include "compare/M_比較表表示.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/DbStats.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

namespace {
const int Projects = 50000, Compared = 50, RcRows = 60, Runs = 7;

// How a bare statement names the projects: a placeholder each, all of them
// in one parameter (an array on a server, a JSON list on SQLite), or in one
// JSON parameter under the condition the program builds (on a server its
// array is made in a subquery, which the planner serves from the index on
// the trimmed number). Which is fastest depends on the engine, so each run
// takes the fastest.
enum class Form { Placeholders, OneParameter, AsTheProgram };

// What the three fills read, written by hand for these projects: their
// overviews three times, their RC sums twice, their amounts and the cost
// items once.
void bareQueries(Db &data, Db &master, const QStringList &nos, Form form, bool local) {
    QString in;
    QVariantList params;
    if (form == Form::Placeholders) {
        in = u(R"(TRIM("工事ＮＯ") IN ()") + u("?,").repeated(int(nos.size())).chopped(1) + u(")");
        for (const QString &no : nos)
            params << no;
    } else if (form == Form::AsTheProgram) {
        const Schema::Condition any = Schema::anyKojiNo(data.dialect(), u("工事概要"), nos);
        in = any.sql;
        params << any.value;
    } else if (local) {
        in = u(R"(TRIM("工事ＮＯ") IN (SELECT value FROM json_each(?)))");
        params << u("[\"") + nos.join(u("\",\"")) + u("\"]");
    } else {
        in = u(R"(TRIM("工事ＮＯ") = ANY (CAST(? AS text[])))");
        params << u("{") + nos.join(u(",")) + u("}");
    }
    const QString projects =
        u(R"(SELECT TRIM("工事ＮＯ"), "工事名称", "建設地", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", "階数ＰＨ", "建築面積", )"
          R"("法廷延床面積", "延容積", "基礎延床面積", "地下延床面積", "地上延床面積" FROM "工事概要" WHERE "データ区分" = '0' AND )") + in;
    const QString rc = u(R"(SELECT TRIM("工事ＮＯ"), "部材コード", "階区分コード", SUM("数量") FROM "RC階部位材料別" WHERE )") + in +
                       u(R"( GROUP BY TRIM("工事ＮＯ"), "部材コード", "階区分コード")");
    for (int kind = 1; kind <= 3; ++kind)
        readToEnd(data, projects, params);
    readToEnd(data, rc, params);
    readToEnd(data, rc, params);
    readToEnd(data, u(R"(SELECT TRIM("工事ＮＯ"), "ID", "単価" FROM "見積金額" WHERE "データ区分" = '0' AND )") + in, params);
    readToEnd(master, u(R"(SELECT "番号", "合計区分", "親ID", "名称", "ID" FROM "工事金額名称ﾏｽﾀ" ORDER BY "番号")"));
}

// Every 1,000th project, as a search spreads over the register; the
// numbers generated start at `first`.
QStringList picked(int count, int step, int first) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("G%1").arg(first + i * step, 7, 10, QLatin1Char('0'));
    return out;
}

void run(const QString &server, const QString &name) {
    const bool local = Db::isLocalServer(server);
    if (!local)
        BenchServer::claim(server);
    openConnections(server);
    Db &data = *G().DbData, &master = *G().DbMaster;
    // generated once: the last generated project tells (the server holds
    // the other benchmarks' projects beside them)
    const int first = Db::isLocalServer(server) ? 0 : 1000000;
    const QString lastNo = QStringLiteral("G%1").arg(first + Projects - 1, 7, 10, QLatin1Char('0'));
    if (data.scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {lastNo}).toInt() == 0) {
        std::printf("generating %d projects on %s ...\n", Projects, qPrintable(server));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        generateProjects(data, Projects, 1, RcRows, first, Tables::Compared);
        if (master.scalar(u(R"(SELECT COUNT(*) FROM "工事金額名称ﾏｽﾀ")")).toInt() == 0)
            generateAmountItems(master);
        // the statistics a server gathers by itself soon after a bulk load
        data.exec(u("ANALYZE"));
        std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000);
    }
    std::printf("%s: projects %s; RC rows %s; amount rows %s\n", qPrintable(server),
                qPrintable(data.scalar(u(R"(SELECT COUNT(*) FROM "工事概要")")).toString()),
                qPrintable(data.scalar(u(R"(SELECT COUNT(*) FROM "RC階部位材料別")")).toString()),
                qPrintable(data.scalar(u(R"(SELECT COUNT(*) FROM "見積金額")")).toString()));
    const QStringList nos = picked(Compared, Projects / Compared, first);

    // the statements of a fill do not grow with the projects compared
    double growth = 0;   // the worst fill's
    for (int kind = 1; kind <= 3; ++kind) {
        quint64 counts[2];
        for (int i = 0; i < 2; ++i) {
            const quint64 before = dbStatementsRun();
            Comparison c = Hikaku_Display(data, master, kind, picked(i == 0 ? 5 : Compared, Projects / Compared, first), QString());
            Hikaku_Heikin(c);
            counts[i] = dbStatementsRun() - before;
        }
        std::printf("statements of fill %d: %llu for 5 projects, %llu for %d\n", kind,
                    static_cast<unsigned long long>(counts[0]), static_cast<unsigned long long>(counts[1]), Compared);
        growth = std::max(growth, double(counts[1]) / double(std::max<quint64>(counts[0], 1)));
    }
    benchLine((name + u("_statements")).toUtf8(), {growth}, 1);

    std::vector<double> fill, bare, placeholders, oneParameter, asTheProgram;
    int cells = 0;
    for (int i = 0; i < Runs; ++i) {
        placeholders.push_back(timeMs([&] { bareQueries(data, master, nos, Form::Placeholders, local); }));
        oneParameter.push_back(timeMs([&] { bareQueries(data, master, nos, Form::OneParameter, local); }));
        asTheProgram.push_back(timeMs([&] { bareQueries(data, master, nos, Form::AsTheProgram, local); }));
        bare.push_back(std::min({placeholders.back(), oneParameter.back(), asTheProgram.back()}));
        fill.push_back(timeMs([&] { cells = fillAll(data, master, nos); }));
    }
    std::printf("three fills with averages %.1f ms (%d cells); bare reads %.1f ms with a placeholder a project, "
                "%.1f ms with one parameter, %.1f ms with the program's condition; medians of %d runs\n",
                median(fill), cells, median(placeholders), median(oneParameter), median(asTheProgram), Runs);
    benchLine(name.toUtf8(), fill, bare, 2);
    closeConnections();
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-compare-%1x%2-compared").arg(Projects).arg(RcRows);
    qputenv("XDG_DATA_HOME", cache.toUtf8());
    qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
    run(QStringLiteral("(local)"), u("compare_50_of_50000"));
    const QString pg = qEnvironmentVariable("QRTYV_TEST_PG");
    if (!pg.isEmpty())
        run(pg, u("compare_50_of_50000_pg"));
    return benchExit();
}
