// Times copy and delete of one 415-row project in a database of 10,000
// projects against the fastest bare form of the same work (the statements
// that select the rows by the same indexed condition, the trimmed number,
// run as the program runs them, prepared once beforehand, and on a server
// all in one statement; BareRegister.h), and prints one BENCH line for
// each; on a PostgreSQL server the names end in "_pg".
//   bench_register            the embedded default, generated once into a cache folder
//   bench_register <server>   a PostgreSQL server of the benchmarks' own (password in
//                             QRTYV_TEST_PG_PASSWORD; BenchServer.h), generated there
//                             once (G2000000 to G2009999) beside the other
//                             benchmarks' projects (other numbers, fewer tables)
#include "BareRegister.h"
#include "BenchServer.h"
#include "Generator.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
int projectRows(Db &db, const QString &no) {
    int n = 0;
    for (const ProjectTable &t : projectTablesCopyOrder()) {
        const Schema::Condition same = Schema::sameKojiNo(t.name, no);
        n += db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(t.name), same.sql), {same.value}).toInt();
    }
    return n;
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int projects = 10000, runs = 31, wantedRows = 415;
    const QString server = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("(local)");
    const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-register-%1").arg(projects);
    qputenv("XDG_DATA_HOME", cache.toUtf8());
    qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
    if (!Db::isLocalServer(server))
        BenchServer::claim(server);
    openConnections(server);   // the schema upkeep of a start
    Db &db = *G().DbData;
    const int first = Db::isLocalServer(server) ? 0 : 2000000;
    const QString firstNo = QStringLiteral("G%1").arg(first, 7, 10, QLatin1Char('0'));
    const QString lastNo = QStringLiteral("G%1").arg(first + projects - 1, 7, 10, QLatin1Char('0'));
    if (db.scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {lastNo}).toInt() == 0) {
        std::printf("generating %d projects ...\n", projects);
        std::fflush(stdout);
        generateProjects(db, projects, 1, 200, first);
    }
    const QString copyNo = QStringLiteral("BENCHC"), bareNo = QStringLiteral("BENCHB");
    bareDelete(db, copyNo);   // left by an interrupted run
    bareDelete(db, bareNo);

    // a generated project with 27 floors has 415 rows
    const QString source = db.scalar(QStringLiteral(
        R"(SELECT "工事NO" FROM "物件用階" WHERE "工事NO" BETWEEN ? AND ? )"
        R"(GROUP BY "工事NO" HAVING count(*) = 27 ORDER BY "工事NO" LIMIT 1)"), {firstNo, lastNo}).toString();
    const int rows = projectRows(db, source);
    if (rows != wantedRows)
        qFatal("project %s has %d rows, not %d", qPrintable(source), rows, wantedRows);

    BareRegister::Times bareTimes;
    std::vector<double> copy, del;
    {
        BareRegister bare(db);   // its statements go before the connection
        // every form does the whole work: a first run, untimed, counts it
        BareRegister::Times checked;
        bare.run(
            checked, source, bareNo,
            [&] {
                if (projectRows(db, bareNo) != rows)
                    qFatal("a bare copy made %d rows, not %d", projectRows(db, bareNo), rows);
            },
            [&] {
                if (projectRows(db, bareNo) != 0)
                    qFatal("a bare delete left rows");
            });
        for (int i = 0; i < runs; ++i) {
            // alternate which goes first, so neither gains from a warm cache alone
            auto ours = [&] {
                copy.push_back(timeMs([&] { copyProject(db, source, copyNo); }));
                del.push_back(timeMs([&] { deleteProject(db, copyNo); }));
            };
            if (i % 2) {
                bare.run(bareTimes, source, bareNo);
                ours();
            } else {
                ours();
                bare.run(bareTimes, source, bareNo);
            }
        }
    }
    if (projectRows(db, copyNo) != 0 || projectRows(db, bareNo) != 0)
        qFatal("copies left behind");
    const std::vector<double> &fastCopy = BareRegister::fastest(bareTimes.copy), &fastDel = BareRegister::fastest(bareTimes.del);
    std::printf("server %s, project %s of %d rows, %d runs\n", qPrintable(server), qPrintable(source), rows, runs);
    std::printf("copy:   median %.1f ms, the fastest bare form %.1f ms (%s)\n", median(copy), median(fastCopy),
                qPrintable(BareRegister::medians(bareTimes.copy)));
    std::printf("delete: median %.1f ms, the fastest bare form %.1f ms (%s)\n", median(del), median(fastDel),
                qPrintable(BareRegister::medians(bareTimes.del)));
    const bool local = Db::isLocalServer(server);
    benchLine(local ? "copy" : "copy_pg", copy, fastCopy, 1.5);
    benchLine(local ? "delete" : "delete_pg", del, fastDel, 1.5);
    closeConnections();
    return benchExit();
}
