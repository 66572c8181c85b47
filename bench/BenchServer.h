#pragma once
// The PostgreSQL server the benchmarks run on: theirs alone. They write tens
// of thousands of projects into the program's databases, rename databases
// and drop the take-off databases they made, so a server that holds data of
// anyone else is refused before anything is touched.
#include <QString>
#include <memory>

class Db;

namespace BenchServer {
// The database whose presence marks a server as the benchmarks' own.
inline constexpr const char *MarkerName = "qrtyv_bench_server";

// The password of `sa` the benchmarks log in with (QRTYV_TEST_PG_PASSWORD).
QString password();
// The server's maintenance database, as `sa`.
std::shared_ptr<Db> admin(const QString &server);

// Before a benchmark touches the server: a server without the marker is
// taken only while it holds no data (no databases beyond the program's two,
// empty, and the server's own), and is then marked; anything else ends the
// process with a message naming the server and what it holds. Puts back
// the program's project database where a run cut short left another in its
// place, and hands the password to the program's connections.
void claim(const QString &server);

// Where a check finds the server holds data: what it holds, one item a
// line; empty when it holds none. Run on the maintenance connection.
QString foreignData(const QString &server, Db &admin);

// The project database of a list benchmark for the length of a run: its own
// database (made the first time) takes the program's name, and the
// program's waits under another name until the end. Both renames are one
// transaction each, so a killed run leaves either name in place, and claim()
// puts the program's back.
class ListDatabase {
public:
    ListDatabase(const QString &server, int projects);
    ~ListDatabase();
    ListDatabase(const ListDatabase &) = delete;
    ListDatabase &operator=(const ListDatabase &) = delete;

private:
    std::shared_ptr<Db> m_admin;
};
}  // namespace BenchServer
