#pragma once
// The options of the built-in theory curriculum: whether its basic material is shown and
// for which licence classes. Stored as compact JSON in the options row of the theory
// topics and in the workstation's settings.
#include <QString>

struct TRahmenplanOptionen
{
    /// Include the basic-material topics.
    bool Grundstoff = false;
    /// Include the topics of these licence classes (one bit per class).
    int Klassen = 0;

    friend bool operator==(const TRahmenplanOptionen &, const TRahmenplanOptionen &) = default;
};

/// {"GS":false,"KS":0}: the keys in this order, without blanks or line breaks.
QString RahmenplanOptionsToJson(const TRahmenplanOptionen &options);
/// Takes "GS" and "KS" from text. An empty text, a text that is no JSON object and a key
/// that is missing or of another type leave the values as they are.
void RahmenplanOptionsFromJson(TRahmenplanOptionen &options, const QString &text);
