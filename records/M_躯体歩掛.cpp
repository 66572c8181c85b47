/*
 * Turns floor areas and rates into concrete, formwork and reinforcement quantities, and stores a
 * set of areas and rates as one template row. The calculations work on the texts of a
 * BukakeFigures and need no database: an area change refreshes its group, a rate change one row,
 * and a full pass runs areas first, then rates. Saving checks the number and then inserts or
 * updates within one transaction; reading returns the same fields. Calculation and storage share
 * one index order, in which group * 5 + row also selects the structure-ratio column.
 */
#include "records/M_躯体歩掛.h"
#include "core/M_新規作成.h"
#include "core/M_物件一覧.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"
#include "records/StructureSums.h"
#include "records/M_概算一覧.h"

#include <algorithm>
#include <cmath>

namespace {
const QString Table = QStringLiteral("工事概要");
const QString Kubun = QStringLiteral("データ区分");
// a template number refused inside the save
constexpr long Refused = 5;

bool number(const QString &text, double *v) { return NumberText::parse(text, v); }

// A quantity as its cell keeps it: two decimals.
QString quantity(double v) { return QString::number(std::round(v * 100.0) / 100.0, 'g', 15); }

// Text that does not parse becomes 0, so a blank cell is written as 0 and not as Null.
double storedNumber(const QString &text) {
    double v = 0;
    return number(text, &v) ? v : 0.0;
}

// Counts are rounded to whole numbers, halves away from zero: 2.5 is stored as 3.
qlonglong storedCount(const QVariant &v) { return qlonglong(std::llround(storedNumber(vText(v)))); }

const char *const AreaColumns[5] = {"建築面積", "法廷延床面積", "基礎延床面積", "地下延床面積", "地上延床面積"};
}  // namespace

namespace Bukake {
// Integer division picks the group: row 7 gives (7 - 2) / 5 = 1, and row 21, the last, gives 3.
int groupOfRateRow(int row) {
    return row >= FirstRateRow && row <= LastRateRow ? (row - FirstRateRow) / Rows : -1;
}
int groupOfAreaRow(int row) {
    return row >= FirstAreaRow && row < FirstAreaRow + Groups ? row - FirstAreaRow : -1;
}
}  // namespace Bukake

void Bukake_AreaLeft(BukakeFigures &f, int group) {
    double area = 0;
    if (group < 0 || group >= Bukake::Groups || !number(f.areas[size_t(group)], &area))
        return;
    const size_t b = size_t(group) * Bukake::Rows;
    for (size_t k = 0; k < 3; ++k) {
        double rate = 0;
        if (!number(f.rates[b + k], &rate))
            continue;
        // With area 200 and rates 0.5, 4 and 100 the quantities become 100, 800 and 200 * 100 /
        // 1000 = 20.
        f.quantities[b + k] = quantity(k == 2 ? area * rate / 1000.0 : area * rate);
        // the per-concrete rows go along only with the concrete and formwork rows
        double concrete = 0, perConcrete = 0;
        // k = 0 refreshes offset 3 of the group and k = 1 offset 4, both from the rounded concrete
        // text at b. If the concrete rate was no number, k = 1 works from the concrete quantity
        // that was already there.
        if (k == 2 || !number(f.quantities[b], &concrete) || !number(f.rates[b + 3 + k], &perConcrete))
            continue;
        f.quantities[b + 3 + k] = quantity(k == 0 ? concrete * perConcrete : concrete * perConcrete / 1000.0);
    }
}

void Bukake_RateLeft(BukakeFigures &f, int index) {
    if (index < 0 || index >= Bukake::Groups * Bukake::Rows)
        return;
    const size_t i = size_t(index), b = i / Bukake::Rows * Bukake::Rows, k = i % Bukake::Rows;
    double rate = 0, base = 0;
    if (!number(f.rates[i], &rate))
        return;
    // Index 7 is k = 2 of group 1 and takes that group's area; index 8 is k = 3 and takes the
    // concrete quantity at index 5.
    const QString &baseText = k < 3 ? f.areas[i / Bukake::Rows] : f.quantities[b];
    if (!number(baseText, &base) || base == 0)
        return;
    const double q = base * rate;
    f.quantities[i] = quantity(k == 2 || k == 4 ? q / 1000.0 : q);
}

void Bukake_Recompute(BukakeFigures &f) {
    // The area pass also covers an area of 0, setting quantities to 0 where the rate pass would
    // skip them. In the second pass ascending indexes refresh a group's concrete before the two
    // rows that depend on it.
    for (int g = 0; g < Bukake::Groups; ++g)
        Bukake_AreaLeft(f, g);
    for (int i = 0; i < Bukake::Groups * Bukake::Rows; ++i)
        Bukake_RateLeft(f, i);
}

QString Bukake_CheckNo(Db &data, const QString &no) {
    const QString t = no.trimmed();
    if (!isValidKojiNo(t))
        return QStringLiteral("工事NOは半角英数字12文字以内で入力して下さい。");
    if (const QString refusal = Chk_ReservedKojiNo(t); !refusal.isEmpty())
        return refusal;
    if (projectRegistered(data, t))
        return kojiNoExistsText(t);
    return QString();
}

bool Bukake_Exists(Db &data, const QString &no) {
    const Schema::Condition c = templateRows(Table, no.trimmed());
    return data.scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要" WHERE %1)").arg(c.sql), {c.value}).toInt() > 0;
}

QVariantMap Bukake_HeaderValues(const BukakeTemplate &t, const QString &today, size_t areas) {
    QVariantMap values{{QStringLiteral("工事名称"), t.name}, {QStringLiteral("建設地"), t.site},
                       {QStringLiteral("用途"), t.use}, {QStringLiteral("構造"), t.structure},
                       {QStringLiteral("階数Ｕ"), storedCount(t.kaisuU)}, {QStringLiteral("階数Ｏ"), storedCount(t.kaisuO)},
                       {QStringLiteral("階数ＰＨ"), storedCount(t.kaisuPH)}, {QStringLiteral("見積日付"), today}};
    // A count of 2 puts only the first two areas in the map; a count above the array's size is cut
    // to that size.
    for (size_t i = 0; i < std::min(areas, t.areas.size()); ++i)
        values.insert(QString::fromUtf8(AreaColumns[i]), storedNumber(t.areas[i]));
    return values;
}

void Bukake_Save(Db &data, const BukakeTemplate &t, const QString &today) {
    const QString no = t.no.trimmed();
    QVariantMap values = Bukake_HeaderValues(t, today, t.areas.size());
    const QStringList &ratios = structureRatioColumns();
    for (size_t i = 0; i < t.rates.size(); ++i)
        values.insert(ratios.at(qsizetype(i)), storedNumber(t.rates[i]));

    Transaction tx(data);
    if (const QString refusal = Bukake_CheckNo(data, no); !refusal.isEmpty())
        throw QrtError(Refused, refusal);
    // The number and 区分 are set only on insert, since an update finds its row by them.
    if (!Bukake_Exists(data, no)) {
        values.insert(QStringLiteral("工事ＮＯ"), no);
        values.insert(Kubun, QStringLiteral("1"));
        Schema::insert(data, Table, values);
    } else {
        QStringList sets;
        QVariantList params;
        // Names and values are gathered in one loop so that each ? meets its own value; the WHERE
        // value is appended last because its placeholder comes last.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            sets << Db::quoted(it.key()) + QStringLiteral(" = ?");
            params << Schema::fit(Schema::column(Table, it.key()), it.value());
        }
        const Schema::Condition c = templateRows(Table, no);
        params << c.value;
        data.exec(QStringLiteral(R"(UPDATE "工事概要" SET %1 WHERE %2)").arg(sets.join(QStringLiteral(", ")), c.sql), params);
    }
    tx.commit();
}

std::optional<BukakeTemplate> Bukake_Read(Db &data, const QString &no) {
    const Schema::Condition c = templateRows(Table, no.trimmed());
    Db::Rows r = data.query(QStringLiteral(R"(SELECT * FROM "工事概要" WHERE %1)").arg(c.sql), {c.value});
    if (!r.next())
        return std::nullopt;
    BukakeTemplate t;
    t.no = vText(r.value(QStringLiteral("工事ＮＯ"))).trimmed();
    t.name = vText(r.value(QStringLiteral("工事名称")));
    t.site = vText(r.value(QStringLiteral("建設地")));
    t.use = vText(r.value(QStringLiteral("用途")));
    t.structure = vText(r.value(QStringLiteral("構造")));
    t.kaisuU = r.value(QStringLiteral("階数Ｕ"));
    t.kaisuO = r.value(QStringLiteral("階数Ｏ"));
    t.kaisuPH = r.value(QStringLiteral("階数ＰＨ"));
    for (size_t i = 0; i < t.areas.size(); ++i)
        t.areas[i] = listNumberText(r.value(QString::fromUtf8(AreaColumns[i])));
    const QStringList &ratios = structureRatioColumns();
    for (size_t i = 0; i < t.rates.size(); ++i) {
        const QString v = listNumberText(r.value(ratios.at(qsizetype(i))));
        // With "0" a recompute sets the quantity to 0 when its base is not 0; an empty rate would
        // leave the old quantity standing.
        t.rates[i] = v.isEmpty() ? QStringLiteral("0") : v;
    }
    return t;
}
