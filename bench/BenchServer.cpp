/*
 * Takes a PostgreSQL server into the benchmarks' use and swaps its project database by renaming.
 * claim() comes first: it looks for the marker database, has foreignData() list what an unmarked
 * server holds, ends in refuse() if that list is not empty, and otherwise creates the marker.
 * ListDatabase then parks the program's database for the length of a run, and putBack() undoes
 * that. The state of a swap lives in the database names on the server, so a later process can
 * finish what a killed one left.
 */
#include "BenchServer.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/QrtError.h"

#include <QStringList>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace BenchServer {
namespace {
const QString Data = QString::fromUtf8(Db::DataName);
const QString Master = QString::fromUtf8(Db::MasterName);
const QString Marker = QString::fromLatin1(MarkerName);
// a list benchmark's own database, and the program's while it waits
const QString OwnPrefix = QStringLiteral("qrtyv_bench_list_"), ParkedPrefix = QStringLiteral("qrtyv_bench_parked_");

bool databaseExists(Db &admin, const QString &name) {
    return admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
}

// Tables, views and sequences outside the server's own schemas.
int userRelations(Db &db) {
    // Counts ordinary and partitioned tables, views, materialized views, foreign tables and
    // sequences. The doubled backslash reaches LIKE as \_, a literal underscore; a bare one would
    // match any character.
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') "
                               "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                               "AND n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp\\_%'"))
        .toInt();
}

// Renames in one transaction, so that a run killed half-way leaves all or
// none done. A database in use cannot be renamed: the server's own
// cleaning may have one open for a moment, so that is ended and tried again.
void renameAll(Db &admin, const std::vector<std::pair<QString, QString>> &renames) {
    // Attempts 0 to 20 give 21 tries with 20 pauses of 250 ms, about five seconds of waiting,
    // before qFatal ends the process.
    for (int attempt = 0;; ++attempt) {
        // Ends autovacuum workers only; a client still connected to one of these databases makes
        // the try fail.
        for (const auto &[from, to] : renames)
            admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE datname = ? AND backend_type = 'autovacuum worker'"),
                       {from});
        try {
            Transaction tx(admin);
            // The order of the pairs counts: {Data, own} has to free the name before {p, Data} can
            // take it.
            for (const auto &[from, to] : renames)
                admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(Db::quoted(from), Db::quoted(to)));
            tx.commit();
            return;
        } catch (const QrtError &e) {
            if (attempt == 20) {
                QStringList what;
                for (const auto &[from, to] : renames)
                    what << from + QStringLiteral(" to ") + to;
                qFatal("cannot rename the databases %s: %s", qPrintable(what.join(QStringLiteral(", "))),
                       qPrintable(e.description()));
            }
            QThread::msleep(250);
        }
    }
}

// The program's project database back under its name wherever a list
// benchmark's own stands in for it.
void putBack(Db &admin) {
    Db::Rows r = admin.query(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'qrtyv\\_bench\\_parked\\_%'"));
    QStringList parked;
    while (r.next())
        parked << r.value(0).toString();
    for (const QString &p : parked) {
        const QString own = OwnPrefix + p.mid(ParkedPrefix.size());
        // Without a database under the program's name there is nothing to move aside, and the
        // parked one just takes its name back.
        if (databaseExists(admin, Data))
            renameAll(admin, {{Data, own}, {p, Data}});
        else
            renameAll(admin, {{p, Data}});
    }
}

[[noreturn]] void refuse(const QString &server, const QString &held) {
    std::fprintf(stderr,
                 "The PostgreSQL server %s is not the benchmarks' own: it holds\n%s"
                 "The benchmarks write tens of thousands of projects into the program's databases, rename\n"
                 "databases and drop the ones they made, so they run only on a server that held nothing\n"
                 "when they first came to it (they mark it then with the database \"%s\").\n"
                 "Run make bench without QRTYV_TEST_PG (it starts a throw-away server of its own), or point\n"
                 "QRTYV_TEST_PG at an empty server. Nothing was changed on %s.\n",
                 qPrintable(server), qPrintable(held), MarkerName, qPrintable(server));
    std::fflush(stderr);
    std::exit(3);
}
}  // namespace

QString password() { return qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"); }

std::shared_ptr<Db> admin(const QString &server) { return Db::open(server, QStringLiteral("postgres"), password()); }

QString foreignData(const QString &server, Db &admin) {
    QString held;
    Db::Rows r = admin.query(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname"));
    QStringList own;
    while (r.next()) {
        const QString name = r.value(0).toString();
        if (name == Data || name == Master || name == QStringLiteral("postgres"))
            own << name;
        else
            held += QStringLiteral("  the database \"%1\"\n").arg(name);
    }
    for (const QString &name : own) {
        try {
            // The temporary pointer from Db::open lives until the whole expression ends, so the
            // reference stays valid while userRelations() runs.
            const int n = name == QStringLiteral("postgres") ? userRelations(admin) : userRelations(*Db::open(server, name, password()));
            if (n > 0)
                held += QStringLiteral("  the database \"%1\" with %2 %3\n").arg(name).arg(n).arg(n == 1 ? "table" : "tables");
        } catch (const QrtError &e) {
            // A database that cannot be read counts as held data, so claim() refuses the server.
            held += QStringLiteral("  the database \"%1\", which cannot be read (%2)\n").arg(name, e.description());
        }
    }
    return held;
}

void claim(const QString &server) {
    try {
        const std::shared_ptr<Db> a = admin(server);
        if (!databaseExists(*a, Marker)) {
            const QString held = foreignData(server, *a);
            if (!held.isEmpty())
                refuse(server, held);
            // Created only after the check has found nothing, since from then on the marker alone
            // lets claim() pass without looking again.
            a->exec(QStringLiteral("CREATE DATABASE %1").arg(Db::quoted(Marker)));
            a->exec(QStringLiteral("COMMENT ON DATABASE %1 IS 'Made by the QRTYV benchmarks: every database of this server is "
                                   "theirs to fill, rename and drop.'")
                        .arg(Db::quoted(Marker)));
        }
        putBack(*a);
    } catch (const QrtError &e) {
        qFatal("the benchmarks cannot use the server %s: %s", qPrintable(server), qPrintable(e.description()));
    }
    Set_SaPwd(password());
}

ListDatabase::ListDatabase(const QString &server, int projects) : m_admin(admin(server)) {
    // First undoes a swap left by an earlier run; otherwise that run's list database, still under
    // the program's name, would be parked as the program's own.
    putBack(*m_admin);
    const QString own = OwnPrefix + QString::number(projects);
    if (!databaseExists(*m_admin, own))
        m_admin->exec(QStringLiteral("CREATE DATABASE %1 OWNER sa").arg(Db::quoted(own)));
    renameAll(*m_admin, {{Data, ParkedPrefix + QString::number(projects)}, {own, Data}});
}

// Connections to the list database must be closed before this runs, as PostgreSQL renames no
// database that has other sessions.
ListDatabase::~ListDatabase() { putBack(*m_admin); }
}  // namespace BenchServer
