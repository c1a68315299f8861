/*
 * Checks a byte hash, an ANSI upper-casing routine and the comparison and hash functions chosen by
 * an index from 0 to 3. The indices differ in how texts match, from folding ASCII case to German
 * collation, so several tests run the same pair of values through more than one index. Values that
 * compare equal must also hash equal, because a map ordered by hash could not find its keys
 * otherwise.
 */
#include "Containers/VarRecHash.h"
#include "ContainersTestSupport.h"

#include "Platform/Rtl/Ansi.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {
uint32_t RotateRight15(uint32_t h)
{
    return (h >> 15) | (h << 17);
}
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

TEST(HashBytes, GoldenValues)
{
    EXPECT_EQ(HashBytes(nullptr, 0), RotateRight15(0x9E3779B9u));
    const unsigned char one = 1;
    EXPECT_EQ(HashBytes(&one, 1), RotateRight15(0x9E3779B9u - 1640531527u));
    // The arithmetic wraps modulo 2^32. The zero bytes add nothing, so the expected value
    // subtracts the factor once for the 1 and twice for the 2.
    const unsigned char five[] = { 1, 0, 0, 0, 2 };
    EXPECT_EQ(HashBytes(five, 5), RotateRight15(0x9E3779B9u - 1640531527u - 2u * 1640531527u));
}

TEST(CompareAndHash, CaseBySwitches)
{
    const TVarValue lower = VarRecOf(u"abc"_s), upper = VarRecOf(u"ABC"_s);
    const TVarValue ae = VarRecOf(u"ä"_s), AE = VarRecOf(u"Ä"_s);
    // Index 0 folds ASCII case only, index 2 folds umlauts as well, and 1 and 3 keep upper and
    // lower case apart.
    const struct
    {
        int index;
        bool asciiEqual, umlautEqual;
    } cases[] = { { 0, true, false }, { 1, false, false }, { 2, true, true }, { 3, false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CompareFuncs[c.index](lower, upper) == 0, c.asciiEqual);
        EXPECT_EQ(HashFuncs[c.index](lower) == HashFuncs[c.index](upper), c.asciiEqual);
        EXPECT_EQ(CompareFuncs[c.index](ae, AE) == 0, c.umlautEqual);
        EXPECT_EQ(HashFuncs[c.index](ae) == HashFuncs[c.index](AE), c.umlautEqual);
    }
    EXPECT_EQ(HashFuncs[1], HashFuncs[3]);
}

TEST(CompareAndHash, ExtendedComparesByItsTopBits)
{
    // A difference of 2^-30 is below the precision compared and counts as equal, while 2^-10 is
    // not. Among negative values the larger magnitude must come first, so -2 sorts below -1.
    const TVarValue one = VarRecOf(1.0L), close = VarRecOf(1.0L + std::ldexp(1.0L, -30));
    const TVarValue apart = VarRecOf(1.0L + std::ldexp(1.0L, -10));
    EXPECT_EQ(CompareFuncs[3](one, close), 0);
    EXPECT_LT(CompareFuncs[3](one, apart), 0);
    EXPECT_GT(CompareFuncs[3](VarRecOf(-1.0L), VarRecOf(-2.0L)), 0);
    EXPECT_LT(CompareFuncs[3](VarRecOf(-1.0L), VarRecOf(0.5L)), 0);
}

TEST(CompareAndHash, VoidEqualsAnything)
{
    const TVarValue v;
    for (const TVarValue &other : { VarRecOf(int32_t(1)), VarRecOf(u"x"_s), VarRecOf(2.0L), TVarValue() }) {
        EXPECT_EQ(CompareFuncs[3](v, other), 0);
        EXPECT_EQ(CompareFuncs[3](other, v), 0);
    }
}

// Orders that the maps rely on: sound for the whole value range.
TEST(CompareAndHash, NonTextKindsOrderTotally)
{
    void *small = AllocMemBlock(2), *big = AllocMemBlock(2);
    std::memcpy(small, "\x01\x02", 2);
    std::memcpy(big, "\x01\x03", 2);
    // The integer extremes rule out comparing by 32-bit subtraction: INT32_MIN - INT32_MAX wraps
    // to 1, which would call the smaller value the greater.
    const struct
    {
        const char *name;
        TVarValue less, greater;
    } cases[] = {
        { "integer extremes", VarRecOf(INT32_MIN), VarRecOf(INT32_MAX) },
        { "int64 beyond 32 bits", VarRecOf(int64_t(1) << 32), VarRecOf((int64_t(1) << 32) + 1) },
        { "currency beyond 32 bits", VarRecOf(Currency::FromRaw(-(int64_t(1) << 40))),
            VarRecOf(Currency(1)) },
        { "memory blocks of one size", VarRecOfBlock(small), VarRecOfBlock(big) },
        { "booleans", VarRecOf(false), VarRecOf(true) },
        { "variants by value", VarRecOf(QVariant(1)), VarRecOf(QVariant(3)) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int index = 0; index < 4; ++index) {
            EXPECT_LT(CompareFuncs[index](c.less, c.greater), 0);
            EXPECT_GT(CompareFuncs[index](c.greater, c.less), 0);
            EXPECT_EQ(CompareFuncs[index](c.less, c.less), 0);
        }
    }
    FreeMemBlock(small);
    FreeMemBlock(big);
}

TEST(CompareAndHash, GermanCollation)
{
    QStringList words
        = { u"Zebra"_s, u"Äpfel"_s, u"Straße"_s, u"apfel"_s, u"co-op"_s, u"Müller"_s, u"Apfel"_s, u"9"_s,
              u"Mueller"_s, u"Strasse"_s, u"Aachen"_s, u"coop"_s, u"10"_s, u" x"_s, u"Muller"_s };
    // std::sort is not stable, so the expected list is only fixed if no two words compare equal.
    // Case and accent therefore have to break ties, as in apfel, Apfel, Äpfel. Digits sort as
    // text, which puts 10 before 9.
    std::sort(words.begin(), words.end(),
        [](const QString &a, const QString &b) { return CompareFuncs[3](VarRecOf(a), VarRecOf(b)) < 0; });
    const QStringList expected
        = { u" x"_s, u"10"_s, u"9"_s, u"Aachen"_s, u"apfel"_s, u"Apfel"_s, u"Äpfel"_s, u"coop"_s, u"co-op"_s,
              u"Mueller"_s, u"Muller"_s, u"Müller"_s, u"Strasse"_s, u"Straße"_s, u"Zebra"_s };
    EXPECT_EQ(words, expected);
}

TEST(CompareAndHash, EqualValuesHashAlikeUnderEveryIndex)
{
    // Short random texts over letters that collide under case and accent folding.
    const QString alphabet = u"aAäÄsSßeE-"_s;
    std::mt19937 random(20240229);
    auto text = [&] {
        QString s;
        // Lengths run from 0 to 3, short enough for equal pairs to turn up; both texts are empty
        // in about one round of sixteen.
        for (int n = int(random() % 4); n > 0; --n)
            s += alphabet[int(random() % alphabet.size())];
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        const QString a = text(), b = text();
        const TVarValue pairs[][2] = { { VarRecOf(a), VarRecOf(b) }, { VarRecOfWide(a), VarRecOfWide(b) },
            { VarRecOfShortString(a), VarRecOfShortString(b) }, { VarRecOfPChar(a), VarRecOfPChar(b) } };
        for (const auto &pair : pairs)
            for (int index = 0; index < 4; ++index) {
                const int ab = CompareFuncs[index](pair[0], pair[1]);
                ASSERT_EQ(Sign(ab), -Sign(CompareFuncs[index](pair[1], pair[0])))
                    << a.toStdString() << " / " << b.toStdString() << " index " << index;
                // The rule works one way only: texts that differ may still share a hash.
                if (ab == 0) {
                    ASSERT_EQ(HashFuncs[index](pair[0]), HashFuncs[index](pair[1]))
                        << a.toStdString() << " / " << b.toStdString() << " index " << index;
                }
            }
    }
}

TEST(CompareAndHash, WideTextsOutsideTheCodePageStayApart)
{
    const TVarValue omega = VarRecOfWide(u"Ω"_s), question = VarRecOfWide(u"?"_s);
    EXPECT_NE(CompareFuncs[3](omega, question), 0);
    EXPECT_EQ(CompareFuncs[2](omega, question), 0); // both "?" in Windows-1252, case ignored
    // Since index 2 calls these two equal, its hash has to see both as the same "?" too.
    EXPECT_EQ(HashFuncs[2](omega), HashFuncs[2](question));
}

TEST(CompareAndHash, AnsiUpperCase)
{
    // The ß stays a single character, and ÿ goes from 0xFF to 0x9F in Windows-1252, so subtracting
    // 0x20 throughout would not give this result.
    EXPECT_EQ(AnsiUpperCase(ToAnsi(u"äöüßÿœšž-x"_s)), ToAnsi(u"ÄÖÜßŸŒŠŽ-X"_s));
}
