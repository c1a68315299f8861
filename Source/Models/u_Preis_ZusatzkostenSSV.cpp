/*
 * Loads, saves, deletes and replicates the extra costs of the table PREIS_ZUSATZKOSTEN. Two free
 * functions hold the column knowledge: one maps a row to an object for both readers, the other
 * binds an object to the parameters for insert and update. The visitor classes add little more
 * than the SQL and the object state they serve, and RegisterZusatzkostenVisitors connects them to
 * the list and item classes.
 */
#include "Models/u_Preis_ZusatzkostenSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlZusatzkostenReadList
    = "select OID, BUCHTEXT, BETRAG, STEUERSATZ, RDB$RECORD_VERSION from PREIS_ZUSATZKOSTEN";
constexpr auto SqlZusatzkostenCreate = "insert into PREIS_ZUSATZKOSTEN (OID, BUCHTEXT, BETRAG, STEUERSATZ) "
                                       "values (:OID, :BUCHTEXT, :BETRAG, :STEUERSATZ)";
constexpr auto SqlZusatzkostenUpdate
    = "update PREIS_ZUSATZKOSTEN set BUCHTEXT = :BUCHTEXT, BETRAG = :BETRAG, "
      "STEUERSATZ = :STEUERSATZ where OID = :OID";
constexpr auto SqlZusatzkostenDelete = "delete from PREIS_ZUSATZKOSTEN where OID = :OID";
constexpr auto SqlZusatzkostenFullReplication = "select * from PREIS_ZUSATZKOSTEN";

// Leaves the object state to the caller. The setters for text, amount and rate go through
// SetDirtyField, so a caller that wants a clean object must set the state afterwards.
void mapZusatzkostenColumns(const TFbQuery &q, TZusatzkosten &z)
{
    z.OID().AssignFromQuery(u"OID"_s, q);
    z.SetBuchtext(q.FieldAsString(u"BUCHTEXT"_s));
    z.SetBetrag(q.FieldAsCurrency(u"BETRAG"_s));
    z.SetSteuersatz(q.FieldAsFloat(u"STEUERSATZ"_s));
}

// Serves insert and update alike, since both statements name the same four parameters; OID is a
// new value in the first and the search key in the second.
void bindZusatzkostenColumns(TFbQuery &q, const TZusatzkosten &z)
{
    q.ParamAsString(u"OID"_s, z.OIDAsString());
    q.ParamAsString(u"BUCHTEXT"_s, z.Buchtext());
    q.ParamAsCurrency(u"BETRAG"_s, z.Betrag());
    q.ParamAsFloat(u"STEUERSATZ"_s, z.Steuersatz());
}

class TVisZusatzkosten_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TZusatzkostenList>(posEmpty); }
    void Init() override { SetSQL(SqlZusatzkostenReadList); }
    void MapRowToObject() override
    {
        auto *z = new TZusatzkosten;
        mapZusatzkostenColumns(Query(), *z);
        // Must follow the mapping, whose setters run through SetDirtyField; the freshly read item
        // then counts as unchanged.
        z->SetObjectState(posClean);
        Visited<TZusatzkostenList>().Add(z);
    }
};

// Passes state, SQL and binding function to the template, so no method needs overriding here.
class TVisZusatzkosten_Create : public TVisWriteOf<TZusatzkosten>
{
public:
    TVisZusatzkosten_Create()
        : TVisWriteOf(posCreate, SqlZusatzkostenCreate, bindZusatzkostenColumns)
    {
    }
};

class TVisZusatzkosten_Update : public TVisWriteOf<TZusatzkosten>
{
public:
    TVisZusatzkosten_Update()
        : TVisWriteOf(posUpdate, SqlZusatzkostenUpdate, bindZusatzkostenColumns)
    {
    }
};

class TVisZusatzkosten_Delete : public TVisDeleteByOID<TZusatzkosten>
{
public:
    void Init() override { SetSQL(SqlZusatzkostenDelete); }
};

class TVisZusatzkosten_ReadFullReplication : public TVisFullReplicationOf<TZusatzkosten>
{
public:
    void Init() override { SetSQL(SqlZusatzkostenFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TZusatzkosten &obj) override { mapZusatzkostenColumns(query, obj); }
};

} // namespace

void RegisterZusatzkostenVisitors()
{
    RegisterReadVisitor<TZusatzkostenList, TVisZusatzkosten_ReadList>();
    RegisterSaveVisitor<TZusatzkosten, TVisZusatzkosten_Create>();
    RegisterSaveVisitor<TZusatzkosten, TVisZusatzkosten_Update>();
    RegisterSaveVisitor<TZusatzkosten, TVisZusatzkosten_Delete>();
    RegisterFullReplicationVisitor<TZusatzkosten, TVisZusatzkosten_ReadFullReplication>();
    RegisterPerObjClass(&TZusatzkosten::staticMetaObject);
    TdmDataBase::RegisterCachedList<TZusatzkostenList>();
}
