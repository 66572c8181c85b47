#include "platform/Db.h"

#include <mutex>
#include "platform/DbStats.h"
#include "platform/Dialect.h"
#include "platform/ErrorText.h"
#include "platform/PrivateFiles.h"
#include "platform/QrtError.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <vector>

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

// Every connection open now, so that a lost one can bring its siblings back.
std::vector<Db *> &openConnections() {
    static std::vector<Db *> all;
    return all;
}

// connections may be opened and closed on several threads at once
std::mutex &connectionsMutex() {
    static std::mutex m;
    return m;
}

[[noreturn]] void badFile(const QString &text) { throw QrtError(QrtError::BadFile, text); }

QString fileText(const QString &path) { return QStringLiteral("データベースファイル「%1」").arg(QDir::toNativeSeparators(path)); }

// Only a missing file is made (empty, 0600, for SQLite to fill); a file that
// exists is used only when it is a whole, writable database, and is never
// replaced.
void prepareLocalFile(const QString &folder, const QString &path) {
    const QString folderText = QStringLiteral("データフォルダ「%1」").arg(QDir::toNativeSeparators(folder));
    if (!PrivateFiles::makePath(folder))
        badFile(folderText + QStringLiteral("を作成できません。"));
    // SQLite writes its journal beside the file
    if (!PrivateFiles::writable(folder))
        badFile(folderText + QStringLiteral("に書き込めません（読み取り専用）。フォルダの設定を確認してください。"));
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink()) {
        if (!PrivateFiles::createFile(path))
            badFile(fileText(path) + QStringLiteral("を作成できません。"));
        return;
    }
    if (!fi.isFile())
        badFile(fileText(path) + QStringLiteral("はファイルではありません。"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        badFile(fileText(path) + QStringLiteral("を読み込めません。ファイルの設定を確認してください。"));
    if (!PrivateFiles::writable(path))
        badFile(fileText(path) + QStringLiteral("に書き込めません（読み取り専用）。ファイルの設定を確認してください。"));
    const qint64 size = f.size();
    if (size == 0)
        badFile(fileText(path) + QStringLiteral("は空です（0 バイト）。ファイルを確認してください。"));
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        badFile(fileText(path) + QStringLiteral("は壊れています（データベースの形式ではありません）。ファイルを確認してください。"));
    // the page count in the header is valid when its change counter matches
    const auto u16 = [&](int at) { return qFromBigEndian<quint16>(head.constData() + at); };
    const auto u32 = [&](int at) { return qFromBigEndian<quint32>(head.constData() + at); };
    const qint64 pageSize = u16(16) == 1 ? 65536 : u16(16);
    const qint64 pages = u32(28);
    if (pages > 0 && u32(24) == u32(92) && size < pageSize * pages)
        badFile(fileText(path) + QStringLiteral("は壊れています（ファイルが途中で切れています）。ファイルを確認してください。"));
}

// What the server or the engine said, without the driver's own words.
QString engineText(const QSqlError &e) { return e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText(); }

// The server answered but refused the password of "sa".
bool passwordRefused(const QString &text) {
    return text.contains(QLatin1String("password authentication failed")) ||
           text.contains(QLatin1String("no password supplied")) || text.contains(QStringLiteral("パスワード認証に失敗"));
}

[[noreturn]] void connectFailed(const QString &server, const QString &database, const QString &text) {
    if (passwordRefused(text))
        throw QrtError(QrtError::LoginFailed,
                       QStringLiteral("サーバー「%1」が 'sa' のﾊﾟｽﾜｰﾄﾞを拒否しました。ﾛｸﾞｲﾝ画面で Ctrl+Alt+S を押して 'sa' のﾊﾟｽﾜｰﾄﾞを入力して下さい。")
                           .arg(server.trimmed()));
    throw QrtError(QrtError::General, ErrorText::connection(server, database, text));
}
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
    db->m_server = server.trimmed();
    if (isLocalServer(server)) {
        db->m_engine = Engine::Sqlite;
        const QString folder = localFolder();
        const QString path = folder + QLatin1Char('/') + database + QStringLiteral(".db");
        try {
            prepareLocalFile(folder, path);
        } catch (...) {
            db->m_connName.clear();
            throw;
        }
        db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_connName);
        db->m_db.setDatabaseName(path);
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
        const QSqlError e = db->m_db.lastError();
        const QString path = db->m_db.databaseName();
        const bool file = db->m_engine == Engine::Sqlite;
        db->close();
        // an embedded database is a file, not a server to start
        if (file)
            badFile(ErrorText::sql(e, database, path));
        connectFailed(server, database, engineText(e));
    }
    {
        const std::lock_guard<std::mutex> lock(connectionsMutex());
        openConnections().push_back(db.get());
    }
    if (db->m_engine == Engine::Postgres && (database == QString::fromUtf8(MasterName) || database == QString::fromUtf8(DataName)))
        db->requireUtf8(server);
    if (db->m_engine == Engine::Sqlite) {
        try {
            // the first reads of the file show whether it is a database at all
            db->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const QrtError &e) {
            db->close();
            // not always damage: a full disk, a lock held elsewhere, a file
            // made read-only meanwhile stop these reads too; the text names
            // the cause the engine gave
            badFile(e.description());
        }
    }
    return db;
}

// A database of another encoding counts the widths of its texts in bytes
// (SQL_ASCII, the default of a server made under the C locale): a Japanese
// text that fits its column would be refused as too long.
void Db::requireUtf8(const QString &server) {
    QString encoding;
    try {
        encoding = scalar(QStringLiteral("SHOW server_encoding")).toString();
    } catch (...) {
        close();
        throw;
    }
    if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
        return;
    const QString name = m_database;
    close();
    throw QrtError(QrtError::BadFile,
                   QStringLiteral("サーバー「%1」のデータベース「%2」の文字コードが %3 のため、日本語の文字数を正しく扱えません。"
                                  "サーバーでデータベースを UTF-8 で作成し直してください（CREATE DATABASE \"%2\" OWNER sa "
                                  "ENCODING 'UTF8' TEMPLATE template0;）。")
                       .arg(server.trimmed(), name, encoding));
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
        const QString text = engineText(d.lastError());
        d.close();
        if (!ok) {
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            connectFailed(server, QStringLiteral("postgres"), text);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

Db::~Db() { close(); }

bool Db::isOpen() const { return !m_connName.isEmpty() && m_db.isValid(); }

void Db::requireOpen() const {
    if (!isOpen())
        throw QrtError(QrtError::General, QStringLiteral("データベース「%1」に接続していません。").arg(m_database),
                       dialect().name());
}

void Db::close() {
    dropKept();   // before the connection they belong to
    {
        const std::lock_guard<std::mutex> lock(connectionsMutex());
        auto &all = openConnections();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    if (m_connName.isEmpty())
        return;
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connName);
    m_connName.clear();
    m_inTx = false;
}

// The server's own message, never the statement: a box shows the number and it.
void Db::fail(const QSqlQuery &q) const {
    const QSqlError raw = q.lastError();
    // PostgreSQL quotes the statement where it points at the fault
    QStringList kept;
    const QStringList lines = (raw.databaseText().isEmpty() ? raw.text() : raw.databaseText()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        if (l.startsWith(QLatin1String("LINE ")) || l.startsWith(QLatin1String("QUERY:")) ||
            l.startsWith(QLatin1String("STATEMENT:")) || l.startsWith(QLatin1String("CONTEXT:"))) {
            if (l.startsWith(QLatin1String("LINE ")))
                ++i;   // and the line marking the place under it
            continue;
        }
        kept << l;
    }
    const QSqlError e(raw.driverText(), kept.join(QLatin1Char('\n')).trimmed(), raw.type(), raw.nativeErrorCode());
    throw QrtError(SqlErrorNumber,
                   ErrorText::sql(e, m_database, m_engine == Engine::Sqlite ? m_db.databaseName() : QString()),
                   dialect().name())
        .setValueRefused(ErrorText::valueRefused(e));
}

bool Db::connectionLost(const QSqlQuery &q) const {
    if (m_engine != Engine::Postgres)
        return false;
    // the driver closes a connection it found broken
    if (!m_db.isOpen())
        return true;
    const QString code = q.lastError().nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
           code == QLatin1String("57P03");
}

bool Db::reopen() {
    m_inTx = false;   // a lost connection takes its transaction with it
    dropKept();       // and its prepared statements
    m_db.close();
    return m_db.open();
}

// Reopens this connection and every other one to the same server whose
// connection is gone too, so that a restart costs one reconnection.
void Db::reopenAll() {
    const bool ok = reopen();
    std::vector<Db *> others;
    {
        const std::lock_guard<std::mutex> lock(connectionsMutex());
        others = openConnections();
    }
    for (Db *other : others) {
        if (other == this || other->m_engine != m_engine || other->m_server != m_server || other->m_inTx)
            continue;
        QSqlQuery probe(other->m_db);
        if (!other->m_db.isOpen() || (!probe.exec(QStringLiteral("SELECT 1")) && other->connectionLost(probe)))
            other->reopen();
    }
    if (!ok)
        lostConnection(ErrorText::Lost::NoReconnect, m_db.lastError());
}

void Db::lostConnection(ErrorText::Lost what, const QSqlError &engine) const {
    throw QrtError(QrtError::General, ErrorText::lost(m_server, m_database, what, engineText(engine)),
                   dialect().name());
}

namespace {
std::atomic<quint64> statements{0};
}

quint64 dbStatementsRun() { return statements.load(); }

QSqlQuery Db::run(const QString &sql, const QVariantList &params, bool prepared, bool retry, bool keep) {
    ++statements;
    requireOpen();
    bool reopened = false;
    if (m_engine == Engine::Postgres && !m_db.isOpen()) {
        // dropped by the driver at an earlier failure
        reopenAll();
        reopened = true;
    }
    for (;;) {
        const bool inTx = m_inTx;
        QSqlQuery q(m_db);
        bool ready = false;
        if (const auto kept = keep ? m_kept.find(sql) : m_kept.end(); kept != m_kept.end()) {
            q = std::move(kept->second);
            m_kept.erase(kept);
            ready = true;
        }
        q.setForwardOnly(true);
        bool ok;
        if (prepared) {
            ok = ready || q.prepare(sql);
            if (ok) {
                for (int i = 0; i < params.size(); ++i)
                    q.bindValue(i, params.at(i));
                ok = q.exec();
            }
        } else {
            ok = q.exec(sql);
        }
        if (ok)
            return q;
        if (!connectionLost(q))
            fail(q);
        const QSqlError broke = q.lastError();
        if (reopened) {
            // lost again at once after it was made again
            m_inTx = false;
            lostConnection(ErrorText::Lost::NoReconnect, broke);
        }
        reopenAll();
        reopened = true;
        // the transaction went with the connection; a write outside one, or
        // the commit itself, may have reached the server before it broke
        if (inTx && sql != QLatin1String("COMMIT"))
            lostConnection(ErrorText::Lost::Undone, broke);
        if (!retry || inTx)
            lostConnection(ErrorText::Lost::Unsure, broke);
    }
}

int Db::exec(const QString &sql, const QVariantList &params, Retry retry) {
    const bool keep = !params.isEmpty();
    QSqlQuery q = run(sql, params, keep, retry == Retry::AfterReconnect, keep);
    const int n = q.numRowsAffected();
    q.finish();
    if (keep) {
        // a few dozen texts recur; a run of ever new ones starts afresh
        if (m_kept.size() >= 64)
            dropKept();
        m_kept.emplace(sql, std::move(q));
    }
    return n;
}

std::unique_ptr<Db::Prepared> Db::prepare(const QString &sql) {
    requireOpen();
    std::unique_ptr<Prepared> p(new Prepared(*this));
    p->m_q.setForwardOnly(true);
    if (!p->m_q.prepare(sql)) {
        if (connectionLost(p->m_q)) {
            const QSqlError broke = p->m_q.lastError();
            if (!reopen())
                lostConnection(ErrorText::Lost::NoReconnect, m_db.lastError());
            lostConnection(ErrorText::Lost::Undone, broke);
        }
        fail(p->m_q);
    }
    return p;
}

int Db::Prepared::exec(const QVariantList &params) {
    ++statements;
    for (int i = 0; i < params.size(); ++i)
        m_q.bindValue(i, params.at(i));
    if (!m_q.exec()) {
        if (m_db->connectionLost(m_q)) {
            const QSqlError broke = m_q.lastError();
            const bool inTx = m_db->m_inTx;
            if (!m_db->reopen())
                m_db->lostConnection(ErrorText::Lost::NoReconnect, m_db->m_db.lastError());
            m_db->lostConnection(inTx ? ErrorText::Lost::Undone : ErrorText::Lost::Unsure, broke);
        }
        m_db->fail(m_q);
    }
    const int n = m_q.numRowsAffected();
    m_q.finish();
    return n;
}

Db::Rows::Rows(Db &db, QSqlQuery &&q) : m_db(&db), m_q(std::move(q)) {}

bool Db::Rows::next() {
    if (m_q.next())
        return true;
    // the driver ends a failed read as if the rows had run out
    if (m_q.lastError().isValid())
        m_db->readFailed(m_q);
    return false;
}

// Rows already handed out cannot be read again: a lost connection is
// reopened by the next statement, this read fails.
void Db::readFailed(const QSqlQuery &q) const {
    if (connectionLost(q))
        lostConnection(ErrorText::Lost::Read, q.lastError());
    fail(q);
}

QVariant Db::Rows::value(const QString &field) const {
    const int i = m_q.record().indexOf(field);
    if (i < 0)
        throw QrtError(3265, QStringLiteral("列「%1」がありません。").arg(field));
    return m_q.value(i);
}

QVariant Db::Rows::value(int index) const { return m_q.value(index); }

int Db::Rows::fieldCount() const { return m_q.record().count(); }

QString Db::Rows::fieldName(int index) const { return m_q.record().fieldName(index); }

Db::Rows Db::query(const QString &sql, const QVariantList &params) { return Rows(*this, run(sql, params, !params.isEmpty(), true)); }

QVariant Db::scalar(const QString &sql, const QVariantList &params) {
    Rows r = query(sql, params);
    if (!r.next())
        return QVariant();
    return r.value(0);
}

const Dialect &Db::dialect() const { return m_engine == Engine::Sqlite ? Dialect::sqlite() : Dialect::postgres(); }

bool Db::tableExists(const QString &table) { return scalar(dialect().tableExistsSql(), {table}).toInt() > 0; }

bool Db::indexExists(const QString &index) { return scalar(dialect().indexExistsSql(), {index}).toInt() > 0; }

namespace {
QSet<QString> names(Db::Rows r) {
    QSet<QString> out;
    while (r.next())
        out.insert(r.value(0).toString());
    return out;
}
}  // namespace

QSet<QString> Db::tableNames() { return names(query(dialect().tableNamesSql())); }

QSet<QString> Db::indexNames() { return names(query(dialect().indexNamesSql())); }

void Db::begin() {
    // nothing has happened yet when BEGIN finds the connection gone
    exec(QStringLiteral("BEGIN"), {}, Retry::AfterReconnect);
    m_inTx = true;
}

void Db::beginExclusive(const QString &table) {
    exec(dialect().beginExclusiveSql(), {}, Retry::AfterReconnect);
    m_inTx = true;
    const QString lock = dialect().lockTableSql(table);
    if (lock.isEmpty())
        return;
    try {
        exec(lock);
    } catch (...) {
        rollback();
        throw;
    }
}

void Db::commit() {
    exec(QStringLiteral("COMMIT"));
    m_inTx = false;
}

void Db::rollback() {
    // a lost connection has ended the transaction already
    if (!m_inTx)
        return;
    m_inTx = false;
    exec(QStringLiteral("ROLLBACK"));
}
