/*
 * Reads, saves, deletes and exports theory topics through SQL visitors. The reads and the export
 * share one column mapping, the insert and the update one parameter binding. The list read joins
 * two sources: while rows arrive it takes the curriculum options out of their special row, and
 * after the last row it adds the matching curriculum topics and sorts the whole list.
 */
#include "Models/u_TheoriethemaSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlTheoriethemaRead
    = "select OID, THEMA, KLASSEN, IDXNUMMER, BEMERKUNG, RDB$RECORD_VERSION from "
      "THEORIETHEMA where OID = :OID";
constexpr auto SqlTheoriethemaReadList
    = "select OID, THEMA, KLASSEN, IDXNUMMER, BEMERKUNG, RDB$RECORD_VERSION from THEORIETHEMA order by THEMA";
constexpr auto SqlTheoriethemaCreate = "insert into THEORIETHEMA (OID, THEMA, KLASSEN, IDXNUMMER, BEMERKUNG) "
                                       "values (:OID, :THEMA, :KLASSEN, :IDXNUMMER, :BEMERKUNG)";
constexpr auto SqlTheoriethemaUpdate = "update THEORIETHEMA set THEMA = :THEMA, KLASSEN = :KLASSEN, "
                                       "IDXNUMMER = :IDXNUMMER, BEMERKUNG = :BEMERKUNG where OID = :OID";
// The mapping fetches columns by name, so their order in the select * result doesn't matter.
constexpr auto SqlTheoriethemaFullReplication = "select * from THEORIETHEMA";

// The column mapping that the reads and the full replication share.
void mapTheoriethemaColumns(const TFbQuery &q, TTheoriethema &t)
{
    // No prefix is read or written here, so a topic from the table keeps an empty one and its
    // caption is the bare title.
    t.OID().AssignFromQuery(u"OID"_s, q);
    t.SetThema(q.FieldAsString(u"THEMA"_s));
    t.SetKlassen(static_cast<int>(q.FieldAsInteger(u"KLASSEN"_s)));
    t.SetIdxNummer(static_cast<int>(q.FieldAsInteger(u"IDXNUMMER"_s)));
    t.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
}

class TVisTheoriethema_Read : public TVisOwnedQrySelect
{
public:
    // Only a topic still in state posEmpty is read, so a loaded or edited one isn't overwritten.
    bool AcceptVisitor() override { return VisitedIs<TTheoriethema>(posEmpty); }
    void Init() override { SetSQL(SqlTheoriethemaRead); }
    void SetupParams() override { Query().ParamAsString(u"OID"_s, Visited<TTheoriethema>().OIDAsString()); }
    void MapRowToObject() override
    {
        auto &t = Visited<TTheoriethema>();
        mapTheoriethemaColumns(Query(), t);
        // Set after the mapping, whose setters go through SetDirtyField. It also tells Final()
        // that a row was found.
        t.SetObjectState(posClean);
    }
    /// A topic without a row stays posEmpty, so that marking it dirty makes it posCreate.
    void Final() override
    {
        if (Visited()->ObjectState() != posEmpty)
            TVisOwnedQrySelect::Final();
    }
};

class TVisTheoriethema_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheoriethemaList>(posEmpty); }
    void Init() override { SetSQL(SqlTheoriethemaReadList); }
    void MapRowToObject() override
    {
        auto *t = new TTheoriethema;
        mapTheoriethemaColumns(Query(), *t);
        // The options row is no topic: its THEMA column holds the options as JSON. The object made
        // for it is deleted instead of joining the list.
        if (t->IsOptionenZeile()) {
            RahmenplanOptionsFromJson(FOptionen, t->Thema());
            delete t;
            return;
        }
        t->SetObjectState(posClean);
        Visited<TTheoriethemaList>().Add(t);
    }
    void Final() override
    {
        auto &list = Visited<TTheoriethemaList>();
        // Local options replace those of the row as a whole; the two are not merged. This has to
        // wait until the rows are through, since the options row can come at any place in the
        // result.
        if (UseLocalRahmenplanOptions())
            FOptionen = LocalRahmenplanOptions();
        // With neither basic material nor a class chosen no curriculum topic is wanted, and the
        // step is skipped.
        if (FOptionen.Grundstoff || FOptionen.Klassen != 0)
            list.AddRahmenplanThemen(FOptionen);
        // The order by of the select covers the table's rows only and knows nothing of the topics
        // just added, so the complete list is sorted again.
        list.SortByHerkunft();
        TVisOwnedQrySelect::Final();
    }

private:
    TRahmenplanOptionen FOptionen; // of this run: from the options row
};

// Insert and update name the same five parameters, which lets both use this binding. A new column
// has to be added to both statements, here, to the mapping and to the two selects that list their
// columns.
void bindTheoriethemaColumns(TFbQuery &q, const TTheoriethema &t)
{
    q.ParamAsString(u"OID"_s, t.OIDAsString());
    q.ParamAsString(u"THEMA"_s, t.Thema());
    q.ParamAsInteger(u"KLASSEN"_s, t.Klassen());
    q.ParamAsInteger(u"IDXNUMMER"_s, t.IdxNummer());
    q.ParamAsString(u"BEMERKUNG"_s, t.Bemerkung());
}

class TVisTheoriethema_Create : public TVisWriteOf<TTheoriethema>
{
public:
    TVisTheoriethema_Create()
        : TVisWriteOf(posCreate, SqlTheoriethemaCreate, bindTheoriethemaColumns)
    {
    }
};

class TVisTheoriethema_Update : public TVisWriteOf<TTheoriethema>
{
public:
    TVisTheoriethema_Update()
        : TVisWriteOf(posUpdate, SqlTheoriethemaUpdate, bindTheoriethemaColumns)
    {
    }
};

// Uses the same master table name as TTheoriethema::CanDelete.
class TVisTheoriethema_Delete : public TVisDeleteUnusedMaster<TTheoriethema>
{
public:
    TVisTheoriethema_Delete()
        : TVisDeleteUnusedMaster("THEORIETHEMA")
    {
    }
};

// The options row is exported like any row.
class TVisTheoriethema_ReadFullReplication : public TVisFullReplicationOf<TTheoriethema>
{
public:
    void Init() override { SetSQL(SqlTheoriethemaFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TTheoriethema &obj) override { mapTheoriethemaColumns(query, obj); }
};

} // namespace

void RegisterTheoriethemaVisitors()
{
    RegisterReadVisitor<TTheoriethema, TVisTheoriethema_Read>();
    RegisterReadVisitor<TTheoriethemaList, TVisTheoriethema_ReadList>();
    // Three save visitors are registered for one class; create and update are told apart by the
    // object state given to their constructors.
    RegisterSaveVisitor<TTheoriethema, TVisTheoriethema_Create>();
    RegisterSaveVisitor<TTheoriethema, TVisTheoriethema_Update>();
    RegisterSaveVisitor<TTheoriethema, TVisTheoriethema_Delete>();
    RegisterFullReplicationVisitor<TTheoriethema, TVisTheoriethema_ReadFullReplication>();
    RegisterPerObjClass(&TTheoriethema::staticMetaObject);
    TdmDataBase::RegisterCachedList<TTheoriethemaList>();
}
