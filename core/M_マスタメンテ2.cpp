/*
 * Maintains the amount-item tree, which is stored as a flat ordered list whose levels give it its
 * shape. The checks made on a row and the save share one parent search, so a level accepted by
 * checkLevel gets the same parent when saved. saveTree first settles IDs and parents in memory,
 * then brings the project amounts into line and last rewrites the master. Row numbers count from
 * 1, while the lists behind them are indexed from 0.
 */
#include "core/M_マスタメンテ2.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QSet>
#include <algorithm>

namespace {
// A level as the parent search reads it: empty or no number counts 0.
int levelOf(const QStringList &levels, int row) { return levels.value(row - 1).trimmed().toInt(); }

// Unlike levelOf, this tells a blank or non-numeric text (false) from a real 0.
bool readLevel(const QString &text, int *n) {
    bool ok = false;
    *n = text.trimmed().toInt(&ok);
    return ok;
}

// The nearest row above with a level one less; 0 when none.
int parentRow(const QStringList &levels, int row, int level) {
    // With levels 1, 2, 3, 2, row 4 looks for level 1: it passes rows 3 and 2 and returns row 1.
    for (int r = row - 1; r >= 1; --r)
        if (levelOf(levels, r) == level - 1)
            return r;
    return 0;
}

// A text that is no number becomes 0, which assignIds treats as having no ID.
int idOf(const QString &text) {
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// One placeholder for each ID, so that the values are bound: three IDs give "?,?,?". An empty list
// would leave "IN ()", which is why projectAmountCount returns early for it.
QString amountIdList(const QList<int> &ids) {
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}
}  // namespace

std::vector<TreeRow> readTree(Db &master) {
    std::vector<TreeRow> rows;
    Db::Rows r = master.query(QStringLiteral(
        R"(SELECT "合計区分", "親ID", "名称", "ID" FROM "工事金額名称ﾏｽﾀ" ORDER BY "番号")"));
    while (r.next())
        rows.push_back({vText(r.value(0)), vText(r.value(1)), vText(r.value(2)), vText(r.value(3))});
    return rows;
}

LevelCheck checkLevel(const QStringList &levels, int row) {
    LevelCheck c;
    const QString text = levels.value(row - 1);
    int n = 0;
    // A blank or non-numeric level is not refused; the result stays None, with no parent and no
    // message.
    if (text.trimmed().isEmpty() || !readLevel(text, &n))
        return c;
    if (n <= 0) {
        c.result = LevelCheck::Result::Refused;
        c.message = QStringLiteral("階層 ０ は無効です。1 以上をセットして下さい");
        return c;
    }
    c.result = LevelCheck::Result::Parent;
    if (n == 1)
        return c;
    // Row 1 has nothing above it, so any level but 1 is refused there.
    c.parent = parentRow(levels, row, n);
    if (c.parent == 0) {
        c.result = LevelCheck::Result::Refused;
        c.message = QStringLiteral("階層") + text + QStringLiteral("は入力できません");
    }
    return c;
}

bool hasChildren(const QStringList &levels, int row) {
    for (int r = row + 1; r <= levels.size(); ++r) {
        const int n = levelOf(levels, r);
        // Levels below 2 are skipped because a top item would search for level 0, which levelOf
        // also reports for blank rows.
        if (n >= 2 && parentRow(levels, r, n) == row)
            return true;
    }
    return false;
}

QStringList assignIds(const QStringList &ids) {
    // The largest ID of the whole column is found before any is given out, so a new ID cannot meet
    // one further down. The texts "3", "", "3", "5" become 3, 6, 7, 5: the blank gets 6 and the
    // second "3" gets 7.
    int largest = 0;
    for (const QString &id : ids)
        largest = std::max(largest, idOf(id));
    QStringList out;
    QSet<int> seen;
    for (const QString &id : ids) {
        int n = idOf(id);
        if (n <= 0 || seen.contains(n))
            n = ++largest;
        seen.insert(n);
        out << QString::number(n);
    }
    return out;
}

int projectAmountCount(Db &data, const QList<int> &ids) {
    if (ids.isEmpty())
        return 0;
    QVariantList params;
    for (int id : ids)
        params << id;
    return data.scalar(QStringLiteral(R"(SELECT count(*) FROM "見積金額" WHERE "データ区分" = '0' AND "ID" IN (%1))")
                           .arg(amountIdList(ids)),
                       params)
        .toInt();
}

std::vector<TreeRow> saveTree(Db &master, Db &data, const std::vector<TreeRow> &rows, const QList<int> &removedIds) {
    QStringList levels, oldIds;
    for (const TreeRow &r : rows) {
        levels << r.level;
        oldIds << r.id;
    }
    const QStringList ids = assignIds(oldIds);
    std::vector<TreeRow> saved;
    QSet<int> kept;
    for (size_t i = 0; i < rows.size(); ++i) {
        TreeRow r = rows[i];
        const int row = int(i) + 1;
        int n = 0;
        if (readLevel(r.level, &n)) {
            // A row whose level is not a number, is below 1 or finds no parent keeps the parent
            // text it came with.
            if (n == 1)
                r.parent = QStringLiteral("0");
            else if (const int p = n >= 2 ? parentRow(levels, row, n) : 0)
                r.parent = QString::number(p);
        }
        r.id = ids[int(i)];
        // only a row that carried its ID keeps that item's amounts; a new
        // row given a freed ID starts without them
        if (idOf(oldIds[int(i)]) == r.id.toInt())
            kept.insert(r.id.toInt());
        saved.push_back(r);
    }

    Transaction txData(data);
    // A removed ID may still be carried by another row, such as a copy of the removed one; its
    // amounts then stay.
    for (int id : removedIds)
        if (!kept.contains(id))
            data.exec(QStringLiteral(R"(DELETE FROM "見積金額" WHERE "ID" = ? AND "データ区分" = '0')"), {id});
    // Must run after the deletes. If the item with the largest ID, 8, is removed and a new row
    // gets 8 again, the old amounts have to be gone before NOT EXISTS looks; otherwise nothing
    // would be inserted and the delete would then take the old rows too.
    for (size_t i = 0; i < saved.size(); ++i) {
        if (idOf(oldIds[int(i)]) == saved[i].id.toInt())
            continue;
        // a new item: an amount row in every project that has none of it
        const int id = saved[i].id.toInt();
        data.exec(QStringLiteral(
                      R"(INSERT INTO "見積金額" ("工事ＮＯ", "データ区分", "ＮＯ１", "ID") )"
                      R"(SELECT k."工事ＮＯ", '0', CAST(? AS INTEGER), CAST(? AS INTEGER) FROM "工事概要" k WHERE k."データ区分" = '0' )"
                      R"(AND NOT EXISTS (SELECT 1 FROM "見積金額" m WHERE m."工事ＮＯ" = k."工事ＮＯ" AND m."ID" = ? AND m."データ区分" = '0'))"),
                  {int(i) + 1, id, id});
    }

    Transaction txMaster(master);
    master.exec(QStringLiteral(R"(DELETE FROM "工事金額名称ﾏｽﾀ")"));
    for (size_t i = 0; i < saved.size(); ++i) {
        const TreeRow &r = saved[i];
        int n = 0;
        // A level that is no number is stored as a top item, level 1 with parent 0, while the
        // returned row keeps its text.
        const bool numeric = readLevel(r.level, &n);
        Schema::insert(master, QStringLiteral("工事金額名称ﾏｽﾀ"),
                       {{QStringLiteral("番号"), int(i) + 1},
                        {QStringLiteral("合計区分"), numeric ? n : 1},
                        {QStringLiteral("親ID"), numeric ? r.parent.trimmed().toInt() : 0},
                        {QStringLiteral("名称"), r.name},
                        {QStringLiteral("ID"), r.id.toInt()}});
    }
    txData.commit();
    txMaster.commit();
    return saved;
}
