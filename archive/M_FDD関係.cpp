/*
 * Writes a project or a choice of masters as text for exchange, one line a database row. Layouts
 * built from the tables below say which table a line comes from, what tag opens it, and which
 * columns follow in which form. Koji_Dump and Mst_Dump pick the layouts and supply the query, dump
 * reads each table and hands its rows to a LineWriter, and that turns each value into bytes by its
 * column's schema type. The layout lists are built once and shared, and the writers refer into
 * them. Their order is part of the format's contract: it sets the order of the lines, and a
 * layout's index is its kind.
 */
#include "archive/M_FDD関係.h"

#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"

#include <QHash>
#include <charconv>
#include <cmath>

namespace Fdd {
namespace {

// The schema's spelling of a column named in either character width.
QString schemaColumn(const QString &table, const QString &name) {
    // Compatibility normalization (NFKC) folds full and half width together, so "工事ＮＯ" and "工事NO"
    // find the same column. The schema's own spelling is returned because later lookups compare
    // names exactly. The first match wins.
    const QString want = name.normalized(QString::NormalizationForm_KC);
    for (const Schema::Column &c : Schema::table(table).columns)
        if (c.name.normalized(QString::NormalizationForm_KC) == want)
            return c.name;
    throw QrtError(QrtError::General, QStringLiteral("テーブル「%1」に列「%2」はありません。").arg(table, name));
}

// Fields written as "q:name" (quoted), "b:name" (bare) or "z:name" (bare, 0 when empty).
Layout layout(const char *tag, const char *table, int width, const QStringList &fields) {
    // Every column is checked against the schema here, so a misspelt name throws while the layouts
    // are being built and not in the middle of a dump.
    Layout l{u(tag), u(table), {}, width};
    for (const QString &f : fields) {
        // The first character picks the form and the name starts at the third. A prefix other than
        // q or b counts as z, so a mistyped one is not reported.
        const Form form = f[0] == u'q' ? Form::Quoted : f[0] == u'b' ? Form::Bare : Form::BareZero;
        l.fields.push_back({schemaColumn(l.table, f.mid(2)), form});
    }
    return l;
}

QStringList fieldList(std::initializer_list<const char *> names) {
    QStringList l;
    for (const char *n : names)
        l << u(n);
    return l;
}

// These are full-width digits, pasted into column names such as "地業１内容".
const char *const Digits[] = {"１", "２", "３", "４", "５"};

// Fields are positional: moving, adding or dropping one shifts all that follow it on the line.
std::vector<Layout> buildProject() {
    std::vector<Layout> v;
    const int w = ProjectFields;
    v.push_back(layout("VERIDAN内訳", "VERIDAN内訳", w,
                       fieldList({"q:工事ＮＯ", "b:SEQ", "b:階層", "q:レコード属性", "q:名称", "b:金額1", "b:金額2",
                                  "b:金額3"})));
    v.push_back(layout("RC階部位材料別", "RC階部位材料別", w,
                       fieldList({"q:工事ＮＯ", "q:部材コード", "b:NO", "b:階区分コード", "b:階コード", "b:部位コード",
                                  "q:コンクリート強度", "q:型枠種別", "q:鉄筋タイプ", "q:材種コード", "q:鉄筋径",
                                  "q:ガス圧接１", "q:ガス圧接２", "b:数量", "q:単位"})));
    {
        QStringList f = fieldList({"q:工事NO", "b:NO", "q:場所", "b:N値深度", "b:常水位", "b:渇水期", "b:満水期"});
        const QStringList layers = QString::fromUtf8("１ ２ ３ ４ ５ ６ ７ ８ ９ １０ １１ １２ １３ １４ １５ １６ １７ "
                                                     "１８ １９ ２０").split(u' ');
        // Three fields a layer, after seven leading ones, make 67. The index starts at 0, so k >=
        // 18 means layers １９ and ２０, whose N値 take the z form.
        for (int k = 0; k < layers.size(); ++k) {
            f << u("b:深度") + layers[k] << (k >= 18 ? u("z:N値") : u("b:N値")) + layers[k]
              << u("q:地質") + layers[k];
        }
        v.push_back(layout("ﾎﾞｰﾘﾝｸﾞ柱状図", "ﾎﾞｰﾘﾝｸﾞ柱状図", w, f));
    }
    v.push_back(layout("見積金額", "見積金額", w,
                       fieldList({"q:工事ＮＯ", "z:ID", "b:ＮＯ１", "q:ＮＯ２", "q:ＮＯ３", "q:データ区分", "z:単価",
                                  "z:見積金額"})));
    {
        QStringList f = fieldList({"q:工事ＮＯ", "q:データ区分", "q:工事名称", "q:建設地", "q:郵便番号", "q:工事場所",
                                   "q:区分", "q:発注", "q:設計", "q:施工", "q:工期自", "q:工期至", "q:見積日付",
                                   "q:担当者", "q:用途名称", "q:用途", "q:構造名称", "q:構造", "z:階数Ｕ", "z:階数Ｏ",
                                   "z:階数ＰＨ", "z:棟数", "z:住戸数", "z:敷地面積", "q:敷地状況", "z:建築面積",
                                   "z:延容積", "z:法廷延床面積", "z:施延床面積", "z:外壁面積", "z:基礎延床面積",
                                   "z:地下延床面積", "z:地上延床面積", "z:ＳＲＣ面積", "z:代表スパンＸ",
                                   "z:代表スパンＹ", "z:平均階高", "q:基礎種別", "q:杭工法種別", "q:山留種別",
                                   "q:備考１", "q:備考２"});
        // the fifth heading (その他) is not carried, its items are
        for (const char *g : {"地業", "外部", "内部", "設備", "その他"}) {
            // Four headings and five groups of five item pairs add 54 fields here.
            if (u(g) != u("その他"))
                f << u("q:") + u(g);
            for (const char *d : Digits)
                f << u("q:") + u(g) + u(d) << u("q:") + u(g) + u(d) + u("内容");
        }
        // The ratios follow as every part combined with every ratio, 4 times 5, with the part in
        // the outer loop: 全コン床, 全型枠床 and so on.
        f << u("q:N値");
        for (const char *part : {"全", "基礎", "地下", "地上"})
            for (const char *ratio : {"コン床", "型枠床", "鉄筋床", "型枠コン", "鉄筋コン"})
                f << u("z:") + u(part) + u(ratio);
        v.push_back(layout("工事概要", "工事概要", w, f));
    }
    v.push_back(layout("鉄骨階別部位別", "鉄骨階別部位別", w,
                       fieldList({"q:工事ＮＯ", "q:部材コード", "b:NO", "b:階コード", "b:節", "b:部位コード", "q:名称",
                                  "q:規格１", "q:規格２", "z:数量", "z:重量"})));
    const QStringList codeList = fieldList({"q:工事NO", "q:コード", "q:名称"});
    v.push_back(layout("物件用ｺﾝｸﾘｰﾄ強度", "物件用ｺﾝｸﾘｰﾄ強度", w, codeList));
    v.push_back(layout("物件用階", "物件用階", w,
                       fieldList({"q:工事NO", "b:階コード", "q:階名称", "z:階高", "z:延床面積", "q:コメント"})));
    v.push_back(layout("物件用型枠種別", "物件用型枠種別", w, codeList));
    v.push_back(layout("物件用鉄筋材種", "物件用鉄筋材種", w, codeList));
    // The code is bare in this table, so it cannot share codeList, which quotes it.
    v.push_back(layout("物件用鉄骨部位", "物件用鉄骨部位", w, fieldList({"q:工事NO", "b:コード", "q:名称"})));
    // 内部個所 and 外部個所 are written twice each
    v.push_back(layout("仕上部位別資料", "仕上部位別資料", w,
                       fieldList({"q:工事NO", "z:キー", "z:内外区分", "q:部位ｺｰﾄﾞ", "q:部位名称", "z:仕上数量",
                                  "z:延床当り", "z:部位当り", "q:建築面積m2", "q:建築面積坪", "q:延床面積m2",
                                  "q:延床面積坪", "q:延容積", "q:外壁面積", "q:用途名", "q:構造名", "q:階構成地下",
                                  "q:階構成一般", "q:階構成ＰＨ", "q:戸数", "q:部屋数", "z:内部数量", "z:内部個所",
                                  "z:内部個所", "z:内部塗装数量", "z:内部ｶﾞﾗｽ数量", "z:内部ﾓﾙﾀﾙ数量",
                                  "z:内部ｺｰｷﾝｸﾞ数量", "z:外部数量", "z:外部個所", "z:外部個所", "z:外部面積当り",
                                  "z:外部塗装数量", "z:外部ｶﾞﾗｽ数量", "z:外部ﾓﾙﾀﾙ数量", "z:外部ｺｰｷﾝｸﾞ数量"})));
    return v;
}

std::vector<Layout> buildMasters() {
    std::vector<Layout> v;
    const int w = MasterFields;
    const QStringList codeName = fieldList({"q:番号", "q:名称"});
    // Each pair is the tag on the line and the table in the database. They differ in the first
    // pair only (建築地ﾏｽﾀ against 建設地ﾏｽﾀ), so one must not be used in place of the other.
    static const char *const tables[][2] = {
        {"建築地ﾏｽﾀ", "建設地ﾏｽﾀ"}, {"発注者区分ﾏｽﾀ", "発注者区分ﾏｽﾀ"}, {"発注者ﾏｽﾀ", "発注者ﾏｽﾀ"},
        {"設計者ﾏｽﾀ", "設計者ﾏｽﾀ"}, {"施工者ﾏｽﾀ", "施工者ﾏｽﾀ"}, {"担当者ﾏｽﾀ", "担当者ﾏｽﾀ"},
        {"用途ﾏｽﾀ", "用途ﾏｽﾀ"}, {"構造ﾏｽﾀ", "構造ﾏｽﾀ"}, {"敷地ﾏｽﾀ", "敷地ﾏｽﾀ"},
        {"基礎種別ﾏｽﾀ", "基礎種別ﾏｽﾀ"}, {"杭工法種別ﾏｽﾀ", "杭工法種別ﾏｽﾀ"}, {"山留種別ﾏｽﾀ", "山留種別ﾏｽﾀ"},
        {"土質ﾏｽﾀ", "土質ﾏｽﾀ"}};
    for (const auto &t : tables)
        v.push_back(layout(t[0], t[1], w, codeName));
    v.push_back(layout("工事金額名称ﾏｽﾀ", "工事金額名称ﾏｽﾀ", w,
                       fieldList({"q:番号", "q:合計区分", "q:名称", "q:親ID", "q:ID"})));
    // The headings have longer names here than in the project's 工事概要 and are listed singly, all
    // five of them; with the key and 50 item fields that makes 56.
    QStringList f = fieldList({"q:キー", "q:地業工事", "q:外部仕上", "q:内部仕上", "q:設備", "q:その他"});
    for (const char *g : {"地業", "外部", "内部", "設備", "その他"})
        for (const char *d : Digits)
            f << u("q:") + u(g) + u(d) << u("q:") + u(g) + u(d) + u("内容");
    v.push_back(layout("工事概要ﾒﾝﾃﾏｽﾀ", "工事概要ﾒﾝﾃﾏｽﾀ", w, f));
    return v;
}

// The plain decimal form of a number: no exponent, no grouping, the
// fraction only where there is one.
QByteArray numberText(const Schema::Column &c, const QVariant &v) {
    switch (c.type) {
    case Schema::Type::Integer: {
        // A value that does not convert to an integer directly is rounded from its double: the
        // text "3.7" becomes 4. What is no number at all becomes 0.
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return QByteArray::number(ok ? n : qlonglong(std::llround(v.toDouble())));
    }
    case Schema::Type::Money:
        // An amount held as text goes to Currency as it is, so its decimal digits do not pass
        // through a binary double first.
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            return Currency::fromString(v.toString().trimmed()).toString().toLatin1();
        return Currency::fromDouble(v.toDouble()).toString().toLatin1();
    default: {
        // Without a precision, to_chars gives the shortest digits that read back as the same
        // double: 0.1 gives "0.1" and 12.0 gives "12". Fixed form can be long, 309 digits for the
        // largest double, which 512 bytes hold. No terminator is written, so the length comes from
        // r.ptr.
        const double d = v.toDouble();
        char buf[512];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        return QByteArray(buf, r.ptr - buf);
    }
    }
}

// Thrown by textBytes, which knows only the column and the reason; LineWriter::append catches it
// and adds the table and the row.
struct BadValue {
    QString column;
    QString reason;
};

// A text in CP932, or BadValue when the format cannot carry it.
QByteArray textBytes(const QString &column, const QString &s) {
    // Fields are written without any escaping, so a quote would end its field early and a line
    // break would split the line; both are refused. The same pass notes whether the text is pure
    // ASCII.
    bool ascii = true;
    for (const QChar ch : s) {
        if (ch == u'"')
            throw BadValue{column, u("「\"」を含んでいます")};
        if (ch == u'\r' || ch == u'\n')
            throw BadValue{column, u("改行を含んでいます")};
        ascii = ascii && ch.unicode() < 0x80;
    }
    // ASCII has the same bytes in Latin-1 and CP932, so the common case skips the encoder.
    if (ascii)
        return s.toLatin1();
    QByteArray out;
    if (!Sjis::encodeStrict(s, &out))
        throw BadValue{column, u("Shift-JIS で表せない文字を含んでいます")};
    return out;
}

// Writes the lines of one layout: its columns looked up once, each row's
// values given one a field, in the layout's order.
class LineWriter {
public:
    // Keeps a reference to the layout and pointers to the schema's columns, so both must outlive
    // the writer. m_columns runs parallel to l.fields, one entry a field.
    LineWriter(const Layout &l, bool quoteAll) : m_l(l), m_quoteAll(quoteAll) {
        for (const Field &f : l.fields)
            m_columns.push_back(&Schema::column(l.table, f.column));
        m_head = '"' + Sjis::encode(l.tag) + '"';
        // The width counts the tag as a field, hence the 1: a width of 10 with 3 fields leaves 6
        // empty quoted ones. A layout that fills its width gets none.
        m_padding = QByteArray(",\"\"").repeated(std::max(0, l.width - 1 - int(l.fields.size())));
    }

    // The line without its end appended to `out`; throws QrtError naming
    // the table, the row and the column for a text that cannot be written.
    void append(QByteArray &out, const QVariantList &values, int rowNo) const {
        // The length on entry is kept so that a refused value can take the half-written line back,
        // leaving only whole lines in out.
        const qsizetype start = out.size();
        try {
            out += m_head;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const Schema::Column &c = *m_columns[i];
                // Values are matched to fields by position alone, so there must be one for each
                // field of the layout, in the order positions gives.
                const QVariant &v = values.at(qsizetype(i));
                QByteArray text;
                // A null leaves the text empty: two quotes for a quoted field, nothing between the
                // commas for a bare one.
                if (v.isValid() && !v.isNull())
                    text = c.type == Schema::Type::Text ? textBytes(m_l.fields[i].column, v.toString()) : numberText(c, v);
                out += ',';
                if (m_quoteAll || m_l.fields[i].form == Form::Quoted) {
                    out += '"';
                    out += text;
                    out += '"';
                } else {
                    out += text;
                }
            }
            out += m_padding;
        } catch (const BadValue &b) {
            out.truncate(start);
            throw QrtError(QrtError::TypeMismatch, QStringLiteral("%1 の %2 行目の %3 は保存できません (%4)。")
                                                       .arg(m_l.table).arg(rowNo).arg(b.column, b.reason));
        }
    }

    // Where each field's column stands in a read's rows (-1: not there).
    std::vector<int> positions(const Db::Rows &r) const {
        // Names are looked up exactly, which works because the layouts carry the schema's
        // spelling.
        QHash<QString, int> at;
        const int n = r.fieldCount();
        for (int i = 0; i < n; ++i)
            at.insert(r.fieldName(i), i);
        // A column that the layout lists twice, such as 内部個所, gets the same position twice, so its
        // value is written in both places.
        std::vector<int> out;
        for (const Field &f : m_l.fields)
            out.push_back(at.value(f.column, -1));
        return out;
    }

private:
    const Layout &m_l;
    const bool m_quoteAll;
    std::vector<const Schema::Column *> m_columns;
    QByteArray m_head, m_padding;
};

// Handles one table after another, with select called as (db, kind, layout) to give its rows. The
// step passed to progress counts the chosen tables from 1 and is not the kind.
template <typename Select>
QByteArray dump(Db &db, const std::vector<std::pair<int, const Layout *>> &kinds, bool quoteAll,
                Select select, const Progress &progress) {
    QByteArray out;
    int step = 0;
    for (const auto &[kind, l] : kinds) {
        ++step;
        const LineWriter writer(*l, quoteAll);
        // The rows are read to the end before any is written, because progress is told the total
        // from its first call on.
        std::vector<QVariantList> rows;
        // Only reading is covered by this try. A value that cannot be written throws from the loop
        // below and keeps its own message, with its row and column.
        try {
            Db::Rows r = select(db, kind, *l);
            const std::vector<int> at = writer.positions(r);
            while (r.next()) {
                QVariantList values;
                values.reserve(qsizetype(at.size()));
                // Puts the values in field order, whatever order the query returned its columns
                // in; a column missing from the result becomes a null and so an empty field.
                for (const int i : at)
                    values << (i < 0 ? QVariant() : r.value(i));
                rows.push_back(std::move(values));
            }
        } catch (const QrtError &e) {
            // the table's message, and what failed under it
            throw QrtError(QrtError::NoTable, TableOpenFailed + u'\n' + e.description(), l->table);
        }
        // Called before the first row, so an empty table is reported too, with a total of 0.
        if (progress)
            progress(step, 0, int(rows.size()));
        int n = 0;
        // Rows are counted from 1 within each table, which is the number an error message names.
        // The last line gets its CR LF like the others.
        for (const QVariantList &values : rows) {
            writer.append(out, values, ++n);
            out += "\r\n";
            if (progress)
                progress(step, n, int(rows.size()));
        }
    }
    return out;
}

}  // namespace

// The order in which a master's rows are numbered, the same on both sides.
QString masterOrder(const Layout &l) {
    return l.table == u("工事概要ﾒﾝﾃﾏｽﾀ") ? u("キー") : u("番号");
}

const std::vector<Layout> &projectLayouts() {
    // Built on the first call, and only once even when threads call together. If a column is
    // missing the exception leaves it unbuilt, and the next call tries again. The vector does not
    // change afterwards, so pointers to its elements stay good.
    static const std::vector<Layout> v = buildProject();
    return v;
}

const std::vector<Layout> &masterLayouts() {
    static const std::vector<Layout> v = buildMasters();
    return v;
}

// All project layouts are dumped in their order. Numbers stay bare where the layout says so, since
// quoteAll is false.
QByteArray Koji_Dump(Db &db, const QString &kojiNo, const Progress &progress) {
    std::vector<std::pair<int, const Layout *>> kinds;
    for (size_t k = 0; k < projectLayouts().size(); ++k)
        kinds.push_back({int(k), &projectLayouts()[k]});
    return dump(db, kinds, false,
                [&kojiNo](Db &d, int, const Layout &l) {
                    const Schema::Condition same = Schema::sameKojiNo(l.table, kojiNo);
                    // The table name is quoted as an identifier, while the construction number is
                    // passed as a bound value and not pasted into the SQL.
                    return d.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Db::quoted(l.table), same.sql),
                                   {same.value});
                },
                progress);
}

// The kinds are indexes into masterLayouts. Walking the layouts and not the request puts the
// output in layout order and drops duplicates and unknown indexes: 3, 0, 3 writes kinds 0 and 3
// once each. An empty request gives an empty text.
QByteArray Mst_Dump(Db &db, const std::vector<int> &kinds, const Progress &progress) {
    std::vector<std::pair<int, const Layout *>> chosen;
    for (size_t k = 0; k < masterLayouts().size(); ++k)
        if (std::find(kinds.begin(), kinds.end(), int(k)) != kinds.end())
            chosen.push_back({int(k), &masterLayouts()[k]});
    return dump(db, chosen, true,
                [](Db &d, int, const Layout &l) {
                    return d.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                       .arg(Db::quoted(l.table), Db::quoted(masterOrder(l))));
                },
                progress);
}

}  // namespace Fdd
