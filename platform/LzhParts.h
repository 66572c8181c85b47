#pragma once
// What the LZH packer, reader and CRCs share, and nothing else of the
// program sees: the lh5 format's sizes, the CRC of a run of bytes and the
// one refusal.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace Lzh::Parts {

// lh5 and its kin: matches of 3 to 256 bytes, literals and lengths in one
// code, code lengths in a code of their own, no code longer than 16 bits.
constexpr int MaxMatch = 256;
constexpr int Threshold = 3;
constexpr int NC = 256 + MaxMatch - Threshold + 1;   // literals and lengths
constexpr int NT = 19;                                // code-length codes
constexpr int CBit = 9, TBit = 5;
constexpr int MaxBits = 16;

// CRC-16 of n bytes, going on from `crc`.
quint16 crcOf(const std::uint8_t *p, qsizetype n, quint16 crc);

// Throws QrtError::BadFile with `why`.
[[noreturn]] void bad(const QString &why);

}  // namespace Lzh::Parts
