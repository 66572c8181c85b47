#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Db;

// The project list: one row per project of 工事概要 (データ区分 '0') in
// construction-number order, as the main list's rows: 12 texts a project,
// one project after another: 除外 ("0", not ticked), 工事NO … 見積日付.
struct ProjectList {
    static constexpr int Columns = 12;
    std::vector<QString> texts;
    int count() const { return int(texts.size() / Columns); }
    // `col` as the main list counts: 1 除外, 2 工事NO, 3 工事名称 …
    QString &text(int project, int col) { return texts[size_t(project) * Columns + size_t(col - 1)]; }
    const QString &text(int project, int col) const { return texts[size_t(project) * Columns + size_t(col - 1)]; }
    QString lastKojiNO = QStringLiteral("0");
    QString lastKojiMeisyo;
};
// `only`: that project's rows alone (its number as the list shows it;
// blanks at either end do not count), else every project's. The texts
// have room for `spareRows` rows more.
ProjectList readProjectList(Db &db, const QString &only = QString(), int spareRows = 0);

// Where reading every project puts the project numbered `kojiNo` (blanks at
// either end not counting): the numbers just before and after it, trimmed
// as the list shows them, none where it comes first or last. One entry for
// each project of that number.
struct ListPlace {
    std::optional<QString> before, after;
};
std::vector<ListPlace> listPlaces(Db &db, const QString &kojiNo);

// The pieces, for reuse by the searches.
// Top-level amount totals (データ区分 '0', ＮＯ２ '1') by trimmed construction
// number; the first total read wins.
QHash<QString, double> amountTotals(Db &db);
QString floorText(const QVariant &u, const QVariant &o, const QVariant &ph);
QString dateText(const QVariant &yyyymmdd);
// A stored number as the list shows it ("1000000", not "1e+06"); Null gives "".
QString listNumberText(const QVariant &v);
