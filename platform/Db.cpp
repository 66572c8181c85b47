#include "platform/Db.h"
#include "platform/QrtError.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>

namespace {
QAtomicInt g_connCounter;

QString nextConnName() { return QStringLiteral("qrtyv-%1").arg(g_connCounter.fetchAndAddRelaxed(1)); }

void splitHost(const QString &server, QString &host, int &port) {
    host = server.trimmed();
    port = 5432;
    // host:port, but leave a bare IPv6 address alone
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && host.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int p = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = p;
            host = host.left(colon);
        }
    }
}

constexpr long SqlErrorNumber = 0x80040E14;
}  // namespace

QString Db::localFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/QRT3/YV");
}

bool Db::isLocalServer(const QString &server) {
    const QString s = server.trimmed().normalized(QString::NormalizationForm_KC).toLower();
    return s.isEmpty() || s == QStringLiteral("(local)");
}

std::shared_ptr<Db> Db::open(const QString &server, const QString &database, const QString &password) {
    std::shared_ptr<Db> db(new Db());
    db->m_connName = nextConnName();
    db->m_database = database;
    if (isLocalServer(server)) {
        db->m_engine = Engine::Sqlite;
        const QString folder = localFolder();
        if (!QDir().mkpath(folder))
            throw QrtError(QrtError::General, QStringLiteral("cannot create %1").arg(folder));
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_connName);
        db->m_db.setDatabaseName(folder + QLatin1Char('/') + database + QStringLiteral(".db"));
        db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db->m_engine = Engine::Postgres;
        QString host;
        int port;
        splitHost(server, host, port);
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->m_connName);
        db->m_db.setHostName(host);
        db->m_db.setPort(port);
        db->m_db.setDatabaseName(database);
        db->m_db.setUserName(QStringLiteral("sa"));
        db->m_db.setPassword(password);
        db->m_db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    db->m_db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db->m_db.open()) {
        const QString text = db->m_db.lastError().text();
        db->close();
        throw QrtError(QrtError::General, text);
    }
    if (db->m_engine == Engine::Sqlite) {
        db->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return db;
}

void Db::probeServer(const QString &server, const QString &password) {
    if (isLocalServer(server))
        return;
    const QString name = nextConnName();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        QString host;
        int port;
        splitHost(server, host, port);
        d.setHostName(host);
        d.setPort(port);
        d.setDatabaseName(QStringLiteral("postgres"));
        d.setUserName(QStringLiteral("sa"));
        d.setPassword(password);
        d.setConnectOptions(QStringLiteral("connect_timeout=5"));
        const bool ok = d.open();
        const QString text = d.lastError().text();
        d.close();
        if (!ok) {
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw QrtError(QrtError::General, text);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

Db::~Db() { close(); }

bool Db::isOpen() const { return m_db.isValid() && m_db.isOpen(); }

void Db::close() {
    if (m_connName.isEmpty())
        return;
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connName);
    m_connName.clear();
    m_inTx = false;
}

void Db::fail(const QSqlQuery &q, const QString &sql) const {
    const QSqlError e = q.lastError();
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    throw QrtError(SqlErrorNumber, text, sql);
}

QSqlQuery Db::prepare(const QString &sql, const QVariantList &params) {
    if (!isOpen())
        throw QrtError(QrtError::General, QStringLiteral("database connection is closed"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    return q;
}

int Db::exec(const QString &sql, const QVariantList &params) {
    QSqlQuery q = params.isEmpty() ? QSqlQuery(m_db) : prepare(sql, params);
    const bool ok = params.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        fail(q, sql);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

Db::Rows::Rows(QSqlQuery &&q) : m_q(std::move(q)) {}

bool Db::Rows::next() { return m_q.next(); }

QVariant Db::Rows::value(const QString &field) const {
    const int i = m_q.record().indexOf(field);
    if (i < 0)
        throw QrtError(3265, QStringLiteral("field not found: %1").arg(field));
    return m_q.value(i);
}

QVariant Db::Rows::value(int index) const { return m_q.value(index); }

int Db::Rows::fieldCount() const { return m_q.record().count(); }

QString Db::Rows::fieldName(int index) const { return m_q.record().fieldName(index); }

Db::Rows Db::query(const QString &sql, const QVariantList &params) {
    QSqlQuery q = prepare(sql, params);
    if (!q.exec())
        fail(q, sql);
    return Rows(std::move(q));
}

QVariant Db::scalar(const QString &sql, const QVariantList &params) {
    Rows r = query(sql, params);
    if (!r.next())
        return QVariant();
    return r.value(0);
}

bool Db::tableExists(const QString &table) {
    if (m_engine == Engine::Sqlite)
        return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {table}).toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema=current_schema() AND table_name=?"),
                  {table}).toInt() > 0;
}

bool Db::indexExists(const QString &index) {
    if (m_engine == Engine::Sqlite)
        return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"), {index}).toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname=current_schema() AND indexname=?"),
                  {index}).toInt() > 0;
}

void Db::begin() {
    exec(QStringLiteral("BEGIN"));
    m_inTx = true;
}

void Db::beginExclusive(const QString &table) {
    if (m_engine == Engine::Sqlite) {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_inTx = true;
    } else {
        begin();
        try {
            exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(table)));
        } catch (...) {
            rollback();
            throw;
        }
    }
}

void Db::commit() {
    exec(QStringLiteral("COMMIT"));
    m_inTx = false;
}

void Db::rollback() {
    m_inTx = false;
    exec(QStringLiteral("ROLLBACK"));
}
