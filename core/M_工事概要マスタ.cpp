/*
 * Reads and saves the overview defaults and builds the names of their columns. Rows travel as maps
 * from column name to value, so the names built here serve as keys into what is read and saved.
 */
#include "core/M_工事概要マスタ.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <vector>

namespace {
const QString Table = QStringLiteral("工事概要ﾒﾝﾃﾏｽﾀ");
const char *const Headings[] = {"地業工事", "外部仕上", "内部仕上", "設備", "その他"};
const char *const Groups[] = {"地業", "外部", "内部", "設備", "その他"};
const char *const Digits[] = {"１", "２", "３", "４", "５"};

std::vector<QVariantMap> readAll(Db &master) {
    std::vector<QVariantMap> rows;
    Db::Rows r = master.query(QStringLiteral(R"(SELECT * FROM "工事概要ﾒﾝﾃﾏｽﾀ")"));
    while (r.next()) {
        QVariantMap m;
        // Takes whatever columns the table has, so a save also writes back those that the caller
        // does not know.
        for (int i = 0; i < r.fieldCount(); ++i)
            m.insert(r.fieldName(i), r.value(i));
        rows.push_back(std::move(m));
    }
    return rows;
}
}  // namespace

// The arrays start at 0, so g and k must lie between 1 and 5; nothing checks them.
// gaiyoMenteContent(2, 3) gives 外部３内容.
QString gaiyoMenteHeading(int g) { return QString::fromUtf8(Headings[g - 1]); }
QString gaiyoMenteItem(int g, int k) { return QString::fromUtf8(Groups[g - 1]) + QString::fromUtf8(Digits[k - 1]); }
QString gaiyoMenteContent(int g, int k) { return gaiyoMenteItem(g, k) + QStringLiteral("内容"); }

QVariantMap readGaiyoMente(Db &master) {
    const std::vector<QVariantMap> rows = readAll(master);
    QVariantMap out;
    if (rows.empty())
        return out;
    for (auto it = rows.front().cbegin(); it != rows.front().cend(); ++it)
        out.insert(it.key(), vText(*it));
    return out;
}

void saveGaiyoMente(Db &master, const QVariantMap &values) {
    Transaction tx(master);
    // no key to address the first row by: write the table again in its order
    std::vector<QVariantMap> rows = readAll(master);
    if (rows.empty())
        rows.emplace_back();
    // Columns missing from the values keep what they held.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.front().insert(it.key(), *it);
    // Set after the values, so an entry for キー among them cannot replace it.
    rows.front().insert(QStringLiteral("キー"), QStringLiteral("1"));
    master.exec(QStringLiteral(R"(DELETE FROM "工事概要ﾒﾝﾃﾏｽﾀ")"));
    for (const QVariantMap &row : rows)
        Schema::insert(master, Table, row);
    tx.commit();
}
