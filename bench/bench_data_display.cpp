// The main list at a department's scale: Data_Display for 10,000 and for
// 50,000 projects against the bare statements that read the same rows and
// columns (prepared once, every value read), and for 50,000 the time from
// the login's OK (the password proved) to the list shown. On the embedded
// default, generated once into a cache folder per size, and, when
// QRTYV_TEST_PG names a server (password in QRTYV_TEST_PG_PASSWORD), on that
// server too, generated there once; its lines are named with "_pg".
// Medians of several runs in one process; one BENCH line each.
//   bench_data_display [10000|50000]   one size only
#include "Generator.h"
#include "Timing.h"
#include "core/AppState.h"
#include "core/F_Login.h"
#include "core/F_物件一覧.h"
#include "core/M_DB_Open.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <vector>

namespace {
const int Runs = 11;

// The two statements the list needs, written by hand, each prepared once
// and read to the end.
class Bare {
public:
    explicit Bare(Db &db) : m_totals(db.raw()), m_rows(db.raw()) {
        prepare(m_totals, u(R"(SELECT "工事ＮＯ", SUM("見積金額") FROM "見積金額" WHERE "データ区分" = '0' AND "ＮＯ２" = '1' )"
                             R"(GROUP BY "工事ＮＯ", "データ区分")"));
        prepare(m_rows, u(R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", )"
                           R"("階数ＰＨ", "法廷延床面積", "見積日付" FROM "工事概要" WHERE "データ区分" = '0' ORDER BY "工事ＮＯ")"));
    }
    int run() {
        readAll(m_totals);
        return readAll(m_rows);
    }

private:
    static void prepare(QSqlQuery &q, const QString &sql) {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            qFatal("cannot prepare: %s", qPrintable(q.lastError().text()));
    }
    static int readAll(QSqlQuery &q) {
        if (!q.exec())
            qFatal("cannot run: %s", qPrintable(q.lastError().text()));
        const int n = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                (void)q.value(i);
            ++rows;
        }
        return rows;
    }
    QSqlQuery m_totals, m_rows;
};

QString generatedNo(int i) { return QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0')); }

bool generated(Db &data, int i) {
    return data.scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {generatedNo(i)}).toInt() > 0;
}

// Projects G0000000 onwards up to `projects`, the missing ones generated
// (the list reads overviews and amounts only). On a server they are the
// comparison benchmark's too, generated as it does.
void generateUpTo(Db &data, int projects, bool server) {
    if (generated(data, projects - 1))
        return;
    const int first = projects > 10000 && generated(data, 9999) ? 10000 : 0;
    std::printf("generating projects %d to %d ...\n", first, projects - 1);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    generateProjects(data, projects - first, unsigned(1 + first), server ? 60 : 1, first, Tables::Compared);
    if (server)
        data.exec(u("ANALYZE"));   // as a server soon does by itself after a load
    std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000);
}

void run(const QString &server, int projects) {
    const bool local = Db::isLocalServer(server);
    if (!local)
        Set_SaPwd(qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
    Settings::set(AppKey, Keys::ServerSection, Keys::SelectServer, server);
    openConnections(server);
    generateUpTo(*G().DbData, projects, !local);
    const int listed = G().DbData->scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "データ区分" = '0')")).toInt();
    const char *suffix = local ? "" : "_pg";
    const QByteArray name = projects == 10000 ? QByteArray("list-fill") : "list_fill_" + QByteArray::number(projects);
    if (listed >= projects + 1000) {
        // one server holds every size: a smaller list needs a fresh one
        std::printf("%s%s left out: the server lists %d projects\n", name.constData(), suffix, listed);
        closeConnections();
        return;
    }
    if (!userExists(u("bench")))
        addUser(u("bench"), u("bench"), true, true);
    G().LoginUser = u("bench");

    // OK once the password is proved: a fresh connection, the main window
    // built, the list filled and drawn; one main window at a time, as the
    // program has (the first in the process is a real login's)
    std::vector<double> login;
    for (int i = 0; i < 3; ++i) {
        F_物件一覧 *main = nullptr;
        login.push_back(timeMs([&] {
            main = F_Login::openMainWindow(u("bench"));
            QApplication::processEvents();
        }));
        main->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    F_物件一覧 w(u("bench"));
    w.show();
    QApplication::processEvents();
    Bare bare(*G().DbData);
    std::vector<double> display, bareMs;
    int bareRows = 0;
    for (int i = 0; i < Runs; ++i) {
        display.push_back(timeMs([&] { w.Data_Display(); }));
        QApplication::processEvents();   // drawn before the next run
        bareMs.push_back(timeMs([&] { bareRows = bare.run(); }));
    }
    if (w.Spread_A->dataRowCount() != listed || bareRows != listed)
        qFatal("listed %d, bare %d, in the database %d", w.Spread_A->dataRowCount(), bareRows, listed);
    const double d = median(display), b = median(bareMs);
    std::printf("%s, %d projects listed, medians of %d runs\n", qPrintable(server), listed, Runs);
    std::printf("Data_Display %.1f ms, bare statements %.1f ms\n", d, b);
    if (projects > 10000)
        std::printf("login OK to list shown: %.0f ms (first %.0f ms)\n", median(login), login.front());
    std::printf("BENCH %s%s ratio=%.2f goal<=1.2\n", name.constData(), suffix, d / b);
    std::fflush(stdout);
    closeConnections();
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int only = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const QString pg = qEnvironmentVariable("QRTYV_TEST_PG");
    for (int projects : {10000, 50000}) {
        if (only != 0 && only != projects)
            continue;
        const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-%1").arg(projects);
        qputenv("XDG_DATA_HOME", cache.toUtf8());
        qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
        run(QStringLiteral("(local)"), projects);
        if (!pg.isEmpty())
            run(pg, projects);
    }
    return 0;
}
