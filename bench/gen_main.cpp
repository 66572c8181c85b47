// qrtyv_gen N [server]: fills the project database of the embedded default
// (or of a PostgreSQL server) with N generated projects, and an empty cost
// item master with the items their amounts name.
#include "Generator.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 10000;
    const QString server = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("(local)");
    openConnections(server);
    generateProjects(*G().DbData, n);
    if (G().DbMaster->scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "工事金額名称ﾏｽﾀ")")).toInt() == 0)
        generateAmountItems(*G().DbMaster);
    std::printf("%d projects written to %s\n", n, qPrintable(server));
    closeConnections();
    return 0;
}
