#include "Platform/Widgets/SortKey.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <string_view>
#include <unicode/ucol.h>

namespace {

// The German collation as QCollator has it (same library, locale and settings), comparing two
// texts without making their keys.
class TGermanCollation
{
public:
    explicit TGermanCollation(Qt::CaseSensitivity sensitivity)
    {
        UErrorCode status = U_ZERO_ERROR;
        FCollator = ucol_open("de_DE", &status);
        if (U_FAILURE(status)) {
            FCollator = nullptr;
            return;
        }
        const auto set = [this](UColAttribute attribute, UColAttributeValue value) {
            UErrorCode s = U_ZERO_ERROR;
            ucol_setAttribute(FCollator, attribute, value, &s);
            return U_SUCCESS(s);
        };
        if (!set(UCOL_NORMALIZATION_MODE, UCOL_ON)
            || !set(UCOL_STRENGTH, sensitivity == Qt::CaseSensitive ? UCOL_DEFAULT_STRENGTH : UCOL_SECONDARY)
            || !set(UCOL_NUMERIC_COLLATION, UCOL_ON) || !set(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE)) {
            ucol_close(FCollator);
            FCollator = nullptr;
        }
    }
    ~TGermanCollation()
    {
        if (FCollator)
            ucol_close(FCollator);
    }
    TGermanCollation(const TGermanCollation &) = delete;
    TGermanCollation &operator=(const TGermanCollation &) = delete;

    bool IsValid() const { return FCollator != nullptr; }

    /// Negative, zero or positive as a sorts before, with or after b.
    int Compare(const QString &a, const QString &b) const
    {
        const UCollationResult r = ucol_strcoll(FCollator, reinterpret_cast<const UChar *>(a.constData()),
            static_cast<int32_t>(a.size()), reinterpret_cast<const UChar *>(b.constData()),
            static_cast<int32_t>(b.size()));
        return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
    }

private:
    UCollator *FCollator = nullptr;
};

const TGermanCollation &germanCollation(Qt::CaseSensitivity sensitivity)
{
    static const TGermanCollation withCase(Qt::CaseSensitive);
    static const TGermanCollation withoutCase(Qt::CaseInsensitive);
    return sensitivity == Qt::CaseSensitive ? withCase : withoutCase;
}

// The first characters of a text, six bits each from the top, as far as their order in the
// collation is plain: letters by their base letter (case and umlaut dots come after the base
// letters in the collation's order), some signs, digit runs by their length, then their digits.
// Where two prefixes differ first in a group that both know, the texts compare so; a group that
// is Unknown stops the prefix and leaves the comparison to the collator.
constexpr int PrefixGroups = 10;
constexpr quint64 Unknown = 63;
constexpr quint64 FirstNumber = 9; // a run of 1 to 10 digits
constexpr quint64 FirstDigit = FirstNumber + 10;
constexpr quint64 FirstLetter = FirstDigit + 10;

quint64 signGroup(char16_t c)
{
    // the signs in the collation's order, after the end of the text (0)
    constexpr std::u16string_view Signs = u" -,.'()/";
    const std::size_t at = Signs.find(c);
    return at == std::u16string_view::npos ? Unknown : quint64(at + 1);
}

quint64 letterGroup(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return FirstLetter + (c - u'a');
    if (c >= u'A' && c <= u'Z')
        return FirstLetter + (c - u'A');
    switch (c) {
    case u'ä':
    case u'Ä':
        return FirstLetter;
    case u'ö':
    case u'Ö':
        return FirstLetter + (u'o' - u'a');
    case u'ü':
    case u'Ü':
        return FirstLetter + (u'u' - u'a');
    default:
        return Unknown;
    }
}

quint64 prefixOf(const QString &text)
{
    quint64 prefix = 0;
    int groups = 0;
    const auto put = [&](quint64 group) {
        if (groups < PrefixGroups)
            prefix |= group << (6 * (PrefixGroups - 1 - groups++));
    };
    for (qsizetype i = 0; i < text.size() && groups < PrefixGroups;) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            qsizetype end = i;
            while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
                ++end;
            // digit runs compare by value: by their length first, leading zeros aside
            if (c == u'0' || end - i > 10) {
                put(Unknown);
                break;
            }
            put(FirstNumber + quint64(end - i - 1));
            for (; i < end; ++i)
                put(FirstDigit + (text.at(i).unicode() - u'0'));
            continue;
        }
        const quint64 group = letterGroup(c) != Unknown ? letterGroup(c) : signGroup(c);
        put(group);
        if (group == Unknown)
            break;
        ++i;
    }
    return prefix; // a text that ended: zeros
}

// The order of two prefixes where it is certain; 0 where the collator decides.
int comparePrefixes(quint64 a, quint64 b)
{
    if (a == b)
        return 0;
    const int shift = (63 - std::countl_zero(a ^ b)) / 6 * 6;
    const quint64 ga = (a >> shift) & 63;
    const quint64 gb = (b >> shift) & 63;
    if (ga == Unknown || gb == Unknown)
        return 0;
    return ga < gb ? -1 : 1;
}

const QCollator &germanCollator(Qt::CaseSensitivity sensitivity)
{
    static const auto make = [](Qt::CaseSensitivity s) {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(s);
        c.setNumericMode(true);
        return c;
    };
    static const QCollator withCase = make(Qt::CaseSensitive);
    static const QCollator withoutCase = make(Qt::CaseInsensitive);
    return sensitivity == Qt::CaseSensitive ? withCase : withoutCase;
}

template <class T> int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TSortKey TSortKey::Number(double value)
{
    TSortKey key;
    key.FKind = skNumber;
    key.FNumber = value;
    return key;
}

TSortKey TSortKey::Integer(qint64 value)
{
    TSortKey key;
    key.FKind = skInteger;
    key.FInteger = value;
    return key;
}

TSortKey TSortKey::Text(const QString &text, Qt::CaseSensitivity sensitivity)
{
    const TGermanCollation &collation = germanCollation(sensitivity);
    if (!collation.IsValid())
        return Collated(germanCollator(sensitivity), text);
    TSortKey key;
    key.FKind = skText;
    key.FCaseSensitive = sensitivity == Qt::CaseSensitive;
    key.FOrdinal = text;
    key.FPrefix = prefixOf(text);
    return key;
}

TSortKey TSortKey::Collated(const QCollator &collator, const QString &text)
{
    TSortKey key;
    key.FKind = skCollated;
    key.FCollated = collator.sortKey(text);
    return key;
}

TSortKey TSortKey::Ordinal(const QString &text, Qt::CaseSensitivity sensitivity)
{
    TSortKey key;
    key.FKind = skOrdinal;
    key.FOrdinal = sensitivity == Qt::CaseSensitive ? text : text.toCaseFolded();
    return key;
}

TSortKey TSortKey::Then(TSortKey next) &&
{
    FNext
        = std::make_shared<const TSortKey>(FNext ? TSortKey(*FNext).Then(std::move(next)) : std::move(next));
    return std::move(*this);
}

int TSortKey::Compare(const TSortKey &other) const
{
    int r = 0;
    if (FKind == other.FKind) {
        switch (FKind) {
        case skNone:
            break;
        case skInteger:
            r = sign(FInteger, other.FInteger);
            break;
        case skNumber:
            r = sign(FNumber, other.FNumber);
            break;
        case skOrdinal:
            r = FOrdinal.compare(other.FOrdinal);
            break;
        case skText:
            r = comparePrefixes(FPrefix, other.FPrefix);
            if (r == 0)
                r = germanCollation(FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
                        .Compare(FOrdinal, other.FOrdinal);
            break;
        case skCollated:
            r = FCollated->compare(*other.FCollated);
            break;
        }
    } else if ((FKind == skInteger || FKind == skNumber)
        && (other.FKind == skInteger || other.FKind == skNumber)) {
        r = sign(FKind == skInteger ? double(FInteger) : FNumber,
            other.FKind == skInteger ? double(other.FInteger) : other.FNumber);
    } else {
        r = sign(FKind, other.FKind);
    }
    if (r != 0 || !FNext || !other.FNext)
        return r != 0 ? (r < 0 ? -1 : 1) : sign(bool(FNext), bool(other.FNext));
    return FNext->Compare(*other.FNext);
}
