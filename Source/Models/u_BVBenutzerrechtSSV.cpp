/*
 * Loads and saves rights profiles in the table BENUTZERRECHT through visitor classes that the
 * function at the end registers. A visitor sets its SQL in Init, then binds values from the
 * visited profile or maps a row with mapBenutzerrecht. Besides the list, save and replication
 * visitors there is one that fills a single profile by its OID. The rights stream passes through
 * as plain text and is not decoded here.
 */
#include "Models/u_BVBenutzerrechtSSV.h"

#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The administrator profile has no row, so a list read this way does not contain it.
constexpr auto SqlBenutzerrechtReadList
    = "select OID, NAME, BEMERKUNG, RECHTESTREAM, RDB$RECORD_VERSION from BENUTZERRECHT";
constexpr auto SqlReadRecht
    = "select OID, NAME, BEMERKUNG, RECHTESTREAM, RDB$RECORD_VERSION from BENUTZERRECHT where OID = :OID";
// Shares its four parameter names with the update; a new column needs both statements, the mapping
// and SetupParams.
constexpr auto SqlBenutzerrechtCreate
    = "insert into BENUTZERRECHT (OID, NAME, BEMERKUNG, RECHTESTREAM) values (:OID, "
      ":NAME, :BEMERKUNG, :RECHTESTREAM)";
constexpr auto SqlBenutzerrechtUpdate
    = "update BENUTZERRECHT set NAME = :NAME, BEMERKUNG = :BEMERKUNG, RECHTESTREAM = "
      ":RECHTESTREAM where OID = :OID";
constexpr auto SqlBenutzerrechtDelete = "delete from BENUTZERRECHT where   OID = :OID";
// Has to deliver the four columns that mapBenutzerrecht asks for by name.
constexpr auto SqlBenutzerrechtFullReplication = "select * from BENUTZERRECHT";

void mapBenutzerrecht(const TFbQuery &q, TBenutzerrecht &r)
{
    r.OID().AssignFromQuery(u"OID"_s, q);
    r.SetName(q.FieldAsString(u"NAME"_s));
    r.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    r.SetRechteStream(q.FieldAsString(u"RECHTESTREAM"_s));
    // Has to follow the setters, which go through SetDirtyField and could otherwise leave a
    // freshly read profile marked as changed.
    r.SetObjectState(posClean);
}

class TVisBenutzerrecht_ReadList : public TVisCustomReadList<TBenutzerrechtList, TBenutzerrecht>
{
public:
    void Init() override { SetSQL(SqlBenutzerrechtReadList); }

protected:
    void MapRow(TBenutzerrecht &item) override { mapBenutzerrecht(Query(), item); }
};

// One profile by its OID, for the login; no row leaves it empty (no rights).
class TVisBenutzerrecht_ReadRecht : public TVisOwnedQrySelect
{
public:
    // The caller passes a profile that has its OID but is still posEmpty. The mapping sets
    // posClean, so a profile already filled is not read again.
    bool AcceptVisitor() override { return VisitedIs<TBenutzerrecht>(posEmpty); }
    void Init() override { SetSQL(SqlReadRecht); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TBenutzerrecht>().OIDAsString()); }
    // Fills the visited object itself instead of adding an item to a list.
    void MapRowToObject() override { mapBenutzerrecht(Query(), Visited<TBenutzerrecht>()); }
};

// Binds the parameters for both insert and update; the derived classes add only the state they
// accept and their SQL.
class TVisBenutzerrecht_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &r = Visited<TBenutzerrecht>();
        Query().ParamAsString(u"OID"_s, r.OIDAsString());
        Query().ParamAsString(u"NAME"_s, r.Name());
        Query().ParamAsString(u"BEMERKUNG"_s, r.Bemerkung());
        Query().ParamAsString(u"RECHTESTREAM"_s, r.RechteStream());
    }
};

class TVisBenutzerrecht_Create : public TVisBenutzerrecht_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBenutzerrecht>(posCreate); }
    void Init() override { SetSQL(SqlBenutzerrechtCreate); }
};

class TVisBenutzerrecht_Update : public TVisBenutzerrecht_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBenutzerrecht>(posUpdate); }
    void Init() override { SetSQL(SqlBenutzerrechtUpdate); }
};

class TVisBenutzerrecht_Delete : public TVisDeleteByOID<TBenutzerrecht>
{
public:
    void Init() override { SetSQL(SqlBenutzerrechtDelete); }
};

class TVisBenutzerrecht_ReadFullReplication : public TVisCustomFullReplication<TBenutzerrecht>
{
public:
    void Init() override { SetSQL(SqlBenutzerrechtFullReplication); }

protected:
    void MapRow(TBenutzerrecht &row) override { mapBenutzerrecht(Query(), row); }
};

} // namespace

void RegisterBVBenutzerrechtVisitors()
{
    RegisterPerObjClass(&TBenutzerrecht::staticMetaObject);
    RegisterReadVisitor<TBenutzerrechtList, TVisBenutzerrecht_ReadList>();
    RegisterSaveVisitor<TBenutzerrecht, TVisBenutzerrecht_Create>();
    RegisterSaveVisitor<TBenutzerrecht, TVisBenutzerrecht_Update>();
    RegisterSaveVisitor<TBenutzerrecht, TVisBenutzerrecht_Delete>();
    // Registered under a group name of its own, so this read runs only when READ_RECHT is asked
    // for.
    RegisterVisitor<TVisBenutzerrecht_ReadRecht>(u"READ_RECHT"_s);
    RegisterFullReplicationVisitor<TBenutzerrecht, TVisBenutzerrecht_ReadFullReplication>();
}
