/*
 * Reads and rewrites the simple code/name masters. A fixed list ties each kind number to its
 * table, title and menu item; the read and save functions then work on any table of that shape by
 * name. Saving renumbers the rows by position, so a name's code changes when a row above it is
 * added or removed.
 */
#include "core/M_マスタメンテ.h"
#include "core/AppState.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

const std::vector<CodeNameMaster> &codeNameMasters() {
    static const std::vector<CodeNameMaster> v = [] {
        struct M {
            const char *table, *title, *menu;
        };
        static const M ms[] = {
            {"建設地ﾏｽﾀ", "建設地ﾏｽﾀ-", "Kensetuti"},
            {"発注者区分ﾏｽﾀ", "発注者区分ﾏｽﾀ-", "Hattyusya_Kubun"},
            {"発注者ﾏｽﾀ", "発注者ﾏｽﾀ-", "Hattyusya"},
            {"設計者ﾏｽﾀ", "設計者ﾏｽﾀ-", "Sekkeisya"},
            {"施工者ﾏｽﾀ", "施工者ﾏｽﾀ-", "Sikosya"},
            {"担当者ﾏｽﾀ", "担当者ﾏｽﾀ-", "Tantosya"},
            {"用途ﾏｽﾀ", "用途ﾏｽﾀ-", "Yoto"},
            {"構造ﾏｽﾀ", "構造ﾏｽﾀ-", "Kozo"},
            {"敷地ﾏｽﾀ", "敷地状況ﾏｽﾀ-", "Sikiti"},
            {"基礎種別ﾏｽﾀ", "基礎種別ﾏｽﾀ-", "Kiso"},
            {"杭工法種別ﾏｽﾀ", "杭工法種別ﾏｽﾀ-", "Kuikoho"},
            {"山留種別ﾏｽﾀ", "山留種別ﾏｽﾀ-", "Yamadome"},
            {"土質ﾏｽﾀ", "土質ﾏｽﾀ", "Tisitu"},
        };
        std::vector<CodeNameMaster> out;
        int kind = 0;
        // The kind is the position in the list above: 建設地ﾏｽﾀ is 1, 土質ﾏｽﾀ is 13. An entry put in
        // between would renumber those after it.
        for (const M &m : ms)
            out.push_back({++kind, QString::fromUtf8(m.table), QString::fromUtf8(m.title), m.menu});
        return out;
    }();
    return v;
}

const CodeNameMaster &codeNameMaster(int kind) {
    for (const CodeNameMaster &m : codeNameMasters())
        if (m.kind == kind)
            return m;
    throw QrtError(QrtError::General, QStringLiteral("マスタの種類 %1 はありません。").arg(kind));
}

std::vector<MasterRow> readMaster(Db &db, const QString &table) {
    std::vector<MasterRow> rows;
    Db::Rows r = db.query(QStringLiteral(R"(SELECT "番号", "名称" FROM %1 ORDER BY "番号")").arg(Db::quoted(table)));
    while (r.next())
        rows.push_back({vText(r.value(0)), vText(r.value(1))});
    return rows;
}

QStringList masterNames(Db &db, const QString &table) {
    QStringList names;
    Db::Rows r = db.query(QStringLiteral(R"(SELECT "名称" FROM %1)").arg(Db::quoted(table)));
    while (r.next())
        names << vText(r.value(0));
    return names;
}

void saveMaster(Db &db, const QString &table, const QStringList &names) {
    Schema::table(table);   // only tables of the schema
    // Delete and inserts belong together: without the transaction a failing insert would leave the
    // master empty or half filled. An empty list of names empties the table.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM %1").arg(Db::quoted(table)));
    int no = 0;
    for (const QString &name : names)
        Schema::insert(db, table, {{QStringLiteral("番号"), ++no}, {QStringLiteral("名称"), name}});
    tx.commit();
}
