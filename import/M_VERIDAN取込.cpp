/*
 * Turns a levelled estimate, read either from a database table or from a fixed-width Shift-JIS
 * text file, into numbered rows of one target table. Both readers deliver Records that have passed
 * the same keep rule and carry a level from 1 to 8. build needs that level as an index; it sorts
 * the records and numbers them, and Veridan_Write stores the result in one Import::run. Reading
 * and sorting are finished before that call, so a bad value is reported with its row or line
 * number while the target is still unchanged.
 */
#include "import/M_VERIDAN取込.h"
#include "import/SourceKinds.h"
#include "platform/Currency.h"
#include "platform/ErrorText.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"
#include "platform/SourceDb.h"
#include "platform/Utf8.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace Veridan {

namespace {

// Used in two ways: as column names by fromSource, and as field names in the error messages of
// textRecord. The index is the level minus 1.
const char *const SlotColumns[8] = {"第１階層１", "第２階層１", "第３階層１", "第４階層１",
                                    "第５階層１", "第６階層１", "第７階層１", "第８階層１"};
const char *const AmountColumns[3] = {"金額1", "金額2", "金額3"};

[[noreturn]] void badRow(int row, const QString &column, const QVariant &value) {
    throw QrtError(QrtError::TypeMismatch,
                   u("%1 の %2 行目: %3 の値「%4」は数値ではありません。").arg(SourceTable).arg(row).arg(column,
                                                                                        value.toString()),
                   QStringLiteral("VERIDAN取込"));
}

// A number column of the source: Null reads as `null`.
[[noreturn]] void noColumn(const QString &column) {
    throw QrtError(QrtError::NoTable, u("%1 に列 %2 がありません。").arg(SourceTable, column), QStringLiteral("VERIDAN取込"));
}

// A missing column is an error, but a Null value gives the caller's substitute: 0 for levels and
// order, a Null for amounts.
QVariant sourceNumber(const SourceRow &r, int row, const QString &column, const QVariant &null) {
    if (!r.has(column))
        noColumn(column);
    const QVariant v = r.value(column);
    if (v.isNull())
        return null;
    bool ok = false;
    // Text is trimmed and must then be a number as a whole: " 12 " gives 12, while "" or "12x"
    // ends in badRow. An empty text is therefore not treated like a Null.
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        badRow(row, column, v);
    return d;
}

QVariant sourceText(const SourceRow &r, const QString &column) {
    if (!r.has(column))
        noColumn(column);
    const QVariant v = r.value(column);
    // Null is passed on as a typed Null and not as empty text, because kept() treats a Null
    // attribute separately.
    return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
}

// 0 means "no usable level": 3 gives 3, while 2.5, 0 and 9 give 0. The range is tested first, so
// the conversion to int only sees values that fit.
int asLevel(double d) { return d >= 1 && d <= 8 && d == int(d) ? int(d) : 0; }

// ---- the standard text ----

[[noreturn]] void badLine(int line, const QString &what) {
    throw QrtError(QrtError::TypeMismatch, u("%1 行目: %2").arg(line).arg(what), QStringLiteral("VERIDAN取込"));
}

// `from` counts from 1, and field() subtracts the 1 for the zero-based mid().
struct Pos {
    int from, bytes;
};
// Byte positions (1-based) of layouts A and B.
struct TextLayout {
    Pos level, levels[8], order, kind, attr, buiName, nameLower, amounts[3];
};
// The two layouts agree up to byte 36. After that B has wider names (部位名 takes 32 bytes instead of
// 24), which moves the later fields to the right: the first amount starts at byte 168 in A and 224
// in B.
const TextLayout LayoutA{{1, 1},
                         {{2, 3}, {5, 3}, {8, 3}, {11, 3}, {14, 3}, {17, 3}, {20, 3}, {23, 3}},
                         {26, 3}, {29, 1}, {32, 1}, {37, 24}, {81, 20}, {{168, 13}, {236, 13}, {304, 13}}};
const TextLayout LayoutB{{1, 1},
                         {{2, 3}, {5, 3}, {8, 3}, {11, 3}, {14, 3}, {17, 3}, {20, 3}, {23, 3}},
                         {26, 3}, {29, 1}, {32, 1}, {37, 32}, {101, 32}, {{224, 13}, {292, 13}, {360, 13}}};

// The field's bytes; a field reaching past the line end is cut there.
QByteArray field(const QByteArray &line, Pos p) { return line.mid(p.from - 1, p.bytes); }

// CP932 text of a field; a double-byte character the field's end cuts in
// two is dropped. False for anything else that is not CP932.
bool fieldText(const QByteArray &bytes, QString *out) {
    if (Sjis::decodeStrict(bytes, out))
        return true;
    // With 23 single-byte characters followed by the first half of a double-byte one, the full 24
    // bytes fail and the first 23 decode. Only one byte is given up, so an error further forward
    // still fails.
    return !bytes.isEmpty() && Sjis::decodeStrict(bytes.left(bytes.size() - 1), out);
}

// Takes off plain blanks at the end only; leading blanks and full-width blanks stay.
QString rtrim(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// A number field: the number at its start. Blanks anywhere are ignored;
// a sign, digits, one point and an exponent (E or D) are read up to the
// first character that cannot continue them; nothing read gives 0. False
// only for a number beyond what a money figure holds.
bool fieldNumber(const QByteArray &bytes, double *out) {
    QByteArray t = bytes;
    // Blanks go first, so a sign set apart from its digits still counts: "-  5" reads as -5 and "1
    // 234" as 1234.
    t.replace(' ', QByteArray());
    auto digit = [&t](qsizetype i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const qsizetype digitsFrom = i;
    while (digit(i))
        ++i;
    if (i < t.size() && t[i] == '.')
        for (++i; digit(i);)
            ++i;
    if (i == digitsFrom || (i == digitsFrom + 1 && t[digitsFrom] == '.')) {
        *out = 0;   // no digit at all: "-", ".", "abc", empty
        return true;
    }
    QByteArray number = t.left(i);
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        qsizetype e = i + 1;
        if (e < t.size() && (t[e] == '+' || t[e] == '-'))
            ++e;
        if (digit(e)) {
            while (digit(e))
                ++e;
            number = t.left(i) + 'E' + t.mid(i + 1, e - i - 1);
        }
    }
    bool ok = false;
    *out = number.toDouble(&ok);
    // An exponent too large for a double, as in 1E999, ends here.
    if (!ok || !std::isfinite(*out))
        return false;
    // The converted money value is thrown away; only the range check matters. It applies to each
    // number field, so to the level and the order as well as to the amounts.
    try {
        Currency::fromDouble(*out);   // the amounts are kept as money
    } catch (const QrtError &) {
        return false;
    }
    return true;
}

// Half-width katakana (bytes A1 to DF) take one byte and may stand in the first 36. Any other byte
// from 80 up is refused, since the fields there are cut by byte count and a double-byte character
// could be split between two of them.
Record textRecord(const QByteArray &line, int lineNo, const TextLayout &l) {
    // the fixed positions count single bytes up to the names
    for (qsizetype i = 0; i < std::min<qsizetype>(36, line.size()); ++i)
        if (uchar(line[i]) >= 0x80 && !(uchar(line[i]) >= 0xA1 && uchar(line[i]) <= 0xDF))
            badLine(lineNo, u("1 から 36 バイト目に全角の文字があります。"));
    Record r;
    r.source = lineNo;
    // A line that ends before the field gives empty bytes, which read as 0, so a short line is no
    // error.
    auto number = [&](Pos p, const char *name) {
        double d = 0;
        if (!fieldNumber(field(line, p), &d))
            badLine(lineNo, u("%1（%2 バイト目から %3 バイト）の数値が大きすぎます。").arg(u(name)).arg(p.from).arg(p.bytes));
        return d;
    };
    auto text = [&](Pos p, const char *name) {
        QString s;
        if (!fieldText(field(line, p), &s))
            badLine(lineNo, u("%1（%2 バイト目から %3 バイト）が Shift-JIS の文字ではありません。").arg(u(name)).arg(p.from).arg(p.bytes));
        return rtrim(s);
    };
    const double level = number(l.level, "階層コード１");
    // A level that is not a whole number from 1 to 8 becomes 0 here and makes readText drop the
    // record.
    r.level = asLevel(level);
    for (int k = 0; k < 8; ++k)
        r.levels[size_t(k)] = number(l.levels[k], SlotColumns[k]);
    r.order = number(l.order, "出力順");
    r.kind = text(l.kind, "データ種別");
    r.attr = text(l.attr, "レコード属性");
    r.buiName = text(l.buiName, "部位名");
    r.nameLower = text(l.nameLower, "名称下");
    // A blank amount in the text becomes 0, whereas fromSource keeps a Null amount as Null.
    for (int k = 0; k < 3; ++k)
        r.amounts[size_t(k)] = number(l.amounts[k], AmountColumns[k]);
    return r;
}

}  // namespace

// Kind S is kept unless its attribute is C, and a Null attribute is fine. Kind M needs attribute S
// or T, so Null drops it. readText repeats this rule on the raw bytes; change both together.
bool kept(const QString &kind, const QVariant &attr, int level) {
    if (level < 1 || level > 8)
        return false;
    const QString a = attr.isNull() ? QString() : attr.toString();
    if (kind == u("S"))
        return attr.isNull() || a != u("C");
    if (kind == u("M"))
        return !attr.isNull() && (a == u("S") || a == u("T"));
    return false;
}

std::vector<Record> fromSource(SourceDb &src) {
    std::vector<Record> out;
    const QList<SourceRow> rows = src.rows(SourceTable);
    Import::checkStoredKinds(src, SourceTable, src.columns(SourceTable));
    for (int i = 0; i < rows.size(); ++i) {
        const SourceRow &row = rows[i];
        // The number counts all table rows, skipped ones too, so it points to the row's place in
        // what was read.
        const int n = i + 1;
        Record r;
        r.source = n;
        const QVariant kind = sourceText(row, u("データ種別"));
        r.kind = kind.toString();
        r.attr = sourceText(row, u("レコード属性"));
        r.level = asLevel(sourceNumber(row, n, u("階層コード１"), 0).toDouble());
        // The remaining numbers are converted only after this test, so a bad amount in a skipped
        // row does not stop the import. The level is needed for the test itself, so a bad one does
        // stop it in any row.
        if (!kept(r.kind, r.attr, r.level))
            continue;
        for (int k = 0; k < 8; ++k)
            r.levels[size_t(k)] = sourceNumber(row, n, u(SlotColumns[k]), 0).toDouble();
        r.order = sourceNumber(row, n, u("出力順"), 0).toDouble();
        r.buiName = sourceText(row, u("部位名"));
        r.nameLower = sourceText(row, u("名称下"));
        for (int k = 0; k < 3; ++k)
            r.amounts[size_t(k)] = sourceNumber(row, n, u(AmountColumns[k]), QVariant(QMetaType(QMetaType::Double)));
        out.push_back(std::move(r));
    }
    return out;
}

TextFile readText(const QByteArray &bytes) {
    TextFile f;
    const QList<QByteArray> lines = Sjis::splitLines(bytes);
    if (lines.empty())
        throw QrtError(QrtError::TypeMismatch, u("ファイルが空です。"), QStringLiteral("VERIDAN取込"));
    const QByteArray &header = lines.front();
    // The length of the first line alone picks the layout: exactly 500 bytes means A, any other
    // length B. The project name below is cut with zero-based offsets, not with a Pos.
    f.layoutA = header.size() == 500;
    QString name;
    if (!fieldText(header.mid(f.layoutA ? 59 : 68, 60), &name))
        badLine(1, u("物件名が Shift-JIS の文字ではありません。"));
    f.name = name.trimmed();
    const TextLayout &l = f.layoutA ? LayoutA : LayoutB;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const QByteArray kind = field(line, l.kind), attr = field(line, l.attr);
        // the keep rule on the raw bytes; other lines are skipped unread
        if (!((kind == "S" && attr != "C") || (kind == "M" && (attr == "S" || attr == "T"))))
            continue;
        Record r = textRecord(line, int(i) + 1, l);
        // The level is known only after the line has been parsed, so a line dropped here must
        // still have readable fields.
        if (r.level == 0)
            continue;   // no level column to sort it by
        f.records.push_back(std::move(r));
    }
    return f;
}

TextFile readTextFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QrtError(53, ErrorText::file(path, u("を開けません"), file), QStringLiteral("VERIDAN取込"));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error state is checked before the
    // bytes are used; otherwise a cut-off file could pass as a complete one.
    if (file.error() != QFileDevice::NoError)
        throw QrtError(57, ErrorText::file(path, u("を読めません"), file), QStringLiteral("VERIDAN取込"));
    return readText(bytes);
}

std::vector<Line> build(std::vector<Record> records) {
    // Each record's own level slot is overwritten with its 出力順, which makes the eight slots a
    // complete sort key. The list is taken by value because of this change. The index needs a
    // level of 1 to 8, as both readers ensure.
    for (Record &r : records)
        r.levels[size_t(r.level - 1)] = r.order;
    // Slots are compared from the first level down. With unused slots at 0, a level 1 record of
    // order 3 has 3, 0 and comes before a level 2 record with 3, 2, which comes before 4, 0. Equal
    // keys keep their source order, which plain sort would not promise.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.levels < b.levels; });
    std::vector<Line> out;
    out.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        // SEQ is the place after sorting, from 1 up, while `source` still holds the row or line
        // the record was read from, for use in Veridan_Write. Kind S takes its name from 部位名, kind
        // M from 名称下.
        out.push_back({r.source,
                       {{u("SEQ"), int(i) + 1},
                        {u("階層"), r.level},
                        {u("レコード属性"), r.attr},
                        {u("名称"), r.kind == u("S") ? r.buiName : r.nameLower},
                        {u("金額1"), r.amounts[0]},
                        {u("金額2"), r.amounts[1]},
                        {u("金額3"), r.amounts[2]}}});
    }
    return out;
}

Import::Counts Veridan_Write(Db &db, const std::vector<Record> &records, const Import::Target &t,
                             const QString &from) {
    const std::vector<Line> lines = build(records);
    return Import::run(db, t, [&](Import::Writer &w) {
        // only a new project gets an overview, with the name and the day
        if (!w.hasGaiyo())
            w.writeGaiyo({{u("データ区分"), u("0")},
                          {u("工事名称"), t.kojiMeisyo},
                          {u("見積日付"), QDate::currentDate().toString(u("yyyyMMdd"))},
                          {u("用途名称"), QString()},
                          {u("構造名称"), QString()},
                          {u("階数Ｕ"), 0},
                          {u("階数Ｏ"), 0},
                          {u("階数ＰＨ"), 0},
                          {u("建築面積"), 0},
                          {u("延容積"), 0},
                          {u("法廷延床面積"), 0}},
                         Import::Writer::Rewrite);
        // This stands outside the overview test, so the rows are replaced in new and existing
        // projects alike, even when there are no lines to insert.
        w.replace(Table);
        for (const Line &l : lines)
            w.insert(Table, l.values, {from, l.source});
    });
}

}  // namespace Veridan
