/*
 * Reads the tables of an existing database without changing it, either a PostgreSQL database
 * through Db or a local SQLite file on a connection of its own. The constructor settles which:
 * m_pg is set for the former, m_connName for the latter, and every later query picks its
 * connection and its SQL by m_pg. A table name from the caller is first resolved to the source's
 * own spelling; rows() then combines the columns and the key into one ordered SELECT. Table and
 * column lists are kept after the first read, so a later change of structure goes unseen. SQL
 * errors leave as QrtError.
 */
#include "platform/ServerSource.h"
#include "platform/Busy.h"
#include "platform/Db.h"
#include "platform/ErrorText.h"
#include "platform/QrtError.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Numbers the SQLite connections, whose names must be unique in the process. It is atomic so that
// two threads cannot draw the same number.
QAtomicInt g_sources;

// The false keeps Qt from opening the connection by itself when it is closed.
QSqlDatabase sqlite(const QString &connName) { return QSqlDatabase::database(connName, false); }

// Since this never returns, callers need no return or else behind it.
[[noreturn]] void failed(const QSqlError &e, const QString &database) {
    throw QrtError(0x80040E14, ErrorText::sql(e, database));
}

// The next row; a read that fails on the way throws rather than looking
// like the end of the rows.
bool nextRow(QSqlQuery &q, const QString &database) {
    if (q.next())
        return true;
    // next() answers false both at the end and on an error; only the error object tells them
    // apart.
    if (q.lastError().isValid())
        failed(q.lastError(), database);
    return false;
}
}  // namespace

// The name serves both as a PostgreSQL database name and as a file name. PostgreSQL limits names
// to 63 bytes, not characters: 21 kanji of three bytes each just fit, 22 make 66 and are refused.
// Separators and ".." are refused because the name becomes part of a path.
bool ServerSource::nameFits(const QString &database) {
    if (database.trimmed().isEmpty() || database.toUtf8().size() > 63 || database.contains(QLatin1String("..")))
        return false;
    for (QChar c : database)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The name is checked before it reaches a server or a path. When the constructor throws, the
// destructor does not run, so each failing step after addDatabase() has to remove the connection
// itself.
ServerSource::ServerSource(const QString &server, const QString &database, const QString &password,
                           const QString &folder)
    : m_database(database) {
    if (!nameFits(database))
        throw QrtError(QrtError::BadFile, QStringLiteral("データベース名「%1」は使えません。").arg(database));
    if (!Db::isLocalServer(server)) {
        m_pg = Db::open(server, database, password);
        // Holds for all later transactions of the session, so it has to come before the first
        // read.
        m_pg->exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        return;
    }
    const QString path = (folder.isEmpty() ? Db::localFolder() : folder) + QLatin1Char('/') + database + QStringLiteral(".db");
    const QFileInfo fi(path);
    // isFile() follows a link to its target, so links are asked for separately. databases() leaves
    // them out too, and what it lists agrees with what can be opened.
    if (fi.isSymLink() || !fi.isFile())
        throw QrtError(QrtError::General, QStringLiteral("データベース「%1」がありません。").arg(database));
    m_connName = QStringLiteral("qrtyv-source-%1").arg(g_sources.fetchAndAddRelaxed(1));
    {
        // The inner block ends the life of this handle. removeDatabase() expects that no handle to
        // the connection is left, which is also why the failure branch resets d first, after
        // taking the error text from it.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connName);
        d.setDatabaseName(path);
        // A file locked by another program is waited for up to 15 seconds before the read fails.
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=15000"));
        d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!d.open()) {
            const QString text = ErrorText::sql(d.lastError(), database, path);
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connName);
            m_connName.clear();
            throw QrtError(QrtError::General, text);
        }
    }
    try {
        // the first read shows whether the file is a database at all
        run(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const QrtError &e) {
        // The query of the failed read is already gone here, so nothing holds the connection any
        // more.
        closeSqlite();
        // damaged, or held by a writer: the text names the cause the engine gave
        throw QrtError(QrtError::BadFile, e.description());
    }
}

ServerSource::~ServerSource() { closeSqlite(); }

// An empty name means there is nothing to close, as with a PostgreSQL source or after an earlier
// call. Queries from run() must have ended before this.
void ServerSource::closeSqlite() {
    if (m_connName.isEmpty())
        return;
    {
        QSqlDatabase d = sqlite(m_connName);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_connName);
    m_connName.clear();
}

// Takes complete SQL without placeholders, so names in it must already be quoted. Forward-only has
// to be set before exec(); it spares keeping rows already read, and callers can only step ahead.
QSqlQuery ServerSource::run(const QString &sql) {
    QSqlDatabase d = m_pg ? m_pg->raw() : sqlite(m_connName);
    QSqlQuery q(d);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        failed(q.lastError(), m_database);
    return q;
}

QStringList ServerSource::tables() {
    // A flag, not a test for an empty list, so that a database without tables is not asked again
    // each time.
    if (!m_tablesRead) {
        // 'r' and 'p' are ordinary and partitioned tables; views stay out. On SQLite the escaped
        // underscore is a literal one, so only names starting with "sqlite_" are dropped and a
        // table "sqliteX" stays.
        QSqlQuery q = run(m_pg ? QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.oid")
                               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
        while (nextRow(q, m_database))
            m_tables << q.value(0).toString();
        m_tablesRead = true;
    }
    return m_tables;
}

// Throws NoTable for an unknown name, which columns() and rows() rely on instead of checking
// themselves.
QString ServerSource::selectAll(const QString &table) {
    const QString stored = findTable(table);
    if (stored.isEmpty())
        throw QrtError(QrtError::NoTable, QStringLiteral("テーブル「%1」がありません。").arg(table));
    // a name the source itself gave, its quotes doubled all the same
    QString id = stored;
    id.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("SELECT * FROM \"%1\"").arg(id);
}

QStringList ServerSource::columns(const QString &table) {
    const QString stored = findTable(table);
    // The cache goes by the stored spelling, so different spellings of one table share an entry.
    // An unknown table gives an empty name, which is never cached, and selectAll() then throws.
    const auto known = m_columns.constFind(stored);
    if (known != m_columns.cend())
        return *known;
    // The condition fetches no row, yet the result still describes its columns.
    const QSqlRecord rec = run(selectAll(table) + QStringLiteral(" WHERE 1 = 0")).record();
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    m_columns.insert(stored, out);
    return out;
}

// Expects the source's own spelling, because the name is compared as it is. The columns come in
// key order, not table order: a key (ID, データ区分) gives ID first even if データ区分 stands earlier in the
// table. No key gives an empty list.
QStringList ServerSource::primaryKey(const QString &stored) {
    QSqlDatabase d = m_pg ? m_pg->raw() : sqlite(m_connName);
    QSqlQuery q(d);
    q.setForwardOnly(true);
    q.prepare(m_pg ? QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                                    "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                    "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (i.indkey) "
                                    "WHERE i.indisprimary AND c.relname = ? AND n.nspname = current_schema() "
                                    "ORDER BY array_position(i.indkey::int2[], a.attnum)")
                   : QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"));
    q.addBindValue(stored);
    if (!q.exec())
        failed(q.lastError(), m_database);
    QStringList out;
    while (nextRow(q, m_database))
        out << q.value(0).toString();
    return out;
}

QList<SourceRow> ServerSource::rows(const QString &table) { return rows(table, {}); }

// Sorts by the wanted columns first and then by the key, so rows equal in the former still come in
// a fixed order. A wanted column the table does not have is left out without an error.
QList<SourceRow> ServerSource::rows(const QString &table, const QStringList &orderBy) {
    const QString stored = findTable(table);
    QString sql = selectAll(table);
    auto quoted = [](QString id) { return QLatin1Char('"') + id.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QStringList order;
    if (!orderBy.isEmpty()) {
        // the columns as the source spells them
        const QStringList have = columns(stored);
        // The outer loop runs over the wanted columns, so their order decides and not the table's.
        // Names are compared through nameKey(), and the first match is taken.
        for (const QString &c : orderBy)
            for (const QString &h : have)
                if (nameKey(h) == nameKey(c)) {
                    order << quoted(h);
                    break;
                }
    }
    const QStringList key = primaryKey(stored);
    // A key column already named above is simply repeated, which does not change the order: ID
    // wanted with the key 工事NO, ID gives "ID", "工事NO", "ID".
    for (const QString &k : key)
        order << quoted(k);
    // Without a key the row's place in storage settles the order. An SQLite table can lack a rowid
    // only if it has a primary key, so it does not get here.
    if (key.isEmpty())
        order << (m_pg ? QStringLiteral("ctid") : QStringLiteral("rowid"));
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    QSqlQuery q = run(sql);
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    // One list of names is shared by all rows instead of being built for each.
    const auto columns = QSharedPointer<const QStringList>::create(names);
    QList<SourceRow> out;
    while (nextRow(q, m_database)) {
        QVariantList values;
        values.reserve(names.size());
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = q.value(i);
            // The driver's Null may still carry a type; here every Null becomes the same invalid
            // QVariant.
            values.append(v.isNull() ? QVariant() : v);
        }
        out.append(SourceRow(columns, values));
        Busy::step(stored, out.size(), 0);
    }
    return out;
}

// Lists only names the constructor would accept, for files and server alike. Files carry their
// time of last change, server databases an invalid QDateTime. The order is not fixed.
QList<ServerSource::Listed> ServerSource::databases(const QString &server, const QString &password,
                                                    const QString &folder) {
    QList<Listed> out;
    if (Db::isLocalServer(server)) {
        const QDir dir(folder.isEmpty() ? Db::localFolder() : folder);
        if (!dir.exists())
            throw QrtError(QrtError::General,
                           QStringLiteral("フォルダ「%1」がありません。").arg(QDir::toNativeSeparators(dir.path())));
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
        for (const QFileInfo &fi : files) {
            // Cuts off the three characters of ".db", so "A1.db" gives "A1". A file named just
            // ".db" leaves an empty name, which nameFits() refuses.
            const QString name = fi.fileName().chopped(3);
            if (fi.isFile() && !fi.isSymLink() && nameFits(name))
                out.append({name, fi.lastModified()});
        }
        return out;
    }
    // A connection needs some database; pg_database is shared by the whole server, so "postgres"
    // shows them all. Templates and databases that allow no connection are left out, as they are
    // no use as a source.
    auto db = Db::open(server, QStringLiteral("postgres"), password);
    Db::Rows r = db->query(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate AND datallowconn"));
    while (r.next()) {
        const QString name = r.value(0).toString();
        if (nameFits(name))
            out.append({name, QDateTime()});
    }
    return out;
}
