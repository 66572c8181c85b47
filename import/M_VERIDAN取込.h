#pragma once
// The VERIDAN estimate breakdown: its 17-field record as the three sources
// give it (a VERIDAN project database, a version-2 file, the standard text
// file), which records are kept, the build into VERIDAN内訳 rows, and their
// writing into a target project through the import frame.
#include "import/ImportFrame.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <vector>

class Db;
class SourceDb;

namespace Veridan {

inline const QString Table = QStringLiteral("VERIDAN内訳");
inline const QString SourceTable = QStringLiteral("内訳明細");
inline const QString NoData = QStringLiteral("データが１件もありません。");

struct Record {
    int source = 0;                  // 1-based row of the table, or line of the text
    int level = 0;                   // 階層コード１
    std::array<double, 8> levels{};   // 第１階層１ … 第８階層１
    double order = 0;                // 出力順
    QString kind;                    // データ種別
    QVariant attr;                   // レコード属性 (Null kept)
    QVariant buiName, nameLower;     // 部位名, 名称下
    std::array<QVariant, 3> amounts; // 金額1 … 金額3 (Null kept)
};

// The keep rule: kind "S" with any attribute but "C" (Null included), kind
// "M" with attribute "S" or "T". Rows whose level is outside 1 to 8 have no
// level column to sort by and are dropped as well.
bool kept(const QString &kind, const QVariant &attr, int level);

// The kept records of 内訳明細, in stored order. Throws QrtError naming the
// row and the column when a field that must be a number is not one, or
// QrtError::NoTable when the source has no such table.
std::vector<Record> fromSource(SourceDb &src);

// The standard text file: line 1 the header (500 bytes: layout A, else B)
// with the project name; every further line a record at fixed byte
// positions in CP932. All lines are read and checked; a line that does not
// fit (not CP932, a number field holding anything but blanks, a sign,
// digits and one point, a text cut inside a character) stops the reading
// with its line number.
struct TextFile {
    QString name;          // from the header, blanks off both ends
    bool layoutA = false;
    std::vector<Record> records;   // the kept ones, in file order
};
TextFile readText(const QByteArray &bytes);
// Reads the file at its full path; throws QrtError when it cannot be read.
TextFile readTextFile(const QString &path);

// The breakdown build: a record's own level column takes its 出力順, the
// records are sorted on the eight level columns (stable, so equal ones keep
// their order) and numbered.
struct Line {
    int source = 0;        // the record's row or line
    QVariantMap values;    // keyed by column of VERIDAN内訳, without the construction number
};
std::vector<Line> build(std::vector<Record> records);

// Writes the breakdown into the target in one transaction: its VERIDAN内訳
// rows replaced; a new number gets an overview row with the name and the
// day of the import, an existing overview is left as it is. `from` names
// the source in error messages. Throws QrtError; the target is then as it was.
Import::Counts Veridan_Write(Db &db, const std::vector<Record> &records, const Import::Target &t,
                             const QString &from);

}  // namespace Veridan
