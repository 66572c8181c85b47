#include "core/M_物件一覧.h"
#include "platform/BlockWork.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QHash>
#include <QStringBuilder>
#include <algorithm>
#include <cmath>
#include <future>

QString listNumberText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString().trimmed();
    // a whole number below 15 digits reads the same either way; the
    // integer form costs a tenth (floors, counts)
    if (std::abs(d) < 1e15 && d == std::trunc(d))
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString floorText(const QVariant &u, const QVariant &o, const QVariant &ph) {
    return QLatin1Char('B') % listNumberText(u) % QLatin1Char('-') % listNumberText(o) % QLatin1String("-P") % listNumberText(ph);
}

QString dateText(const QVariant &v) {
    const QString s = vText(v);
    if (s.isEmpty())
        return QString();
    const QStringView d(s);
    return d.mid(0, 4) % QLatin1Char('/') % d.mid(4, 2) % QLatin1Char('/') % d.mid(6, 2);
}

namespace {
// The condition that keeps one project's rows ("AND …" and its parameter),
// or nothing when `only` is null (every project).
struct OnlyProject {
    QString sql;
    QVariantList params;
};
OnlyProject onlyProject(const QString &table, const QString &only) {
    if (only.isNull())
        return {};
    const Schema::Condition same = Schema::sameKojiNo(table, only);
    return {QStringLiteral("AND ") + same.sql + QLatin1Char(' '), {same.value}};
}

// Top-level amount totals as read: construction number and total, a pair a
// group.
// `only`: one project's, else every project's.
std::vector<QVariant> readTotals(Db &db, const QString &only = QString()) {
    std::vector<QVariant> pairs;
    const OnlyProject one = onlyProject(QStringLiteral("見積金額"), only);
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", SUM("見積金額") FROM "見積金額" WHERE "データ区分" = '0' AND "ＮＯ２" = '1' %1)"
        R"(GROUP BY "工事ＮＯ", "データ区分")").arg(one.sql), one.params);
    while (r.next()) {
        pairs.push_back(r.value(0));
        pairs.push_back(r.value(1));
    }
    return pairs;
}

QHash<QString, double> totalsByNumber(const std::vector<QVariant> &pairs) {
    QHash<QString, double> totals;
    totals.reserve(qsizetype(pairs.size() / 2));
    for (size_t at = 0; at < pairs.size(); at += 2) {
        const qsizetype before = totals.size();
        double &total = totals[vText(pairs[at]).trimmed()];
        if (totals.size() != before)
            total = pairs[at + 1].toDouble();
    }
    return totals;
}
}  // namespace

QHash<QString, double> amountTotals(Db &db) { return totalsByNumber(readTotals(db)); }

namespace {
// A floor count as a key part: 0 for Null, 1 + the count for a whole count
// below 2^20, -1 for anything else.
qint64 floorKey(const QVariant &v) {
    if (isVNull(v))
        return 0;
    bool ok = false;
    const qlonglong n = v.typeId() == QMetaType::QString ? -1 : v.toLongLong(&ok);
    return ok && n >= 0 && n < (1 << 20) && v.toDouble() == double(n) ? n + 1 : -1;
}

// The list's texts of rows read as they came (12 values a row).
std::vector<QString> formatRows(const std::vector<QVariant> &values, const QHash<QString, double> &totals) {
    std::vector<QString> texts;
    texts.reserve(values.size());
    // a list holds few distinct floor counts: each is written once
    QHash<quint64, QString> floors;
    for (size_t at = 0; at < values.size(); at += ProjectList::Columns) {
        const QVariant *v = values.data() + at;
        const QString no = vText(v[0]).trimmed();
        texts.push_back(QStringLiteral("0"));   // 除外: not ticked
        texts.push_back(no);
        for (int i = 1; i <= 6; ++i)
            texts.push_back(vText(v[i]).trimmed());
        const QVariant &u = v[7], &o = v[8], &ph = v[9];
        const qint64 ku = floorKey(u), ko = floorKey(o), kph = floorKey(ph);
        if (ku < 0 || ko < 0 || kph < 0) {
            texts.push_back(floorText(u, o, ph));
        } else {
            QString &f = floors[quint64(ku) << 42 | quint64(ko) << 21 | quint64(kph)];
            if (f.isNull())
                f = floorText(u, o, ph);
            texts.push_back(f);
        }
        const QVariant &areaV = v[10];
        texts.push_back(listNumberText(areaV));
        QString perM2;
        const double area = areaV.toDouble();
        if (!totals.isEmpty() && !isVNull(areaV) && areaV.isValid() && area != 0.0) {
            const auto it = totals.constFind(no);
            if (it != totals.constEnd())
                perM2 = listNumberText(*it / area);
        }
        texts.push_back(std::move(perM2));
        texts.push_back(dateText(v[11]));
    }
    return texts;
}
}  // namespace

ProjectList readProjectList(Db &db, const QString &only, int spareRows) {
    ProjectList out;
    const OnlyProject one = onlyProject(QStringLiteral("工事概要"), only);
    const QString rows = QStringLiteral(
        R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", "階数ＰＨ", )"
        R"("法廷延床面積", "見積日付" FROM "工事概要" WHERE "データ区分" = '0' %1ORDER BY "工事ＮＯ")").arg(one.sql);
    if (!only.isNull()) {
        // one project's row: no other thread is worth its start
        const QHash<QString, double> totals = totalsByNumber(readTotals(db, only));
        std::vector<QVariant> values;
        Db::Rows r = db.query(rows, one.params);
        while (r.next())
            for (int i = 0; i < ProjectList::Columns; ++i)
                values.push_back(r.value(i));
        out.texts = formatRows(values, totals);
    } else {
        // the totals are keyed while the connection reads the projects
        std::shared_future<QHash<QString, double>> totals =
            std::async(std::launch::async, totalsByNumber, readTotals(db));
        Db::Rows r = db.query(rows);
        // Turning values into texts costs a fifth of reading them: blocks are
        // formatted on other threads while the connection reads on.
        constexpr size_t BlockRows = 1024;
        BlockWork<QVariant, QString> texts(BlockRows * ProjectList::Columns, [totals](std::vector<QVariant> values) {
            return formatRows(values, totals.get());
        });
        while (r.next())
            for (int i = 0; i < ProjectList::Columns; ++i)
                texts.push(r.value(i));
        // most projects have amounts: their count is a good guess at the list's
        out.texts = texts.take(size_t(totals.get().size() + 1 + size_t(std::max(spareRows, 0))) * ProjectList::Columns);
    }
    if (const int n = out.count()) {
        out.lastKojiNO = out.text(n - 1, 2);
        out.lastKojiMeisyo = out.text(n - 1, 3);
    }
    return out;
}

std::vector<ListPlace> listPlaces(Db &db, const QString &kojiNo) {
    // the neighbours by the engine's own order of the stored numbers, each
    // found on the key's index
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("工事概要"), kojiNo);
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT (SELECT p."工事ＮＯ" FROM "工事概要" p WHERE p."データ区分" = '0' AND p."工事ＮＯ" < k."工事ＮＯ" )"
        R"(ORDER BY p."工事ＮＯ" DESC LIMIT 1), )"
        R"((SELECT p."工事ＮＯ" FROM "工事概要" p WHERE p."データ区分" = '0' AND p."工事ＮＯ" > k."工事ＮＯ" )"
        R"(ORDER BY p."工事ＮＯ" LIMIT 1) )"
        R"(FROM "工事概要" k WHERE k."データ区分" = '0' AND %1)").arg(same.sql), {same.value});
    std::vector<ListPlace> out;
    auto listed = [](const QVariant &v) -> std::optional<QString> {
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString().trimmed();
    };
    while (r.next())
        out.push_back({listed(r.value(0)), listed(r.value(1))});
    return out;
}
