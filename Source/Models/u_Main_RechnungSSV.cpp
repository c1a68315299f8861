#include "Models/u_Main_RechnungSSV.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlRechnungRead
    = "select OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM, BUCHDATUM, BEMERKUNG "
      ", RDB$RECORD_VERSION from RECHNUNG where OID = :OID";
constexpr auto SqlRechnungReadList
    = "select OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM, BUCHDATUM, "
      "BEMERKUNG, RDB$RECORD_VERSION from RECHNUNG where AUSBILDUNG_OID = :AUSBILDUNG_OID";
constexpr auto SqlRechnungCreate
    = "insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM, "
      "BUCHDATUM, BEMERKUNG) values (:OID, :AUSBILDUNG_OID, :RECHNUNGNUMMER, :RECHNUNGDATUM, "
      ":DRUCKDATUM, :BUCHDATUM, :BEMERKUNG)";
constexpr auto SqlRechnungUpdate
    = "update RECHNUNG set AUSBILDUNG_OID = :AUSBILDUNG_OID, RECHNUNGNUMMER = :RECHNUNGNUMMER, "
      "RECHNUNGDATUM = :RECHNUNGDATUM, DRUCKDATUM = :DRUCKDATUM, BUCHDATUM = :BUCHDATUM, "
      "BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlRechnungDelete = "delete from RECHNUNG where OID = :OID";
constexpr auto SqlRechnungReadFullReplication = "select * from RECHNUNG";
constexpr auto SqlPostenOfRechnung = "select OID from KOSTENPOSTEN where RECHNUNG_OID = :OID";
constexpr auto SqlNummerVergeben
    = "select first 1 OID from RECHNUNG where upper(trim(RECHNUNGNUMMER)) = upper(trim(:NUMMER)) "
      "and OID <> :OID";

constexpr auto SqlGespeicherteNummer = "select RECHNUNGNUMMER from RECHNUNG where OID = :OID";

// Whether another invoice holds the number, seen inside the saving transaction.
bool nummerVergeben(TFbDatabase &db, TFbTransaction &tr, const QString &nummer, const QString &oid)
{
    TFbQuery q(db, tr);
    q.SetSQLText(QString::fromLatin1(SqlNummerVergeben));
    q.ParamAsString(u"NUMMER"_s, nummer);
    q.ParamAsString(u"OID"_s, oid);
    q.Open();
    return !q.Eof();
}

void mapRechnungRow(const TFbQuery &q, TRechnung &r)
{
    r.OID().AssignFromQuery(u"OID"_s, q);
    r.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    r.SetRechnungsnummer(q.FieldAsString(u"RECHNUNGNUMMER"_s));
    r.SetRechnungsdatum(q.FieldAsDateTime(u"RECHNUNGDATUM"_s));
    r.SetDruckdatum(q.FieldAsDateTime(u"DRUCKDATUM"_s));
    r.SetBuchdatum(q.FieldAsDateTime(u"BUCHDATUM"_s));
    r.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    r.SetObjectState(posClean);
}

class TVisRechnung_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRechnung>(posEmpty); }
    void Init() override { SetSQL(SqlRechnungRead); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TRechnung>().OIDAsString()); }
    void MapRowToObject() override { mapRechnungRow(Query(), Visited<TRechnung>()); }
};

class TVisRechnung_ReadList : public TVisRechnung_Read
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRechnungList>(posEmpty); }
    void Init() override { SetSQL(SqlRechnungReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, Visited<TRechnungList>().ListOID());
    }
    void MapRowToObject() override
    {
        auto *r = new TRechnung;
        mapRechnungRow(Query(), *r);
        Visited<TRechnungList>().Add(r);
    }
};

class TVisRechnung_Create : public TVisAusbildungDetailWrite<TRechnung>
{
    void checkNummerFrei(const TRechnung &r);

public:
    // A workstation that saved the same number at the same moment wins at the unique index;
    // this one then refuses with the German message as if it had seen it before.
    void Execute(TPerObjAbs *visited) override
    {
        try {
            TVisAusbildungDetailWrite<TRechnung>::Execute(visited);
        } catch (const Exception &) {
            if (!AcceptVisitor())
                throw;
            checkNummerFrei(Visited<TRechnung>());
            throw;
        }
    }
    bool AcceptVisitor() override { return VisitedIs<TRechnung>(posCreate); }
    void Init() override { SetSQL(SqlRechnungCreate); }
    void SetupParams() override
    {
        const auto &r = Visited<TRechnung>();
        checkNummerFrei(r);
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, r.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, r.AusbildungOID());
        q.ParamAsString(u"RECHNUNGNUMMER"_s, r.Rechnungsnummer());
        ParamAsStoredDate(q, u"RECHNUNGDATUM"_s, r.Rechnungsdatum());
        ParamAsStoredDate(q, u"DRUCKDATUM"_s, r.Druckdatum());
        ParamAsStoredDate(q, u"BUCHDATUM"_s, r.Buchdatum());
        q.ParamAsString(u"BEMERKUNG"_s, r.Bemerkung());
        // A number that another workstation's open save has just written is waited for: when
        // that save has ended, the number is taken (refused in Execute) or free again.
        q.SetDuplicateKeyCommitted([this, nummer = r.Rechnungsnummer().trimmed(), oid = r.OIDAsString()] {
            return nummerVergeben(Database(), Transaction(), nummer, oid);
        });
    }
};

// The next number of the settings' pattern that no invoice but the one with oid holds.
QString freieNummer(TFbDatabase &db, TFbTransaction &tr, const QString &oid)
{
    const QString pattern = GetOptions().DefaultRechnungsPattern();
    QString vorschlag;
    for (int n = std::max(GetOptions().LFDRechnungsnummer(), 0) + 1, tries = 0; tries < 10000; ++n, ++tries) {
        vorschlag = FormatRechnungsnummer(pattern, n);
        if (!nummerVergeben(db, tr, vorschlag, oid))
            break;
    }
    return vorschlag;
}

// Two workstations never issue one number twice: a number another invoice holds is refused,
// with the next free number of the settings' pattern as the proposal.
void TVisRechnung_Create::checkNummerFrei(const TRechnung &r)
{
    const QString nummer = r.Rechnungsnummer().trimmed();
    if (nummer.isEmpty() || !nummerVergeben(Database(), Transaction(), nummer, r.OIDAsString()))
        return;
    if (r.ObjectState() == posUpdate) { // an unchanged number stays as it was stored
        TFbQuery stored(Database(), Transaction());
        stored.SetSQLText(QString::fromLatin1(SqlGespeicherteNummer));
        stored.ParamAsString(u"OID"_s, r.OIDAsString());
        stored.Open();
        if (!stored.Eof() && stored.FieldAsString(0).trimmed().compare(nummer, Qt::CaseInsensitive) == 0)
            return;
    }
    const QString vorschlag = freieNummer(Database(), Transaction(), r.OIDAsString());
    throw Exception(u"Die Rechnungsnummer \"%1\" ist schon an eine andere Rechnung vergeben.\r\n"
                    u"Die nächste freie Rechnungsnummer ist \"%2\"."_s.arg(nummer, vorschlag),
        u"TRechnung_Save"_s);
}

// A stored invoice's save holds its training before its row, as the database's rule of booked
// invoices does when the booking date changes (TR_RECHNUNG_BUCHDATUM): the one order of every
// save, whatever the trigger then finds held already.
class TVisRechnung_Update : public TVisRechnung_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRechnung>(posUpdate); }
    void Init() override { SetSQL(SqlRechnungUpdate); }
    void RequestRowLocks() override { LockParentRow(u"AUSBILDUNG"_s, Visited<TRechnung>().AusbildungOID()); }
};

class TVisRechnung_Delete : public TVisDeleteByOID<TRechnung>
{
public:
    void Init() override { SetSQL(SqlRechnungDelete); }
};

// An invoice's delete decided on the cost items it held releases those and leaves no other
// item on a deleted invoice. A save that puts an item on an invoice holds the invoice's training
// until its commit (TVisKostenposten_Create), and so does this run before it writes anything:
// an item that another workstation put on the invoice since the decision shows here, and
// refuses the delete whole.
class TVisRechnung_DeleteOnlyDecidedPosten : public TtiPerObjVisitor
{
public:
    bool AcceptVisitor() override { return VisitedIs<TRechnungLoeschung>(posDelete); }
    void Execute(TPerObjAbs *) override { }
    void RequestRowLocks() override
    {
        LockParentRow(u"AUSBILDUNG"_s, Visited<TRechnungLoeschung>().AusbildungOID);
    }
    void CheckLockedRows() override
    {
        const auto &decided = Visited<TRechnungLoeschung>();
        TFbQuery &posten = HelperQuery(QString::fromLatin1(SqlPostenOfRechnung));
        posten.ParamAsString(u"OID"_s, decided.RechnungOID);
        posten.Open();
        bool stored = false;
        for (; !posten.Eof() && !stored; posten.Next())
            stored = !decided.Posten.contains(posten.FieldAsString(0).trimmed());
        posten.Close();
        if (stored)
            throw ERecordChanged(RechnungPostenStoredMessage());
    }
};

class TVisHelperRechnungsnummer : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        const auto *h = qobject_cast<const THelperRechnungsnummer *>(Visited());
        return h && !h->Nummer().trimmed().isEmpty();
    }
    void Init() override { SetSQL(SqlNummerVergeben); }
    void SetupParams() override
    {
        const auto &h = Visited<THelperRechnungsnummer>();
        Query().ParamAsString(u"NUMMER"_s, h.Nummer().trimmed());
        Query().ParamAsString(u"OID"_s, h.RechnungOID());
    }
    void MapRowToObject() override // the number is taken
    {
        auto &h = Visited<THelperRechnungsnummer>();
        h.SetVorschlag(freieNummer(Database(), Transaction(), h.RechnungOID()));
        SetContinueScan(false);
    }
};

class TVisRechnung_ReadFullReplication : public TVisFullReplicationOf<TRechnung>
{
public:
    void Init() override { SetSQL(SqlRechnungReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TRechnung &obj) override { mapRechnungRow(query, obj); }
};

} // namespace

void RegisterRechnungVisitors()
{
    RegisterReadVisitor<TRechnung, TVisRechnung_Read>();
    RegisterReadVisitor<TRechnungList, TVisRechnung_ReadList>();
    RegisterSaveVisitor<TRechnung, TVisRechnung_Create>();
    RegisterSaveVisitor<TRechnung, TVisRechnung_Update>();
    RegisterSaveVisitor<TRechnung, TVisRechnung_Delete>();
    RegisterFullReplicationVisitor<TRechnung, TVisRechnung_ReadFullReplication>();
    RegisterVisitor<TVisRechnung_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // an invoice with the cost items it takes or releases
    for (const QString &group : { u"TRechnung_SaveMitPosten"_s }) {
        RegisterVisitor<TVisRechnung_Create>(group);
        RegisterVisitor<TVisRechnung_Update>(group);
        RegisterKostenpostenSaveVisitors(group);
        RegisterVisitor<TVisRechnung_DeleteOnlyDecidedPosten>(group);
        RegisterVisitor<TVisRechnung_Delete>(group);
    }
    RegisterVisitor<TVisRechnung_Update>(BuchungMitRechnungGroup);
    RegisterVisitor<TVisHelperRechnungsnummer>(u"HelperRechnungsnummer"_s);
    RegisterPerObjClass(&TRechnung::staticMetaObject);
}

QString RechnungPostenStoredMessage()
{
    return u"Auf die Rechnung wurden inzwischen an einem anderen Arbeitsplatz Kostenposten "
           u"gespeichert. Es wurde nichts gelöscht."_s;
}

QString THelperRechnungsnummer::Vorschlag(const QString &nummer, const QString &rechnungOID)
{
    THelperRechnungsnummer helper(nummer, rechnungOID);
    ExecuteVisitorGroup(u"HelperRechnungsnummer"_s, &helper);
    return helper.FVorschlag;
}
