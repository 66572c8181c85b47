#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class Db;

// The two searches of the project register. Both give the rows of the main
// list (columns 2 to 12: 工事NO … 見積日付) of the projects found, in
// construction-number order. Every condition enters as a parameter.

// One condition of the project search on a column of 工事概要.
struct SearchCondition {
    enum class Kind {
        TextRange,     // both ends needed, compared as text
        Contains,      // the typed text, % and _ taken literally
        NumberRange,   // either end; an empty end sets no limit
        DateRange,     // 見積日付 (yyyymmdd) compared as a number, either end
    };
    QString column;
    Kind kind = Kind::Contains;
    QString from;      // the text, or the lower end
    QString to;        // the upper end
};
std::vector<QStringList> searchProjects(Db &db, const std::vector<SearchCondition> &conditions);

// The use-by-client-class search. Counts of projects by 用途名称 and 区分.
struct UseClassCount {
    QString youto;
    QString kubun;
    int count = 0;
};
std::vector<UseClassCount> useClassCounts(Db &db);
// The projects behind a cell of the count table: on the heading row, those
// whose 区分 equals the cell's text; below it, those whose 用途名称 contains
// the use (empty: has none) and, for a class column, whose 区分 contains
// the class (empty: has none).
std::vector<QStringList> useClassProjects(Db &db, bool headingRow, bool classColumn, const QString &cellText,
                                          const QString &classText, const QString &useText);

// A typed text as a LIKE pattern matching the rows that contain it; the
// wildcards typed in it keep their meaning.
QString containsPattern(const QString &text);
