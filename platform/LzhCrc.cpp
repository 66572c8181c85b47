// The CRC-16 of the archives (polynomial 0xA001, reflected): by tables
// eight bytes at a time, and long runs by carry-less multiplication where
// the processor has it.
#include "platform/Lzh.h"
#include "platform/LzhParts.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace Lzh {

namespace {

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

quint16 crcAny(const std::uint8_t *p, qsizetype n, quint16 crc) {
    static const bool folds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return n >= 256 && folds ? crcFolded(p, n, crc) : crcByTable(p, n, crc);
}
#else
quint16 crcAny(const std::uint8_t *p, qsizetype n, quint16 crc) {
    return crcByTable(p, n, crc);
}
#endif

}  // namespace

namespace Parts {
quint16 crcOf(const std::uint8_t *p, qsizetype n, quint16 crc) { return crcAny(p, n, crc); }
}  // namespace Parts

quint16 crc16(const QByteArray &data, quint16 crc) {
    return Parts::crcOf(reinterpret_cast<const std::uint8_t *>(data.constData()), data.size(), crc);
}

}  // namespace Lzh
