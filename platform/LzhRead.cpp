// The LZH reader: headers of levels 0 to 3, lh0/lz4/lh5/lh6/lh7 decoded a
// piece at a time, every size bounded, the whole archive checked before
// anything is written.
#include "platform/Lzh.h"
#include "platform/LzhParts.h"

#include "platform/ErrorText.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Lzh {

using namespace Parts;

namespace Parts {
[[noreturn]] void bad(const QString &why) {
    throw QrtError(QrtError::BadFile, why);
}
}  // namespace Parts

namespace {

// A name that would leave the folder it is extracted to.
bool unsafeName(const QString &name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') ||
        (name.size() >= 2 && name[1] == u':'))
        return true;
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    return parts.contains(QStringLiteral(".."));
}

// Where an archive is read from: its bytes, or a file streamed in pieces.
struct Source {
    const QByteArray *bytes = nullptr;
    QString path;
    static Source file(const QString &path) { return {nullptr, path}; }
};

// Whether the archive ends in the end mark (a zero byte).
bool endsWithMark(const Source &src) {
    if (src.bytes)
        return src.bytes->endsWith('\0');
    QFile f(src.path);
    char last = 1;
    return f.open(QIODevice::ReadOnly) && f.size() > 0 && f.seek(f.size() - 1) && f.getChar(&last) && last == '\0';
}

// The archive's bytes in order, a piece at a time: a file is never held whole.
class Input {
public:
    explicit Input(const Source &src) {
        if (src.bytes) {
            m_p = reinterpret_cast<const std::uint8_t *>(src.bytes->constData());
            m_end = m_p + src.bytes->size();
            return;
        }
        m_file.setFileName(src.path);
        // a file that cannot be opened is no fault of the archive
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw QrtError(53, ErrorText::file(src.path, QStringLiteral("を開けません"), m_file));
        m_buf.resize(Chunk);
        m_p = m_end = m_buf.data();
    }
    // The bytes at the cursor: at least n of them unless the archive ends first.
    qsizetype fill(qsizetype n) {
        if (m_end - m_p >= n || !m_file.isOpen() || m_eof)
            return std::min<qsizetype>(n, m_end - m_p);
        const qsizetype kept = m_end - m_p;
        if (qsizetype(m_buf.size()) < n) {
            std::vector<std::uint8_t> bigger(static_cast<size_t>(n));
            std::memcpy(bigger.data(), m_p, size_t(kept));
            m_buf.swap(bigger);
        } else {
            std::memmove(m_buf.data(), m_p, size_t(kept));
        }
        m_p = m_buf.data();
        m_end = m_p + kept;
        while (m_end - m_p < n && !m_eof) {
            const qint64 got = m_file.read(reinterpret_cast<char *>(m_buf.data()) + (m_end - m_p), qint64(m_buf.size()) - (m_end - m_p));
            if (got < 0)
                throw QrtError(57, ErrorText::file(m_file.fileName(), QStringLiteral("を読めません"), m_file));
            m_eof = got == 0;
            m_end += got;
        }
        return std::min<qsizetype>(n, m_end - m_p);
    }
    const std::uint8_t *at() const { return m_p; }
    void skip(qsizetype n) { m_p += n; }
    // Passes over n bytes; false when the archive ends first.
    bool pass(qint64 n) {
        while (n > 0) {
            const qsizetype got = fill(qsizetype(std::min<qint64>(n, Chunk)));
            if (got == 0)
                return false;
            skip(got);
            n -= got;
        }
        return true;
    }
    static constexpr qsizetype Chunk = 1 << 18;

private:
    QFile m_file;
    std::vector<std::uint8_t> m_buf;
    const std::uint8_t *m_p = nullptr, *m_end = nullptr;
    bool m_eof = false;
};

unsigned rd16(const std::uint8_t *p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
std::uint32_t rd32(const std::uint8_t *p) {
    return std::uint32_t(rd16(p)) | std::uint32_t(rd16(p + 2)) << 16;
}
std::uint64_t rd64(const std::uint8_t *p) {
    return std::uint64_t(rd32(p)) | std::uint64_t(rd32(p + 4)) << 32;
}

// MS-DOS time as local time; a day or month out of range runs on, as the
// C library's time functions take it.
QDateTime fromDosTime(std::uint32_t t) {
    const QDate day = QDate(1980 + int(t >> 25), 1, 1).addMonths(int((t >> 21) & 15) - 1).addDays(int((t >> 16) & 31) - 1);
    return QDateTime(day, QTime(0, 0)).addSecs(qint64((t >> 11) & 31) * 3600 + qint64((t >> 5) & 63) * 60 + qint64(t & 31) * 2);
}

struct Header {
    QByteArray method;     // "-lh5-" and its kin
    int level = 0;
    qint64 packed = 0, size = 0;
    quint16 crc = 0;
    QDateTime modified;
    QByteArray name, folder;   // CP932; the folder '/'-separated, ending in '/'
    int mode = -1;             // the UNIX mode when the header gives one
};

// The first bytes of a header as the archivers write them: method, level
// and, from level 1 on, the attribute byte.
constexpr qsizetype MinHeader = 22;
bool headerLooksRight(const std::uint8_t *p) {
    if (p[2] != '-' || p[3] != 'l' || p[6] != '-')
        return false;
    const int level = p[20];
    if (p[4] == 'h')
        return ((p[5] >= '0' && p[5] <= '7') || p[5] == 'd') && (level == 0 || (level <= 3 && p[19] == 0x20));
    return p[4] == 'z' && (p[5] == 's' || p[5] == '4' || p[5] == '5') && level == 0;
}

[[noreturn]] void broken(const QString &why) {
    bad(QStringLiteral("書庫が壊れています。") + why);
}
const QString HeaderWrong = QStringLiteral("見出しが正しくありません。");
const QString HeaderCut = QStringLiteral("見出しの途中で切れています。");

// A name's bytes, up to a zero byte: the archivers' tools stop there.
QByteArray nameBytes(const std::uint8_t *p, qsizetype n) {
    const auto *c = reinterpret_cast<const char *>(p);
    return QByteArray(c, qsizetype(std::find(c, c + n, '\0') - c));
}

// One extended header: its type at x[0], then n bytes of data.
void extended(Header &h, const std::uint8_t *x, qsizetype n) {
    const std::uint8_t *d = x + 1;
    switch (x[0]) {
    case 0x01:   // the file name
        h.name = nameBytes(d, n);
        break;
    case 0x02: {   // the folder, 0xFF after each of its parts
        QByteArray f = nameBytes(d, n);
        f.replace('\xFF', '/');
        if (!f.endsWith('/'))
            broken(HeaderWrong);
        h.folder = f;
        break;
    }
    case 0x41:   // Windows times: made, modified, read
        if (n == 24)
            h.modified = QDateTime::fromSecsSinceEpoch(qint64(rd64(d + 8) / 10000000) - Q_INT64_C(11644473600));
        break;
    case 0x42:   // 64-bit sizes (level 2 on)
        if (n == 16 && h.level >= 2) {
            h.packed = qint64(rd64(d));
            h.size = qint64(rd64(d + 8));
        }
        break;
    case 0x50:
        if (n >= 2)
            h.mode = int(rd16(d));
        break;
    case 0x54:
        if (n >= 4)
            h.modified = QDateTime::fromSecsSinceEpoch(qint64(rd32(d)));
        break;
    default:
        break;
    }
}


const QString NotArchive = QStringLiteral("LZH 形式の書庫ではありません。");
const QString SumWrong = QStringLiteral("見出しの検査値が一致しません。");

// Whether a header begins at the cursor; false, past it, at the end mark.
bool headerBegins(Input &in, bool first) {
    const qsizetype n = in.fill(MinHeader);
    if (n == 0 || in.at()[0] == 0) {
        if (first)
            bad(NotArchive);
        // an archive cut after a whole entry lacks its end mark
        if (n == 0)
            bad(QStringLiteral("書庫が途中で切れています。"));
        in.skip(1);
        return false;
    }
    if (n < MinHeader || !headerLooksRight(in.at())) {
        if (first)
            bad(NotArchive);
        broken(n < MinHeader ? HeaderCut : HeaderWrong);
    }
    return true;
}

// Level 1's extended headers after its header, `next` bytes the first;
// they count in the packed size, which is left for the text alone.
void chainedHeaders(Input &in, Header &h, unsigned next) {
    qint64 total = 0;
    while (next != 0) {
        total += next;
        if (next < 3 || total > h.packed)
            broken(HeaderWrong);
        if (in.fill(next) < qsizetype(next))
            broken(HeaderCut);
        extended(h, in.at(), qsizetype(next) - 3);
        const unsigned following = rd16(in.at() + next - 2);
        in.skip(next);
        next = following;
    }
    h.packed -= total;
}

// Levels 0 and 1: a header of at most 257 bytes under a byte sum, the name
// in it; level 1 chains extended headers after it.
void readShortHeader(Input &in, Header &h) {
    const qsizetype size = qsizetype(in.at()[0]) + 2;
    if (in.fill(size) < size)
        broken(HeaderCut);
    const std::uint8_t *p = in.at();
    unsigned sum = 0;
    for (qsizetype i = 2; i < size; ++i)
        sum += p[i];
    if ((sum & 0xFF) != p[1])
        broken(SumWrong);
    const int nameSize = p[21];
    const qsizetype fixed = h.level == 0 ? 24 : 27;
    if (fixed + nameSize > size)
        broken(HeaderWrong);
    h.name = nameBytes(p + 22, nameSize);
    h.crc = quint16(rd16(p + 22 + nameSize));
    h.modified = fromDosTime(rd32(p + 15));
    // LHa for UNIX: its time and mode after the CRC
    const std::uint8_t *unixPart = p + 24 + nameSize;
    if (h.level == 0 && size - 24 - nameSize == 12 && unixPart[0] == 'U') {
        h.modified = QDateTime::fromSecsSinceEpoch(qint64(rd32(unixPart + 2)));
        h.mode = int(rd16(unixPart + 6));
    }
    const unsigned next = h.level == 1 ? rd16(p + size - 2) : 0;
    in.skip(size);
    chainedHeaders(in, h, next);
}

// A long header's own CRC, taken with its place (at crcAt) as zeros.
void checkHeaderCrc(const std::uint8_t *p, qsizetype size, qsizetype crcAt) {
    const quint16 stored = quint16(rd16(p + crcAt));
    quint16 crc = crcOf(p, crcAt, 0);
    const std::uint8_t zeros[2] = {0, 0};
    crc = crcOf(zeros, 2, crc);
    crc = crcOf(p + crcAt + 2, size - crcAt - 2, crc);
    if (crc != stored)
        broken(SumWrong);
}

// Levels 2 and 3: the whole header, extended headers in it, in one size
// (2 bytes wide at the start, or 4 after the first 22 bytes).
void readLongHeader(Input &in, Header &h) {
    const int field = h.level == 2 ? 2 : 4;
    const qsizetype fixed = h.level == 2 ? 26 : 32;
    if (in.fill(28) < (h.level == 2 ? MinHeader : 28))
        broken(HeaderCut);
    const std::uint8_t *p = in.at();
    const qint64 size = h.level == 2 ? qint64(rd16(p)) : qint64(rd32(p + 24));
    if (size < fixed || size > 65536)
        broken(HeaderWrong);
    if (in.fill(qsizetype(size)) < size)
        broken(HeaderCut);
    p = in.at();
    h.crc = quint16(rd16(p + 21));
    h.modified = QDateTime::fromSecsSinceEpoch(qint64(rd32(p + 15)));
    auto sizeAt = [&](qsizetype at) { return field == 2 ? qint64(rd16(p + at)) : qint64(rd32(p + at)); };
    qsizetype at = fixed, crcAt = -1;
    for (qint64 next = sizeAt(fixed - field); next != 0;) {
        if (next < 1 + field || next > size - at)
            broken(HeaderWrong);
        if (p[at] == 0x00 && next - 1 - field >= 2)
            crcAt = at + 1;
        extended(h, p + at, qsizetype(next) - 1 - field);
        const qint64 following = sizeAt(at + qsizetype(next) - field);
        at += qsizetype(next);
        next = following;
    }
    if (crcAt >= 0)
        checkHeaderCrc(p, qsizetype(size), crcAt);
    in.skip(qsizetype(size));
}

// Reads the header at the cursor into h; false at the end mark.
bool readHeader(Input &in, bool first, Header &h) {
    if (!headerBegins(in, first))
        return false;
    const std::uint8_t *p = in.at();
    h = Header{};
    h.method = QByteArray(reinterpret_cast<const char *>(p + 2), 5);
    h.level = p[20];
    h.packed = rd32(p + 7);
    h.size = rd32(p + 11);
    if (h.level <= 1)
        readShortHeader(in, h);
    else
        readLongHeader(in, h);
    return true;
}

// Why an entry's packed bytes were refused.
enum class Fault { Cut, Table, Data };

// The packed bits, first bit highest; zeros past the packed bytes, which
// count as the entry cut short once they are taken.
class BitReader {
public:
    BitReader(Input &in, qint64 packed) : m_in(in), m_left(packed) {
        m_base = m_p = m_end = in.at();
        load();
    }
    // at least 57 bits ready
    Q_ALWAYS_INLINE void refill() {
        if (m_end - m_p >= 8) {
            std::uint64_t v;
            std::memcpy(&v, m_p, 8);
            if constexpr (std::endian::native == std::endian::little)
                v = qFromBigEndian(v);
            m_bits |= v >> m_count;
            const int take = (63 - m_count) >> 3;
            m_p += take;
            m_count += take * 8;
        } else {
            slowRefill();
        }
    }
    std::uint64_t bits() const { return m_bits; }
    unsigned peek(int n) const { return unsigned(m_bits >> (64 - n)); }
    void drop(int n) {
        m_bits <<= n;
        m_count -= n;
    }
    unsigned take(int n) {
        if (n == 0)
            return 0;
        const unsigned v = peek(n);
        drop(n);
        return v;
    }
    // Whether bits past the packed bytes were taken.
    bool overran() const { return m_pad > m_count; }
    // The packed bits not taken yet.
    qint64 unread() const { return m_count - m_pad + 8 * (m_left - (m_p - m_base)); }
    // Passes over the packed bytes not read.
    void finish() {
        sync();
        if (!m_in.pass(m_left))
            throw Fault::Cut;
    }

private:
    Q_NEVER_INLINE void slowRefill() {
        while (m_count <= 56) {
            if (m_p == m_end && !load()) {
                if (overran())
                    throw Fault::Cut;
                m_pad += 8;
                m_count += 8;
                continue;
            }
            m_bits |= std::uint64_t(*m_p++) << (56 - m_count);
            m_count += 8;
        }
    }
    void sync() {
        m_in.skip(m_p - m_base);
        m_left -= m_p - m_base;
        m_base = m_p;
    }
    bool load() {
        sync();
        if (m_left == 0)
            return false;
        const qsizetype n = m_in.fill(qsizetype(std::min<qint64>(m_left, Input::Chunk)));
        if (n == 0)
            throw Fault::Cut;
        m_base = m_p = m_in.at();
        m_end = m_p + n;
        return true;
    }

    Input &m_in;
    qint64 m_left;
    const std::uint8_t *m_base, *m_p, *m_end;
    std::uint64_t m_bits = 0;
    int m_count = 0, m_pad = 0;
};

// A canonical Huffman code looked up by its first `bits` bits, longer
// codes through a second table.
class Code {
public:
    // False when the lengths do not make one complete code.
    bool build(const std::uint8_t *len, int n, int bits) {
        m_bits = bits;
        m_sub.clear();
        std::fill_n(m_main.begin(), size_t(1) << bits, 0u);
        std::array<unsigned, MaxBits + 1> count{};
        for (int i = 0; i < n; ++i) {
            if (len[i] > MaxBits)
                return false;
            ++count[len[i]];
        }
        count[0] = 0;
        std::uint32_t kraft = 0;
        for (int l = 1; l <= MaxBits; ++l)
            kraft += count[size_t(l)] << (MaxBits - l);
        if (kraft != 1u << MaxBits)
            return false;
        std::array<std::uint32_t, MaxBits + 1> next{};
        std::uint32_t code = 0;
        for (int l = 1; l <= MaxBits; ++l) {
            next[size_t(l)] = code;
            code = (code + count[size_t(l)]) << 1;
        }
        for (int s = 0; s < n; ++s) {
            const int l = len[s];
            if (l == 0)
                continue;
            const std::uint32_t c = next[size_t(l)]++;
            const std::uint32_t e = std::uint32_t(s) << 5 | std::uint32_t(l);
            if (l <= bits) {
                std::fill_n(m_main.begin() + (c << (bits - l)), size_t(1) << (bits - l), e);
                continue;
            }
            std::uint32_t &head = m_main[c >> (l - bits)];
            if (!(head >> 31)) {
                head = 0x80000000u | std::uint32_t(m_sub.size());
                m_sub.resize(m_sub.size() + (size_t(1) << (MaxBits - bits)), 0);
            }
            const std::uint32_t low = c & ((1u << (l - bits)) - 1);
            std::fill_n(m_sub.begin() + (head & 0x7FFFFFFF) + (low << (MaxBits - l)), size_t(1) << (MaxBits - l), e);
        }
        return true;
    }
    // One symbol, taking no bits.
    void single(int symbol, int bits) {
        m_bits = bits;
        std::fill_n(m_main.begin(), size_t(1) << bits, std::uint32_t(symbol) << 5);
    }
    unsigned decode(BitReader &r) const {
        std::uint32_t e = m_main[r.peek(m_bits)];
        if (e >> 31)
            e = m_sub[(e & 0x7FFFFFFF) + ((r.bits() >> (64 - MaxBits)) & ((1u << (MaxBits - m_bits)) - 1))];
        r.drop(int(e & 31));
        return e >> 5;
    }

private:
    int m_bits = 0;
    std::array<std::uint32_t, 1 << 12> m_main{};
    std::vector<std::uint32_t> m_sub;
};

// How many lengths follow (at most nn); none when the code has one symbol,
// given next, which takes no bits.
int readCount(BitReader &r, Code &code, int nn, int nbit, int tableBits) {
    r.refill();
    const int n = int(r.take(nbit));
    if (n == 0) {
        const int only = int(r.take(nbit));
        if (only >= nn)
            throw Fault::Table;
        code.single(only, tableBits);
    } else if (n > nn) {
        throw Fault::Table;
    }
    return n;
}

// The lengths of a code-length code or of the position code: 3 bits each,
// 7 and on as further one bits; after `special` of them, 2 bits of zeros.
void readShortLengths(BitReader &r, Code &code, int nn, int nbit, int special) {
    const int n = readCount(r, code, nn, nbit, 8);
    if (n == 0)
        return;
    std::array<std::uint8_t, 32> len{};
    int i = 0;
    while (i < n) {
        r.refill();
        int l = int(r.peek(3));
        if (l == 7) {
            for (std::uint64_t b = r.bits() << 3; b >> 63; b <<= 1)
                if (++l > MaxBits)
                    throw Fault::Table;
            r.drop(l - 3);
        } else {
            r.drop(3);
        }
        len[size_t(i++)] = std::uint8_t(l);
        if (i == special)
            for (int zeros = int(r.take(2)); zeros > 0; --zeros) {
                if (i >= nn)
                    throw Fault::Table;
                len[size_t(i++)] = 0;
            }
    }
    if (!code.build(len.data(), nn, 8))
        throw Fault::Table;
}

// The literal/length code's lengths, written in the code-length code.
void readLiteralLengths(BitReader &r, Code &code, const Code &lengths) {
    const int n = readCount(r, code, NC, CBit, 12);
    if (n == 0)
        return;
    std::array<std::uint8_t, NC> len{};
    int i = 0;
    while (i < n) {
        r.refill();
        const int s = int(lengths.decode(r));
        if (s > 2) {
            len[size_t(i++)] = std::uint8_t(s - 2);
            continue;
        }
        const int zeros = s == 0 ? 1 : s == 1 ? int(r.take(4)) + 3 : int(r.take(CBit)) + 20;
        if (zeros > n - i)
            throw Fault::Table;
        i += zeros;
    }
    if (!code.build(len.data(), NC, 12))
        throw Fault::Table;
}

using Sink = std::function<void(const char *, size_t)>;

[[noreturn]] void exceeded(const QString &name, qint64 size) {
    bad(QStringLiteral("%1 が書庫の記す %2 バイトを超えています。").arg(name, sizeText(size)));
}

// Decodes one entry's lh5/lh6/lh7 stream into a window that starts as
// spaces, handing the bytes on a piece at a time; returns their CRC.
class Unpacker {
public:
    quint16 run(Input &in, const Header &h, int dicBit, int np, int pbit, const Sink &sink, const QString &name) {
        const qsizetype dic = qsizetype(1) << dicBit;
        m_window.resize(size_t(dic + Flush + MaxMatch + 16));
        std::uint8_t *const start = m_window.data() + dic;
        std::memset(m_window.data(), ' ', size_t(dic));
        std::uint8_t *w = start, *stop = start;
        qint64 flushed = 0;
        quint16 crc = 0;
        BitReader r(in, h.packed);
        unsigned blockLeft = 0;
        for (;;) {
            if (w >= stop) {
                const qint64 rest = h.size - flushed;
                if (w - start > rest)
                    exceeded(name, h.size);
                if (w - start == rest) {
                    // what the header gives is all there is
                    if (blockLeft > 0)
                        exceeded(name, h.size);
                    break;
                }
                if (w - start >= Flush) {
                    crc = crcOf(start, w - start, crc);
                    sink(reinterpret_cast<const char *>(start), size_t(w - start));
                    flushed += w - start;
                    std::memmove(m_window.data(), w - dic, size_t(dic));
                    w = start;
                }
                stop = start + std::min<qint64>(h.size - flushed, Flush);
                continue;
            }
            if (blockLeft == 0) {
                r.refill();
                blockLeft = r.take(16);
                if (blockLeft == 0)
                    throw Fault::Data;
                readShortLengths(r, m_lengths, NT, TBit, 3);
                readLiteralLengths(r, m_literal, m_lengths);
                readShortLengths(r, m_position, np, pbit, -1);
            }
            while (blockLeft > 0 && w < stop) {
                --blockLeft;
                r.refill();
                const unsigned s = m_literal.decode(r);
                if (s < 256) {
                    *w++ = std::uint8_t(s);
                    continue;
                }
                const int length = int(s) - 256 + Threshold;
                const unsigned j = m_position.decode(r);
                const qsizetype distance = qsizetype(j <= 1 ? j : (1u << (j - 1)) + r.take(int(j) - 1)) + 1;
                const std::uint8_t *from = w - distance;
                if (distance >= 8) {
                    for (int k = 0; k < length; k += 8)
                        std::memcpy(w + k, from + k, 8);
                } else {
                    // a period shorter than 8 bytes: 8 bytes of it stored
                    // again and again, a whole number of periods on
                    std::uint8_t period[8];
                    for (int k = 0; k < 8; ++k)
                        period[k] = from[k % distance];
                    const int step = int(8 / distance * distance);
                    for (int k = 0; k < length; k += step)
                        std::memcpy(w + k, period, 8);
                }
                w += length;
            }
        }
        if (r.overran())
            throw Fault::Cut;
        // a whole byte more is more than the header gives
        if (r.unread() >= 8)
            exceeded(name, h.size);
        crc = crcOf(start, w - start, crc);
        sink(reinterpret_cast<const char *>(start), size_t(w - start));
        r.finish();
        return crc;
    }

private:
    static constexpr qsizetype Flush = 1 << 20;
    std::vector<std::uint8_t> m_window;
    Code m_lengths, m_literal, m_position;
};

// One entry's bytes, checked against its size and CRC, to the sink.
void unpack(Input &in, const Header &h, const QString &name, Unpacker &unpacker, const Sink &sink) {
    const QString cut = QStringLiteral("%1 が途中で切れています。").arg(name);
    quint16 crc = 0;
    try {
        const QByteArray &m = h.method;
        if (m == "-lh5-" || m == "-lh6-" || m == "-lh7-") {
            const int dicBit = m == "-lh5-" ? 13 : m == "-lh6-" ? 15 : 16;
            crc = unpacker.run(in, h, dicBit, dicBit + 1, m == "-lh5-" ? 4 : 5, sink, name);
        } else if (m == "-lh0-" || m == "-lz4-") {
            qint64 done = 0;
            for (qint64 left = h.packed; left > 0;) {
                const qsizetype n = in.fill(qsizetype(std::min<qint64>(left, Input::Chunk)));
                if (n == 0)
                    bad(cut);
                if (n > h.size - done)
                    exceeded(name, h.size);
                crc = crcOf(in.at(), n, crc);
                sink(reinterpret_cast<const char *>(in.at()), size_t(n));
                in.skip(n);
                left -= n;
                done += n;
            }
            if (done != h.size)
                bad(cut);
        } else {
            bad(QStringLiteral("書庫の %1 は扱えない圧縮方式 %2 で格納されています。").arg(name, QString::fromLatin1(m)));
        }
    } catch (Fault f) {
        const QString why = f == Fault::Cut     ? QStringLiteral("途中で切れています")
                            : f == Fault::Table ? QStringLiteral("圧縮の符号表が正しくありません")
                                                : QStringLiteral("圧縮された内容が正しくありません");
        bad(QStringLiteral("書庫の %1 が壊れています。%2。").arg(name, why));
    }
    if (crc != h.crc)
        bad(QStringLiteral("書庫の %1 が壊れています。内容の検査値（CRC）が一致しません。").arg(name));
}

// One pass over the whole archive: every header, name, kind, size and CRC
// is checked, and the end mark. `begin(name, modified, size)` returns
// whether the entry's bytes are wanted; `data(bytes, n)` then gets them in
// order, straight from the decoder's window.
template <typename Begin, typename Data>
void walk(const Source &src, qint64 maxEntry, Begin begin, Data data) {
    Input in(src);
    Unpacker unpacker;
    const Sink wanted = [&](const char *bytes, size_t n) { data(bytes, n); };
    const Sink passed = [](const char *, size_t) {};
    Header h;
    int entries = 0;
    for (bool first = true; readHeader(in, first, h); first = false) {
        QString name;
        if (!Sjis::decodeStrict(h.folder + h.name, &name))
            bad(QStringLiteral("書庫の格納名が読めません。"));
        // level 0 came from MS-DOS, where folders end in '\'
        if (h.level == 0)
            name.replace(u'\\', u'/');
        // a link gives its target after a '|'
        const bool link = h.mode >= 0 && (h.mode & 0170000) == 0120000;
        if (link)
            name = name.section(u'|', 0, 0);
        if (unsafeName(name))
            bad(QStringLiteral("書庫の格納名 %1 は使えません。").arg(name));
        // entries are taken without their folders: a folder entry makes nothing
        if (h.method == "-lhd-" && !link) {
            if (h.packed < 0 || !in.pass(h.packed))
                bad(QStringLiteral("書庫が途中で切れています。"));
            continue;
        }
        // links are never made from an archive
        if (link)
            bad(QStringLiteral("書庫の %1 はファイルではありません。").arg(name));
        if (baseName(name).isEmpty())
            bad(QStringLiteral("書庫の格納名 %1 は使えません。").arg(name));
        if (h.size < 0 || h.packed < 0)
            bad(QStringLiteral("書庫の %1 は大きさが分かりません。").arg(name));
        if (h.size > maxEntry)
            bad(QStringLiteral("書庫の %1 は %2 バイトあり、読み込める %3 バイトを超えています。")
                    .arg(name, sizeText(h.size), sizeText(maxEntry)));
        // every entry is decoded to the end: that is where its CRC is checked;
        // it never grows past the size its header gives
        unpack(in, h, name, unpacker, begin(name, h.modified, h.size) ? wanted : passed);
        ++entries;
    }
    if (entries == 0)
        bad(QStringLiteral("書庫にファイルがありません。"));
    // nothing but the end mark's kin after it
    if (!endsWithMark(src))
        bad(QStringLiteral("書庫が途中で切れています。"));
}

[[noreturn]] void tooMuch(qint64 maxTotal) {
    bad(QStringLiteral("書庫のファイルは合わせて %1 バイトを超えています。").arg(sizeText(maxTotal)));
}

[[noreturn]] void unwritable(const QString &target, const QFileDevice &f) {
    throw QrtError(75, ErrorText::file(target, QStringLiteral("に書き込めません"), f));
}

[[noreturn]] void unwritable(const QString &target, int err) {
    QString why = ErrorText::cause(err, target);
    if (why.isEmpty())
        why = QStringLiteral("システムのエラー番号 %1 です。").arg(err);
    throw QrtError(75, QStringLiteral("「%1」に書き込めません。%2").arg(target, why));
}

// A file being decoded into beside its target, renamed into place at the
// end and removed unless it was. It is open only while its entry is
// decoded, so an archive of many entries holds one file open at a time.
class Staged {
public:
    Staged(const QString &folder, const QString &name, const QDateTime &modified)
        : m_target(folder + QLatin1Char('/') + name), m_modified(modified) {
        QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            unwritable(m_target, errno);
        m_path = QFile::decodeName(pattern);
        m_file = std::make_unique<QFile>();
        if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            unwritable(m_target, *m_file);
        }
    }
    ~Staged() {
        m_file.reset();
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    Staged(Staged &&o) noexcept
        : m_target(std::move(o.m_target)), m_path(std::exchange(o.m_path, {})), m_modified(o.m_modified),
          m_file(std::move(o.m_file)) {}
    Staged &operator=(Staged &&o) noexcept {
        std::swap(m_target, o.m_target);
        std::swap(m_path, o.m_path);
        std::swap(m_modified, o.m_modified);
        std::swap(m_file, o.m_file);
        return *this;
    }

    void write(const char *bytes, size_t n) {
        if (m_file->write(bytes, qint64(n)) != qint64(n))
            unwritable(m_target, *m_file);
    }
    // A later entry of the name starts it again.
    void restart(const QDateTime &modified) {
        if (!(m_file->seek(0) && m_file->resize(0)))
            unwritable(m_target, *m_file);
        m_modified = modified;
    }
    // Written whole: it takes its time and is closed.
    void finish() {
        if (!m_file->isOpen())
            return;
        if (!m_file->flush())
            unwritable(m_target, *m_file);
        if (m_modified.isValid())
            m_file->setFileTime(m_modified, QFileDevice::FileModificationTime);
        m_file->close();
    }
    // Takes the target's name; the text is read back at once, so it is
    // not forced to the disk.
    void commit() {
        finish();
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
            unwritable(m_target, errno);
        m_path.clear();
    }

private:
    QString m_target, m_path;
    QDateTime m_modified;
    std::unique_ptr<QFile> m_file;
};

}  // namespace

QString baseName(const QString &name) {
    QString n = name;
    n.replace(u'\\', u'/');
    return n.section(u'/', -1);
}

QString sizeText(qint64 n) {
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0 && digits[i - 1] != u'-'; i -= 3)
        digits.insert(i, u',');
    return digits;
}

bool startsArchive(const QByteArray &head) {
    // "-lh5-" and its kin at offset 2 in every header level; the level at 20
    if (head.size() < HeaderBytes || head[2] != '-' || head[3] != 'l' || head[6] != '-')
        return false;
    return (head[4] == 'h' || head[4] == 'z') && quint8(head[20]) <= 3;
}

std::vector<Entry> read(const QByteArray &archive, qint64 maxEntry) {
    std::vector<Entry> out;
    walk(
        Source{&archive, {}}, maxEntry,
        [&](const QString &name, const QDateTime &modified, qint64 size) {
            out.push_back({name, {}, modified});
            out.back().data.reserve(qsizetype(size));
            return true;
        },
        [&](const char *bytes, size_t n) { out.back().data.append(bytes, qsizetype(n)); });
    return out;
}

std::vector<Info> list(const QString &archive, qint64 maxEntry, qint64 maxTotal) {
    std::vector<Info> out;
    qint64 total = 0;
    walk(
        Source::file(archive), maxEntry,
        [&](const QString &name, const QDateTime &modified, qint64 size) {
            total += size;
            if (total > maxTotal)
                tooMuch(maxTotal);
            out.push_back({name, modified, size});
            return false;
        },
        [](const char *, size_t) {});
    return out;
}

namespace {
// One pass over the archive for the entries whose base name is `name`:
// `begin(size, again)` as each starts (`again`: one came before it), its
// bytes to `take`. Refused when there is none.
template <typename Begin, typename Take>
void walkOne(const QString &archivePath, const QString &name, qint64 maxEntry, Begin begin, Take take) {
    bool found = false;
    walk(
        Source::file(archivePath), maxEntry,
        [&](const QString &entry, const QDateTime &, qint64 size) {
            if (baseName(entry).compare(name, Qt::CaseInsensitive) != 0)
                return false;
            begin(size, found);
            found = true;
            return true;
        },
        take);
    if (!found)
        bad(QStringLiteral("書庫に %1 がありません。").arg(name));
}
}  // namespace

void extractOne(const QString &archivePath, const QString &name, const QString &folder, qint64 maxEntry) {
    // decoded straight into a file beside the target, which takes the
    // target's name only once the whole archive has passed the checks
    std::optional<Staged> out;
    walkOne(
        archivePath, name, maxEntry,
        [&](qint64, bool again) {
            // a later entry of the same name wins
            if (!again)
                out.emplace(folder, name, QDateTime());
            else
                out->restart(QDateTime());
        },
        [&](const char *bytes, size_t n) { out->write(bytes, n); });
    out->commit();
}

QByteArray readOne(const QString &archivePath, const QString &name, qint64 maxEntry) {
    QByteArray out;
    walkOne(
        archivePath, name, maxEntry,
        [&](qint64 size, bool) {
            // a later entry of the same name wins; the size is within maxEntry
            out.clear();
            out.reserve(qsizetype(size));
        },
        [&](const char *bytes, size_t n) { out.append(bytes, qsizetype(n)); });
    return out;
}

void streamOne(const QString &archivePath, const QString &name, qint64 maxEntry, const std::function<void(qint64)> &begin,
               const std::function<void(const char *, size_t)> &take) {
    walkOne(
        archivePath, name, maxEntry,
        [&](qint64 size, bool again) {
            // what was handed on cannot be taken back for a later entry
            if (again)
                bad(QStringLiteral("書庫に %1 が二つ以上あります。").arg(name));
            begin(size);
        },
        take);
}

std::vector<Info> extractAll(const QString &archivePath, const QString &folder, qint64 maxEntry, qint64 maxTotal,
                             const std::function<bool(const QString &)> &fit) {
    std::vector<Staged> staged;
    std::vector<Info> infos;
    Staged *current = nullptr;
    qint64 total = 0;
    walk(
        Source::file(archivePath), maxEntry,
        [&](const QString &entry, const QDateTime &modified, qint64 size) {
            // the entry before is whole
            if (current)
                current->finish();
            current = nullptr;
            const QString base = baseName(entry);
            if (!fit(base))
                return false;
            // what an earlier entry of the name wrote no longer counts
            for (size_t i = 0; i < staged.size(); ++i)
                if (infos[i].name == base) {
                    total -= infos[i].size;
                    staged.erase(staged.begin() + qsizetype(i));
                    infos.erase(infos.begin() + qsizetype(i));
                    break;
                }
            total += size;
            if (total > maxTotal)
                tooMuch(maxTotal);
            staged.emplace_back(folder, base, modified);
            infos.push_back({base, modified, size});
            current = &staged.back();
            return true;
        },
        [&](const char *bytes, size_t n) { current->write(bytes, n); });
    for (Staged &s : staged)
        s.commit();
    return infos;
}

}  // namespace Lzh
