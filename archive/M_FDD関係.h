#pragma once
// The two archive texts: the project text "DEDAVAZ.CSV" (one line a row of
// the twelve project tables, 118 fields a line) and the master text
// "DEDAVAZ_MST.CSV" (one line a row of the chosen masters, 57 fields).
// Each record kind is one field layout; the writer and the reader both
// follow it. Texts travel between double quotes with no escape, so a text
// holding a double quote or a line break cannot be written and is refused.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

class Db;

namespace Fdd {

inline const QString ProjectText = QStringLiteral("DEDAVAZ.CSV");
inline const QString MasterText = QStringLiteral("DEDAVAZ_MST.CSV");
inline const QString EndMessage = QStringLiteral("ＦＤＤ読み込みが終了しました。");
inline const QString TableOpenFailed = QStringLiteral("ﾃｰﾌﾞﾙｵｰﾌﾟﾝに失敗しました．");
constexpr int ProjectFields = 118;
constexpr int MasterFields = 57;
// The largest archive text a load takes: beyond any real project (one of
// 100,000 rows writes about 47 MB), small enough that a hostile archive
// cannot fill the memory or the work folder.
constexpr qint64 MaxTextBytes = 64 * 1024 * 1024;

enum class Form {
    Quoted,     // "text" (a number column in quotes for some kinds)
    Bare,       // a number without quotes; empty reads back as Null
    BareZero,   // a number without quotes; empty reads back as 0
};

struct Field {
    QString column;   // the column as the schema spells it
    Form form;
};

struct Layout {
    QString tag;                 // field 1
    QString table;
    std::vector<Field> fields;   // field 2 onwards (a column may repeat)
    int width = 0;               // fields a line, padding included
};

// Index 0 is table number 1 (the dump's order); kinds 0 to 14 of the masters.
const std::vector<Layout> &projectLayouts();
const std::vector<Layout> &masterLayouts();

// The order in which a master's rows are numbered, the same in the dump
// and the load.
QString masterOrder(const Layout &l);

// Step shown while a dump runs: the table (1-based) and rows done of rows.
using Progress = std::function<void(int table, int done, int rows)>;

// The whole text in CP932 with CR LF. Throws QrtError naming the table,
// the row and the column when a text cannot be written, and one numbered
// NoTable when a table cannot be read, even half-way: TableOpenFailed and
// the database's reason on the next line (its source names the table).
QByteArray Koji_Dump(Db &db, const QString &kojiNo, const Progress &progress = {});
QByteArray Mst_Dump(Db &db, const std::vector<int> &kinds, const Progress &progress = {});

}  // namespace Fdd
