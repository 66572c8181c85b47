#include "archive/FddTextLoad.h"

#include "core/M_物件管理.h"
#include "platform/BlockWork.h"
#include "platform/Busy.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/ErrorText.h"
#include "platform/Lzh.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Repaint.h"
#include "platform/Schema.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <QFile>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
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

// Where a project text comes from, a piece at a time, in order.
class TextSource {
public:
    virtual ~TextSource() = default;
    // The next piece; false at the end, the whole text having come. Throws
    // QrtError when the text cannot be had whole.
    virtual bool next(QByteArray &piece) = 0;
    // The text's bytes in all, as far as known (0: not known).
    virtual qint64 size() const = 0;
    // A line was found faulty: the source's own fault, if it has one, is
    // thrown instead (a damaged archive explains a faulty line).
    virtual void faultyLine() {}
};

// The text of an archive's entry, unpacked on a thread of its own while
// its lines are read and written: its pieces are had as they come, and
// the end only once the whole archive has passed its checks.
class UnpackedText : public TextSource {
public:
    UnpackedText(const QString &archive, const QString &name, qint64 maxBytes)
        : m_thread([this, archive, name, maxBytes] { unpack(archive, name, maxBytes); }) {}
    ~UnpackedText() override {
        m_stop = true;
        m_thread.join();
    }
    bool next(QByteArray &piece) override {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_done; });
        if (!m_pieces.empty()) {
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
            return true;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        return false;
    }
    qint64 size() const override { return m_size; }
    // Whether the unpacking ended in a fault (what the reading threw).
    bool failed() {
        const std::lock_guard lock(m_mutex);
        return m_error != nullptr;
    }
    void faultyLine() override {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    struct Stopped {};
    void unpack(const QString &archive, const QString &name, qint64 maxBytes) {
        std::exception_ptr error;
        try {
            Lzh::streamOne(
                archive, name, maxBytes, [this](qint64 size) { m_size = size; },
                [this](const char *bytes, size_t n) {
                    if (m_stop)
                        throw Stopped{};
                    QByteArray piece(bytes, qsizetype(n));
                    {
                        const std::lock_guard lock(m_mutex);
                        m_pieces.push_back(std::move(piece));
                    }
                    m_changed.notify_one();
                });
        } catch (const Stopped &) {
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_error = error;
            m_done = true;
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;
    bool m_done = false;
    std::exception_ptr m_error;
    std::atomic<qint64> m_size{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;   // last: it starts once the rest is there
};

// A line of the text as bytes: within `piece`, up to its CR LF, which
// the last one of a text cut short lacks.
struct ByteLine {
    QByteArray piece;
    qsizetype from, to;
    int no;
    bool ended;
};

// One line decoded, or its fault.
QString lineText(const ByteLine &l, const QString &file) {
    if (!l.ended)
        badLine(file, l.no, u("行が CR LF で終わっていません (ファイルが途中で切れています)。"));
    const QByteArray raw = QByteArray::fromRawData(l.piece.constData() + l.from, l.to - l.from);
    if (raw.contains('\r') || raw.contains('\n'))
        badLine(file, l.no, u("行の途中に改行文字があります。"));
    QString text;
    if (!Sjis::decodeStrict(raw, &text))
        badLine(file, l.no, u("Shift-JIS として読めないバイトがあります。"));
    return text;
}

// A text in memory, as one piece.
class WholeText : public TextSource {
public:
    explicit WholeText(const QByteArray &bytes) : m_bytes(bytes) {}
    bool next(QByteArray &piece) override {
        if (m_given || m_bytes.isEmpty())
            return false;
        m_given = true;
        piece = m_bytes;
        return true;
    }
    qint64 size() const override { return m_bytes.size(); }

private:
    QByteArray m_bytes;
    bool m_given = false;
};

// A project text being read: its lines cut from the pieces as they come
// (CR and LF are never part of a double-byte character; a lone CR or LF
// stays in its line), the first one at once (it names the project), the
// others decoded and checked on the pool's threads a block at a time,
// taken in order as they are done; the first fault of the first block that
// has one is the text's first, unless the source has a fault of its own.
class ProjectReading {
public:
    explicit ProjectReading(TextSource &source)
        : m_source(source), m_work(1, [this](std::vector<std::shared_ptr<std::vector<ByteLine>>> blocks) {
              std::vector<Record> records;
              for (const auto &lines : blocks)
                  for (const ByteLine &l : *lines)
                      records.push_back(projectRecord(lineText(l, ProjectText), l.no, m_kojiNo));
              return records;
          }) {
        while (m_cut.empty() && pull()) {
        }
        if (m_cut.empty())
            return;
        try {
            m_first = projectRecord(lineText(m_cut.front(), ProjectText), 1, {}, &m_kojiNo);
        } catch (const QrtError &) {
            m_source.faultyLine();
            throw;
        }
        m_cut.erase(m_cut.begin());
        for (int b = 0; b < Ahead; ++b)
            handOn();
    }

    bool empty() const { return m_first.line == 0; }
    const QString &kojiNo() const { return m_kojiNo; }
    const Record &first() const { return m_first; }
    // The lines in all: known once the text has ended, a guess by the
    // bytes so far until then.
    qint64 lines() const {
        const qint64 size = m_source.size();
        if (m_ended || m_bytes == 0 || size <= m_bytes)
            return m_lines;
        return std::max(m_lines, qint64(double(m_lines) * double(size) / double(m_bytes)));
    }
    // The next block of records after the first; false when none is left,
    // the whole text having come. Throws QrtError for a faulty line or text.
    bool next(std::vector<Record> &block) {
        handOn();
        try {
            return m_work.takeBlock(block);
        } catch (const QrtError &) {
            m_source.faultyLine();
            throw;
        }
    }

private:
    // Lines in a block, and blocks read ahead of the writer: enough to keep
    // it fed, few enough to leave the processors to it and the rest of the
    // program.
    static constexpr int Ahead = 3, BlockLines = 2000;

    // The next piece cut into lines; false at the text's end.
    bool pull() {
        QByteArray piece;
        if (m_ended || !m_source.next(piece)) {
            if (!m_ended && !m_carry.isEmpty())
                m_cut.push_back({m_carry, 0, m_carry.size(), ++m_lines, false});
            m_ended = true;
            return false;
        }
        m_bytes += piece.size();
        const char *data = piece.constData();
        const qsizetype n = piece.size();
        qsizetype from = 0;
        for (qsizetype pos = 0; pos < n;) {
            const void *lf = std::memchr(data + pos, '\n', size_t(n - pos));
            if (!lf)
                break;
            const qsizetype at = static_cast<const char *>(lf) - data;
            pos = at + 1;
            const bool cr = at > from ? data[at - 1] == '\r' : !m_carry.isEmpty() && m_carry.endsWith('\r');
            if (!cr)
                continue;   // a lone LF: part of its line
            if (m_carry.isEmpty()) {
                m_cut.push_back({piece, from, at - 1, ++m_lines, true});
            } else {
                // a line across two pieces, put together
                m_carry.append(data + from, at - from);
                m_cut.push_back({m_carry, 0, m_carry.size() - 1, ++m_lines, true});
                m_carry.clear();
            }
            from = pos;
        }
        m_carry.append(data + from, n - from);
        return true;
    }

    // One more block to the pool's threads, if the text has more lines.
    void handOn() {
        while (qsizetype(m_cut.size()) < BlockLines && pull()) {
        }
        if (m_cut.empty())
            return;
        const size_t n = std::min(m_cut.size(), size_t(BlockLines));
        auto block = std::make_shared<std::vector<ByteLine>>(std::make_move_iterator(m_cut.begin()),
                                                             std::make_move_iterator(m_cut.begin() + qsizetype(n)));
        m_cut.erase(m_cut.begin(), m_cut.begin() + qsizetype(n));
        m_work.push(std::move(block));
    }

    TextSource &m_source;
    std::vector<ByteLine> m_cut;   // lines cut, not yet handed on
    QByteArray m_carry;            // the start of a line the next piece ends
    qint64 m_lines = 0, m_bytes = 0;
    bool m_ended = false;
    QString m_kojiNo;
    Record m_first;
    BlockWork<std::shared_ptr<std::vector<ByteLine>>, Record> m_work;   // last: its blocks end before what they read goes
};

// One record's row, each column named.
void insertOne(Db &db, const QString &table, const QVariantList &row) {
    QVariantMap values;
    const std::vector<Schema::Column> &columns = Schema::table(table).columns;
    for (size_t i = 0; i < columns.size(); ++i)
        values.insert(columns[i].name, row.at(qsizetype(i)));
    Schema::insert(db, table, values);
}

// The records written table by table, many rows a statement, each table's
// rows in the order of the file; the steps count on from `before` of
// `total` records.
void insertRecords(Db &db, const std::vector<Record> &records, qint64 before, qint64 total) {
    const std::vector<Layout> &layouts = projectLayouts();
    std::vector<std::vector<QVariantList>> rows(layouts.size());
    for (const Record &r : records)
        rows[size_t(r.kind)].push_back(r.row);
    for (size_t k = 0; k < layouts.size(); ++k)
        if (!rows[k].empty()) {
            const Busy::Stretch stretch(before, total);
            // the values are as their checks left them, each fitting its column
            Schema::insertRows(db, layouts[k].table, rows[k], true);
            before += qint64(rows[k].size());
        }
}

// The project replaced in one transaction by the records, each block
// written while the later ones are read.
void replaceProject(Db &db, ProjectReading &reading, bool exists) {
    std::vector<Record> written, block{reading.first()};
    written.reserve(size_t(reading.lines()));
    bool refused = false;
    try {
        Transaction tx(db);
        if (exists)
            deleteProjectRows(db, reading.kojiNo());
        do {
            try {
                insertRecords(db, block, qint64(written.size()), reading.lines());
            } catch (const QrtError &e) {
                refused = e.valueRefused();
                throw;
            }
            std::move(block.begin(), block.end(), std::back_inserter(written));
        } while (reading.next(block));   // a faulty line undoes the transaction
        tx.commit();
    } catch (const QrtError &) {
        if (!refused)
            throw;
        // a statement of many rows names no line: the same write a row at
        // a time finds the one refused, and is undone as well
        std::move(block.begin(), block.end(), std::back_inserter(written));
        Transaction tx(db);
        if (exists)
            deleteProjectRows(db, reading.kojiNo());
        for (const Record &r : written) {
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
    return loadProjectText(db, readFile(path), whileWriting, loaded);
}

bool CSV_MST_IN(Db &db, const QString &path) { return loadMasterText(db, readFile(path)); }

namespace {
bool loadProject(Db &db, TextSource &source, const WriteWatch &whileWriting, QString *loaded) {
    // the lines are read on while the question is up and the rows written
    ProjectReading reading(source);
    if (!reading.empty()) {
        const QString reserved = Chk_ReservedKojiNo(reading.kojiNo());
        if (!reserved.isEmpty())
            throw QrtError(QrtError::TypeMismatch, reserved);
        QString stored;
        const bool exists = kojiNoExists(db, reading.kojiNo(), &stored);
        if (exists && MsgBox::show(u("工事NO") + stored + u("は存在します。上書きしますか？"), MsgBox::Icon::Information,
                                   MsgBox::Buttons::OkCancel, QString(), MsgBox::Ok) != MsgBox::Ok)
            return false;
        Repaint::settle();
        const std::shared_ptr<void> watch = whileWriting ? whileWriting() : nullptr;
        replaceProject(db, reading, exists);
        if (loaded)
            *loaded = reading.kojiNo();
    }
    MsgBox::show(EndMessage);
    return true;
}
}  // namespace

bool loadProjectText(Db &db, const QByteArray &text, const WriteWatch &whileWriting, QString *loaded) {
    WholeText source(text);
    return loadProject(db, source, whileWriting, loaded);
}

bool loadProjectArchive(Db &db, const QString &archive, const WriteWatch &whileWriting, QString *loaded) {
    UnpackedText source(archive, ProjectText, MaxTextBytes);
    try {
        return loadProject(db, source, whileWriting, loaded);
    } catch (const QrtError &e) {
        if (source.failed())
            throw UnpackError(e);
        throw;
    }
}

bool loadMasterText(Db &db, const QByteArray &text) {
    const std::vector<Record> records = readMasters(text);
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
