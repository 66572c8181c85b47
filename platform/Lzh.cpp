#include "platform/Lzh.h"

#include "platform/ErrorText.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <queue>
#include <cstdlib>
#include <unistd.h>

namespace Lzh {

namespace {

// lh5: an 8 KiB window, matches of 3 to 256 bytes, static Huffman blocks.
constexpr int DicBit = 13;
constexpr int DicSize = 1 << DicBit;
constexpr int MaxMatch = 256;
constexpr int Threshold = 3;
constexpr int NC = 256 + MaxMatch - Threshold + 1;   // literals and lengths
constexpr int NP = DicBit + 1;                        // position bit counts
constexpr int NT = 19;                                // code-length codes
constexpr int CBit = 9, PBit = 4, TBit = 5;
constexpr int MaxBits = 16;
constexpr int BlockTokens = 32768;
constexpr int MaxChain = 192;
constexpr int NiceLength = MaxMatch;
// A length of 3 further back costs more than its three literals.
constexpr int FarThree = 256;
// Matches shorter than this are weighed against their literals.
constexpr int PricedBelow = 8;
constexpr int UnseenBits = 14;
constexpr int MaxNameBytes = 200;

class BitWriter {
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}
    void put(int bits, unsigned value) {
        if (bits == 0)
            return;
        m_acc = (m_acc << bits) | (value & ((1u << bits) - 1));
        m_n += bits;
        while (m_n >= 8) {
            m_n -= 8;
            m_out.append(char(m_acc >> m_n));
        }
        m_acc &= (1ull << m_n) - 1;
    }
    void flush() {
        if (m_n > 0)
            m_out.append(char(m_acc << (8 - m_n)));
        m_n = 0;
        m_acc = 0;
    }

private:
    QByteArray &m_out;
    std::uint64_t m_acc = 0;
    int m_n = 0;
};

// Code lengths of at most MaxBits for the frequencies, forming a complete
// code (every decoder checks that); all 0 when fewer than two symbols occur.
std::vector<std::uint8_t> codeLengths(const std::vector<std::uint32_t> &freq) {
    const int n = int(freq.size());
    std::vector<std::uint8_t> len(size_t(n), 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[size_t(i)])
            used.push_back(i);
    if (used.size() < 2)
        return len;
    // Huffman tree: leaves 0..n-1, inner nodes after them
    std::vector<int> parent(size_t(2 * n), -1);
    using Item = std::pair<std::uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
    for (int s : used)
        q.push({freq[size_t(s)], s});
    int next = n;
    while (q.size() > 1) {
        const Item a = q.top();
        q.pop();
        const Item b = q.top();
        q.pop();
        parent[size_t(a.second)] = next;
        parent[size_t(b.second)] = next;
        q.push({a.first + b.first, next++});
    }
    std::array<int, 64> count{};
    for (int s : used) {
        int d = 0;
        for (int p = s; parent[size_t(p)] >= 0; p = parent[size_t(p)])
            ++d;
        ++count[size_t(std::min(d, MaxBits))];
    }
    // Deeper leaves were cut to MaxBits: lengthen shorter ones until the
    // code is complete again.
    std::uint32_t kraft = 0;
    for (int i = 1; i <= MaxBits; ++i)
        kraft += std::uint32_t(count[size_t(i)]) << (MaxBits - i);
    while (kraft > (1u << MaxBits)) {
        --count[MaxBits];
        for (int i = MaxBits - 1; i > 0; --i)
            if (count[size_t(i)]) {
                --count[size_t(i)];
                count[size_t(i + 1)] += 2;
                break;
            }
        --kraft;
    }
    // the most frequent symbols take the shortest codes
    std::vector<int> order = used;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[size_t(a)] > freq[size_t(b)]; });
    size_t k = 0;
    for (int l = 1; l <= MaxBits; ++l)
        for (int c = 0; c < count[size_t(l)]; ++c)
            len[size_t(order[k++])] = std::uint8_t(l);
    return len;
}

// Canonical codes in symbol order, as the decoders rebuild them.
std::vector<std::uint16_t> codes(const std::vector<std::uint8_t> &len) {
    std::array<std::uint32_t, MaxBits + 2> count{}, start{};
    for (std::uint8_t l : len)
        ++count[l];
    count[0] = 0;
    for (int i = 1; i <= MaxBits; ++i)
        start[size_t(i + 1)] = (start[size_t(i)] + count[size_t(i)]) << 1;
    std::vector<std::uint16_t> code(len.size(), 0);
    for (size_t i = 0; i < len.size(); ++i)
        if (len[i])
            code[i] = std::uint16_t(start[len[i]]++);
    return code;
}

int onlySymbol(const std::vector<std::uint32_t> &freq) {
    for (size_t i = 0; i < freq.size(); ++i)
        if (freq[i])
            return int(i);
    return 0;
}

int trimmed(const std::vector<std::uint8_t> &len) {
    int n = int(len.size());
    while (n > 0 && len[size_t(n - 1)] == 0)
        --n;
    return n;
}

void writePtLengths(BitWriter &w, const std::vector<std::uint8_t> &len, int nbit, int special) {
    const int n = trimmed(len);
    w.put(nbit, unsigned(n));
    int i = 0;
    while (i < n) {
        const int k = len[size_t(i++)];
        if (k <= 6)
            w.put(3, unsigned(k));
        else
            w.put(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            while (i < 6 && len[size_t(i)] == 0)
                ++i;
            w.put(2, unsigned(i - 3));
        }
    }
}

// The code-length codes that describe the literal/length lengths, in
// order: 0 one zero, 1 (+4 bits) 3..18 zeros, 2 (+9 bits) 20.. zeros,
// k+2 a length k. `sink(symbol, extraBits, extra)`.
template <typename Sink>
void walkCLengths(const std::vector<std::uint8_t> &len, Sink sink) {
    const int n = trimmed(len);
    int i = 0;
    while (i < n) {
        const int k = len[size_t(i++)];
        if (k != 0) {
            sink(k + 2, 0, 0u);
            continue;
        }
        int run = 1;
        while (i < n && len[size_t(i)] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            for (int r = 0; r < run; ++r)
                sink(0, 0, 0u);
        } else if (run <= 18) {
            sink(1, 4, unsigned(run - 3));
        } else if (run == 19) {
            sink(0, 0, 0u);
            sink(1, 4, 15u);
        } else {
            sink(2, CBit, unsigned(run - 20));
        }
    }
}

struct Token {
    std::uint16_t sym;    // literal or 256 + length - 3
    std::uint16_t dist;   // distance - 1 for a match
};

int bitLength(unsigned v) {
    int b = 0;
    while (v) {
        ++b;
        v >>= 1;
    }
    return b;
}

// Bits of each symbol in the block last sent, the price of the next
// block's choices; a first guess before any block.
struct Prices {
    std::array<std::uint8_t, NC> c;
    std::array<std::uint8_t, NP> p;
    Prices() {
        c.fill(8);
        p.fill(4);
    }
    int literals(const std::uint8_t *d, int n) const {
        int bits = 0;
        for (int i = 0; i < n; ++i)
            bits += c[d[i]];
        return bits;
    }
    int match(int length, int distance) const {
        const int b = bitLength(unsigned(distance - 1));
        return c[size_t(256 + length - Threshold)] + p[size_t(b)] + std::max(b - 1, 0);
    }
};

// The match finder's choice between two matches: a longer one, unless it
// is so much further back that its distance costs more than it gains.
int score(std::pair<int, int> match) {
    return 8 * match.first - bitLength(unsigned(match.second));
}

void sendBlock(BitWriter &w, const std::vector<Token> &tokens, Prices &prices) {
    std::vector<std::uint32_t> cFreq(NC, 0), pFreq(NP, 0);
    for (const Token &t : tokens) {
        ++cFreq[t.sym];
        if (t.sym >= 256)
            ++pFreq[size_t(bitLength(t.dist))];
    }
    const std::vector<std::uint8_t> cLen = codeLengths(cFreq);
    const std::vector<std::uint8_t> pLen = codeLengths(pFreq);
    for (size_t i = 0; i < cLen.size(); ++i)
        prices.c[i] = cLen[i] ? cLen[i] : UnseenBits;
    for (size_t i = 0; i < pLen.size(); ++i)
        prices.p[i] = pLen[i] ? pLen[i] : UnseenBits;
    w.put(16, unsigned(tokens.size()));
    if (trimmed(cLen) > 0) {
        std::vector<std::uint32_t> tFreq(NT, 0);
        walkCLengths(cLen, [&](int s, int, unsigned) { ++tFreq[size_t(s)]; });
        const std::vector<std::uint8_t> tLen = codeLengths(tFreq);
        if (trimmed(tLen) > 0) {
            writePtLengths(w, tLen, TBit, 3);
        } else {
            w.put(TBit, 0);
            w.put(TBit, unsigned(onlySymbol(tFreq)));
        }
        const std::vector<std::uint16_t> tCode = codes(tLen);
        w.put(CBit, unsigned(trimmed(cLen)));
        walkCLengths(cLen, [&](int s, int bits, unsigned extra) {
            w.put(tLen[size_t(s)], tCode[size_t(s)]);
            w.put(bits, extra);
        });
    } else {
        w.put(TBit, 0);
        w.put(TBit, 0);
        w.put(CBit, 0);
        w.put(CBit, unsigned(onlySymbol(cFreq)));
    }
    if (trimmed(pLen) > 0) {
        writePtLengths(w, pLen, PBit, -1);
    } else {
        w.put(PBit, 0);
        w.put(PBit, unsigned(onlySymbol(pFreq)));
    }
    const std::vector<std::uint16_t> cCode = codes(cLen), pCode = codes(pLen);
    for (const Token &t : tokens) {
        w.put(cLen[t.sym], cCode[t.sym]);
        if (t.sym < 256)
            continue;
        const int b = bitLength(t.dist);
        w.put(pLen[size_t(b)], pCode[size_t(b)]);
        if (b > 1)
            w.put(b - 1, t.dist);
    }
}

// How many bytes, up to limit, a and b have in common; eight at a time.
int matchLength(const std::uint8_t *a, const std::uint8_t *b, int limit) {
    int l = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; l + 8 <= limit; l += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + l, 8);
            std::memcpy(&y, b + l, 8);
            if (x != y)
                return l + std::countr_zero(x ^ y) / 8;
        }
    }
    while (l < limit && a[l] == b[l])
        ++l;
    return l;
}

// Hash chains over three-byte prefixes, with one step of lazy matching.
class Matcher {
public:
    explicit Matcher(const QByteArray &data)
        : m_d(reinterpret_cast<const std::uint8_t *>(data.constData())), m_n(int(data.size())),
          m_head(HashSize, -1), m_prev(DicSize, -1) {}

    void insert(int pos) {
        if (pos + 2 >= m_n)
            return;
        const unsigned h = hash(pos);
        m_prev[size_t(pos & (DicSize - 1))] = m_head[h];
        m_head[h] = pos;
    }
    // Longest match at pos (inserted already), length and distance.
    std::pair<int, int> longest(int pos) const {
        int best = 0, bestDist = 0;
        const int limit = std::min(MaxMatch, m_n - pos);
        if (limit < Threshold)
            return {0, 0};
        // a slot of the ring is only read while its position is inside
        // the window, so it still holds that position's link
        int cand = m_prev[size_t(pos & (DicSize - 1))];
        for (int chain = 0; cand >= 0 && pos - cand < DicSize && chain < MaxChain; ++chain) {
            if (m_d[cand + best] == m_d[pos + best] && m_d[cand] == m_d[pos]) {
                const int l = matchLength(m_d + cand, m_d + pos, limit);
                if (l > best && (best == 0 || score({l, pos - cand}) > score({best, bestDist}))) {
                    best = l;
                    bestDist = pos - cand;
                    if (l >= limit || l >= NiceLength)
                        break;
                }
            }
            cand = m_prev[size_t(cand & (DicSize - 1))];
        }
        if (best < Threshold || (best == Threshold && bestDist > FarThree))
            return {0, 0};
        return {best, bestDist};
    }

private:
    static constexpr unsigned HashBits = 15;
    static constexpr unsigned HashSize = 1u << HashBits;
    unsigned hash(int p) const {
        return ((unsigned(m_d[p]) << 10) ^ (unsigned(m_d[p + 1]) << 5) ^ m_d[p + 2]) & (HashSize - 1);
    }
    const std::uint8_t *m_d;
    int m_n;
    std::vector<int> m_head;
    std::vector<int> m_prev;
};

// The byte table, and seven more that take a byte further on, so that
// eight bytes go at once.
using CrcTables = std::array<std::array<quint16, 256>, 8>;
const CrcTables &crcTables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
            t[0][i] = quint16(c);
        }
        for (size_t k = 1; k < 8; ++k)
            for (unsigned i = 0; i < 256; ++i)
                t[k][i] = quint16((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
        return t;
    }();
    return tables;
}

quint16 crcByTable(const std::uint8_t *p, qsizetype n, quint16 crc) {
    const CrcTables &t = crcTables();
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            v ^= crc;
            crc = quint16(t[7][v & 0xFF] ^ t[6][(v >> 8) & 0xFF] ^ t[5][(v >> 16) & 0xFF] ^ t[4][(v >> 24) & 0xFF] ^
                          t[3][(v >> 32) & 0xFF] ^ t[2][(v >> 40) & 0xFF] ^ t[1][(v >> 48) & 0xFF] ^ t[0][v >> 56]);
        }
    }
    for (; n > 0; ++p, --n)
        crc = quint16(t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8));
    return crc;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Long runs by carry-less multiplication: 128-bit blocks are folded forward
// into one that leaves the same remainder, whose CRC the tables then take.
// The bytes are the coefficients lowest bit first, so bit t of a 64-bit half
// stands for x^(63-t), and a product comes out one degree short: the fold
// over D bits multiplies the halves by x^(D+63) and x^(D-1) mod P.
std::uint64_t foldFactor(int power) {
    std::uint32_t r = 1;   // x^power mod x^16 + x^15 + x^2 + 1
    for (int i = 0; i < power; ++i) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x18005;
    }
    std::uint64_t k = 0;
    for (int d = 0; d < 16; ++d)
        if ((r >> d) & 1)
            k |= std::uint64_t(1) << (63 - d);
    return k;
}

__attribute__((target("pclmul,sse4.1"))) __m128i fold(__m128i x, __m128i factors) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, factors, 0x00), _mm_clmulepi64_si128(x, factors, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) quint16 crcFolded(const std::uint8_t *p, qsizetype n, quint16 crc) {
    static const __m128i by512 = _mm_set_epi64x(qint64(foldFactor(511)), qint64(foldFactor(575)));
    static const __m128i by128 = _mm_set_epi64x(qint64(foldFactor(127)), qint64(foldFactor(191)));
    auto load = [](const std::uint8_t *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); };
    // the CRC so far enters as the first two bytes' change
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc)), x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = _mm_xor_si128(fold(x0, by512), load(p));
        x1 = _mm_xor_si128(fold(x1, by512), load(p + 16));
        x2 = _mm_xor_si128(fold(x2, by512), load(p + 32));
        x3 = _mm_xor_si128(fold(x3, by512), load(p + 48));
    }
    x1 = _mm_xor_si128(fold(x0, by128), x1);
    x2 = _mm_xor_si128(fold(x1, by128), x2);
    x3 = _mm_xor_si128(fold(x2, by128), x3);
    for (; n >= 16; p += 16, n -= 16)
        x3 = _mm_xor_si128(fold(x3, by128), load(p));
    std::uint8_t last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(last), x3);
    return crcByTable(p, n, crcByTable(last, 16, 0));
}

quint16 crcOf(const std::uint8_t *p, qsizetype n, quint16 crc) {
    static const bool folds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return n >= 256 && folds ? crcFolded(p, n, crc) : crcByTable(p, n, crc);
}
#else
quint16 crcOf(const std::uint8_t *p, qsizetype n, quint16 crc) {
    return crcByTable(p, n, crc);
}
#endif

void le16(QByteArray &b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void le32(QByteArray &b, std::uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

std::uint32_t dosTime(const QDateTime &t) {
    const QDateTime l = t.isValid() ? t.toLocalTime() : QDateTime::currentDateTime();
    const QDate d = l.date();
    const QTime h = l.time();
    if (d.year() < 1980)
        return (1u << 21) | (1u << 16);   // 1980-01-01
    return (std::uint32_t(d.year() - 1980) << 25) | (std::uint32_t(d.month()) << 21) | (std::uint32_t(d.day()) << 16) |
           (std::uint32_t(h.hour()) << 11) | (std::uint32_t(h.minute()) << 5) | std::uint32_t(h.second() / 2);
}

[[noreturn]] void bad(const QString &why) {
    throw QrtError(QrtError::BadFile, why);
}

// A name that would leave the folder it is extracted to.
bool unsafeName(const QString &name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') ||
        (name.size() >= 2 && name[1] == u':'))
        return true;
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    return parts.contains(QStringLiteral(".."));
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw QrtError(53, ErrorText::file(path, QStringLiteral("を開けません"), f));
    const QByteArray b = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw QrtError(57, ErrorText::file(path, QStringLiteral("を読めません"), f));
    return b;
}

// Through a temporary file renamed over the old one. Not forced to the
// disk: the archive is a work file, and the parts made of it are.
void writeAll(const QString &path, const QByteArray &data) {
    QTemporaryFile next(path + QStringLiteral(".XXXXXX"));
    if (!next.open() || next.write(data) != data.size() || !next.flush())
        throw QrtError(75, ErrorText::file(path, QStringLiteral("に書き込めません"), next));
    if (std::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        throw QrtError(75, QStringLiteral("「%1」に書き込めません。%2\n%3").arg(path, ErrorText::cause(err, path), qt_error_string(err)));
    }
    next.setAutoRemove(false);
}

}  // namespace

QString baseName(const QString &name) {
    QString n = name;
    n.replace(u'\\', u'/');
    return n.section(u'/', -1);
}

quint16 crc16(const QByteArray &data, quint16 crc) {
    return crcOf(reinterpret_cast<const std::uint8_t *>(data.constData()), data.size(), crc);
}

QByteArray compress(const QByteArray &data) {
    QByteArray out;
    BitWriter w(out);
    Matcher m(data);
    std::vector<Token> block;
    block.reserve(BlockTokens);
    Prices prices;
    const int n = int(data.size());
    const auto *d = reinterpret_cast<const std::uint8_t *>(data.constData());
    int last = -1;   // every position enters the chains once, in order
    auto insertUpTo = [&](int p) {
        while (last < p && last + 1 < n)
            m.insert(++last);
    };
    auto sink = [&](Token t) {
        block.push_back(t);
        if (int(block.size()) >= BlockTokens) {
            sendBlock(w, block, prices);
            block.clear();
        }
    };
    std::pair<int, int> ahead{0, 0};
    int aheadPos = -1;
    for (int pos = 0; pos < n;) {
        insertUpTo(pos);
        const std::pair<int, int> cur = aheadPos == pos ? ahead : m.longest(pos);
        if (cur.first >= Threshold && cur.first < NiceLength && pos + 1 < n) {
            // a longer match one byte on: this byte goes as a literal
            insertUpTo(pos + 1);
            ahead = m.longest(pos + 1);
            aheadPos = pos + 1;
            if (ahead.first > 0 && score(ahead) > score(cur)) {
                sink({d[pos], 0});
                ++pos;
                continue;
            }
        }
        // a short match is only taken where it costs less than its literals
        if (cur.first >= Threshold && (cur.first >= PricedBelow || prices.match(cur.first, cur.second) < prices.literals(d + pos, cur.first))) {
            sink({std::uint16_t(256 + cur.first - Threshold), std::uint16_t(cur.second - 1)});
            pos += cur.first;
        } else {
            sink({d[pos], 0});
            ++pos;
        }
    }
    if (!block.empty())
        sendBlock(w, block, prices);
    w.flush();
    return out;
}

QByteArray build(const std::vector<Entry> &entries) {
    QByteArray out;
    for (const Entry &e : entries) {
        const QByteArray name = Sjis::encode(e.name);
        // the name's length is one byte of a header that is at most 255 long
        if (e.name.isEmpty() || !Sjis::encodable(e.name) || name.size() > MaxNameBytes)
            bad(QStringLiteral("%1: この名前は書庫に格納できません。").arg(e.name));
        QByteArray body = compress(e.data);
        const char *method = "-lh5-";
        if (body.size() >= e.data.size()) {
            body = e.data;
            method = "-lh0-";
        }
        // level-1 header: no extended headers, MS-DOS attributes
        QByteArray h;
        h.append(method, 5);
        le32(h, std::uint32_t(body.size()) + 0);   // compressed size (extended headers: none)
        le32(h, std::uint32_t(e.data.size()));
        le32(h, dosTime(e.modified));
        h.append(char(0x20));                      // archive attribute
        h.append(char(1));                         // header level
        h.append(char(name.size()));
        h.append(name);
        le16(h, crc16(e.data));
        h.append('M');                             // MS-DOS
        le16(h, 0);                                // next extended header size
        unsigned sum = 0;
        for (char c : h)
            sum += quint8(c);
        out.append(char(h.size()));
        out.append(char(sum & 0xFF));
        out.append(h);
        out.append(body);
    }
    out.append(char(0));
    return out;
}

namespace {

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


// Reads the header at the cursor into h; false at the end mark.
bool readHeader(Input &in, bool first, Header &h) {
    const qsizetype n = in.fill(MinHeader);
    if (n == 0 || in.at()[0] == 0) {
        if (first)
            bad(QStringLiteral("LZH 形式の書庫ではありません。"));
        // an archive cut after a whole entry lacks its end mark
        if (n == 0)
            bad(QStringLiteral("書庫が途中で切れています。"));
        in.skip(1);
        return false;
    }
    if (n < MinHeader || !headerLooksRight(in.at())) {
        if (first)
            bad(QStringLiteral("LZH 形式の書庫ではありません。"));
        broken(n < MinHeader ? HeaderCut : HeaderWrong);
    }
    const std::uint8_t *p = in.at();
    h = Header{};
    h.method = QByteArray(reinterpret_cast<const char *>(p + 2), 5);
    h.level = p[20];
    h.packed = rd32(p + 7);
    h.size = rd32(p + 11);
    if (h.level <= 1) {
        const qsizetype size = qsizetype(p[0]) + 2;
        if (in.fill(size) < size)
            broken(HeaderCut);
        p = in.at();
        unsigned sum = 0;
        for (qsizetype i = 2; i < size; ++i)
            sum += p[i];
        if ((sum & 0xFF) != p[1])
            broken(QStringLiteral("見出しの検査値が一致しません。"));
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
        unsigned next = h.level == 1 ? rd16(p + size - 2) : 0;
        in.skip(size);
        // level 1: the extended headers count in the packed size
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
        return true;
    }
    // levels 2 and 3: the whole header, extended headers in it, in one size
    const int field = h.level == 2 ? 2 : 4;
    const qsizetype fixed = h.level == 2 ? 26 : 32;
    // level 3 gives its header's size after the first 22 bytes
    if (h.level == 3) {
        if (in.fill(28) < 28)
            broken(HeaderCut);
        p = in.at();
    }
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
    if (crcAt >= 0) {
        // the header's CRC, taken with its own place as zeros
        const quint16 stored = quint16(rd16(p + crcAt));
        quint16 crc = crcOf(p, crcAt, 0);
        const std::uint8_t zeros[2] = {0, 0};
        crc = crcOf(zeros, 2, crc);
        crc = crcOf(p + crcAt + 2, qsizetype(size) - crcAt - 2, crc);
        if (crc != stored)
            broken(QStringLiteral("見出しの検査値が一致しません。"));
    }
    in.skip(qsizetype(size));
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

void pack(const QString &file, const QString &archivePath, qint64 maxEntry) {
    Entry mine;
    mine.name = QFileInfo(file).fileName();
    // mapped, not copied: the packer reads it once
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw QrtError(53, ErrorText::file(file, QStringLiteral("を開けません"), in));
    const uchar *mapped = in.size() > 0 ? in.map(0, in.size()) : nullptr;
    mine.data = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), in.size()) : readAll(file);
    mine.modified = QFileInfo(file).lastModified();
    std::vector<Entry> entries;
    if (QFileInfo::exists(archivePath))
        for (Entry &e : read(readAll(archivePath), maxEntry))
            if (baseName(e.name).compare(mine.name, Qt::CaseInsensitive) != 0)
                entries.push_back(std::move(e));
    entries.push_back(std::move(mine));
    writeAll(archivePath, build(entries));
}

void extractOne(const QString &archivePath, const QString &name, const QString &folder, qint64 maxEntry) {
    // decoded straight into a file beside the target, which takes the
    // target's name only once the whole archive has passed the checks
    std::optional<Staged> out;
    walk(
        Source::file(archivePath), maxEntry,
        [&](const QString &entry, const QDateTime &, qint64) {
            if (baseName(entry).compare(name, Qt::CaseInsensitive) != 0)
                return false;
            // a later entry of the same name wins
            if (!out)
                out.emplace(folder, name, QDateTime());
            else
                out->restart(QDateTime());
            return true;
        },
        [&](const char *bytes, size_t n) { out->write(bytes, n); });
    if (!out)
        bad(QStringLiteral("書庫に %1 がありません。").arg(name));
    out->commit();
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
