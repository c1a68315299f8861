/*
 * Holds the rules for report definitions: which count as standard, which report ids can have an
 * active definition and how a list is ordered. Lookup and activation run through named visitor
 * groups, and only after the report id has passed its range check.
 */
#include "Models/u_BerichtBOM.h"

#include "Core/u_Utilities.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool IsRefusedBerichtOID(const QString &oid)
{
    return oid.compare(u"DEF0000003030200"_s, Qt::CaseInsensitive) == 0;
}

TBericht::TBericht(QObject *owner)
    : TCustomDBObject(owner)
{
}

QString TBericht::Caption() const
{
    return IsStandardBericht() ? u"[Vorgabe]  %1"_s.arg(FName) : FName;
}

bool TBericht::IsRIDValid() const
{
    return FBerichtRID >= 1 && FBerichtRID <= 29999;
}

bool TBericht::IsStandardBericht() const
{
    return OIDAsString().startsWith(u"DEF00000"_s);
}

void TBericht::ReadAktivBerichtOID()
{
    if (IsNullOID(OIDAsString()) && IsRIDValid())
        ExecuteVisitorGroup(u"ReadAktivBerichtOID"_s, this);
}

void TBericht::MakeAktiv()
{
    if (IsRIDValid())
        ExecuteVisitorGroup(u"MakeBerichtAktiv"_s, this);
}

void TBericht::MakeAktivWhenNoneIs()
{
    if (!IsRIDValid())
        return;
    // A probe carrying just the report id; its OID stays null when the lookup finds no active
    // definition.
    TBericht aktiv;
    aktiv.SetBerichtRID(FBerichtRID);
    aktiv.ReadAktivBerichtOID();
    if (IsNullOID(aktiv.OIDAsString()))
        MakeAktiv();
}

void TBerichtList::SortByName()
{
    QList<TBericht *> items;
    while (!IsEmpty())
        items << static_cast<TBericht *>(Extract(Items(0)));
    // Standard "b", own "A", standard "a" become a, b, A; equal names keep their previous order.
    std::stable_sort(items.begin(), items.end(), [](const TBericht *a, const TBericht *b) {
        if (a->IsStandardBericht() != b->IsStandardBericht())
            return a->IsStandardBericht();
        return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
    });
    for (TBericht *item : items)
        Add(item);
}
