/*
 * Moves a project's borings between a fixed array and a table with one row per boring, whose layer
 * figures lie side by side in numbered columns. Figures are text in memory and numbers in the
 * table, so reading and saving convert them in opposite directions. Saving replaces the project's
 * borings as a whole, up to the last one that holds a value.
 */
#include "records/M_ボーリング.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QStringList>
#include <QVariantMap>

namespace {
// The order is that of Boring::levels, which is read and saved by index.
const char *const HeadColumns[] = {"N値深度", "常水位", "渇水期", "満水期"};

// Zero counts as not set, in whatever form it is typed, while text that is no number counts as
// set: "0.0" gives false, "abc" true, blank false.
bool figureSet(const QString &t) {
    double d = 0;
    return NumberText::parse(t, &d) ? d != 0 : !t.trimmed().isEmpty();
}

// Text that is no number, blank included, becomes 0, so a blank figure reads back as "0" after a
// save.
QVariant figure(const QString &t) {
    double d = 0;
    return NumberText::parse(t, &d) ? d : 0.0;
}

// Null becomes empty text. Fifteen significant digits keep binary rounding out of view: 0.1 gives
// "0.1" and 12.50 gives "12.5".
QString stored(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    return QString::number(v.toDouble(), 'g', 15);
}
}  // namespace

// The table numbers its layer columns in full-width digits, so each digit is shifted to the range
// from U+FF10: 深度 with 12 gives 深度１２. k must not be negative, as a minus sign would be shifted as
// well.
QString boringLayerColumn(const char *word, int k) {
    QString digits = QString::number(k);
    for (QChar &c : digits)
        c = QChar(c.unicode() - '0' + 0xFF10);
    return QString::fromUtf8(word) + digits;
}

bool Boring::hasValue() const {
    if (!place.isEmpty())
        return true;
    // Levels are tested as text, unlike the layer figures below: a level of "0" counts as a value,
    // a depth of "0" does not.
    for (const QString &t : levels)
        if (!t.trimmed().isEmpty())
            return true;
    for (int k = 0; k < BoringLayers; ++k)
        if (figureSet(depth[size_t(k)]) || figureSet(nValue[size_t(k)]) || !soil[size_t(k)].trimmed().isEmpty())
            return true;
    return false;
}

// Searches from the end, so gaps are counted in: with values in borings 1 and 3 only, the result
// is 3 and Boring_Save also writes a row for boring 2.
int Boring_Last(const Borings &b) {
    for (int n = BoringCount; n >= 1; --n)
        if (b[size_t(n - 1)].hasValue())
            return n;
    return 0;
}

Borings Boring_Read(Db &data, const QString &kojiNo) {
    Borings out;
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"), kojiNo);
    Db::Rows r = data.query(QStringLiteral(R"(SELECT * FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE %1 ORDER BY "ＮＯ")").arg(same.sql), {same.value});
    while (r.next()) {
        const int no = r.value(QStringLiteral("ＮＯ")).toInt();
        // The number becomes an array index, so rows outside 1 to BoringCount are passed over.
        if (no < 1 || no > BoringCount)
            continue;
        Boring &b = out[size_t(no - 1)];
        b.place = vText(r.value(QStringLiteral("場所")));
        for (int i = 0; i < 4; ++i)
            b.levels[size_t(i)] = stored(r.value(QString::fromUtf8(HeadColumns[i])));
        for (int k = 1; k <= BoringLayers; ++k) {
            b.depth[size_t(k - 1)] = stored(r.value(boringLayerColumn("深度", k)));
            b.nValue[size_t(k - 1)] = stored(r.value(boringLayerColumn("N値", k)));
            b.soil[size_t(k - 1)] = vText(r.value(boringLayerColumn("地質", k)));
        }
    }
    return out;
}

void Boring_Save(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const Borings &b) {
    // The project check, the delete and the inserts share one transaction, made final only by the
    // commit at the end.
    Transaction tx(data);
    requireProject(data, kojiNo, kojiMeisyo);
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"), kojiNo);
    // Only numbers the array can hold are deleted; rows numbered outside that range stay. When no
    // boring has a value, nothing is inserted afterwards and the delete alone takes effect.
    data.exec(QStringLiteral(R"(DELETE FROM "ﾎﾞｰﾘﾝｸﾞ柱状図" WHERE %1 AND "ＮＯ" BETWEEN ? AND ?)").arg(same.sql),
              {same.value, 1, BoringCount});
    // an empty place or soil is stored as empty text, never Null
    auto text = [](const QString &s, int length) {
        // Text longer than its limit is cut without a message.
        const QString cut = s.left(length);
        return QVariant(cut.isNull() ? QStringLiteral("") : cut);
    };
    const int last = Boring_Last(b);
    for (int n = 1; n <= last; ++n) {
        const Boring &x = b[size_t(n - 1)];
        QVariantMap row{{QStringLiteral("工事ＮＯ"), kojiNo},
                        {QStringLiteral("ＮＯ"), n},
                        {QStringLiteral("場所"), text(x.place, BoringPlaceLength)}};
        for (int i = 0; i < 4; ++i)
            row.insert(QString::fromUtf8(HeadColumns[i]), figure(x.levels[size_t(i)]));
        for (int k = 1; k <= BoringLayers; ++k) {
            row.insert(boringLayerColumn("深度", k), figure(x.depth[size_t(k - 1)]));
            row.insert(boringLayerColumn("N値", k), figure(x.nValue[size_t(k - 1)]));
            row.insert(boringLayerColumn("地質", k), text(x.soil[size_t(k - 1)], BoringSoilLength));
        }
        Schema::insert(data, QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図"), row);
    }
    tx.commit();
}

// The list begins with an empty entry, so it has one entry even when the master has no rows.
QStringList Boring_SoilList(Db &master) {
    QStringList l{QString()};
    Db::Rows r = master.query(QStringLiteral(R"(SELECT "名称" FROM "土質ﾏｽﾀ" ORDER BY "番号")"));
    while (r.next())
        l << vText(r.value(0));
    return l;
}
