// Times the QRT/RC server import of a project with 5,000 quantity rows
// (an SQLite source of the local folder) against the bare inserts of the
// same rows into the same table, each in one transaction, and prints one
// BENCH line.
#include "Timing.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "import/M_QRT取込DB.h"
#include "platform/Db.h"
#include "platform/ServerSource.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
const int QuantityRows = 5000, Floors = 20;

// A take-off project: 20 floors, short code lists, 5,000 quantity rows
// spread over the floors and the four materials.
void makeSource(const QString &name) {
    auto db = Db::open(QStringLiteral("(local)"), name, QString());
    db->exec(u("CREATE TABLE \"物件概要１\" (\"用途名称\" TEXT, \"構造名称\" TEXT, \"階構成地下\" INTEGER, \"階構成一般\" INTEGER, "
               "\"階構成ペント\" INTEGER, \"建築面積\" REAL, \"延容積\" REAL, \"延床面積\" REAL)"));
    db->exec(u("INSERT INTO \"物件概要１\" VALUES ('事務所', 'RC造', 1, 18, 1, 800, 60000, 16000)"));
    for (const char *t : {"物件概要３ｺﾝｸﾘｰﾄ|ｺﾝｸﾘｰﾄ強度", "物件概要３型枠|型枠種別", "物件概要３鉄筋|材種コード"}) {
        const QStringList p = u(t).split(u("|"));
        db->exec(u("CREATE TABLE \"%1\" (\"%2\" TEXT, \"変更名称\" TEXT)").arg(p[0], p[1]));
        for (int i = 1; i <= 5; ++i)
            db->exec(u("INSERT INTO \"%1\" VALUES (?, ?)").arg(p[0]), {u("C%1").arg(i), u("名称%1").arg(i)});
    }
    db->exec(u("CREATE TABLE \"階基準\" (\"キー\" INTEGER, \"階垂直\" TEXT, \"階高\" REAL, \"面積\" REAL)"));
    for (int k = 1; k <= Floors + 1; ++k)
        db->exec(u("INSERT INTO \"階基準\" VALUES (?, ?, 3.5, 800)"), {k, k == 1 ? u("B1") : QString::number(k - 1)});
    db->exec(u("CREATE TABLE \"部位階別集計\" (\"部材コード\" INTEGER, \"階コード\" INTEGER, \"部位コード\" INTEGER, "
               "\"ｺﾝｸﾘｰﾄ強度\" TEXT, \"型枠種別\" TEXT, \"鉄筋ﾀｲﾌﾟ\" TEXT, \"材種コード\" TEXT, \"鉄筋径\" TEXT, "
               "\"ガス圧径１\" TEXT, \"ガス圧径２\" TEXT, \"数量\" REAL)"));
    Transaction tx(*db);
    for (int i = 0; i < QuantityRows; ++i)
        db->exec(u("INSERT INTO \"部位階別集計\" VALUES (?, ?, ?, 'C1', 'C2', '1', 'C3', '13', '13', '16', ?)"),
                 {i % 4 + 1, i % Floors + 1, i % 12 + 1, 0.125 * i});
    tx.commit();
}

// The rows the import writes into RC階部位材料別, ready to insert.
std::vector<QVariantList> bareRows(Db &data) {
    std::vector<QVariantList> out;
    Db::Rows r = data.query(u("SELECT \"工事ＮＯ\", \"部材コード\", \"NO\", \"階コード\", \"階区分コード\", \"部位コード\", "
                              "\"コンクリート強度\", \"型枠種別\", \"鉄筋タイプ\", \"材種コード\", \"鉄筋径\", \"ガス圧接１\", "
                              "\"ガス圧接２\", \"数量\" FROM \"RC階部位材料別\" WHERE \"工事ＮＯ\" = 'BENCH'"));
    while (r.next()) {
        QVariantList row;
        for (int i = 0; i < 14; ++i)
            row << r.value(i);
        row[0] = u("BARE");
        out.push_back(row);
    }
    return out;
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", (dir.path() + u("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + u("/config")).toUtf8());
    openConnections(QStringLiteral("(local)"));
    const QString name = u("R30_BENCH");
    makeSource(name);
    Db &data = dbData();
    const std::vector<KaiFloor> master = readKaiMaster(dbMaster());
    Import::Target t;
    t.kojiNo = u("BENCH");
    t.kojiMeisyo = u("ベンチ");

    const int runs = 7;
    std::vector<double> imports, bares;
    std::vector<QVariantList> rows;
    for (int run = 0; run < runs; ++run) {
        imports.push_back(timeMs([&] {
            ServerSource src(QStringLiteral("(local)"), name, QString());
            RC_Import(data, src, master, t);
        }));
        if (rows.empty())
            rows = bareRows(data);
        bares.push_back(timeMs([&] {
            Transaction tx(data);
            data.exec(u("DELETE FROM \"RC階部位材料別\" WHERE \"工事ＮＯ\" = 'BARE'"));
            for (const QVariantList &r : rows)
                data.exec(u("INSERT INTO \"RC階部位材料別\" (\"工事ＮＯ\", \"部材コード\", \"NO\", \"階コード\", \"階区分コード\", "
                            "\"部位コード\", \"コンクリート強度\", \"型枠種別\", \"鉄筋タイプ\", \"材種コード\", \"鉄筋径\", "
                            "\"ガス圧接１\", \"ガス圧接２\", \"数量\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          r);
            tx.commit();
        }));
    }
    if (int(rows.size()) != QuantityRows) {
        std::printf("the import wrote %d quantity rows, not %d\n", int(rows.size()), QuantityRows);
        return 1;
    }
    const double imp = median(imports), bare = median(bares);
    std::printf("rc import of %d quantity rows: %.1f ms (median of %d), bare inserts %.1f ms\n", QuantityRows, imp, runs, bare);
    std::printf("BENCH rc_import ratio=%.2f goal<=2\n", imp / bare);
    closeConnections();
    return 0;
}
