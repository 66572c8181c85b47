#pragma once
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// One row of a take-off program's table. Columns are found by name without
// regard to character width or letter case (工事ＮＯ and 工事NO, ﾎﾞｰﾘﾝｸﾞ and
// ボーリング name one column), as the programs' own databases resolve them,
// or by their 0-based position. A Null field is a null QVariant; a
// zero-length text is an empty, non-null QString.
class SourceRow {
public:
    SourceRow() = default;
    SourceRow(QSharedPointer<const QStringList> columns, QVariantList values);

    int count() const { return int(m_values.size()); }
    QString columnName(int index) const;
    bool has(const QString &column) const { return indexOf(column) >= 0; }
    int indexOf(const QString &column) const;
    // Invalid (Empty) QVariant when the row has no such column or position.
    QVariant value(const QString &column) const;
    QVariant value(int index) const;
    // The row keyed by the column names as the source spells them.
    QVariantMap map() const;

private:
    QSharedPointer<const QStringList> m_columns;
    QVariantList m_values;
};

// Where an import reads its rows from: a version-2 file or a take-off
// program's server database. The imports ask only for tables, columns and
// rows, never where they come from. Table names, like column names, are
// matched without regard to width or case. Failures throw QrtError.
class SourceDb {
public:
    virtual ~SourceDb() = default;
    // User tables, as the source spells them.
    virtual QStringList tables() = 0;
    // The table's columns in their stored order; QrtError::NoTable when the
    // source has no such table.
    virtual QStringList columns(const QString &table) = 0;
    // Every row in the source's own order (see each source); QrtError::NoTable
    // when there is no such table.
    virtual QList<SourceRow> rows(const QString &table) = 0;
    // Every row ordered by these columns. A version-2 file has no order
    // but the stored one and returns that.
    virtual QList<SourceRow> rows(const QString &table, const QStringList &orderBy) {
        Q_UNUSED(orderBy);
        return rows(table);
    }

    // What a column holds as the source's own definition gives it.
    enum class Stored { Text, Number, Bool, Other };
    // The stored kind of each column of `table`, in the order of columns();
    // empty where the source's definitions need no check (a server's).
    virtual QList<Stored> storedKinds(const QString &table) {
        Q_UNUSED(table);
        return {};
    }

    bool hasTable(const QString &table);
    bool hasColumn(const QString &table, const QString &column);

    // The form two names share when they differ only in width or case:
    // full-width letters, digits and signs and the ideographic space become
    // ASCII, half-width katakana become full-width (ﾎﾞ → ボ); nothing else
    // changes (① and ㎡ stay as they are).
    static QString nameKey(const QString &name);

protected:
    // The stored name of `table` among tables(), or "" when there is none.
    QString findTable(const QString &table);
};
