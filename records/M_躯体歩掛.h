#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>

class Db;

// The productivity-rate template: floor areas times a rate per row give the
// concrete, formwork and reinforcement of the whole building and of its
// foundation, basement and above-ground parts. Kept as one 工事概要 row
// with データ区分 '1' under a number of its own, the 20 rates in the 20
// structure-ratio columns.

// The rate sheet: four groups of five rows (rows 2 to 21), each group
// computed from one area of the header sheet (rows 8 to 11).
namespace Bukake {
constexpr int Groups = 4;
constexpr int Rows = 5;                 // コン床, 型枠床, 鉄筋床, 型枠コン, 鉄筋コン
constexpr int FirstRateRow = 2;
constexpr int LastRateRow = FirstRateRow + Groups * Rows - 1;
constexpr int FirstAreaRow = 8;         // 延床面積; then 基礎, 地下, 地上面積
// The group of a rate row, or of an area row; -1 for any other row.
int groupOfRateRow(int row);
int groupOfAreaRow(int row);
}  // namespace Bukake

// What the rules read and write, as the sheets hold them: number texts,
// empty for an empty cell.
struct BukakeFigures {
    std::array<QString, Bukake::Groups> areas;               // header rows 8 to 11
    std::array<QString, Bukake::Groups * Bukake::Rows> rates;       // rate rows 2 to 21
    std::array<QString, Bukake::Groups * Bukake::Rows> quantities;  // their column 3
};

// Leaving an area cell: with an area, the group's first three quantities
// follow it where their rate is a number, and the two per-concrete rows
// follow the concrete, the 型枠 row only when the concrete rate is a number
// and the 鉄筋 row only when the 型枠 rate is. An empty area changes nothing.
void Bukake_AreaLeft(BukakeFigures &f, int group);
// Leaving a rate cell (index 0 to 19 = rate row 2 to 21): the quantity
// follows when its divisor (the area, or the concrete for the last two rows
// of a group) is neither empty nor 0 and the rate is not empty. Emptying a
// rate leaves its quantity.
void Bukake_RateLeft(BukakeFigures &f, int index);
// Every area left, then every rate (as the window does after a load).
void Bukake_Recompute(BukakeFigures &f);

// A template as the window saves and opens it.
struct BukakeTemplate {
    QString no, name, site, use, structure;            // header rows 1 to 5
    std::array<QString, 5> areas;                     // rows 7 to 11: 建築, 延床, 基礎, 地下, 地上面積
    std::array<QString, Bukake::Groups * Bukake::Rows> rates;
    QVariant kaisuU, kaisuO, kaisuPH;                 // the held floor counts
};

// The number a template may be saved under: letters and digits, at most 12
// characters (as a new project's), not the reserved "0", and not a
// project's (one number names one row of 工事概要). The message refusing
// it, or empty.
QString Bukake_CheckNo(Db &data, const QString &no);
// Whether a template row (データ区分 '1') has the number.
bool Bukake_Exists(Db &data, const QString &no);
// The 工事概要 fields of a template's header, as both template windows
// store them: name, site, use, structure, the held floor counts (0 when
// empty), the first `areas` areas (0 when empty) and 見積日付 `today`.
QVariantMap Bukake_HeaderValues(const BukakeTemplate &t, const QString &today, size_t areas);
// Writes the template row, adding it or rewriting the template's fields
// (its other columns keep their values): one transaction, in which the
// number is checked again; a refusal or failure (QrtError) leaves what was
// stored. Empty numbers are stored as 0 and texts cut to their widths;
// 見積日付 becomes `today` (yyyymmdd).
void Bukake_Save(Db &data, const BukakeTemplate &t, const QString &today);
// The stored template (Null numbers empty, the rates 0 where Null), or
// nothing when the number has no template row.
std::optional<BukakeTemplate> Bukake_Read(Db &data, const QString &no);
