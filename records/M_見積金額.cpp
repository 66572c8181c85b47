/*
 * Calculates the amount tree of a project, loads and stores its amounts, and builds the VERIDAN
 * breakdown. Amount_Tree lays out the items, Amount_Read puts the stored amounts on them by ID,
 * Amount_Recalc rolls them up and derives the per-㎡ figures and shares, and Amount_Save replaces
 * the stored rows. Rows keep figures as texts, so the calculations parse them with figure() and
 * write text back. hasChildren links the steps: Amount_MarkParents must have set it before a
 * roll-up, which resets the marked rows before adding.
 */
#include "records/M_見積金額.h"
#include "core/M_物件管理.h"
#include "core/M_A002.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace {
// A blank or non-numeric text counts as 0 instead of failing, so half-filled sheets can still be
// totalled.
Currency figure(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    double d = 0;
    if (!isVNumeric(t, &d))
        return {};
    // Fixed notation with four decimals matches the scale of Currency and avoids an exponent for
    // large values.
    return Currency::fromString(QString::number(d, 'f', 4));
}

Currency figure(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return {};
    return figure(vText(v));
}

// part × scale / whole, rounded half away from zero to `decimals`, as text.
// Worked out on the raw 4-decimal counts in 128 bits: no two figures a
// sheet holds can overflow it, however large the amounts or small the area.
QString ratioText(Currency part, Currency whole, int scale, int decimals) {
    // whole must not be 0; the callers test the area or total beforehand. Both figures carry the
    // same factor of 10000, so it cancels out and only scale and decimals remain in the quotient.
    __int128 num = __int128(part.raw()) * scale;
    for (int i = 0; i < decimals; ++i)
        num *= 10;
    __int128 den = whole.raw();
    // Moving the sign to the numerator lets the rounding work on magnitudes alone.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    const bool negative = num < 0;
    const __int128 a = negative ? -num : num;
    __int128 q = a / den;
    // A remainder of at least half the divisor rounds up: 5 / 2 has raw counts 50000 and 20000,
    // quotient 2 and remainder 10000, and gives 3.
    if ((a % den) * 2 >= den)
        ++q;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(q % 10)));
        q /= 10;
    } while (q > 0);
    if (decimals > 0) {
        // Pads with zeros so a digit stands before the point: a count of 5 with two decimals
        // becomes 005 and then 0.05.
        if (digits.size() <= decimals)
            digits = QString(decimals + 1 - digits.size(), u'0') + digits;
        digits.insert(digits.size() - decimals, u'.');
    }
    // Keeps a tiny negative ratio from showing as -0.00.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    return negative && !zero ? QLatin1Char('-') + digits : digits;
}

QString perArea(Currency amount, Currency area) { return ratioText(amount, area, 1, 0); }
QString shareOf(Currency part, Currency total) { return ratioText(part, total, 100, 2); }

// An unreadable level becomes 0, which keeps the row from adding to a parent.
int levelOf(const AmountRow &r) {
    bool ok = false;
    const int l = r.level.trimmed().toInt(&ok);
    return ok ? l : 0;
}
}  // namespace

Currency amountFigure(const QString &text) { return figure(text); }

QString amountText(Currency value, int decimals) {
    const double d = Round_Var(QVariant::fromValue(value), decimals, 0).toDouble();
    return NumberText::format(d, decimals, false);
}

// Two passes are needed because a child may stand before its parent. When a 番号 occurs twice, the
// first row is taken, as in Amount_RollUp.
void Amount_MarkParents(std::vector<AmountRow> &rows) {
    QHash<QString, size_t> byNo;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].hasChildren = false;
        if (!rows[i].no.isEmpty() && !byNo.contains(rows[i].no))
            byNo.insert(rows[i].no, i);
    }
    for (const AmountRow &r : rows) {
        if (levelOf(r) < 2)
            continue;
        const auto it = byNo.constFind(r.parent);
        if (it != byNo.constEnd())
            rows[*it].hasChildren = true;
    }
}

// Relies on hasChildren being current: an unmarked parent would keep its old figure and get the
// children added on top. If a level 2 row has level 3 children of 30 and 20, the level 3 pass
// makes it 50, and the level 2 pass adds that 50 to its level 1 parent.
void Amount_RollUp(std::vector<AmountRow> &rows, QString AmountRow::*value) {
    QHash<QString, size_t> byNo;   // the first row of each 番号
    int deepest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].hasChildren)
            rows[i].*value = QStringLiteral("0");
        if (!rows[i].no.isEmpty() && !byNo.contains(rows[i].no))
            byNo.insert(rows[i].no, i);
        deepest = std::max(deepest, levelOf(rows[i]));
    }
    // deeper levels first, so a parent holds its whole subtree when its own level is reached
    for (int level = deepest; level >= 2; --level) {
        for (const AmountRow &r : rows) {
            if (levelOf(r) != level)
                continue;
            const auto it = byNo.constFind(r.parent);
            if (it == byNo.constEnd())
                continue;
            AmountRow &p = rows[*it];
            p.*value = (figure(p.*value) + figure(r.*value)).toString();
        }
    }
}

AmountRow Amount_Recalc(std::vector<AmountRow> &rows, Currency area) {
    Amount_RollUp(rows);
    const bool byArea = area != Currency();
    Currency total;
    for (AmountRow &r : rows) {
        const Currency a = figure(r.amount);
        r.unit = byArea ? perArea(a, area) : QString();
        if (r.level.trimmed() == QLatin1String("1"))
            total = total + a;
    }
    // the share of the per-㎡ figures equals the share of the amounts
    const bool shares = byArea && total != Currency();
    // A second loop, since a share needs the finished total. An amount of 250000 in a total of
    // 1000000 gives 25.00.
    for (AmountRow &r : rows)
        r.share = shares ? shareOf(figure(r.amount), total) : QString();
    AmountRow t;
    t.name = QStringLiteral("合計");
    t.amount = amountText(total);
    t.unit = byArea ? perArea(total, area) : QStringLiteral("0");
    t.share = QStringLiteral("100");
    return t;
}

std::vector<AmountRow> Amount_Tree(Db &master) {
    std::vector<AmountRow> rows;
    Db::Rows r = master.query(
        QStringLiteral(R"(SELECT "番号", "合計区分", "親ID", "名称", "ID" FROM "工事金額名称ﾏｽﾀ" ORDER BY "番号")"));
    while (r.next() && int(rows.size()) < AmountMaxItems) {
        AmountRow row;
        row.no = vText(r.value(0));
        row.level = vText(r.value(1));
        row.parent = vText(r.value(2));
        // An empty or zero level is treated as 1, so the indent length cannot go negative; level 3
        // gets two spaces.
        const int level = std::max(1, r.value(1).toInt());
        row.name = QString(level - 1, QChar(0x3000)) + vText(r.value(3));
        row.id = vText(r.value(4));
        rows.push_back(row);
    }
    Amount_MarkParents(rows);
    return rows;
}

Currency Amount_FloorArea(Db &data, const QString &kojiNo) {
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("工事概要"), kojiNo);
    Db::Rows r = data.query(QStringLiteral(R"(SELECT "法廷延床面積" FROM "工事概要" WHERE %1)").arg(same.sql), {same.value});
    return r.next() ? figure(r.value(0)) : Currency();
}

void Amount_Read(Db &data, const QString &kojiNo, std::vector<AmountRow> &rows) {
    // by ID: rows stored in another order than the tree's are placed all the same
    QHash<QString, QString> stored;
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("見積金額"), kojiNo);
    // The sort decides which row wins when an ID is stored more than once: the first one is kept,
    // even if its amount is null.
    Db::Rows r = data.query(QStringLiteral(R"(SELECT "ID", "見積金額" FROM "見積金額" WHERE %1 )"
                                           R"(ORDER BY "ＮＯ１", "データ区分")").arg(same.sql),
                            {same.value});
    while (r.next()) {
        const QString id = vText(r.value(0));
        if (!stored.contains(id))
            stored.insert(id, r.value(1).isNull() ? QString() : amountText(figure(r.value(1))));
    }
    for (AmountRow &row : rows) {
        const auto it = stored.constFind(row.id);
        row.amount = it == stored.constEnd() ? QString() : *it;
    }
    Amount_MarkParents(rows);
}

void Amount_Save(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const std::vector<AmountRow> &rows) {
    Transaction tx(data);
    requireProject(data, kojiNo, kojiMeisyo);
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("見積金額"), kojiNo);
    data.exec(QStringLiteral(R"(DELETE FROM "見積金額" WHERE %1)").arg(same.sql), {same.value});
    for (size_t i = 0; i < rows.size(); ++i) {
        const AmountRow &row = rows[i];
        const int line = int(i) + 1;
        // Text that does not parse is stored as 0; despite the name, no rounding happens here.
        auto whole = [](const QString &t) {
            double d = 0;
            return QVariant(NumberText::parse(t, &d) ? d : 0.0);
        };
        // An empty number or ID falls back to the line position, so ＮＯ１ and ID are filled either
        // way.
        Schema::insert(data, QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), kojiNo},
                        {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("ＮＯ１"), row.no.isEmpty() ? line : row.no.toInt()},
                        {QStringLiteral("ＮＯ２"), row.level},
                        {QStringLiteral("ＮＯ３"), row.parent},
                        {QStringLiteral("単価"), whole(row.unit)},
                        {QStringLiteral("見積金額"), whole(row.amount)},
                        {QStringLiteral("ID"), row.id.isEmpty() ? line : row.id.toInt()}});
    }
    tx.commit();
}

Breakdown Amount_Breakdown(Db &data, const QString &kojiNo, Currency area) {
    Breakdown b;
    if (!data.tableExists(QStringLiteral("VERIDAN内訳")))
        return b;   // nothing imported yet
    const bool byArea = area != Currency();
    Currency totals[3];
    std::vector<std::array<Currency, 3>> amounts;
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("VERIDAN内訳"), kojiNo);
    Db::Rows r = data.query(QStringLiteral(R"(SELECT "階層", "レコード属性", "名称", "金額1", "金額2", "金額3" )"
                                           R"(FROM "VERIDAN内訳" WHERE %1 ORDER BY "SEQ")").arg(same.sql),
                            {same.value});
    while (r.next()) {
        BreakdownLine line;
        const int level = r.value(0).toInt();
        line.attr = vText(r.value(1));
        line.name = QString(2 * std::max(0, level - 1), QChar(0x3000)) + trimBlanks(vText(r.value(2)));
        std::array<Currency, 3> a;
        // Lines of other levels or attributes are listed but left out of the totals.
        const bool top = level == 1 && line.attr == QLatin1String("M");
        for (int k = 0; k < 3; ++k) {
            const QVariant v = r.value(3 + k);
            a[size_t(k)] = figure(v);
            line.amount[k] = isVNull(v) ? QString() : amountText(a[size_t(k)]);
            if (byArea)
                line.unit[k] = perArea(a[size_t(k)], area);
            if (top)
                totals[k] = totals[k] + a[size_t(k)];
        }
        // The figures are kept beside the lines because line.amount holds only rounded text, and
        // the shares have to wait for the totals.
        amounts.push_back(a);
        b.lines.push_back(line);
    }
    if (b.lines.empty())
        return b;
    for (int k = 0; k < 3; ++k) {
        b.total.amount[k] = amountText(totals[k]);
        b.total.unit[k] = byArea ? perArea(totals[k], area) : QStringLiteral("0");
        b.total.share[k] = QStringLiteral("100");
    }
    b.total.name = QStringLiteral("合計");
    // Each of the three columns is judged by its own total; where that is 0 the shares stay empty
    // and no division by zero arises.
    for (size_t i = 0; i < b.lines.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (totals[k] != Currency())
                b.lines[i].share[k] = shareOf(amounts[i][size_t(k)], totals[k]);
    return b;
}
