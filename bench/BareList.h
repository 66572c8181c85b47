#pragma once
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// A row that changes is seen once the list is drawn again: the bare forms
// draw the list as it stands, through the same event loop as the program.
inline void drawList(QAbstractItemView &list) {
    list.viewport()->update();
    QApplication::processEvents();
}

// The list's statements, written by hand, each prepared once and read to
// the end: every project's, or (with `only`) one project's.
class BareList {
public:
    explicit BareList(Db &db, bool only = false) : m_totals(db.raw()), m_rows(db.raw()) {
        const QString one = only ? Schema::sameKojiNo(u("工事概要"), QString()).sql + u(" AND ") : QString();
        prepare(m_totals, u(R"(SELECT "工事ＮＯ", SUM("見積金額") FROM "見積金額" WHERE )") + one +
                              u(R"("データ区分" = '0' AND "ＮＯ２" = '1' GROUP BY "工事ＮＯ", "データ区分")"));
        prepare(m_rows, u(R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", )"
                          R"("階数ＰＨ", "法廷延床面積", "見積日付" FROM "工事概要" WHERE )") + one +
                            u(R"("データ区分" = '0' ORDER BY "工事ＮＯ")"));
    }
    int run(const QString &no = QString()) {
        readAll(m_totals, no);
        return readAll(m_rows, no);
    }

private:
    static void prepare(QSqlQuery &q, const QString &sql) {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            qFatal("cannot prepare: %s", qPrintable(q.lastError().text()));
    }
    static int readAll(QSqlQuery &q, const QString &no) {
        if (!no.isNull())
            q.bindValue(0, no);
        if (!q.exec())
            qFatal("cannot run: %s", qPrintable(q.lastError().text()));
        const int n = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                (void)q.value(i);
            ++rows;
        }
        return rows;
    }
    QSqlQuery m_totals, m_rows;
};

