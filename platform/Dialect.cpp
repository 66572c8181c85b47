#include "platform/Dialect.h"
#include "platform/Db.h"

namespace {
QString quoted(const QString &name) { return Db::quoted(name); }

class SqliteDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    QString textType(int) const override { return QStringLiteral("TEXT"); }
    QString integerType() const override { return QStringLiteral("INTEGER"); }
    QString doubleType() const override { return QStringLiteral("REAL"); }
    QString moneyType() const override { return QStringLiteral("NUMERIC"); }
    QString dateTimeType() const override { return QStringLiteral("TEXT"); }
    // SQLite's LIKE already ignores the case of ASCII letters
    QString likeCaseless() const override { return QStringLiteral("LIKE"); }
    QString digitsAsNumber(const QString &expr) const override {
        return QStringLiteral("(CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' THEN CAST(%1 AS INTEGER) END)").arg(expr);
    }
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
    }
    QString indexExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?");
    }
    QString primaryKeySql() const override {
        return QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    }
    QString primaryKeyConstraintSql() const override { return QString(); }
    QString dropConstraintSql(const QString &, const QString &) const override { return QString(); }
    QString beginExclusiveSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString lockTableSql(const QString &) const override { return QString(); }
    QString anyOfJsonTexts(const QString &expr) const override {
        return QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(expr);
    }
    QString expressionIndexSql(const QString &index, const QString &table, const QString &expr) const override {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ((%3))").arg(quoted(index), quoted(table), expr);
    }
    int batchParameters() const override { return 1; }
};

class PostgresDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString textType(int width) const override {
        return width > 0 ? QStringLiteral("varchar(%1)").arg(width) : QStringLiteral("text");
    }
    QString integerType() const override { return QStringLiteral("integer"); }
    QString doubleType() const override { return QStringLiteral("double precision"); }
    QString moneyType() const override { return QStringLiteral("numeric(19,4)"); }
    QString dateTimeType() const override { return QStringLiteral("timestamp"); }
    QString likeCaseless() const override { return QStringLiteral("ILIKE"); }
    QString digitsAsNumber(const QString &expr) const override {
        return QStringLiteral("(CASE WHEN %1 ~ '^[0-9]+$' THEN CAST(%1 AS BIGINT) END)").arg(expr);
    }
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema=current_schema() AND table_name=?");
    }
    QString indexExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname=current_schema() AND indexname=?");
    }
    QString primaryKeySql() const override {
        return QStringLiteral("SELECT a.attname FROM pg_index i "
                              "JOIN pg_class c ON c.oid = i.indrelid "
                              "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                              "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) "
                              "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
                              "WHERE c.relname = ? AND i.indisprimary ORDER BY k.ord");
    }
    QString primaryKeyConstraintSql() const override {
        return QStringLiteral("SELECT con.conname FROM pg_constraint con JOIN pg_class c ON c.oid = con.conrelid "
                              "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                              "WHERE c.relname = ? AND con.contype = 'p'");
    }
    QString dropConstraintSql(const QString &table, const QString &constraint) const override {
        return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(quoted(table), quoted(constraint));
    }
    QString beginExclusiveSql() const override { return QStringLiteral("BEGIN"); }
    QString lockTableSql(const QString &table) const override {
        return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(table));
    }
    // as an array, the index serves it before the table has statistics
    QString anyOfJsonTexts(const QString &expr) const override {
        return QStringLiteral("%1 = ANY (ARRAY(SELECT json_array_elements_text(CAST(? AS json))))").arg(expr);
    }
    QString expressionIndexSql(const QString &index, const QString &table, const QString &expr) const override {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ((%3))").arg(quoted(index), quoted(table), expr);
    }
    int batchParameters() const override { return 4000; }
};
}  // namespace

const Dialect &Dialect::sqlite() {
    static const SqliteDialect d;
    return d;
}

const Dialect &Dialect::postgres() {
    static const PostgresDialect d;
    return d;
}
