#pragma once
#include "platform/Db.h"
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

// The structure figures the record sheets and their reports read without the
// quantity summary: the overview report's sums of the whole building and the
// 20 ratio columns of 工事概要 (written by the summary, copied by the
// templates). The quantities' aggregation builds on this.

// A figure without a value (an empty cell) is std::nullopt.
using Num = std::optional<double>;

namespace StructureRows {
// Reads the project's rows of `table`: SELECT `select` FROM table WHERE <the
// same construction number> `rest` (which may add conditions with `more`).
Db::Rows projectRows(Db &db, const char *table, const QString &select, const QString &rest, const QString &kojiNo,
                     const QVariantList &more = {});
// A stored figure: Null (or no number) is empty.
Num num(const QVariant &v);
}  // namespace StructureRows

// The 20 structure ratios of 工事概要 in table order ({全, 基礎, 地下, 地上} ×
// {コン床, 型枠床, 鉄筋床, 型枠コン, 鉄筋コン}).
const QStringList &structureRatioColumns();

// Sums of the whole building for the overview report: 数量 per RC material
// code 1 to 4 (index 1 to 4) and the steel and bolt weights in t; empty when
// the project has no such rows.
struct StructureSums {
    std::array<Num, 5> rc;
    Num steelT, boltT;
};
StructureSums Sum_Structure(Db &data, const QString &kojiNo);
