// The import benchmark: each import against the bare inserts of the rows it
// writes (the same rows into the same table, one statement prepared once
// for a batch of rows, in one transaction), one BENCH line each:
//   rc_import       the QRT/RC server import of 5,000 quantity rows
//   st2_import      the QRT/鉄骨 import of 5,000 計算 rows (read here from a
//                   server database of the same tables)
//   import_200000   the QRT/RC server import of 200,000 quantity rows
// on the embedded default, and with the suffix _pg on the PostgreSQL server
// QRTYV_TEST_PG when it is set (password in QRTYV_TEST_PG_PASSWORD; the
// sources are made as databases of that server).
#include "RcSource.h"
#include "BenchServer.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_Login.h"
#include "import/M_QRT取込.h"
#include "import/M_QRT取込DB.h"
#include "platform/Db.h"
#include "platform/ServerSource.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A QRT/鉄骨 project with `rows` 計算 rows, nearly every one a group of its
// own, a third of them painted and a fifth fire-protected.
void makeSteelSource(const QString &server, const QString &name, int rows) {
    auto db = makeSource(server, name);
    db->exec(u("CREATE TABLE \"物件概要１\" (\"工事名称\" TEXT, \"用途名称\" TEXT, \"構造名称\" TEXT, \"階構成地下\" INTEGER, "
               "\"階構成一般\" INTEGER, \"階構成ペント\" INTEGER, \"建築面積\" REAL, \"延容積\" REAL, \"延床面積\" REAL)"));
    db->exec(u("INSERT INTO \"物件概要１\" VALUES ('鉄骨', '事務所', 'S造', 1, 18, 1, 800, 60000, 16000)"));
    db->exec(u("CREATE TABLE \"計算情報\" (\"材質基準値鋼材\" TEXT, \"材質基準値ボルト\" TEXT)"));
    db->exec(u("INSERT INTO \"計算情報\" VALUES ('B', 'J')"));
    db->exec(u("CREATE TABLE \"物件概要２材質\" (\"材質コード\" TEXT, \"材質名称\" TEXT)"));
    db->exec(u("INSERT INTO \"物件概要２材質\" VALUES ('A', 'SS400'), ('B', 'SN400B'), ('C', 'SN490B'), ('J', 'F10T')"));
    db->exec(u("CREATE TABLE \"物件概要２部位\" (\"部位コード\" INTEGER, \"部位名称\" TEXT, \"使用区分\" INTEGER)"));
    for (int i = 1; i <= 9; ++i)
        db->exec(u("INSERT INTO \"物件概要２部位\" VALUES (?, ?, 1)"), {i, u("部位%1").arg(i)});
    db->exec(u("CREATE TABLE \"物件材種マスター\" (\"材種コード\" INTEGER, \"材種名称\" TEXT)"));
    for (int i = 1; i <= 10; ++i)
        db->exec(u("INSERT INTO \"物件材種マスター\" VALUES (?, ?)"), {i, u("H形鋼%1").arg(i)});
    db->exec(u("CREATE TABLE \"節階基準\" (\"キー\" INTEGER, \"階\" TEXT)"));
    for (int k = 1; k <= Floors; ++k)
        db->exec(u("INSERT INTO \"節階基準\" VALUES (?, ?)"), {k, QString::number(k)});
    db->exec(u("CREATE TABLE \"物件概要３塗装\" (\"塗装コード\" INTEGER, \"塗装名称\" TEXT)"));
    db->exec(u("INSERT INTO \"物件概要３塗装\" VALUES (1, '錆止め'), (2, '合成樹脂')"));
    db->exec(u("CREATE TABLE \"物件概要３耐火\" (\"耐火コード\" INTEGER, \"耐火名称\" TEXT)"));
    db->exec(u("INSERT INTO \"物件概要３耐火\" VALUES (1, '吹付'), (2, '巻付')"));
    const QStringList cols{u("大分類コード"), u("部位コード"), u("材種出力順ＮＯ"), u("材質継手コード"), u("材種コード"),
                           u("ＳＲＣ階コード"), u("節コード"), u("サイズＡ"), u("サイズＢ"), u("サイズＣ"), u("サイズＤ"),
                           u("数量"), u("重量溶接長"), u("塗装コード"), u("塗装面積"), u("耐火コード"), u("耐火面積")};
    db->exec(u("CREATE TABLE \"計算\" (\"大分類コード\" INTEGER, \"部位コード\" INTEGER, \"材種出力順ＮＯ\" INTEGER, "
               "\"材質継手コード\" TEXT, \"材種コード\" INTEGER, \"ＳＲＣ階コード\" INTEGER, \"節コード\" INTEGER, "
               "\"サイズＡ\" INTEGER, \"サイズＢ\" INTEGER, \"サイズＣ\" INTEGER, \"サイズＤ\" INTEGER, \"数量\" REAL, "
               "\"重量溶接長\" REAL, \"塗装コード\" INTEGER, \"塗装面積\" REAL, \"耐火コード\" INTEGER, \"耐火面積\" REAL)"));
    std::vector<QVariantList> q;
    for (int i = 0; i < rows; ++i)
        q.push_back({i % 3 + 1, i % 9 + 1, i % 7, i % 5 == 0 ? u("0") : u("A"), i % 10 + 1, i % Floors + 1, i % 4 + 1,
                     100 + i, 50 + i % 97, i % 2 ? 0 : 6, 9, 1.0 + i % 11, 12.5 * (i % 13), i % 3 == 0 ? 1 : 0, 2.5,
                     i % 5 == 0 ? 2 : 0, 3.25});
    Transaction tx(*db);
    insertRows(*db, u("計算"), cols, q);
    tx.commit();
}

// The import against the bare inserts of what it wrote; one BENCH line.
template <typename Import>
bool measure(const char *name, const QString &suffix, int runs, const QString &table, const QStringList &columns,
             int wanted, Import import) {
    Db &data = dbData();
    std::vector<double> imports, bares;
    std::vector<QVariantList> rows;
    for (int run = 0; run < runs; ++run) {
        imports.push_back(timeMs(import));
        if (rows.empty())
            rows = writtenRows(data, table, columns);
        bares.push_back(timeMs([&] {
            Transaction tx(data);
            data.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'BARE'").arg(Db::quoted(table), Db::quoted(columns.first())));
            insertRows(data, table, columns, rows);
            tx.commit();
        }));
    }
    if (int(rows.size()) < wanted) {
        std::printf("%s wrote %d rows into %s, not %d\n", name, int(rows.size()), qPrintable(table), wanted);
        return false;
    }
    const double imp = median(imports), bare = median(bares);
    std::printf("%s%s: import %.1f ms, bare inserts of its %d rows %.1f ms (medians of %d)\n", name, qPrintable(suffix), imp,
                int(rows.size()), bare, runs);
    benchLine(name + suffix.toUtf8(), imports, bares, 2);
    data.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN ('BARE', 'BENCH')").arg(Db::quoted(table), Db::quoted(columns.first())));
    return true;
}

bool benchServer(const QString &server) {
    const QString suffix = Db::isLocalServer(server) ? QString() : QStringLiteral("_pg");
    if (!suffix.isEmpty())
        BenchServer::claim(server);
    openConnections(server);
    Load_KaiKouseiTable();
    const std::vector<KaiFloor> master = readKaiMaster(dbMaster());
    Import::Target t;
    t.kojiNo = u("BENCH");
    t.kojiMeisyo = u("ベンチ");
    const QString pw = qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD");
    const QStringList stColumns{u("工事ＮＯ"), u("部材コード"), u("NO"), u("階コード"), u("節"), u("部位コード"),
                                u("名称"), u("規格１"), u("規格２"), u("数量"), u("重量")};
    bool ok = true;

    makeRcSource(server, u("R30_BENCH"), 5000);
    ok = measure("rc_import", suffix, 7, u("RC階部位材料別"), rcColumns(), 5000, [&] {
             ServerSource src(server, u("R30_BENCH"), pw);
             RC_Import(dbData(), src, master, t);
         }) && ok;
    dropSource(server, u("R30_BENCH"));

    makeSteelSource(server, u("S20_BENCH"), 5000);
    ok = measure("st2_import", suffix, 7, u("鉄骨階別部位別"), stColumns, 5000, [&] {
             ServerSource src(server, u("S20_BENCH"), pw);
             ST2_Import(dbData(), src, t);
         }) && ok;
    dropSource(server, u("S20_BENCH"));

    makeRcSource(server, u("R30_BENCH200"), 200000);
    ok = measure("import_200000", suffix, 3, u("RC階部位材料別"), rcColumns(), 200000, [&] {
             ServerSource src(server, u("R30_BENCH200"), pw);
             RC_Import(dbData(), src, master, t);
         }) && ok;
    dropSource(server, u("R30_BENCH200"));
    closeConnections();
    return ok;
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", (dir.path() + u("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + u("/config")).toUtf8());
    bool ok = benchServer(QStringLiteral("(local)"));
    const QString pg = qEnvironmentVariable("QRTYV_TEST_PG");
    if (!pg.isEmpty())
        ok = benchServer(pg) && ok;
    return ok && benchExit() == 0 ? 0 : 1;
}
