/*
 * Turns the curriculum options into compact JSON text and back. Reading overwrites a field only
 * when the text holds a usable value for it, so the struct passed in supplies the defaults.
 */
#include "Core/RahmenplanOptionen.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {
const QString KeyGrundstoff = u"GS"_s;
const QString KeyKlassen = u"KS"_s;
} // namespace

QString RahmenplanOptionsToJson(const TRahmenplanOptionen &options)
{
    // QJsonObject orders its keys by name, which is the stored order "GS", "KS".
    const QJsonObject json { { KeyGrundstoff, options.Grundstoff }, { KeyKlassen, options.Klassen } };
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void RahmenplanOptionsFromJson(TRahmenplanOptionen &options, const QString &text)
{
    if (text.isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject json = document.object();
    if (const QJsonValue gs = json.value(KeyGrundstoff); gs.isBool())
        options.Grundstoff = gs.toBool();
    // toInt gives back its argument for a number that is not a whole int, so 2.5 leaves Klassen
    // unchanged.
    if (const QJsonValue ks = json.value(KeyKlassen); ks.isDouble())
        options.Klassen = ks.toInt(options.Klassen);
}
