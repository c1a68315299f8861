/*
 * Moves print alignments between the table DRUCKAUSRICHTUNG and their objects. The visitors set
 * their statement in Init; the writing ones bind an object's values, while the reading ones pass
 * every row through one mapping function, whether for a single object, a list or a full
 * replication. The classes are local to this unit, so they can be reached only through the
 * registration at the end.
 */
#include "Models/u_DruckausrichtungSSV.h"

#include "Models/u_DruckausrichtungBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// RDB$RECORD_VERSION is a Firebird pseudo-column, which has to be selected by name.
constexpr auto SqlDruckausrichtungRead
    = "select   OID,   NAME,   VERSATZ_OBEN,   VERSATZ_LINKS, RDB$RECORD_VERSION from   "
      "DRUCKAUSRICHTUNG where   OID = :OID";
constexpr auto SqlDruckausrichtungReadList
    = "select   OID,   NAME,   VERSATZ_OBEN,   VERSATZ_LINKS, RDB$RECORD_VERSION from   DRUCKAUSRICHTUNG";
constexpr auto SqlDruckausrichtungCreate
    = "insert into DRUCKAUSRICHTUNG (OID, NAME, VERSATZ_OBEN, VERSATZ_LINKS) "
      "values (:OID, :NAME, :VERSATZ_OBEN, :VERSATZ_LINKS)";
constexpr auto SqlDruckausrichtungUpdate
    = "update DRUCKAUSRICHTUNG set NAME = :NAME, VERSATZ_OBEN = :VERSATZ_OBEN, "
      "VERSATZ_LINKS = :VERSATZ_LINKS where OID = :OID";
// The asterisk covers the table's own columns only, not the pseudo-column RDB$RECORD_VERSION.
constexpr auto SqlDruckausrichtungFullReplication = "select * from DRUCKAUSRICHTUNG";

// Reads by column name, so the order of columns does not matter, but each statement feeding it
// must deliver these four names.
void mapDruckausrichtung(const TFbQuery &q, TDruckausrichtung &d)
{
    d.OID().AssignFromQuery(u"OID"_s, q);
    d.SetName(q.FieldAsString(u"NAME"_s));
    d.SetVersatzOben(q.FieldAsFloat(u"VERSATZ_OBEN"_s));
    d.SetVersatzLinks(q.FieldAsFloat(u"VERSATZ_LINKS"_s));
    // Comes last because the setters go through SetDirtyField; whatever state they leave, the
    // loaded object ends as posClean.
    d.SetObjectState(posClean);
}

class TVisDruckausrichtung_Read : public TVisOwnedQrySelect
{
public:
    // The object must be posEmpty and already carry the OID of the row to load.
    bool AcceptVisitor() override { return VisitedIs<TDruckausrichtung>(posEmpty); }
    void Init() override { SetSQL(SqlDruckausrichtungRead); }
    void SetupParams() override
    {
        Query().ParamAsString(u"OID"_s, Visited<TDruckausrichtung>().OIDAsString());
    }
    void MapRowToObject() override { mapDruckausrichtung(Query(), Visited<TDruckausrichtung>()); }
};

class TVisDruckausrichtung_ReadList : public TVisCustomReadList<TDruckausrichtungList, TDruckausrichtung>
{
public:
    void Init() override { SetSQL(SqlDruckausrichtungReadList); }

protected:
    void MapRow(TDruckausrichtung &item) override { mapDruckausrichtung(Query(), item); }
};

// Insert and update use the same four parameter names, so one binding serves both. A new column
// has to be added to both statements, to this binding, to the mapping and to the two selects that
// list their columns.
class TVisDruckausrichtung_Write : public TVisOwnedQryUpdate
{
public:
    void SetupParams() override
    {
        const auto &d = Visited<TDruckausrichtung>();
        Query().ParamAsString(u"OID"_s, d.OIDAsString());
        Query().ParamAsString(u"NAME"_s, d.Name());
        Query().ParamAsFloat(u"VERSATZ_OBEN"_s, d.VersatzOben());
        Query().ParamAsFloat(u"VERSATZ_LINKS"_s, d.VersatzLinks());
    }
};

class TVisDruckausrichtung_Create : public TVisDruckausrichtung_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TDruckausrichtung>(posCreate); }
    void Init() override { SetSQL(SqlDruckausrichtungCreate); }
};

class TVisDruckausrichtung_Update : public TVisDruckausrichtung_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TDruckausrichtung>(posUpdate); }
    void Init() override { SetSQL(SqlDruckausrichtungUpdate); }
};

// Names the same table as TDruckausrichtung::CanDelete, so that both work on the same master.
class TVisDruckausrichtung_Delete : public TVisDeleteUnusedMaster<TDruckausrichtung>
{
public:
    TVisDruckausrichtung_Delete()
        : TVisDeleteUnusedMaster("DRUCKAUSRICHTUNG")
    {
    }
};

class TVisDruckausrichtung_ReadFullReplication : public TVisCustomFullReplication<TDruckausrichtung>
{
public:
    void Init() override { SetSQL(SqlDruckausrichtungFullReplication); }

protected:
    void MapRow(TDruckausrichtung &row) override { mapDruckausrichtung(Query(), row); }
};

} // namespace

void RegisterDruckausrichtungVisitors()
{
    RegisterPerObjClass(&TDruckausrichtung::staticMetaObject);
    RegisterReadVisitor<TDruckausrichtung, TVisDruckausrichtung_Read>();
    RegisterReadVisitor<TDruckausrichtungList, TVisDruckausrichtung_ReadList>();
    // Create and update are registered for the same class; the state posCreate or posUpdate of the
    // object picks the statement.
    RegisterSaveVisitor<TDruckausrichtung, TVisDruckausrichtung_Create>();
    RegisterSaveVisitor<TDruckausrichtung, TVisDruckausrichtung_Update>();
    RegisterSaveVisitor<TDruckausrichtung, TVisDruckausrichtung_Delete>();
    RegisterFullReplicationVisitor<TDruckausrichtung, TVisDruckausrichtung_ReadFullReplication>();
}
