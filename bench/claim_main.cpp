// Checks that a PostgreSQL server is the benchmarks' own before a run
// touches anything (see BenchServer.h): exits 0 and marks a server that
// holds nothing, ends with 3 and names what it holds otherwise.
//   qrtyv_bench_claim <server>   password in QRTYV_TEST_PG_PASSWORD
#include "BenchServer.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qrtyv_bench_claim <server>\n");
        return 2;
    }
    BenchServer::claim(QString::fromLocal8Bit(argv[1]));
    return 0;
}
