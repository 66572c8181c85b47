#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class Db;

// The project list: one row per project of 工事概要 (データ区分 '0') in
// construction-number order, columns 2 to 12 of the main list.
struct ProjectList {
    std::vector<QStringList> rows;   // 11 texts each: 工事NO … 見積日付
    QString lastKojiNO = QStringLiteral("0");
    QString lastKojiMeisyo;
};
ProjectList readProjectList(Db &db);

// The pieces, for reuse by the searches.
// Top-level amount totals (データ区分 '0', ＮＯ２ '1') by trimmed construction
// number; the first total read wins.
QHash<QString, double> amountTotals(Db &db);
QString floorText(const QVariant &u, const QVariant &o, const QVariant &ph);
QString dateText(const QVariant &yyyymmdd);
// A stored number as the list shows it ("1000000", not "1e+06"); Null gives "".
QString listNumberText(const QVariant &v);
