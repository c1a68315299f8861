/*
 * Runs three reports over a period: exam results per examiner, monthly turnover of one client, and
 * driving time per vehicle. In each, InitModule builds the list and the header editors and
 * PrepareSelection provides the cached master data. BuildStatistik then empties the list, puts the
 * criteria into it, lets a named visitor fill it from the database and turns the records into an
 * in-memory dataset for the report. The list therefore carries both the query's parameters and its
 * result. The vehicle report has no fixed layout: its columns depend on the data, so it goes
 * through a TKreuztabelle.
 */
#include "Gui/Statistik/fm_StatistikFahrpruefer.h"

#include "Core/u_Options.h"
#include "Core/u_StaticLookups.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Statistik/u_Kreuztabelle.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_RDOStatistikFahrzeug.h"
#include "Models/u_RDOStatistikPruefer.h"
#include "Models/u_RDOStatistikUmsatz.h"
#include "Platform/Report/ReportFormat.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportValue.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"

#include <QScopeGuard>
#include <map>

using namespace Qt::StringLiterals;

namespace {

TdmDataBase &dm()
{
    return *TdmDataBase::Instance();
}

void setPeriod(TReport &report, TDateTime von, TDateTime bis)
{
    report.SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(von));
    report.SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(bis));
}

} // namespace

QString Erfolgsquote(int gesamtzahl, int bestanden)
{
    if (gesamtzahl == 0)
        return u"---"_s;
    // The factor 100.0 keeps the division out of integer arithmetic: 2 passed of 3 gives 66.67,
    // rounded to 66.7. The check above keeps a total of 0 from reaching the division.
    const double quote = bestanden == 0 ? 0 : RoundDecimals(bestanden * 100.0 / gesamtzahl, 1);
    return Format(u"%.1f %%"_s, { quote });
}

// --- examiners -------------------------------------------------------------------------------

TfmStatistikFahrpruefer::TfmStatistikFahrpruefer(QWidget *parent)
    : TfmCustomStatistik(parent)
{
    setObjectName(u"fmStatistikFahrpruefer"_s);
}

TfmStatistikFahrpruefer::~TfmStatistikFahrpruefer() = default;

void TfmStatistikFahrpruefer::InitModule()
{
    TfmCustomStatistik::InitModule();
    FList = std::make_unique<TRDOStatistikFahrprueferList>();
    AddDateRange();
}

void TfmStatistikFahrpruefer::PrepareSelection()
{
    // BuildStatistik prints examiners by caption while the records only carry their OID, so the
    // cached list is needed before the first build.
    EnsureRead(dm().Cached<TFahrprueferList>());
}

void TfmStatistikFahrpruefer::BuildStatistik()
{
    // The guard runs BuildFinished on every way out of the function, including the early return
    // for a rejected period.
    const auto done = qScopeGuard([this] { BuildFinished(); });
    FList->Clear();
    if (!TakePeriod(FList->DatumVon, FList->DatumBis))
        return;
    dm().ExecuteVisitor(u"Read_StatistikFahrpruefer"_s, FList.get());
    TMemoryDataset rows(u"RDSFahrpruefer"_s,
        { u"Name"_s, u"Pruefungen"_s, u"Bestanden"_s, u"Durchgefallen"_s, u"Erfolgsquote"_s });
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikFahrpruefer *row = FList->Items(i);
        QString name;
        dm().GetFahrprueferCaption(row->FahrprueferOID, name);
        // Failed exams are not stored in the record but derived: 10 exams with 7 passed give 3
        // failed. The values must keep the order of the field names given to rows.
        rows.AppendRow({ TReportValue::FromText(name), TReportValue::FromInteger(row->Gesamtzahl),
            TReportValue::FromInteger(row->Bestanden),
            TReportValue::FromInteger(row->Gesamtzahl - row->Bestanden),
            TReportValue::FromText(Erfolgsquote(row->Gesamtzahl, row->Bestanden)) });
    }
    // The callback binds the local dataset by address, so rows has to outlive the report's use of
    // it and must not move into a narrower scope.
    ShowReport(TemplateText(u"Fahrpruefer"_s), [&](TReport &report) {
        report.BindDataset(&rows);
        setPeriod(report, FList->DatumVon, FList->DatumBis);
    });
}

// --- turnover --------------------------------------------------------------------------------

TfmStatistikUmsatz::TfmStatistikUmsatz(QWidget *parent)
    : TfmCustomStatistik(parent)
{
    setObjectName(u"fmStatistikUmsatz"_s);
}

TfmStatistikUmsatz::~TfmStatistikUmsatz() = default;

void TfmStatistikUmsatz::InitModule()
{
    TfmCustomStatistik::InitModule();
    FList = std::make_unique<TRDOStatistikUmsatzList>();
    cbMandant = new TcxComboBox(pnlHeader);
    cbMandant->setObjectName(u"cbMandant"_s);
    cbMandant->SetDropDownListStyle(lsFixedList);
    cbMandant->SetImmediatePost(true);
    AddHeaderEditor(u"&Mandant:"_s, cbMandant, 200);
    AddDateRange();
}

void TfmStatistikUmsatz::PrepareSelection()
{
    auto *mandanten = dm().Cached<TMandantList>();
    EnsureRead(mandanten);
    QStringList names;
    // FMandantOIDs runs parallel to the combo box items: item i of the box belongs to OID i. Both
    // are rebuilt together, and a deleted client is skipped in both, otherwise the turnover of the
    // wrong client would be shown.
    FMandantOIDs.clear();
    for (int i = 0; i < mandanten->Count(); ++i) {
        const auto *mandant = qobject_cast<const TMandant *>(mandanten->Items(i));
        if (!mandant || mandant->Deleted())
            continue;
        names << mandant->Name();
        FMandantOIDs << mandant->OID().AsString();
    }
    // Change events stay locked while the items and the default are set, so filling the box does
    // not count as a choice by the user.
    cbMandant->LockChangeEvents(true);
    cbMandant->SetItems(names);
    // indexOf returns -1 if the default client is not among the offered ones; the box then shows
    // no selection and BuildStatistik asks for one.
    cbMandant->SetItemIndex(
        static_cast<int>(FMandantOIDs.indexOf(GetOptions().Buchhaltung()->DefaultMandantOID())));
    cbMandant->LockChangeEvents(false);
}

void TfmStatistikUmsatz::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    FList->Clear();
    // With nothing selected the index is -1, for which value() returns an empty string instead of
    // failing; the check below relies on that.
    FList->MandantOID = FMandantOIDs.value(cbMandant->ItemIndex());
    FList->DatumVon = edtDatumVon->Date();
    FList->DatumBis = edtDatumBis->Date();
    QString message;
    // Only one message is reported: the date range is not checked until a client is chosen.
    if (FList->MandantOID.isEmpty())
        message = u"Es wurde noch kein Mandant ausgewählt."_s;
    else
        message = CheckDateRange(FList->DatumVon, FList->DatumBis);
    if (!message.isEmpty()) {
        FailCheck(message);
        return;
    }
    dm().ExecuteVisitor(u"Read_StatistikUmsatz"_s, FList.get());
    TMemoryDataset rows(
        u"Umsatz"_s, { u"Buchungsjahr"_s, u"Buchungsmonat"_s, u"Einnahmen"_s, u"Ausgaben"_s, u"Gewinn"_s });
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikUmsatz *row = FList->Items(i);
        // Expenses are derived from the other two amounts: income of 5000 and a profit of 1200
        // give expenses of 3800.
        rows.AppendRow({ TReportValue::FromInteger(row->Buchungsjahr),
            TReportValue::FromInteger(row->Buchungsmonat), TReportValue::FromCurrency(row->Einnahmen),
            TReportValue::FromCurrency(row->Einnahmen - row->Gewinn),
            TReportValue::FromCurrency(row->Gewinn) });
    }
    const TMandant *mandant = dm().FindMandant(FList->MandantOID);
    ShowReport(TemplateText(u"Umsatz"_s), [&](TReport &report) {
        report.BindDataset(&rows);
        setPeriod(report, FList->DatumVon, FList->DatumBis);
        report.SetVariable(u"Mandant"_s,
            TReportValue::FromText(mandant ? mandant->Caption() : u"Kein Mandant ausgewählt!"_s));
    });
}

// --- vehicles --------------------------------------------------------------------------------

TfmStatistikFahrzeug::TfmStatistikFahrzeug(QWidget *parent)
    : TfmCustomStatistik(parent)
{
    setObjectName(u"fmStatistikFahrzeug"_s);
}

TfmStatistikFahrzeug::~TfmStatistikFahrzeug() = default;

void TfmStatistikFahrzeug::InitModule()
{
    TfmCustomStatistik::InitModule();
    FList = std::make_unique<TRDOStatistikFahrzeugList>();
    AddDateRange();
}

void TfmStatistikFahrzeug::PrepareSelection()
{
    EnsureRead(dm().Cached<TFahrzeugList>());
}

void TfmStatistikFahrzeug::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    FList->Clear();
    if (!TakePeriod(FList->DatumVon, FList->DatumBis))
        return;
    dm().ExecuteVisitor(u"Read_StatistikFahrzeug"_s, FList.get());

    // Columns: per year the kinds of drive met (in the lookup's order) and the year's sum.
    const TLkpPraxisFahrtartList &fahrtarten = dm().LkpPraxisFahrtart();
    // Both maps are sorted by key, and that alone fixes the column order: years ascending, within
    // a year by lookup position. Repeated records of one kind and year fall onto the same entry.
    std::map<int, std::map<int, QString>> kinds; // year → kind position → key
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikFahrzeug *row = FList->Items(i);
        kinds[row->DatumJahr][fahrtarten.GetItemIndexByKey(row->Fahrtart)] = row->Fahrtart;
    }
    TKreuztabelle table;
    table.Titel = u"Statistik Fahrzeug"_s;
    // The brackets hold expressions that the report evaluates with the variables set at the end of
    // this method, so the names here and there must match.
    table.Zeitraum = u"[SaveDateToStr(DatumVon)] bis: [SaveDateToStr(DatumBis)]"_s;
    table.Anmerkung = u"Anmerkung: Alle Werte sind in Stunden angegeben."_s;
    table.Zeilenkopf = u"Fahrzeug / Monat"_s;
    table.Zeilenkopfbreite = 50;
    table.Gruppiert = true;
    // minutes as hours and minutes, "2:15"; nothing for none
    table.Zellformat = u"IIF({} > 0, ({} div 60) + ':' + IIF({} mod 60 > 9, '', '0') + ({} mod 60), '')"_s;
    QMap<QPair<int, QString>, int> column; // (year, key) → column
    QMap<int, int> yearSum;
    // Each column index is the size of Spalten just before the append. If 2023 has two kinds and
    // 2024 has one, the kinds of 2023 get 0 and 1 and its sum 2, the kind of 2024 gets 3 and its
    // sum 4, and the grand total gets 5.
    for (const auto &[year, keys] : kinds) {
        for (const auto &[position, key] : keys) {
            Q_UNUSED(position)
            QString caption;
            dm().GetPraxisFahrtartShortName(key, caption);
            column.insert({ year, key }, static_cast<int>(table.Spalten.size()));
            table.Obergruppen << QString::number(year);
            table.Spalten << (caption.isEmpty() ? key : caption);
        }
        // The sum column carries the year as its upper caption too, so the header spans it
        // together with the kinds of that year.
        yearSum.insert(year, static_cast<int>(table.Spalten.size()));
        table.Obergruppen << QString::number(year);
        table.Spalten << u"Summe"_s;
    }
    const int total = static_cast<int>(table.Spalten.size());
    // The empty upper caption keeps Obergruppen as long as Spalten. Without any record the grand
    // total is column 0 and the only one.
    table.Obergruppen << QString();
    table.Spalten << u"Gesamt-\nsumme"_s;

    // Rows: vehicle, then month (of any year).
    auto vehicleText = [](const QString &oid) {
        const TFahrzeug *f = dm().FindFahrzeug(oid);
        if (!f)
            return QString();
        return f->Kennzeichen().isEmpty() ? f->Bezeichnung()
                                          : f->Bezeichnung() + u"\r\n("_s + f->Kennzeichen() + u')';
    };
    // Rows are keyed by the caption instead of the OID, so the vehicles come out sorted by caption
    // and the records of one group stand together. The first pass only collects the keys; the row
    // numbers can be given once all are known, in sorted order.
    std::map<std::pair<QString, int>, int> rowOf; // (vehicle, month) → row
    for (int i = 0; i < FList->Count(); ++i)
        rowOf.emplace(
            std::make_pair(vehicleText(FList->Items(i)->FahrzeugOID), FList->Items(i)->DatumMonat), 0);
    for (auto &[key, index] : rowOf) {
        index = static_cast<int>(table.Zeilen.size());
        TKreuztabelle::Zeile zeile;
        zeile.Gruppe = key.first;
        zeile.Text = ReportFormat::ShortMonthName(key.second);
        // The grand total is the last column, so total + 1 cells cover the row, all starting at 0.
        zeile.Werte = QList<qint64>(total + 1, 0);
        table.Zeilen << zeile;
    }
    // Every record counts three times: 90 minutes in March 2024 go into the cell of its kind, the
    // sum of 2024 and the grand total. March of another year lands in the same row but in other
    // columns. at() finds each key because the pass above entered the same records.
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikFahrzeug *row = FList->Items(i);
        QList<qint64> &werte
            = table.Zeilen[rowOf.at({ vehicleText(row->FahrzeugOID), row->DatumMonat })].Werte;
        werte[column.value({ row->DatumJahr, row->Fahrtart })] += row->Dauer;
        werte[yearSum.value(row->DatumJahr)] += row->Dauer;
        werte[total] += row->Dauer;
    }

    const std::unique_ptr<TMemoryDataset> rows = table.Dataset();
    ShowReport(table.Template(), [&](TReport &report) {
        report.BindDataset(rows.get());
        report.SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(FList->DatumVon));
        report.SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(FList->DatumBis));
    });
}
