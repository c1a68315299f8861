/*
 * Holds an application's data, works out how long its approval still runs and looks up the
 * training it belongs to on demand.
 */
#include "Models/u_LandratsamtsantragBOM.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_DirtyField.h"
#include "Models/u_MainBOM.h"

#include <cmath>

TLandratsamtsantrag::TLandratsamtsantrag(QObject *owner)
    : TCustomDBObject(owner)
    , FAbgabedatum(Today())
{
}

bool TLandratsamtsantrag::Genehmigt() const
{
    return FGenehmigungsdatum != 0 && FGenehmigungsdatum > NoDate;
}

int TLandratsamtsantrag::Restgueltigkeit(TDateTime heute) const
{
    if (!Genehmigt())
        return 0;
    // Adds a calendar year, not 365 days, and keeps the time of day: 29 February 2024 ends on 28
    // February 2025. With 1.5 days left the result is 1, with -0.5 it is 0.
    const TDateTime ende = FromQDate(ToQDate(FGenehmigungsdatum).addYears(1)) + TimeOf(FGenehmigungsdatum);
    return static_cast<int>(std::trunc(ende - heute));
}

QString TLandratsamtsantrag::Caption() const
{
    const TAusbildung *a = GetAusbildung();
    return a ? a->FahrschuelerCaption() : QString();
}

TAusbildung *TLandratsamtsantrag::GetAusbildung() const
{
    // Only a hit is kept; after a miss, or once the training is destroyed and the QPointer is
    // null, the next call searches again.
    if (!FAusbildung)
        if (const TdmDataBase *dm = TdmDataBase::Instance())
            FAusbildung = FoundOrNil([&] { return dm->FindAusbildung(FAusbildungOID); });
    return FAusbildung.data();
}

void TLandratsamtsantrag::SetAusbildungOID(const QString &v)
{
    if (SetDirtyField(*this, FAusbildungOID, v))
        FAusbildung.clear();
}

void TLandratsamtsantrag::SetKlassen(int v)
{
    SetDirtyField(*this, FKlassen, v);
}
void TLandratsamtsantrag::SetAbgabedatum(TDateTime v)
{
    SetDirtyField(*this, FAbgabedatum, v);
}
void TLandratsamtsantrag::SetGenehmigungsdatum(TDateTime v)
{
    SetDirtyField(*this, FGenehmigungsdatum, v);
}
void TLandratsamtsantrag::SetBemerkung(const QString &v)
{
    SetDirtyField(*this, FBemerkung, v);
}
