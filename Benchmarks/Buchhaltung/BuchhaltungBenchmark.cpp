// The journal of one client and one year with 20,000 bookings (BENCH_BOOKINGS; cash and bank, income and
// expense on a dozen counter accounts, three booking circles), beside 5,000 bookings of
// another client: opening the module (the journal read, shown and balanced), choosing a
// month filter and going back to all months, and sorting by the booking text, each of
// which recomputes the running balance. Aims: each under 150 ms. OpenJournalAgainstRawRead
// sets the opening against the journal's select read straight through the Firebird client.
#include "Common/AgainstPeer.h"
#include "Common/OffscreenModules.h"
#include "Common/RawClient.h"
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Database/u_Schema.h"
#include "Gui/Buchhaltung/frm_Buchhaltung.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const int Bookings = Bench::SizeFromEnvironment("BENCH_BOOKINGS", 20000);
constexpr int OtherClientBookings = 5000;
const int Year = QDate::currentDate().year();
QString databaseName;
QString mandantOID;

QString store(TCustomDBObject &&obj)
{
    obj.Save();
    return obj.OIDAsString();
}

void storeBookings(const QString &mandant, const QStringList &kassen, const QStringList &konten, int count)
{
    const QStringList kreise { QString(), u"RE"_s, u"KA"_s };
    TBuchungList list;
    for (int i = 0; i < count; ++i) {
        auto *b = new TBuchung;
        b->SetMandantOID(mandant);
        b->SetBuchkontoOID(kassen.at(i % kassen.size()));
        b->SetGegenkontoOID(konten.at(i % konten.size()));
        b->SetBelegdatum(EncodeDate(Year, 1 + i % 12, 1 + i % 28));
        b->SetBuchungskreis(kreise.at(i % kreise.size()));
        b->SetBuchungsnummer(1 + i / 3);
        b->SetBuchungstext(u"Buchung %1 Fahrstunde Müller"_s.arg((i * 7919) % count));
        const bool ausgabe = i % 4 == 0;
        b->SetBruttobetrag(Currency::FromDouble(ausgabe ? -(10 + i % 90) : 20 + (i % 500) * 0.37));
        b->SetSteuersatz(ausgabe ? 0 : 19);
        b->SetObjectState(posCreate);
        list.Add(b);
    }
    list.Save();
}

void prepare()
{
    static QTemporaryDir dir;
    setOptionsFileName(dir.filePath(u"Lenzora.ini"_s));
    databaseName = dir.filePath(u"bench.fdb"_s);
    const TFbConnectParams params { databaseName, u"SYSDBA"_s, {} };
    CreateSchemaDatabase(params);
    RegisterAllVisitors();
    gTIPerMgr().ConnectDatabase(u"IBX"_s, params);
    QStringList mandanten;
    for (const QString &name : { u"Fahrschule Mitte"_s, u"Fahrschule Nord"_s }) {
        TMandant m;
        m.SetName(name);
        mandanten << store(std::move(m));
    }
    QStringList kassen;
    for (const QString &name : { u"Kasse"_s, u"Girokonto"_s }) {
        TBuchkonto k;
        k.SetMandantOID(mandanten.at(0));
        k.SetName(name);
        kassen << store(std::move(k));
    }
    QStringList konten;
    for (int i = 0; i < 12; ++i) {
        TKonto k;
        k.SetKontoname(u"Konto %1"_s.arg(i));
        k.SetKontotyp(i % 3 == 0 ? u"A"_s : u"E"_s);
        k.SetAktiv(true);
        konten << store(std::move(k));
    }
    storeBookings(mandanten.at(0), kassen, konten, Bookings);
    storeBookings(mandanten.at(1), kassen, konten, OtherClientBookings);
    GetOptions().Buchhaltung()->SetDefaultMandantOID(mandanten.at(0));
    mandantOID = mandanten.at(0);
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
}

using TOpenModule = Bench::TShownModule<TfrmBuchhaltung>;

void OpenJournal(benchmark::State &state)
{
    for (auto _ : state) {
        TOpenModule open;
        state.PauseTiming();
        if (open.module->vstJournal->RowCount() != Bookings || open.module->Summen().Anzahl != Bookings)
            state.SkipWithError("not every booking of the client and year shown");
        {
            TOpenModule gone = std::move(open);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(OpenJournal)->Unit(benchmark::kMillisecond);

// The journal's select of the client's year, as its list reads it.
constexpr auto RawJournal
    = "select OID, MANDANT_OID, BUCHKONTO_OID, GEGENKONTO_OID, AUSBILDUNG_OID, RECHNUNG_OID, BELEGDATUM, "
      "BUCHUNGSKREIS, BUCHUNGSNUMMER, BUCHUNGSTEXT, BRUTTOBETRAG, NETTOBETRAG, STEUERSATZ, "
      "RDB$RECORD_VERSION from JOURNAL where (extract(YEAR from BELEGDATUM) = ?) and (MANDANT_OID = ?)";

void OpenJournalAgainstRawRead(benchmark::State &state)
{
    Bench::RawClient raw(databaseName);
    std::optional<TOpenModule> open;
    Bench::RawRows kept;
    bool right = true;
    Bench::AgainstPeer(
        state,
        { "the journal opened (the client's year read, shown and balanced)",
            "the journal's select read raw, its values kept" },
        [&] {
            open.emplace();
            right = open->module->vstJournal->RowCount() == Bookings && right;
        },
        [&] {
            right = raw.Read(kept, RawJournal, { Year, mandantOID }, Bookings) == std::size_t(Bookings)
                && right;
        },
        [&] {
            open.reset();
            kept.Clear();
        });
    open.reset();
    if (!right)
        state.SkipWithError("not every booking of the client and year read and shown");
}
BENCHMARK(OpenJournalAgainstRawRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The floor of the opening: reading the bookings alone.
void ReadJournal(benchmark::State &state)
{
    TdmDataBase dm;
    auto *list = dm.Cached<TBuchungList>();
    list->MandantOID = GetOptions().Buchhaltung()->DefaultMandantOID();
    list->Buchungsjahr = static_cast<quint16>(Year);
    for (auto _ : state) {
        state.PauseTiming();
        list->Clear(); // the last read's bookings freed untimed
        state.ResumeTiming();
        list->Read();
    }
    if (list->Count() != Bookings)
        state.SkipWithError("not every booking read");
}
BENCHMARK(ReadJournal)->Unit(benchmark::kMillisecond);

// A month chosen, then all months again: the rows filtered and balanced anew each time.
void FilterByMonth(benchmark::State &state)
{
    TOpenModule open;
    QComboBox *monat = open.module->cbFilterMonat;
    int i = 0;
    for (auto _ : state) {
        const int index = i++ % 2 ? 0 : 1 + i % 12;
        monat->setCurrentIndex(index);
        Q_EMIT monat->activated(index);
        QApplication::processEvents();
    }
    if (open.module->vstJournal->RowCount() == 0)
        state.SkipWithError("nothing shown");
}
BENCHMARK(FilterByMonth)->Unit(benchmark::kMillisecond);

// Sorting by the booking text, ascending and descending: the balance follows the order.
void SortAndRebalance(benchmark::State &state)
{
    TOpenModule open;
    QHeaderView *header = open.module->vstJournal->Tree()->header();
    for (auto _ : state) {
        Q_EMIT header->sectionClicked(jcBuchungstext);
        QApplication::processEvents();
    }
    if (open.module->Summen().Anzahl != Bookings)
        state.SkipWithError("rows lost");
}
BENCHMARK(SortAndRebalance)->Unit(benchmark::kMillisecond);

// The running balance and footer alone over every shown row.
void RecomputeBalance(benchmark::State &state)
{
    TOpenModule open;
    for (auto _ : state)
        open.module->UpdateSaldo();
    if (open.module->Summen().Anzahl != Bookings)
        state.SkipWithError("rows lost");
}
BENCHMARK(RecomputeBalance)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::RunOffscreen(argc, argv, prepare);
}
