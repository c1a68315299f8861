#pragma once
// Money as a 64-bit fixed-point number with four decimals. Its arithmetic is checked: a result
// beyond the type's range raises rather than wrapping into a wrong amount.
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

/// Raises Exception "Der Betrag ist zu groß.": an amount beyond the range of Currency.
[[noreturn]] void RaiseAmountTooLarge();

class Currency
{
public:
    constexpr Currency() = default;
    /// From whole units: Currency(12) is 12,0000.
    constexpr explicit Currency(int units)
        : FValue(static_cast<int64_t>(units) * Scale)
    {
    }

    static constexpr int64_t Scale = 10000;

    static constexpr Currency FromRaw(int64_t raw)
    {
        Currency c;
        c.FValue = raw;
        return c;
    }
    /// Rounds to the nearest 1/10000, halves away from zero; a value beyond the range (or not a
    /// number) raises.
    static Currency FromDouble(double value);
    /// Parses "1234,56", "1.234,56", "-3" and "12.5" (a single point as the decimal sign);
    /// returns false for anything else.
    static bool TryParse(const QString &text, Currency &result);

    constexpr int64_t Raw() const { return FValue; }
    double ToDouble() const { return static_cast<double>(FValue) / Scale; }

    // Sums, differences and products raise when they leave the range (RaiseAmountTooLarge).
    constexpr Currency operator-() const { return FromRaw(sub(0, FValue)); }
    constexpr Currency operator+(Currency o) const { return FromRaw(add(FValue, o.FValue)); }
    constexpr Currency operator-(Currency o) const { return FromRaw(sub(FValue, o.FValue)); }
    constexpr Currency &operator+=(Currency o)
    {
        FValue = add(FValue, o.FValue);
        return *this;
    }
    constexpr Currency &operator-=(Currency o)
    {
        FValue = sub(FValue, o.FValue);
        return *this;
    }
    constexpr Currency operator*(int64_t factor) const { return FromRaw(mul(FValue, factor)); }
    constexpr auto operator<=>(const Currency &) const = default;
    constexpr bool IsZero() const { return FValue == 0; }

    /// German form with the given decimals, thousands point: "1.234,56".
    QString ToString(int decimals = 2) const;

private:
    static constexpr int64_t add(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
            RaiseAmountTooLarge();
        return r;
    }
    static constexpr int64_t sub(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
            RaiseAmountTooLarge();
        return r;
    }
    static constexpr int64_t mul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
            RaiseAmountTooLarge();
        return r;
    }

    int64_t FValue = 0;
};

Q_DECLARE_METATYPE(Currency)

// The rounding rules of money. Every amount the program derives goes through one of them.

/// value × numerator / denominator to whole cents, halves away from zero; exact in integers
/// (a lesson's share of its hourly price, a net amount from its gross). A denominator of 0
/// gives value unchanged; a result beyond the range raises.
Currency MulDivToCents(Currency value, int64_t numerator, int64_t denominator);
/// value / |divisor| to the four decimals, halves to even (the price list's divisor of a
/// repeated training); exact in integers, the divisor taken to six decimals. A divisor
/// below 0.0000005 (or not a number) gives value unchanged; a result beyond the range raises.
Currency DivideHalfToEven(Currency value, double divisor);
/// The German display of an amount, independent of the locale: "1.234,56 €".
QString FormatMoney(Currency value);
/// Whether value is a whole number of cents (no fraction of a cent).
bool IsWholeCents(Currency value);

// A VAT rate is a percentage from 0 to 100: gross and net amounts are computed with
// 1 + rate / 100, which a rate of -100 % would turn into a division by zero and any rate
// outside the bound into a sign or an amount nobody owes.

/// Whether rate (percent) is one that amounts may be computed with: 0 to 100, not NaN.
bool IsValidMwStSatz(double rate);
/// "Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen."
QString MwStSatzRangeText();
/// Raises EConvertError with MwStSatzRangeText unless IsValidMwStSatz(rate).
void CheckMwStSatz(double rate);

/// A total of amounts that stays exact where Currency would leave its range: 128 bits hold
/// the sum of more amounts than any list can hold. Sums of rows that no check bounded (rows
/// that came by import, each within its column) show their true total; only ToCurrency
/// raises for a total beyond Currency's range.
class CurrencySum
{
public:
    constexpr CurrencySum() = default;
    constexpr CurrencySum(Currency value) // implicit: one amount is a sum
        : FRaw(value.Raw())
    {
    }
    constexpr CurrencySum &operator+=(const CurrencySum &o)
    {
        FRaw += o.FRaw;
        return *this;
    }
    constexpr CurrencySum operator+(const CurrencySum &o) const
    {
        CurrencySum sum = *this;
        return sum += o;
    }
    constexpr CurrencySum operator-() const
    {
        CurrencySum negated;
        negated.FRaw = -FRaw;
        return negated;
    }
    constexpr CurrencySum operator-(const CurrencySum &o) const { return *this + -o; }
    constexpr auto operator<=>(const CurrencySum &) const = default;

    /// The total as an amount; raises (RaiseAmountTooLarge) when it is beyond the range.
    Currency ToCurrency() const;
    /// German form as Currency::ToString gives it, for every total.
    QString ToString(int decimals = 2) const;

private:
    __int128 FRaw = 0;
};

/// FormatMoney of the true total.
QString FormatMoney(const CurrencySum &value);
