#pragma once
#include "platform/Currency.h"
#include <QString>
#include <QVariant>
#include <vector>

class Db;

// The floors of a project (物件用階) and their generation from the floor
// counts and the floor master 階構成ﾏｽﾀ.

struct KaiFloor {
    int code = 0;
    QString name;
};

// 階構成ﾏｽﾀ in ascending 階コード.
std::vector<KaiFloor> readKaiMaster(Db &master);

// The floor rows for the counts: the foundation row (code 1, named "F"
// unless every count is 0), the basement floors from "B"+U up to "B1", the
// floors above ground from the first up to O, the penthouse floors up to
// "P"+PH. A count that names no floor of its band gives no basement floors
// and every floor above ground or penthouse floor. Empty counts count as 0.
std::vector<KaiFloor> Kai_Generate(const QVariant &u, const QVariant &o, const QVariant &ph,
                                   const std::vector<KaiFloor> &master);

// One sheet row as it is shown and saved: texts of columns 1 to 5.
struct KaiRow {
    QString name, height, area, comment, code;
};

// The project's stored floors in ascending 階コード; empty or Null heights
// and areas read as "0", a Null comment as "".
std::vector<KaiRow> Kai_Read(Db &data, const QString &kojiNo);

// Replaces the project's floors by the rows (empty height and area as 0),
// in one transaction, while kojiNo is still the project named kojiMeisyo
// (requireProject).
void Kai_Save(Db &data, const QString &kojiNo, const QString &kojiMeisyo, const std::vector<KaiRow> &rows);

// Floor areas by class, from the rows down to the first without a code:
// code 1 the foundation (the last such row wins), 2-10 basement, 11-118
// above ground with the penthouse floors. 法廷延床面積 = basement + above.
struct KaiMenseki {
    bool hasFoundation = false;
    Currency foundation, basement, above, total;
};
KaiMenseki Sum_KaiMenseki(const std::vector<KaiRow> &rows);
