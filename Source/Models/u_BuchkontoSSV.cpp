#include "Models/u_BuchkontoSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_FullReplicationVisitor.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlReadList = "select OID, MANDANT_OID, NAME from BUCHKONTO";
constexpr auto SqlCreate
    = "insert into BUCHKONTO (OID, MANDANT_OID, NAME) values (:OID, :MANDANT_OID, :NAME)";
constexpr auto SqlUpdate = "update BUCHKONTO set MANDANT_OID = :MANDANT_OID, NAME = :NAME where OID = :OID";
constexpr auto SqlDelete = "delete from BUCHKONTO where OID = :OID";
constexpr auto SqlFullReplication = "select * from BUCHKONTO";

void mapColumns(const TFbQuery &q, TBuchkonto &b)
{
    b.OID().SetAsVariant(q.FieldAsString(u"OID"_s));
    b.SetMandantOID(q.FieldAsString(u"MANDANT_OID"_s));
    b.SetName(q.FieldAsString(u"NAME"_s));
}

void bindColumns(TFbQuery &q, const TBuchkonto &b)
{
    q.ParamAsString(u"OID"_s, b.OIDAsString());
    q.ParamAsString(u"MANDANT_OID"_s, b.MandantOID());
    q.ParamAsString(u"NAME"_s, b.Name());
}

class TVisBuchkonto_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBuchkontoList>(posEmpty); }
    void Init() override { SetSQL(SqlReadList); }
    void MapRowToObject() override
    {
        auto *b = new TBuchkonto;
        mapColumns(Query(), *b);
        b->SetObjectState(posClean);
        Visited<TBuchkontoList>().Add(b);
    }
};

class TVisBuchkonto_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBuchkonto>(posCreate); }
    void Init() override { SetSQL(SqlCreate); }
    void SetupParams() override { bindColumns(Query(), Visited<TBuchkonto>()); }
};

class TVisBuchkonto_Update : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBuchkonto>(posUpdate); }
    void Init() override { SetSQL(SqlUpdate); }
    void SetupParams() override { bindColumns(Query(), Visited<TBuchkonto>()); }
};

class TVisBuchkonto_Delete : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TBuchkonto>(posDelete); }
    void Init() override { SetSQL(SqlDelete); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TBuchkonto>().OIDAsString()); }
};

class TVisBuchkonto_ReadFullReplication : public TVisFullReplication
{
public:
    void Init() override { SetSQL(SqlFullReplication); }
    void MapRowToObject() override
    {
        TBuchkonto b;
        mapColumns(Query(), b);
        WriteRecord(b);
    }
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
