#include "core/M_物件一覧.h"
#include "platform/Db.h"
#include "platform/Variant.h"

#include <QHash>

QString listNumberText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString().trimmed();
    return QString::number(d, 'g', 15);
}

QString floorText(const QVariant &u, const QVariant &o, const QVariant &ph) {
    return QStringLiteral("B") + listNumberText(u) + QStringLiteral("-") + listNumberText(o) + QStringLiteral("-P") + listNumberText(ph);
}

QString dateText(const QVariant &v) {
    const QString s = vText(v);
    if (s.isEmpty())
        return QString();
    return s.mid(0, 4) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/') + s.mid(6, 2);
}

QHash<QString, double> amountTotals(Db &db) {
    QHash<QString, double> totals;
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", SUM("見積金額") FROM "見積金額" WHERE "データ区分" = '0' AND "ＮＯ２" = '1' )"
        R"(GROUP BY "工事ＮＯ", "データ区分")"));
    while (r.next()) {
        const QString no = vText(r.value(0)).trimmed();
        if (!totals.contains(no))
            totals.insert(no, r.value(1).toDouble());
    }
    return totals;
}

ProjectList readProjectList(Db &db) {
    ProjectList out;
    const QHash<QString, double> totals = amountTotals(db);
    Db::Rows r = db.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", "階数ＰＨ", )"
        R"("法廷延床面積", "見積日付" FROM "工事概要" WHERE "データ区分" = '0' ORDER BY "工事ＮＯ")"));
    while (r.next()) {
        QStringList row;
        row.reserve(11);
        const QString no = vText(r.value(0)).trimmed();
        const QString name = vText(r.value(1)).trimmed();
        row << no << name;
        for (int i = 2; i <= 6; ++i)
            row << vText(r.value(i)).trimmed();
        row << floorText(r.value(7), r.value(8), r.value(9));
        const QVariant areaV = r.value(10);
        row << listNumberText(areaV);
        QString perM2;
        const double area = areaV.toDouble();
        if (!totals.isEmpty() && !isVNull(areaV) && areaV.isValid() && area != 0.0) {
            const auto it = totals.constFind(no);
            if (it != totals.constEnd())
                perM2 = listNumberText(*it / area);
        }
        row << perM2 << dateText(r.value(11));
        out.rows.push_back(std::move(row));
        out.lastKojiNO = no;
        out.lastKojiMeisyo = name;
    }
    return out;
}
