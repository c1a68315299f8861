#include "Models/u_Main_TheorieunterrichtSSV.h"

#include "Models/u_MainBOM.h"
#include "Models/u_TheorieUnterrichtBOM.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto SqlTheorieunterrichtReadList
    = "select OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM, "
      "DAUER, RDB$RECORD_VERSION from THEORIEUNTERRICHT where AUSBILDUNG_OID = :AUSBILDUNG_OID order by "
      "DATUM";
constexpr auto SqlTheorieunterrichtCreate
    = "insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, "
      "FAHRSCHULE_OID, DATUM, DAUER) values (:OID, :AUSBILDUNG_OID, :THEORIETHEMA_OID, "
      ":FAHRLEHRER_OID, :FAHRSCHULE_OID, :DATUM, :DAUER)";
constexpr auto SqlTheorieunterrichtUpdate
    = "update THEORIEUNTERRICHT set AUSBILDUNG_OID = :AUSBILDUNG_OID, "
      "THEORIETHEMA_OID = :THEORIETHEMA_OID, FAHRLEHRER_OID = :FAHRLEHRER_OID, "
      "FAHRSCHULE_OID = :FAHRSCHULE_OID, DATUM = :DATUM, DAUER = :DAUER where OID = :OID";
constexpr auto SqlTheorieunterrichtDelete = "delete from THEORIEUNTERRICHT where OID = :OID";
constexpr auto SqlUebersicht
    = "select distinct THEORIETHEMA_OID, FAHRLEHRER_OID, FAHRSCHULE_OID, DATUM, DAUER from THEORIEUNTERRICHT "
      "where DATUM between :DATUM_VON and :DATUM_BIS order by DATUM desc, THEORIETHEMA_OID";
constexpr auto SqlTheorieunterrichtReadFullReplication = "select * from THEORIEUNTERRICHT";

// The lesson without its OID and training: what the overview shows.
void mapLesson(const TFbQuery &q, TTheorieunterricht &t)
{
    t.SetTheoriethemaOID(q.FieldAsString(u"THEORIETHEMA_OID"_s));
    t.SetFahrlehrerOID(q.FieldAsString(u"FAHRLEHRER_OID"_s));
    t.SetFahrschuleOID(q.FieldAsString(u"FAHRSCHULE_OID"_s));
    t.SetDatum(q.FieldAsDateTime(u"DATUM"_s));
    t.SetDauer(static_cast<int>(q.FieldAsInteger(u"DAUER"_s)));
    t.SetObjectState(posClean);
}

void mapTheorieunterrichtRow(const TFbQuery &q, TTheorieunterricht &t)
{
    t.OID().AssignFromQuery(u"OID"_s, q);
    t.SetAusbildungOID(q.FieldAsString(u"AUSBILDUNG_OID"_s));
    mapLesson(q, t);
}

class TVisTheorieunterricht_ReadList : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterrichtList>(posEmpty); }
    void Init() override { SetSQL(SqlTheorieunterrichtReadList); }
    void SetupParams() override
    {
        Query().ParamAsString(u"AUSBILDUNG_OID"_s, Visited<TTheorieunterrichtList>().ListOID());
    }
    void MapRowToObject() override
    {
        auto *t = new TTheorieunterricht;
        mapTheorieunterrichtRow(Query(), *t);
        Visited<TTheorieunterrichtList>().Add(t);
    }
};

class TVisTheorieunterricht_Create : public TVisAusbildungDetailWrite<TTheorieunterricht>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterricht>(posCreate); }
    void Init() override { SetSQL(SqlTheorieunterrichtCreate); }
    void SetupParams() override
    {
        LockAusbildung();
        const auto &t = Visited<TTheorieunterricht>();
        TFbQuery &q = Query();
        q.ParamAsString(u"OID"_s, t.OIDAsString());
        q.ParamAsString(u"AUSBILDUNG_OID"_s, t.AusbildungOID());
        q.ParamAsString(u"THEORIETHEMA_OID"_s, t.TheoriethemaOID());
        q.ParamAsString(u"FAHRLEHRER_OID"_s, t.FahrlehrerOID());
        q.ParamAsString(u"FAHRSCHULE_OID"_s, t.FahrschuleOID());
        ParamAsStoredDate(q, u"DATUM"_s, t.Datum());
        q.ParamAsInteger(u"DAUER"_s, t.Dauer());
    }
};

class TVisTheorieunterricht_Update : public TVisTheorieunterricht_Create
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieunterricht>(posUpdate); }
    void Init() override { SetSQL(SqlTheorieunterrichtUpdate); }
};

class TVisTheorieunterricht_Delete : public TVisDeleteByOID<TTheorieunterricht>
{
public:
    void Init() override { SetSQL(SqlTheorieunterrichtDelete); }
};

class TVisTheorieunterrichtUebersicht_Read : public TVisOwnedQrySelect
{
public:
    bool AcceptVisitor() override { return VisitedIs<TTheorieUnterrichtUebersichtList>(posEmpty); }
    void Init() override { SetSQL(SqlUebersicht); }
    void SetupParams() override
    {
        const auto &list = Visited<TTheorieUnterrichtUebersichtList>();
        ParamAsStoredDate(Query(), u"DATUM_VON"_s, list.DatumVon());
        ParamAsStoredDate(Query(), u"DATUM_BIS"_s, list.DatumBis());
    }
    void MapRowToObject() override
    {
        auto *t = new TTheorieunterricht;
        mapLesson(Query(), *t);
        Visited<TTheorieUnterrichtUebersichtList>().Add(t);
    }
};

class TVisTheorieunterricht_ReadFullReplication : public TVisFullReplicationOf<TTheorieunterricht>
{
public:
    void Init() override { SetSQL(SqlTheorieunterrichtReadFullReplication); }

protected:
    void MapRow(const TFbQuery &query, TTheorieunterricht &obj) override
    {
        mapTheorieunterrichtRow(query, obj);
    }
};

} // namespace

void RegisterTheorieunterrichtVisitors()
{
    RegisterReadVisitor<TTheorieunterrichtList, TVisTheorieunterricht_ReadList>();
    RegisterSaveVisitor<TTheorieunterricht, TVisTheorieunterricht_Create>();
    RegisterSaveVisitor<TTheorieunterricht, TVisTheorieunterricht_Update>();
    RegisterSaveVisitor<TTheorieunterricht, TVisTheorieunterricht_Delete>();
    RegisterVisitor<TVisTheorieunterrichtUebersicht_Read>(u"READ_THEORIEUNTERRICHT_UEBERSICHT"_s);
    RegisterFullReplicationVisitor<TTheorieunterricht, TVisTheorieunterricht_ReadFullReplication>();
    RegisterVisitor<TVisTheorieunterricht_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // the participants of one lesson are written together
    RegisterVisitor<TVisTheorieunterricht_Create>(u"TTheorieunterricht_SaveTeilnehmer"_s);
    RegisterVisitor<TVisTheorieunterricht_Update>(u"TTheorieunterricht_SaveTeilnehmer"_s);
    RegisterVisitor<TVisTheorieunterricht_Delete>(u"TTheorieunterricht_SaveTeilnehmer"_s);
    RegisterPerObjClass(&TTheorieunterricht::staticMetaObject);
}
