// Times the main window's Data_Display for 10,000 projects against the bare
// query that reads the same rows, in one run, and prints one BENCH line.
// The database is generated once into a cache folder and reused.
#include "Generator.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/Spread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
void bareQuery(Db &db) {
    {
        Db::Rows r = db.query(QStringLiteral(
            R"(SELECT "工事ＮＯ", SUM("見積金額") FROM "見積金額" WHERE "データ区分" = '0' AND "ＮＯ２" = '1' GROUP BY "工事ＮＯ", "データ区分")"));
        while (r.next()) {
            (void)r.value(0);
            (void)r.value(1);
        }
    }
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", "階数ＰＨ", )"
        R"("法廷延床面積", "見積日付" FROM "工事概要" WHERE "データ区分" = '0' ORDER BY "工事ＮＯ")"));
    while (r.next())
        for (int i = 0; i < 12; ++i)
            (void)r.value(i);
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int projects = 10000, runs = 7;
    const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-%1").arg(projects);
    qputenv("XDG_DATA_HOME", cache.toUtf8());
    qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
    const bool fresh = !QFile::exists(Db::localFolder() + QStringLiteral("/Y10_ロメカデータ.db"));
    openConnections(QStringLiteral("(local)"));
    if (fresh) {
        std::printf("generating %d projects into %s ...\n", projects, qPrintable(cache));
        std::fflush(stdout);
        generateProjects(*G().DbData, projects);
    }
    if (!userExists(QStringLiteral("bench")))
        addUser(QStringLiteral("bench"), QStringLiteral("bench"), true, true);
    G().LoginUser = QStringLiteral("bench");

    F_物件一覧 w(QStringLiteral("bench"));
    std::vector<double> display, bare;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        w.Data_Display();
        display.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        bareQuery(*G().DbData);
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double d = median(display), b = median(bare);
    std::printf("projects listed: %d\n", w.Spread_A->dataRowCount());
    std::printf("Data_Display: median %.1f ms over %d runs\n", d, runs);
    std::printf("bare query:   median %.1f ms over %d runs\n", b, runs);
    std::printf("BENCH list-fill ratio=%.2f goal<=1.5\n", d / b);
    return 0;
}
