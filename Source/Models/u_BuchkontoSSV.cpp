/*
 * Moves ledger accounts between table BUCHKONTO and TBuchkonto objects. The list read, the three
 * save visitors and the full replication share one function that maps a row to an object and one
 * that binds an object to the parameters. Registration ties each visitor to a group named after
 * the list or the item class, which is how Read and Save find it.
 */
#include "Models/u_BuchkontoSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlBuchkontoReadList = "select OID, MANDANT_OID, NAME, RDB$RECORD_VERSION from BUCHKONTO";
constexpr auto SqlBuchkontoCreate
    = "insert into BUCHKONTO (OID, MANDANT_OID, NAME) values (:OID, :MANDANT_OID, :NAME)";
constexpr auto SqlBuchkontoUpdate
    = "update BUCHKONTO set MANDANT_OID = :MANDANT_OID, NAME = :NAME where OID = :OID";
// The star is enough here because the mapping fetches its columns by name, not by position.
constexpr auto SqlBuchkontoFullReplication = "select * from BUCHKONTO";

void mapBuchkontoColumns(const TFbQuery &q, TBuchkonto &b)
{
    b.OID().AssignFromQuery(u"OID"_s, q);
    b.SetMandantOID(q.FieldAsString(u"MANDANT_OID"_s));
    b.SetName(q.FieldAsString(u"NAME"_s));
}

// Serves both insert and update, so a column added here needs its parameter in both statements.
void bindBuchkontoColumns(TFbQuery &q, const TBuchkonto &b)
{
    q.ParamAsString(u"OID"_s, b.OIDAsString());
    q.ParamAsString(u"MANDANT_OID"_s, b.MandantOID());
    q.ParamAsString(u"NAME"_s, b.Name());
}

class TVisBuchkonto_ReadList : public TVisOwnedQrySelect
{
public:
    // Takes the list only while it is in state posEmpty; one already read has to be cleared first.
    bool AcceptVisitor() override { return VisitedIs<TBuchkontoList>(posEmpty); }
    void Init() override { SetSQL(SqlBuchkontoReadList); }
    void MapRowToObject() override
    {
        auto *b = new TBuchkonto;
        mapBuchkontoColumns(Query(), *b);
        // Comes after the mapping, because the setters go through SetDirtyField and would
        // otherwise leave a freshly read account marked as changed.
        b->SetObjectState(posClean);
        Visited<TBuchkontoList>().Add(b);
    }
};

class TVisBuchkonto_Create : public TVisWriteOf<TBuchkonto>
{
public:
    TVisBuchkonto_Create()
        : TVisWriteOf(posCreate, SqlBuchkontoCreate, bindBuchkontoColumns)
    {
    }
};

class TVisBuchkonto_Update : public TVisWriteOf<TBuchkonto>
{
public:
    TVisBuchkonto_Update()
        : TVisWriteOf(posUpdate, SqlBuchkontoUpdate, bindBuchkontoColumns)
    {
    }
};

// Names the same table as TBuchkonto::CanDelete; the two have to stay in step.
class TVisBuchkonto_Delete : public TVisDeleteUnusedMaster<TBuchkonto>
{
public:
    TVisBuchkonto_Delete()
        : TVisDeleteUnusedMaster("BUCHKONTO")
    {
    }
};

class TVisBuchkonto_ReadFullReplication : public TVisFullReplicationOf<TBuchkonto>
{
public:
    void Init() override { SetSQL(SqlBuchkontoFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TBuchkonto &obj) override { mapBuchkontoColumns(query, obj); }
};

} // namespace

void RegisterBuchkontoVisitors()
{
    RegisterReadVisitor<TBuchkontoList, TVisBuchkonto_ReadList>();
    RegisterSaveVisitor<TBuchkonto, TVisBuchkonto_Create>();
    RegisterSaveVisitor<TBuchkonto, TVisBuchkonto_Update>();
    RegisterSaveVisitor<TBuchkonto, TVisBuchkonto_Delete>();
    RegisterFullReplicationVisitor<TBuchkonto, TVisBuchkonto_ReadFullReplication>();
    RegisterPerObjClass(&TBuchkonto::staticMetaObject);
    TdmDataBase::RegisterCachedList<TBuchkontoList>();
}
