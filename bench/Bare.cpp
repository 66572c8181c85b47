/*
 * Reads, inserts and deletes rows with plain statements, as a yardstick for benchmarks. Reading
 * and deleting share the schema's condition on the project number. Rows read here can be given to
 * insertRows as long as the table's column order is the schema's, since values are matched by
 * position.
 */
#include "Bare.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/Schema.h"

#include <algorithm>
#include <memory>

namespace Bare {

std::vector<QVariantList> projectRows(Db &db, const QString &table, const QString &kojiNo) {
    const Schema::Condition same = Schema::sameKojiNo(table, kojiNo);
    std::vector<QVariantList> out;
    Db::Rows r = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value});
    const int n = r.fieldCount();
    while (r.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << r.value(i);
        out.push_back(std::move(row));
    }
    return out;
}

void insertRows(Db &db, const QString &table, const std::vector<QVariantList> &rows) {
    const Schema::Table &t = Schema::table(table);
    const Dialect &dialect = db.dialect();
    // Zero means the engine takes no column arrays, and the row-by-row form below is used.
    const size_t per = size_t(dialect.columnArrayRows());
    if (per > 0) {
        const std::unique_ptr<Db::Prepared> st = db.prepare(dialect.columnArraysInsertSql(table, t.columns));
        // With 2500 rows and 1000 a statement the ranges are 0 to 1000, 1000 to 2000 and 2000 to
        // 2500; without rows nothing runs.
        for (size_t from = 0; from < rows.size(); from += per)
            st->exec(dialect.columnArrays(t.columns, rows, from, std::min(rows.size(), from + per)));
        return;
    }
    QStringList names;
    for (const Schema::Column &c : t.columns)
        names << Db::quoted(c.name);
    // Three columns give "?,?,?".
    const QString marks = QStringLiteral("?,").repeated(int(t.columns.size()) - 1) + QLatin1Char('?');
    const std::unique_ptr<Db::Prepared> st = db.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Db::quoted(table), names.join(QLatin1Char(',')), marks));
    for (const QVariantList &row : rows)
        st->exec(row);
}

void deleteRows(Db &db, const QString &table, const QString &kojiNo) {
    const Schema::Condition same = Schema::sameKojiNo(table, kojiNo);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value});
}

}  // namespace Bare
