/*
 * Builds voucher numbers for bookings, saves a booking together with its invoice, and finds the
 * next free number of a booking circle. The number search looks only at the bookings loaded in the
 * list, so its answer depends on what was read before.
 */
#include "Models/u_BuchungBOM.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchungskreisBOM.h"

#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

QString TBuchung::Belegnummer() const
{
    return FBuchungskreis.isEmpty() ? QString::number(FBuchungsnummer)
                                    : u"%1 %2"_s.arg(FBuchungskreis).arg(FBuchungsnummer);
}

void TBuchung::SaveWithRechnung(TPerObjAbs *rechnung)
{
    if (!rechnung) {
        Save();
        return;
    }
    const TPerObjectState buchungState = ObjectState();
    const TPerObjectState rechnungState = rechnung->ObjectState();
    TPerObjList batch;
    // The batch is a local list of borrowed objects; if it owned them, leaving the function would
    // delete the booking and the invoice.
    batch.SetOwnsObjects(false);
    batch.Add(this);
    batch.Add(rechnung);
    // Runs when the group throws; after a successful run it is dismissed, so the new states stay.
    auto undo = qScopeGuard([&] {
        SetObjectState(buchungState);
        rechnung->SetObjectState(rechnungState);
    });
    ExecuteVisitorGroup(BuchungMitRechnungGroup, &batch);
    undo.dismiss();
}

TBuchungList::TBuchungList(QObject *owner)
    : TCustomDBObjectList(owner)
    , Buchungsjahr(static_cast<quint16>(ToQDate(Today()).year()))
{
}

int TBuchungList::GetNextBuchungsnummer(const QString &buchungskreis) const
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    const auto *kreise = dm ? dm->Cached<TBuchungskreisList>() : nullptr;
    const TBuchungskreis *kreis = kreise ? kreise->FindByName(buchungskreis) : nullptr;
    return GetNextBuchungsnummer(buchungskreis, kreis ? kreis->Startnummer() : 1);
}

int TBuchungList::GetNextBuchungsnummer(const QString &buchungskreis, int startnummer) const
{
    // Stands for no booking found. It has to lie below 0, because 0 counts as a used number and
    // leads to 1.
    int highest = -1;
    for (int i = 0; i < Count(); ++i) {
        const TBuchung *b = GetItems(i);
        const bool sameKreis = QString::compare(b->Buchungskreis(), buchungskreis, Qt::CaseInsensitive) == 0;
        if (sameKreis && b->Buchungsnummer() >= 0)
            highest = std::max(highest, b->Buchungsnummer());
    }
    // With 1000 and 1003 loaded the result is 1004: gaps stay open, and the start number no longer
    // matters.
    return highest < 0 ? startnummer : highest + 1;
}
