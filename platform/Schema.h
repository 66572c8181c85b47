#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

class Db;
class Dialect;

// Every table of the two databases, defined once: DDL, cutting texts to
// their widths, copy and archive all read these definitions.
namespace Schema {

enum class Type { Text, Integer, Double, Money, DateTime };

struct Column {
    QString name;
    Type type = Type::Text;
    int width = 0;          // Text: width in characters (0 = unbounded)
    bool notNull = false;
};

enum class Database { Master, Data };

struct Table {
    QString name;
    Database database = Database::Data;
    std::vector<Column> columns;     // in table order
    QStringList primaryKey;          // column names; empty = no key
    QString primaryKeyName;          // constraint name, e.g. "PK_見積金額"; empty = "PK_" + name
};

const std::vector<Table> &tables();
const Table &table(const QString &name);          // throws QrtError when unknown
const Column &column(const QString &table, const QString &column);  // throws when unknown

// The value as stored: texts cut to the column's width in characters;
// Null and Empty stay Null.
QVariant fit(const Column &c, const QVariant &value);

// Inserts one row: the named columns (others take their defaults), each
// value fitted to its column.
void insert(Db &db, const QString &table, const QVariantMap &values);
// Inserts many rows in a few statements of many rows each (one round trip
// a statement, not one a row): every column of the table, those a row does
// not name Null, each value fitted to its column. Steps Busy as it goes.
void insertMany(Db &db, const QString &table, const std::vector<QVariantMap> &rows);
// The same with each row's values in the order of the table's columns;
// `fitted`: every value is already as fit() makes it, and is bound as it is.
void insertRows(Db &db, const QString &table, const std::vector<QVariantList> &rows, bool fitted = false);

// Creates every missing table of the given database and seeds the fixed
// masters when they are empty.
void createMissing(Db &db, Database which);

// The primary key the database actually has (column names in key order).
QStringList actualPrimaryKey(Db &db, const QString &table);
// Re-creates the table's key as defined when the database has another one,
// in one transaction; returns false (leaving the table as it was) when the
// database refuses, e.g. because of duplicate keys.
bool ensurePrimaryKey(Db &db, const QString &table);

// ---- the construction number ----
// The column holding a table's construction number ("工事ＮＯ" or "工事NO",
// one spelling a table); empty when the table has none.
QString kojiNoColumn(const QString &table);

// "The same construction number": a project's rows are found by their
// number with blanks at either end ignored, on both sides, so "A1 " as
// stored and "A1" as typed are one project. Every statement that finds a
// project's rows by number takes its condition from here: the condition is
// the very expression that the index on the trimmed number holds, so the
// lookup uses that index.
struct Condition {
    QString sql;      // e.g. TRIM("工事ＮＯ") = ?  (one placeholder)
    QVariant value;   // the number to bind to it
};
Condition sameKojiNo(const QString &table, const QString &kojiNo);
// "One of these construction numbers", on the same index: the numbers go
// in as one bound parameter, so the statement stays one whatever their
// count.
Condition anyKojiNo(const Dialect &dialect, const QString &table, const QStringList &kojiNos);

// Creates the index on the trimmed construction number of every existing
// project-database table that has the column, where it is missing. Only
// speed depends on it: a database that refuses (read-only, busy) is left
// as it is and the next upkeep tries again.
void ensureKojiNoIndexes(Db &db);

// Column type text in the engine's dialect (DDL).
QString ddlType(const Column &c, const Dialect &dialect);

// Rows seeded into an empty master: one QVariantList per row, in column order.
struct Seed {
    QString table;
    std::vector<QVariantList> rows;
};
const std::vector<Seed> &seeds();

}  // namespace Schema
