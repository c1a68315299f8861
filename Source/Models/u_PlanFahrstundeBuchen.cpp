/*
 * Books by gathering changed planning items and new lessons in one batch, saving it, and only then
 * handing the lessons to their trainings. The objects in memory change before the save, so their
 * old statuses are noted and put back when it raises. The overlap checks compare spans with lists
 * the caller supplies. The caption lookup asks the cached lists first, then the captions it has
 * read itself, and the database last.
 */
#include "Models/u_PlanFahrstundeBuchen.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/Exception.h"

#include <QScopeGuard>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The statuses first, then each lesson before the cost item that refers to it.
QString bookingGroup()
{
    return CombinedVisitorGroup(u"PlanFahrstunden_Verbuchen"_s,
        { u"PlanungFahrstundeItemStatus_Update"_s, u"TPraxisfahrstunde_SaveWithKostenposten"_s });
}

// Ties a new lesson to its training, cost item and row until the save is through. Only the lesson
// is owned here; Posten is nullptr when no cost item was made, and the lesson is then booked
// alone.
struct TNeueStunde
{
    TAusbildung *Ausbildung;
    std::unique_ptr<TPraxisfahrstunde> Stunde;
    TKostenposten *Posten;
    TViewPlanFahrstundeBuchenKladde *Zeile;
};

} // namespace

TVerbuchung VerbucheFahrstunden(TPlanungItemList &plan, TViewPlanFahrstundeBuchenKladdeList &kladde)
{
    TVerbuchung result;
    TPerObjList batch;
    // The batch only borrows: the planning items stay in plan, the lessons in neu and the cost
    // items in their trainings.
    batch.SetOwnsObjects(false);

    struct TStatus
    {
        TCustomPlanungItem *Item;
        TCustomPlanungItem::TPlanungItemStatus Status;
        TPerObjectState State;
    };
    std::vector<TStatus> statuses;
    for (int i = 0; i < plan.Count(); ++i) {
        TCustomPlanungItem *item = plan.GetItems(i);
        if (!item || item->ObjectState() != posUpdate)
            continue;
        // Noted before the change, as the undo needs the old status: a changed item at pisMarkiert
        // is saved as pisGebucht and returns to pisMarkiert if the save raises.
        statuses.push_back({ item, item->ItemStatus(), item->ObjectState() });
        if (item->ItemStatus() == pisMarkiert)
            item->SetItemStatus(pisGebucht);
        batch.Add(item);
    }

    TdmDataBase *dm = TdmDataBase::Instance();
    std::vector<TNeueStunde> neu;
    for (int i = 0; i < kladde.Count(); ++i) {
        TViewPlanFahrstundeBuchenKladde *zeile = kladde.GetItems(i);
        if (!zeile || zeile->Bestand() || !dm)
            continue;
        // looked for in the database also when an earlier look missed it: it may have been
        // stored at another workstation since
        auto *ausbildung = static_cast<TAusbildung *>(
            dm->FindCachedAgain(&TAusbildungList::staticMetaObject, zeile->AusbildungOID()));
        if (!ausbildung) {
            result.Uebersprungen << zeile;
            continue;
        }
        EnsureRead(&ausbildung->Praxisfahrstunden());
        EnsureRead(&ausbildung->Kostenposten());
        auto stunde = std::make_unique<TPraxisfahrstunde>();
        stunde->SetAusbildungOID(zeile->AusbildungOID());
        stunde->SetFahrlehrerOID(zeile->FahrlehrerOID());
        stunde->SetFahrzeugOID(zeile->FahrzeugOID());
        stunde->SetFahrtart(zeile->Fahrtart());
        stunde->SetKlasse(zeile->Klasse());
        stunde->SetDatum(zeile->Datum());
        stunde->SetStart(NonZeroTime(zeile->Start()));
        stunde->SetDauer(zeile->Dauer());
        stunde->OID().GetNextValue(); // the cost item refers to the lesson by its OID
        batch.Add(stunde.get());
        TKostenposten *posten = ausbildung->AddFahrstundePosten(stunde.get());
        if (posten)
            batch.Add(posten);
        // Moving the unique_ptr leaves the lesson at its address, so the pointer in batch stays
        // valid.
        neu.push_back({ ausbildung, std::move(stunde), posten, zeile });
    }

    auto undo = qScopeGuard([&] {
        // The cost items are in their trainings already and must come out again; the lessons join
        // theirs only after the save.
        for (const TNeueStunde &n : neu)
            if (n.Posten)
                n.Ausbildung->Kostenposten().Remove(n.Posten);
        for (const TStatus &s : statuses) {
            s.Item->SetItemStatus(s.Status);
            // Comes last because SetItemStatus goes through SetDirtyField, which may alter the
            // state.
            s.Item->SetObjectState(s.State);
        }
    });
    if (batch.Count() > 0)
        SpeichereVerbuchung(batch);
    undo.dismiss();

    for (TNeueStunde &n : neu) {
        // The training takes over the lesson. Setting Bestand then keeps a second run from booking
        // the same row again.
        n.Ausbildung->Praxisfahrstunden().Add(n.Stunde.release());
        n.Zeile->SetBestand(true);
        n.Zeile->SetObjectState(posClean);
    }
    result.Gebucht = static_cast<int>(neu.size());
    return result;
}

void SpeichereVerbuchung(TPerObjList &objects)
{
    gTIPerMgr().VisMgr().ExecuteOrRaise(bookingGroup(), &objects);
}

bool KladdeDoppelbelegung(
    const TPraxisfahrstundeList &kladde, const TPraxisfahrstunde &values, const TPraxisfahrstunde *original)
{
    if (!original)
        return kladde.HasOverlap(values.Dauer(), values.Datum(), values.Start());
    // New rows carry no OID, so the edited row is also told apart by identity.
    TPraxisfahrstundeList others;
    // The list only borrows the rows; as their owner it would delete those of kladde on return.
    others.SetOwnsObjects(false);
    for (int i = 0; i < kladde.Count(); ++i)
        if (kladde.Items(i) != original)
            others.Add(kladde.Items(i));
    return others.HasOverlapWith(&values);
}

QList<TAusbildung *> AktiveAusbildungenDesFahrschuelers(
    const TAusbildungList &trainings, const QString &fahrschuelerOID)
{
    QList<TAusbildung *> result;
    for (int i = 0; i < trainings.Count(); ++i) {
        TAusbildung *a = trainings.Items(i);
        if (a->Aktiv() && EqualStr(a->FahrschuelerOID(), fahrschuelerOID))
            result << a;
    }
    return result;
}

bool PraxisstundenDoppelbelegung(
    const QList<const TPraxisfahrstundeList *> &recorded, const TPraxisfahrstunde &values)
{
    // Only the span is passed on, so a list that holds values itself can report it as an overlap.
    // A nullptr list is passed over.
    for (const TPraxisfahrstundeList *list : recorded)
        if (list && list->HasOverlap(values.Dauer(), values.Datum(), values.Start()))
            return true;
    return false;
}

// Defined here because the header only declares TCustomDBObject, and destroying FRows needs its
// full type.
TFahrschuelerCaptions::TFahrschuelerCaptions() = default;
TFahrschuelerCaptions::~TFahrschuelerCaptions() = default;

bool TFahrschuelerCaptions::fromCache(const QString &ausbildungOID, QString &caption) const
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    const TAusbildung *ausbildung
        = dm ? FoundOrNil([&] { return dm->FindAusbildung(ausbildungOID); }) : nullptr;
    const TFahrschueler *schueler = ausbildung ? ausbildung->GetFahrschueler() : nullptr;
    if (schueler)
        caption = schueler->Caption();
    return schueler != nullptr;
}

void TFahrschuelerCaptions::Prepare(const QStringList &ausbildungOIDs)
{
    QStringList missing;
    QString caption;
    // The cache lookup comes last, after the cheaper tests. With A, A and B given and B cached,
    // missing ends as A alone.
    for (const QString &oid : ausbildungOIDs)
        if (!IsNullOID(oid) && !FRead.contains(oid) && !missing.contains(oid) && !fromCache(oid, caption))
            missing << oid;
    if (!missing.isEmpty())
        readRows(missing);
}

QString TFahrschuelerCaptions::Caption(const QString &ausbildungOID)
{
    QString caption;
    if (IsNullOID(ausbildungOID))
        return u"---"_s;
    if (fromCache(ausbildungOID, caption))
        return caption;
    if (!FRead.contains(ausbildungOID)) {
        try {
            readRows({ ausbildungOID });
        } catch (const Exception &e) {
            Log(u"Fahrschüler der Ausbildung %1: %2"_s.arg(ausbildungOID, e.Message()), TLogSeverity::Error);
            // Stored like a caption that was read, so the failed row is neither read nor logged
            // again, and Prepare skips it too.
            FRead.insert(ausbildungOID, u"---"_s);
        }
    }
    return FRead.value(ausbildungOID);
}

void TFahrschuelerCaptions::readRows(const QStringList &ausbildungOIDs)
{
    std::optional<TVisitorBatch> batch; // one transaction for all rows
    // Inside a batch that is already open the reads join it, and the commit is left to its opener.
    if (!TVisitorBatch::Current())
        batch.emplace();
    QHash<QString, QString> schuelerCaptions;
    QHash<QString, QString> read;
    for (const QString &oid : ausbildungOIDs) {
        auto *ausbildung = new TAusbildung;
        // Goes into FRows before the read, so that the object outlives the transaction even when
        // ReadRow raises.
        FRows.emplace_back(ausbildung);
        ausbildung->OID().SetAsVariant(oid);
        QString caption = u"---"_s;
        const QString schuelerOID = ausbildung->ReadRow() ? ausbildung->FahrschuelerOID() : QString();
        if (schuelerCaptions.contains(schuelerOID)) {
            caption = schuelerCaptions.value(schuelerOID);
        } else if (!IsNullOID(schuelerOID)) {
            auto *schueler = new TFahrschueler;
            FRows.emplace_back(schueler);
            schueler->OID().SetAsVariant(schuelerOID);
            if (schueler->ReadRow())
                caption = schueler->Caption();
            // Two trainings of one learner read that learner's row once: the second finds the
            // caption here. A learner not found is held as "---" too.
            schuelerCaptions.insert(schuelerOID, caption);
        }
        read.insert(oid, caption);
    }
    if (batch)
        batch->Commit();
    // Taken over only after the commit, so a raise on the way leaves FRead without any of these
    // rows.
    FRead.insert(read);
}
