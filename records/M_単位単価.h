#pragma once
#include "records/M_見積金額.h"
#include "records/M_躯体歩掛.h"

#include <QString>
#include <optional>
#include <vector>

class Db;

// The unit-price template: a price per ㎡ of floor area for every item of
// the amount-item tree, rolled up the tree, times the floor area, with each
// item's share of the total. Kept as one 工事概要 row and one 見積金額 row a
// line, all with データ区分 '1', under a number of its own.
//
// A line is an AmountRow read the template's way: `unit` the price (単価/㎡),
// `amount` the amount (金額), `share` the share (％), `level` and `parent`
// the item's 合計区分 and 親ID, `no` the line number (the item's 番号),
// `hasChildren` a parent line, whose price is the roll-up.

namespace Tanka {
constexpr int MaxLines = 35;    // the price sheet's rows 3 to 37
}

// The tree's first MaxLines items as lines, parents marked.
std::vector<AmountRow> Tanka_Lines(Db &master);

// The recalculation: prices rolled up the tree (the amount sheet's roll-up
// on the prices); with an area, amount = area × price (empty prices as 0);
// shares of the total of the top-level amounts. Without an area (empty or 0)
// every amount and share is cleared, and so are the shares when the total
// amount is 0: nothing shown is left over from other figures. Returns the
// total line: the top-level prices' sum, their amounts' sum (empty without
// an area) and "100".
AmountRow Tanka_Recalc(std::vector<AmountRow> &lines, const QString &area);
// The area left: with an area, every line with a price gets amount = area ×
// price, and nothing else moves until the next recalculation; without one
// the amounts, the total amount and the shares are cleared.
void Tanka_AreaLeft(std::vector<AmountRow> &lines, AmountRow &total, const QString &area);

// A template as the window saves and opens it: the header as the rate
// template keeps it (no, name, site, use, structure, the held floor counts;
// areas 0 and 1 are 建築面積 and 延床面積; no rates), and the lines.
struct TankaTemplate {
    BukakeTemplate header;
    std::vector<AmountRow> lines;   // saved: level, parent, price, amount; read: the prices
};

// Whether the number has a template row in either table.
bool Tanka_Exists(Db &data, const QString &no);
// Replaces the template: its 工事概要 and 見積金額 rows (データ区分 '1')
// deleted, the 工事概要 row written fresh and one 見積金額 row a line (ID and
// ＮＯ１ the line number), all in one transaction, in which the number is
// checked first (Bukake_CheckNo); a refusal or failure (QrtError) leaves
// what was stored. Empty figures are stored as 0; 見積日付 becomes `today`.
void Tanka_Save(Db &data, const TankaTemplate &t, const QString &today);
// The stored template, its prices in ID order ("0" where empty); nothing
// when the number has no template row in 工事概要.
std::optional<TankaTemplate> Tanka_Read(Db &data, const QString &no);
