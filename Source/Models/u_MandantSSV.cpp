/*
 * Reads and writes clients in the table MANDANT, with a visitor for each kind of access. Two
 * column functions are shared between them: one fills a TMandant from a row, for the list read and
 * the full replication, the other binds the parameters of insert and update.
 * RegisterMandantVisitors ties the visitors to their classes, so it has to run before clients are
 * read or saved through them.
 */
#include "Models/u_MandantSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlMandantReadList = "select OID, NAME, RDB$RECORD_VERSION from MANDANT";
constexpr auto SqlMandantCreate = "insert into MANDANT (OID, NAME) values (:OID, :NAME)";
constexpr auto SqlMandantUpdate = "update MANDANT set NAME = :NAME where OID = :OID";
// Columns are picked by name when mapped, so their order in the table does not matter.
constexpr auto SqlMandantFullReplication = "select * from MANDANT";

void mapMandantColumns(const TFbQuery &q, TMandant &m)
{
    m.OID().AssignFromQuery(u"OID"_s, q);
    m.SetName(q.FieldAsString(u"NAME"_s));
}

// Insert and update name the same two parameters, :OID and :NAME. A column added to the statements
// has to be bound here as well.
void bindMandantColumns(TFbQuery &q, const TMandant &m)
{
    q.ParamAsString(u"OID"_s, m.OIDAsString());
    q.ParamAsString(u"NAME"_s, m.Name());
}

class TVisMandant_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TMandantList>(posEmpty); }
    void Init() override { SetSQL(SqlMandantReadList); }
    void MapRowToObject() override
    {
        auto *m = new TMandant;
        mapMandantColumns(Query(), *m);
        // Set after the mapping, because SetName goes through SetDirtyField; a client just read
        // has to end up clean whatever state the setter left.
        m->SetObjectState(posClean);
        Visited<TMandantList>().Add(m);
    }
};

class TVisMandant_Create : public TVisWriteOf<TMandant>
{
public:
    TVisMandant_Create()
        : TVisWriteOf(posCreate, SqlMandantCreate, bindMandantColumns)
    {
    }
};

class TVisMandant_Update : public TVisWriteOf<TMandant>
{
public:
    TVisMandant_Update()
        : TVisWriteOf(posUpdate, SqlMandantUpdate, bindMandantColumns)
    {
    }
};

class TVisMandant_Delete : public TVisDeleteUnusedMaster<TMandant>
{
public:
    TVisMandant_Delete()
        : TVisDeleteUnusedMaster("MANDANT")
    {
    }
};

class TVisMandant_ReadFullReplication : public TVisFullReplicationOf<TMandant>
{
public:
    void Init() override { SetSQL(SqlMandantFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TMandant &obj) override { mapMandantColumns(query, obj); }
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
