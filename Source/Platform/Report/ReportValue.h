#pragma once
// The typed values that report expressions compute with: text, integer, floating
// point, money, day number, Boolean, or null. Display texts are German and fixed,
// never the machine's locale.
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <QVariant>
#include <variant>

class TReportValue
{
public:
    enum class Kind { Null, Text, Integer, Float, Currency, DateTime, Boolean };

    /// Null.
    TReportValue() = default;

    static TReportValue FromText(const QString &value);
    static TReportValue FromInteger(qint64 value);
    static TReportValue FromFloat(double value);
    static TReportValue FromCurrency(Currency value);
    static TReportValue FromDateTime(TDateTime value);
    static TReportValue FromBoolean(bool value);
    /// QString, integers, double, Currency, bool, QDate, QDateTime; null and anything else
    /// convertible to text (enumerations are read by the datasets before they get here).
    static TReportValue FromVariant(const QVariant &value);

    Kind GetKind() const { return static_cast<Kind>(FData.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsNumeric() const; // integer, float, currency or day number

    QString AsText() const; // the text of a Text value, else DisplayText()
    qint64 AsInteger() const; // numbers truncated towards zero, Booleans 0/1, else 0; raises beyond 64 bits
    double AsFloat() const; // any number or day number; Booleans 0/1; else 0
    Currency AsCurrency() const; // numbers rounded to four decimals; raises beyond the currency range
    bool AsBoolean() const; // Boolean values only; everything else is false

    /// The German display form: "" for null, "1.234,56" for money, "7,5" for 7.5,
    /// "24.12.2020" / "12:30:00" / both for day numbers ("" for 0), "True"/"False".
    QString DisplayText() const;

    /// Kind name for messages: "Text", "Ganzzahl", "Zahl", "Währung", "Datum", "Wahrheitswert", "Null".
    static QString KindName(Kind kind);

    /// Same kind and same value (null equals null); used for group changes and tests.
    bool operator==(const TReportValue &other) const;

private:
    // TDateTime is a double; the wrapper keeps the two kinds apart.
    struct DayNumber
    {
        TDateTime Value;
        bool operator==(const DayNumber &) const = default;
    };
    std::variant<std::monostate, QString, qint64, double, Currency, DayNumber, bool> FData;

    template <typename T> static TReportValue Make(T value)
    {
        TReportValue v;
        v.FData = std::move(value);
        return v;
    }
};
