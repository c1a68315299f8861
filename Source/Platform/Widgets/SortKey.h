#pragma once
// What a list row sorts by in one column, made once per row before a sort so that comparing
// two rows converts nothing.
#include <QCollator>
#include <QString>
#include <memory>
#include <optional>

class TSortKey
{
public:
    /// No value: before every number and text.
    TSortKey() = default;
    /// A number; integers and numbers compare by value.
    static TSortKey Number(double value);
    /// An integer that a double would round (Currency's raw value, counters).
    static TSortKey Integer(qint64 value);
    /// A text in the German collation, digit runs by their value.
    static TSortKey Text(const QString &text, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);
    /// A text as collator orders it.
    static TSortKey Collated(const QCollator &collator, const QString &text);
    /// A text by its characters' codes, case folded when asked (no collation).
    static TSortKey Ordinal(const QString &text, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

    /// This key, and next where this one ties.
    TSortKey Then(TSortKey next) &&;

    /// Negative, zero or positive as this key sorts before, with or after other.
    int Compare(const TSortKey &other) const;

private:
    enum TKind : quint8 { skNone, skInteger, skNumber, skOrdinal, skText, skCollated };
    TKind FKind = skNone;
    qint64 FInteger = 0;
    double FNumber = 0;
    bool FCaseSensitive = false;
    // skOrdinal: the text, case folded where asked; skText: the text, and its first characters
    // as a number, which decides most comparisons without the collator
    QString FOrdinal;
    quint64 FPrefix = 0;
    std::optional<QCollatorSortKey> FCollated;
    std::shared_ptr<const TSortKey> FNext;
};
