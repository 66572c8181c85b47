#pragma once
#include "platform/Db.h"

#include <QVariantList>

// A bare statement read to the end, every value of every row (the number of
// fields asked once: asking it builds the whole record each time).
inline void readToEnd(Db &db, const QString &sql, const QVariantList &params = {}) {
    Db::Rows r = db.query(sql, params);
    const int n = r.fieldCount();
    while (r.next())
        for (int i = 0; i < n; ++i)
            (void)r.value(i);
}
