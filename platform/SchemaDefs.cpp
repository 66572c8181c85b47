// The tables of both databases and the rows seeded into the fixed masters.
//
// Every column has exactly one spelling; statements elsewhere must use it.
// The construction-number column is spelled
//   工事ＮＯ (full-width): 工事概要, 見積金額, ﾎﾞｰﾘﾝｸﾞ柱状図, RC階部位材料別,
//                          鉄骨階別部位別, VERIDAN内訳
//   工事NO (half-width):   排他, 物件用階, 仕上部位別資料, 物件用ｺﾝｸﾘｰﾄ強度,
//                          物件用型枠種別, 物件用鉄筋材種, 物件用鉄骨部位
// The boring number of ﾎﾞｰﾘﾝｸﾞ柱状図 is ＮＯ (full-width); the row number of
// RC階部位材料別 and 鉄骨階別部位別 is NO (half-width).
//
// Text widths count characters; 0 means the text is stored as typed.

#include "platform/Schema.h"
#include "platform/Utf8.h"

namespace Schema {

namespace {

// The braces fill Column's members by position (name, type, width, notNull), so a change of their
// order in Schema.h must be followed in all these helpers. A column takes Null unless the call
// passes true.
Column text(const char *name, int width, bool notNull = false) {
    return Column{u(name), Type::Text, width, notNull};
}
// Only texts have a width, so the helpers for the other types pass 0.
Column integer(const char *name, bool notNull = false) {
    return Column{u(name), Type::Integer, 0, notNull};
}
Column dbl(const char *name) { return Column{u(name), Type::Double, 0, false}; }
Column money(const char *name) { return Column{u(name), Type::Money, 0, false}; }

// The order of the names is kept and becomes the order of the key's columns, which need not be the
// order of the columns in the table.
QStringList keys(std::initializer_list<const char *> names) {
    QStringList l;
    for (const char *n : names)
        l << u(n);
    return l;
}

// The thirteen code/name masters share one shape.
Table codeNameMaster(const char *name) {
    // The last pair of braces leaves primaryKeyName empty, so the constraint is named after the
    // table, e.g. PK_建設地ﾏｽﾀ.
    Table t{u(name), Database::Master, {integer("番号", true), text("名称", 80)}, keys({"番号"}), {}};
    return t;
}

// The four per-project code lists; the program relies on no key of theirs.
Table projectCodeList(const char *name, bool numericCode) {
    // The columns are appended in table order: project number, code, name. Only the type of コード
    // varies: numericCode makes it Integer, otherwise it is a text of 10 characters.
    Table t{u(name), Database::Data, {text("工事NO", 12)}, {}, {}};
    t.columns.push_back(numericCode ? integer("コード") : text("コード", 10));
    t.columns.push_back(text("名称", 40));
    return t;
}

// Puts the definitions together in one pass; tables() calls it once and keeps the result. The
// order of the columns within a table matters beyond the DDL, because insertRows() and the seed
// rows give their values by position.
std::vector<Table> build() {
    std::vector<Table> v;

    // ---- master database -------------------------------------------------

    // PASSWORD holds a salted hash string, or a plain password of old rows.
    v.push_back({u("ﾛｸﾞｲﾝﾏｽﾀ"), Database::Master,
                 {text("ユーザー名", 20, true), text("PASSWORD", 255), text("権限２", 20)},
                 keys({"ユーザー名"}), {}});

    // Without a key the table accepts a repeated or Null code. buildSeeds() fills it with a number
    // and a text per row, in this column order.
    v.push_back({u("階構成ﾏｽﾀ"), Database::Master,
                 {integer("階コード"), text("階名称", 10)}, {}, {}});

    for (const char *m : {"建設地ﾏｽﾀ", "発注者区分ﾏｽﾀ", "発注者ﾏｽﾀ", "設計者ﾏｽﾀ", "施工者ﾏｽﾀ",
                          "担当者ﾏｽﾀ", "用途ﾏｽﾀ", "構造ﾏｽﾀ", "敷地ﾏｽﾀ", "基礎種別ﾏｽﾀ",
                          "杭工法種別ﾏｽﾀ", "山留種別ﾏｽﾀ", "土質ﾏｽﾀ"})
        v.push_back(codeNameMaster(m));

    v.push_back({u("工事金額名称ﾏｽﾀ"), Database::Master,
                 {integer("番号"), integer("合計区分"), integer("親ID"), text("名称", 80), integer("ID")},
                 {}, {}});

    {
        // One row: the key "1", five headings, then name and content of
        // each of the five items of every group.
        Table t{u("工事概要ﾒﾝﾃﾏｽﾀ"), Database::Master, {text("キー", 1)}, {}, {}};
        // The row comes to 56 columns: the key, 5 headings, and 5 groups of 5 items with 2 columns
        // each.
        for (const char *h : {"地業工事", "外部仕上", "内部仕上", "設備", "その他"})
            t.columns.push_back(text(h, 20));
        static const char *const digits[] = {"１", "２", "３", "４", "５"};
        for (const char *g : {"地業", "外部", "内部", "設備", "その他"})
            for (const char *d : digits) {
                // The name is joined as bytes and converted once, inside text(). For the first
                // group this gives 地業１, 地業１内容, 地業２, 地業２内容 and so on, each content right behind its
                // item. The temporary behind constData() lives until the statement ends, long
                // enough for text() to read it.
                const QByteArray item = QByteArray(g) + d;
                t.columns.push_back(text(item.constData(), 40));
                t.columns.push_back(text((item + "内容").constData(), 120));
            }
        v.push_back(std::move(t));
    }

    v.push_back({u("部位構成ﾏｽﾀ"), Database::Master,
                 {integer("番号"), text("名称", 20)}, {}, {}});

    // Read in stored order; that order is the order of the diameter lists.
    v.push_back({u("鉄筋構成ﾏｽﾀ"), Database::Master, {text("名称", 10)}, {}, {}});

    // ---- project database ------------------------------------------------

    v.push_back({u("排他"), Database::Data,
                 {text("ユーザー名", 20), text("工事NO", 12), text("参照ファイル名", 20), integer("処理番号")},
                 {}, {}});

    {
        // 工期自, 工期至 and 見積日付 are unbounded texts, not DateTime, so they are kept as typed and
        // compare as text. The columns listed here are only the first part of the table; the loops
        // below append the repeating ones, and their order is part of the definition.
        Table t{u("工事概要"), Database::Data,
                {text("工事ＮＯ", 12, true), text("データ区分", 1), text("工事名称", 0),
                 text("建設地", 10), text("工事場所", 0), text("発注", 25), text("区分", 7),
                 text("設計", 25), text("施工", 25), text("工期自", 0), text("工期至", 0),
                 text("見積日付", 0), text("担当者", 0), integer("階数Ｕ"), integer("階数Ｏ"),
                 integer("階数ＰＨ"), integer("棟数"), integer("住戸数"), text("用途名称", 12),
                 text("用途", 20), text("構造名称", 12), text("構造", 20), text("敷地状況", 20),
                 dbl("敷地面積"), dbl("建築面積"), dbl("延容積"), dbl("法廷延床面積"),
                 dbl("基礎延床面積"), dbl("施延床面積"), dbl("地下延床面積"), dbl("ＳＲＣ面積"),
                 dbl("代表スパンＸ"), dbl("代表スパンＹ"), dbl("平均階高"), dbl("地上延床面積"),
                 dbl("外壁面積"), text("基礎種別", 35), text("杭工法種別", 35), text("山留種別", 35),
                 text("備考１", 35), text("備考２", 35), text("備考３", 35)},
                keys({"工事ＮＯ"}), {}};
        static const char *const groups[] = {"地業", "外部", "内部", "設備", "その他"};
        static const char *const digits[] = {"１", "２", "３", "４", "５"};
        // Each group gives six columns, its heading and then its items: 地業, 地業１ to 地業５, 外部, 外部１
        // and so on.
        for (const char *g : groups) {
            t.columns.push_back(text(g, 6));
            for (const char *d : digits)
                t.columns.push_back(text((QByteArray(g) + d).constData(), 0));
        }
        // The contents follow in a second pass, so 地業１内容 stands after その他５ and not beside 地業１ as
        // in 工事概要ﾒﾝﾃﾏｽﾀ. Merging the two loops would move columns and put values given by position
        // into the wrong ones.
        for (const char *g : groups)
            for (const char *d : digits)
                t.columns.push_back(text((QByteArray(g) + d + "内容").constData(), 0));
        t.columns.push_back(text("郵便番号", 10));
        t.columns.push_back(text("N値", 20));
        // Four parts times five ratios give 20 columns, from 全コン床 to 地上鉄筋コン, with the ratio
        // changing fastest.
        for (const char *part : {"全", "基礎", "地下", "地上"})
            for (const char *ratio : {"コン床", "型枠床", "鉄筋床", "型枠コン", "鉄筋コン"})
                t.columns.push_back(dbl((QByteArray(part) + ratio).constData()));
        v.push_back(std::move(t));
    }

    // A floor code can occur once in a project; both key columns refuse Null.
    v.push_back({u("物件用階"), Database::Data,
                 {text("工事NO", 12, true), integer("階コード", true), text("階名称", 10), dbl("階高"),
                  dbl("延床面積"), text("コメント", 60)},
                 keys({"工事NO", "階コード"}), {}});

    // The key runs 工事ＮＯ, ID, データ区分, which is not the column order. One ID may therefore occur once
    // for each データ区分 of a project. The constraint name written out here equals the one an empty
    // name would give.
    v.push_back({u("見積金額"), Database::Data,
                 {text("工事ＮＯ", 12, true), text("データ区分", 1, true), integer("ＮＯ１"),
                  text("ＮＯ２", 2), text("ＮＯ３", 5), money("単価"), money("見積金額"),
                  integer("ID", true)},
                 keys({"工事ＮＯ", "ID", "データ区分"}), u("PK_見積金額")});

    {
        // N値深度 and the N値 columns below have a half-width N, while the key column ＮＯ is
        // full-width.
        Table t{u("ﾎﾞｰﾘﾝｸﾞ柱状図"), Database::Data,
                {text("工事ＮＯ", 12, true), integer("ＮＯ", true), text("場所", 40), dbl("N値深度"),
                 dbl("常水位"), dbl("渇水期"), dbl("満水期")},
                keys({"工事ＮＯ", "ＮＯ"}), {}};
        static const char *const layer[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "１０",
                                            "１１", "１２", "１３", "１４", "１５", "１６", "１７", "１８",
                                            "１９", "２０"};
        // Each layer adds three neighbouring columns, e.g. 深度１, N値１, 地質１, so the table has 7 + 20
        // × 3 = 67. Numbers from ten up are two full-width digits.
        for (const char *k : layer) {
            t.columns.push_back(dbl((QByteArray("深度") + k).constData()));
            t.columns.push_back(dbl((QByteArray("N値") + k).constData()));
            t.columns.push_back(text((QByteArray("地質") + k).constData(), 16));
        }
        v.push_back(std::move(t));
    }

    // 部位コード is Integer here and in 鉄骨階別部位別, but a text of 10 characters in 仕上内外部屋部位別.
    v.push_back({u("RC階部位材料別"), Database::Data,
                 {text("工事ＮＯ", 12, true), integer("部材コード", true), integer("NO", true),
                  integer("階区分コード"), integer("階コード"), integer("部位コード"),
                  text("コンクリート強度", 10), text("型枠種別", 10), text("鉄筋タイプ", 100),
                  text("材種コード", 10), text("鉄筋径", 10), text("ガス圧接１", 10), text("ガス圧接２", 10),
                  dbl("数量"), text("単位", 10)},
                 keys({"工事ＮＯ", "部材コード", "NO"}), {}});

    v.push_back({u("鉄骨階別部位別"), Database::Data,
                 {text("工事ＮＯ", 12, true), integer("部材コード", true), integer("NO", true),
                  integer("階コード"), integer("節"), integer("部位コード"), text("名称", 40),
                  text("規格１", 40), text("規格２", 40), dbl("数量"), dbl("重量")},
                 keys({"工事ＮＯ", "部材コード", "NO"}), {}});

    // The quantities are Money here, unlike the Double ones of the other take-off tables, and the
    // areas from 建築面積m2 on are texts although 工事概要 holds areas as Double. Spellings differ within
    // the table as well: 内部ﾓﾙﾀﾙ数量 and 内部ｺｰｷﾝｸﾞ数量 are in half-width kana, 外部モルタル数量 and 外部コーキング数量 in
    // full-width. 部位ｺｰﾄﾞ belongs to the key and is cut to 50 characters when fitted, so two codes
    // alike up to there would collide.
    v.push_back({u("仕上部位別資料"), Database::Data,
                 {text("工事NO", 12, true), integer("キー", true), integer("内外区分", true),
                  text("部位ｺｰﾄﾞ", 50, true), text("部位名称", 40), money("仕上数量"), money("延床当り"),
                  money("部位当り"), text("建築面積m2", 50), text("建築面積坪", 50), text("延床面積m2", 50),
                  text("延床面積坪", 50), text("延容積", 50), text("外壁面積", 50), text("用途名", 50),
                  text("構造名", 50), text("階構成地下", 50), text("階構成一般", 50), text("階構成ＰＨ", 50),
                  text("戸数", 50), text("部屋数", 50), money("内部数量"), money("内部個所"),
                  money("内部延床当り"), money("内部塗装数量"), money("内部ｶﾞﾗｽ数量"), money("内部ﾓﾙﾀﾙ数量"),
                  money("内部ｺｰｷﾝｸﾞ数量"), money("外部数量"), money("外部個所"), money("外部延床当り"),
                  money("外部面積当り"), money("外部塗装数量"), money("外部ｶﾞﾗｽ数量"),
                  money("外部モルタル数量"), money("外部コーキング数量")},
                 keys({"工事NO", "キー", "内外区分", "部位ｺｰﾄﾞ"}), u("PK_仕上部位別資料")});

    // The two take-off tables carry no project column and no key.
    v.push_back({u("仕上内外部屋部位別"), Database::Data,
                 {integer("内外区分"), integer("NO"), integer("データ区分"), integer("階区分コード"),
                  text("部屋NO", 10), text("部屋名称", 40), dbl("個所"), dbl("床面積"), dbl("周長"),
                  dbl("壁面積"), dbl("その他"), text("部位コード", 10), text("部位名称", 40), dbl("部位数量")},
                 {}, {}});

    v.push_back({u("建具内外記号別"), Database::Data,
                 {integer("内外区分"), text("建具記号", 20), dbl("個所"), dbl("建具面積"), dbl("塗装数量"),
                  dbl("ガラス数量"), dbl("モルタル数量"), dbl("コーキング数量"), dbl("金物数量"),
                  dbl("その他数量")},
                 {}, {}});

    v.push_back(projectCodeList("物件用ｺﾝｸﾘｰﾄ強度", false));
    v.push_back(projectCodeList("物件用型枠種別", false));
    v.push_back(projectCodeList("物件用鉄筋材種", false));
    // The only one of the four lists whose code is a number.
    v.push_back(projectCodeList("物件用鉄骨部位", true));

    // SEQ makes a line unique within its project, so the numbering may start again in the next
    // one.
    v.push_back({u("VERIDAN内訳"), Database::Data,
                 {text("工事ＮＯ", 12, true), integer("SEQ", true), integer("階層"), text("レコード属性", 1),
                  text("名称", 80), money("金額1"), money("金額2"), money("金額3")},
                 keys({"工事ＮＯ", "SEQ"}), {}});

    return v;
}

// Each row must match the column order of its table in build(), and each table name must be
// spelled as it is there; the compiler checks neither.
std::vector<Seed> buildSeeds() {
    std::vector<Seed> s;

    // Floor codes: 1 the foundation, 2..10 basements deepest first (B9..B1),
    // 11..109 floors above ground, 110..118 penthouse floors.
    Seed floors{u("階構成ﾏｽﾀ"), {}};
    floors.rows.push_back({1, u("F")});
    // Code 2 gives B9 and code 10 gives B1.
    for (int code = 2; code <= 10; ++code)
        floors.rows.push_back({code, QStringLiteral("B%1").arg(11 - code)});
    // Code 11 gives "1" and code 109 gives "99"; the names are texts although they look like
    // numbers.
    for (int code = 11; code <= 109; ++code)
        floors.rows.push_back({code, QString::number(code - 10)});
    // Code 110 gives P1 and code 118 gives P9. The ranges join without a gap, so each code from 1
    // to 118 has exactly one name.
    for (int code = 110; code <= 118; ++code)
        floors.rows.push_back({code, QStringLiteral("P%1").arg(code - 109)});
    s.push_back(std::move(floors));

    // The RC part codes 1..12.
    Seed parts{u("部位構成ﾏｽﾀ"), {}};
    // A part's number is its place in the list, 基礎 1 and 雑 12. A name put in the middle would
    // renumber all that follow; a new one belongs at the end.
    int no = 0;
    for (const char *name : {"基礎", "礎版", "基礎大梁", "基礎小梁", "地下壁", "柱", "大梁", "小梁", "床版",
                             "壁", "階段", "雑"})
        parts.rows.push_back({++no, u(name)});
    s.push_back(std::move(parts));

    // Deformed-bar diameters; the summary has room for fifteen.
    Seed bars{u("鉄筋構成ﾏｽﾀ"), {}};
    // The table has no number column, so the order of this list is the only thing that sets the
    // order in which the rows go in. Eleven of the fifteen places are taken.
    for (const char *name : {"D10", "D13", "D16", "D19", "D22", "D25", "D29", "D32", "D35", "D38", "D41"})
        bars.rows.push_back({u(name)});
    s.push_back(std::move(bars));

    return s;
}

}  // namespace

// The list is built on the first call, once even when several threads call together, and then
// stays unchanged until the program ends. References to its tables and columns may therefore be
// kept.
const std::vector<Table> &tables() {
    static const std::vector<Table> all = build();
    return all;
}

// Built on first use and kept, in the same way as tables().
const std::vector<Seed> &seeds() {
    static const std::vector<Seed> all = buildSeeds();
    return all;
}

}  // namespace Schema
