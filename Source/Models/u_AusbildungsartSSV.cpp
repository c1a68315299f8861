/*
 * Loads, inserts, updates, deletes and replicates training types through visitors on the table
 * AUSBILDUNGSART. AcceptVisitor picks objects by class and state, Init sets the statement,
 * SetupParams binds the values and the row methods fill an object from the current record. List
 * read and full replication go through one mapping function, and the update inherits the insert's
 * binding. A new column therefore needs a place in the select, the insert, the update, the mapping
 * and the binding.
 */
#include "Models/u_AusbildungsartSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// RDB$RECORD_VERSION is named because Firebird leaves this pseudo-column out of select *. There is
// no order by, so the rows come in no guaranteed order.
constexpr auto SqlAusbildungsartReadList
    = "select OID, AKTIV, NAME, MINDESTALTER, PRAXISVORLAUF, THEORIEVORLAUF, VORGABEN_AKTIV, "
      "AUSBILDUNGSVERTRAG_OID, ZUSATZVERTRAG1_OID, ZUSATZVERTRAG2_OID, BEMERKUNG, POSINDEX "
      ", RDB$RECORD_VERSION from AUSBILDUNGSART";
constexpr auto SqlAusbildungsartCreate
    = "insert into AUSBILDUNGSART (OID, AKTIV, NAME, MINDESTALTER, PRAXISVORLAUF, THEORIEVORLAUF, "
      "VORGABEN_AKTIV, AUSBILDUNGSVERTRAG_OID, ZUSATZVERTRAG1_OID, ZUSATZVERTRAG2_OID, BEMERKUNG, POSINDEX) "
      "values (:OID, :AKTIV, :NAME, :MINDESTALTER, :PRAXISVORLAUF, :THEORIEVORLAUF, :VORGABEN_AKTIV, "
      ":AUSBILDUNGSVERTRAG_OID, :ZUSATZVERTRAG1_OID, :ZUSATZVERTRAG2_OID, :BEMERKUNG, :POSINDEX)";
// Uses the same parameter names as the insert, OID included, because one SetupParams serves both
// statements.
constexpr auto SqlAusbildungsartUpdate
    = "update AUSBILDUNGSART set AKTIV = :AKTIV, NAME = :NAME, MINDESTALTER = :MINDESTALTER, "
      "PRAXISVORLAUF = :PRAXISVORLAUF, THEORIEVORLAUF = :THEORIEVORLAUF, VORGABEN_AKTIV = :VORGABEN_AKTIV, "
      "AUSBILDUNGSVERTRAG_OID = :AUSBILDUNGSVERTRAG_OID, ZUSATZVERTRAG1_OID = :ZUSATZVERTRAG1_OID, "
      "ZUSATZVERTRAG2_OID = :ZUSATZVERTRAG2_OID, BEMERKUNG = :BEMERKUNG, POSINDEX = :POSINDEX "
      "where OID = :OID";
constexpr auto SqlAusbildungsartDelete = "delete from AUSBILDUNGSART where OID = :OID";
constexpr auto SqlAusbildungsartReadFullReplication = "select * from AUSBILDUNGSART";

// The twelve columns into a type; the view flags stay as the constructor set them.
void mapAusbildungsartRow(const TFbQuery &q, TAusbildungsart &a)
{
    a.OID().AssignFromQuery(u"OID"_s, q);
    a.SetAktiv(q.FieldAsBoolean(u"AKTIV"_s));
    a.SetName(q.FieldAsString(u"NAME"_s));
    a.SetMindestalter(static_cast<int>(q.FieldAsInteger(u"MINDESTALTER"_s)));
    a.SetPraxisvorlauf(static_cast<int>(q.FieldAsInteger(u"PRAXISVORLAUF"_s)));
    a.SetTheorievorlauf(static_cast<int>(q.FieldAsInteger(u"THEORIEVORLAUF"_s)));
    a.SetVorgabenAktiv(q.FieldAsBoolean(u"VORGABEN_AKTIV"_s));
    a.SetAusbildungsvertragOID(q.FieldAsString(u"AUSBILDUNGSVERTRAG_OID"_s));
    a.SetZusatzvertrag1OID(q.FieldAsString(u"ZUSATZVERTRAG1_OID"_s));
    a.SetZusatzvertrag2OID(q.FieldAsString(u"ZUSATZVERTRAG2_OID"_s));
    a.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    a.SetPosIndex(static_cast<int>(q.FieldAsInteger(u"POSINDEX"_s)));
    // Has to come last: the setters above can mark the object dirty, and without this reset a
    // freshly read type could be taken for a changed one and written back.
    a.SetObjectState(posClean);
}

class TVisAusbildungsart_ReadList : public TVisOwnedQrySelect
{
public:
    // Accepts a list only in state posEmpty; a list in another state is left alone instead of
    // having the rows appended again.
    bool AcceptVisitor() override { return VisitedIs<TAusbildungsartList>(posEmpty); }
    void Init() override { SetSQL(SqlAusbildungsartReadList); }
    void MapRowToObject() override
    {
        // Created without a QObject owner; Add then hands it to the visited list.
        auto *a = new TAusbildungsart;
        mapAusbildungsartRow(Query(), *a);
        Visited<TAusbildungsartList>().Add(a);
    }
};

class TVisAusbildungsart_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildungsart>(posCreate); }
    void Init() override { SetSQL(SqlAusbildungsartCreate); }
    // Binds twelve values by name; the view flags are left out because the table has no column for
    // them.
    void SetupParams() override
    {
        const auto &a = Visited<TAusbildungsart>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, a.OIDAsString());
        q.ParamAsBoolTF(u"AKTIV"_s, a.Aktiv());
        q.ParamAsString(u"NAME"_s, a.Name());
        q.ParamAsInteger(u"MINDESTALTER"_s, a.Mindestalter());
        q.ParamAsInteger(u"PRAXISVORLAUF"_s, a.Praxisvorlauf());
        q.ParamAsInteger(u"THEORIEVORLAUF"_s, a.Theorievorlauf());
        q.ParamAsBoolTF(u"VORGABEN_AKTIV"_s, a.VorgabenAktiv());
        q.ParamAsString(u"AUSBILDUNGSVERTRAG_OID"_s, a.AusbildungsvertragOID());
        q.ParamAsString(u"ZUSATZVERTRAG1_OID"_s, a.Zusatzvertrag1OID());
        q.ParamAsString(u"ZUSATZVERTRAG2_OID"_s, a.Zusatzvertrag2OID());
        q.ParamAsString(u"BEMERKUNG"_s, a.Bemerkung());
        q.ParamAsInteger(u"POSINDEX"_s, a.PosIndex());
    }
};

class TVisAusbildungsart_Update : public TVisAusbildungsart_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TAusbildungsart>(posUpdate); }
    void Init() override { SetSQL(SqlAusbildungsartUpdate); }
};

class TVisAusbildungsart_Delete : public TVisDeleteUnusedMaster<TAusbildungsart>
{
public:
    // Only the table name and a German phrase are supplied here; the state check and the statement
    // come from the template.
    TVisAusbildungsart_Delete()
        : TVisDeleteUnusedMaster("AUSBILDUNGSART", u"der Ausbildungsart")
    {
    }
};

class TVisAusbildungsart_ReadFullReplication : public TVisFullReplicationOf<TAusbildungsart>
{
public:
    // The statement may return columns the mapping does not know; they are ignored, since fields
    // are looked up by name.
    void Init() override { SetSQL(SqlAusbildungsartReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TAusbildungsart &obj) override { mapAusbildungsartRow(query, obj); }
};

} // namespace

void RegisterAusbildungsartVisitors()
{
    // The read visitor is tied to the list class, the save and replication visitors to the single
    // training type.
    RegisterReadVisitor<TAusbildungsartList, TVisAusbildungsart_ReadList>();
    RegisterSaveVisitor<TAusbildungsart, TVisAusbildungsart_Create>();
    RegisterSaveVisitor<TAusbildungsart, TVisAusbildungsart_Update>();
    RegisterSaveVisitor<TAusbildungsart, TVisAusbildungsart_Delete>();
    RegisterFullReplicationVisitor<TAusbildungsart, TVisAusbildungsart_ReadFullReplication>();
    RegisterPerObjClass(&TAusbildungsart::staticMetaObject);
    TdmDataBase::RegisterCachedList<TAusbildungsartList>();
}
