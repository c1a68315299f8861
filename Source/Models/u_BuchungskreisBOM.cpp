/*
 * Reads and writes one booking circle as quoted, comma-separated text and finds circles by name.
 * The version prefix and the bars between circles are handled by the base classes, so ReadFields
 * and WriteFields see only the name and the start number.
 */
#include "Models/u_BuchungskreisBOM.h"

#include "DataModules/dm_DataBase.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rtl/Format.h"

using namespace Qt::StringLiterals;

QString TBuchungskreis::CheckName(const QString &name)
{
    // The reader splits at commas and bars and takes one pair of quotes off each piece;
    // every name written in quotes without a separator reads back as it was.
    if (name.contains(u',') || name.contains(u'|'))
        return u"Der Name eines Buchungskreises darf kein Komma und keinen senkrechten Strich enthalten."_s;
    return {};
}

void TBuchungskreis::ReadFields(const QString &text, int version)
{
    // Empty text leaves the circle as it is, whatever the version.
    if (text.isEmpty())
        return;
    if (version != 1)
        throw EReadError(u"Unbekanntes Speicherformat!"_s);
    QStringList fields;
    SplitValues(text, fields);
    QString name;
    GetFieldValue(fields, 0, name);
    QString number;
    GetFieldValue(fields, 1, number);
    int startnummer = 0;
    if (!TryStrToInt(number, startnummer))
        throw EConvertError(u"'%1' ist kein gültiger Integerwert"_s.arg(number));
    // Assigned only after the number has been parsed, so bad text changes neither field. The
    // direct assignment bypasses the setters and their change mark.
    FName = name;
    FStartnummer = startnummer;
}

void TBuchungskreis::WriteFields(QString &text) const
{
    // Checked before anything is written, since a comma or bar in the name would shift the fields
    // or split the circle on reading.
    const QString error = CheckName(FName);
    if (!error.isEmpty())
        throw EConvertError(error);
    JoinQuotedValues({ FName, QString::number(FStartnummer) }, text);
}

TBuchungskreis *TBuchungskreisList::FindByName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (QString::compare(GetItems(i)->Name(), name, Qt::CaseInsensitive) == 0)
            return GetItems(i);
    return nullptr;
}

void RegisterBuchungskreisClasses()
{
    RegisterPerObjClass(&TBuchungskreis::staticMetaObject);
    // GetNextBuchungsnummer looks up start numbers through this cached list.
    TdmDataBase::RegisterCachedList<TBuchungskreisList>();
}
