// A school of 10,000 learners with 30,000 trainings: reading the cached lists, the learner
// search, and reading one training with 60 lessons, 4 exams and 80 cost items.
#include "Common/DatabaseMain.h"
#include "Common/SchoolData.h"
#include "Database/u_Schema.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Persistence/PerMgr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The checks in the list benchmarks derive their expected counts from this: 10000 * 3 / 4 = 7500
// learners and 10000 trainings. Changing how the rows are inserted means changing those checks
// too.
constexpr int Learners = 10000;
// Also the stride between the trainings that get details: prepare fills numbers 0, 3, 6 and so on
// up to 900.
constexpr int TrainingsPerLearner = 3;
// Trainings besides the measured one that have lessons and cost items too, so that the
// detail tables are not trivially small.
constexpr int BusyTrainings = 300;

QString databaseName;
// Set by prepare and read by ReadOneTraining, so it must name one of the trainings that received
// details.
QString measuredTraining;

// The kinds used here are 2 for trainings, 3 for driving lessons, 4 for cost items, 5 for exams
// and 6 for theory lessons; each detail table counts its own n from 0.
QString oid(int kind, int n)
{
    return Bench::SchoolOID(kind, n);
}

// Fills the database through a connection of its own, in two committed transactions, trainings
// before the details that refer to them. Only then is the persistence manager connected, through
// which the benchmarks read.
void prepare()
{
    // Static because QTemporaryDir deletes its folder when destroyed; a plain local would take the
    // database away before the first benchmark runs.
    static QTemporaryDir dir;
    databaseName = dir.filePath(u"bench.fdb"_s);
    const TFbConnectParams params { databaseName, u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    TFbDatabase db;
    db.Connect(params);
    // Started after the schema is created, so the printed time covers the inserts and commits
    // alone.
    QElapsedTimer timer;
    timer.start();
    {
        TFbTransaction tr(db);
        Bench::InsertLearnersAndTrainings(db, tr, Learners, TrainingsPerLearner);
        tr.Commit();
    }
    {
        TFbTransaction tr(db);
        TFbQuery lesson(db, tr);
        lesson.SetSQLText(
            u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRTART, KLASSE, DATUM, \"START\", "
            "DAUER) values (:OID, :AUSBILDUNG_OID, :FAHRTART, 5, :DATUM, :START, 90)"_s);
        TFbQuery exam(db, tr);
        exam.SetSQLText(
            u"insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, DATUM, KLASSE, PRUEFART, ERGEBNIS) "
            "values (:OID, :AUSBILDUNG_OID, :DATUM, 5, :PRUEFART, 'O')"_s);
        TFbQuery cost(db, tr);
        cost.SetSQLText(
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, QUELLLINK_OID, KATEGORIE, BUCHTEXT, BETRAG, "
            "STEUERSATZ, POSINDEX) values (:OID, :AUSBILDUNG_OID, :QUELLLINK_OID, :KATEGORIE, :BUCHTEXT, "
            ":BETRAG, 19, :POSINDEX)"_s);
        TFbQuery theory(db, tr);
        theory.SetSQLText(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, DATUM, DAUER) "
                          "values (:OID, :AUSBILDUNG_OID, :DATUM, 90)"_s);
        // These run on across all trainings, since restarting them per training would repeat OIDs.
        // They end at 18060 lessons, 1204 exams, 24080 cost items and 18060 theory lessons.
        int lessons = 0, exams = 0, costs = 0, theories = 0;
        // The bound is inclusive: 300 busy trainings and the measured one make 301.
        for (int t = 0; t <= BusyTrainings; ++t) {
            const QString training = oid(2, t * TrainingsPerLearner); // active trainings
            for (int i = 0; i < 60; ++i) {
                // One lesson a day for 60 days, from 1 January to 29 February 2024.
                const TDateTime datum = EncodeDate(2024, 1, 1) + i;
                lesson.ParamAsString(u"OID"_s, oid(3, lessons++));
                lesson.ParamAsString(u"AUSBILDUNG_OID"_s, training);
                // Takes one letter of FUAN in turn, so each occurs 15 times in the 60 lessons.
                lesson.ParamAsString(u"FAHRTART"_s, QStringLiteral("FUAN").mid(i % 4, 1));
                lesson.ParamAsDateTime(u"DATUM"_s, datum);
                lesson.ParamAsDateTime(u"START"_s, EncodeTime(8 + i % 10, 0));
                lesson.ExecSQL();
                cost.ParamAsString(u"OID"_s, oid(4, costs++));
                cost.ParamAsString(u"AUSBILDUNG_OID"_s, training);
                // The counter has already moved on, so lessons - 1 is the lesson just inserted,
                // which this cost item belongs to.
                cost.ParamAsString(u"QUELLLINK_OID"_s, oid(3, lessons - 1));
                cost.ParamAsString(u"KATEGORIE"_s, u"F"_s);
                cost.ParamAsString(u"BUCHTEXT"_s, u"Übungsstunde für Klasse B"_s);
                cost.ParamAsCurrency(u"BETRAG"_s, Currency(110));
                cost.ParamAsInteger(u"POSINDEX"_s, KostenpostenPosIndex(datum));
                cost.ExecSQL();
                theory.ParamAsString(u"OID"_s, oid(6, theories++));
                theory.ParamAsString(u"AUSBILDUNG_OID"_s, training);
                // A TDateTime counts in days, so 0.75 puts the theory lesson at 18:00.
                theory.ParamAsDateTime(u"DATUM"_s, datum + 0.75);
                theory.ExecSQL();
            }
            for (int i = 0; i < 4; ++i) {
                exam.ParamAsString(u"OID"_s, oid(5, exams++));
                exam.ParamAsString(u"AUSBILDUNG_OID"_s, training);
                exam.ParamAsDateTime(u"DATUM"_s, EncodeDate(2024, 4, 1 + i));
                exam.ParamAsString(u"PRUEFART"_s, i % 2 ? u"P"_s : u"T"_s);
                exam.ExecSQL();
            }
            for (int i = 0; i < 20; ++i) { // base fee, exams and other costs: 80 items in all
                cost.ParamAsString(u"OID"_s, oid(4, costs++));
                cost.ParamAsString(u"AUSBILDUNG_OID"_s, training);
                // Sixteen blanks stand in the link column, as these items belong to no driving
                // lesson.
                cost.ParamAsString(u"QUELLLINK_OID"_s, QString(16, u' '));
                // Gives one G, four P (as many as there are exams) and fifteen K.
                cost.ParamAsString(u"KATEGORIE"_s, i == 0 ? u"G"_s : i < 5 ? u"P"_s : u"K"_s);
                cost.ParamAsString(u"BUCHTEXT"_s, u"Posten %1"_s.arg(i));
                cost.ParamAsCurrency(u"BETRAG"_s, Currency(25 + i));
                cost.ParamAsInteger(u"POSINDEX"_s, i == 0 ? 0 : 8800 + i);
                cost.ExecSQL();
            }
        }
        tr.Commit();
    }
    // 300 / 2 * 3 = 450, the training of round t = 150, in the middle of the filled ones. Dividing
    // first keeps the number a multiple of the stride even if BusyTrainings is odd.
    measuredTraining = oid(2, BusyTrainings / 2 * TrainingsPerLearner);
    std::printf("Prepared %d learners, %d trainings, %d trainings with details in %lld ms\n", Learners,
        Learners * TrainingsPerLearner, BusyTrainings + 1, static_cast<long long>(timer.elapsed()));
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
}

// The list is built, read and destroyed in every iteration, so all three are part of the time.
void LearnerListRead(benchmark::State &state)
{
    for (auto _ : state) {
        TFahrschuelerList list;
        list.Read();
        if (list.Count() != Learners * 3 / 4)
            state.SkipWithError("wrong learner count");
    }
    state.SetItemsProcessed(state.iterations() * Learners * 3 / 4);
}

// Expects one training per learner, a third of the 30000 stored.
void TrainingListRead(benchmark::State &state)
{
    for (auto _ : state) {
        TAusbildungList list;
        list.Read();
        if (list.Count() != Learners)
            state.SkipWithError("wrong training count");
    }
    state.SetItemsProcessed(state.iterations() * Learners);
}

// Searches first name, last name and town for one text; the benchmark's argument, 0 or 1, switches
// the restriction to active ones. The counter reports the hits of the last iteration.
void LearnerSearch(benchmark::State &state)
{
    int hits = 0;
    for (auto _ : state) {
        TTrefferList treffer;
        treffer.AddFeld(TTrefferList::sfVorname);
        treffer.AddFeld(TTrefferList::sfNachname);
        treffer.AddFeld(TTrefferList::sfOrt);
        treffer.SetSuchtext(u"mül"_s);
        treffer.SetNurAktive(state.range(0) != 0);
        ExecuteVisitorGroup(u"SucheFahrschueler_Read"_s, &treffer);
        hits = treffer.Count();
        if (hits == 0)
            state.SkipWithError("no hits");
    }
    state.counters["hits"] = hits;
}

// Starts from an object that knows only its OID, then reads the training and each detail list
// separately; sorting the cost items is timed too. The check covers lessons, exams and cost items,
// whose numbers must match the loops in prepare.
void ReadOneTraining(benchmark::State &state)
{
    for (auto _ : state) {
        TAusbildung a;
        a.SetOIDAsString(measuredTraining);
        a.Read();
        a.Theorieunterricht().Read();
        a.Praxisfahrstunden().Read();
        a.Pruefungstermine().Read();
        a.Kostenposten().Read();
        a.Rechnungen().Read();
        a.Kostenposten().SortIfChanged();
        if (a.Praxisfahrstunden().Count() != 60 || a.Pruefungstermine().Count() != 4
            || a.Kostenposten().Count() != 80)
            state.SkipWithError("wrong detail count");
    }
}

} // namespace

BENCHMARK(LearnerListRead)->Unit(benchmark::kMillisecond);
BENCHMARK(TrainingListRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LearnerSearch)->Arg(0)->Arg(1)->ArgName("nurAktive")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOneTraining)->Unit(benchmark::kMillisecond);

// RunOnDatabase calls prepare before the benchmark options are parsed, so the database is built
// even when a filter selects a single benchmark.
int main(int argc, char **argv)
{
    return Bench::RunOnDatabase(argc, argv, prepare);
}
