/*
 * Connects appointments with the table TERMIN through one visitor for each kind of access. The two
 * readers, for the list and for full replication, turn a row into an object with the same
 * mapTermin. Create and update share the parameter binding of TVisTermin_Write and differ in their
 * SQL and in the object state they accept, while delete works from the OID alone.
 * RegisterTerminVisitors makes them known to the visitor groups, so a new column has to be added
 * to the statements, to mapTermin and to the binding together.
 */
#include "Models/u_TerminSSV.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_TerminBOM.h"
#include "Models/u_VisCustomSSV.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// The filter looks at the end date, so an appointment from 3 to 5 May is still read with DATUM_VON
// on 5 May and no longer with 6 May. Sorting uses the start date, not the time.
constexpr auto SqlTerminReadList
    = "select   OID,   BEGINN_DATUM,   BEGINN_ZEIT,   ENDE_DATUM,   ENDE_ZEIT,   "
      "BETREFF,   BEMERKUNG, RDB$RECORD_VERSION from   TERMIN "
      "where   ENDE_DATUM >= :DATUM_VON order by   BEGINN_DATUM";
constexpr auto SqlTerminCreate
    = "insert into TERMIN (OID, BEGINN_DATUM, BEGINN_ZEIT, ENDE_DATUM, ENDE_ZEIT, BETREFF, BEMERKUNG) "
      "values (:OID, :BEGINN_DATUM, :BEGINN_ZEIT, :ENDE_DATUM, :ENDE_ZEIT, :BETREFF, :BEMERKUNG)";
constexpr auto SqlTerminUpdate
    = "update TERMIN set BEGINN_DATUM = :BEGINN_DATUM, BEGINN_ZEIT = :BEGINN_ZEIT, ENDE_DATUM = :ENDE_DATUM, "
      "ENDE_ZEIT = :ENDE_ZEIT, BETREFF = :BETREFF, BEMERKUNG = :BEMERKUNG where OID = :OID";
constexpr auto SqlTerminDelete = "delete from TERMIN where   OID = :OID";
// Has no date filter, so past appointments are included.
constexpr auto SqlTerminFullReplication = "select * from TERMIN";

// Fetches columns by name, so each query that uses it must deliver all seven, whatever their
// order.
void mapTermin(const TFbQuery &q, TTermin &t)
{
    t.OID().AssignFromQuery(u"OID"_s, q);
    t.SetBeginnDatum(q.FieldAsDateTime(u"BEGINN_DATUM"_s));
    t.SetBeginnZeit(q.FieldAsDateTime(u"BEGINN_ZEIT"_s));
    t.SetEndeDatum(q.FieldAsDateTime(u"ENDE_DATUM"_s));
    t.SetEndeZeit(q.FieldAsDateTime(u"ENDE_ZEIT"_s));
    t.SetBetreff(q.FieldAsString(u"BETREFF"_s));
    t.SetBemerkung(q.FieldAsString(u"BEMERKUNG"_s));
}

class TVisTermin_ReadList : public TVisCustomReadList<TTerminList, TTermin>
{
public:
    void Init() override { SetSQL(SqlTerminReadList); }
    void SetupParams() override { Query().ParamAsDateTime(u"DATUM_VON"_s, Visited<TTerminList>().DatumVon); }

protected:
    void MapRow(TTermin &item) override { mapTermin(Query(), item); }
};

class TVisTermin_Write : public TVisOwnedQryUpdate
{
public:
    // Binds the seven names that both the insert and the update contain. In the update the OID
    // serves just to find the row and is not changed.
    void SetupParams() override
    {
        const auto &t = Visited<TTermin>();
        Query().ParamAsString(u"OID"_s, t.OIDAsString());
        Query().ParamAsDateTime(u"BEGINN_DATUM"_s, t.BeginnDatum());
        Query().ParamAsDateTime(u"BEGINN_ZEIT"_s, t.BeginnZeit());
        Query().ParamAsDateTime(u"ENDE_DATUM"_s, t.EndeDatum());
        Query().ParamAsDateTime(u"ENDE_ZEIT"_s, t.EndeZeit());
        Query().ParamAsString(u"BETREFF"_s, t.Betreff());
        Query().ParamAsString(u"BEMERKUNG"_s, t.Bemerkung());
    }
};

class TVisTermin_Create : public TVisTermin_Write
{
public:
    // The object state selects the statement: posCreate leads to the insert, posUpdate to the
    // update, so one object never gets both for the same state.
    bool AcceptVisitor() override { return VisitedIs<TTermin>(posCreate); }
    void Init() override { SetSQL(SqlTerminCreate); }
};

class TVisTermin_Update : public TVisTermin_Write
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTermin>(posUpdate); }
    void Init() override { SetSQL(SqlTerminUpdate); }
};

class TVisTermin_Delete : public TVisDeleteByOID<TTermin>
{
public:
    void Init() override { SetSQL(SqlTerminDelete); }
};

class TVisTermin_ReadFullReplication : public TVisCustomFullReplication<TTermin>
{
public:
    void Init() override { SetSQL(SqlTerminFullReplication); }

protected:
    void MapRow(TTermin &row) override { mapTermin(Query(), row); }
};

} // namespace

void RegisterTerminVisitors()
{
    RegisterPerObjClass(&TTermin::staticMetaObject);
    RegisterReadVisitor<TTerminList, TVisTermin_ReadList>();
    RegisterSaveVisitor<TTermin, TVisTermin_Create>();
    RegisterSaveVisitor<TTermin, TVisTermin_Update>();
    RegisterSaveVisitor<TTermin, TVisTermin_Delete>();
    RegisterFullReplicationVisitor<TTermin, TVisTermin_ReadFullReplication>();
    TdmDataBase::RegisterCachedList<TTerminList>();
}
