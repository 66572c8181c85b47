#include "core/M_物件一覧.h"
#include "platform/Db.h"
#include "platform/Variant.h"

#include <QHash>
#include <QStringBuilder>
#include <cmath>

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

QHash<QString, double> amountTotals(Db &db) {
    QHash<QString, double> totals;
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", SUM("見積金額") FROM "見積金額" WHERE "データ区分" = '0' AND "ＮＯ２" = '1' )"
        R"(GROUP BY "工事ＮＯ", "データ区分")"));
    while (r.next()) {
        const qsizetype before = totals.size();
        double &total = totals[vText(r.value(0)).trimmed()];
        if (totals.size() != before)
            total = r.value(1).toDouble();
    }
    return totals;
}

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
}  // namespace

ProjectList readProjectList(Db &db) {
    ProjectList out;
    const QHash<QString, double> totals = amountTotals(db);
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", "階数ＰＨ", )"
        R"("法廷延床面積", "見積日付" FROM "工事概要" WHERE "データ区分" = '0' ORDER BY "工事ＮＯ")"));
    QHash<quint64, QString> floors;
    // most projects have amounts: their count is a good guess at the list's
    out.texts.reserve(size_t(totals.size() + 1) * ProjectList::Columns);
    while (r.next()) {
        const QString no = vText(r.value(0)).trimmed();
        out.texts.push_back(QStringLiteral("0"));   // 除外: not ticked
        out.texts.push_back(no);
        for (int i = 1; i <= 6; ++i)
            out.texts.push_back(vText(r.value(i)).trimmed());
        {
            // a list holds few distinct floor counts: each is written once
            const QVariant u = r.value(7), o = r.value(8), ph = r.value(9);
            const qint64 ku = floorKey(u), ko = floorKey(o), kph = floorKey(ph);
            if (ku < 0 || ko < 0 || kph < 0) {
                out.texts.push_back(floorText(u, o, ph));
            } else {
                QString &f = floors[quint64(ku) << 42 | quint64(ko) << 21 | quint64(kph)];
                if (f.isNull())
                    f = floorText(u, o, ph);
                out.texts.push_back(f);
            }
        }
        const QVariant areaV = r.value(10);
        out.texts.push_back(listNumberText(areaV));
        QString perM2;
        const double area = areaV.toDouble();
        if (!totals.isEmpty() && !isVNull(areaV) && areaV.isValid() && area != 0.0) {
            const auto it = totals.constFind(no);
            if (it != totals.constEnd())
                perM2 = listNumberText(*it / area);
        }
        out.texts.push_back(std::move(perM2));
        out.texts.push_back(dateText(r.value(11)));
    }
    if (const int n = out.count()) {
        out.lastKojiNO = out.text(n - 1, 2);
        out.lastKojiMeisyo = out.text(n - 1, 3);
    }
    return out;
}
