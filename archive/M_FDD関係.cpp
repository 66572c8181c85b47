#include "archive/M_FDD関係.h"
#include "archive/M_FDD分割結合.h"

#include "core/M_物件管理.h"
#include "platform/BlockWork.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/Lzh.h"
#include "platform/ErrorText.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/PrivateFiles.h"
#include "platform/Repaint.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"
#include "platform/SourceDb.h"
#include "platform/SqliteFile.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>

namespace Fdd {

namespace {

// The schema's spelling of a column named in either character width.
QString schemaColumn(const QString &table, const QString &name) {
    const QString want = name.normalized(QString::NormalizationForm_KC);
    for (const Schema::Column &c : Schema::table(table).columns)
        if (c.name.normalized(QString::NormalizationForm_KC) == want)
            return c.name;
    throw QrtError(QrtError::General, QStringLiteral("テーブル「%1」に列「%2」はありません。").arg(table, name));
}

// Fields written as "q:name" (quoted), "b:name" (bare) or "z:name" (bare, 0 when empty).
Layout layout(const char *tag, const char *table, int width, const QStringList &fields) {
    Layout l{u(tag), u(table), {}, width};
    for (const QString &f : fields) {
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

const char *const Digits[] = {"１", "２", "３", "４", "５"};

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
            if (u(g) != u("その他"))
                f << u("q:") + u(g);
            for (const char *d : Digits)
                f << u("q:") + u(g) + u(d) << u("q:") + u(g) + u(d) + u("内容");
        }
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
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        return QByteArray::number(ok ? n : qlonglong(std::llround(v.toDouble())));
    }
    case Schema::Type::Money:
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
            return Currency::fromString(v.toString().trimmed()).toString().toLatin1();
        return Currency::fromDouble(v.toDouble()).toString().toLatin1();
    default: {
        const double d = v.toDouble();
        char buf[512];
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        return QByteArray(buf, r.ptr - buf);
    }
    }
}

struct BadValue {
    QString column;
    QString reason;
};

// A text in CP932, or BadValue when the format cannot carry it.
QByteArray textBytes(const QString &column, const QString &s) {
    bool ascii = true;
    for (const QChar ch : s) {
        if (ch == u'"')
            throw BadValue{column, u("「\"」を含んでいます")};
        if (ch == u'\r' || ch == u'\n')
            throw BadValue{column, u("改行を含んでいます")};
        ascii = ascii && ch.unicode() < 0x80;
    }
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
    LineWriter(const Layout &l, bool quoteAll) : m_l(l), m_quoteAll(quoteAll) {
        for (const Field &f : l.fields)
            m_columns.push_back(&Schema::column(l.table, f.column));
        m_head = '"' + Sjis::encode(l.tag) + '"';
        m_padding = QByteArray(",\"\"").repeated(std::max(0, l.width - 1 - int(l.fields.size())));
    }

    // The line without its end appended to `out`; throws QrtError naming
    // the table, the row and the column for a text that cannot be written.
    void append(QByteArray &out, const QVariantList &values, int rowNo) const {
        const qsizetype start = out.size();
        try {
            out += m_head;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const Schema::Column &c = *m_columns[i];
                const QVariant &v = values.at(qsizetype(i));
                QByteArray text;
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

    // A row given by column name, one value a field.
    QVariantList values(const QVariantMap &row) const {
        QVariantList v;
        for (const Field &f : m_l.fields)
            v << row.value(f.column);
        return v;
    }

    // Where each field's column stands in a read's rows (-1: not there).
    std::vector<int> positions(const Db::Rows &r) const {
        QHash<QString, int> at;
        const int n = r.fieldCount();
        for (int i = 0; i < n; ++i)
            at.insert(r.fieldName(i), i);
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

QString oneLine(const Layout &l, const QVariantMap &row, bool quoteAll) {
    const LineWriter w(l, quoteAll);
    QByteArray out;
    w.append(out, w.values(row), 1);
    return Sjis::decode(out);
}

QVariantMap rowMap(const Db::Rows &r) {
    QVariantMap m;
    const int n = r.fieldCount();
    for (int i = 0; i < n; ++i)
        m.insert(r.fieldName(i), r.value(i));
    return m;
}

template <typename Select>
QByteArray dump(Db &db, const std::vector<std::pair<int, const Layout *>> &kinds, bool quoteAll,
                Select select, const Progress &progress) {
    QByteArray out;
    int step = 0;
    for (const auto &[kind, l] : kinds) {
        ++step;
        const LineWriter writer(*l, quoteAll);
        std::vector<QVariantList> rows;
        try {
            Db::Rows r = select(db, kind, *l);
            const std::vector<int> at = writer.positions(r);
            while (r.next()) {
                QVariantList values;
                values.reserve(qsizetype(at.size()));
                for (const int i : at)
                    values << (i < 0 ? QVariant() : r.value(i));
                rows.push_back(std::move(values));
            }
        } catch (const QrtError &e) {
            // the table's message, and what failed under it
            throw QrtError(QrtError::NoTable, TableOpenFailed + u'\n' + e.description(), l->table);
        }
        if (progress)
            progress(step, 0, int(rows.size()));
        int n = 0;
        for (const QVariantList &values : rows) {
            writer.append(out, values, ++n);
            out += "\r\n";
            if (progress)
                progress(step, n, int(rows.size()));
        }
    }
    return out;
}

// The order in which a master's rows are numbered, the same on both sides.
QString masterOrder(const Layout &l) {
    return l.table == u("工事概要ﾒﾝﾃﾏｽﾀ") ? u("キー") : u("番号");
}

// ---- reading ----

[[noreturn]] void badLine(const QString &file, int line, const QString &why) {
    throw QrtError(QrtError::TypeMismatch, QStringLiteral("%1 の %2 行目: %3").arg(file).arg(line).arg(why));
}

// A write that failed while a line was stored: the line is to blame only
// when the database refused its values; a lost connection or a full disk
// is told as it is.
[[noreturn]] void lineRefused(const QrtError &e, const QString &file, int line) {
    if (!e.valueRefused())
        throw e;
    badLine(file, line, e.description());
}

struct RawField {
    QStringView text;   // within its line
    bool quoted = false;
};

// The text's lines, each ended by CR LF and valid CP932, as views into
// the decoded text.
struct TextLines {
    QString text;
    std::vector<QStringView> lines;
};

TextLines textLines(const QByteArray &bytes, const QString &file) {
    TextLines out;
    // CR and LF are never part of a double-byte character: a text that is
    // valid CP932 as a whole is cut into its lines after one decoding; else
    // each line is decoded to find the first that is not
    if (Sjis::decodeStrict(bytes, &out.text)) {
        const QStringView all(out.text);
        qsizetype pos = 0;
        for (int no = 1; pos < all.size(); ++no) {
            const qsizetype end = all.indexOf(QLatin1String("\r\n"), pos);
            if (end < 0)
                badLine(file, no, u("行が CR LF で終わっていません (ファイルが途中で切れています)。"));
            const QStringView line = all.sliced(pos, end - pos);
            if (line.contains(u'\r') || line.contains(u'\n'))
                badLine(file, no, u("行の途中に改行文字があります。"));
            out.lines.push_back(line);
            pos = end + 2;
        }
        return out;
    }
    qsizetype pos = 0;
    for (int no = 1; pos < bytes.size(); ++no) {
        const qsizetype end = bytes.indexOf("\r\n", pos);
        if (end < 0)
            badLine(file, no, u("行が CR LF で終わっていません (ファイルが途中で切れています)。"));
        const QByteArray raw = bytes.mid(pos, end - pos);
        if (raw.contains('\r') || raw.contains('\n'))
            badLine(file, no, u("行の途中に改行文字があります。"));
        QString unused;
        if (!Sjis::decodeStrict(raw, &unused))
            badLine(file, no, u("Shift-JIS として読めないバイトがあります。"));
        pos = end + 2;
    }
    throw QrtError(QrtError::TypeMismatch, file + u(" は Shift-JIS として読めません。"));   // not reached
}

std::vector<RawField> splitFields(QStringView line, const QString &file, int no) {
    std::vector<RawField> out;
    qsizetype i = 0;
    for (;;) {
        RawField f;
        if (i < line.size() && line[i] == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            if (close < 0)
                badLine(file, no, u("引用符が閉じていません。"));
            f.text = line.sliced(i + 1, close - i - 1);
            f.quoted = true;
            i = close + 1;
            if (i < line.size() && line[i] != u',')
                badLine(file, no, QStringLiteral("%1 番目の項目の引用符の後にカンマがありません。").arg(out.size() + 1));
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            f.text = line.sliced(i, (comma < 0 ? line.size() : comma) - i);
            if (f.text.contains(u'"'))
                badLine(file, no, QStringLiteral("%1 番目の項目に引用符があります。").arg(out.size() + 1));
            i = comma < 0 ? line.size() : comma;
        }
        out.push_back(f);
        if (i >= line.size())
            break;
        ++i;   // the comma
    }
    return out;
}

// "-" then digits, and for a decimal a "." with digits after.
bool isNumber(QStringView t, bool decimal) {
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    const qsizetype first = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    if (i == first)
        return false;
    if (i == t.size())
        return true;
    if (!decimal || t[i] != u'.' || i + 1 == t.size())
        return false;
    for (++i; i < t.size(); ++i)
        if (t[i] < u'0' || t[i] > u'9')
            return false;
    return true;
}

// The value to bind for a field, or a reason in `why`.
QVariant fieldValue(const Schema::Column &c, QStringView text, Form form, QString &why) {
    if (c.type == Schema::Type::Text) {
        if (c.width > 0 && text.size() > c.width)
            why = QStringLiteral("%1 が %2 文字を超えています。").arg(c.name).arg(c.width);
        return text.toString();
    }
    if (text.isEmpty())
        return form == Form::BareZero ? QVariant(0) : vNull();
    if (c.type == Schema::Type::Integer) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!isNumber(text, false) || !ok || n < std::numeric_limits<qint32>::min() ||
            n > std::numeric_limits<qint32>::max()) {
            why = QStringLiteral("%1 が整数ではありません (%2)。").arg(c.name, text);
            return {};
        }
        return n;
    }
    if (!isNumber(text, true)) {
        why = QStringLiteral("%1 が数値ではありません (%2)。").arg(c.name, text);
        return {};
    }
    if (c.type == Schema::Type::Money) {
        try {
            return Currency::fromString(text.toString()).toDouble();
        } catch (const QrtError &) {
            why = QStringLiteral("%1 が範囲を超えています (%2)。").arg(c.name, text);
            return {};
        }
    }
    return text.toDouble();
}

int kindOfTag(const std::vector<Layout> &layouts, QStringView tag) {
    for (size_t k = 0; k < layouts.size(); ++k)
        if (layouts[k].tag == tag)
            return int(k);
    return -1;
}

// Where each field of a layout goes: its column and that column's place
// in the table's rows; looked up once a layout.
struct Place {
    const Schema::Column *column;
    qsizetype at;
};
std::vector<std::vector<Place>> placesOf(const std::vector<Layout> &layouts) {
    std::vector<std::vector<Place>> out;
    for (const Layout &l : layouts) {
        const Schema::Table &t = Schema::table(l.table);
        std::vector<Place> places;
        for (const Field &f : l.fields) {
            const Schema::Column &c = Schema::column(l.table, f.column);
            places.push_back({&c, qsizetype(&c - t.columns.data())});
        }
        out.push_back(std::move(places));
    }
    return out;
}

// Checks one record's fields against its layout into rec.row.
void fillRecord(Record &rec, const Layout &l, const std::vector<Place> &places, const std::vector<RawField> &fields,
                bool quoteAll, const QString &file) {
    rec.row = QVariantList(qsizetype(Schema::table(l.table).columns.size()), vNull());
    for (size_t i = 0; i < l.fields.size(); ++i) {
        const Field &f = l.fields[i];
        const RawField &raw = fields[i + 1];
        const bool wantQuoted = quoteAll || f.form == Form::Quoted;
        if (raw.quoted != wantQuoted)
            badLine(file, rec.line, QStringLiteral("%1 番目の項目 (%2) は%3です。")
                                        .arg(i + 2).arg(f.column, wantQuoted ? u("引用符付き") : u("引用符なし")));
        QString why;
        QVariant v = fieldValue(*places[i].column, raw.text, f.form, why);
        if (!why.isEmpty())
            badLine(file, rec.line, why);
        rec.row[places[i].at] = std::move(v);
    }
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QrtError(53, ErrorText::file(path, QStringLiteral("を開けません"), file));
    return file.readAll();
}

}  // namespace

const std::vector<Layout> &projectLayouts() {
    static const std::vector<Layout> v = buildProject();
    return v;
}

const std::vector<Layout> &masterLayouts() {
    static const std::vector<Layout> v = buildMasters();
    return v;
}

QString CSV_Line(int tableNo, const QVariantMap &row) {
    if (tableNo < 1 || tableNo > int(projectLayouts().size()))
        return {};
    return oneLine(projectLayouts()[tableNo - 1], row, false);
}

QString CSV_MST_Line(int kind, const QVariantMap &row) {
    if (kind < 0 || kind >= int(masterLayouts().size()))
        return {};
    return oneLine(masterLayouts()[kind], row, true);
}

QByteArray Koji_Dump(Db &db, const QString &kojiNo, const Progress &progress) {
    std::vector<std::pair<int, const Layout *>> kinds;
    for (size_t k = 0; k < projectLayouts().size(); ++k)
        kinds.push_back({int(k), &projectLayouts()[k]});
    return dump(db, kinds, false,
                [&kojiNo](Db &d, int, const Layout &l) {
                    const Schema::Condition same = Schema::sameKojiNo(l.table, kojiNo);
                    return d.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Db::quoted(l.table), same.sql),
                                   {same.value});
                },
                progress);
}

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

namespace {

// One line of the project text as a record. `kojiNo` is the first line's
// number, or empty while the first line is read: then `number` takes it.
Record projectRecord(QStringView text, int line, const QString &kojiNo, QString *number = nullptr) {
    const std::vector<Layout> &layouts = projectLayouts();
    static const std::vector<std::vector<Place>> places = placesOf(layouts);
    Record rec;
    rec.line = line;
    const std::vector<RawField> fields = splitFields(text, ProjectText, line);
    if (int(fields.size()) != ProjectFields)
        badLine(ProjectText, line,
                QStringLiteral("項目の数が %1 ではありません (%2 項目)。").arg(ProjectFields).arg(fields.size()));
    rec.kind = fields[0].quoted ? kindOfTag(layouts, fields[0].text) : -1;
    if (rec.kind < 0)
        badLine(ProjectText, line, QStringLiteral("未知のデータ種別です (%1)。").arg(fields[0].text));
    const QStringView no = fields[1].text.trimmed();
    if (no.isEmpty())
        badLine(ProjectText, line, u("工事NOが空です。"));
    if (kojiNo.isEmpty())
        *number = no.toString();
    else if (no != kojiNo)
        badLine(ProjectText, line, QStringLiteral("工事NO %1 は最初の行の工事NO %2 と異なります。").arg(no, kojiNo));
    fillRecord(rec, layouts[size_t(rec.kind)], places[size_t(rec.kind)], fields, false, ProjectText);
    return rec;
}

}  // namespace

ProjectFile readProject(const QByteArray &bytes) {
    ProjectFile out;
    const TextLines text = textLines(bytes, ProjectText);
    const std::vector<QStringView> &lines = text.lines;
    if (lines.empty())
        return out;
    out.records.push_back(projectRecord(lines[0], 1, {}, &out.kojiNo));
    // the other lines on the pool's threads, a block at a time; the first
    // fault of the first block that has one is the file's first
    const QString kojiNo = out.kojiNo;
    BlockWork<int, Record> work(2000, [&lines, kojiNo](std::vector<int> block) {
        std::vector<Record> records;
        records.reserve(block.size());
        for (const int i : block)
            records.push_back(projectRecord(lines[size_t(i)], i + 1, kojiNo));
        return records;
    });
    for (int i = 1; i < int(lines.size()); ++i)
        work.push(i);
    std::vector<Record> rest = work.take(lines.size() - 1);
    std::move(rest.begin(), rest.end(), std::back_inserter(out.records));
    return out;
}

std::vector<Record> readMasters(const QByteArray &bytes) {
    std::vector<Record> out;
    const TextLines text = textLines(bytes, MasterText);
    const std::vector<QStringView> &lines = text.lines;
    const std::vector<Layout> &layouts = masterLayouts();
    static const std::vector<std::vector<Place>> places = placesOf(layouts);
    for (size_t i = 0; i < lines.size(); ++i) {
        Record rec;
        rec.line = int(i) + 1;
        const std::vector<RawField> fields = splitFields(lines[i], MasterText, rec.line);
        if (int(fields.size()) != MasterFields)
            badLine(MasterText, rec.line,
                    QStringLiteral("項目の数が %1 ではありません (%2 項目)。").arg(MasterFields).arg(fields.size()));
        rec.kind = kindOfTag(layouts, fields[0].text);
        if (rec.kind < 0)
            continue;   // a record of another kind is passed over
        fillRecord(rec, layouts[size_t(rec.kind)], places[size_t(rec.kind)], fields, true, MasterText);
        if (rec.kind == 14) {
            const std::vector<Schema::Column> &columns = Schema::table(layouts[14].table).columns;
            for (const char *h : {"地業工事", "外部仕上", "内部仕上", "設備", "その他"}) {
                const qsizetype at = &Schema::column(layouts[14].table, u(h)) - columns.data();
                rec.row[at] = rec.row[at].toString().trimmed();
            }
        }
        out.push_back(std::move(rec));
    }
    return out;
}

namespace {

// One record's row, each column named.
void insertOne(Db &db, const QString &table, const QVariantList &row) {
    QVariantMap values;
    const std::vector<Schema::Column> &columns = Schema::table(table).columns;
    for (size_t i = 0; i < columns.size(); ++i)
        values.insert(columns[i].name, row.at(qsizetype(i)));
    Schema::insert(db, table, values);
}

// The records written table by table, many rows a statement, each table's
// rows in the order of the file.
void insertRecords(Db &db, const std::vector<Record> &records) {
    const std::vector<Layout> &layouts = projectLayouts();
    std::vector<std::vector<QVariantList>> rows(layouts.size());
    for (const Record &r : records)
        rows[size_t(r.kind)].push_back(r.row);
    for (size_t k = 0; k < layouts.size(); ++k)
        if (!rows[k].empty())
            Schema::insertRows(db, layouts[k].table, rows[k]);
}

// The project replaced by the records in one transaction.
void replaceProject(Db &db, const ProjectFile &f, bool exists) {
    try {
        Transaction tx(db);
        if (exists)
            deleteProjectRows(db, f.kojiNo);
        insertRecords(db, f.records);
        tx.commit();
    } catch (const QrtError &e) {
        if (!e.valueRefused())
            throw;
        // a statement of many rows names no line: the same write a row at
        // a time finds the one refused, and is undone as well
        Transaction tx(db);
        if (exists)
            deleteProjectRows(db, f.kojiNo);
        for (const Record &r : f.records) {
            try {
                insertOne(db, projectLayouts()[size_t(r.kind)].table, r.row);
            } catch (const QrtError &row) {
                lineRefused(row, ProjectText, r.line);
            }
        }
        throw;
    }
}

}  // namespace

bool CSV_IN(Db &db, const QString &path, const WriteWatch &whileWriting) {
    const ProjectFile f = readProject(readFile(path));
    if (!f.records.empty()) {
        const QString reserved = Chk_ReservedKojiNo(f.kojiNo);
        if (!reserved.isEmpty())
            throw QrtError(QrtError::TypeMismatch, reserved);
        QString stored;
        const bool exists = kojiNoExists(db, f.kojiNo, &stored);
        if (exists && MsgBox::show(u("工事NO") + stored + u("は存在します。上書きしますか？"), MsgBox::Icon::Information,
                                   MsgBox::Buttons::OkCancel, QString(), MsgBox::Ok) != MsgBox::Ok)
            return false;
        Repaint::settle();
        const std::shared_ptr<void> watch = whileWriting ? whileWriting() : nullptr;
        replaceProject(db, f, exists);
    }
    MsgBox::show(EndMessage);
    return true;
}

bool CSV_MST_IN(Db &db, const QString &path) {
    const std::vector<Record> records = readMasters(readFile(path));
    if (MsgBox::show(u("指定されたﾌｧｲﾙに存在するﾏｽﾀｰを上書きします"), MsgBox::Icon::Information,
                     MsgBox::Buttons::OkCancel, QString(), MsgBox::Ok) != MsgBox::Ok)
        return false;
    Repaint::settle();
    const std::vector<Layout> &layouts = masterLayouts();
    Transaction tx(db);
    for (size_t k = 0; k < layouts.size(); ++k) {
        const Layout &l = layouts[k];
        std::vector<const Record *> mine;
        for (const Record &r : records)
            if (r.kind == int(k))
                mine.push_back(&r);
        if (mine.empty())
            continue;
        // the n-th record overwrites the n-th row; rows beyond the records stay
        std::vector<QVariantMap> kept;
        Db::Rows rows = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                     .arg(Db::quoted(l.table), Db::quoted(masterOrder(l))));
        for (size_t n = 0; rows.next(); ++n)
            if (n >= mine.size())
                kept.push_back(rowMap(rows));
        db.exec(QStringLiteral("DELETE FROM %1").arg(Db::quoted(l.table)));
        for (const Record *r : mine) {
            try {
                insertOne(db, l.table, r->row);
            } catch (const QrtError &e) {
                lineRefused(e, MasterText, r->line);
            }
        }
        for (const QVariantMap &row : kept)
            Schema::insert(db, l.table, row);
    }
    tx.commit();
    MsgBox::show(EndMessage);
    return true;
}

// ---- take-off database files ----

namespace {

const QString Confirm = QStringLiteral("確認");
const QString BadDatabase = QStringLiteral("データベースが不正です。修復して下さい。");
const QString Retry = QStringLiteral("処理に異常が発生しました。最初からやり直してください");

QString inFolder(const QString &folder, const QString &name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The database files directly in a folder, by name; links are not followed.
QStringList dbFiles(const QString &folder) {
    QDir dir(folder);
    if (!dir.exists())
        throw QrtError(Drives::NotFound, folder + u(" がありません。"), QStringLiteral("データベースファイル"));
    return dir.entryList({u("*") + DbFileExt}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
}

QString findDb(const QString &folder, const QString &fileName) {
    const QString want = SourceDb::nameKey(fileName).toUpper();
    for (const QString &f : dbFiles(folder)) {
        const QString name = checkedFileName(f);
        if (!name.isEmpty() && SourceDb::nameKey(name).toUpper() == want)
            return name.chopped(DbFileExt.size());
    }
    return {};
}

// Writes bytes to a file through a temporary one renamed at the end.
void writeWhole(const QString &path, const QByteArray &bytes, const QDateTime &modified = {}) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        const bool denied = !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
        throw QrtError(denied ? Drives::WriteProtected : Drives::Other, ErrorText::file(path, QStringLiteral("に書き込めません"), f),
                       QStringLiteral("ファイル書込"));
    }
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw QrtError(Drives::Other, ErrorText::file(path, QStringLiteral("に書き込めません"), f), QStringLiteral("ファイル書込"));
    if (modified.isValid()) {
        QFile done(path);
        if (done.open(QIODevice::ReadWrite))
            done.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

void removeFile(const QString &path) {
    QFile f(path);
    if (f.exists() && !f.remove())
        throw QrtError(Drives::WriteProtected, ErrorText::file(path, QStringLiteral("を削除できません"), f), QStringLiteral("ファイル削除"));
}

bool isDbFile(const QString &name) { return name.endsWith(DbFileExt, Qt::CaseInsensitive); }

}  // namespace

const QStringList &rcMasterDatabases() {
    static const QStringList names = [] {
        QStringList out;
        for (const char *n : {"ＲＣフックマスター", "ＲＣロス率マスター", "ＲＣ構造マスター", "ＲＣ単重マスター",
                              "ＲＣ定尺マスター", "ＲＣ定着マスター", "ＲＣ部位別基準マスター", "ＲＣ名称マスター",
                              "ＲＣ用途マスター"})
            out << u("R30_") + u(n);
        return out;
    }();
    return names;
}

QString checkedFileName(const QString &name) {
    const QString base = QString(name).replace(u'\\', u'/').section(u'/', -1);
    if (base.isEmpty() || base == u(".") || base == u(".."))
        return {};
    return safeBaseName(base) == base ? base : QString();
}

QString lzhFolder() { return workFolder() + u("/LZH"); }

void Lzh_Folder_Del() {
    const QString folder = lzhFolder();
    QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        removeFile(inFolder(folder, name));
    dir.rmdir(folder);
}

QString Find_MstMDF(const QString &serverFolder, const QString &fileName) { return findDb(serverFolder, fileName); }

QString Find_DataMDF(const QString &serverFolder, const QString &fileName) { return findDb(serverFolder, fileName); }

int DB_Attach(const QString &name, const QString &kind, const QString &serverFolder) {
    QString folder;
    if (kind == u("0") || kind == u("1") || kind == u("2"))
        folder = serverFolder;
    else if (kind == u("3"))
        folder = workFolder();
    else
        return -1;
    QString why;
    const QString file = name + DbFileExt;
    if (checkedFileName(file) != file)
        why = u("名前が使えません。");
    else if (SqliteFile::sound(inFolder(folder, file), &why))
        return 0;
    MsgBox::show(name + u("のアタッチに失敗しました\n") + why, MsgBox::Icon::Critical);
    return -1;
}

int DB_Detach(const QString &) { return 0; }

bool RC_MstDB_Save(const QStringList &databases, QString &name, const QString &serverFolder,
                   const Drives::Disk *disk) {
    QString n = name.trimmed();
    if (n.contains(u(".MDF"), Qt::CaseInsensitive))
        n = n.left(n.indexOf(u'.'));
    if (n.contains(u'.')) {
        MsgBox::show(u("ファイル名にピリオド(.)は使えません。"), MsgBox::Icon::Critical);
        return false;
    }
    if (n.isEmpty())
        n = u("ZORIR");
    name = n;
    if (const QString fault = baseNameFault(n); !fault.isEmpty()) {
        MsgBox::show(fault, MsgBox::Icon::Exclamation);
        return false;
    }
    QStringList copies;
    QString archive;
    auto removeCopies = [&] {
        for (const QString &c : copies)
            QFile::remove(c);
    };
    try {
        for (const QString &db : databases) {
            if (DB_Detach(db) != 0) {
                MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
                return false;
            }
        }
        const QString work = workFolder();
        archive = inFolder(work, (n + u(".LZH")).toUpper());
        {
            WaitCursor wait;
            for (const QString &db : databases) {
                const QString file = checkedFileName(db + DbFileExt);
                if (file.isEmpty())
                    throw QrtError(Drives::Other, db + u(" は使えない名前です。"), QStringLiteral("FDD保存"));
                copies << inFolder(work, file);
                SqliteFile::copy(inFolder(serverFolder, file), copies.last());
            }
        }
        for (const QString &db : databases) {
            if (DB_Attach(db, u("1"), serverFolder) != 0) {
                MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
                removeCopies();
                return true;
            }
        }
        try {
            std::vector<Lzh::Entry> entries;
            for (const QString &c : copies) {
                QFile f(c);
                if (!f.open(QIODevice::ReadOnly))
                    throw QrtError(Drives::Other, ErrorText::file(c, QStringLiteral("を開けません"), f), QStringLiteral("FDD保存"));
                entries.push_back({QFileInfo(c).fileName(), f.readAll(), QFileInfo(c).lastModified()});
            }
            // a fresh archive: nothing of an earlier save travels along
            writeWhole(archive, Lzh::build(entries));
        } catch (const QrtError &) {
            MsgBox::show(u("ファイルの圧縮中にエラーが発生しました。最初からやり直してください"));
            QFile::remove(archive);
            removeCopies();
            return true;
        }
        if (!disk || disk->root.isEmpty()) {
            MsgBox::show(u("保存先ドライブ名不正(") + (disk ? disk->label : QString()) + u(")"),
                         MsgBox::Icon::Exclamation);
            QFile::remove(archive);
            removeCopies();
            return true;
        }
        const CopyResult r = File_Copy(archive, *disk, PartSize, MasterFormat);
        QFile::remove(archive);
        if (r == CopyResult::Failed)
            MsgBox::show(Retry);
        removeCopies();
        return true;
    } catch (const QrtError &) {
        if (!archive.isEmpty())
            QFile::remove(archive);
        removeCopies();
        MsgBox::show(u("ファイルコピーが失敗しました。はじめからやり直してください"));
        return false;
    }
}

bool RC_MstDB_Load(const QString &firstPart, const QString &serverFolder) {
    QString base;
    try {
        const QString partName = checkedFileName(firstPart);
        if (partName.isEmpty())
            throw QrtError(Drives::NotFound, firstPart + u(" は使えない名前です。"), QStringLiteral("FDD読込"));
        Lzh_Folder_Del();
        const QString lzh = lzhFolder();
        if (!PrivateFiles::makePath(lzh))
            throw QrtError(Drives::WriteProtected, lzh + u(" を作成できません。"), QStringLiteral("FDD読込"));
        const JoinResult joined = File_Joint(inFolder(QFileInfo(firstPart).absolutePath(), partName), lzh, MasterFormat);
        if (!joined.ok) {
            MsgBox::show(Retry, MsgBox::Icon::Exclamation);
            return true;
        }
        // the whole archive is checked before any entry takes its name;
        // a name unfit for a path is never written
        std::vector<Lzh::Info> entries;
        try {
            entries = Lzh::extractAll(joined.joined, lzh, MaxDbFileBytes, MaxDbFilesBytes,
                                      [](const QString &base) { return checkedFileName(base) == base; });
        } catch (const QrtError &) {
            MsgBox::show(Retry, MsgBox::Icon::Exclamation);
            QFile::remove(joined.joined);
            Lzh_Folder_Del();
            return true;
        }
        QFile::remove(joined.joined);
        QMap<QString, QDateTime> made;
        QString name;
        for (const Lzh::Info &e : entries) {
            made.insert(e.name, e.modified);
            if (isDbFile(e.name))
                name = e.name;   // the last one wins
        }
        if (name.isEmpty()) {
            MsgBox::show(u("ＱＲＴ／ＲＣ Ｖｅｒ．３ のマスタデータではありません。"), MsgBox::Icon::Exclamation);
            Lzh_Folder_Del();
            return false;
        }
        while (!name.isEmpty()) {
            base = name.chopped(DbFileExt.size());
            const QString unpacked = inFolder(lzh, name);
            if (!rcMasterDatabases().contains(base)) {
                MsgBox::show(u("｢") + base + u("」は、ＱＲＴ/ＲＣ のマスタデータではありません．"),
                             MsgBox::Icon::Exclamation);
            } else {
                bool place = true;
                const QString found = Find_MstMDF(serverFolder, name);
                const QString target = inFolder(serverFolder, name);
                if (!found.isEmpty()) {
                    const QString onServer = inFolder(serverFolder, found + DbFileExt);
                    const QString format = QStringLiteral("yyyy/MM/dd  H:mm:ss");
                    const QDateTime source = made.value(name, QFileInfo(unpacked).lastModified());
                    place = MsgBox::show(target + u("が既に存在しています。\n      コピー先ファイル  作成日時  ") +
                                             Drives::created(onServer).toString(format) +
                                             u("\n      コピー元ファイル  作成日時  ") + source.toString(format) +
                                             u("\n 上書きしてもよろしいですか？"),
                                         MsgBox::Icon::Question, MsgBox::Buttons::YesNo, MsgBox::AppTitle,
                                         MsgBox::No) == MsgBox::Yes;
                    if (place)
                        DB_Detach(base);
                }
                if (place) {
                    // a damaged file never takes the place of the server's own
                    if (!SqliteFile::sound(unpacked)) {
                        MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
                    } else {
                        QFile in(unpacked);
                        if (!in.open(QIODevice::ReadOnly))
                            throw QrtError(Drives::NotFound, ErrorText::file(unpacked, QStringLiteral("を開けません"), in));
                        const QByteArray bytes = in.readAll();
                        in.close();
                        // the old log belongs to the old file
                        SqliteFile::removeSideFiles(target);
                        writeWhole(target, bytes);
                        if (!found.isEmpty() && found + DbFileExt != name) {
                            const QString old = inFolder(serverFolder, found + DbFileExt);
                            SqliteFile::removeSideFiles(old);
                            removeFile(old);
                        }
                        if (DB_Attach(base, u("1"), serverFolder) != 0)
                            MsgBox::show(BadDatabase, MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok, Confirm);
                    }
                }
            }
            removeFile(unpacked);
            SqliteFile::removeSideFiles(unpacked);
            name.clear();
            for (const QString &f : dbFiles(lzh)) {
                name = checkedFileName(f);
                if (!name.isEmpty())
                    break;
                removeFile(inFolder(lzh, f));
            }
        }
        Lzh_Folder_Del();
        MsgBox::show(EndMessage);
        return false;
    } catch (const QrtError &e) {
        if (e.number() == Drives::WriteProtected) {
            MsgBox::show(u("「") + base + u("」が、サーバーに書き込み出来ません。"), MsgBox::Icon::Critical);
            try {
                Lzh_Folder_Del();
            } catch (const QrtError &) {
            }
        } else {
            MsgBox::show(u("更新するマスターファイルが見つかりません。"), MsgBox::Icon::Critical);
        }
        return false;
    }
}

}  // namespace Fdd
