/*
 * Checks, copies, renumbers and deletes projects across the twelve tables listed here. Each table
 * is paired with its number column from the schema, and Schema::sameKojiNo supplies the condition
 * that finds a number's rows. copyProject, renumberProject and deleteProject each run in one
 * transaction of their own, while deleteProjectRows leaves that to its caller. kojiNoExists counts
 * templates (データ区分 '1') as well; projectRegistered and projectStillListed pass over them.
 */
#include "core/M_物件管理.h"
#include "core/AppState.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QStringList>
#include <vector>

namespace {
ProjectTable projectTable(const char *name) {
    const QString table = QString::fromUtf8(name);
    // The column's spelling differs between tables, such as 工事ＮＯ in 工事概要, so it is looked up. A
    // table for which the schema gives none throws when the list is first built, rather than being
    // left out of copies and deletes.
    const QString column = Schema::kojiNoColumn(table);
    if (column.isEmpty())
        throw QrtError(3265, QStringLiteral("テーブル「%1」に工事NOの列がありません。").arg(table));
    return {table, column};
}

std::vector<ProjectTable> tablesOf(std::initializer_list<const char *> names) {
    std::vector<ProjectTable> v;
    for (const char *n : names)
        v.push_back(projectTable(n));
    return v;
}

const QString Gaiyo = QStringLiteral("工事概要");

// Writes to the project's tables, each with its values: run as one
// statement where the engine takes that (a copy or a delete then costs a
// server one round trip, not one a table).
struct Writes {
    // sql[i] and values[i] belong together; add appends to both.
    QStringList sql;
    std::vector<QVariantList> values;
    void add(const QString &statement, const QVariantList &v) {
        sql << statement;
        values.push_back(v);
    }
    void run(Db &db) const {
        // An empty result means the statements have to run one by one. That route is all or
        // nothing only inside a transaction, which run does not open itself.
        const QString one = db.dialect().writesInOneSql(sql);
        if (one.isEmpty()) {
            for (qsizetype i = 0; i < sql.size(); ++i)
                db.exec(sql[i], values[size_t(i)]);
            return;
        }
        // The joined statement takes its parameters in statement order, so the lists are strung
        // together in the order they were added.
        QVariantList all;
        for (const QVariantList &v : values)
            all << v;
        db.exec(one, all);
    }
};

// The first 工事概要 row of a number: the project before a template.
QString firstGaiyo(const Schema::Condition &c) {
    return QStringLiteral(R"(SELECT "工事ＮＯ" FROM "工事概要" WHERE %1 ORDER BY "データ区分", "工事ＮＯ" LIMIT 1)").arg(c.sql);
}
}  // namespace

const std::vector<ProjectTable> &projectTablesCopyOrder() {
    // Built on the first call and kept. renumberProject goes through the tables in this order too.
    static const std::vector<ProjectTable> v =
        tablesOf({"工事概要", "VERIDAN内訳", "RC階部位材料別", "ﾎﾞｰﾘﾝｸﾞ柱状図", "見積金額", "鉄骨階別部位別",
                  "物件用ｺﾝｸﾘｰﾄ強度", "物件用階", "物件用型枠種別", "物件用鉄筋材種", "物件用鉄骨部位", "仕上部位別資料"});
    return v;
}

const std::vector<ProjectTable> &projectTablesDeleteOrder() {
    // The same twelve tables as in projectTablesCopyOrder, in another order. A table added to one
    // list belongs in the other as well, or a deleted project leaves its copied rows behind.
    static const std::vector<ProjectTable> v =
        tablesOf({"工事概要", "ﾎﾞｰﾘﾝｸﾞ柱状図", "RC階部位材料別", "鉄骨階別部位別", "見積金額", "物件用ｺﾝｸﾘｰﾄ強度",
                  "物件用階", "物件用型枠種別", "物件用鉄筋材種", "物件用鉄骨部位", "VERIDAN内訳", "仕上部位別資料"});
    return v;
}

bool kojiNoExists(Db &db, const QString &no, QString *stored) {
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, no);
    const QVariant v = db.scalar(firstGaiyo(same), {same.value});
    if (isVEmpty(v))
        return false;
    // The caller gets the number as stored, without blanks at the ends. When nothing is found,
    // stored keeps its former value.
    if (stored)
        *stored = vText(v).trimmed();
    return true;
}

bool projectRegistered(Db &db, const QString &no) {
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, no);
    // In SQL, NULL <> '1' is not true, so rows without a データ区分 need the IS NULL test to count as
    // projects.
    return db.scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要" WHERE %1 AND ("データ区分" IS NULL OR "データ区分" <> '1'))")
                         .arg(same.sql),
                     {same.value})
               .toInt() > 0;
}

// Number and name must both still match, so a project renamed meanwhile counts as gone. If several
// rows share the number, one with the right name is enough; blanks around the names do not matter.
bool projectStillListed(Db &db, const QString &no, const QString &name) {
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, no);
    Db::Rows r = db.query(
        QStringLiteral(R"(SELECT "工事名称" FROM "工事概要" WHERE %1 AND ("データ区分" IS NULL OR "データ区分" <> '1'))").arg(same.sql),
        {same.value});
    const QString want = name.trimmed();
    while (r.next())
        if (vText(r.value(0)).trimmed() == want)
            return true;
    return false;
}

QString projectGoneText(const QString &no, const QString &name) {
    return QStringLiteral("工事NO %1「%2」は登録されていません。他の端末で削除されたか、工事NOが変更されています。")
        .arg(no.trimmed(), name.trimmed());
}

// Returns silently while the project is listed and throws ProjectGone otherwise, so work placed
// after the call does not start on a missing project.
void requireProject(Db &db, const QString &no, const QString &name) {
    if (!projectStillListed(db, no, name))
        throw QrtError(ProjectGone, projectGoneText(no, name));
}

QString Chk_ReservedKojiNo(const QString &no) {
    // Only a single 0 is refused, with or without blanks around it; 00 passes.
    if (no.trimmed() == QLatin1String("0"))
        return QStringLiteral("工事NO 0 は使用できません。別の工事NOを入力して下さい");
    return QString();
}

// Copies inside the database, one INSERT ... SELECT for each table, with every column taken over
// except the number. It does not check whether the target is free; kojiNoExists answers that
// beforehand.
void copyProject(Db &db, const QString &source, const QString &target) {
    const QString to = target.trimmed();
    Writes writes;
    for (const ProjectTable &t : projectTablesCopyOrder()) {
        const Schema::Condition same = Schema::sameKojiNo(t.name, source);
        const Schema::Table &def = Schema::table(t.name);
        QStringList cols, values;
        for (const Schema::Column &c : def.columns) {
            cols << Db::quoted(c.name);
            values << (c.name == t.noColumn ? QStringLiteral("CAST(? AS TEXT)") : Db::quoted(c.name));
        }
        QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4")
                          .arg(Db::quoted(t.name), cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')), same.sql);
        // A project and a template can share a number, so only the first 工事概要 row is copied, the
        // project if there is one. The other tables copy all rows of the number.
        if (t.name == Gaiyo)
            sql += QStringLiteral(R"( ORDER BY "データ区分", "工事ＮＯ" LIMIT 1)");
        // The target comes first because its placeholder stands in the select list, ahead of the
        // one in the WHERE condition.
        writes.add(sql, {Schema::fit(Schema::column(t.name, t.noColumn), to), same.value});
    }
    // The statements are prepared before the transaction opens, so an error while building them
    // leaves nothing to undo.
    Transaction tx(db);
    writes.run(db);
    tx.commit();
}

void renumberProject(Db &db, const QString &oldNo, const QString &newNo) {
    const QString to = newNo.trimmed();
    Transaction tx(db);
    for (const ProjectTable &t : projectTablesCopyOrder()) {
        // Fitted anew for each table, against the definition of that table's own number column.
        const QVariant value = Schema::fit(Schema::column(t.name, t.noColumn), to);
        const Schema::Condition same = Schema::sameKojiNo(t.name, oldNo);
        if (t.name == Gaiyo) {
            // only the first row; a template sharing the number keeps it
            db.exec(QStringLiteral(R"(UPDATE "工事概要" SET "工事ＮＯ" = ? WHERE "工事ＮＯ" = (%1))").arg(firstGaiyo(same)),
                    {value, same.value});
            continue;
        }
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(Db::quoted(t.name), Db::quoted(t.noColumn), same.sql),
                {value, same.value});
    }
    tx.commit();
}

void deleteProjectRows(Db &db, const QString &no) {
    // A blank number names no project, so nothing is deleted for it.
    if (no.trimmed().isEmpty())
        return;
    Writes writes;
    for (const ProjectTable &t : projectTablesDeleteOrder()) {
        const Schema::Condition same = Schema::sameKojiNo(t.name, no);
        writes.add(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(t.name), same.sql), {same.value});
    }
    // No transaction is opened here, so the caller can join the delete with other writes, as
    // deleteProject does with its own.
    writes.run(db);
}

void deleteProject(Db &db, const QString &no) {
    // Tested here as well, so that a blank number does not even open a transaction.
    if (no.trimmed().isEmpty())
        return;
    Transaction tx(db);
    deleteProjectRows(db, no);
    tx.commit();
}

// A QrtError from the release ends here as a message box, so the caller carries on; other
// exceptions pass through.
void releaseExclusiveLocks() {
    try {
        Reset_Haita(QStringLiteral("0"), true, QString());
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}
