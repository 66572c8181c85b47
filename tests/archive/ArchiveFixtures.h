#pragma once
// Rows, table snapshots and window steps shared by the archive tests.
#include "archive/F_物件FDD保存.h"
#include "archive/M_FDD関係.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "platform/Modal.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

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

// The save and load windows as a user drives them: the window made
// active, a button pressed with the space bar, a drive list's entry picked
// with the keyboard.
inline void activate(QDialog &d) {
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
}
inline void press(QPushButton *b) {
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}
inline void pick(QComboBox *box, const QString &folder) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != folder; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), folder);
}

// The project of the list's active row saved through the save window onto
// the exchange folder.
inline void saveProject(F_物件一覧 &w, const QString &exchange) {
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<F_物件FDD保存 &>(d);
        activate(d);
        pick(dlg.Combo1, exchange);
        press(dlg.Hozon);
    });
    w.action(QStringLiteral("mnu_bs"))->trigger();
    Modal::setHandler({});
}

}  // namespace ArchiveFixtures
