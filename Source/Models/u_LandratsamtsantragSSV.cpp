/*
 * Moves applications between the table LANDRATSAMTSANTRAG and their objects. A list is read for a
 * range of submission dates which the list itself carries, so the range must be set before the
 * read. Insert and update share their locking and parameter binding by inheritance, and list
 * reading and replication share one row mapping. The registration at the end connects the visitors
 * to the list and item classes.
 */
#include "Models/u_LandratsamtsantragSSV.h"

#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// "between" includes both bounds, and a row without a submission date matches no range.
constexpr auto SqlLandratsamtsantragReadList
    = "select OID, AUSBILDUNG_OID, KLASSEN, ABGABEDATUM, GENEHMIGUNGSDATUM, BEMERKUNG "
      ", RDB$RECORD_VERSION from LANDRATSAMTSANTRAG where ABGABEDATUM between :DATUM_VON and :DATUM_BIS";
constexpr auto SqlLandratsamtsantragCreate
    = "insert into LANDRATSAMTSANTRAG (OID, AUSBILDUNG_OID, KLASSEN, ABGABEDATUM, "
      "GENEHMIGUNGSDATUM, BEMERKUNG) values (:OID, :AUSBILDUNG_OID, :KLASSEN, :ABGABEDATUM, "
      ":GENEHMIGUNGSDATUM, :BEMERKUNG)";
constexpr auto SqlLandratsamtsantragUpdate
    = "update LANDRATSAMTSANTRAG set AUSBILDUNG_OID = :AUSBILDUNG_OID, KLASSEN = :KLASSEN, "
      "ABGABEDATUM = :ABGABEDATUM, GENEHMIGUNGSDATUM = :GENEHMIGUNGSDATUM, "
      "BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlLandratsamtsantragDelete = "delete from LANDRATSAMTSANTRAG where OID = :OID";
constexpr auto SqlLandratsamtsantragReadFullReplication = "select * from LANDRATSAMTSANTRAG";

void mapLandratsamtsantragRow(const TFbQuery &q, TLandratsamtsantrag &l)
{
    l.OID().AssignFromQuery(u"OID"_s, q);
    l.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    l.SetKlassen(static_cast<int>(q.FieldAsInteger(u"KLASSEN"_s)));
    l.SetAbgabedatum(q.FieldAsDateTime(u"ABGABEDATUM"_s));
    l.SetGenehmigungsdatum(q.FieldAsDateTime(u"GENEHMIGUNGSDATUM"_s));
    l.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
    // Set last, because the setters above run through SetDirtyField and could otherwise leave a
    // freshly read application marked as changed. Both readers rely on this and set no state
    // themselves.
    l.SetObjectState(posClean);
}

class TVisLandratsamtsantrag_ReadList : public TVisOwnedQrySelect
{
public:
    // A list that is no longer posEmpty is skipped, so reading again cannot append the same rows
    // twice.
    bool AcceptVisitor() override { return VisitedIs<TLandratsamtsantragList>(posEmpty); }
    void Init() override { SetSQL(SqlLandratsamtsantragReadList); }
    void SetupParams() override
    {
        const auto &list = Visited<TLandratsamtsantragList>();
        // Both bounds start as 0 in the list, so a caller that sets neither gets only rows dated
        // exactly 0. They are bound with the same helper as the dates written below, which keeps
        // the comparison consistent with the stored values.
        ParamAsStoredDate(Query(), u"DATUM_VON"_s, list.DatumVon());
        ParamAsStoredDate(Query(), u"DATUM_BIS"_s, list.DatumBis());
    }
    void MapRowToObject() override
    {
        auto *l = new TLandratsamtsantrag;
        mapLandratsamtsantragRow(Query(), *l);
        Visited<TLandratsamtsantragList>().Add(l);
    }
};

class TVisLandratsamtsantrag_Create : public TVisAusbildungDetailWrite<TLandratsamtsantrag>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TLandratsamtsantrag>(posCreate); }
    void Init() override { SetSQL(SqlLandratsamtsantragCreate); }
    // Inherited by the update as well. The table and column names are repeated here as text, so
    // renaming either one in the SQL means changing this call too.
    void RequestRowLocks() override
    {
        LockAusbildung();
        LockChangedAusbildung(u"LANDRATSAMTSANTRAG"_s, u"AUSBILDUNG_OID"_s);
    }
    // Binds six parameters, which the insert and the update both name; a parameter added to only
    // one of the statements would break the other.
    void SetupParams() override
    {
        const auto &l = Visited<TLandratsamtsantrag>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, l.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, l.AusbildungOID());
        q.ParamAsInteger(u"KLASSEN"_s, l.Klassen());
        ParamAsStoredDate(q, u"ABGABEDATUM"_s, l.Abgabedatum());
        ParamAsStoredDate(q, u"GENEHMIGUNGSDATUM"_s, l.Genehmigungsdatum());
        q.ParamAsString(u"BEMERKUNG"_s, l.Bemerkung());
    }
};

// Differs from the insert only in the accepted state and the SQL. Locks and parameters come from
// the base class, where OID supplies the value for the where clause instead of a new row's key.
class TVisLandratsamtsantrag_Update : public TVisLandratsamtsantrag_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TLandratsamtsantrag>(posUpdate); }
    void Init() override { SetSQL(SqlLandratsamtsantragUpdate); }
};

class TVisLandratsamtsantrag_Delete : public TVisDeleteByOID<TLandratsamtsantrag>
{
public:
    void Init() override { SetSQL(SqlLandratsamtsantragDelete); }
};

class TVisLandratsamtsantrag_ReadFullReplication : public TVisFullReplicationOf<TLandratsamtsantrag>
{
public:
    void Init() override { SetSQL(SqlLandratsamtsantragReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TLandratsamtsantrag &obj) override
    {
        mapLandratsamtsantragRow(query, obj);
    }
};

} // namespace

// Insert and update are registered for the same class and told apart by object state: posCreate
// selects the first, posUpdate the second.
void RegisterLandratsamtsantragVisitors()
{
    RegisterReadVisitor<TLandratsamtsantragList, TVisLandratsamtsantrag_ReadList>();
    RegisterSaveVisitor<TLandratsamtsantrag, TVisLandratsamtsantrag_Create>();
    RegisterSaveVisitor<TLandratsamtsantrag, TVisLandratsamtsantrag_Update>();
    RegisterSaveVisitor<TLandratsamtsantrag, TVisLandratsamtsantrag_Delete>();
    RegisterFullReplicationVisitor<TLandratsamtsantrag, TVisLandratsamtsantrag_ReadFullReplication>();
    RegisterPerObjClass(&TLandratsamtsantrag::staticMetaObject);
}
