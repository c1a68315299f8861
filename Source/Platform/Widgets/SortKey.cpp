#include "Platform/Widgets/SortKey.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <unicode/ucol.h>

namespace {

// The German collation as QCollator has it (same library, locale and settings), making its
// keys into one buffer of ours.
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

    /// The key of text, its closing zero included (keys hold no other zero byte).
    QByteArray Key(const QString &text) const
    {
        const auto *chars = reinterpret_cast<const UChar *>(text.constData());
        const auto length = static_cast<int32_t>(text.size());
        QByteArray key(16 + text.size() + text.size() / 2, Qt::Uninitialized);
        int32_t size = ucol_getSortKey(FCollator, chars, length, reinterpret_cast<uint8_t *>(key.data()),
            static_cast<int32_t>(key.size()));
        if (size > key.size()) {
            key.resize(size);
            size = ucol_getSortKey(FCollator, chars, length, reinterpret_cast<uint8_t *>(key.data()), size);
        }
        key.truncate(size);
        return key;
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

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const int r
        = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    return r != 0 ? r : (a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0));
}

quint64 prefixOf(const QByteArray &key)
{
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key.at(i)) : 0U);
    return prefix;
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
    key.FBytes = collation.Key(text);
    key.FPrefix = prefixOf(key.FBytes);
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
            r = FPrefix != other.FPrefix ? sign(FPrefix, other.FPrefix) : compareBytes(FBytes, other.FBytes);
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
