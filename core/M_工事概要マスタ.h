#pragma once
#include <QString>
#include <QVariantMap>

class Db;

// The overview defaults, one row of 工事概要ﾒﾝﾃﾏｽﾀ: five group headings and
// a name and a content for each of the five items of every group.
// Groups g and items k count from 1.
QString gaiyoMenteHeading(int g);          // 地業工事, 外部仕上, 内部仕上, 設備, その他
QString gaiyoMenteItem(int g, int k);      // 地業１ … その他５
QString gaiyoMenteContent(int g, int k);   // 地業１内容 … その他５内容

// The first row the database returns, every column as text (Null as "");
// empty when the table has no row.
QVariantMap readGaiyoMente(Db &master);
// Writes the values over the first row (キー "1"), adding the row when the
// table has none; other rows stay as they were. One transaction.
void saveGaiyoMente(Db &master, const QVariantMap &values);
