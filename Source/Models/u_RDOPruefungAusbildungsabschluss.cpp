/*
 * Collects the classes of a training as bits of one set and folds its rows into one.
 */
#include "Models/u_RDOPruefungAusbildungsabschluss.h"

#include "Models/u_AusbildungKlassen.h"
#include "Models/u_VisitorTemplates.h"

QString TRDOPruefungAusbildungsabschluss::Klassen() const
{
    return AusbildungKlassen::KlassenAsText(static_cast<int>(FKlassenSet));
}

void TRDOPruefungAusbildungsabschluss::AddKlasse(int klasse)
{
    // Ordinals 3 and 5 give 8 | 32 = 40. The range check matters because shifting a 32-bit value
    // by 32 or more is undefined.
    if (klasse >= 0 && klasse <= 31)
        FKlassenSet |= 1u << klasse;
}

TRDOPruefungAusbildungsabschlussList::TRDOPruefungAusbildungsabschlussList(QObject *owner)
    : TCustomDBObjectList(owner)
    , FDatum(Today())
{
}

void TRDOPruefungAusbildungsabschlussList::Read()
{
    ReadListByGroup(*this, QStringLiteral("RDOPruefungAusbildungsabschluss_Read"));
}

void TRDOPruefungAusbildungsabschlussList::MergeClasses()
{
    for (int i = 0; i < Count(); ++i) {
        TRDOPruefungAusbildungsabschluss *row = Items(i);
        // Runs backwards so that a removal shifts only rows already compared. The class is taken
        // over before the duplicate is removed.
        for (int j = Count() - 1; j > i; --j) {
            TRDOPruefungAusbildungsabschluss *dup = Items(j);
            if (dup->OID().AsString() != row->OID().AsString())
                continue;
            row->AddKlasse(dup->Klasse());
            Remove(dup);
        }
    }
}
