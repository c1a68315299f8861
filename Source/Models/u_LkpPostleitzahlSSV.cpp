/*
 * Moves postcode entries between the table LKP_POSTLEITZAHL and their objects. A list read creates
 * one object per row, while inserts and updates write one object's fields back and deletes go by
 * OID. Both read paths share one column mapper and both write paths one binder, so a new column
 * needs the mapper, the binder and the SQL texts changed together. The visitors are local to this
 * unit and become usable through the registration function at the end.
 */
#include "Models/u_LkpPostleitzahlSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlLkpPostleitzahlReadList = "select OID, PLZ, ORT, RDB$RECORD_VERSION from LKP_POSTLEITZAHL";
constexpr auto SqlLkpPostleitzahlCreate
    = "insert into LKP_POSTLEITZAHL (OID, PLZ, ORT) values (:OID, :PLZ, :ORT)";
constexpr auto SqlLkpPostleitzahlUpdate
    = "update LKP_POSTLEITZAHL set PLZ = :PLZ, ORT = :ORT where OID = :OID";
constexpr auto SqlLkpPostleitzahlDelete = "delete from LKP_POSTLEITZAHL where OID = :OID";
constexpr auto SqlLkpPostleitzahlFullReplication = "select * from LKP_POSTLEITZAHL";

void mapLkpPostleitzahlColumns(const TFbQuery &q, TLkpPostleitzahl &p)
{
    p.OID().AssignFromQuery(u"OID"_s, q);
    p.SetPLZ(q.FieldAsString(u"PLZ"_s));
    p.SetOrt(q.FieldAsString(u"ORT"_s));
}

// Parameters are bound by name, so one binder serves both statements although OID comes first in
// the insert and last in the update.
void bindLkpPostleitzahlColumns(TFbQuery &q, const TLkpPostleitzahl &p)
{
    q.ParamAsString(u"OID"_s, p.OIDAsString());
    q.ParamAsString(u"PLZ"_s, p.PLZ());
    q.ParamAsString(u"ORT"_s, p.Ort());
}

class TVisLkpPostleitzahl_ReadList : public TVisOwnedQrySelect
{
public:
    // Asks for a list in state posEmpty, so that a list already read does not get its rows twice.
    bool AcceptVisitor() override { return VisitedIs<TLkpPostleitzahlList>(posEmpty); }
    void Init() override { SetSQL(SqlLkpPostleitzahlReadList); }
    void MapRowToObject() override
    {
        auto *p = new TLkpPostleitzahl;
        mapLkpPostleitzahlColumns(Query(), *p);
        // Must follow the mapping: the setters go through SetDirtyField, and a row just read has
        // nothing to save.
        p->SetObjectState(posClean);
        Visited<TLkpPostleitzahlList>().Add(p);
    }
};

class TVisLkpPostleitzahl_Create : public TVisWriteOf<TLkpPostleitzahl>
{
public:
    TVisLkpPostleitzahl_Create()
        : TVisWriteOf(posCreate, SqlLkpPostleitzahlCreate, bindLkpPostleitzahlColumns)
    {
    }
};

class TVisLkpPostleitzahl_Update : public TVisWriteOf<TLkpPostleitzahl>
{
public:
    TVisLkpPostleitzahl_Update()
        : TVisWriteOf(posUpdate, SqlLkpPostleitzahlUpdate, bindLkpPostleitzahlColumns)
    {
    }
};

class TVisLkpPostleitzahl_Delete : public TVisDeleteByOID<TLkpPostleitzahl>
{
public:
    void Init() override { SetSQL(SqlLkpPostleitzahlDelete); }
};

class TVisLkpPostleitzahl_ReadFullReplication : public TVisFullReplicationOf<TLkpPostleitzahl>
{
public:
    void Init() override { SetSQL(SqlLkpPostleitzahlFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TLkpPostleitzahl &obj) override
    {
        // Sets no object state here, unlike the list read.
        mapLkpPostleitzahlColumns(query, obj);
    }
};

} // namespace

void RegisterLkpPostleitzahlVisitors()
{
    RegisterReadVisitor<TLkpPostleitzahlList, TVisLkpPostleitzahl_ReadList>();
    // The three save visitors share one class; create and update are told apart by posCreate and
    // posUpdate.
    RegisterSaveVisitor<TLkpPostleitzahl, TVisLkpPostleitzahl_Create>();
    RegisterSaveVisitor<TLkpPostleitzahl, TVisLkpPostleitzahl_Update>();
    RegisterSaveVisitor<TLkpPostleitzahl, TVisLkpPostleitzahl_Delete>();
    RegisterFullReplicationVisitor<TLkpPostleitzahl, TVisLkpPostleitzahl_ReadFullReplication>();
    RegisterPerObjClass(&TLkpPostleitzahl::staticMetaObject);
    RegisterPerObjClass(&TLkpPostleitzahlList::staticMetaObject);
    TdmDataBase::RegisterCachedList<TLkpPostleitzahlList>(TCachedListGroup::DynamicLookup);
}
