#pragma once
// The imports from the take-off programs' server databases (QRT/RC Ver.3-5,
// QRT/仕上 Ver.3-4), started by the choosers with the chosen source.
#include "import/ImportFrame.h"
#include "records/M_階構成.h"

#include <vector>

class Db;
class SourceDb;

// QRT/RC Ver.3-5: the code lists, the floors and the overview (each when
// allowed) and the RC quantities, floors looked up by name in the floor
// master (readKaiMaster).
// QrtError naming the table when the source has no 物件概要１ row
// (NoCalculatedData); the target is then untouched.
Import::Counts RC_Import(Db &db, SourceDb &src, const std::vector<KaiFloor> &kaiMaster, const Import::Target &t);
inline constexpr long NoCalculatedData = 0x7A01;

// QRT/仕上 Ver.3-4: the finishing rows and, from the header row (キー 0),
// the overview figures (when allowed); a new overview row is named
// `sourceName`, trimmed.
Import::Counts FN_Import(Db &db, SourceDb &src, const Import::Target &t, const QString &sourceName);
