#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class Db;

// The amount-item tree 工事金額名称ﾏｽﾀ: items in tree order, each with its
// level (合計区分), its parent's row (親ID), its name and its ID, which
// 見積金額.ID refers to. Rows are 1-based, as in the maintenance sheet.

struct TreeRow {
    QString level, parent, name, id;   // sheet texts, columns 1 to 4
};
// Every item ordered by 番号.
std::vector<TreeRow> readTree(Db &master);

// The level check of a row against the levels of every row.
struct LevelCheck {
    enum class Result { None, Parent, Refused };
    Result result = Result::None;
    int parent = 0;       // Parent: the parent's row, 0 for a top item
    QString message;      // Refused
};
LevelCheck checkLevel(const QStringList &levels, int row);
// Whether any row has `row` as its parent.
bool hasChildren(const QStringList &levels, int row);

// The IDs after a save: a row keeps a numeric ID not used by a row above
// it; any other row (new, or a copy of another row) gets the largest ID
// in the column + 1, one after the other.
QStringList assignIds(const QStringList &ids);

// Project amount rows (データ区分 '0') of these items.
int projectAmountCount(Db &data, const QList<int> &ids);

// Saves the tree: every row numbered by position, parents recomputed from
// the levels, new IDs given; a new item gets an amount row in every project
// that lacks one, and the project amount rows of removed items that are
// no longer in the tree are deleted. Returns the rows as saved. The tree
// and the amounts are written in one transaction each, both committed
// only after every statement succeeded.
std::vector<TreeRow> saveTree(Db &master, Db &data, const std::vector<TreeRow> &rows, const QList<int> &removedIds);
