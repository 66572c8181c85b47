#pragma once
#include "TestSupport.h"
#include "platform/Db.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

// Take-off server databases made from SQL: an SQLite file of the local
// folder for "(local)", a database of the PostgreSQL test server otherwise.
namespace TakeoffFixtures {

inline QString pgPassword() { return TestEnv::pgPassword(); }

// Creates the database afresh and runs the statements in it.
inline void makeSource(const QString &server, const QString &name, const QStringList &sql) {
    if (Db::isLocalServer(server)) {
        const QString path = Db::localFolder() + QLatin1Char('/') + name + QStringLiteral(".db");
        for (const char *end : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(end));
    } else {
        auto admin = Db::open(server, QStringLiteral("postgres"), pgPassword());
        admin->exec(QStringLiteral("SET client_min_messages = warning"));
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Db::quoted(name)));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(Db::quoted(name)));
    }
    auto db = Db::open(server, name, pgPassword());
    for (const QString &s : sql)
        db->exec(s);
}

inline void dropSources(const QString &server, const QStringList &names) {
    if (Db::isLocalServer(server))
        return;
    auto admin = Db::open(server, QStringLiteral("postgres"), pgPassword());
    admin->exec(QStringLiteral("SET client_min_messages = warning"));
    for (const QString &n : names)
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Db::quoted(n)));
}

// The settings database of a take-off version, with its server drive.
inline void makeSettings(const QString &server, const QString &name) {
    makeSource(server, name,
               {QStringLiteral("CREATE TABLE \"基本情報\" (\"ServerDrive\" varchar(10))"),
                QStringLiteral("INSERT INTO \"基本情報\" VALUES ('D:\\')")});
}

}  // namespace TakeoffFixtures
