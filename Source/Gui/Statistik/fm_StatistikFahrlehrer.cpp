/*
 * Builds three statistics per instructor: trainings by class over a period, and practical and
 * theory minutes for a month. The first two turn the rows read by a visitor into cells, which
 * klassenTabelle sums into a cross table that supplies both dataset and template; the theory
 * statistic fills a dataset directly and uses a stored template. The two monthly frames share year
 * and month editors, whose years are first laid out in InitModule and then extended in
 * PrepareSelection by years found in the data.
 */
#include "Gui/Statistik/fm_StatistikFahrlehrer.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Statistik/u_Kreuztabelle.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_RDOStatistikFahrlehrerFahrstunde.h"
#include "Models/u_RDOStatistikFahrlehrerSchulung.h"
#include "Models/u_RDOStatistikFahrlehrerUnterricht.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportValue.h"
#include "Platform/Widgets/Edits.h"

#include <QScopeGuard>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

TdmDataBase &dm()
{
    return *TdmDataBase::Instance();
}

// One value of one instructor in one class, a count or minutes depending on the statistic. Several
// cells may name the same instructor and class; klassenTabelle adds them up.
struct TZelle
{
    QString Fahrlehrer;
    int Klasse;
    int Wert;
};

/// Instructors (by name) against the classes met (in catalogue order), with totals.
TKreuztabelle klassenTabelle(const QList<TZelle> &zellen)
{
    TKreuztabelle table;
    table.Querformat = true;
    table.Zeilenkopf = u"Fahrlehrer"_s;
    QList<int> klassen;
    // Walking the catalogue and not the cells gives the columns a fixed order, whatever order the
    // rows were read in.
    for (const AusbildungKlassen::TKlasseRegel &regel : AusbildungKlassen::Katalog())
        if (std::any_of(
                zellen.cbegin(), zellen.cend(), [&](const TZelle &z) { return z.Klasse == regel.Klasse; }))
            klassen << regel.Klasse;
    // Classes unknown to the catalogue follow in the order they are met. After this loop each
    // class of a cell has a column, so the indexOf used for summing cannot return -1.
    for (const TZelle &z : zellen)
        if (!klassen.contains(z.Klasse))
            klassen << z.Klasse;
    for (int klasse : std::as_const(klassen)) {
        // Obergruppen and Spalten grow in step, one group heading per column; the total column
        // gets an empty one.
        table.Obergruppen << u"Klassen"_s;
        table.Spalten << AusbildungKlassen::GetKlasseName(klasse);
    }
    table.Obergruppen << QString();
    table.Spalten << u"Gesamt-\nsumme"_s;
    // The map keeps one entry per name and sorts the names by character code. Row numbers can be
    // given only once all names are in, hence the separate loop below.
    std::map<QString, int> rowOf;
    for (const TZelle &z : zellen)
        rowOf.emplace(z.Fahrlehrer, 0);
    for (auto &[name, index] : rowOf) {
        index = static_cast<int>(table.Zeilen.size());
        // Each row starts with a zero for every column, the total included, so a class the
        // instructor never had shows 0 and last() is the total.
        table.Zeilen << TKreuztabelle::Zeile { {}, name, QList<qint64>(table.Spalten.size(), 0) };
    }
    // Cells of 30 and 15 in one class and 45 in another give one instructor the values 45 and 45
    // and a total of 90.
    for (const TZelle &z : zellen) {
        QList<qint64> &werte = table.Zeilen[rowOf.at(z.Fahrlehrer)].Werte;
        werte[klassen.indexOf(z.Klasse)] += z.Wert;
        werte.last() += z.Wert;
    }
    return table;
}

} // namespace

// A null OID becomes "---", so in the cross tables the values without an instructor gather in one
// row of that name.
QString StatistikFahrlehrerName(const QString &oid)
{
    if (IsNullOID(oid))
        return u"---"_s;
    QString name;
    dm().GetFahrlehrerName(oid, name);
    return name;
}

// --- trainings per instructor ------------------------------------------------------------------

TfmStatistikFahrlehrerSchulungen::TfmStatistikFahrlehrerSchulungen(QWidget *parent)
    : TfmCustomStatistik(parent)
{
    setObjectName(u"fmStatistikFahrlehrerSchulungen"_s);
}

// Defined where the list type is complete, which unique_ptr needs for deleting it.
TfmStatistikFahrlehrerSchulungen::~TfmStatistikFahrlehrerSchulungen() = default;

void TfmStatistikFahrlehrerSchulungen::InitModule()
{
    TfmCustomStatistik::InitModule();
    FList = std::make_unique<TRDOStatistikFahrlehrerSchulungList>();
    AddDateRange();
}

void TfmStatistikFahrlehrerSchulungen::PrepareSelection()
{
    // There is no list editor to fill here; the instructors only have to be read before the first
    // build.
    EnsureRead(dm().Cached<TFahrlehrerList>());
}

void TfmStatistikFahrlehrerSchulungen::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    // Emptied before the period is checked, so a refused period leaves no rows of an earlier
    // build.
    FList->Clear();
    // Taken from the options on each build, so a changed setting takes effect with the next one;
    // it must be in place before the visitor runs.
    FList->Zurechnungsschwelle = GetOptions().Statistik()->Zurechnungsschwelle();
    // TakePeriod has already shown the message and emptied the preview when it returns false.
    if (!TakePeriod(FList->DatumVon, FList->DatumBis))
        return;
    dm().ExecuteVisitor(u"Read_StatistikFahrlehrerSchulung"_s, FList.get());
    QList<TZelle> zellen;
    for (int i = 0; i < FList->Count(); ++i)
        zellen << TZelle { StatistikFahrlehrerName(FList->Items(i)->FahrlehrerOID), FList->Items(i)->Klasse,
            FList->Items(i)->Anzahl };
    TKreuztabelle table = klassenTabelle(zellen);
    table.Titel = u"Statistik Fahrlehrer  -  Schulungen"_s;
    // The bracketed text refers to the variables DatumVon and DatumBis, which the binding below
    // has to set under exactly these names.
    table.Zeitraum = u"[SaveDateToStr(DatumVon)] bis [SaveDateToStr(DatumBis)]"_s;
    table.Anmerkung = u"Anmerkung: Alle Werte sind in Anzahl Schulungen angegeben."_s;
    // The report gets a plain pointer to this dataset, so the owner must stay alive until
    // ShowReport returns.
    const std::unique_ptr<TMemoryDataset> rows = table.Dataset();
    ShowReport(table.Template(), [&](TReport &report) {
        report.BindDataset(rows.get());
        report.SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(FList->DatumVon));
        report.SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(FList->DatumBis));
    });
}

// --- month selection -----------------------------------------------------------------------

void TfmCustomStatistikMonat::InitModule()
{
    TfmCustomStatistik::InitModule();
    cbJahr = new TcxComboBox(pnlHeader);
    cbJahr->setObjectName(u"cbJahr"_s);
    cbMonat = new TcxComboBox(pnlHeader);
    cbMonat->setObjectName(u"cbMonat"_s);
    int year, month, day;
    DecodeDate(Today(), year, month, day);
    QStringList years;
    // Runs from the first year of the options to next year: with 2020 as the first and 2024 as the
    // current year, 2020 to 2025 are offered.
    for (int y = GetOptions().ErstesJahr(); y <= year + 1; ++y)
        years << QString::number(y);
    for (TcxComboBox *combo : { cbJahr, cbMonat }) {
        combo->SetDropDownListStyle(lsFixedList);
        combo->SetImmediatePost(true);
    }
    cbJahr->SetItems(years);
    cbJahr->SetItemIndex(static_cast<int>(years.indexOf(QString::number(year))));
    // The empty first item makes the item index equal to the month number, März being 3; Monat()
    // relies on that.
    cbMonat->SetItems({ QString(), u"Januar"_s, u"Februar"_s, u"März"_s, u"April"_s, u"Mai"_s, u"Juni"_s,
        u"Juli"_s, u"August"_s, u"September"_s, u"Oktober"_s, u"November"_s, u"Dezember"_s });
    // Twelve months and the empty item, all visible without scrolling.
    cbMonat->SetDropDownRows(13);
    // the empty month: nothing is read until the user chooses one
    cbMonat->SetItemIndex(0);
    // Connected only after the initial selection, so setting it does not mark the frame modified.
    AddHeaderEditor(u"&Jahr:"_s, cbJahr, 80);
    AddHeaderEditor(u"&Monat:"_s, cbMonat, 120);
}

void TfmCustomStatistikMonat::PrepareSelection()
{
    EnsureRead(dm().Cached<TFahrlehrerList>());
    // a year before the installation's that holds lessons is offered as well
    QList<int> jahre;
    for (const QString &text : cbJahr->Items())
        jahre << text.toInt();
    for (int jahr : ReadDateYears(DatumTabelle(), u"DATUM"_s))
        if (!jahre.contains(jahr))
            jahre << jahr;
    std::sort(jahre.begin(), jahre.end());
    QStringList years;
    for (int jahr : jahre)
        years << QString::number(jahr);
    // The year is remembered as text because its index can move: 2024 has index 4 in 2020 to 2025,
    // but 5 once 2018 is added in front.
    const QString chosen = cbJahr->Text();
    // Replacing the items must not count as a change made by the user.
    cbJahr->LockChangeEvents(true);
    cbJahr->SetItems(years);
    cbJahr->SetItemIndex(static_cast<int>(years.indexOf(chosen)));
    cbJahr->LockChangeEvents(false);
}

int TfmCustomStatistikMonat::Jahr() const
{
    // An empty text gives 0.
    return cbJahr->Text().toInt();
}

void TfmCustomStatistikMonat::SetMonatVariables(TReport &report, int jahr, int monat)
{
    // The names must match those used in the period text of the monthly reports.
    report.SetVariable(u"Jahr"_s, TReportValue::FromInteger(jahr));
    report.SetVariable(u"Monat"_s, TReportValue::FromInteger(monat));
}

int TfmCustomStatistikMonat::Monat() const
{
    // Without a selection the index may be -1; that becomes 0, the same as the empty item, so 0
    // means no month chosen.
    return std::max(0, cbMonat->ItemIndex());
}

// --- practical minutes per instructor -------------------------------------------------------------

TfmStatistikFahrlehrerFahrstunden::TfmStatistikFahrlehrerFahrstunden(QWidget *parent)
    : TfmCustomStatistikMonat(parent)
{
    setObjectName(u"fmStatistikFahrlehrerFahrstunden"_s);
}

TfmStatistikFahrlehrerFahrstunden::~TfmStatistikFahrlehrerFahrstunden() = default;

void TfmStatistikFahrlehrerFahrstunden::InitModule()
{
    TfmCustomStatistikMonat::InitModule();
    FList = std::make_unique<TRDOStatistikFahrlehrerFahrstundeList>();
}

void TfmStatistikFahrlehrerFahrstunden::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    // A refused selection ends the build before the visitor runs.
    if (!TakeMonat(*FList))
        return;
    dm().ExecuteVisitor(u"Read_StatistikFahrlehrerFahrstunde"_s, FList.get());
    QList<TZelle> zellen;
    // The same cells as for the trainings, but with minutes as the value instead of a count.
    for (int i = 0; i < FList->Count(); ++i)
        zellen << TZelle { StatistikFahrlehrerName(FList->Items(i)->FahrlehrerOID), FList->Items(i)->Klasse,
            FList->Items(i)->Dauer };
    TKreuztabelle table = klassenTabelle(zellen);
    table.Titel = u"Statistik Fahrlehrer  -  Fahrstunden"_s;
    // Month and year are filled in by the report from the variables that SetMonatVariables sets.
    table.Zeitraum = u"[MonthIndexToName(Monat)] [Jahr]"_s;
    table.Anmerkung = u"Anmerkung: Alle Werte sind in Minuten angegeben."_s;
    const std::unique_ptr<TMemoryDataset> rows = table.Dataset();
    ShowReport(table.Template(), [&](TReport &report) {
        report.BindDataset(rows.get());
        SetMonatVariables(report, FList->Jahr, FList->Monat);
    });
}

// --- theory minutes per instructor ------------------------------------------------------------

TfmStatistikFahrlehrerUnterricht::TfmStatistikFahrlehrerUnterricht(QWidget *parent)
    : TfmCustomStatistikMonat(parent)
{
    setObjectName(u"fmStatistikFahrlehrerUnterricht"_s);
}

TfmStatistikFahrlehrerUnterricht::~TfmStatistikFahrlehrerUnterricht() = default;

void TfmStatistikFahrlehrerUnterricht::InitModule()
{
    TfmCustomStatistikMonat::InitModule();
    FList = std::make_unique<TRDOStatistikFahrlehrerUnterrichtList>();
}

void TfmStatistikFahrlehrerUnterricht::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    if (!TakeMonat(*FList))
        return;
    dm().ExecuteVisitor(u"Read_StatistikFahrlehrerUnterricht"_s, FList.get());
    // Sorted after reading and before copying, because the dataset takes the rows in list order.
    FList->SortByFahrlehrerName();
    TMemoryDataset rows(u"Fahrlehrer"_s,
        { u"Fahrlehrer"_s, u"Dauer"_s, u"DauerGrundstoff"_s, u"DauerKlassenstoff"_s, u"DatumUnknown"_s });
    for (int i = 0; i < FList->Count(); ++i) {
        const auto *row = FList->Items(i);
        // DatumUnknown holds minutes, not a date: what is left of the total after both kinds of
        // lesson. A total of 300 with 180 Grundstoff and 90 Klassenstoff leaves 30.
        rows.AppendRow({ TReportValue::FromText(StatistikFahrlehrerName(row->FahrlehrerOID)),
            TReportValue::FromInteger(row->Dauer), TReportValue::FromInteger(row->DauerGrundstoff),
            TReportValue::FromInteger(row->DauerKlassenstoff),
            TReportValue::FromInteger(row->Dauer - row->DauerGrundstoff - row->DauerKlassenstoff) });
    }
    ShowReport(TemplateText(u"Unterricht"_s), [&](TReport &report) {
        report.BindDataset(&rows);
        SetMonatVariables(report, FList->Jahr, FList->Monat);
    });
}
