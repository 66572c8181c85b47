/*
 * Compares the column kinds a source reports with a built-in list and throws at the first
 * difference. checkStoredKinds finds the table by its SourceDb::nameKey, asks the source for its
 * kinds, then compares by position or by name. The list is built at the first call and only read
 * afterwards. What cannot be compared passes: an unlisted table, a source reporting no kinds, or a
 * column missing on either side.
 */
#include "import/SourceKinds.h"

#include "platform/QrtError.h"
#include "platform/Utf8.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace Import {

namespace {

using Stored = SourceDb::Stored;
constexpr Stored Text = Stored::Text, Number = Stored::Number;
using Columns = QList<QPair<QString, Stored>>;

// Every table the version-2 imports read, its columns in stored order.
const QHash<QString, Columns> &storedColumns() {
    // A function-local static is initialised once, at the first call, so callers do not depend on
    // the order in which globals are set up, and the returned reference stays valid.
    static const QHash<QString, Columns> tables = [] {
        // The order of the columns inside an entry counts, because the check by position pairs
        // them by index: one put in the middle shifts all those after it. The order of the tables
        // does not matter, as they end up in a hash.
        const QList<QPair<QString, Columns>> list = {
            {u("物件概要１"), {{u("工事名称"), Text}, {u("工事場所"), Text}, {u("用途名称"), Text}, {u("構造名称"), Text}, {u("階構成地下"), Number}, {u("階構成一般"), Number}, {u("階構成ペント"), Number}, {u("建築面積"), Number}, {u("延容積"), Number}, {u("延床面積"), Number}}},
            {u("物件概要３コンクリート"), {{u("コンクリート強度"), Text}, {u("変更名称"), Text}}},
            {u("物件概要３型枠"), {{u("型枠種別"), Text}, {u("変更名称"), Text}}},
            {u("物件概要３鉄筋"), {{u("材種コード"), Text}, {u("変更名称"), Text}}},
            {u("階構成表"), {{u("階コード"), Number}, {u("階名称"), Text}, {u("階区分"), Number}}},
            {u("階基準"), {{u("キー"), Number}, {u("階垂直"), Text}, {u("階高"), Text}, {u("面積"), Text}}},
            {u("部位階別集計"), {{u("部材コード"), Number}, {u("階コード"), Number}, {u("部位コード"), Number}, {u("コンクリート強度"), Text}, {u("型枠種別"), Text}, {u("鉄筋タイプ"), Number}, {u("材種コード"), Text}, {u("鉄筋径"), Text}, {u("ガス圧径①"), Text}, {u("ガス圧径②"), Text}, {u("数量"), Number}}},
            {u("計算情報"), {{u("材質基準値鋼材"), Text}, {u("材質基準値ボルト"), Text}}},
            {u("物件概要２材質"), {{u("材質コード"), Text}, {u("材質名称"), Text}}},
            {u("物件概要２部位"), {{u("部位コード"), Number}, {u("部位名称"), Text}, {u("使用区分"), Number}}},
            {u("計算"), {{u("大分類コード"), Number}, {u("部位コード"), Number}, {u("材種出力順ＮＯ"), Number}, {u("材質継手コード"), Text}, {u("材種コード"), Number}, {u("ＳＲＣ階コード"), Number}, {u("節コード"), Number}, {u("サイズＡ"), Number}, {u("サイズＢ"), Number}, {u("サイズＣ"), Number}, {u("サイズＤ"), Number}, {u("数量"), Number}, {u("重量溶接長"), Number}, {u("塗装コード"), Number}, {u("塗装面積"), Number}, {u("耐火コード"), Number}, {u("耐火面積"), Number}}},
            {u("物件材種マスター"), {{u("材種コード"), Number}, {u("材種名称"), Text}}},
            {u("節階基準"), {{u("キー"), Number}, {u("階"), Text}}},
            {u("物件概要３塗装"), {{u("塗装コード"), Number}, {u("塗装名称"), Text}}},
            {u("物件概要３耐火"), {{u("耐火コード"), Number}, {u("耐火名称"), Text}}},
            {u("O_共通概要A11"), {{u("工事名称"), Text}, {u("工事NO年"), Number}, {u("工事NO月"), Number}, {u("工事NO日"), Number}, {u("工事NO棟"), Number}}},
            {u("部位名称"), {{u("分類3"), Text}, {u("分類名称"), Text}}},
            {u("部位別資料"), {{u("キー"), Number}, {u("内外区分"), Number}, {u("部位コード"), Text}, {u("仕上数量"), Number}, {u("延床当り"), Number}, {u("部位当り"), Number}, {u("建築面積㎡"), Number}, {u("建築面積坪"), Number}, {u("延床面積㎡"), Number}, {u("延床面積坪"), Number}, {u("延容積"), Number}, {u("外壁面積"), Number}, {u("用途名"), Text}, {u("構造名"), Text}, {u("階構成地下"), Number}, {u("階構成一般"), Number}, {u("階構成ＰＨ"), Number}, {u("戸数"), Number}, {u("部屋数"), Number}, {u("内部数量"), Number}, {u("内部個所"), Number}, {u("内部延床当り"), Number}, {u("内部塗装数量"), Number}, {u("内部ｶﾞﾗｽ数量"), Number}, {u("内部ﾓﾙﾀﾙ数量"), Number}, {u("内部ｺｰｷﾝｸﾞ数量"), Number}, {u("外部数量"), Number}, {u("外部個所"), Number}, {u("外部延床当り"), Number}, {u("外部面積当り"), Number}, {u("外部塗装数量"), Number}, {u("外部ガラス数量"), Number}, {u("外部モルタル数量"), Number}, {u("外部コーキング数量"), Number}}},
            {u("内訳明細"), {{u("階層コード１"), Number}, {u("第１階層１"), Number}, {u("第２階層１"), Number}, {u("第３階層１"), Number}, {u("第４階層１"), Number}, {u("第５階層１"), Number}, {u("第６階層１"), Number}, {u("第７階層１"), Number}, {u("第８階層１"), Number}, {u("出力順"), Number}, {u("データ種別"), Text}, {u("レコード属性"), Text}, {u("部位名"), Text}, {u("名称下"), Text}, {u("金額1"), Number}, {u("金額2"), Number}, {u("金額3"), Number}}},
        };
        QHash<QString, Columns> out;
        // Stored under nameKey, as checkStoredKinds looks them up. A table filed under another
        // form of its name would not be found, and its check would be skipped without a word.
        for (const auto &t : list)
            out.insert(SourceDb::nameKey(t.first), t.second);
        return out;
    }();
    return tables;
}

// Any kind but Text reads as 数値, so a third kind in the list would need its own word here.
QString kindName(Stored k) { return k == Text ? u("文字列") : u("数値"); }

// Names the kind that was expected, not the one found. The three texts go into one arg call, so a
// percent sign in a table or column name is not taken for a placeholder.
[[noreturn]] void moved(const QString &table, const QString &column, Stored expected) {
    throw QrtError(QrtError::BadFile, u("取込元のテーブル %1 の列 %2 が%3として記録されていません。ファイルの列の定義が壊れています。")
                                          .arg(table, column, kindName(expected)));
}

}  // namespace

void checkStoredKinds(SourceDb &src, const QString &table, const QStringList &columns) {
    const auto known = storedColumns().constFind(SourceDb::nameKey(table));
    if (known == storedColumns().constEnd())
        return;
    const QList<Stored> kinds = src.storedKinds(table);
    if (kinds.isEmpty())
        return;
    // The shorter list ends the comparison, so extra or missing columns at the end pass. Example:
    // 階構成表 expects Number, Text, Number; if the source reports Number, Number, Text, index 1
    // differs and the error names 階名称 as not stored as 文字列.
    if (columns.isEmpty()) {   // read by position
        for (qsizetype i = 0; i < known->size() && i < kinds.size(); ++i)
            if (kinds[i] != known->at(i).second)
                moved(table, known->at(i).first, known->at(i).second);
        return;
    }
    const QStringList stored = src.columns(table);
    // Only the columns asked for are checked. Example: for 金額1 the list gives Number; if the
    // source has it at index 14, kinds[14] must be Number too, otherwise the error says 数値 was
    // expected.
    for (const QString &column : columns) {
        const QString key = SourceDb::nameKey(column);
        for (const auto &[name, kind] : *known) {
            if (SourceDb::nameKey(name) != key)
                continue;
            // The index ties a name to its kind, so columns and storedKinds must list the table in
            // the same order. The second bound keeps kinds[i] in range when the lists differ in
            // length.
            for (qsizetype i = 0; i < stored.size() && i < kinds.size(); ++i)
                if (SourceDb::nameKey(stored[i]) == key && kinds[i] != kind)
                    moved(table, column, kind);
        }
    }
}

}  // namespace Import
