// The RC entry window with one project of 50,000 rows: opened (rows read
// and shown on the sheets) against the bare select of those rows, and saved
// against the bare statements that replace them (one delete, then the
// inserts in the engine's fastest form), each in one process as the median
// of several runs; and each against one second (the "_1s" lines); names
// end in "_pg" on a PostgreSQL server.
//   bench_rc_entry            the embedded default, in a temporary folder
//   bench_rc_entry <server>   a PostgreSQL server (password in QRTYV_TEST_PG_PASSWORD)
#include "Bare.h"
#include "BenchServer.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "quantities/F_RC部位階別データ.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {
const QString No = QStringLiteral("BENCHRC");
const QString Rc = QStringLiteral("RC階部位材料別");
const int Rows = 50000;

QVariantList column(Db &db, const QString &sql) {
    QVariantList out;
    Db::Rows r = db.query(sql);
    while (r.next())
        out << r.value(0);
    return out;
}

void generate(Db &data, Db &master) {
    std::mt19937 rnd(11);
    const QVariantList floors = column(master, u(R"(SELECT "階コード" FROM "階構成ﾏｽﾀ")"));
    const QVariantList parts = column(master, u(R"(SELECT "番号" FROM "部位構成ﾏｽﾀ")"));
    const QVariantList bars = column(master, u(R"(SELECT "名称" FROM "鉄筋構成ﾏｽﾀ")"));
    Transaction tx(data);
    Schema::insert(data, u("工事概要"), {{u("工事ＮＯ"), No}, {u("データ区分"), u("0")}, {u("工事名称"), u("ベンチ")}});
    for (int f = 0; f < 40; ++f)
        Schema::insert(data, u("物件用階"), {{u("工事NO"), No}, {u("階コード"), floors.value(f)}, {u("階名称"), QString::number(f)}});
    for (const char *t : {"物件用ｺﾝｸﾘｰﾄ強度", "物件用型枠種別", "物件用鉄筋材種"})
        for (int c = 1; c <= 8; ++c)
            Schema::insert(data, u(t), {{u("工事NO"), No}, {u("コード"), QString::number(c)}, {u("名称"), u("種別%1").arg(c)}});
    std::vector<QVariantMap> rows;
    for (int i = 0; i < Rows; ++i) {
        const int material = 1 + i % 4;
        QVariantMap v{{u("工事ＮＯ"), No}, {u("部材コード"), material}, {u("NO"), i / 4 + 1},
                      {u("階コード"), floors.value(int(rnd() % 40))}, {u("部位コード"), parts.value(int(rnd() % parts.size()))},
                      {u("数量"), double(rnd() % 10000000) / 100}};
        const QString code = QString::number(1 + rnd() % 8);
        if (material == 1)
            v.insert(u("コンクリート強度"), code);
        if (material == 2)
            v.insert(u("型枠種別"), code);
        if (material == 3) {
            v.insert(u("材種コード"), code);
            v.insert(u("鉄筋径"), bars.value(int(rnd() % bars.size())));
        }
        if (material == 4) {
            v.insert(u("ガス圧接１"), bars.value(int(rnd() % bars.size())));
            v.insert(u("ガス圧接２"), bars.value(int(rnd() % bars.size())));
        }
        rows.push_back(std::move(v));
    }
    Schema::insertMany(data, Rc, rows);
    tx.commit();
}

// The rows replaced: one delete, then the inserts in the fastest form the
// engine takes, in one transaction.
void bareReplace(Db &data, const std::vector<QVariantList> &rows) {
    Transaction tx(data);
    Bare::deleteRows(data, Rc, No);
    Bare::insertRows(data, Rc, rows);
    tx.commit();
}

int stored(Db &data) {
    const Schema::Condition same = Schema::sameKojiNo(Rc, No);
    return data.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(Rc), same.sql), {same.value}).toInt();
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString server = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("(local)");
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    if (!Db::isLocalServer(server))
        BenchServer::claim(server);
    openConnections(server);
    Db &data = *G().DbData, &master = *G().DbMaster;
    deleteProject(data, No);   // left by an earlier run on a server
    generate(data, master);
    AppState &g = G();
    g.Cur_KojiNO = No;
    g.Cur_KojiMeisyo = u("ベンチ");
    g.Open_State = OpenState::Existing;
    g.Open_From = OpenFrom::List;

    const int runs = 9;
    std::vector<double> open, save, bopen, bsave;
    for (int i = 0; i < runs; ++i) {
        std::vector<QVariantList> rows;
        bopen.push_back(timeMs([&] { rows = Bare::projectRows(data, Rc, No); }));
        bsave.push_back(timeMs([&] { bareReplace(data, rows); }));
        std::unique_ptr<F_RC部位階別データ> w;
        open.push_back(timeMs([&] {
            w = std::make_unique<F_RC部位階別データ>();
            w->show();
            QCoreApplication::processEvents();
        }));
        if (!w->loadedOk() || w->sheet(0)->dataRowCount() != Rows / 4)
            qFatal("the window did not show the rows");
        bool ok = false;
        save.push_back(timeMs([&] { ok = w->Save_Data(); }));
        if (!ok || stored(data) != Rows)
            qFatal("the save did not write the rows back");
        w.reset();
    }
    deleteProject(data, No);
    const double o = median(open), bo = median(bopen), s = median(save), bs = median(bsave);
    const QByteArray suffix = Db::isLocalServer(server) ? "" : "_pg";
    std::printf("server %s, %d rows, %d runs\n", qPrintable(server), Rows, runs);
    std::printf("open: median %.1f ms, bare select %.1f ms\n", o, bo);
    std::printf("save: median %.1f ms, bare statements %.1f ms\n", s, bs);
    benchLine("rc_entry_open" + suffix, open, bopen, 2);
    benchLine("rc_entry_save" + suffix, save, bsave, 2);
    // and each within a second: the times over one second
    const std::vector<double> second(open.size(), 1000.0);
    benchLine("rc_entry_open_1s" + suffix, open, second, 1);
    benchLine("rc_entry_save_1s" + suffix, save, second, 1);
    closeConnections();
    return benchExit();
}
