/*
 * Fills the account-status list with two visitors that run one after the other on the same list.
 * The claims visitor creates one row per active training and leaves the list at posPK; the
 * payments visitor accepts only that state, finds the rows by training OID and adds the paid sums.
 * Swapping the groups would leave the payments visitor without a list it accepts.
 */
#include "Models/u_RDOFinanzenKontenstatusSSV.h"

#include "Core/u_Utilities.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_RDOFinanzenKontenstatus.h"
#include "Platform/Persistence/ClassRegistry.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// A cost item is open while no invoice names it: no invoice OID, empty or blank.
constexpr auto SqlForderungen
    = "select a.OID, f.VORNAME, f.NACHNAME, f.SPITZNAME, t.NAME as AUSBILDUNGART_NAME, "
      "sum(k.BETRAG) as FORDERUNG_SUMME, count(k.BETRAG) as FORDERUNG_ANZAHL, "
      "sum(case when coalesce(trim(k.RECHNUNG_OID), '') = '' then k.BETRAG else 0 end) "
      "as FORDERUNG_SUMME_OFFEN, "
      "sum(case when coalesce(trim(k.RECHNUNG_OID), '') = '' then 1 else 0 end) as FORDERUNG_ANZAHL_OFFEN "
      "from KOSTENPOSTEN k "
      "join AUSBILDUNG a on a.OID = k.AUSBILDUNG_OID "
      "join FAHRSCHUELER f on f.OID = a.FAHRSCHUELER_OID "
      "join AUSBILDUNGSART t on t.OID = a.AUSBILDUNGSART_OID "
      "where a.AKTIV = :AKTIV "
      "group by t.NAME, a.OID, f.NACHNAME, f.VORNAME, f.SPITZNAME "
      "order by t.NAME, f.NACHNAME, f.VORNAME";
// One result row per training, so a payment row is assigned and never added up in code. No
// ordering is needed, because rows are matched by OID and the list keeps the order of the claims
// query.
constexpr auto SqlZahlungen
    = "select a.OID, sum(j.BRUTTOBETRAG) as ZAHLUNG_SUMME, count(j.AUSBILDUNG_OID) as ZAHLUNG_ANZAHL, "
      "max(j.BELEGDATUM) as ZAHLUNG_DATUM_LETZTE "
      "from JOURNAL j join AUSBILDUNG a on a.OID = j.AUSBILDUNG_OID "
      "where a.AKTIV = :AKTIV "
      "group by a.OID";

class TVisRDOFinanzenKontenstatus_ReadForderungen : public TVisOwnedQrySelect
{
public:
    // Accepts only an empty list, so a second run cannot append the same trainings again.
    bool AcceptVisitor() override { return VisitedIs<TRDOFinanzenKontenstatusList>(posEmpty); }
    void Init() override { SetSQL(SqlForderungen); }
    void SetupParams() override { Query().ParamAsBoolTF(u"AKTIV"_s, true); }
    void MapRowToObject() override
    {
        const TFbQuery &q = Query();
        auto *row = new TRDOFinanzenKontenstatus;
        row->OID().AssignFromQuery(u"OID"_s, q);
        row->SetAusbildungsart(q.FieldAsString(u"AUSBILDUNGART_NAME"_s));
        row->SetFahrschuelerName(FormatNameCaption(
            q.FieldAsString(u"VORNAME"_s), q.FieldAsString(u"NACHNAME"_s), q.FieldAsString(u"SPITZNAME"_s)));
        // With items of 100 and 50 not invoiced and 30 invoiced, the sum is 180 from 3 items and
        // the open part 150 from 2.
        row->SetForderungSumme(q.FieldAsCurrency(u"FORDERUNG_SUMME"_s));
        row->SetForderungAnzahl(static_cast<int>(q.FieldAsInteger(u"FORDERUNG_ANZAHL"_s)));
        row->SetForderungSummeOffen(q.FieldAsCurrency(u"FORDERUNG_SUMME_OFFEN"_s));
        row->SetForderungAnzahlOffen(static_cast<int>(q.FieldAsInteger(u"FORDERUNG_ANZAHL_OFFEN"_s)));
        // The row is marked posPK like the list, since its payment fields are still to come.
        row->SetObjectState(posPK);
        Visited<TRDOFinanzenKontenstatusList>().Add(row);
    }
    /// posPK instead of posClean: the payments group takes the list over.
    void Final() override { Visited()->SetObjectState(posPK); }
};

class TVisRDOFinanzenKontenstatus_ReadZahlungen : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRDOFinanzenKontenstatusList>(posPK); }
    void Init() override
    {
        SetSQL(SqlZahlungen);
        const auto &list = Visited<TRDOFinanzenKontenstatusList>();
        // The index can be built here because the claims group has already filled the list. The
        // positions hold for the whole run, as this visitor changes rows but neither adds nor
        // removes any.
        for (int i = 0; i < list.Count(); ++i)
            FIndex.insert(list.Items(i)->OID().AsString(), i);
    }
    void SetupParams() override { Query().ParamAsBoolTF(u"AKTIV"_s, true); }
    void MapRowToObject() override
    {
        const TFbQuery &q = Query();
        const QString oid = q.FieldAsString(u"OID"_s);
        if (IsNullOID(oid))
            return;
        const auto found = FIndex.constFind(oid);
        if (found == FIndex.constEnd())
            return; // payments of a training without cost items
        TRDOFinanzenKontenstatus *row = Visited<TRDOFinanzenKontenstatusList>().GetItems(*found);
        // A training without bookings never gets here and keeps sum 0, count 0 and date 0. Charged
        // 180 and paid 200 gives a Saldo of 20; with nothing paid it is -180.
        row->SetZahlungSumme(q.FieldAsCurrency(u"ZAHLUNG_SUMME"_s));
        row->SetZahlungAnzahl(static_cast<int>(q.FieldAsInteger(u"ZAHLUNG_ANZAHL"_s)));
        row->SetZahlungDatumLetzte(q.FieldAsDateTime(u"ZAHLUNG_DATUM_LETZTE"_s));
    }
    void Final() override
    {
        FIndex.clear();
        // The base Final is run here, unlike in the claims visitor, because no further group takes
        // the list over.
        TVisOwnedQrySelect::Final();
    }

private:
    QHash<QString, int> FIndex; // row OID to its position, for one run
};

} // namespace

// Has to run before the first Read, which reaches the visitors only through their group names.
// Both sides use the same constants, so a renamed group stays matched.
void RegisterRDOFinanzenKontenstatusVisitors()
{
    RegisterVisitor<TVisRDOFinanzenKontenstatus_ReadForderungen>(
        QString::fromLatin1(RDOFinanzenKontenstatusForderungenGroup));
    RegisterVisitor<TVisRDOFinanzenKontenstatus_ReadZahlungen>(
        QString::fromLatin1(RDOFinanzenKontenstatusZahlungenGroup));
    RegisterPerObjClass(&TRDOFinanzenKontenstatus::staticMetaObject);
    RegisterPerObjClass(&TRDOFinanzenKontenstatusList::staticMetaObject);
}
