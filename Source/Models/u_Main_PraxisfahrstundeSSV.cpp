#include "Models/u_Main_PraxisfahrstundeSSV.h"

#include "Models/u_MainBOM.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

// START is a reserved word of the database: the column is named in quotes.
constexpr auto SqlPraxisfahrstundeReadList
    = "select OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID, FAHRTART, KLASSE, DATUM, "
      "\"START\", DAUER, RDB$RECORD_VERSION from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :AUSBILDUNG_OID";
constexpr auto SqlPraxisfahrstundeCreate
    = "insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID, "
      "FAHRTART, KLASSE, DATUM, \"START\", DAUER) values (:OID, :AUSBILDUNG_OID, "
      ":FAHRLEHRER_OID, :FAHRZEUG_OID, :FAHRTART, :KLASSE, :DATUM, :START, :DAUER)";
constexpr auto SqlPraxisfahrstundeUpdate
    = "update PRAXISFAHRSTUNDE set AUSBILDUNG_OID = :AUSBILDUNG_OID, "
      "FAHRLEHRER_OID = :FAHRLEHRER_OID, FAHRZEUG_OID = :FAHRZEUG_OID, FAHRTART = :FAHRTART, "
      "KLASSE = :KLASSE, DATUM = :DATUM, \"START\" = :START, DAUER = :DAUER where OID = :OID";
constexpr auto SqlPraxisfahrstundeDelete = "delete from PRAXISFAHRSTUNDE where OID = :OID";
constexpr auto SqlPraxisfahrstundeReadFullReplication = "select * from PRAXISFAHRSTUNDE";

void mapPraxisfahrstundeRow(const TFbQuery &q, TPraxisfahrstunde &f)
{
    f.OID().AssignFromQuery(u"OID"_s, q);
    f.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    f.SetFahrlehrerOID(q.FieldAsString(u"FAHRLEHRER_OID"_s));
    f.SetFahrzeugOID(q.FieldAsString(u"FAHRZEUG_OID"_s));
    f.SetFahrtart(q.FieldAsString(u"FAHRTART"_s));
    f.SetKlasse(static_cast<int>(q.FieldAsInteger(u"KLASSE"_s)));
    f.SetDatum(q.FieldAsDateTime(u"DATUM"_s));
    f.SetStart(q.FieldAsDateTime(u"START"_s));
    f.SetDauer(static_cast<int>(q.FieldAsInteger(u"DAUER"_s)));
    f.SetObjectState(posClean);
}

class TVisPraxisfahrstunde_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPraxisfahrstundeList>(posEmpty); }
    void Init() override { SetSQL(SqlPraxisfahrstundeReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, Visited<TPraxisfahrstundeList>().ListOID());
    }
    void MapRowToObject() override
    {
        auto *f = new TPraxisfahrstunde;
        mapPraxisfahrstundeRow(Query(), *f);
        Visited<TPraxisfahrstundeList>().Add(f);
    }
};

class TVisPraxisfahrstunde_Create : public TVisAusbildungDetailWrite<TPraxisfahrstunde>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPraxisfahrstunde>(posCreate); }
    void Init() override { SetSQL(SqlPraxisfahrstundeCreate); }
    void SetupParams() override
    {
        const auto &f = Visited<TPraxisfahrstunde>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, f.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, f.AusbildungOID());
        q.ParamAsString(u"FAHRLEHRER_OID"_s, f.FahrlehrerOID());
        q.ParamAsString(u"FAHRZEUG_OID"_s, f.FahrzeugOID());
        q.ParamAsString(u"FAHRTART"_s, f.Fahrtart());
        q.ParamAsInteger(u"KLASSE"_s, f.Klasse());
        ParamAsStoredDate(q, u"DATUM"_s, f.Datum());
        ParamAsStoredDate(q, u"START"_s, f.Start());
        q.ParamAsInteger(u"DAUER"_s, f.Dauer());
    }
};

class TVisPraxisfahrstunde_Update : public TVisPraxisfahrstunde_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPraxisfahrstunde>(posUpdate); }
    void Init() override { SetSQL(SqlPraxisfahrstundeUpdate); }
};

class TVisPraxisfahrstunde_Delete : public TVisDeleteByOID<TPraxisfahrstunde>
{
public:
    void Init() override { SetSQL(SqlPraxisfahrstundeDelete); }
};

class TVisPraxisfahrstunde_ReadFullReplication : public TVisFullReplicationOf<TPraxisfahrstunde>
{
public:
    void Init() override { SetSQL(SqlPraxisfahrstundeReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TPraxisfahrstunde &obj) override
    {
        mapPraxisfahrstundeRow(query, obj);
    }
};

} // namespace

void MapPraxisfahrstundeRow(const TFbQuery &query, TPraxisfahrstunde &lesson)
{
    mapPraxisfahrstundeRow(query, lesson);
}

void RegisterPraxisfahrstundeVisitors()
{
    RegisterReadVisitor<TPraxisfahrstundeList, TVisPraxisfahrstunde_ReadList>();
    RegisterSaveVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_Create>();
    RegisterSaveVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_Update>();
    RegisterSaveVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_Delete>();
    RegisterFullReplicationVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_ReadFullReplication>();
    RegisterVisitor<TVisPraxisfahrstunde_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // a lesson and its cost item in one run
    RegisterVisitor<TVisPraxisfahrstunde_Create>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterVisitor<TVisPraxisfahrstunde_Update>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterVisitor<TVisPraxisfahrstunde_Delete>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterKostenpostenSaveVisitors(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterPerObjClass(&TPraxisfahrstunde::staticMetaObject);
}
