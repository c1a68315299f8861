/*
 * Looks up the counting row of an instructor and class by linear search and appends it when
 * missing. OIDs must match exactly, letter case included; an empty one is a key of its own.
 */
#include "Models/u_RDOStatistikFahrlehrerSchulung.h"

TRDOStatistikFahrlehrerSchulung *TRDOStatistikFahrlehrerSchulungList::FindOrAdd(
    const QString &fahrlehrerOID, int klasse)
{
    for (int i = 0; i < Count(); ++i) {
        TRDOStatistikFahrlehrerSchulung *row = Items(i);
        if (row->FahrlehrerOID == fahrlehrerOID && row->Klasse == klasse)
            return row;
    }
    auto *row = new TRDOStatistikFahrlehrerSchulung;
    row->FahrlehrerOID = fahrlehrerOID;
    row->Klasse = klasse;
    row->SetObjectState(posClean);
    Add(row);
    return row;
}
