/*
 * Turns the table definitions into SQL and carries it out: it creates and seeds tables, brings
 * primary keys into line and inserts rows, singly or in bulk. What differs between engines is
 * asked of the Dialect, and row values are bound as parameters. Searches by 工事NO compare a trimmed
 * expression that the indexes made here are built on, so both take it from trimmedNoExpr. A failed
 * index is passed over because only speed suffers, and a failed key change is reported as false,
 * while errors from inserts and table creation reach the caller.
 */
#include "platform/Schema.h"
#include "platform/Busy.h"
#include "platform/Dialect.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Variant.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace Schema {

namespace {
// `name` may differ from t.name: ensurePrimaryKey builds the replacement table under a temporary
// name, while the constraint is still named after `t`, such as PK_T for a table T without a key
// name of its own.
QString createSql(const Table &t, const Dialect &dialect, const QString &name) {
    QStringList parts;
    for (const Column &c : t.columns) {
        QString d = Db::quoted(c.name) + QLatin1Char(' ') + ddlType(c, dialect);
        if (c.notNull)
            d += QStringLiteral(" NOT NULL");
        parts << d;
    }
    if (!t.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &k : t.primaryKey)
            keys << Db::quoted(k);
        const QString pk = t.primaryKeyName.isEmpty() ? QStringLiteral("PK_") + t.name : t.primaryKeyName;
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(Db::quoted(pk), keys.join(QLatin1Char(',')));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Db::quoted(name), parts.join(QStringLiteral(", ")));
}

// The number as stored, without the blanks that TRIM removes (spaces only).
QString trimmedNo(const QString &no) {
    // QString::trimmed would also take tabs and full-width spaces, which TRIM leaves in the
    // column, and the two sides would no longer match. "  A 1 " ends with from 2 and to 5, giving
    // "A 1"; a text of blanks only ends with both equal and gives an empty one.
    qsizetype from = 0, to = no.size();
    while (from < to && no[from] == u' ')
        ++from;
    while (to > from && no[to - 1] == u' ')
        --to;
    return no.mid(from, to - from);
}

// An engine uses an index on an expression only for a query with the same expression, so a change
// here also calls for the existing indexes to be rebuilt.
QString trimmedNoExpr(const QString &column) { return QStringLiteral("TRIM(%1)").arg(Db::quoted(column)); }


// The trimmed-number index of `t`, where its table is there without it.
void createKojiNoIndexes(Db &db, const Table &t, const QSet<QString> &tablesThere, const QSet<QString> &indexesThere) {
    const QString column = kojiNoColumn(t.name);
    if (column.isEmpty())
        return;
    // The index is recognised by its name alone; one already there under this name is kept
    // whatever it covers.
    const QString index = QStringLiteral("IX_") + t.name + QStringLiteral("_TRIM");
    if (!tablesThere.contains(t.name) || indexesThere.contains(index))
        return;
    try {
        db.exec(db.dialect().expressionIndexSql(index, t.name, trimmedNoExpr(column)));
    } catch (const QrtError &) {
        // only speed depends on the index; the next upkeep tries again
    }
}

// One table's, the table being there.
void createKojiNoIndexes(Db &db, const Table &t) {
    try {
        // The table's own name serves as the set of tables there, so the existence test passes
        // without another query.
        createKojiNoIndexes(db, t, {t.name}, db.indexNames());
    } catch (const QrtError &) {
        // as above
    }
}
}  // namespace

// Accepts the full-width and the half-width spelling and returns the one the table uses. A table
// with neither gives a null string, which callers must test for; an unknown table throws.
QString kojiNoColumn(const QString &tableName) {
    for (const Column &c : table(tableName).columns)
        if (c.name == QStringLiteral("工事ＮＯ") || c.name == QStringLiteral("工事NO"))
            return c.name;
    return QString();
}

namespace {
QString trimmedKojiNoOf(const QString &tableName) {
    const QString column = kojiNoColumn(tableName);
    if (column.isEmpty())
        throw QrtError(3265, QStringLiteral("テーブル「%1」に工事NOの列がありません。").arg(tableName));
    return trimmedNoExpr(column);
}
}  // namespace

// Both sides are trimmed, so a stored " 12" is found when "12 " is asked for. The result holds one
// placeholder and the value to bind to it.
Condition sameKojiNo(const QString &tableName, const QString &kojiNo) {
    return {trimmedKojiNoOf(tableName) + QStringLiteral(" = ?"), trimmedNo(kojiNo)};
}

// The whole list travels as one JSON text in a single parameter, so its length does not run into
// an engine's limit on parameters. "12 " and " 34" become ["12","34"], and an empty list becomes
// [].
Condition anyKojiNo(const Dialect &dialect, const QString &tableName, const QStringList &kojiNos) {
    QJsonArray nos;
    for (const QString &no : kojiNos)
        nos.append(trimmedNo(no));
    return {dialect.anyOfJsonTexts(trimmedKojiNoOf(tableName)),
            QString::fromUtf8(QJsonDocument(nos).toJson(QJsonDocument::Compact))};
}

void ensureKojiNoIndexes(Db &db) {
    QSet<QString> tablesThere, indexesThere;
    try {
        // Both sets are read once for the whole loop rather than once for each table.
        tablesThere = db.tableNames();
        indexesThere = db.indexNames();
    } catch (const QrtError &) {
        return;   // only speed depends on the indexes; the next upkeep tries again
    }
    for (const Table &t : tables())
        if (t.database == Database::Data)
            createKojiNoIndexes(db, t, tablesThere, indexesThere);
}

QString ddlType(const Column &c, const Dialect &dialect) {
    switch (c.type) {
    case Type::Text:
        return dialect.textType(c.width);
    case Type::Integer:
        return dialect.integerType();
    case Type::Double:
        return dialect.doubleType();
    case Type::Money:
        return dialect.moneyType();
    case Type::DateTime:
        return dialect.dateTimeType();
    }
    // Reached only with a value outside the listed types. Width 0 is the one fit treats as
    // unlimited.
    return dialect.textType(0);
}

const Table &table(const QString &name) {
    // Built on the first call and holding pointers into tables(), so that container must live on
    // unchanged; a table added later would not be found.
    static const QHash<QString, const Table *> index = [] {
        QHash<QString, const Table *> h;
        for (const Table &t : tables())
            h.insert(t.name, &t);
        return h;
    }();
    const auto it = index.constFind(name);
    if (it == index.constEnd())
        throw QrtError(3078, QStringLiteral("テーブル「%1」はありません。").arg(name));
    return **it;
}

// The insert functions also call this just for its exception, to name the unknown column in the
// message.
const Column &column(const QString &tableName, const QString &columnName) {
    for (const Column &c : table(tableName).columns)
        if (c.name == columnName)
            return c;
    throw QrtError(3265, QStringLiteral("テーブル「%1」に列「%2」はありません。").arg(tableName, columnName));
}

// Makes a value ready for its column: any kind of null becomes vNull, and text is cut to the width
// without notice, so "abcdef" in a width of 4 is stored as "abcd". A number meant for a text
// column is turned into text first and cut the same way. Values for other column types pass
// through unconverted.
QVariant fit(const Column &c, const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return vNull();
    if (c.type == Type::Text) {
        // a text that fits is bound as it is
        if (value.typeId() == QMetaType::QString && (c.width <= 0 || static_cast<const QString *>(value.constData())->size() <= c.width))
            return value;
        const QString s = value.toString();
        return c.width > 0 ? QVariant(s.left(c.width)) : QVariant(s);
    }
    return value;
}

void insert(Db &db, const QString &tableName, const QVariantMap &values) {
    const Table &t = table(tableName);
    QStringList names, marks;
    QVariantList params;
    for (const Column &c : t.columns) {
        const auto it = values.constFind(c.name);
        if (it == values.constEnd())
            continue;
        names << Db::quoted(c.name);
        marks << QStringLiteral("?");
        params << fit(c, *it);
    }
    // Each match used up one entry, so a smaller count means that some name is not a column of the
    // table.
    if (names.size() != values.size()) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            column(tableName, it.key());  // throws for the unknown one
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Db::quoted(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params);
}

namespace {
// Rows as VALUES lists: one prepared row at a time on SQLite, many rows a
// statement on a server.
void insertValues(Db &db, const Table &t, const std::vector<QVariantList> &rows, size_t from, bool fitted) {
    const int n = int(t.columns.size());
    // With 1000 parameters allowed and 12 columns, 83 rows go into a statement, using 996. A table
    // too wide for the limit still gets one row.
    const int perStatement = std::max(1, db.dialect().batchParameters() / std::max(1, n));
    QStringList names;
    for (const Column &c : t.columns)
        names << Db::quoted(c.name);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Db::quoted(t.name), names.join(QLatin1Char(',')));
    const QString one = QLatin1Char('(') + QStringLiteral("?,").repeated(n - 1) + QStringLiteral("?)");
    auto statement = [&](int count) {
        QStringList marks;
        for (int i = 0; i < count; ++i)
            marks << one;
        return head + marks.join(QLatin1Char(','));
    };
    std::unique_ptr<Db::Prepared> full;   // prepared once for every whole batch
    if (perStatement == 1) {
        // a row a statement: one list of values, refilled for each row
        QVariantList params(n);
        for (; from < rows.size(); ++from) {
            // A fitted row of full length is bound as it is, without a copy. Otherwise the list is
            // refilled through fit, where the places a short row lacks become null and values
            // beyond the last column are ignored.
            const bool whole = fitted && rows[from].size() == n;
            if (!whole)
                for (int c = 0; c < n; ++c)
                    params[c] = fit(t.columns[size_t(c)], rows[from].value(c));
            if (!full)
                full = db.prepare(statement(1));
            full->exec(whole ? rows[from] : params);
            // Counted from the start of `rows`, since insertRows may have written the first ones
            // already by column arrays.
            Busy::step(QStringLiteral("書込"), qint64(from + 1), qint64(rows.size()));
        }
        return;
    }
    for (; from < rows.size(); from += size_t(perStatement)) {
        const size_t to = std::min(rows.size(), from + size_t(perStatement));
        QVariantList params;
        params.reserve(qsizetype((to - from) * size_t(n)));
        for (size_t r = from; r < to; ++r)
            for (int c = 0; c < n; ++c)
                params << fit(t.columns[size_t(c)], rows[r].value(c));
        const int count = int(to - from);
        // Only whole batches share the prepared statement. Of 200 rows at 83 a statement, two
        // batches use it and the remaining 34 get a statement of their own length.
        if (count == perStatement) {
            if (!full)
                full = db.prepare(statement(perStatement));
            full->exec(params);
        }
        else
            db.exec(statement(count), params);
        Busy::step(QStringLiteral("書込"), qint64(to), qint64(rows.size()));
    }
}
}  // namespace

// Each row must follow the column order of the table definition. No transaction is opened here, so
// a caller that needs all rows or none has to hold one.
void insertRows(Db &db, const QString &tableName, const std::vector<QVariantList> &rows, bool fitted) {
    const Table &t = table(tableName);
    const Dialect &dialect = db.dialect();
    const size_t per = size_t(dialect.columnArrayRows());
    size_t from = 0;
    if (per > 0) {
        std::unique_ptr<Db::Prepared> st;
        for (; from < rows.size(); from += per) {
            const size_t to = std::min(rows.size(), from + per);
            const QVariantList arrays = dialect.columnArrays(t.columns, rows, from, to);
            // `from` still points at the refused batch: with 5000 rows a batch and the third
            // refused, insertValues takes over at row 10000 and nothing is written twice.
            if (arrays.isEmpty())
                break;   // these rows and the rest go as VALUES
            if (!st)
                st = db.prepare(dialect.columnArraysInsertSql(t.name, t.columns));
            st->exec(arrays);
            Busy::step(QStringLiteral("書込"), qint64(to), qint64(rows.size()));
        }
    }
    insertValues(db, t, rows, from, fitted);
}

// Puts named values into column order for insertRows. A column without a value is sent as null,
// whereas insert leaves it out of the statement. All rows are checked before the first is written,
// so an unknown name throws with the table untouched.
void insertMany(Db &db, const QString &tableName, const std::vector<QVariantMap> &rows) {
    const Table &t = table(tableName);
    std::vector<QVariantList> ordered;
    ordered.reserve(rows.size());
    for (const QVariantMap &values : rows) {
        QVariantList row;
        int named = 0;
        for (const Column &c : t.columns) {
            const auto it = values.constFind(c.name);
            row << (it == values.constEnd() ? vNull() : *it);
            named += it != values.constEnd();
        }
        if (named != values.size())
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                column(tableName, it.key());  // throws for the unknown one
        ordered.push_back(std::move(row));
    }
    insertRows(db, tableName, ordered);
}

// Works by table name only: a table already there keeps its columns as they are. Seeding starts
// after all tables of this database exist, and the indexes come last because they need their
// tables.
void createMissing(Db &db, Database which) {
    const QSet<QString> there = db.tableNames();
    for (const Table &t : tables()) {
        if (t.database != which || there.contains(t.name))
            continue;
        db.exec(createSql(t, db.dialect(), t.name));
    }
    for (const Seed &s : seeds()) {
        const Table &t = table(s.table);
        if (t.database != which)
            continue;
        // Emptiness is the only test, so a table whose rows were all deleted is seeded again on
        // the next call.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Db::quoted(t.name))).toLongLong() > 0)
            continue;
        // One transaction for all the rows: a table left half filled would no longer be empty, and
        // the next call would pass it over.
        Transaction tx(db);
        for (const QVariantList &row : s.rows) {
            QVariantMap m;
            // Seed values are matched to columns by position; a shorter row leaves the remaining
            // columns out.
            for (int i = 0; i < row.size() && i < int(t.columns.size()); ++i)
                m.insert(t.columns[size_t(i)].name, row.at(i));
            insert(db, t.name, m);
        }
        tx.commit();
    }
    if (which == Database::Data)
        ensureKojiNoIndexes(db);
}

// The order of the names matters, because ensurePrimaryKey compares lists: a key on A,B differs
// from one on B,A. A table without a key gives an empty list.
QStringList actualPrimaryKey(Db &db, const QString &tableName) {
    QStringList keys;
    Db::Rows r = db.query(db.dialect().primaryKeySql(), {tableName});
    while (r.next())
        keys << r.value(0).toString();
    return keys;
}

// True also when the table does not exist, as createMissing will create it with the right key.
// False means that the change failed with a QrtError; errors from the checks before the try block
// go to the caller.
bool ensurePrimaryKey(Db &db, const QString &tableName) {
    const Table &t = table(tableName);
    if (!db.tableExists(t.name) || actualPrimaryKey(db, t.name) == t.primaryKey)
        return true;
    const QString pk = t.primaryKeyName.isEmpty() ? QStringLiteral("PK_") + t.name : t.primaryKeyName;
    try {
        Transaction tx(db, t.name);
        const Dialect &dialect = db.dialect();
        // An empty text is how a dialect tells that it cannot alter a key in place.
        if (!dialect.primaryKeyConstraintSql().isEmpty()) {
            const QVariant old = db.scalar(dialect.primaryKeyConstraintSql(), {t.name});
            // The old key goes first, since a table can have only one primary key. No valid name
            // means there is none to drop, and an empty defined key leaves the table without one.
            if (old.isValid())
                db.exec(dialect.dropConstraintSql(t.name, old.toString()));
            if (!t.primaryKey.isEmpty()) {
                QStringList keys;
                for (const QString &k : t.primaryKey)
                    keys << Db::quoted(k);
                db.exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                            .arg(Db::quoted(t.name), Db::quoted(pk), keys.join(QLatin1Char(','))));
            }
        } else {
            // an engine that cannot alter a key: rebuild the table under the defined key
            const QString tmp = t.name + QStringLiteral("__rekey");
            db.exec(createSql(t, dialect, tmp));
            QStringList cols;
            for (const Column &c : t.columns)
                cols << Db::quoted(c.name);
            const QString list = cols.join(QLatin1Char(','));
            // Naming the columns on both sides makes the copy independent of their order in the
            // old table. Rows that repeat a value of the new key make this statement fail, before
            // the old table is dropped.
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(Db::quoted(tmp), list, Db::quoted(t.name)));
            // Dropping the old table frees its name for the rename.
            db.exec(QStringLiteral("DROP TABLE %1").arg(Db::quoted(t.name)));
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Db::quoted(tmp), Db::quoted(t.name)));
        }
        // Committed before the index is made, so a failure there cannot undo the new key.
        tx.commit();
        // a rebuilt table has lost its indexes
        if (t.database == Database::Data)
            createKojiNoIndexes(db, t);
        return true;
    } catch (const QrtError &) {
        return false;
    }
}

}  // namespace Schema
