#pragma once
#include "compare/M_比較表表示.h"

#include <QStringList>

// The three comparison fills with their averages, as the comparison
// commands run them; returns the cells filled.
inline int fillAll(Db &data, Db &master, const QStringList &compared) {
    int cells = 0;
    for (int kind = 1; kind <= 3; ++kind) {
        Comparison c = Hikaku_Display(data, master, kind, compared, QString());
        Hikaku_Heikin(c);
        cells += c.a.rows() * c.a.cols() + c.b.rows() * c.b.cols();
    }
    return cells;
}
