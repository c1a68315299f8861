#pragma once
// Comparison and hashing of typed values: the two functions through which every map
// orders and finds its keys. Four pairs, indexed by locale switch × 2 + case switch;
// every map of the program uses index 3 (locale order, case kept).
#include "Containers/Variables.h"

#include <QByteArray>
#include <cstdint>

using TCompareFunc = int (*)(const TVarRec &a, const TVarRec &b);
using THashFunc = uint32_t (*)(const TVarRec &v);

/// Negative, 0 or positive. A void value compares equal to anything.
extern const TCompareFunc CompareFuncs[4];
/// Values that compare equal under the same index hash alike.
extern const THashFunc HashFuncs[4];

/// Golden-ratio hash of a byte sequence: h starts at 0x9E3779B9, each little-endian
/// word w (the last one zero-padded) adds w × 0x9E3779B9, the result is rotated right
/// by 15 bits.
uint32_t HashBytes(const void *data, std::size_t length);
/// HashBytes of the four little-endian bytes of value, without the loop.
inline uint32_t HashInteger(int32_t value)
{
    const uint32_t h = 0x9E3779B9u - uint32_t(value) * 1640531527u;
    return (h >> 15) | (h << 17);
}

/// The program's German collation of Windows-1252 texts, independent of the machine's
/// locale: letters before digits after punctuation, umlauts beside their base letter
/// (ä after a), ß as "ss", lower case before upper case, hyphens and apostrophes
/// counted only when the texts are otherwise equal. Texts compare equal only when they
/// are identical (with ignoreCase: identical after AnsiUpperCase).
int AnsiLocaleCompare(const QByteArray &a, const QByteArray &b, bool ignoreCase);
/// Windows-1252 upper case (ä → Ä, ÿ → Ÿ; ß stays).
QByteArray AnsiUpperCase(const QByteArray &text);
