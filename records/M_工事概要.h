#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Db;

// The overview record of a project, one row of 工事概要 keyed by 工事ＮＯ.
// The overview sheet owns every column except 郵便番号, N値 and the 20
// structure ratios: those belong to the disk exchange and the structure
// summary, and a save here never writes them.

// The columns the sheet writes, in table order (工事ＮＯ first).
const QStringList &gaiyoSheetColumns();
bool isGaiyoNumberColumn(const QString &column);

// Every column of the row, by name; an empty map when the number has none.
QVariantMap Gaiyo_Read(Db &db, const QString &kojiNo);

// Writes the sheet's columns of the row, updating it or adding it when
// missing, with データ区分 "0": texts cut to their widths, empty numbers as
// 0, columns not given written empty (texts) or 0 (numbers). One transaction,
// written only while kojiNo is still the project named kojiMeisyo (the name
// before this save; requireProject).
void Gaiyo_Save(Db &db, const QString &kojiNo, const QString &kojiMeisyo, const QVariantMap &values);
// The 工事名称 a save of these values stores (cut to the column), trimmed.
QString Gaiyo_StoredName(const QVariantMap &values);

// The first save of a new project: the project's four code lists and its row
// are written as one unit. False, with nothing written, when the number has
// meanwhile got a row; code-list rows left under the number by an earlier
// attempt are replaced, not doubled.
bool Gaiyo_SaveNew(Db &db, const QString &kojiNo, const QVariantMap &values);

// 階数Ｕ, 階数Ｏ, 階数ＰＨ of the row (Empty each when there is no row).
struct FloorCounts {
    QVariant u, o, ph;
};
FloorCounts Gaiyo_FloorCounts(Db &db, const QString &kojiNo);

// The overview defaults of 工事概要ﾒﾝﾃﾏｽﾀ under the 工事概要 column names
// they fill: headings 地業 … その他, item names 地業１ … その他５ and
// contents 地業１内容 … その他５内容; every value a text (Null as "").
// Empty map when the table has no row.
QVariantMap Get_GaiyoMente(Db &master);

// The caption beside a date box: "　" + yyyy + "年" + mm + "月" + dd + "日",
// parts missing from a shorter text simply absent.
QString dateCaption(const QString &yyyymmdd);
