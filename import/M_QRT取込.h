#pragma once
// The version-2 file imports of the take-off programs (QRT/RC .R22,
// QRT/鉄骨 .SD2, QRT/仕上 .FD2), without their dialog: each takes the
// opened source and the target dialog's answers and writes the target
// project through the import frame (import/ImportFrame.h), in one
// transaction. Errors throw QrtError; the target is then as it was.
#include "import/ImportFrame.h"

#include <vector>

class Db;
class SourceDb;

// QRT/RC Ver.2: the code lists, the floors (when allowed), the overview
// (when allowed) and the RC quantities.
QString RC2_DefaultName(SourceDb &src);   // the trimmed 工事名称 of the first 物件概要１ row, or ""
Import::Counts RC2_Import(Db &db, SourceDb &src, const Import::Target &t);

// QRT/鉄骨 Ver.2: the overview (when allowed), the steel parts, the steel
// quantities grouped as the take-off program reports them, and the floors
// those use (when allowed).
QString ST2_DefaultName(SourceDb &src);   // as RC2_DefaultName
Import::Counts ST2_Import(Db &db, SourceDb &src, const Import::Target &t);

// QRT/仕上 Ver.2: the finishing rows and, from the header row (キー 0), the
// overview figures (when allowed). `sourceName` names a new overview row.
// The trimmed 工事名称 of the first O_共通概要A11 row (a Null one reads as
// empty); `hasRow` tells whether there was a row.
QString FN2_SourceName(SourceDb &src, bool *hasRow);
Import::Counts FN2_Import(Db &db, SourceDb &src, const Import::Target &t, const QString &sourceName);

// The finishing part names of a source (部位名称: 分類3 → 分類名称), in
// source order; a Null name reads as empty.
struct BuiMeisyo {
    QString code, name;
};
std::vector<BuiMeisyo> Load_BuiMeisyo(SourceDb &src);
// The name of the first entry whose code equals `code` exactly, or "".
QString Get_BuiMeisyo(const std::vector<BuiMeisyo> &table, const QString &code);
