#pragma once
#include "platform/ErrorText.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QSet>
#include <memory>
#include <unordered_map>

// One connection to one of the two databases. Server "(local)" or empty is
// the embedded default (an SQLite file per database); any other server text
// is a PostgreSQL host or host:port. Every value enters a statement as a
// bound parameter; identifiers are written in double quotes, which both
// engines accept.
class Dialect;

class Db {
public:
    enum class Engine { Sqlite, Postgres };

    static constexpr const char *MasterName = "Y10_ロメカマスター";
    static constexpr const char *DataName = "Y10_ロメカデータ";

    // Throws QrtError(QrtError::General, …) when the server cannot be reached,
    // LoginFailed when it refuses the password, BadFile when an embedded
    // database file exists but is empty, damaged or read-only (such a file
    // is left as it is; only a missing file is created).
    static std::shared_ptr<Db> open(const QString &server, const QString &database,
                                    const QString &password);
    // Opens the server without a database (the lock-clearing window's check).
    static void probeServer(const QString &server, const QString &password);

    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    Engine engine() const { return m_engine; }   // tests only: code asks dialect()
    const Dialect &dialect() const;
    QString databaseName() const { return m_database; }
    // Open until close(): a connection the server dropped is still open here,
    // it is reopened by the next statement.
    bool isOpen() const;
    void close();

    // When the server has dropped the connection (a restart), a statement
    // reopens the connections to that server once. A read, and a statement
    // marked Retry::AfterReconnect (one that may safely run twice, like a
    // lock release), then runs again; anything else, and anything inside a
    // transaction, fails with QrtError::General.
    enum class Retry { No, AfterReconnect };
    // Runs a statement; returns the number of rows affected.
    int exec(const QString &sql, const QVariantList &params = {}, Retry retry = Retry::No);

    // A write prepared once and run for many rows (bulk inserts inside a
    // transaction). It is never run again after a lost connection: the
    // transaction went with it, so that fails like any other write.
    class Prepared {
    public:
        int exec(const QVariantList &params);
    private:
        friend class Db;
        explicit Prepared(Db &db) : m_db(&db), m_q(db.m_db) {}
        Db *m_db;
        QSqlQuery m_q;
    };
    std::unique_ptr<Prepared> prepare(const QString &sql);

    class Rows {
    public:
        // False at the end; a read that fails on the way throws as a
        // statement does, so a short result is never taken for the whole.
        bool next();
        QVariant value(const QString &field) const;   // Null stays a valid null QVariant
        QVariant value(int index) const;
        int fieldCount() const;
        QString fieldName(int index) const;
    private:
        friend class Db;
        Rows(Db &db, QSqlQuery &&q);
        Db *m_db;
        QSqlQuery m_q;
    };
    // Opens a forward-only read.
    Rows query(const QString &sql, const QVariantList &params = {});
    // The first field of the first row, or Empty when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    bool tableExists(const QString &table);
    bool indexExists(const QString &index);
    // Every table (index) name at once: one statement where checking each
    // name would take one a name (a round trip each on a server).
    QSet<QString> tableNames();
    QSet<QString> indexNames();

    // Transactions. exclusive() serialises writers: SQLite BEGIN IMMEDIATE,
    // PostgreSQL an exclusive lock on the named table.
    void begin();
    void beginExclusive(const QString &table);
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTx; }

    // Where the embedded databases live: $XDG_DATA_HOME/QRT3/YV/.
    static QString localFolder();
    static bool isLocalServer(const QString &server);
    // An identifier as statements write it: in double quotes.
    static QString quoted(const QString &id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

    QSqlDatabase &raw() { return m_db; }

private:
    Db() = default;
    [[noreturn]] void fail(const QSqlQuery &q) const;
    [[noreturn]] void readFailed(const QSqlQuery &q) const;
    void requireOpen() const;
    // Refuses (and closes) a PostgreSQL database that is not UTF-8.
    void requireUtf8(const QString &server);
    // Runs one statement, reconnecting as described at Retry; `keep`: a
    // write prepared before is taken from m_kept.
    QSqlQuery run(const QString &sql, const QVariantList &params, bool prepared, bool retry, bool keep = false);
    void dropKept() { m_kept.clear(); }
    bool connectionLost(const QSqlQuery &q) const;
    bool reopen();
    void reopenAll();
    // The connection broke under a statement (ErrorText::Lost says what
    // became of it; `engine` is what the driver said).
    [[noreturn]] void lostConnection(ErrorText::Lost what, const QSqlError &engine) const;

    QSqlDatabase m_db;
    QString m_connName;
    QString m_server;
    QString m_database;
    Engine m_engine = Engine::Sqlite;
    bool m_inTx = false;
    // Writes with values keep their prepared statement for the next run of
    // the same text (a copy runs one a table each time): on a server that
    // saves the two round trips of preparing and releasing it, on SQLite
    // the parsing. Gone with the connection.
    std::unordered_map<QString, QSqlQuery> m_kept;
};

// Runs a block of writes as one unit: rolls back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Db &db) : m_db(db) { m_db.begin(); }
    Transaction(Db &db, const QString &exclusiveTable) : m_db(db) { m_db.beginExclusive(exclusiveTable); }
    ~Transaction() {
        if (!m_done) {
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_db.commit(); m_done = true; }
private:
    Db &m_db;
    bool m_done = false;
};
