/*
 * Turns the master's item tree into price lines, calculates them against a floor area, and stores
 * or reloads them as a template. Tanka_Lines gives the numbered lines; Tanka_Recalc rolls their
 * prices up and fills amounts, shares and the total line. Tanka_Save writes header and lines in
 * one transaction, and Tanka_Read brings back the header and the prices alone. The lines must keep
 * their order between these steps, because a stored price is tied to its item by position.
 */
#include "records/M_単位単価.h"
#include "core/M_物件一覧.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"
#include "records/M_概算一覧.h"

namespace {
// a template number refused inside the save
constexpr long Refused = 5;

int countTemplateRows(Db &data, const QString &table, const QString &no) {
    const Schema::Condition c = templateRows(table, no);
    return data.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Db::quoted(table), c.sql), {c.value}).toInt();
}

// A blank, a text that is no number and a plain 0 all count as no area, since amountFigure gives 0
// for each.
bool hasArea(const QString &area) { return amountFigure(area) != Currency(); }

bool isTop(const AmountRow &line) { return line.level.trimmed() == QLatin1String("1"); }
}  // namespace

std::vector<AmountRow> Tanka_Lines(Db &master) {
    std::vector<AmountRow> lines = Amount_Tree(master);
    if (lines.size() > size_t(Tanka::MaxLines))
        lines.resize(size_t(Tanka::MaxLines));
    // the line number stands for the item's 番号: the lines follow 番号 order
    for (size_t i = 0; i < lines.size(); ++i) {
        // The indent is part of the name, so a level 3 item with its two leading spaces keeps 18
        // characters of its own.
        lines[i].name.truncate(AmountSheetNameChars);
        lines[i].no = QString::number(i + 1);
        lines[i].id = lines[i].no;
    }
    // Runs after the renumbering because parents are looked up by the new no, and after the cut so
    // that a parent whose children were dropped is left unmarked.
    Amount_MarkParents(lines);
    return lines;
}

AmountRow Tanka_Recalc(std::vector<AmountRow> &lines, const QString &area) {
    Amount_RollUp(lines, &AmountRow::unit);
    AmountRow total;
    total.name = QStringLiteral("合計");
    total.share = QStringLiteral("100");
    Currency prices;
    // Top-level lines already hold their subtree after the roll-up, so adding deeper ones would
    // count prices twice.
    for (const AmountRow &l : lines)
        if (isTop(l))
            prices = prices + amountFigure(l.unit);
    total.unit = amountText(prices);
    if (!hasArea(area)) {
        Tanka_AreaLeft(lines, total, area);
        return total;
    }
    Currency amounts;
    // Amounts are rounded to whole units before they are summed, so the total equals the top-level
    // amounts as shown. With area 200, top prices 300 and 100 give 60000 and 20000, total 80000,
    // shares 75.0 and 25.0.
    for (AmountRow &l : lines) {
        l.amount = amountText(amountFigure(area) * amountFigure(l.unit));
        if (isTop(l))
            amounts = amounts + amountFigure(l.amount);
    }
    total.amount = amountText(amounts);
    for (AmountRow &l : lines)
        l.share = amounts == Currency() ? QString()
                                        : amountText(amountFigure(l.amount) * Currency::fromLong(100) / amounts, 1);
    return total;
}

void Tanka_AreaLeft(std::vector<AmountRow> &lines, AmountRow &total, const QString &area) {
    if (!hasArea(area)) {
        // no area: no amount and no share may stand from an earlier one
        for (AmountRow &l : lines) {
            l.amount.clear();
            l.share.clear();
        }
        total.amount.clear();
        return;
    }
    const Currency a = amountFigure(area);
    // A line with a blank price is passed over here and keeps its old amount, whereas Tanka_Recalc
    // would write 0.
    for (AmountRow &l : lines)
        if (!l.unit.trimmed().isEmpty())
            l.amount = amountText(a * amountFigure(l.unit));
}

bool Tanka_Exists(Db &data, const QString &no) {
    const QString t = no.trimmed();
    return countTemplateRows(data, QStringLiteral("工事概要"), t) > 0 || countTemplateRows(data, QStringLiteral("見積金額"), t) > 0;
}

void Tanka_Save(Db &data, const TankaTemplate &t, const QString &today) {
    const QString no = t.header.no.trimmed();
    QVariantMap header = Bukake_HeaderValues(t.header, today, 2);
    header.insert(QStringLiteral("工事ＮＯ"), no);
    header.insert(QStringLiteral("データ区分"), QStringLiteral("1"));

    Transaction tx(data);
    // a project's number is refused before anything of the number is touched
    if (const QString refusal = Bukake_CheckNo(data, no); !refusal.isEmpty())
        throw QrtError(Refused, refusal);
    // Clearing the old rows first keeps a shorter template from leaving surplus lines behind.
    deleteTemplateRows(data, no);
    Schema::insert(data, QStringLiteral("工事概要"), header);
    for (size_t i = 0; i < t.lines.size(); ++i) {
        const AmountRow &l = t.lines[i];
        const int line = int(i) + 1;
        Schema::insert(data, QStringLiteral("見積金額"),
                       {{QStringLiteral("工事ＮＯ"), no},
                        {QStringLiteral("データ区分"), QStringLiteral("1")},
                        {QStringLiteral("ID"), line},
                        {QStringLiteral("ＮＯ１"), line},
                        {QStringLiteral("ＮＯ２"), l.level},
                        {QStringLiteral("ＮＯ３"), l.parent},
                        {QStringLiteral("見積金額"), amountFigure(l.amount).toDouble()},
                        {QStringLiteral("単価"), amountFigure(l.unit).toDouble()}});
    }
    tx.commit();
}

std::optional<TankaTemplate> Tanka_Read(Db &data, const QString &no) {
    std::optional<BukakeTemplate> header = Bukake_Read(data, no);
    if (!header)
        return std::nullopt;
    TankaTemplate t;
    t.header = *header;
    t.header.rates = {};
    const Schema::Condition c = templateRows(QStringLiteral("見積金額"), no.trimmed());
    Db::Rows r = data.query(QStringLiteral(R"(SELECT "単価" FROM "見積金額" WHERE %1 ORDER BY "ID")").arg(c.sql), {c.value});
    while (r.next()) {
        AmountRow l;
        l.unit = listNumberText(r.value(0));
        if (l.unit.isEmpty())
            l.unit = QStringLiteral("0");
        t.lines.push_back(l);
    }
    return t;
}
