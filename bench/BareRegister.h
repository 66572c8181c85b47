#pragma once
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Schema.h"

#include <QStringList>

// The same work as copyProject and deleteProject written by hand, each in
// one transaction, with the same condition on the number (its index serves
// it).
inline void bareCopy(Db &db, const QString &source, const QString &target) {
    Transaction tx(db);
    for (const ProjectTable &t : projectTablesCopyOrder()) {
        const Schema::Condition same = Schema::sameKojiNo(t.name, source);
        QStringList cols, values;
        for (const Schema::Column &c : Schema::table(t.name).columns) {
            cols << Db::quoted(c.name);
            values << (c.name == t.noColumn ? QStringLiteral("CAST(? AS TEXT)") : Db::quoted(c.name));
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4")
                    .arg(Db::quoted(t.name), cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')), same.sql),
                {target, same.value});
    }
    tx.commit();
}

inline void bareDelete(Db &db, const QString &no) {
    Transaction tx(db);
    for (const ProjectTable &t : projectTablesDeleteOrder()) {
        const Schema::Condition same = Schema::sameKojiNo(t.name, no);
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(t.name), same.sql), {same.value});
    }
    tx.commit();
}
