/*
 * Lists and deletes the templates that share 工事概要 and 見積金額 with the projects, told apart by データ区分
 * '1', which templateRows adds to the number condition for the deletes.
 */
#include "records/M_概算一覧.h"
#include "core/M_物件一覧.h"
#include "platform/Db.h"
#include "platform/Variant.h"

Schema::Condition templateRows(const QString &table, const QString &no) {
    Schema::Condition c = Schema::sameKojiNo(table, no);
    // Adds no placeholder, so the single value from sameKojiNo still fits the extended condition.
    c.sql += QStringLiteral(R"( AND "データ区分" = '1')");
    return c;
}

std::vector<QStringList> readTemplateList(Db &data) {
    std::vector<QStringList> out;
    Db::Rows r = data.query(QStringLiteral(
        R"(SELECT "工事ＮＯ", "工事名称", "建設地", "用途", "構造", "階数Ｕ", "階数Ｏ", "階数ＰＨ", "建築面積", )"
        R"("法廷延床面積", "基礎延床面積", "地下延床面積", "地上延床面積", "見積日付" )"
        R"(FROM "工事概要" WHERE "データ区分" = '1' ORDER BY "工事ＮＯ")"));
    while (r.next()) {
        QStringList row;
        row.reserve(12);
        for (int i = 0; i <= 4; ++i)
            row << vText(r.value(i)).trimmed();
        // Three floor columns become one text, which is how 14 selected columns end up as 12
        // texts.
        row << floorText(r.value(5), r.value(6), r.value(7));
        for (int i = 8; i <= 12; ++i)
            row << listNumberText(r.value(i));
        row << dateText(r.value(13));
        out.push_back(std::move(row));
    }
    return out;
}

// Opens no transaction itself, so that Tanka_Save can delete and rewrite in one.
void deleteTemplateRows(Db &data, const QString &no) {
    for (const char *table : {"工事概要", "見積金額"}) {
        const Schema::Condition c = templateRows(QString::fromUtf8(table), no);
        data.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(QString::fromUtf8(table)), c.sql), {c.value});
    }
}

void deleteTemplate(Db &data, const QString &no) {
    Transaction tx(data);
    deleteTemplateRows(data, no);
    tx.commit();
}
