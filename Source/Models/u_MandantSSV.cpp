#include "Models/u_MandantSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_FullReplicationVisitor.h"
#include "Models/u_MandantBOM.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlReadList = "select OID, NAME from MANDANT";
constexpr auto SqlCreate = "insert into MANDANT (OID, NAME) values (:OID, :NAME)";
constexpr auto SqlUpdate = "update MANDANT set NAME = :NAME where OID = :OID";
constexpr auto SqlDelete = "delete from MANDANT where OID = :OID";
constexpr auto SqlFullReplication = "select * from MANDANT";

void mapColumns(const TFbQuery &q, TMandant &m)
{
    m.OID().SetAsVariant(q.FieldAsString(u"OID"_s));
    m.SetName(q.FieldAsString(u"NAME"_s));
}

void bindColumns(TFbQuery &q, const TMandant &m)
{
    q.ParamAsString(u"OID"_s, m.OIDAsString());
    q.ParamAsString(u"NAME"_s, m.Name());
}

class TVisMandant_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TMandantList>(posEmpty); }
    void Init() override { SetSQL(SqlReadList); }
    void MapRowToObject() override
    {
        auto *m = new TMandant;
        mapColumns(Query(), *m);
        m->SetObjectState(posClean);
        Visited<TMandantList>().Add(m);
    }
};

class TVisMandant_Create : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TMandant>(posCreate); }
    void Init() override { SetSQL(SqlCreate); }
    void SetupParams() override { bindColumns(Query(), Visited<TMandant>()); }
};

class TVisMandant_Update : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TMandant>(posUpdate); }
    void Init() override { SetSQL(SqlUpdate); }
    void SetupParams() override { bindColumns(Query(), Visited<TMandant>()); }
};

class TVisMandant_Delete : public TVisOwnedQryUpdate
{
public:
    bool AcceptVisitor() override { return VisitedIs<TMandant>(posDelete); }
    void Init() override { SetSQL(SqlDelete); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TMandant>().OIDAsString()); }
};

class TVisMandant_ReadFullReplication : public TVisFullReplication
{
public:
    void Init() override { SetSQL(SqlFullReplication); }
    void MapRowToObject() override
    {
        TMandant m;
        mapColumns(Query(), m);
        WriteRecord(m);
    }
};

} // namespace

void RegisterMandantVisitors()
{
    RegisterReadVisitor<TMandantList, TVisMandant_ReadList>();
    RegisterSaveVisitor<TMandant, TVisMandant_Create>();
    RegisterSaveVisitor<TMandant, TVisMandant_Update>();
    RegisterSaveVisitor<TMandant, TVisMandant_Delete>();
    RegisterFullReplicationVisitor<TMandant, TVisMandant_ReadFullReplication>();
    RegisterPerObjClass(&TMandant::staticMetaObject);
    TdmDataBase::RegisterCachedList<TMandantList>();
}
