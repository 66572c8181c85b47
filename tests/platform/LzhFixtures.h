#pragma once
// Archive entries written by hand, for the entries our own writer never
// makes (links, folders, hostile names), shared by the LZH and setup tests.
#include "platform/Lzh.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

namespace LzhFixtures {

inline void le16(QByteArray &b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// A level-1 entry written by hand (stored, extended headers as given), for
// the entries our own writer never makes; `original` is the size the header
// gives for the decoded entry (the data's own size when negative), `crc` the
// decoded entry's CRC (the data's own when negative).
inline QByteArray level1Entry(const QByteArray &method, const QByteArray &name, const QByteArray &data, char os,
                              const QList<QByteArray> &extended, qint64 original = -1, int crc = -1) {
    const quint32 size = quint32(original < 0 ? data.size() : original);
    // each extended header (type and data) ends with the size of the next
    QByteArray chained;
    for (qsizetype i = 0; i < extended.size(); ++i) {
        chained += extended[i];
        le16(chained, i + 1 < extended.size() ? unsigned(extended[i + 1].size() + 2) : 0u);
    }
    QByteArray h = method;
    const quint32 comp = quint32(data.size() + chained.size());
    le16(h, comp & 0xFFFF);
    le16(h, comp >> 16);
    le16(h, size & 0xFFFF);
    le16(h, size >> 16);
    le16(h, 0);
    le16(h, (45u << 9) | (1u << 5) | 1u);   // 2025-01-01
    h.append(char(0x20));
    h.append(char(1));
    h.append(char(name.size()));
    h.append(name);
    le16(h, crc < 0 ? Lzh::crc16(data) : unsigned(crc));
    h.append(os);
    le16(h, extended.isEmpty() ? 0u : unsigned(extended[0].size() + 2));
    unsigned sum = 0;
    for (char c : h)
        sum += quint8(c);
    QByteArray out;
    out.append(char(h.size()));
    out.append(char(sum & 0xFF));
    return out + h + chained + data;
}

// A stored level-0 entry (MS-DOS time 2025-01-01 00:00).
inline QByteArray level0Entry(const QByteArray &name, const QByteArray &data) {
    QByteArray h = "-lh0-";
    le16(h, unsigned(data.size()) & 0xFFFF);
    le16(h, unsigned(data.size()) >> 16);
    le16(h, unsigned(data.size()) & 0xFFFF);
    le16(h, unsigned(data.size()) >> 16);
    le16(h, 0);
    le16(h, (45u << 9) | (1u << 5) | 1u);
    h.append(char(0x20));
    h.append(char(0));
    h.append(char(name.size()));
    h.append(name);
    le16(h, Lzh::crc16(data));
    unsigned sum = 0;
    for (char c : h)
        sum += quint8(c);
    return QByteArray(1, char(h.size())) + QByteArray(1, char(sum & 0xFF)) + h + data;
}

// A stored level-2 entry: its folder (parts split by 0xFF) and name in
// extended headers, its UNIX time, and the header's CRC in its own extended
// header unless `crc` is false; `crcChange` is XORed into that CRC.
inline QByteArray level2Entry(const QByteArray &folder, const QByteArray &name, const QByteArray &data, quint32 unixTime,
                              bool crc = true, unsigned crcChange = 0) {
    QList<QByteArray> ext;
    if (crc)
        ext << QByteArray(3, '\0');
    ext << QByteArray(1, char(0x01)) + name;
    if (!folder.isEmpty())
        ext << QByteArray(1, char(0x02)) + folder;
    QByteArray h(2, '\0');
    h += "-lh0-";
    le16(h, unsigned(data.size()) & 0xFFFF);
    le16(h, unsigned(data.size()) >> 16);
    le16(h, unsigned(data.size()) & 0xFFFF);
    le16(h, unsigned(data.size()) >> 16);
    le16(h, unixTime & 0xFFFF);
    le16(h, unixTime >> 16);
    h.append(char(0x20));
    h.append(char(2));
    le16(h, Lzh::crc16(data));
    h.append('U');
    le16(h, unsigned(ext[0].size() + 2));
    for (qsizetype i = 0; i < ext.size(); ++i) {
        h += ext[i];
        le16(h, i + 1 < ext.size() ? unsigned(ext[i + 1].size() + 2) : 0u);
    }
    if (h.size() % 256 == 0)
        h.append(char(0));   // a size ending in a zero byte would read as the end mark
    h[0] = char(h.size() & 0xFF);
    h[1] = char(h.size() >> 8);
    if (crc) {
        const unsigned c = Lzh::crc16(h) ^ crcChange;   // taken with its own place as zeros
        h[27] = char(c & 0xFF);
        h[28] = char(c >> 8);
    }
    return h + data;
}

// A stored level-3 entry: sizes in 4 bytes, its name in an extended header.
inline QByteArray level3Entry(const QByteArray &name, const QByteArray &data, quint32 unixTime) {
    auto le32 = [](QByteArray &b, quint32 v) {
        le16(b, v & 0xFFFF);
        le16(b, v >> 16);
    };
    const QByteArray named = QByteArray(1, char(0x01)) + name;
    QByteArray h(2, '\0');
    h[0] = char(4);   // the width of the size fields
    h += "-lh0-";
    le32(h, quint32(data.size()));
    le32(h, quint32(data.size()));
    le32(h, unixTime);
    h.append(char(0x20));
    h.append(char(3));
    le16(h, Lzh::crc16(data));
    h.append('U');
    le32(h, 0);   // the header's size, below
    le32(h, quint32(named.size() + 4));
    h += named;
    le32(h, 0);
    const quint32 size = quint32(h.size());
    h[24] = char(size & 0xFF);
    h[25] = char((size >> 8) & 0xFF);
    return h + data;
}

// An lh5 stream that decodes to `bytes` bytes (rounded up to 256) in a few
// hundred: blocks whose only symbol is a match of 256 bytes one byte back,
// a symbol that costs no bits.
// Bits, first bit highest, as an lh5 stream holds them.
struct BitSink {
    QByteArray out;
    quint64 acc = 0;
    int n = 0;
    void put(int bits, unsigned v) {
        acc = (acc << bits) | v;
        n += bits;
        while (n >= 8) {
            n -= 8;
            out.append(char(acc >> n));
        }
    }
    QByteArray done() {
        if (n > 0)
            put(8 - n, 0);
        return out;
    }
};

inline QByteArray lh5Bomb(qint64 bytes) {
    BitSink bits;
    auto put = [&](int n, unsigned v) { bits.put(n, v); };
    for (qint64 tokens = (bytes + 255) / 256; tokens > 0; tokens -= 65535) {
        put(16, unsigned(std::min<qint64>(tokens, 65535)));
        put(5, 0);
        put(5, 0);     // no code-length code
        put(9, 0);
        put(9, 509);   // the only symbol: a length of 256
        put(4, 0);
        put(4, 0);     // the only distance: 1
    }
    return bits.done();
}

// One lh5 block of two symbols, each of a 1-bit code: the literal 'x' ("0")
// and a match of 5 bytes ("1") at `distance` (a single position code,
// which takes no bits, then its extra bits). `codeLengths` gives the
// code-length code's lengths of symbols 0 to 3 (2: a run of zeros, 3: a
// length of 1). `tokens`: "m" a match, "x" a literal.
inline QByteArray lh5TwoSymbols(const QByteArray &tokens, unsigned distance, const QList<int> &codeLengths = {0, 0, 1, 1}) {
    BitSink b;
    b.put(16, unsigned(tokens.size()));
    // the code-length code: its lengths of 3 bits, 2 bits of zeros after the third
    b.put(5, unsigned(codeLengths.size()));
    for (qsizetype i = 0; i < codeLengths.size(); ++i) {
        b.put(3, unsigned(codeLengths[i]));
        if (i == 2)
            b.put(2, 0);
    }
    // the literal/length lengths: 120 zeros, 1 ('x'), 137 zeros, 1 (a length of 5)
    b.put(9, 259);
    b.put(1, 0);
    b.put(9, 120 - 20);
    b.put(1, 1);
    b.put(1, 0);
    b.put(9, 137 - 20);
    b.put(1, 1);
    // the only position code: the bit count of distance - 1
    const unsigned d = distance - 1;
    int bits = 0;
    while (d >> bits)
        ++bits;
    b.put(4, 0);
    b.put(4, unsigned(bits));
    for (char t : tokens) {
        b.put(1, t == 'm' ? 1u : 0u);
        if (t == 'm' && bits > 1)
            b.put(bits - 1, d & ((1u << (bits - 1)) - 1));
    }
    return b.done();
}

inline QByteArray unixMode(unsigned mode) {
    QByteArray x(1, char(0x50));
    le16(x, mode);
    return x;
}

}  // namespace LzhFixtures
