#pragma once
// The 50,000 projects the disk and list-change benchmarks share (in the
// program's own databases: a cache folder of the embedded default, or the
// server's), and the big projects among them that are saved, loaded and
// opened.
#include "Generator.h"
#include "Timing.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QString>
#include <cstdio>
#include <functional>

namespace Listed {
constexpr int Projects = 50000;

inline QString number(int i) { return QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0')); }

inline bool exists(Db &data, const QString &no) {
    return data.scalar(u(R"(SELECT COUNT(*) FROM "工事概要" WHERE "工事ＮＯ" = ?)"), {no}).toInt() > 0;
}

// The projects, then project number(Projects + k) of rcRows[k] RC rows and
// rows in every table, for each k.
inline void generate(Db &data, bool server, std::initializer_list<int> rcRows) {
    bool made = false;
    if (!exists(data, number(Projects - 1))) {
        std::printf("generating %d projects ...\n", Projects);
        std::fflush(stdout);
        generateProjects(data, Projects, 1, server ? 60 : 1, 0, Tables::Compared);
        made = true;
    }
    int k = 0;
    for (const int rows : rcRows) {
        const QString no = number(Projects + k);
        if (!exists(data, no)) {
            std::printf("generating project %s with %d RC rows ...\n", qPrintable(no), rows);
            std::fflush(stdout);
            generateProjects(data, 1, unsigned(Projects + k), rows, Projects + k);
            made = true;
        }
        ++k;
    }
    if (server && made)
        data.exec(u("ANALYZE"));
}

// A benchmark's main: `run(server, only)` on the embedded default, kept in
// the shared cache folder, then on the server QRTYV_TEST_PG names, if any;
// `only` is the first argument (one measure), else empty.
inline int runBench(int argc, char **argv, const std::function<void(const QString &, const QString &)> &run) {
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        const QString cache = QDir::tempPath() + QStringLiteral("/qrtyv-bench-fdd");
        qputenv("XDG_DATA_HOME", cache.toUtf8());
        qputenv("XDG_CONFIG_HOME", (cache + QStringLiteral("/config")).toUtf8());
        run(QStringLiteral("(local)"), only);
        const QString pg = qEnvironmentVariable("QRTYV_TEST_PG");
        if (!pg.isEmpty())
            run(pg, only);
    } catch (const QrtError &e) {
        qFatal("%s (%s)", qPrintable(e.description()), qPrintable(e.source()));
    }
    return benchExit();
}
}  // namespace Listed
