#pragma once
#include "platform/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// Everything that differs between the two engines, in one place: the data
// layer, the schema and the modules ask the connection's dialect for the
// text to write, never which engine runs.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual QString name() const = 0;   // as error texts name the engine

    // Column types (DDL). A text width of 0 means no limit.
    virtual QString textType(int width) const = 0;
    virtual QString integerType() const = 0;
    virtual QString doubleType() const = 0;
    virtual QString moneyType() const = 0;      // four fixed decimals
    virtual QString dateTimeType() const = 0;

    // `column LIKE ?` without regard to case, as the old server compared.
    virtual QString likeCaseless() const = 0;
    // A text of digits (trimmed) as a number; anything else NULL.
    virtual QString digitsAsNumber(const QString &expr) const = 0;

    // One bound parameter (the name); a count.
    virtual QString tableExistsSql() const = 0;
    virtual QString indexExistsSql() const = 0;
    // No parameters; the names of every table (index) of the database.
    virtual QString tableNamesSql() const = 0;
    virtual QString indexNamesSql() const = 0;
    // One bound parameter (the table); the key's columns in key order.
    virtual QString primaryKeySql() const = 0;
    // Changing a table's key: the name of its key constraint (one bound
    // parameter, the table) and the statements that drop and add it; an
    // engine that cannot alter a key returns "" and the table is rebuilt.
    virtual QString primaryKeyConstraintSql() const = 0;
    virtual QString dropConstraintSql(const QString &table, const QString &constraint) const = 0;

    // A transaction that no other connection can write beside: the BEGIN
    // statement and the statement that then locks `table` ("" for none).
    virtual QString beginExclusiveSql() const = 0;
    virtual QString lockTableSql(const QString &table) const = 0;

    // After a small write whose undoing must not need room the disk may no
    // longer have (a lock, then its release): the statement that moves the
    // engine's write-ahead log into the database, so that the next write
    // takes the log's room again from its start rather than growing it;
    // "" where the engine keeps no such log beside the database.
    virtual QString settleLogSql() const = 0;

    // `expr` equals one of the texts of one bound parameter that holds them
    // as a JSON array: a list of any length in one statement, in a form
    // that an index on `expr` serves.
    virtual QString anyOfJsonTexts(const QString &expr) const = 0;

    // Writes to different tables as one statement, their bound parameters
    // in the writes' order: a server answers each statement with a round
    // trip. "" where the engine runs them one by one.
    virtual QString writesInOneSql(const QStringList &writes) const = 0;

    // An index on an expression; both engines take it in this form.
    virtual QString expressionIndexSql(const QString &index, const QString &table, const QString &expr) const = 0;

    // How many bound parameters one statement of many rows carries at most
    // (at least one row goes in each): a server answers each statement with
    // a round trip, while SQLite runs one prepared row fastest and looks
    // each parameter up by a linear search (a long list costs the square).
    virtual int batchParameters() const = 0;

    // Many rows in one statement whose bound parameters are one a column,
    // each an array of that column's values: a server parses one array
    // faster than thousands of values. The statement, "" where the engine
    // has no such form, and how many rows one statement carries.
    virtual QString columnArraysInsertSql(const QString &table, const std::vector<Schema::Column> &columns) const = 0;
    virtual int columnArrayRows() const = 0;
    // The parameters of that statement for rows [from, to), each value
    // fitted to its column; empty when a value would not go into its array
    // as a VALUES list takes it (the rows then go that way).
    virtual QVariantList columnArrays(const std::vector<Schema::Column> &columns, const std::vector<QVariantList> &rows,
                                      size_t from, size_t to) const = 0;

    static const Dialect &sqlite();
    static const Dialect &postgres();
};
