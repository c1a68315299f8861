#include "Platform/Widgets/SortKey.h"

#include <QLocale>

namespace {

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
    return Collated(germanCollator(sensitivity), text);
}

TSortKey TSortKey::Collated(const QCollator &collator, const QString &text)
{
    TSortKey key;
    key.FKind = skText;
    key.FText = collator.sortKey(text);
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
            r = FText->compare(*other.FText);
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
