/*
 * Linear searches over the loaded entries, one per direction; where a postcode has several towns,
 * or a town several postcodes, list order decides the result.
 */
#include "Models/u_LkpPostleitzahlBOM.h"

QString TLkpPostleitzahlList::FindOrtByPLZ(const QString &plz) const
{
    for (int i = 0; i < Count(); ++i)
        if (QString::compare(GetItems(i)->PLZ(), plz, Qt::CaseInsensitive) == 0)
            return GetItems(i)->Ort();
    return {};
}

QString TLkpPostleitzahlList::FindPLZByOrt(const QString &ort) const
{
    for (int i = 0; i < Count(); ++i)
        if (QString::compare(GetItems(i)->Ort(), ort, Qt::CaseInsensitive) == 0)
            return GetItems(i)->PLZ();
    return {};
}
