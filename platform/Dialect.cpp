/*
 * Supplies the SQL text that differs between SQLite and PostgreSQL through two stateless objects,
 * reached by Dialect::sqlite and Dialect::postgres. Most methods only return a statement or a
 * fragment, and an empty string means that the engine has no such step. For inserts of many rows,
 * columnArraysInsertSql writes the statement and columnArrays builds its parameters, using
 * appendElement for each value. The two must be given the same columns in the same order, because
 * values and columns meet by position alone.
 */
#include "platform/Dialect.h"
#include "platform/Db.h"

#include <QLocale>
#include <cmath>

namespace {
// A short name for the shared quoting, so that both dialects write table, column and index names
// as Db does.
QString quoted(const QString &name) { return Db::quoted(name); }

// Writes one quoted element of an array text. Only the quote and the backslash need escaping
// inside it: a"b\c becomes "a\"b\\c", while commas and braces stand as they are. Most texts have
// neither character and are appended in one piece.
void appendQuoted(QString &out, QStringView s) {
    out += QLatin1Char('"');
    if (s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\\'))) {
        for (const QChar c : s) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    } else {
        out += s;
    }
    out += QLatin1Char('"');
}

// One value, fitted to its column, as an element of a PostgreSQL array
// text, written as the driver writes it in a VALUES list, so that the
// server reads the same value from it: texts quoted (the column's input
// reads them), numbers as they are. False for what a VALUES list would
// take otherwise (a fraction an integer column rounds, dates, anything
// unusual).
bool appendElement(QString &out, const Schema::Column &c, const QVariant &v) {
    // Unquoted, this is the array's null. A text that happens to read NULL goes through
    // appendQuoted and stays a text, and an empty text becomes "".
    if (!v.isValid() || v.isNull()) {
        out += QLatin1String("NULL");
        return true;
    }
    const int id = v.metaType().id();
    if (id == QMetaType::QString) {
        // read in place: the many values of a save are not copied
        const QString &s = *static_cast<const QString *>(v.constData());
        // Cut to the column's width here because this path does not go through Schema::fit. The
        // view only shortens what is read, so nothing is copied. A text meant for a column of
        // another type is passed whole.
        appendQuoted(out, c.type == Schema::Type::Text && c.width > 0 ? QStringView(s).left(c.width) : QStringView(s));
        return true;
    }
    // A number or date bound for a text column needs the text form that Schema::fit gives it, so
    // this test comes before the switch on the value's own type.
    if (c.type == Schema::Type::Text) {
        appendQuoted(out, Schema::fit(c, v).toString());
        return true;
    }
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // A bare number is no timestamp, so the caller is told to use the other way.
        if (c.type == Schema::Type::DateTime)
            return false;
        out += QString::number(v.toLongLong());
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Infinity and NaN are left to the VALUES list as well.
        if (!std::isfinite(d) || c.type == Schema::Type::DateTime)
            return false;
        if (c.type == Schema::Type::Integer) {
            // 2.0 passes and is written as 2, while 2.5 returns false. The limit is symmetric, so
            // -2147483648 also returns false although an integer column could hold it; that costs
            // only the slower way. Checking the range first also keeps the cast below defined.
            if (d != std::floor(d) || std::fabs(d) > 2147483647.0)
                return false;
            out += QString::number(qint64(d));
            return true;
        }
        // The shortest form that reads back as the same double, so 0.1 is written as 0.1.
        // QString::number ignores the user's locale, so the decimal sign is a point and cannot be
        // taken for the comma between elements.
        out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    default:
        return false;
    }
}

// The type each array parameter is cast to. It may be wider than the column's own type, so that
// the column itself still rounds or refuses as it takes the value.
QString elementType(const Dialect &d, Schema::Type type) {
    switch (type) {
    case Schema::Type::Integer:
        return d.integerType();
    case Schema::Type::Double:
        return d.doubleType();
    case Schema::Type::Money:
        return QStringLiteral("numeric");   // the column's scale rounds as it takes the value
    case Schema::Type::DateTime:
        return d.dateTimeType();
    case Schema::Type::Text:
        break;
    }
    return QStringLiteral("text");   // the column's width refuses a longer text as it would from VALUES
}

// SQLite runs inside the process, so the forms that save round trips are empty here and rows go
// one at a time. It also checks types loosely, hence dates kept as TEXT.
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
        // The empty text needs its own test, as it contains no character that is not a digit and
        // would pass the GLOB. Without an ELSE the CASE gives NULL. The expression is written
        // three times, so it must not hold a bound parameter.
        return QStringLiteral("(CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' THEN CAST(%1 AS INTEGER) END)").arg(expr);
    }
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
    }
    QString indexExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?");
    }
    QString tableNamesSql() const override { return QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"); }
    QString indexNamesSql() const override { return QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'"); }
    QString primaryKeySql() const override {
        // pk is a column's place in the key counted from 1, and 0 for a column outside it, so this
        // both filters and orders.
        return QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    }
    QString primaryKeyConstraintSql() const override { return QString(); }
    QString dropConstraintSql(const QString &, const QString &) const override { return QString(); }
    // Takes the write lock at once rather than at the first write, which is why lockTableSql has
    // nothing to add.
    QString beginExclusiveSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString lockTableSql(const QString &) const override { return QString(); }
    // PASSIVE moves what it can without waiting for other readers or writers.
    QString settleLogSql() const override { return QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"); }
    QString anyOfJsonTexts(const QString &expr) const override {
        return QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(expr);
    }
    QString writesInOneSql(const QStringList &) const override { return QString(); }
    QString expressionIndexSql(const QString &index, const QString &table, const QString &expr) const override {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ((%3))").arg(quoted(index), quoted(table), expr);
    }
    int batchParameters() const override { return 1; }
    // Goes together with the 0 rows and the empty list below: the array form is not offered here.
    QString columnArraysInsertSql(const QString &, const std::vector<Schema::Column> &) const override { return QString(); }
    int columnArrayRows() const override { return 0; }
    QVariantList columnArrays(const std::vector<Schema::Column> &, const std::vector<QVariantList> &, size_t,
                              size_t) const override {
        return {};
    }
};

// A server engine: statements that carry more work at once save round trips, and names are looked
// up in the current schema only, so that a table of the same name in another schema is not found.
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
        // BIGINT because a text of digits such as 9999999999 does not fit an integer. The CASE
        // keeps the cast away from other texts, which would make it fail. The expression is
        // written twice.
        return QStringLiteral("(CASE WHEN %1 ~ '^[0-9]+$' THEN CAST(%1 AS BIGINT) END)").arg(expr);
    }
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema=current_schema() AND table_name=?");
    }
    QString indexExistsSql() const override {
        return QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname=current_schema() AND indexname=?");
    }
    QString tableNamesSql() const override {
        return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema=current_schema()");
    }
    QString indexNamesSql() const override {
        return QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname=current_schema()");
    }
    QString primaryKeySql() const override {
        // indkey lists the key's columns by number in key order, and WITH ORDINALITY keeps that
        // order through the joins. A key on (b, a), where a is column 1 and b is column 2, is
        // stored as 2 1 and gives b, then a.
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
    // A plain BEGIN locks nothing, so the lockTableSql statement must follow within the same
    // transaction.
    QString beginExclusiveSql() const override { return QStringLiteral("BEGIN"); }
    QString settleLogSql() const override { return QString(); }
    QString lockTableSql(const QString &table) const override {
        // This mode stops other writers until the transaction ends but still lets plain reads
        // through.
        return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(quoted(table));
    }
    // as an array, the index serves it before the table has statistics
    QString anyOfJsonTexts(const QString &expr) const override {
        return QStringLiteral("%1 = ANY (ARRAY(SELECT json_array_elements_text(CAST(? AS json))))").arg(expr);
    }
    // each but the last in a WITH clause: they all run, once, on one snapshot
    QString writesInOneSql(const QStringList &writes) const override {
        // One write has nothing to be joined with, and none would leave no main statement.
        if (writes.size() < 2)
            return QString();
        QStringList clauses;
        // Writes A, B and C give "WITH w0 AS (A), w1 AS (B) C". The number is filled in before the
        // statement, so percent signs in the statement are not searched again. Since no write sees
        // what the others changed, none may depend on another's rows.
        for (qsizetype i = 0; i + 1 < writes.size(); ++i)
            clauses << QStringLiteral("w%1 AS (%2)").arg(i).arg(writes[i]);
        return QStringLiteral("WITH ") + clauses.join(QStringLiteral(", ")) + QLatin1Char(' ') + writes.back();
    }
    QString expressionIndexSql(const QString &index, const QString &table, const QString &expr) const override {
        return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 ((%3))").arg(quoted(index), quoted(table), expr);
    }
    // Parameters, not rows: a table of 10 columns gets 400 rows in one statement.
    int batchParameters() const override { return 4000; }
    // For columns a (integer) and b (text) of table t the statement ends in unnest(CAST(? AS
    // integer[]),CAST(? AS text[])). unnest walks the arrays side by side, so the first elements
    // of all of them form the first row, and SELECT * feeds the named columns by position.
    QString columnArraysInsertSql(const QString &table, const std::vector<Schema::Column> &columns) const override {
        QStringList names, arrays;
        for (const Schema::Column &c : columns) {
            names << quoted(c.name);
            arrays << QStringLiteral("CAST(? AS %1[])").arg(elementType(*this, c.type));
        }
        return QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
            .arg(quoted(table), names.join(QLatin1Char(',')), arrays.join(QLatin1Char(',')));
    }
    int columnArrayRows() const override { return 5000; }
    // Turns rows into one array text a column: an integer column with the values 1, null and 3
    // becomes {1,NULL,3}. from and to must lie within rows.
    QVariantList columnArrays(const std::vector<Schema::Column> &columns, const std::vector<QVariantList> &rows,
                              size_t from, size_t to) const override {
        QVariantList out;
        out.reserve(qsizetype(columns.size()));
        for (size_t c = 0; c < columns.size(); ++c) {
            QString array;
            // About 8 characters a value, only an estimate to save growing the text.
            array.reserve(qsizetype((to - from) * 8 + 2));
            array += QLatin1Char('{');
            for (size_t r = from; r < to; ++r) {
                if (r > from)
                    array += QLatin1Char(',');
                const QVariantList &row = rows[r];
                // A row shorter than the column list gives null for the rest, which keeps the
                // arrays equally long. One value that does not fit gives up the whole range, since
                // a statement cannot mix the two forms.
                if (!appendElement(array, columns[c], qsizetype(c) < row.size() ? row[qsizetype(c)] : QVariant()))
                    return {};
            }
            array += QLatin1Char('}');
            out << array;
        }
        return out;
    }
};
}  // namespace

// Built at the first call and kept until the program ends, so callers may hold the reference. With
// no state inside, connections can share it.
const Dialect &Dialect::sqlite() {
    static const SqliteDialect d;
    return d;
}

const Dialect &Dialect::postgres() {
    static const PostgresDialect d;
    return d;
}
