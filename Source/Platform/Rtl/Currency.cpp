#include "Platform/Rtl/Currency.h"

#include "Platform/Rtl/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The raw value of an exact result, raising when it is beyond the range.
int64_t inRange(__int128 raw)
{
    if (raw < std::numeric_limits<int64_t>::min() || raw > std::numeric_limits<int64_t>::max())
        RaiseAmountTooLarge();
    return static_cast<int64_t>(raw);
}

// Texts of amounts have at most 14 integer digits.
constexpr int CurrencyWholeDigits = 14;
constexpr int64_t CurrencyFirstTooLarge = 100000000000000; // the first with 15

} // namespace

void RaiseAmountTooLarge()
{
    throw Exception(QStringLiteral("Der Betrag ist zu groß."));
}

Currency Currency::FromDouble(double value)
{
    // 2^63 is the first double beyond the range; a NaN fails the comparison as well
    const double scaled = value * Scale;
    if (!(std::fabs(scaled) < 9223372036854775808.0))
        RaiseAmountTooLarge();
    return FromRaw(std::llround(scaled));
}

bool Currency::TryParse(const QString &text, Currency &result)
{
    QString s = text.trimmed();
    if (s.endsWith(u'€'))
        s.chop(1);
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    if (s.contains(u',')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    } else if (s.count(u'.') > 1) {
        s.remove(u'.');
    }
    const qsizetype dot = s.indexOf(u'.');
    const QString whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    if ((whole.isEmpty() && frac.isEmpty()) || whole.size() > CurrencyWholeDigits)
        return false;
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    // fifth and further decimals round half away from zero
    int64_t roundUp = 0;
    if (frac.size() > 4) {
        roundUp = frac.at(4).digitValue() >= 5 ? 1 : 0;
        frac.truncate(4);
    }
    frac = frac.leftJustified(4, u'0');
    const int64_t raw = (whole.isEmpty() ? 0 : whole.toLongLong()) * Scale + frac.toLongLong() + roundUp;
    // A carry of the rounding into a fifteenth integer digit gives a value whose text this
    // parser would refuse.
    if (raw >= CurrencyFirstTooLarge * Scale)
        return false;
    result = FromRaw(negative ? -raw : raw);
    return true;
}

namespace {

// The German text of raw / 10000 with the given decimals (0 to 4), rounded half away from
// zero, thousands separated by points.
QString rawToString(__int128 raw, int decimals)
{
    decimals = std::clamp(decimals, 0, 4);
    unsigned __int128 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    const bool negative = raw < 0;
    unsigned __int128 a
        = negative ? -static_cast<unsigned __int128>(raw) : static_cast<unsigned __int128>(raw);
    a = (a + divisor / 2) / divisor; // half away from zero
    unsigned __int128 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    QString whole;
    for (unsigned __int128 w = a / pow; w > 0 || whole.isEmpty(); w /= 10)
        whole.prepend(QChar(u'0' + static_cast<int>(w % 10)));
    QString result;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            result += u'.';
        result += whole.at(i);
    }
    if (decimals > 0)
        result += u',' + QString::number(static_cast<qulonglong>(a % pow)).rightJustified(decimals, u'0');
    if (negative && a != 0)
        result.prepend(u'-');
    return result;
}

} // namespace

QString Currency::ToString(int decimals) const
{
    return rawToString(FValue, decimals);
}

Currency CurrencySum::ToCurrency() const
{
    return Currency::FromRaw(inRange(FRaw));
}

QString CurrencySum::ToString(int decimals) const
{
    return rawToString(FRaw, decimals);
}

QString FormatMoney(const CurrencySum &value)
{
    return value.ToString(2) + QStringLiteral(" €");
}

Currency MulDivToCents(Currency value, int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        return value;
    // in cents: raw / 100; the product may exceed 64 bits
    __int128 n = static_cast<__int128>(value.Raw()) * numerator;
    __int128 d = static_cast<__int128>(denominator) * 100;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 cents = n / d;
    const __int128 rest = n % d;
    if (2 * (rest < 0 ? -rest : rest) >= d)
        cents += n < 0 ? -1 : 1;
    return Currency::FromRaw(inRange(cents * 100));
}

bool IsWholeCents(Currency value)
{
    return value.Raw() % (Currency::Scale / 100) == 0;
}

bool IsValidMwStSatz(double rate)
{
    return rate >= 0 && rate <= 100; // NaN fails both
}

QString MwStSatzRangeText()
{
    return QStringLiteral("Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen.");
}

void CheckMwStSatz(double rate)
{
    if (!IsValidMwStSatz(rate))
        throw EConvertError(MwStSatzRangeText());
}

Currency DivideHalfToEven(Currency value, double divisor)
{
    // The divisor in millionths: a Single such as 1.2f means 1.2, not 1.2000000477.
    const double millionths = std::round(std::fabs(divisor) * 1000000.0);
    if (!(millionths >= 1)) // 0, or not a number
        return value;
    if (millionths >= 1e37) // beyond 128 bits; any amount's quotient rounds to 0
        return {};
    const auto d = static_cast<__int128>(millionths);
    const __int128 n = static_cast<__int128>(value.Raw()) * 1000000;
    __int128 q = n / d;
    const __int128 rest = n % d;
    const __int128 twice = 2 * (rest < 0 ? -rest : rest);
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return Currency::FromRaw(inRange(q));
}

QString FormatMoney(Currency value)
{
    return value.ToString(2) + QStringLiteral(" €");
}
