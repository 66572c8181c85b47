// The three comparison fills with their averages over 1,000 projects
// (300,000 RC rows, 35,000 amount rows) against the bare queries that read
// the same rows; and the number of statements a fill runs for 100 and for
// 1,000 projects, which must not grow with the projects (a line whose ratio
// is the count for 1,000 over the count for 100). Medians of several runs in
// one process; one BENCH line each.
#include "BareRead.h"
#include "CompareFills.h"
#include "Generator.h"
#include "Timing.h"
#include "compare/M_比較表表示.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/DbStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// What the three fills read: the projects three times, the RC sums twice,
// the amounts and the cost items once.
void bareQueries(Db &data, Db &master) {
    const char *projects =
        R"(SELECT TRIM("工事ＮＯ"), "工事名称", "建設地", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", "階数ＰＨ", "建築面積", )"
        R"("法廷延床面積", "延容積", "基礎延床面積", "地下延床面積", "地上延床面積" FROM "工事概要" WHERE "データ区分" = '0')";
    const char *rc = R"(SELECT TRIM("工事ＮＯ"), "部材コード", "階区分コード", SUM("数量") FROM "RC階部位材料別" )"
                     R"(GROUP BY TRIM("工事ＮＯ"), "部材コード", "階区分コード")";
    for (int kind = 1; kind <= 3; ++kind)
        readToEnd(data, QString::fromUtf8(projects));
    readToEnd(data, QString::fromUtf8(rc));
    readToEnd(data, QString::fromUtf8(rc));
    readToEnd(data, QStringLiteral(R"(SELECT TRIM("工事ＮＯ"), "ID", "単価" FROM "見積金額" WHERE "データ区分" = '0')"));
    readToEnd(master, QStringLiteral(R"(SELECT "番号", "合計区分", "親ID", "名称", "ID" FROM "工事金額名称ﾏｽﾀ" ORDER BY "番号")"));
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int projects = 1000, rcRows = 300, runs = 7;
    const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-compare-%1x%2").arg(projects).arg(rcRows);
    qputenv("XDG_DATA_HOME", cache.toUtf8());
    qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
    const bool fresh = !QFile::exists(Db::localFolder() + QStringLiteral("/Y10_ロメカデータ.db"));
    openConnections(QStringLiteral("(local)"));
    Db &data = *G().DbData, &master = *G().DbMaster;
    if (fresh) {
        std::printf("generating %d projects into %s ...\n", projects, qPrintable(cache));
        std::fflush(stdout);
        generateProjects(data, projects, 1, rcRows);
        generateAmountItems(master);
    }
    QStringList all;
    {
        Db::Rows r = data.query(QStringLiteral(R"(SELECT "工事ＮＯ" FROM "工事概要" WHERE "データ区分" = '0' ORDER BY "工事ＮＯ")"));
        while (r.next())
            all << r.value(0).toString();
    }
    std::printf("projects %d; RC rows %s; amount rows %s\n", int(all.size()),
                qPrintable(data.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "RC階部位材料別")")).toString()),
                qPrintable(data.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "見積金額")")).toString()));

    // statements of each fill for the first 100 projects and for all
    double growth = 0;   // the worst fill's
    for (int kind = 1; kind <= 3; ++kind) {
        quint64 counts[2];
        for (int i = 0; i < 2; ++i) {
            const quint64 before = dbStatementsRun();
            Comparison c = Hikaku_Display(data, master, kind, all.mid(0, i == 0 ? 100 : projects), QString());
            Hikaku_Heikin(c);
            counts[i] = dbStatementsRun() - before;
        }
        growth = std::max(growth, double(counts[1]) / double(std::max<quint64>(counts[0], 1)));
        std::printf("statements of fill %d: %llu for 100 projects, %llu for %d projects\n", kind,
                    static_cast<unsigned long long>(counts[0]), static_cast<unsigned long long>(counts[1]), projects);
    }
    // the statements of a fill do not grow with the projects compared
    benchLine("compare_fill_statements", {growth}, 1);

    std::vector<double> fill, bare;
    int cells = 0;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(timeMs([&] { bareQueries(data, master); }));
        fill.push_back(timeMs([&] { cells = fillAll(data, master, all); }));
    }
    const double f = median(fill), b = median(bare);
    std::printf("three fills with averages %.1f ms (%d cells), bare queries %.1f ms, medians of %d runs\n", f, cells, b, runs);
    benchLine("compare_fill", fill, bare, 2);
    closeConnections();
    return benchExit();
}
