/*
 * Builds a project's floor list from three floor counts and the floor master, loads and replaces
 * the stored list, and adds up its areas. The code number decides a floor's class: 1 is the
 * foundation, 2 to 10 basement, 11 to 109 above ground and 110 to 118 penthouse. Generation and
 * summing both depend on these ranges, so a change to one must be made in the other. Generated
 * floors carry only code and name; heights, areas and comments belong to the rows that are read
 * and saved.
 */
#include "records/M_階構成.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

namespace {
const QString Table = QStringLiteral("物件用階");

// Gives a count one spelling, since it is later compared with floor names as text: "3.0" and "03"
// both become "3", and a blank or non-number becomes "0".
QString countText(const QVariant &v) {
    const QString t = vText(v).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : QStringLiteral("0");
}

QString numText(const QVariant &v) {
    if (!v.isValid() || v.isNull() || vText(v).trimmed().isEmpty())
        return QStringLiteral("0");
    return QString::number(v.toDouble(), 'g', 15);
}

QVariant number(const QString &text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant(0.0) : QVariant(t.toDouble());
}
}  // namespace

// The ascending order matters: Kai_Generate walks this list and stops at a name, so another order
// would pick the wrong floors.
std::vector<KaiFloor> readKaiMaster(Db &master) {
    std::vector<KaiFloor> out;
    Db::Rows r = master.query(QStringLiteral(R"(SELECT "階コード", "階名称" FROM "階構成ﾏｽﾀ" ORDER BY "階コード")"));
    while (r.next())
        out.push_back({r.value(0).toInt(), vText(r.value(1))});
    return out;
}

// For counts 2, 3 and 0 the names sought are "B2", "3" and "P0": the result is "F", the basement
// from "B2" to "B1", the floors from code 11 through "3", and no penthouse.
std::vector<KaiFloor> Kai_Generate(const QVariant &u, const QVariant &o, const QVariant &ph,
                                   const std::vector<KaiFloor> &master) {
    const QString U = QStringLiteral("B") + countText(u);
    const QString O = countText(o);
    const QString PH = QStringLiteral("P") + countText(ph);
    const bool any = U != QLatin1String("B0") || O != QLatin1String("0") || PH != QLatin1String("P0");
    std::vector<KaiFloor> rows{{1, any ? QStringLiteral("F") : QString()}};

    auto band = [&master](int from, int to) {
        std::vector<KaiFloor> b;
        for (const KaiFloor &f : master)
            if (f.code >= from && f.code <= to)
                b.push_back(f);
        return b;
    };
    if (U != QLatin1String("B0")) {
        // The basement is entered at its deepest wanted floor, so rows are skipped until the name
        // matches; the other bands start at their first floor and end at the match.
        bool started = false;
        for (const KaiFloor &f : band(2, 10)) {
            started = started || f.name == U;
            if (!started)
                continue;
            rows.push_back(f);
            if (f.name == QLatin1String("B1"))
                break;
        }
    }
    auto upTo = [&rows](const std::vector<KaiFloor> &b, const QString &last) {
        for (const KaiFloor &f : b) {
            // Added before the comparison, so the named floor itself is included.
            rows.push_back(f);
            if (f.name == last)
                break;
        }
    };
    if (O.toDouble() != 0)
        upTo(band(11, 109), O);
    if (PH != QLatin1String("P0"))
        upTo(band(110, 118), PH);
    return rows;
}

std::vector<KaiRow> Kai_Read(Db &data, const QString &kojiNo) {
    std::vector<KaiRow> out;
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    Db::Rows r = data.query(QStringLiteral(R"(SELECT "階コード", "階名称", "階高", "延床面積", "コメント" FROM "物件用階" )"
                                           R"(WHERE %1 ORDER BY "階コード")").arg(same.sql),
                            {same.value});
    while (r.next())
        out.push_back({vText(r.value(1)), numText(r.value(2)), numText(r.value(3)), vText(r.value(4)),
                       vText(r.value(0))});
    return out;
}

void Kai_Save(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const std::vector<KaiRow> &rows) {
    Transaction tx(data);
    requireProject(data, kojiNo, kojiMeisyo);
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    // The old floors are deleted only after the project check, and an empty list of rows leaves
    // the project without floors.
    data.exec(QStringLiteral(R"(DELETE FROM "物件用階" WHERE %1)").arg(same.sql), {same.value});
    for (const KaiRow &row : rows) {
        const QString code = row.code.trimmed();
        Schema::insert(data, Table,
                       {{QStringLiteral("工事NO"), kojiNo},
                        {QStringLiteral("階コード"), code.isEmpty() ? QVariant() : QVariant(code.toInt())},
                        {QStringLiteral("階名称"), row.name},
                        {QStringLiteral("階高"), number(row.height)},
                        {QStringLiteral("延床面積"), number(row.area)},
                        {QStringLiteral("コメント"), row.comment}});
    }
    tx.commit();
}

KaiMenseki Sum_KaiMenseki(const std::vector<KaiRow> &rows) {
    KaiMenseki m;
    for (const KaiRow &row : rows) {
        if (row.code.isEmpty())
            break;
        const int code = row.code.toInt();
        const QString a = row.area.trimmed();
        const Currency area = a.isEmpty() ? Currency() : Currency::fromString(a);
        // The foundation is assigned, not added, and stays out of the total: areas 100, 80 and 90
        // for codes 1, 10 and 11 give a total of 170. hasFoundation tells a foundation of area 0
        // from none.
        if (code == 1) {
            m.foundation = area;
            m.hasFoundation = true;
        } else if (code >= 2 && code <= 10) {
            m.basement = m.basement + area;
        } else if (code >= 11 && code <= 118) {
            m.above = m.above + area;
        }
    }
    m.total = m.above + m.basement;
    return m;
}
