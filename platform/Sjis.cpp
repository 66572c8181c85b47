#include "platform/Sjis.h"
#include "platform/ErrorText.h"
#include "platform/QrtError.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <iconv.h>

namespace {

constexpr long FileNotFound = 53;   // numbers the old runtime used for file errors
constexpr long FileAccess = 75;

// One conversion descriptor per direction and thread: iconv_t keeps shift
// state, so it must not be shared between threads.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    iconv_t handle(const char *to, const char *from) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw QrtError(QrtError::General,
                           QStringLiteral("文字コード %1 から %2 への変換ができません。")
                               .arg(QLatin1String(from), QLatin1String(to)));
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);   // fresh state per call
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t toSjis() {
    thread_local Converter c("CP932", "UTF-8");
    return c.handle("CP932", "UTF-8");
}

iconv_t fromSjis() {
    thread_local Converter c("UTF-8", "CP932");
    return c.handle("UTF-8", "CP932");
}

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
int utf8SequenceLength(unsigned char b) {
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Runs iconv over the whole input; onError(in, left, out) decides how to
// step over a byte sequence that cannot be converted.
template <typename OnError>
QByteArray convert(iconv_t cd, const QByteArray &input, OnError onError) {
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        if (rc != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ (no mapping / invalid input) or EINVAL (cut off at the end)
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        onError(in, inLeft, out);
    }
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, qsizetype(dst - buffer));
    return out;
}

// Byte offset (0-based) where the character containing byte `pos` starts.
qsizetype characterStart(const QByteArray &b, qsizetype pos) {
    qsizetype i = 0;
    while (i < pos) {
        const qsizetype next = isLeadByte(uchar(b[i])) && i + 1 < b.size() ? i + 2 : i + 1;
        if (next > pos)
            return i;
        i = next;
    }
    return i;
}

// CP932 decoding as a table, read once from iconv, so that a long text
// is decoded without a call a character. One entry a single byte and one
// a lead byte's pair; an entry below 0x10000 is the character.
class DecodeTable {
public:
    static constexpr char32_t Invalid = 0x10000, Lead = 0x10001, Elsewhere = 0x10002;   // Elsewhere: iconv decides

    static const DecodeTable &get() {
        static const DecodeTable t;
        return t;
    }
    char32_t single(uchar b) const { return m_single[b]; }
    char32_t pair(uchar lead, uchar trail) const { return m_pair[lead - 0x80][trail]; }

private:
    DecodeTable() {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const Result r = decodeOne(one);
            m_single[b] = r.incomplete && b >= 0x80 ? Lead : r.value;
            if (m_single[b] != Lead)
                continue;
            for (int t = 0; t < 256; ++t)
                m_pair[b - 0x80][t] = decodeOne(one + char(t)).value;
        }
    }
    struct Result {
        char32_t value = Invalid;
        bool incomplete = false;
    };
    // What iconv makes of one code: a character of one UTF-16 unit, or not.
    static Result decodeOne(const QByteArray &code) {
        iconv_t cd = fromSjis();
        char *in = const_cast<char *>(code.constData());
        size_t inLeft = size_t(code.size());
        char buffer[16];
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        Result r;
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == size_t(-1)) {
            r.incomplete = errno == EINVAL;
            return r;
        }
        const QString s = QString::fromUtf8(buffer, qsizetype(dst - buffer));
        r.value = s.size() == 1 ? char32_t(s[0].unicode()) : Elsewhere;
        return r;
    }

    char32_t m_single[256];
    char32_t m_pair[128][256] = {};
};

} // namespace

namespace Sjis {

QByteArray encode(const QString &text) {
    if (text.isEmpty())
        return {};
    return convert(toSjis(), text.toUtf8(), [](char *&in, size_t &left, QByteArray &out) {
        const size_t skip = qMin(size_t(utf8SequenceLength(uchar(*in))), left);
        in += skip;
        left -= skip;
        out.append('?');
    });
}

QString decode(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    const QByteArray utf8 = convert(fromSjis(), bytes, [](char *&in, size_t &left, QByteArray &out) {
        ++in;
        --left;
        out.append("\xEF\xBF\xBD");   // U+FFFD
    });
    return QString::fromUtf8(utf8);
}

bool encodeStrict(const QString &text, QByteArray *out) {
    bool ok = true;
    const QByteArray sjis = text.isEmpty() ? QByteArray()
        : convert(toSjis(), text.toUtf8(), [&ok](char *&, size_t &left, QByteArray &) { ok = false; left = 0; });
    if (ok)
        *out = sjis;
    return ok;
}

bool encodable(const QString &text) {
    QByteArray unused;
    return encodeStrict(text, &unused);
}

bool decodeStrict(const QByteArray &bytes, QString *out) {
    const DecodeTable &t = DecodeTable::get();
    QString text(bytes.size(), Qt::Uninitialized);   // never more characters than bytes
    QChar *to = text.data();
    qsizetype n = 0;
    bool elsewhere = false;
    for (qsizetype i = 0; i < bytes.size() && !elsewhere; ++i) {
        char32_t c = t.single(uchar(bytes[i]));
        if (c == DecodeTable::Lead) {
            if (++i == bytes.size())
                return false;
            c = t.pair(uchar(bytes[i - 1]), uchar(bytes[i]));
        }
        if (c == DecodeTable::Invalid || c == DecodeTable::Lead)
            return false;
        elsewhere = c == DecodeTable::Elsewhere;
        to[n++] = QChar(char16_t(c));
    }
    if (!elsewhere) {
        text.truncate(n);
        *out = text;
        return true;
    }
    bool ok = true;
    const QByteArray utf8 = bytes.isEmpty() ? QByteArray()
        : convert(fromSjis(), bytes, [&ok](char *&, size_t &left, QByteArray &) { ok = false; left = 0; });
    if (ok)
        *out = QString::fromUtf8(utf8);
    return ok;
}

int lenB(const QString &text) { return int(encode(text).size()); }

QString midB(const QString &text, int start, int length) {
    const QByteArray b = encode(text);
    const qsizetype from = qMax(start, 1) - 1;
    if (from >= b.size() || length == 0)
        return {};
    return decode(b.mid(from, length < 0 ? -1 : qsizetype(length)));
}

QString leftB(const QString &text, int bytes) {
    if (bytes <= 0)
        return {};
    return decode(encode(text).left(bytes));
}

QString rightB(const QString &text, int bytes) {
    if (bytes <= 0)
        return {};
    return decode(encode(text).right(bytes));
}

QString cutB(const QString &text, int bytes) {
    const QByteArray b = encode(text);
    if (b.size() <= bytes)
        return text;
    if (bytes <= 0)
        return {};
    return decode(b.left(characterStart(b, bytes)));
}

QList<QByteArray> splitLines(const QByteArray &data) {
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        const qsizetype next = end < 0 ? data.size() : end + 1;
        if (end < 0)
            end = data.size();
        qsizetype stop = end;
        if (stop > pos && data[stop - 1] == '\r')
            --stop;
        lines << data.mid(pos, stop - pos);
        pos = next;
    }
    return lines;
}

QStringList readLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QrtError(file.exists() ? FileAccess : FileNotFound,
                       ErrorText::file(path, QStringLiteral("を開けません"), file));
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw QrtError(FileAccess, ErrorText::file(path, QStringLiteral("を読めません"), file));

    QStringList lines;
    for (const QByteArray &line : splitLines(data))
        lines << decode(line);
    return lines;
}

void writeLines(const QString &path, const QStringList &lines) {
    QByteArray data;
    for (const QString &line : lines) {
        data += encode(line);
        data += "\r\n";
    }
    QSaveFile file(path);
    // unbuffered: a short write (a full disk) shows in write()'s count; a
    // buffered one is lost at commit, which then replaces the old file
    // with the cut one
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw QrtError(FileAccess, ErrorText::file(path, QStringLiteral("を書き込み用に開けません"), file));
    if (file.write(data) != data.size() || !file.commit())
        throw QrtError(FileAccess, ErrorText::file(path, QStringLiteral("に書き込めません"), file));
}

} // namespace Sjis
