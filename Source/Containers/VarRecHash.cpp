/*
 * Compares and hashes typed values in four variants, so that containers can order and find keys of
 * mixed kinds. CompareVarRec sends texts to byte order, ASCII folding or the German collation, and
 * other kinds to CompareOther. The collation turns Windows-1252 bytes into weights from a table
 * and compares whole texts level by level. HashVarRec folds texts as the comparison does before
 * HashBytes mixes the bytes. A container must take its comparison and its hash from the same
 * index.
 */
#include "Containers/VarRecHash.h"

#include "Platform/Rtl/Ansi.h"

#include <QString>
#include <array>
#include <cmath>
#include <cstring>

// --- hashing ----------------------------------------------------------------------

uint32_t HashBytes(const void *data, std::size_t length)
{
    // Reads little-endian words whatever the host's byte order. The length is not mixed in and a
    // tail is filled up with zeros, so "a" hashes like "a" followed by a zero byte; swapping whole
    // words changes nothing either. Equal hashes therefore do not prove equal data. Empty input
    // gives 0xF3733C6E without reading data.
    const auto *p = static_cast<const unsigned char *>(data);
    uint32_t h = 0x9E3779B9u;
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        const uint32_t w
            = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
        h -= w * 1640531527u;
    }
    if (i < length) {
        uint32_t w = 0;
        // A tail of 01 02 03 becomes 0x030201.
        for (std::size_t k = 0; i + k < length; ++k)
            w |= uint32_t(p[i + k]) << (8 * k);
        h -= w * 1640531527u;
    }
    return (h >> 15) | (h << 17);
}

// --- the German collation ---------------------------------------------------------

namespace {

// What one Windows-1252 byte contributes at each level. A zero in Primary[1] means that there is
// no second weight.
struct Weight
{
    uint16_t Primary[2] = { 0, 0 }; // a second weight for ß, æ, œ ("ss", "ae", "oe")
    uint8_t Secondary = 0; // the accent
    uint8_t Tertiary = 0; // 1 for upper case
    bool Ignorable = false; // hyphen, apostrophe, soft hyphen
};

// The order counts, because CompareLevel compares these numbers: acute sorts before grave. None
// must stay 0, the value plain letters keep from the table's zero fill.
enum Accent : uint8_t {
    None,
    Acute,
    Grave,
    Circumflex,
    Diaeresis,
    Tilde,
    Ring,
    Caron,
    Cedilla,
    Hook,
    Ligature,
    Stroke
};

// Gives 500 for a up to 750 for z. Controls (at most 128), symbols (at most 355) and digits (400
// to 409) all rank below.
constexpr uint16_t LetterWeight(char letter)
{
    return uint16_t(500 + 10 * (letter - 'a'));
}

const std::array<Weight, 256> &Weights()
{
    // Built once, on the first call, even if several threads arrive together. Later steps
    // overwrite earlier ones, so the general fill has to come first.
    static const std::array<Weight, 256> table = [] {
        std::array<Weight, 256> t {};
        for (int b = 0; b < 256; ++b)
            t[b].Primary[0] = uint16_t(b < 0x20 || b == 0x7F ? 1 + b : 100 + b); // controls, then symbols
        for (int d = 0; d < 10; ++d)
            t['0' + d].Primary[0] = uint16_t(400 + d);
        for (char c = 'a'; c <= 'z'; ++c) {
            t[uint8_t(c)].Primary[0] = LetterWeight(c);
            t[uint8_t(c - 32)].Primary[0] = LetterWeight(c);
            t[uint8_t(c - 32)].Tertiary = 1;
        }
        // The three levels pass over these bytes; only IgnorableCount and the closing byte
        // comparison tell texts apart by them.
        for (int b : { 0x27, 0x2D, 0xAD })
            t[b] = Weight { { 0, 0 }, 0, 0, true };
        // A code of -1 means that the code page lacks that case, as with the capital of 0x83.
        auto letter = [&t](int upper, int lower, char base, Accent accent) {
            for (int b : { upper, lower }) {
                if (b < 0)
                    continue;
                t[b].Primary[0] = LetterWeight(base);
                t[b].Primary[1] = 0;
                t[b].Secondary = accent;
                t[b].Tertiary = b == upper ? 1 : 0;
            }
        };
        auto ligature = [&t](int upper, int lower, char first, char second) {
            for (int b : { upper, lower }) {
                if (b < 0)
                    continue;
                t[b].Primary[0] = LetterWeight(first);
                t[b].Primary[1] = LetterWeight(second);
                t[b].Secondary = Ligature;
                t[b].Tertiary = b == upper ? 1 : 0;
            }
        };
        letter(-1, 0x83, 'f', Hook);
        letter(0x8A, 0x9A, 's', Caron);
        ligature(0x8C, 0x9C, 'o', 'e');
        letter(0x8E, 0x9E, 'z', Caron);
        letter(0x9F, 0xFF, 'y', Diaeresis);
        const Accent vowels[] = { Grave, Acute, Circumflex, Tilde, Diaeresis, Ring };
        for (int k = 0; k < 6; ++k)
            letter(0xC0 + k, 0xE0 + k, 'a', vowels[k]);
        ligature(0xC6, 0xE6, 'a', 'e');
        letter(0xC7, 0xE7, 'c', Cedilla);
        for (int k = 0; k < 4; ++k) {
            // These runs have four codes and no tilde: the fourth is the diaeresis, hence index 4
            // for k = 3.
            letter(0xC8 + k, 0xE8 + k, 'e', vowels[k == 3 ? 4 : k]);
            letter(0xCC + k, 0xEC + k, 'i', vowels[k == 3 ? 4 : k]);
            letter(0xD9 + k, 0xF9 + k, 'u', vowels[k == 3 ? 4 : k]);
        }
        letter(0xD0, 0xF0, 'd', Stroke);
        letter(0xD1, 0xF1, 'n', Tilde);
        // Ends at 0xD6 and 0xF6. The multiplication and division signs that follow, 0xD7 and 0xF7,
        // keep their symbol weights.
        for (int k = 0; k < 5; ++k)
            letter(0xD2 + k, 0xF2 + k, 'o', vowels[k]);
        letter(0xD8, 0xF8, 'o', Stroke);
        letter(0xDD, 0xFD, 'y', Acute);
        for (int b : { 0xDE, 0xFE }) { // thorn: a letter of its own after z
            t[b].Primary[0] = uint16_t(LetterWeight('z') + 10);
            t[b].Tertiary = b == 0xDE ? 1 : 0;
        }
        ligature(-1, 0xDF, 's', 's');
        return t;
    }();
    return table;
}

// Yields the weights of a text one primary weight at a time, skipping ignorables.
class WeightCursor
{
public:
    // Only points into the text, so the array must outlive the cursor.
    explicit WeightCursor(const QByteArray &text)
        : FP(reinterpret_cast<const unsigned char *>(text.constData()))
        , FEnd(FP + text.size())
    {
    }

    /// False at the end of the text.
    bool Next(uint16_t &primary, uint8_t &secondary, uint8_t &tertiary)
    {
        const auto &w = Weights();
        // The second half of a ligature comes before the next byte: ß yields s twice, both marked
        // Ligature.
        if (FPending) {
            primary = FPending;
            secondary = FPendingSecondary;
            tertiary = FPendingTertiary;
            FPending = 0;
            return true;
        }
        // Skipping comes before the end test, so trailing hyphens do not count as a further
        // weight.
        while (FP < FEnd && w[*FP].Ignorable)
            ++FP;
        if (FP == FEnd)
            return false;
        const Weight &c = w[*FP++];
        primary = c.Primary[0];
        secondary = c.Secondary;
        tertiary = c.Tertiary;
        if (c.Primary[1]) {
            FPending = c.Primary[1];
            FPendingSecondary = c.Secondary;
            FPendingTertiary = c.Tertiary;
        }
        return true;
    }

private:
    const unsigned char *FP;
    const unsigned char *FEnd;
    uint16_t FPending = 0;
    uint8_t FPendingSecondary = 0;
    uint8_t FPendingTertiary = 0;
};

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// level 0 primary, 1 secondary, 2 tertiary
int CompareLevel(const QByteArray &a, const QByteArray &b, int level)
{
    // The first difference decides; otherwise the shorter sequence sorts first. At levels 1 and 2
    // both sequences are equally long, because AnsiLocaleCompare gets there only after equal
    // primary weights.
    WeightCursor ca(a), cb(b);
    uint16_t pa, pb;
    uint8_t sa, sb, ta, tb;
    for (;;) {
        const bool ha = ca.Next(pa, sa, ta);
        const bool hb = cb.Next(pb, sb, tb);
        if (!ha || !hb)
            return int(ha) - int(hb);
        const int va = level == 0 ? pa : level == 1 ? sa : ta;
        const int vb = level == 0 ? pb : level == 1 ? sb : tb;
        if (va != vb)
            return va < vb ? -1 : 1;
    }
}

int IgnorableCount(const QByteArray &text)
{
    int n = 0;
    for (const char c : text)
        n += Weights()[uint8_t(c)].Ignorable;
    return n;
}

int CompareOrdinal(const QByteArray &a, const QByteArray &b)
{
    // memcmp takes bytes as unsigned, so 0x80 and above sort after ASCII. A text sorts after its
    // own prefix.
    const int r = std::memcmp(a.constData(), b.constData(), std::min(a.size(), b.size()));
    return r != 0 ? Sign(r) : Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

// Folding goes to upper case, which matters for the signs between the two ranges: _ (0x5F) sorts
// after Z (0x5A) and so after all ASCII letters. Bytes from 0x80 on are not folded.
int CompareAsciiIgnoreCase(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto ca = uint8_t(a[i]), cb = uint8_t(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

// The same folding as in CompareAsciiIgnoreCase, so that texts equal there hash alike.
QByteArray AsciiUpperCase(const QByteArray &text)
{
    QByteArray upper = text;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return upper;
}

} // namespace

QByteArray AnsiUpperCase(const QByteArray &text)
{
    QByteArray upper = text;
    for (char &ch : upper) {
        const auto c = uint8_t(ch);
        // Windows-1252 has these lower-case letters 32 above their capitals. 0xF7 is left out
        // because it is the division sign and would become the multiplication sign. The codes
        // below lie 16 above their capitals, and ÿ has its capital at 0x9F.
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            ch = char(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            ch = char(c - 0x10);
        else if (c == 0xFF)
            ch = char(0x9F);
    }
    return upper;
}

int AnsiLocaleCompare(const QByteArray &a, const QByteArray &b, bool ignoreCase)
{
    if (a == b)
        return 0;
    // Letters decide first, then accents, then case, each over the whole text. "Müller" sorts
    // before "Muster" because l (610) is below s (680); "strasse" and "straße" differ only at
    // level 1, where the plain spelling comes first. Ignoring case leaves out level 2.
    for (int level = 0; level < (ignoreCase ? 2 : 3); ++level)
        if (const int r = CompareLevel(a, b, level))
            return r;
    // Reached when only ignorable characters or the exact bytes differ: "coop" has none and
    // precedes "co-op" with one.
    if (const int r = IgnorableCount(a) - IgnorableCount(b))
        return Sign(r);
    // Equal only when identical, so that equal texts also hash alike.
    return ignoreCase ? CompareOrdinal(AnsiUpperCase(a), AnsiUpperCase(b)) : CompareOrdinal(a, b);
}

// --- typed values -----------------------------------------------------------------

namespace {

bool IsAnsiKind(uint8_t kind)
{
    return kind == vtString || kind == vtPChar || kind == vtAnsiString;
}

bool IsWideKind(uint8_t kind)
{
    return kind == vtPWideChar || kind == vtWideString;
}

QByteArray AnsiText(const TVarRec &v)
{
    switch (v.VType) {
    case vtString:
        // The first byte holds the length, so no terminator is needed. fromRawData copies nothing:
        // the result is valid only while the value's own text lives, and the same goes for the
        // vtPChar case.
        return QByteArray::fromRawData(reinterpret_cast<const char *>(v.VString + 1), v.VString[0]);
    case vtPChar:
        return QByteArray::fromRawData(v.VPChar, qsizetype(std::strlen(v.VPChar)));
    default:
        return *v.VAnsiString;
    }
}

QString WideText(const TVarRec &v)
{
    // A vtPWideChar text must end with a zero unit, which sets its length.
    return v.VType == vtWideString ? *v.VWideString : QString::fromUtf16(v.VPWideChar);
}

template <typename T> int CompareValues(T a, T b)
{
    return (a > b) - (a < b);
}

int CompareExtended(long double a, long double b)
{
    // Sign, exponent and the top 16 mantissa bits, as a sign-and-magnitude number.
    auto top = [](long double x) {
        // With the exponent above the mantissa, integer order follows numeric order: 1.0 gives
        // 0x3FFF8000, 2.0 gives 0x40008000, and −1.0 the negative of the first.
        unsigned char bytes[10];
        ExtendedToBytes(x, bytes);
        uint32_t w;
        std::memcpy(&w, bytes + 6, 4);
        return (w & 0x80000000u) ? -int64_t(w & 0x7FFFFFFFu) : int64_t(w);
    };
    return CompareValues(top(a), top(b));
}

int CompareVariants(const QVariant &a, const QVariant &b)
{
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    // Both must convert, so 9 and the text "10" meet as numbers; if either fails, both are
    // compared as text.
    if (okA && okB)
        return CompareValues(std::rint(da - db), 0.0);
    return Sign(QString::compare(a.toString(), b.toString()));
}

int CompareBlocks(const void *a, const void *b)
{
    // Size decides before content, so a smaller block sorts first whatever its bytes. Two blocks
    // of size 0 are equal without a call to memcmp.
    const std::size_t sa = MemBlockSize(a), sb = MemBlockSize(b);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    return Sign(sa ? std::memcmp(a, b, sa) : 0);
}

const void *InterfaceTarget(const TVarRec &v)
{
    // Identity is the object behind the interface, not the address of its holder; a missing holder
    // counts as null.
    return v.VInterface ? v.VInterface->get() : nullptr;
}

// The kinds other than text compare the same under every index.
int CompareOther(const TVarRec &a, const TVarRec &b)
{
    // Looking at a's kind is enough, because CompareVarRec has already settled pairs of different
    // kinds.
    switch (a.VType) {
    case vtInteger:
        return CompareValues(a.VInteger, b.VInteger);
    case vtObject:
    case vtClass:
        // Order by address can change from run to run. The casts are needed because < on unrelated
        // pointers has no guaranteed result.
        return CompareValues(
            reinterpret_cast<uintptr_t>(a.VPointer), reinterpret_cast<uintptr_t>(b.VPointer));
    case vtInterface:
        return CompareValues(
            reinterpret_cast<uintptr_t>(InterfaceTarget(a)), reinterpret_cast<uintptr_t>(InterfaceTarget(b)));
    case vtBoolean:
        return int(a.VBoolean) - int(b.VBoolean);
    case vtChar:
        return int(uint8_t(a.VChar)) - int(uint8_t(b.VChar));
    case vtWideChar:
        return int(a.VWideChar) - int(b.VWideChar);
    case vtExtended:
        return CompareExtended(*a.VExtended, *b.VExtended);
    case vtCurrency:
        return CompareValues(a.VCurrency->Raw(), b.VCurrency->Raw());
    case vtInt64:
        return CompareValues(*a.VInt64, *b.VInt64);
    case vtPointer:
        return CompareBlocks(a.VPointer, b.VPointer);
    case vtVariant:
        return CompareVariants(*a.VVariant, *b.VVariant);
    default:
        // Values of a kind without a case all count as equal, and HashVarRec gives them all 0 to
        // match.
        return 0;
    }
}

template <int Index> int CompareVarRec(const TVarRec &a, const TVarRec &b)
{
    // Index 0 folds ASCII case, 1 compares bytes, 2 collates without case and 3 with it.
    constexpr bool locale = Index >= 2;
    constexpr bool caseKept = Index % 2 == 1;
    // A void value equals anything, so this test must come before the kinds are compared.
    if (a.VType == vtVoid || b.VType == vtVoid)
        return 0;
    if (a.VType != b.VType) {
        // Text kinds compare with each other by their text; other mixes by kind.
        if (!((IsAnsiKind(a.VType) && IsAnsiKind(b.VType)) || (IsWideKind(a.VType) && IsWideKind(b.VType))))
            return a.VType < b.VType ? -1 : 1;
    }
    if (IsAnsiKind(a.VType)) {
        const QByteArray ta = AnsiText(a), tb = AnsiText(b);
        if constexpr (locale)
            return AnsiLocaleCompare(ta, tb, !caseKept);
        else
            return caseKept ? CompareOrdinal(ta, tb) : CompareAsciiIgnoreCase(ta, tb);
    }
    if (IsWideKind(a.VType)) {
        const QString wa = WideText(a), wb = WideText(b);
        // Wide texts use the collation under all four indexes, after conversion to Windows-1252;
        // locale plays no part here.
        if (const int r = AnsiLocaleCompare(ToAnsi(wa), ToAnsi(wb), !caseKept); r != 0 || !caseKept)
            return r;
        // Texts that only differ outside Windows-1252 stay apart, as their hashes do.
        return Sign(QString::compare(wa, wb, Qt::CaseSensitive));
    }
    return CompareOther(a, b);
}

uint32_t HashBytesOf(const QByteArray &bytes)
{
    return HashBytes(bytes.constData(), std::size_t(bytes.size()));
}

uint32_t HashVariant(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) {
        // −0.4 rounds to −0.0, whose bytes differ from those of 0.0 although the two are equal;
        // adding 0.0 gives both the same bytes.
        const double rounded = std::rint(d) + 0.0; // no negative zero
        return HashBytes(&rounded, sizeof rounded);
    }
    const QString text = v.toString();
    return HashBytes(text.utf16(), std::size_t(text.size()) * 2);
}

// A tree ordered by hash, like TTreeMap, finds a key only if equal keys hash alike. The text
// branches therefore have to repeat the folding of CompareVarRec; change both together.
template <int Index> uint32_t HashVarRec(const TVarRec &v)
{
    constexpr bool locale = Index >= 2;
    constexpr bool caseKept = Index % 2 == 1;
    switch (v.VType) {
    case vtInteger:
        return HashBytes(&v.VInteger, 4);
    case vtObject:
    case vtClass:
        return HashBytes(&v.VPointer, sizeof(void *));
    case vtInterface: {
        const void *target = InterfaceTarget(v);
        return HashBytes(&target, sizeof target);
    }
    case vtBoolean:
    case vtChar:
        // VChar shares its storage with VBoolean, so one read serves both kinds.
        return HashBytes(&v.VBoolean, 1);
    case vtWideChar:
        return HashBytes(&v.VWideChar, 2);
    case vtExtended: {
        // Only the ten value bytes are hashed, since a long double object may carry padding with
        // arbitrary content.
        unsigned char bytes[10];
        ExtendedToBytes(*v.VExtended, bytes);
        return HashBytes(bytes, 10);
    }
    case vtCurrency:
    case vtInt64:
        // Both kinds hold a pointer to an 8-byte value, and VPointer shares its storage, so this
        // hashes the value and not its address.
        return HashBytes(v.VPointer, 8);
    case vtVariant:
        return HashVariant(*v.VVariant);
    case vtPointer:
        return HashBytes(v.VPointer, MemBlockSize(v.VPointer));
    case vtString:
    case vtPChar:
    case vtAnsiString:
        if constexpr (caseKept)
            return HashBytesOf(AnsiText(v));
        else
            return HashBytesOf(locale ? AnsiUpperCase(AnsiText(v)) : AsciiUpperCase(AnsiText(v)));
    case vtPWideChar:
    case vtWideString: {
        // Folding goes through Windows-1252 as in the comparison. With case kept the UTF-16 units
        // are hashed instead, matching the closing QString comparison there.
        const QString text = WideText(v);
        if constexpr (caseKept)
            return HashBytes(text.utf16(), std::size_t(text.size()) * 2);
        else
            return HashBytesOf(AnsiUpperCase(ToAnsi(text)));
    }
    default:
        return 0;
    }
}

} // namespace

const TCompareFunc CompareFuncs[4]
    = { &CompareVarRec<0>, &CompareVarRec<1>, &CompareVarRec<2>, &CompareVarRec<3> };
// Index 3 reuses the hash of index 1: with case kept the collation, too, ends in 0 only for
// identical texts, so the unfolded text suits both.
const THashFunc HashFuncs[4] = { &HashVarRec<0>, &HashVarRec<1>, &HashVarRec<2>, &HashVarRec<1> };
