/*
 * Loads, checks and stores a project's finishing quantities, and builds the read-only take-off
 * tables behind them. Numbers travel as display text: numText produces it when rows are read, and
 * money turns it back into Currency values when they are written. The Inner and Outer column
 * tables drive both readSide and bindSide, so a side's fittings are read from and written to the
 * same columns. Siage_Save checks the codes before it opens a transaction, then replaces the part
 * rows and updates the header row in place.
 */
#include "quantities/M_仕上数量.h"
#include "core/M_物件管理.h"
#include "core/M_A002.h"
#include "core/M_取込共通.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {
const QString Table = QStringLiteral("仕上部位別資料");

// A stored number as the sheet shows it: "" for Null, else its shortest text.
QString numText(const QVariant &v) {
    // Text and Empty values skip the Currency step; a number passes through it, so the text has no
    // more decimals than that type holds.
    double d = 0;
    if (!isVNumeric(v, &d) || isVEmpty(v))
        return vText(v);
    return Currency::fromDouble(d).toString();
}

// A cell's text as a Currency value: 0 when it does not read as a number.
QVariant money(const QString &text) {
    // The reset to 0 keeps whatever a failed parse may have left in d out of the table. A cleared
    // cell is therefore stored as 0, not as Null.
    double d = 0;
    if (!NumberText::parse(text, &d))
        d = 0;
    return Currency::fromDouble(d).toDouble();
}

// Null and text count as 0. Otherwise 2.5 becomes 2 and 3.5 becomes 4.
double wholeNumber(const QVariant &v) {
    double d = 0;
    if (isVNull(v) || !isVNumeric(v, &d))
        return 0;
    return std::nearbyint(d);   // the default rounding: halves to even
}

// The fittings columns of the header row, in the order of SiageFittings::qty.
struct Side {
    const char *qty[5];
    const char *count, *ratio1, *ratio2;
};
// The two sides spell their columns differently, half-width ｶﾞﾗｽ on one and full-width コーキング on
// the other, and these texts go into the SQL as they stand, so they must match the table exactly.
// The nullptr marks a side without a second ratio; readSide and bindSide both test for it.
const Side Inner{{"内部数量", "内部塗装数量", "内部ｶﾞﾗｽ数量", "内部ﾓﾙﾀﾙ数量", "内部ｺｰｷﾝｸﾞ数量"}, "内部個所", "内部延床当り", nullptr};
const Side Outer{{"外部数量", "外部塗装数量", "外部ｶﾞﾗｽ数量", "外部モルタル数量", "外部コーキング数量"},
                 "外部個所", "外部延床当り", "外部面積当り"};

SiageFittings readSide(const Db::Rows &r, const Side &s) {
    SiageFittings f;
    for (int i = 0; i < 5; ++i)
        f.qty[size_t(i)] = numText(r.value(QString::fromUtf8(s.qty[i])));
    const QVariant count = r.value(QString::fromUtf8(s.count));
    double c = 0;
    // A count of 0 is shown as an empty cell; money turns that back into 0 on saving, so the round
    // trip changes nothing.
    f.count = (isVNumeric(count, &c) && c == 0) ? QString() : numText(count);
    f.ratio1 = numText(r.value(QString::fromUtf8(s.ratio1)));
    if (s.ratio2)
        f.ratio2 = numText(r.value(QString::fromUtf8(s.ratio2)));
    return f;
}

// Appends to sets and params in step, because the placeholders are bound by position. The inner
// side adds 7 pairs and the outer side 8.
void bindSide(QStringList &sets, QVariantList &params, const SiageFittings &f, const Side &s) {
    auto set = [&](const char *column, const QString &text) {
        sets << Db::quoted(QString::fromUtf8(column)) + QStringLiteral(" = ?");
        params << money(text);
    };
    for (int i = 0; i < 5; ++i)
        set(s.qty[i], f.qty[size_t(i)]);
    set(s.count, f.count);
    set(s.ratio1, f.ratio1);
    if (s.ratio2)
        set(s.ratio2, f.ratio2);
}

QStringList codesOf(const std::vector<SiagePart> &parts) {
    QStringList l;
    for (const SiagePart &p : parts)
        l << p.code;
    return l;
}
}  // namespace

// A missing row leaves both figures at 0, the divisor for which Siage_Ratio gives no result.
SiageDivisors Siage_Divisors(Db &db, const QString &kojiNo) {
    SiageDivisors d;
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("工事概要"), kojiNo);
    Db::Rows r = db.query(QStringLiteral(R"(SELECT "延容積", "法廷延床面積" FROM "工事概要" WHERE %1)").arg(same.sql), {same.value});
    if (r.next()) {
        d.volume = wholeNumber(r.value(0));
        d.floorArea = wholeNumber(r.value(1));
    }
    return d;
}

SiageSheet Siage_Read(Db &db, const QString &kojiNo) {
    SiageSheet s;
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    Db::Rows r = db.query(QStringLiteral(R"(SELECT * FROM "仕上部位別資料" WHERE %1 ORDER BY "キー", "内外区分", "部位ｺｰﾄﾞ")").arg(same.sql),
                          {same.value});
    while (r.next()) {
        // The one header row carries the fittings of both sides, so it fills in and out together
        // and adds no part.
        if (r.value(QStringLiteral("キー")).toInt() == 0) {
            s.in = readSide(r, Inner);
            s.out = readSide(r, Outer);
            continue;
        }
        // Any 内外区分 other than 0 puts the part on the outer side. The query's order becomes the
        // order within each list.
        SiagePart p{vText(r.value(QStringLiteral("部位ｺｰﾄﾞ"))), vText(r.value(QStringLiteral("部位名称"))),
                    numText(r.value(QStringLiteral("仕上数量"))), numText(r.value(QStringLiteral("延床当り"))),
                    numText(r.value(QStringLiteral("部位当り")))};
        (r.value(QStringLiteral("内外区分")).toInt() == 0 ? s.inner : s.outer).push_back(std::move(p));
    }
    return s;
}

CodeCheck Check_Code(const QStringList &innerCodes, const QStringList &outerCodes) {
    const std::pair<const QStringList *, const char *> sides[] = {{&innerCodes, "内部仕上で"}, {&outerCodes, "外部仕上で"}};
    for (const auto &[codes, word] : sides) {
        // A side without parts is valid.
        if (codes->isEmpty())
            continue;
        // Sorting a copy brings equal codes together, so comparing neighbours is enough: 10, 30,
        // 10 becomes 10, 10, 30 and fails at i = 1. Blanks are tested first, so two blank codes
        // are reported as blank and not as duplicates.
        QStringList sorted = *codes;
        std::sort(sorted.begin(), sorted.end());
        // any blank code, also one of blanks that sorts after the digits
        if (std::any_of(sorted.cbegin(), sorted.cend(), [](const QString &c) { return trimBlanks(c).isEmpty(); }))
            return {false, QString::fromUtf8(word), QStringLiteral("コードが入力されていない、または空白の個所があります。")};
        for (qsizetype i = 1; i < sorted.size(); ++i)
            if (sorted.at(i) == sorted.at(i - 1))
                return {false, QString::fromUtf8(word), QStringLiteral("コードが重複している個所があります。")};
    }
    return {};
}

void Siage_Save(Db &db, const QString &kojiNo, const QString &kojiMeisyo, const SiageSheet &sheet) {
    const CodeCheck check = Check_Code(codesOf(sheet.inner), codesOf(sheet.outer));
    if (!check.ok)
        throw QrtError(QrtError::General, check.sheetWord + QLatin1Char('\r') + check.message);
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    // The project check runs inside the transaction, before the first write. An exception from
    // here on leaves without the commit.
    Transaction tx(db);
    requireProject(db, kojiNo, kojiMeisyo);
    // Only part rows go. The header row must survive because it also holds imported columns that
    // this sheet does not carry.
    db.exec(QStringLiteral(R"(DELETE FROM "仕上部位別資料" WHERE %1 AND "キー" = 1)").arg(same.sql), {same.value});
    const std::pair<const std::vector<SiagePart> *, int> sides[] = {{&sheet.inner, 0}, {&sheet.outer, 1}};
    for (const auto &[parts, side] : sides)
        for (const SiagePart &p : *parts)
            Schema::insert(db, Table,
                           {{QStringLiteral("工事NO"), kojiNo},
                            {QStringLiteral("キー"), 1},
                            {QStringLiteral("内外区分"), side},
                            {QStringLiteral("部位ｺｰﾄﾞ"), p.code},
                            {QStringLiteral("部位名称"), p.name},
                            {QStringLiteral("仕上数量"), money(p.qty)},
                            {QStringLiteral("延床当り"), money(p.ratio1)},
                            {QStringLiteral("部位当り"), money(p.ratio2)}});
    // The UPDATE below would match no row without a header, and the fittings would be lost without
    // an error.
    if (db.scalar(QStringLiteral(R"(SELECT count(*) FROM "仕上部位別資料" WHERE %1 AND "キー" = 0)").arg(same.sql), {same.value})
            .toInt() == 0)
        Schema::insert(db, Table,
                       {{QStringLiteral("工事NO"), kojiNo},
                        {QStringLiteral("キー"), 0},
                        {QStringLiteral("内外区分"), 0},
                        {QStringLiteral("部位ｺｰﾄﾞ"), QStringLiteral("000")}});
    // The SET values must come first and the project key last, in the order of the placeholders in
    // the statement: 15 values, then same.value.
    QStringList sets;
    QVariantList params;
    bindSide(sets, params, sheet.in, Inner);
    bindSide(sets, params, sheet.out, Outer);
    params << same.value;
    db.exec(QStringLiteral(R"(UPDATE "仕上部位別資料" SET %1 WHERE %2 AND "キー" = 0)").arg(sets.join(QStringLiteral(", ")), same.sql),
            params);
    tx.commit();
}

// The result is not rounded: a quantity of 50 over 200 gives 0.25. A ratio of 0 is a real result
// and differs from nullopt.
std::optional<double> Siage_Ratio(const QString &qty, double divisor) {
    if (divisor == 0)
        return std::nullopt;
    double q = 0;
    NumberText::parse(qty, &q);
    return q / divisor;
}

// ---------------------------------------------------------------- take-off

QString Takeoff_Ratio(const QString &qty, const QString &base) {
    // The zero test comes before the division. The quotient becomes a Currency before it is
    // rounded, so 1 over 8 is 0.125 and then 0.13.
    double q = 0, b = 0;
    if (!NumberText::parse(qty, &q) || !NumberText::parse(base, &b) || b == 0)
        return QString();
    return Currency::fromDouble(Round_Cur(Currency::fromDouble(q / b), 2, 0).toDouble()).toString();
}

// Walks the rows once and remembers the last inner room. A room row opens a new line and sets the
// bases; the part rows after it fill that line, so the result depends on the query's order by NO.
Takeoff Takeoff_Read(Db &db) {
    Takeoff t;
    // the internal sheet's columns of each part: quantity, then its ratios by base
    enum Base { Floor, Perimeter, Wall };
    // Column numbers count from 1 as on the sheet, hence the - 1 where cells are written.
    struct PartCols {
        const char *code;
        int qtyCol;
        std::vector<std::pair<int, Base>> ratios;
    };
    // Code 50, for example, puts its quantity into column 14, its ratio to the wall area into 15
    // and its ratio to the floor area into 16.
    static const PartCols parts[] = {{"10", 8, {{9, Floor}}},
                                     {"20", 10, {{11, Perimeter}}},
                                     {"30", 12, {{13, Floor}}},
                                     {"50", 14, {{15, Wall}, {16, Floor}}},
                                     {"40", 17, {{18, Perimeter}}}};
    Db::Rows r = db.query(QStringLiteral(R"(SELECT * FROM "仕上内外部屋部位別" ORDER BY "内外区分", "NO")"));
    // An index and not a pointer, since adding a room can move the vector's elements.
    int room = -1;   // the internal room (index) the part rows fill
    QString bases[3];
    while (r.next()) {
        const bool outer = vText(r.value(QStringLiteral("内外区分"))).trimmed() == QLatin1String("1");
        const bool roomRow = vText(r.value(QStringLiteral("データ区分"))).trimmed() == QLatin1String("0");
        auto v = [&r](const char *column) { return numText(r.value(QString::fromUtf8(column))); };
        auto txt = [&r](const char *column) { return vText(r.value(QString::fromUtf8(column))); };
        // Outer part rows are dropped; this side lists rooms only.
        if (outer) {
            if (roomRow)
                t.outerRooms.push_back({txt("部屋NO"), txt("部屋名称"), v("個所"), v("床面積"), v("周長"), v("壁面積")});
            continue;
        }
        if (roomRow) {
            QStringList cells(19);
            cells[1] = txt("部屋NO");
            cells[2] = txt("部屋名称");
            cells[3] = v("個所");
            cells[4] = v("床面積");
            cells[5] = v("周長");
            cells[6] = v("壁面積");
            cells[18] = v("その他");
            t.innerRooms.push_back(cells);
            room = int(t.innerRooms.size()) - 1;
            bases[Floor] = cells[4];
            bases[Perimeter] = cells[5];
            bases[Wall] = cells[6];
            continue;
        }
        if (room < 0)   // a part row before any room belongs to no row of the sheet
            continue;
        QStringList &cells = t.innerRooms[size_t(room)];
        const QString code = trimBlanks(vText(r.value(QStringLiteral("部位コード"))));
        const QString qty = v("部位数量");
        for (const PartCols &p : parts) {
            if (code != QLatin1String(p.code))
                continue;
            cells[p.qtyCol - 1] = qty;
            for (const auto &[col, base] : p.ratios)
                cells[col - 1] = Takeoff_Ratio(qty, bases[base]);
        }
        const QVariant floorCode = r.value(QStringLiteral("階区分コード"));
        // The floor name comes from the part rows, so a room without any keeps its first cell
        // empty. A Null or non-numeric code is looked up as 0.
        cells[0] = vText(Get_KaiMaster(isVNumeric(floorCode) && !isVNull(floorCode) ? floorCode : QVariant(0), true));
    }

    Db::Rows f = db.query(QStringLiteral(R"(SELECT * FROM "建具内外記号別")"));
    while (f.next()) {
        const QString side = vText(f.value(QStringLiteral("内外区分"))).trimmed();
        // The empty entry keeps one list entry for each row of the query.
        if (side != QLatin1String("0") && side != QLatin1String("1")) {
            t.fittings.push_back({});
            continue;
        }
        // The side's digit stays behind the word, as in 外部1.
        QStringList cells{(side == QLatin1String("1") ? QStringLiteral("外部") : QStringLiteral("内部")) + side,
                          vText(f.value(QStringLiteral("建具記号")))};
        for (const char *c : {"個所", "建具面積", "塗装数量", "ガラス数量", "モルタル数量", "コーキング数量", "金物数量",
                              "その他数量"})
            cells << numText(f.value(QString::fromUtf8(c)));
        t.fittings.push_back(cells);
    }
    return t;
}

// The query does not filter on 内外区分, so inner and outer rooms of the same name are returned
// together.
std::vector<QStringList> Takeoff_RoomParts(Db &db, const QString &roomName) {
    std::vector<QStringList> out;
    Db::Rows r = db.query(
        QStringLiteral(R"(SELECT "部位コード", "部位名称", "部位数量" FROM "仕上内外部屋部位別" WHERE "部屋名称" = ? AND "データ区分" = 1)"),
        {roomName});
    while (r.next())
        out.push_back({vText(r.value(0)), vText(r.value(1)), numText(r.value(2))});
    return out;
}
