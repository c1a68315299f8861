#include "Models/u_Main_PraxisfahrstundeSSV.h"

#include "Models/u_MainBOM.h"
#include "Models/u_Main_KostenpostenSSV.h"
#include "Models/u_PlanungSSV.h"
#include "Models/u_VisitorTemplates.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Rtl/Format.h"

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
// The lessons of every training of the learner whose training is :AUSBILDUNG_OID (of that
// training alone when it names no learner).
constexpr auto SqlLessonsOfLearner
    = "select p.OID, p.AUSBILDUNG_OID, p.FAHRLEHRER_OID, p.FAHRZEUG_OID, p.FAHRTART, p.KLASSE, p.DATUM, "
      "p.\"START\", p.DAUER, p.RDB$RECORD_VERSION from PRAXISFAHRSTUNDE p "
      "join AUSBILDUNG a on a.OID = p.AUSBILDUNG_OID join AUSBILDUNG b on b.OID = :AUSBILDUNG_OID "
      "where (a.OID = b.OID or a.FAHRSCHUELER_OID = b.FAHRSCHUELER_OID)";
constexpr auto SqlLearnerOfAusbildung = "select FAHRSCHUELER_OID from AUSBILDUNG where OID = :OID";

bool hasStart(const TPraxisfahrstunde &f)
{
    return NullDateToZero(f.Start()) != 0;
}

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

// The lessons of a learner never overlap. Every save of a lesson holds the lock row of the
// learner's day (PLANUNGSSPERRE, with the run's other row locks in their one order) until its
// commit, and after the run's writes (TVisPraxisfahrstunde_Ueberschneidung) reads the learner's
// lessons as the database holds them: a lesson another workstation stored is seen,
// one it stores meanwhile waits for this save and then sees this one.
class TVisPraxisfahrstunde_Create : public TVisAusbildungDetailWrite<TPraxisfahrstunde>
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPraxisfahrstunde>(posCreate); }
    void Init() override { SetSQL(SqlPraxisfahrstundeCreate); }
    void RequestRowLocks() override
    {
        LockAusbildung();
        const auto &f = Visited<TPraxisfahrstunde>();
        if (f.AusbildungOID().trimmed().isEmpty())
            return;
        // a training without a learner holds the lock row itself
        QString learner
            = StoredValueOf(HelperQuery(QString::fromLatin1(SqlLearnerOfAusbildung)), f.AusbildungOID());
        if (learner.isEmpty())
            learner = f.AusbildungOID().trimmed();
        LockRow(PlanungssperreLock(learner, DateOf(NullDateToZero(f.Datum()))));
    }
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

// After every lesson of the run is written: each written lesson against the other lessons of
// its learner on its day, this run's included. A lesson recorded without its start time (0) has
// no span to compare.
class TVisPraxisfahrstunde_Ueberschneidung : public TtiPerObjVisitor
{
public:
    bool AcceptVisitor() override { return VisitedIs<TPraxisfahrstunde>(posCreate, posUpdate); }
    void Execute(TPerObjAbs *visited) override
    {
        TtiPerObjVisitor::Execute(visited);
        if (!AcceptVisitor())
            return;
        const auto &f = Visited<TPraxisfahrstunde>();
        if (f.AusbildungOID().trimmed().isEmpty() || !hasStart(f))
            return;
        // a learner's lessons are few: all of them, the list compares the days
        TFbQuery &rows = HelperQuery(QString::fromLatin1(SqlLessonsOfLearner));
        rows.ParamAsString(u"AUSBILDUNG_OID"_s, f.AusbildungOID());
        TPraxisfahrstundeList stored;
        for (rows.Open(); !rows.Eof(); rows.Next()) {
            auto row = std::make_unique<TPraxisfahrstunde>();
            mapPraxisfahrstundeRow(rows, *row);
            if (hasStart(*row))
                stored.Add(row.release());
        }
        rows.Close();
        if (stored.HasOverlapWith(&f))
            throw Exception(
                PraxisfahrstundeUeberschneidungMessage(f), u"TPraxisfahrstunde_Ueberschneidung"_s);
    }
};

// A training's lessons of the learner, read for the screen's check.
class TVisPraxisfahrstunde_ReadOfLearner : public TVisPraxisfahrstunde_ReadList
{
public:
    void Init() override { SetSQL(SqlLessonsOfLearner); }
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

QString PraxisfahrstundeUeberschneidungMessage(const TPraxisfahrstunde &lesson)
{
    return u"Die Fahrstunde am %1 um %2 Uhr überschneidet sich mit einer gespeicherten Fahrstunde des "
           "Fahrschülers (Doppelbelegung). Es wurde nichts gespeichert."_s.arg(
               DateToStr(lesson.Datum()), FormatDateTime(u"hh:nn"_s, lesson.Start()));
}

bool PraxisfahrstundeUeberschneidetGespeicherte(const TPraxisfahrstunde &lesson)
{
    if (lesson.AusbildungOID().trimmed().isEmpty())
        return false;
    if (!hasStart(lesson))
        return false;
    TPraxisfahrstundeList stored;
    stored.OID().SetAsVariant(lesson.AusbildungOID());
    ExecuteVisitorGroup(u"READ_PRAXISFAHRSTUNDEN_DES_FAHRSCHUELERS"_s, &stored);
    return stored.HasOverlapWith(&lesson);
}

void RegisterPraxisfahrstundeVisitors()
{
    RegisterReadVisitor<TPraxisfahrstundeList, TVisPraxisfahrstunde_ReadList>();
    RegisterSaveVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_Create>();
    RegisterSaveVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_Update>();
    RegisterSaveVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_Delete>();
    RegisterVisitor<TVisPraxisfahrstunde_ReadOfLearner>(u"READ_PRAXISFAHRSTUNDEN_DES_FAHRSCHUELERS"_s);
    RegisterFullReplicationVisitor<TPraxisfahrstunde, TVisPraxisfahrstunde_ReadFullReplication>();
    RegisterVisitor<TVisPraxisfahrstunde_Delete>(u"TAusbildung_DeleteWithDetails"_s);
    // a lesson and its cost item in one run: every path where lessons are recorded (the lesson
    // dialog, the booking of a day, the split) checks the learner's lessons; the exchange's
    // import takes another branch's lessons as that branch stored them
    RegisterVisitor<TVisPraxisfahrstunde_Create>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterVisitor<TVisPraxisfahrstunde_Update>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterVisitor<TVisPraxisfahrstunde_Delete>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterKostenpostenSaveVisitors(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterVisitor<TVisPraxisfahrstunde_Ueberschneidung>(u"TPraxisfahrstunde_SaveWithKostenposten"_s);
    RegisterPerObjClass(&TPraxisfahrstunde::staticMetaObject);
}
