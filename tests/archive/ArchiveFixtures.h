#pragma once
// Rows and table snapshots shared by the archive tests.
#include "archive/M_FDD関係.h"
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QMap>
#include <QStringList>

namespace ArchiveFixtures {

// Every row of a table (all projects), each as "column=value|…", sorted.
inline QStringList snapshot(Db &db, const QString &table) {
    QStringList rows;
    Db::Rows r = db.query(QStringLiteral("SELECT * FROM %1").arg(Db::quoted(table)));
    while (r.next()) {
        QStringList cells;
        for (const Schema::Column &c : Schema::table(table).columns) {
            const QVariant v = r.value(c.name);
            QString s = !v.isValid() || v.isNull() ? u("∅")
                      : c.type == Schema::Type::Text ? v.toString()
                                                     : QString::number(v.toDouble(), 'g', 15);
            cells << c.name + QLatin1Char('=') + s;
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

inline QMap<QString, QStringList> allProjectTables(Db &db) {
    QMap<QString, QStringList> all;
    for (const Fdd::Layout &l : Fdd::projectLayouts())
        all.insert(l.table, snapshot(db, l.table));
    return all;
}

inline QMap<QString, QStringList> allMasterTables(Db &db) {
    QMap<QString, QStringList> all;
    for (const Fdd::Layout &l : Fdd::masterLayouts())
        all.insert(l.table, snapshot(db, l.table));
    return all;
}

// Every column of every table filled: Japanese, half-width kana, ①, 髙,
// commas, negative and fractional numbers; a second row of Nulls where the
// table takes more than one row.
inline void richProject(const QString &no) {
    static const QStringList pool{u("髙橋,①ｱｲｳ"), u("東京都 港区"), u("ﾃｽﾄ,ﾃﾞｰﾀ"), u("Ａ－１"), u("abc")};
    for (const Fdd::Layout &l : Fdd::projectLayouts()) {
        const Schema::Table &t = Schema::table(l.table);
        const QString noCol = Schema::kojiNoColumn(l.table);
        for (int r = 1; r <= (l.table == u("工事概要") ? 1 : 2); ++r) {
            QVariantMap row;
            int i = 0;
            for (const Schema::Column &c : t.columns) {
                ++i;
                QVariant v;
                if (c.name == noCol)
                    v = no;
                else if (c.name == u("データ区分"))
                    v = u("0");
                else if (r == 2 && !c.notNull && !t.primaryKey.contains(c.name))
                    v = vNull();
                else if (c.type == Schema::Type::Text)
                    v = c.width > 0 ? pool[(i + r) % pool.size()].left(c.width) : pool[(i + r) % pool.size()];
                else if (c.type == Schema::Type::Integer)
                    v = (i % 3 == 0 ? -1 : 1) * (r * 100 + i);
                else if (c.type == Schema::Type::Money)
                    v = -1234.5678 + i + r;
                else
                    v = (i % 2 ? -1 : 1) * (0.125 + i * 10 + r);
                row.insert(c.name, v);
            }
            Schema::insert(*G().DbData, l.table, row);
        }
    }
}

}  // namespace ArchiveFixtures
