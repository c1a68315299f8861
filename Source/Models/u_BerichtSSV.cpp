/*
 * Maps report definitions to the Firebird table BERICHT through visitors. Each visitor decides in
 * AcceptVisitor, by object type and mostly by object state, whether it applies, then supplies its
 * SQL, binds the parameters and, for reads, copies the row into the object. The ordinary read and
 * save leave out the template, which has visitor groups of its own, and activation is left to a
 * stored procedure. RegisterBerichtVisitors ties the visitors to the classes and group names, so
 * it has to run before any of these groups is executed.
 */
#include "Models/u_BerichtSSV.h"

#include "Core/u_Utilities.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// BERICHTSOURCE is left out on purpose of the column list here and in the list read: after either,
// the template is still unloaded and has to be fetched with the group LoadBerichtBerichtSource.
// mapBericht does not use the record version.
constexpr auto SqlBerichtRead
    = "select   OID,   DRUCKAUSRICHTUNG_OID,   BERICHT_RID,   BERICHT_AKTIV,   BERICHT_VERSION,   NAME,   "
      "BEMERKUNG,"
      "   KOPIENANZAHL,   DRUCKHINTERGRUND,   DRUCKDOTMATRIX, RDB$RECORD_VERSION from   BERICHT where   (OID "
      "= :OID);";
// There is no order by, so a caller that needs a fixed order has to sort the list, for example
// with SortByName.
constexpr auto SqlReadListByRID
    = "select   OID,   DRUCKAUSRICHTUNG_OID,   BERICHT_RID,   BERICHT_AKTIV,   "
      "BERICHT_VERSION,   NAME,   BEMERKUNG,"
      "   KOPIENANZAHL,   DRUCKHINTERGRUND,   DRUCKDOTMATRIX, RDB$RECORD_VERSION from   BERICHT "
      "where   (BERICHT_RID = :BERICHT_RID);";
// BERICHT_AKTIV and BERICHTSOURCE are missing here and in the update. A save therefore neither
// changes which definition is active nor overwrites a stored template with the empty one of an
// object that never loaded it.
constexpr auto SqlBerichtCreate
    = "insert into BERICHT (OID, DRUCKAUSRICHTUNG_OID, BERICHT_RID, BERICHT_VERSION, "
      "NAME, BEMERKUNG, KOPIENANZAHL, "
      "DRUCKHINTERGRUND, DRUCKDOTMATRIX) values (:OID, :DRUCKAUSRICHTUNG_OID, "
      ":BERICHT_RID, :BERICHT_VERSION, :NAME, "
      ":BEMERKUNG, :KOPIENANZAHL, :DRUCKHINTERGRUND, :DRUCKDOTMATRIX)";
constexpr auto SqlBerichtUpdate
    = "update BERICHT set DRUCKAUSRICHTUNG_OID = :DRUCKAUSRICHTUNG_OID, BERICHT_RID = :BERICHT_RID, "
      "BERICHT_VERSION = :BERICHT_VERSION, NAME = :NAME, BEMERKUNG = :BEMERKUNG, KOPIENANZAHL = "
      ":KOPIENANZAHL, "
      "DRUCKHINTERGRUND = :DRUCKHINTERGRUND, DRUCKDOTMATRIX = :DRUCKDOTMATRIX where (OID = :OID)";
constexpr auto SqlBerichtDelete = "delete from BERICHT where   (OID = :OID);";
constexpr auto SqlReadBerichtSource = "select   DRUCKAUSRICHTUNG_OID,   KOPIENANZAHL,   DRUCKHINTERGRUND,   "
                                      "DRUCKDOTMATRIX,   BERICHTSOURCE, RDB$RECORD_VERSION from"
                                      "   BERICHT where   (OID = :OID);";
constexpr auto SqlUpdateBerichtSource
    = "update BERICHT set   BERICHTSOURCE = :BERICHTSOURCE where   (OID = :OID);";
// Narrower than the normal update: remark, number of copies, alignment and the other print
// settings in the row survive when the program renews a standard report.
constexpr auto SqlSystemUpdateStandardBericht = "update BERICHT set   BERICHT_VERSION = :BERICHT_VERSION,   "
                                                "NAME = :NAME,   BERICHTSOURCE = :BERICHTSOURCE "
                                                "where   (OID = :OID);";
constexpr auto SqlMakeBerichtAktiv = "execute procedure SET_BERICHT_AKTIV(:OID);";
// Called with select because this procedure returns a row, whereas SET_BERICHT_AKTIV is run with
// execute procedure and hands nothing back.
constexpr auto SqlReadAktivBerichtOID = "select * from GET_AKTIV_BERICHT_OID(:BERICHT_RID);";
// The asterisk also brings in BERICHTSOURCE and EXPORTOPTION, which MapRow of the replication
// visitor reads by name.
constexpr auto SqlBerichtFullReplication = "select * from BERICHT";

// The nine columns of the single and list reads, then the OID.
void mapBericht(const TFbQuery &q, TBericht &b)
{
    // Most of these setters go through SetDirtyField, so the single and list reads have to set
    // posClean after this function; otherwise a freshly read definition would look changed.
    b.SetDruckausrichtungOID(q.FieldAsString(u"DRUCKAUSRICHTUNG_OID"_s));
    b.SetBerichtRID(static_cast<int>(q.FieldAsInteger(u"BERICHT_RID"_s)));
    b.SetBerichtAktiv(q.FieldAsBoolean(u"BERICHT_AKTIV"_s));
    b.SetBerichtVersion(static_cast<int>(q.FieldAsInteger(u"BERICHT_VERSION"_s)));
    b.SetName(q.FieldAsString(u"NAME"_s));
    b.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    b.SetKopienanzahl(static_cast<int>(q.FieldAsInteger(u"KOPIENANZAHL"_s)));
    b.SetDruckhintergrund(q.FieldAsBoolean(u"DRUCKHINTERGRUND"_s));
    b.SetDruckDotMatrix(q.FieldAsBoolean(u"DRUCKDOTMATRIX"_s));
    b.OID().AssignFromQuery(u"OID"_s, q);
}

void bindOID(TFbQuery &q, const TBericht &b)
{
    q.ParamAsString(u"OID"_s, b.OIDAsString());
}

class TVisBericht_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override
    {
        // A refused OID makes the visitor decline, so no query runs and the object stays in
        // posEmpty.
        return VisitedIs<TBericht>(posEmpty) && !IsRefusedBerichtOID(Visited<TBericht>().OIDAsString());
    }
    void Init() override { SetSQL(SqlBerichtRead); }
    void SetupParams() override { bindOID(Query(), Visited<TBericht>()); }
    void MapRowToObject() override
    {
        mapBericht(Query(), Visited<TBericht>());
        Visited<TBericht>().SetObjectState(posClean);
    }
};

class TVisBericht_ReadListByRID : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBerichtList>(posEmpty); }
    void Init() override { SetSQL(SqlReadListByRID); }
    void SetupParams() override
    {
        Query().ParamAsInteger(u"BERICHT_RID"_s, Visited<TBerichtList>().BerichtRID);
    }
    void MapRowToObject() override
    {
        // Owned by the unique_ptr until it enters the list, so a refused row, or an exception
        // while mapping, frees the object.
        auto bericht = std::make_unique<TBericht>();
        mapBericht(Query(), *bericht);
        // The OID is known only once the row is mapped, so the refusal is tested here and not in
        // AcceptVisitor as in the single read.
        if (IsRefusedBerichtOID(bericht->OIDAsString()))
            return;
        bericht->SetObjectState(posClean);
        Visited<TBerichtList>().Add(bericht.release());
    }
};

// Shared by insert and update, whose statements take the same nine parameters. A column added to
// one statement has to be added to the other as well, or the binding here no longer fits both.
class TVisBericht_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &b = Visited<TBericht>();
        bindOID(Query(), b);
        Query().ParamAsString(u"DRUCKAUSRICHTUNG_OID"_s, b.DruckausrichtungOID());
        Query().ParamAsInteger(u"BERICHT_RID"_s, b.BerichtRID());
        Query().ParamAsInteger(u"BERICHT_VERSION"_s, b.BerichtVersion());
        Query().ParamAsString(u"NAME"_s, b.Name());
        Query().ParamAsString(u"BEMERKUNG"_s, b.Bemerkung());
        Query().ParamAsInteger(u"KOPIENANZAHL"_s, b.Kopienanzahl());
        Query().ParamAsBoolTF(u"DRUCKHINTERGRUND"_s, b.Druckhintergrund());
        Query().ParamAsBoolTF(u"DRUCKDOTMATRIX"_s, b.DruckDotMatrix());
    }
};

class TVisBericht_Create : public TVisBericht_Write
{
public:
    // Create and update accept different states, so one save of an object runs just one of the two
    // statements.
    bool AcceptVisitor() override { return VisitedIs<TBericht>(posCreate); }
    void Init() override { SetSQL(SqlBerichtCreate); }
};

class TVisBericht_Update : public TVisBericht_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBericht>(posUpdate); }
    void Init() override { SetSQL(SqlBerichtUpdate); }
};

class TVisBericht_Delete : public TVisDeleteByOID<TBericht>
{
public:
    void Init() override { SetSQL(SqlBerichtDelete); }
};

// The template and print settings of a definition, or of the active definition of its
// report id when it has no OID yet.
class TVisBericht_ReadBerichtSource : public TVisOwnedQrySelect
{
public:
    // posUpdate is not accepted: the mapping below overwrites the print settings and sets
    // posClean, which would lose pending changes.
    bool AcceptVisitor() override
    {
        return VisitedIs<TBericht>(posEmpty, posPK, posClean)
            && !IsRefusedBerichtOID(Visited<TBericht>().OIDAsString());
    }
    void Init() override { SetSQL(SqlReadBerichtSource); }
    void SetupParams() override
    {
        auto &b = Visited<TBericht>();
        // Runs a nested visitor group, and only if the OID is still null and the report id lies
        // within 1 to 29999. The active OID found is stored in the object itself, so the refusal
        // has to be tested again afterwards; AcceptVisitor saw only the earlier value.
        b.ReadAktivBerichtOID();
        // the refused definition stays unread also when it is the active one
        Query().ParamAsString(
            u"OID"_s, IsRefusedBerichtOID(b.OIDAsString()) ? NullOIDString() : b.OIDAsString());
    }
    // Name, remark, version and report id are not part of this query and keep the values the
    // object had before.
    void MapRowToObject() override
    {
        auto &b = Visited<TBericht>();
        b.SetDruckausrichtungOID(Query().FieldAsString(u"DRUCKAUSRICHTUNG_OID"_s));
        b.SetKopienanzahl(static_cast<int>(Query().FieldAsInteger(u"KOPIENANZAHL"_s)));
        b.SetDruckhintergrund(Query().FieldAsBoolean(u"DRUCKHINTERGRUND"_s));
        b.SetDruckDotMatrix(Query().FieldAsBoolean(u"DRUCKDOTMATRIX"_s));
        b.SetBerichtSource(Query().FieldAsString(u"BERICHTSOURCE"_s));
        b.SetObjectState(posClean);
    }
};

class TVisBericht_UpdateBerichtSource : public TVisOwnedQryUpdate
{
public:
    // An object in posCreate is passed over: the statement only updates, so the row has to be
    // inserted by a normal save first.
    bool AcceptVisitor() override { return VisitedIs<TBericht>(posUpdate); }
    void Init() override { SetSQL(SqlUpdateBerichtSource); }
    void SetupParams() override
    {
        bindOID(Query(), Visited<TBericht>());
        Query().ParamAsString(u"BERICHTSOURCE"_s, Visited<TBericht>().BerichtSource());
    }
};

class TVisBericht_SystemUpdateStandardBericht : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBericht>(posUpdate); }
    void Init() override { SetSQL(SqlSystemUpdateStandardBericht); }
    void SetupParams() override
    {
        const auto &b = Visited<TBericht>();
        bindOID(Query(), b);
        Query().ParamAsInteger(u"BERICHT_VERSION"_s, b.BerichtVersion());
        Query().ParamAsString(u"NAME"_s, b.Name());
        Query().ParamAsString(u"BERICHTSOURCE"_s, b.BerichtSource());
    }
};

// The two procedure calls change nothing of the object that a save would have to write:
// they leave its state alone, so a pending change is not taken for saved.
// The procedure writes the report ids' rows: the run is a write, with its transaction's locks.
class TVisBericht_MakeBerichtAktiv : public TVisOwnedQryUpdate
{
public:
    // Tests the type and not the state, so a definition can be activated whatever its state. The
    // report id is not checked here; TBericht::MakeAktiv does that before it starts the group.
    bool AcceptVisitor() override { return qobject_cast<TBericht *>(Visited()) != nullptr; }
    void Init() override { SetSQL(SqlMakeBerichtAktiv); }
    void SetupParams() override { bindOID(Query(), Visited<TBericht>()); }
    void Final() override { }
};

class TVisBericht_ReadAktivBerichtOID : public TVisOwnedQrySelect
{
public:
    // Any state will do here too, because the template read calls this lookup for objects in
    // posEmpty, posPK or posClean. Only the OID is filled in.
    bool AcceptVisitor() override { return qobject_cast<TBericht *>(Visited()) != nullptr; }
    void Init() override { SetSQL(SqlReadAktivBerichtOID); }
    void SetupParams() override
    {
        Query().ParamAsInteger(u"BERICHT_RID"_s, Visited<TBericht>().BerichtRID());
    }
    void MapRowToObject() override { Visited<TBericht>().OID().AssignFromQuery(u"OID"_s, Query()); }
    void Final() override { }
};

class TVisBericht_ReadFullReplication : public TVisCustomFullReplication<TBericht>
{
public:
    void Init() override { SetSQL(SqlBerichtFullReplication); }

protected:
    // Goes beyond the normal read by also taking the template and the export option, so a
    // replicated row carries the whole definition.
    void MapRow(TBericht &row) override
    {
        mapBericht(Query(), row);
        row.SetBerichtSource(Query().FieldAsString(u"BERICHTSOURCE"_s));
        row.SetExportOption(Query().FieldAsString(u"EXPORTOPTION"_s));
    }
};

} // namespace

void RegisterBerichtVisitors()
{
    RegisterPerObjClass(&TBericht::staticMetaObject);
    RegisterReadVisitor<TBericht, TVisBericht_Read>();
    RegisterReadVisitor<TBerichtList, TVisBericht_ReadListByRID>();
    RegisterSaveVisitor<TBericht, TVisBericht_Create>();
    RegisterSaveVisitor<TBericht, TVisBericht_Update>();
    RegisterSaveVisitor<TBericht, TVisBericht_Delete>();
    // Group names are matched as text. MakeBerichtAktiv and ReadAktivBerichtOID have to stay
    // identical to the strings that TBericht passes to ExecuteVisitorGroup.
    RegisterVisitor<TVisBericht_ReadBerichtSource>(u"LoadBerichtBerichtSource"_s);
    RegisterVisitor<TVisBericht_UpdateBerichtSource>(u"SaveBerichtBerichtSource"_s);
    RegisterVisitor<TVisBericht_SystemUpdateStandardBericht>(u"SystemUpdateStandardBericht"_s);
    RegisterVisitor<TVisBericht_MakeBerichtAktiv>(u"MakeBerichtAktiv"_s);
    RegisterVisitor<TVisBericht_ReadAktivBerichtOID>(u"ReadAktivBerichtOID"_s);
    RegisterFullReplicationVisitor<TBericht, TVisBericht_ReadFullReplication>();
}
