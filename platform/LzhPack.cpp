// The LZH packer: our own lh5 encoder (lazy matching over hash chains,
// short matches priced against their literals) and level-1 headers.
#include "platform/Lzh.h"
#include "platform/LzhParts.h"

#include "platform/ErrorText.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <queue>
#include <vector>

namespace Lzh {

using namespace Parts;

namespace {

// lh5 as we write it: an 8 KiB window, static Huffman blocks.
constexpr int DicBit = 13;
constexpr int DicSize = 1 << DicBit;
constexpr int NP = DicBit + 1;                        // position bit counts
constexpr int PBit = 4;
constexpr int BlockTokens = 32768;
constexpr int MaxChain = 192;
constexpr int NiceLength = MaxMatch;
// A match this long is taken without looking one byte on for a longer one.
constexpr int MaxLazy = 32;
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

// Hash chains over four-byte prefixes, and the last place of each
// three-byte prefix: a match of three is only worth taking near by, and
// the longer chains then hold only candidates for longer matches.
class Matcher {
public:
    explicit Matcher(const QByteArray &data)
        : m_d(reinterpret_cast<const std::uint8_t *>(data.constData())), m_n(int(data.size())),
          m_head(HashSize, -1), m_prev(DicSize, -1), m_head3(Hash3Size, -1), m_prev3(DicSize, -1) {}

    void insert(int pos) {
        if (pos + 2 >= m_n)
            return;
        const unsigned h3 = hash3(pos);
        m_prev3[size_t(pos & (DicSize - 1))] = m_head3[h3];
        m_head3[h3] = pos;
        if (pos + 3 >= m_n)
            return;
        const unsigned h = hash4(pos);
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
        if (limit > Threshold) {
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
        }
        if (best < Threshold + 1) {
            // three bytes: the nearest place only
            const int cand = m_prev3[size_t(pos & (DicSize - 1))];
            if (cand >= 0 && pos - cand <= FarThree && matchLength(m_d + cand, m_d + pos, Threshold) == Threshold)
                return {Threshold, pos - cand};
            return {0, 0};
        }
        return {best, bestDist};
    }

private:
    static constexpr unsigned HashBits = 15;
    static constexpr unsigned HashSize = 1u << HashBits;
    static constexpr unsigned Hash3Bits = 13;
    static constexpr unsigned Hash3Size = 1u << Hash3Bits;
    unsigned hash3(int p) const {
        return ((unsigned(m_d[p]) << 10) ^ (unsigned(m_d[p + 1]) << 5) ^ m_d[p + 2]) & (Hash3Size - 1);
    }
    unsigned hash4(int p) const {
        std::uint32_t v;
        std::memcpy(&v, m_d + p, 4);
        return (v * 2654435761u) >> (32 - HashBits);
    }
    const std::uint8_t *m_d;
    int m_n;
    std::vector<int> m_head, m_prev, m_head3, m_prev3;
};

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
        throw QrtError(75, QStringLiteral("「%1」に書き込めません。%2").arg(path, ErrorText::cause(err, path)));
    }
    next.setAutoRemove(false);
}

}  // namespace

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
        if (cur.first >= Threshold && cur.first < MaxLazy && pos + 1 < n) {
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

}  // namespace Lzh
