// The learner overview of a school of 10,000 learners (BENCH_LEARNERS) with three trainings
// each (two thirds active, three training kinds): opening the module (cached lists read, list filled and
// shown), changing the training-kind filter, changing the letter, and making a training
// current (its status page follows). Aims: each under 100 ms. OpenModuleAgainstRawRead sets
// the opening against the same three selects read straight through the Firebird client.
#include "Common/AgainstPeer.h"
#include "Common/OffscreenModules.h"
#include "Common/RawClient.h"
#include "Core/u_LetterFilterManager.h"
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Read from the environment before main runs and fixed from then on; the row counts the benchmarks
// check are worked out from it.
const int Learners = Bench::SizeFromEnvironment("BENCH_LEARNERS", 10000);
constexpr int TrainingsPerLearner = 3;
QStringList kinds;
QString databaseName;

// Builds the data once, parents first: training kinds, then learners, then the trainings, which
// carry the OIDs of both. The folder is static because the benchmarks use the database after this
// function has returned, and databaseName and kinds are empty until it has run.
void prepare()
{
    static QTemporaryDir dir;
    setOptionsFileName(dir.filePath(u"Lenzora.ini"_s));
    databaseName = dir.filePath(u"bench.fdb"_s);
    const TFbConnectParams params { databaseName, u"SYSDBA"_s, {} };
    // Makes the file that ConnectDatabase attaches to below, so the order is fixed.
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    for (const QString &name : { u"Ersterwerb"_s, u"Erweiterung"_s, u"Umschreibung"_s }) {
        TAusbildungsart art;
        art.SetName(name);
        art.Save();
        kinds << art.OIDAsString();
    }
    TFahrschuelerList learners;
    // The letter comes round every 26 learners, the umlaut every 7: learner 0 is "Aü 0", learner 1
    // "Ba 1", learner 7 "Hü 7".
    for (int i = 0; i < Learners; ++i) {
        auto *f = new TFahrschueler;
        // surnames spread over the alphabet, umlauts included
        f->SetNachname(u"%1%2 %3"_s.arg(QChar(u'A' + i % 26), i % 7 == 0 ? u"ü"_s : u"a"_s).arg(i));
        f->SetVorname(u"Anna"_s);
        f->SetObjectState(posCreate);
        learners.Add(f);
    }
    learners.Save();
    TAusbildungList trainings;
    for (int i = 0; i < Learners; ++i)
        for (int t = 0; t < TrainingsPerLearner; ++t) {
            auto *a = new TAusbildung;
            a->SetFahrschuelerOID(learners.Items(i)->OIDAsString());
            // Starts at another kind for each next learner, and three trainings cover the three
            // kinds once: learner 4 gets kinds 1, 2 and 0.
            a->SetAusbildungsartOID(kinds[(i + t) % kinds.size()]);
            a->SetKlassenBeantragt(1 << 5);
            // Trainings 0 and 1 are active, 2 is not, so 10,000 learners have 20,000 active
            // trainings: the Learners * 2 that the checks below expect.
            a->SetAktiv(t < 2);
            a->SetObjectState(posCreate);
            trainings.Add(a);
        }
    trainings.Save();
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
}

using TOpenModule = Bench::TShownModule<TfrmUebersicht>;

// Times the construction of the shown module alone; the row check and the teardown run while the
// clock is stopped.
void OpenModule(benchmark::State &state)
{
    for (auto _ : state) {
        TOpenModule open;
        state.PauseTiming();
        if (open.module->vlvAusbildung->RowCount() != Learners * 2)
            state.SkipWithError("not every active training shown");
        state.ResumeTiming();
        // the module and the lists go out of scope untimed below
        state.PauseTiming();
        {
            // Moved into this inner scope, the module is destroyed at its closing brace with the
            // clock stopped. Left in open, it would be torn down at the end of the iteration,
            // inside the measured time.
            TOpenModule gone = std::move(open);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(OpenModule)->Unit(benchmark::kMillisecond);

// The selects of the learners, training kinds and active trainings, as the lists read them.
constexpr auto RawLearners
    = "select OID, AKTIV, ANREDE, VORNAME, NACHNAME, GEBURTSNAME, SPITZNAME, GEBURTSDATUM, GESCHLECHT, "
      "TELEFON1, MOBILTELEFON, KLASSENVORHANDEN, ZEILENVERSION from FAHRSCHUELER where AKTIV = ? "
      "order by NACHNAME";
// Takes no parameter: inactive kinds are read too, unlike in the other two selects, where "T" is
// bound to AKTIV.
constexpr auto RawKinds
    = "select OID, AKTIV, NAME, MINDESTALTER, PRAXISVORLAUF, THEORIEVORLAUF, VORGABEN_AKTIV, "
      "AUSBILDUNGSVERTRAG_OID, ZUSATZVERTRAG1_OID, ZUSATZVERTRAG2_OID, BEMERKUNG, POSINDEX, "
      "RDB$RECORD_VERSION from AUSBILDUNGSART";
constexpr auto RawTrainings
    = "select OID, AKTIV, FAHRSCHULE_OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, PREISLISTE_OID, "
      "KLASSENBEANTRAGT, SEHTEST, LICHTBILD, ERSTEHILFE, SOFORTMASSNAHMEN, AUGENARZTZEUGNIS, "
      "BEARMEDGUTACHTEN, ANMELDEDATUM, ABSCHLUSSDATUM, ZAHLWEISE, BEMERKUNG, ZEILENVERSION "
      "from AUSBILDUNG where AKTIV = ?";

// The first callable opens the module, the second reads the rows raw, the third drops what both
// have kept. A failed count in any round stays in right, which is only ever and-ed, and is
// reported once at the end.
void OpenModuleAgainstRawRead(benchmark::State &state)
{
    Bench::RawClient raw(databaseName);
    std::optional<TOpenModule> open;
    Bench::RawRows kept;
    bool right = true;
    Bench::AgainstPeer(
        state,
        { "the overview opened (learners, training kinds and active trainings read, list filled and shown)",
            "the same three selects read raw, their values kept" },
        [&] {
            // On a filled optional, emplace would first destroy the old module within this step,
            // so the last callable has to empty open between rounds.
            open.emplace();
            right = open->module->vlvAusbildung->RowCount() == Learners * 2 && right;
        },
        [&] {
            const std::size_t rows = raw.Read(kept, RawLearners, { u"T"_s }, Learners)
                + raw.Read(kept, RawKinds, {}, kinds.size())
                + raw.Read(kept, RawTrainings, { u"T"_s }, std::size_t(Learners) * 2);
            // With 10,000 learners: 10,000 + 3 + 20,000 = 30,003 rows.
            right = rows == std::size_t(Learners + kinds.size() + Learners * 2) && right;
        },
        [&] {
            open.reset();
            kept.Clear();
        });
    open.reset();
    if (!right)
        state.SkipWithError("not every row read and shown");
}
BENCHMARK(OpenModuleAgainstRawRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The floor of the opening: reading the learners, training kinds and trainings alone.
void ReadCachedLists(benchmark::State &state)
{
    for (auto _ : state) {
        // A new data module for each iteration, so that Read does not meet lists filled in the
        // round before.
        auto dm = std::make_unique<TdmDataBase>();
        dm->Cached<TFahrschuelerList>()->Read();
        dm->Cached<TAusbildungsartList>()->Read();
        dm->Cached<TAusbildungList>()->Read();
        state.PauseTiming();
        if (dm->Cached<TAusbildungList>()->Count() != Learners * 2)
            state.SkipWithError("not every active training read");
        dm.reset(); // freed untimed, as the peer frees its values
        state.ResumeTiming();
    }
}
BENCHMARK(ReadCachedLists)->Unit(benchmark::kMillisecond);

// Alternates between all kinds and one, so the filter differs from one iteration to the next.
// "Ersterwerb" is kind 0, active for learners whose number leaves 0 or 2 when divided by 3: 6,667
// of the 20,000 active trainings.
void ChangeTrainingKind(benchmark::State &state)
{
    TOpenModule open;
    TcxComboBox *combo = open.module->cbAusbildungsart;
    int i = 0;
    for (auto _ : state) {
        const int index = combo->Items().indexOf(i++ % 2 ? u"Ersterwerb"_s : u"-- Alle Ausbildungen --"_s);
        combo->Combo()->setCurrentIndex(index);
        // QComboBox emits activated only when a user chooses an entry, not on setCurrentIndex, so
        // the signal is sent by hand.
        Q_EMIT combo->Combo()->activated(index);
        // Events posted by the change are handled here, so their cost is part of the measured
        // time.
        QApplication::processEvents();
    }
    if (open.module->vlvAusbildung->RowCount() == 0)
        state.SkipWithError("nothing shown");
}
BENCHMARK(ChangeTrainingKind)->Unit(benchmark::kMillisecond);

// Goes from A to Z and round again. With 10,000 learners each letter begins 384 or 385 surnames,
// so there are learners to show for whichever letter comes last.
void ChangeLetter(benchmark::State &state)
{
    TOpenModule open;
    TLetterFilterManager *letters = open.module->Buchstabenfilter();
    int i = 0;
    for (auto _ : state) {
        letters->LetterButton(QChar(u'A' + i++ % 26))->trigger();
        QApplication::processEvents();
    }
    if (open.module->vlvAusbildung->RowCount() == 0)
        state.SkipWithError("nothing shown");
}
BENCHMARK(ChangeLetter)->Unit(benchmark::kMillisecond);

// Each time another training, whose lessons are read for its status page.
void MakeTrainingCurrent(benchmark::State &state)
{
    TOpenModule open;
    TtiVTListView *list = open.module->vlvAusbildung;
    int row = 0;
    for (auto _ : state) {
        list->SetFocusedObject(list->ObjectAt(row));
        // The step wraps at the row count. As 37 shares no factor with 20,000, that many rows are
        // all visited before one comes up again. The list must have rows, since the count is the
        // divisor.
        row = (row + 37) % list->RowCount();
        open.module->CommitSelection();
        QApplication::processEvents();
    }
    if (!open.module->AktuelleAusbildung())
        state.SkipWithError("no training current");
}
BENCHMARK(MakeTrainingCurrent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // prepare is passed on, not called here; it has to run before the first benchmark.
    return Bench::RunOffscreen(argc, argv, prepare);
}
