#include "archive/FddTextLoad.h"

#include "core/M_物件管理.h"
#include "platform/BlockWork.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/ErrorText.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Repaint.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QFile>
#include <iterator>
#include <limits>

namespace Fdd {

namespace {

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

QVariantMap rowMap(const Db::Rows &r) {
    QVariantMap m;
    const int n = r.fieldCount();
    for (int i = 0; i < n; ++i)
        m.insert(r.fieldName(i), r.value(i));
    return m;
}


}  // namespace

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

bool CSV_IN(Db &db, const QString &path, const WriteWatch &whileWriting, QString *loaded) {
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
        if (loaded)
            *loaded = f.kojiNo;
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

}  // namespace Fdd
