#include "platform/Schema.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Variant.h"

#include <QHash>

namespace Schema {

namespace {
QString createSql(const Table &t, bool postgres, const QString &name) {
    QStringList parts;
    for (const Column &c : t.columns) {
        QString d = Db::quoted(c.name) + QLatin1Char(' ') + ddlType(c, postgres);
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
    qsizetype from = 0, to = no.size();
    while (from < to && no[from] == u' ')
        ++from;
    while (to > from && no[to - 1] == u' ')
        --to;
    return no.mid(from, to - from);
}

QString trimmedNoExpr(const QString &column) { return QStringLiteral("TRIM(%1)").arg(Db::quoted(column)); }

// Both engines take an index on an expression in this form (the inner
// parentheses are PostgreSQL's; SQLite accepts them) and use it for a
// condition on the same expression.
QString trimmedNoIndexSql(const QString &table, const QString &column, const QString &index) {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ((%3))")
        .arg(Db::quoted(index), Db::quoted(table), trimmedNoExpr(column));
}

void createKojiNoIndexes(Db &db, const Table &t) {
    const QString column = kojiNoColumn(t.name);
    if (column.isEmpty())
        return;
    const QString index = QStringLiteral("IX_") + t.name + QStringLiteral("_TRIM");
    try {
        if (db.tableExists(t.name) && !db.indexExists(index))
            db.exec(trimmedNoIndexSql(t.name, column, index));
    } catch (const QrtError &) {
        // only speed depends on the index; the next upkeep tries again
    }
}
}  // namespace

QString kojiNoColumn(const QString &tableName) {
    for (const Column &c : table(tableName).columns)
        if (c.name == QStringLiteral("工事ＮＯ") || c.name == QStringLiteral("工事NO"))
            return c.name;
    return QString();
}

Condition sameKojiNo(const QString &tableName, const QString &kojiNo) {
    const QString column = kojiNoColumn(tableName);
    if (column.isEmpty())
        throw QrtError(3265, QStringLiteral("no construction number in %1").arg(tableName));
    return {trimmedNoExpr(column) + QStringLiteral(" = ?"), trimmedNo(kojiNo)};
}

void ensureKojiNoIndexes(Db &db) {
    for (const Table &t : tables())
        if (t.database == Database::Data)
            createKojiNoIndexes(db, t);
}

QString ddlType(const Column &c, bool postgres) {
    switch (c.type) {
    case Type::Text:
        if (postgres)
            return c.width > 0 ? QStringLiteral("varchar(%1)").arg(c.width) : QStringLiteral("text");
        return QStringLiteral("TEXT");
    case Type::Integer:
        return postgres ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    case Type::Double:
        return postgres ? QStringLiteral("double precision") : QStringLiteral("REAL");
    case Type::Money:
        return postgres ? QStringLiteral("numeric(19,4)") : QStringLiteral("NUMERIC");
    case Type::DateTime:
        return postgres ? QStringLiteral("timestamp") : QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

const Table &table(const QString &name) {
    static const QHash<QString, const Table *> index = [] {
        QHash<QString, const Table *> h;
        for (const Table &t : tables())
            h.insert(t.name, &t);
        return h;
    }();
    const auto it = index.constFind(name);
    if (it == index.constEnd())
        throw QrtError(3078, QStringLiteral("unknown table %1").arg(name));
    return **it;
}

const Column &column(const QString &tableName, const QString &columnName) {
    for (const Column &c : table(tableName).columns)
        if (c.name == columnName)
            return c;
    throw QrtError(3265, QStringLiteral("unknown column %1.%2").arg(tableName, columnName));
}

QVariant fit(const Column &c, const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return vNull();
    if (c.type == Type::Text) {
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
    if (names.size() != values.size()) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            column(tableName, it.key());  // throws for the unknown one
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Db::quoted(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params);
}

void createMissing(Db &db, Database which) {
    const bool pg = db.engine() == Db::Engine::Postgres;
    for (const Table &t : tables()) {
        if (t.database != which || db.tableExists(t.name))
            continue;
        db.exec(createSql(t, pg, t.name));
    }
    for (const Seed &s : seeds()) {
        const Table &t = table(s.table);
        if (t.database != which)
            continue;
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Db::quoted(t.name))).toLongLong() > 0)
            continue;
        Transaction tx(db);
        for (const QVariantList &row : s.rows) {
            QVariantMap m;
            for (int i = 0; i < row.size() && i < int(t.columns.size()); ++i)
                m.insert(t.columns[size_t(i)].name, row.at(i));
            insert(db, t.name, m);
        }
        tx.commit();
    }
    if (which == Database::Data)
        ensureKojiNoIndexes(db);
}

QStringList actualPrimaryKey(Db &db, const QString &tableName) {
    QStringList keys;
    if (db.engine() == Db::Engine::Sqlite) {
        QMap<int, QString> byPos;
        Db::Rows r = db.query(QStringLiteral("SELECT name, pk FROM pragma_table_info(?)"), {tableName});
        while (r.next())
            if (r.value(1).toInt() > 0)
                byPos.insert(r.value(1).toInt(), r.value(0).toString());
        keys = byPos.values();
    } else {
        Db::Rows r = db.query(QStringLiteral(
            "SELECT a.attname FROM pg_index i "
            "JOIN pg_class c ON c.oid = i.indrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
            "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
            "WHERE c.relname = ? AND i.indisprimary ORDER BY k.ord"), {tableName});
        while (r.next())
            keys << r.value(0).toString();
    }
    return keys;
}

bool ensurePrimaryKey(Db &db, const QString &tableName) {
    const Table &t = table(tableName);
    if (!db.tableExists(t.name) || actualPrimaryKey(db, t.name) == t.primaryKey)
        return true;
    const QString pk = t.primaryKeyName.isEmpty() ? QStringLiteral("PK_") + t.name : t.primaryKeyName;
    try {
        Transaction tx(db, t.name);
        if (db.engine() == Db::Engine::Postgres) {
            const QVariant old = db.scalar(QStringLiteral(
                "SELECT con.conname FROM pg_constraint con JOIN pg_class c ON c.oid = con.conrelid "
                "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                "WHERE c.relname = ? AND con.contype = 'p'"), {t.name});
            if (old.isValid())
                db.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(Db::quoted(t.name), Db::quoted(old.toString())));
            if (!t.primaryKey.isEmpty()) {
                QStringList keys;
                for (const QString &k : t.primaryKey)
                    keys << Db::quoted(k);
                db.exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                            .arg(Db::quoted(t.name), Db::quoted(pk), keys.join(QLatin1Char(','))));
            }
        } else {
            // SQLite cannot alter a key: rebuild the table under the defined key.
            const QString tmp = t.name + QStringLiteral("__rekey");
            db.exec(createSql(t, false, tmp));
            QStringList cols;
            for (const Column &c : t.columns)
                cols << Db::quoted(c.name);
            const QString list = cols.join(QLatin1Char(','));
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(Db::quoted(tmp), list, Db::quoted(t.name)));
            db.exec(QStringLiteral("DROP TABLE %1").arg(Db::quoted(t.name)));
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Db::quoted(tmp), Db::quoted(t.name)));
        }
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
