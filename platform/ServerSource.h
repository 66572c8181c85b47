#pragma once
#include "platform/SourceDb.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <memory>

class Db;

// A take-off program's database on a server, read and never written: for
// "(local)" an existing SQLite file "<database>.db" of the local folder
// (never made, never a link) opened read-only, else a database of a
// PostgreSQL server in a read-only session. The server, the database name
// and the password stay separate fields all the way to the driver.
class ServerSource : public SourceDb {
public:
    // QrtError::BadFile when the name does not fit (nameFits) or the file
    // is not a database; General when there is no such database or the
    // server cannot be reached; LoginFailed when it refuses the password.
    // `folder`: where a local server's files are (its data folder when
    // empty); a PostgreSQL server has no folders.
    ServerSource(const QString &server, const QString &database, const QString &password,
                 const QString &folder = QString());
    ~ServerSource() override;
    ServerSource(const ServerSource &) = delete;
    ServerSource &operator=(const ServerSource &) = delete;

    QString database() const { return m_database; }
    QStringList tables() override;
    QStringList columns(const QString &table) override;
    // A server keeps no order of its own (PostgreSQL moves an updated row to
    // the end), so rows come by the table's primary key; a table without one
    // in the order its rows are stored (SQLite's rowid, PostgreSQL's ctid).
    QList<SourceRow> rows(const QString &table) override;
    QList<SourceRow> rows(const QString &table, const QStringList &orderBy) override;

    // A database name, never a path: no separators, no "..", no control
    // characters, at most 63 bytes (a longer one the server would cut to
    // another name).
    static bool nameFits(const QString &database);
    // The databases of a server: the local folder's "*.db" files (links
    // skipped) with their change times, or a PostgreSQL server's databases
    // (no time). Names that do not fit are left out. QrtError when the
    // server cannot be listed.
    struct Listed {
        QString name;
        QDateTime changed;   // invalid when the server gives none
    };
    static QList<Listed> databases(const QString &server, const QString &password,
                                   const QString &folder = QString());

private:
    QSqlQuery run(const QString &sql);
    void closeSqlite();
    // `SELECT *` of a table the source holds; NoTable when it has none.
    QString selectAll(const QString &table);
    // The stored name's primary key columns, in key order.
    QStringList primaryKey(const QString &stored);
    std::shared_ptr<Db> m_pg;   // a PostgreSQL source
    QString m_connName;         // an SQLite source
    QString m_database;
    QStringList m_tables;
    bool m_tablesRead = false;
    QHash<QString, QStringList> m_columns;   // by stored table name, read once
};
