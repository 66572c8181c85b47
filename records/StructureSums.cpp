/*
 * Reads structure figures by construction number and supplies the ratio column names in a fixed
 * order. Sum_Structure runs two grouped queries through projectRows and passes each sum through
 * num, so a missing figure stays empty and does not turn into 0.
 */
#include "records/StructureSums.h"
#include "platform/Schema.h"

namespace StructureRows {

Db::Rows projectRows(Db &db, const char *table, const QString &select, const QString &rest, const QString &kojiNo,
                     const QVariantList &more) {
    const Schema::Condition c = Schema::sameKojiNo(QString::fromUtf8(table), kojiNo);
    // The construction number is bound first because its condition precedes `rest`, whose
    // placeholders take `more` in order.
    QVariantList params{c.value};
    params += more;
    return db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4").arg(select, Db::quoted(QString::fromUtf8(table)), c.sql, rest),
                    params);
}

Num num(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? Num(d) : std::nullopt;
}

}  // namespace StructureRows

using StructureRows::num;
using StructureRows::projectRows;

const QStringList &structureRatioColumns() {
    // Built once, on first use. The position is part * 5 + ratio, so index 7 is 基礎鉄筋床; callers
    // pair values by position, and reordering would shift them into other columns.
    static const QStringList cols = [] {
        QStringList l;
        for (const char *part : {"全", "基礎", "地下", "地上"})
            for (const char *ratio : {"コン床", "型枠床", "鉄筋床", "型枠コン", "鉄筋コン"})
                l << QString::fromUtf8(part) + QString::fromUtf8(ratio);
        return l;
    }();
    return cols;
}

StructureSums Sum_Structure(Db &data, const QString &kojiNo) {
    StructureSums s;
    Db::Rows r = projectRows(data, "RC階部位材料別", QStringLiteral(R"("部材コード", SUM("数量"))"),
                             QStringLiteral(R"( GROUP BY "部材コード" ORDER BY "部材コード")"), kojiNo);
    while (r.next()) {
        const int material = r.value(0).toInt();
        // Index 0 of rc stays empty, and a code outside 1 to 4 is skipped before it can index the
        // array.
        if (!r.value(0).isNull() && material >= 1 && material <= 4)
            s.rc[size_t(material)] = num(r.value(1));
    }
    Db::Rows t = projectRows(data, "鉄骨階別部位別", QStringLiteral(R"("部材コード", SUM("重量"))"),
                             QStringLiteral(R"( AND "部材コード" IN (1, 2) GROUP BY "部材コード")"), kojiNo);
    while (t.next()) {
        // The query admits only codes 1 and 2, so anything but 1 is the bolts. A weight of 12500
        // becomes 12.5.
        const Num w = num(t.value(1));
        (t.value(0).toInt() == 1 ? s.steelT : s.boltT) = w ? Num(*w / 1000) : std::nullopt;
    }
    return s;
}
