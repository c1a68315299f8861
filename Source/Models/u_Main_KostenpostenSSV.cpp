/*
 * Reads, saves and deletes the cost items of a training in the table KOSTENPOSTEN. One row mapper
 * serves the reads of a single item, of a training's items and of the whole table; insert and
 * update share their parameters and their locks. An item that names an invoice, or did so in the
 * database, makes its writer lock the training first, so that bookings and deletes of the invoice
 * take turns with it. The save visitors can be added to other groups, so that items are written or
 * deleted in one run with a lesson or a training.
 */
#include "Models/u_Main_KostenpostenSSV.h"

#include "Models/u_MainBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlKostenpostenRead
    = "select OID, AUSBILDUNG_OID, QUELLLINK_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, "
      "STEUERSATZ, POSINDEX, RDB$RECORD_VERSION from KOSTENPOSTEN where OID = :OID";
// There is no order by, so the rows arrive in no promised order; POSINDEX comes along as plain
// data.
constexpr auto SqlKostenpostenReadList
    = "select OID, AUSBILDUNG_OID, QUELLLINK_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, BETRAG, "
      "STEUERSATZ, POSINDEX, RDB$RECORD_VERSION from KOSTENPOSTEN where AUSBILDUNG_OID = :AUSBILDUNG_OID";
constexpr auto SqlKostenpostenCreate
    = "insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, QUELLLINK_OID, RECHNUNG_OID, KATEGORIE, "
      "BUCHTEXT, BETRAG, STEUERSATZ, POSINDEX) values (:OID, :AUSBILDUNG_OID, :QUELLLINK_OID, "
      ":RECHNUNG_OID, :KATEGORIE, :BUCHTEXT, :BETRAG, :STEUERSATZ, :POSINDEX)";
constexpr auto SqlKostenpostenUpdate
    = "update KOSTENPOSTEN set AUSBILDUNG_OID = :AUSBILDUNG_OID, QUELLLINK_OID = :QUELLLINK_OID, "
      "RECHNUNG_OID = :RECHNUNG_OID, KATEGORIE = :KATEGORIE, BUCHTEXT = :BUCHTEXT, "
      "BETRAG = :BETRAG, STEUERSATZ = :STEUERSATZ, POSINDEX = :POSINDEX where OID = :OID";
constexpr auto SqlKostenpostenDelete = "delete from KOSTENPOSTEN where OID = :OID";
constexpr auto SqlStoredRechnung = "select RECHNUNG_OID from KOSTENPOSTEN where OID = :OID";
// The items of a training deleted in this transaction go with it, also from a booked invoice
// (trigger TR_KOSTENPOSTEN_GEBUCHT).
constexpr auto SqlAusbildungWirdGeloescht
    = "execute block (OID char(16) = :OID) as declare R integer; begin "
      "R = rdb$set_context('USER_TRANSACTION', 'LOESCHT_AUSBILDUNG_' || trim(:\"OID\"), 'T'); end";
constexpr auto SqlKostenpostenReadFullReplication = "select * from KOSTENPOSTEN";

void mapKostenpostenRow(const TFbQuery &q, TKostenposten &k)
{
    k.OID().AssignFromQuery(u"OID"_s, q);
    k.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    k.SetQuellLinkOID(q.FieldAsString(u"QUELLLINK_OID"_s));
    k.SetRechnungOID(q.FieldAsString(u"RECHNUNG_OID"_s));
    k.SetKategorie(q.FieldAsString(u"KATEGORIE"_s));
    k.SetBuchtext(q.FieldAsString(u"BUCHTEXT"_s));
    k.SetBetrag(q.FieldAsCurrency(u"BETRAG"_s));
    k.SetSteuersatz(q.FieldAsFloat(u"STEUERSATZ"_s));
    k.SetPosIndex(static_cast<int>(q.FieldAsInteger(u"POSINDEX"_s)));
    k.SetObjectState(posClean);
}

class TVisKostenposten_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TKostenposten>(posEmpty); }
    void Init() override { SetSQL(SqlKostenpostenRead); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TKostenposten>().OIDAsString()); }
    void MapRowToObject() override { mapKostenpostenRow(Query(), Visited<TKostenposten>()); }
};

// Replaces the state test, statement, parameter and mapping of the single read, as the visited
// object is the list and each row becomes a new item in it.
class TVisKostenposten_ReadList : public TVisKostenposten_Read
{
public:
    bool AcceptVisitor() override { return VisitedIs<TKostenpostenList>(posEmpty); }
    void Init() override { SetSQL(SqlKostenpostenReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, Visited<TKostenpostenList>().ListOID());
    }
    void MapRowToObject() override
    {
        auto *k = new TKostenposten;
        mapKostenpostenRow(Query(), *k);
        Visited<TKostenpostenList>().Add(k);
    }
};

// An item on an invoice, or put on one or taken off, holds the training before its row, as the
// database's rule of booked invoices does (TR_KOSTENPOSTEN_GEBUCHT locks the invoice's training):
// a booking of the invoice and a delete of the invoice wait for it, and it for them, in the one
// order of every save.
bool namesRechnung(TFbQuery &stored, const TKostenposten &k)
{
    // The item in memory is asked first: naming an invoice settles it without reading the stored
    // row. A new item without one gives false, since it has no stored row yet. An update or delete
    // without one looks up the stored value: if the row still holds invoice 7 and the object has
    // been cleared, the result is true, because the item is being taken off invoice 7.
    return !k.RechnungOID().trimmed().isEmpty()
        || (k.ObjectState() != posCreate && !StoredValueOf(stored, k.OIDAsString()).isEmpty());
}

class TVisKostenposten_Create : public TVisAusbildungDetailWrite<TKostenposten>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TKostenposten>(posCreate); }
    void Init() override { SetSQL(SqlKostenpostenCreate); }
    // An item put on an invoice holds the invoice's training, as a new item does: a delete of
    // the invoice waits for it, and it for the delete.
    void RequestRowLocks() override
    {
        LockAusbildung();
        LockChangedColumn(u"KOSTENPOSTEN"_s, u"RECHNUNG_OID"_s, Visited<TKostenposten>().RechnungOID());
        const auto &k = Visited<TKostenposten>();
        // TVisKostenposten_Update inherits this. For an insert only the item's own invoice counts,
        // for an update the stored one as well, so taking an item off an invoice also waits for a
        // booking of it.
        if (namesRechnung(HelperQuery(QString::fromLatin1(SqlStoredRechnung)), k))
            LockParentRow(u"AUSBILDUNG"_s, k.AusbildungOID());
    }
    void SetupParams() override
    {
        const auto &k = Visited<TKostenposten>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, k.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, k.AusbildungOID()); // the owning training's when none is stored
        q.ParamAsString(u"QUELLLINK_OID"_s, k.QuellLinkOID());
        q.ParamAsString(u"RECHNUNG_OID"_s, k.RechnungOID());
        q.ParamAsString(u"KATEGORIE"_s, k.Kategorie());
        q.ParamAsString(u"BUCHTEXT"_s, k.Buchtext());
        q.ParamAsCurrency(u"BETRAG"_s, k.Betrag());
        q.ParamAsFloat(u"STEUERSATZ"_s, k.Steuersatz());
        q.ParamAsInteger(u"POSINDEX"_s, k.PosIndex());
    }
};

class TVisKostenposten_Update : public TVisKostenposten_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TKostenposten>(posUpdate); }
    void Init() override { SetSQL(SqlKostenpostenUpdate); }
};

class TVisKostenposten_Delete : public TVisDeleteByOID<TKostenposten>
{
public:
    void Init() override { SetSQL(SqlKostenpostenDelete); }
    // An item on no invoice, neither in memory nor stored, requests no lock here. One on an
    // invoice holds the training first, as the saves do; taking the row first could leave this run
    // and a booking waiting for each other.
    void RequestRowLocks() override
    {
        const auto &k = Visited<TKostenposten>();
        if (namesRechnung(HelperQuery(QString::fromLatin1(SqlStoredRechnung)), k))
            LockParentRow(u"AUSBILDUNG"_s, k.AusbildungOID());
    }
};

// Marks, in the run that deletes a training with its details, that its items go with it.
class TVisKostenposten_AusbildungWirdGeloescht : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildung>(posDelete); }
    void Init() override { SetSQL(SqlAusbildungWirdGeloescht); }
    // The block takes the OID as char(16), so an OID of 42 is padded with 14 blanks, and its trim
    // makes the name LOESCHT_AUSBILDUNG_42. As a USER_TRANSACTION variable the mark ends with the
    // transaction and other transactions do not see it.
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TAusbildung>().OIDAsString()); }
};

class TVisKostenposten_ReadFullReplication : public TVisFullReplicationOf<TKostenposten>
{
public:
    void Init() override { SetSQL(SqlKostenpostenReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TKostenposten &obj) override { mapKostenpostenRow(query, obj); }
};

} // namespace

void RegisterKostenpostenVisitors()
{
    RegisterReadVisitor<TKostenposten, TVisKostenposten_Read>();
    RegisterReadVisitor<TKostenpostenList, TVisKostenposten_ReadList>();
    RegisterSaveVisitor<TKostenposten, TVisKostenposten_Create>();
    RegisterSaveVisitor<TKostenposten, TVisKostenposten_Update>();
    RegisterSaveVisitor<TKostenposten, TVisKostenposten_Delete>();
    RegisterFullReplicationVisitor<TKostenposten, TVisKostenposten_ReadFullReplication>();
    // Stands before the delete in the same group: the trigger has to find the mark when the first
    // item row goes, or items of a booked invoice would not be let go.
    RegisterVisitor<TVisKostenposten_AusbildungWirdGeloescht>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterVisitor<TVisKostenposten_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    RegisterPerObjClass(&TKostenposten::staticMetaObject);
}

// Enters no update or delete, so through this call a group writes new items alone.
void RegisterKostenpostenCreateVisitor(const QString &groupName)
{
    RegisterVisitor<TVisKostenposten_Create>(groupName);
}

// The place of this call among the caller's own registrations matters: for lessons the items
// follow the lesson visitors and precede the overlap check.
void RegisterKostenpostenSaveVisitors(const QString &groupName)
{
    RegisterVisitor<TVisKostenposten_Create>(groupName);
    RegisterVisitor<TVisKostenposten_Update>(groupName);
    RegisterVisitor<TVisKostenposten_Delete>(groupName);
}
