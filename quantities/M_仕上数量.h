#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class Db;

// A project's finishing quantities in 仕上部位別資料: one header row (キー 0)
// with the fittings and the imported building data, and one row per
// internal (内外区分 0) or external (1) finishing part (キー 1).
// Numbers travel as the texts the sheet shows ("" for none).

struct SiagePart {
    QString code, name, qty, ratio1, ratio2;   // 部位ｺｰﾄﾞ, 部位名称, 仕上数量, 延床当り, 部位当り
};

// The fittings of one side: quantities of 建具, 塗装, ガラス, モルタル,
// コーキング, the count of places and the ratios of the 建具 quantity.
struct SiageFittings {
    std::array<QString, 5> qty;
    QString count;            // "" when stored as 0
    QString ratio1, ratio2;   // ratio2: external side only (外部面積当り)
};

struct SiageSheet {
    std::vector<SiagePart> inner, outer;
    SiageFittings in, out;
};

// 延容積 and 法廷延床面積 of the project's overview, each as the nearest
// whole number (halves to the even neighbour); 0 without a row or value.
struct SiageDivisors {
    double volume = 0;      // 延容積
    double floorArea = 0;   // 法廷延床面積
};
SiageDivisors Siage_Divisors(Db &db, const QString &kojiNo);

// The project's rows, parts in key order (キー, 内外区分, 部位ｺｰﾄﾞ as text).
SiageSheet Siage_Read(Db &db, const QString &kojiNo);

// The code check before a save: no blank code and no code twice within one
// part list (the same code may stand once on each side).
struct CodeCheck {
    bool ok = true;
    QString sheetWord;   // "内部仕上で" / "外部仕上で"
    QString message;
};
CodeCheck Check_Code(const QStringList &innerCodes, const QStringList &outerCodes);

// Replaces the project's part rows and writes the fittings into its header
// row (added with 部位ｺｰﾄﾞ "000" when missing; its imported columns keep
// their values), all in one transaction. Checks the codes first and throws
// QrtError, writing nothing, when they fail; any database error rolls
// everything back and reaches the caller. Written only while kojiNo is
// still the project named kojiMeisyo (requireProject).
void Siage_Save(Db &db, const QString &kojiNo, const QString &kojiMeisyo, const SiageSheet &sheet);

// A quantity's ratio: nullopt when the divisor is 0 (the cell keeps its value).
std::optional<double> Siage_Ratio(const QString &qty, double divisor);

// 仕上データ: the finishing take-off behind the sheet, read-only.
struct Takeoff {
    std::vector<QStringList> outerRooms;   // 部屋NO, 部屋名称, 個所, 床面積, 周長, 壁面積
    std::vector<QStringList> innerRooms;   // the 19 columns of the internal sheet
    std::vector<QStringList> fittings;     // 内外, 建具記号 … その他数量 (10); empty for an unknown 内外区分
};
// Reads both take-off tables; floor names come from the loaded floor table.
Takeoff Takeoff_Read(Db &db);
// quantity ÷ base as Currency, rounded to 2 decimals half up; "" when the
// base is 0 or empty or the quantity is empty.
QString Takeoff_Ratio(const QString &qty, const QString &base);

// The part rows (データ区分 1) carrying the room name, in stored order:
// 部位コード, 部位名称, 部位数量.
std::vector<QStringList> Takeoff_RoomParts(Db &db, const QString &roomName);
