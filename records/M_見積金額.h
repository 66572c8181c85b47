#pragma once
#include "platform/Currency.h"
#include <QString>
#include <vector>

class Db;

// A project's construction amounts (見積金額) against the amount-item tree
// 工事金額名称ﾏｽﾀ, their roll-up up the tree, the amounts per ㎡ of floor
// area and the shares, and the VERIDAN breakdown shown beside them.

// One line of an amount tree, as texts the way a sheet holds them.
struct AmountRow {
    QString no;        // 番号 of the item
    QString level;     // 合計区分, "1" at the top
    QString parent;    // 親ID: the 番号 of the parent, "0" at the top
    QString name;      // indented by level
    QString amount;    // whole units; empty when none
    QString unit;      // amount per ㎡
    QString share;     // % of the total, two decimals
    QString id;        // ID of the item
    bool hasChildren = false;   // its amount is the roll-up, not typed
};

// The tree roll-up, shared by every sheet that totals an item tree: each
// item with sub-items gets the sum of its whole subtree in the figure
// `value` (the amount sheet's amounts, the unit-price template's prices;
// empty counts 0); leaves keep what they hold. Parents are found by 番号; a
// row whose parent is not among the rows adds nowhere.
void Amount_RollUp(std::vector<AmountRow> &rows, QString AmountRow::*value = &AmountRow::amount);
// Marks the rows that are the parent of another row.
void Amount_MarkParents(std::vector<AmountRow> &rows);

// Roll-up, then per ㎡ of `area` and shares of the total of the top-level
// items. With an area of 0 every per-㎡ figure and share is cleared. Returns
// the total line: amount, per ㎡ ("0" without an area) and "100".
AmountRow Amount_Recalc(std::vector<AmountRow> &rows, Currency area);

// At most this many items are laid out on the sheet.
constexpr int AmountMaxItems = 100;

// The tree in 番号 order (the first AmountMaxItems items), names whole and
// indented by level with full-width spaces.
std::vector<AmountRow> Amount_Tree(Db &master);
// An item sheet's name column shows this many characters of a name.
constexpr int AmountSheetNameChars = 20;
// 法廷延床面積 of the project's overview, 0 when missing or not a number.
Currency Amount_FloorArea(Db &data, const QString &kojiNo);
// Puts the project's stored amounts on the rows by ID, whatever order they
// were stored in (any データ区分); a row without a stored amount is left
// empty. Marks the parents.
void Amount_Read(Db &data, const QString &kojiNo, std::vector<AmountRow> &rows);
// Replaces the project's amount rows by one row per tree row (データ区分 "0",
// empty figures as 0), in one transaction: a failure leaves the stored
// rows as they were; written only while kojiNo is still the project named
// kojiMeisyo (requireProject).
void Amount_Save(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const std::vector<AmountRow> &rows);

// ---- the VERIDAN breakdown ----

struct BreakdownLine {
    QString name;
    QString amount[3], unit[3], share[3];
    QString attr;      // レコード属性: "S", "T", "M", ...
};
struct Breakdown {
    std::vector<BreakdownLine> lines;   // empty: no breakdown (nothing imported)
    BreakdownLine total;
};
// The project's VERIDAN内訳 in SEQ order: totals over the top-level "M"
// lines, per ㎡ of `area` (none when 0) and shares of the totals.
Breakdown Amount_Breakdown(Db &data, const QString &kojiNo, Currency area);

// A figure as the sheets show it: rounded half up to `decimals`.
QString amountText(Currency value, int decimals = 0);
// A sheet's number text as a figure; empty or not a number gives 0.
Currency amountFigure(const QString &text);
