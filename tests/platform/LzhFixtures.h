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
// gives for the decoded entry (the data's own size when negative).
inline QByteArray level1Entry(const QByteArray &method, const QByteArray &name, const QByteArray &data, char os,
                              const QList<QByteArray> &extended, qint64 original = -1) {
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
    le16(h, Lzh::crc16(data));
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

// An lh5 stream that decodes to `bytes` bytes (rounded up to 256) in a few
// hundred: blocks whose only symbol is a match of 256 bytes one byte back,
// a symbol that costs no bits.
inline QByteArray lh5Bomb(qint64 bytes) {
    QByteArray out;
    quint64 acc = 0;
    int n = 0;
    auto put = [&](int bits, unsigned v) {
        acc = (acc << bits) | v;
        n += bits;
        while (n >= 8) {
            n -= 8;
            out.append(char(acc >> n));
        }
    };
    for (qint64 tokens = (bytes + 255) / 256; tokens > 0; tokens -= 65535) {
        put(16, unsigned(std::min<qint64>(tokens, 65535)));
        put(5, 0);
        put(5, 0);     // no code-length code
        put(9, 0);
        put(9, 509);   // the only symbol: a length of 256
        put(4, 0);
        put(4, 0);     // the only distance: 1
    }
    if (n > 0)
        put(8 - n, 0);
    return out;
}

inline QByteArray unixMode(unsigned mode) {
    QByteArray x(1, char(0x50));
    le16(x, mode);
    return x;
}

}  // namespace LzhFixtures
