/*
 * Builds three statistics that share one header: a branch, a check combo box of training types or
 * instructors, and a period. The shared base creates and fills these editors, and TakeSelection
 * copies their state into the criteria of a list. Each derived frame then has a visitor read the
 * rows for that list, copies them into a memory dataset and shows them through a template. A
 * derived InitModule has to create its list before the first build, because TakeSelection writes
 * straight into it.
 */
#include "Gui/Statistik/fm_StatistikAuswahl.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_RDOStatistikAusbildung.h"
#include "Models/u_RDOStatistikFahrstundennachweis.h"
#include "Models/u_RDOStatistikUebersichtAusbildung.h"
#include "Platform/Report/ReportDataset.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportValue.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Glyphs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TdmDataBase &dm()
{
    return *TdmDataBase::Instance();
}

/// Remembers the checked items when the drop-down opens and reports a change when it
/// closes, so that checking items inside it recomputes once.
class TDropDownWatcher : public QObject
{
public:
    // The combo box becomes the parent and deletes the watcher, so the creator need not keep the
    // pointer.
    TDropDownWatcher(TcxCheckComboBox *combo, std::function<void()> changed)
        : QObject(combo)
        , FCombo(combo)
        , FChanged(std::move(changed))
    {
        // The filter sits on the window that holds the list view, because that popup is what gets
        // shown and hidden, not the combo box itself.
        combo->Combo()->view()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The value at opening is compared with the value at closing, so checking an item and
        // unchecking it again reports nothing.
        if (event->type() == QEvent::Show)
            FOpened = FCombo->EditValue();
        else if (event->type() == QEvent::Hide && FCombo->EditValue() != FOpened)
            FChanged();
        // False lets the popup go on to handle the event itself.
        return false;
    }

private:
    TcxCheckComboBox *FCombo;
    std::function<void()> FChanged;
    QVariant FOpened;
};

// Gives "Muster, Max" for Max and Muster. If one part is empty the other stands alone without a
// comma, and two empty parts give an empty text. Both parts go into one arg call, so a percent
// sign with a digit inside a name is not replaced in turn.
QString nameOf(const QString &vorname, const QString &nachname)
{
    if (!vorname.isEmpty() && !nachname.isEmpty())
        return u"%1, %2"_s.arg(nachname, vorname);
    return nachname + vorname;
}

} // namespace

// --- shared header ----------------------------------------------------------------------------

void TfmCustomStatistikAuswahl::InitModule()
{
    // The base goes first because it creates the preview; the editors added afterwards appear in
    // the header from left to right in the order of the calls.
    TfmCustomStatistik::InitModule();
    lcbFahrschule = new TcxComboBox(pnlHeader);
    lcbFahrschule->setObjectName(u"lcbFahrschule"_s);
    lcbFahrschule->SetDropDownListStyle(lsFixedList);
    lcbFahrschule->SetImmediatePost(true);
    AddHeaderEditor(u"Fahr&schule:"_s, lcbFahrschule, 200);

    ccbAuswahl = new TcxCheckComboBox(pnlHeader);
    // AuswahlName and AuswahlCaption are pure virtual in this class, so they are asked here and
    // not in a constructor, where the derived overrides could not be reached yet.
    ccbAuswahl->setObjectName(AuswahlName());
    ccbAuswahl->Delimiter = u" | "_s;
    ccbAuswahl->SetCheckGlyph(LoadResourceBitmap(u"IDS_FLATCHECK"_s), 3);
    pmAuswahl = new QMenu(this);
    actMarkAllCCBItems = new TAction(u"Alle Einträge markieren"_s, {}, -1, this);
    actUnmarkAllCCBItems = new TAction(u"Markierung(en) aufheben"_s, {}, -1, this);
    actMarkAllCCBItems->setObjectName(u"actMarkAllCCBItems"_s);
    actUnmarkAllCCBItems->setObjectName(u"actUnmarkAllCCBItems"_s);
    // Between BeginUpdate and EndUpdate the change handler below ignores the single checks, so
    // marking twenty items ends in one SetModified instead of up to twenty.
    actMarkAllCCBItems->OnExecute = [this] {
        BeginUpdate();
        CheckAllCheckComboItems(ccbAuswahl);
        EndUpdate();
        SetModified();
    };
    actMarkAllCCBItems->OnUpdate = [this] {
        // Enabled while at least one item is unchecked: 4 of 5 checked enables it, 5 of 5 does
        // not, and neither does an empty list.
        actMarkAllCCBItems->setEnabled(CountCheckedComboItems(ccbAuswahl) < ccbAuswahl->ItemCount());
    };
    actUnmarkAllCCBItems->OnExecute = [this] {
        BeginUpdate();
        UncheckAllCheckComboItems(ccbAuswahl);
        EndUpdate();
        SetModified();
    };
    actUnmarkAllCCBItems->OnUpdate
        = [this] { actUnmarkAllCCBItems->setEnabled(CountCheckedComboItems(ccbAuswahl) > 0); };
    pmAuswahl->addAction(actMarkAllCCBItems);
    pmAuswahl->addAction(actUnmarkAllCCBItems);
    // The enabled states are worked out just before the menu appears, since the checks may have
    // changed since it was last open.
    connect(pmAuswahl, &QMenu::aboutToShow, this, [this] {
        actMarkAllCCBItems->OnUpdate();
        actUnmarkAllCCBItems->OnUpdate();
    });
    AddMarkItemsButton(ccbAuswahl, [this](int) { PopupMenuBelowEdit(ccbAuswahl, pmAuswahl); });
    AddHeaderEditor(AuswahlCaption(), ccbAuswahl, 260);
    // checks inside the open drop-down count once, when it closes
    disconnect(ccbAuswahl, &TcxCustomEdit::EditValueChanged, this, nullptr);
    // Has to follow the disconnect, which drops the EditValueChanged connections from this combo
    // box to the frame, the one made by AddHeaderEditor included. Changes made while the drop-down
    // is closed count at once, unless an update is running.
    connect(ccbAuswahl, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (!ccbAuswahl->IsDroppedDown() && !IsUpdating())
            SetModified();
    });
    // Takes over for the changes that the handler above skips while the drop-down is open.
    new TDropDownWatcher(ccbAuswahl, [this] { SetModified(); });
    AddDateRange();
}

// Fills both list editors with their change events locked, so that filling them does not mark the
// frame modified. SetDataObject calls this before the first build, which reads the selection from
// these editors.
void TfmCustomStatistikAuswahl::PrepareSelection()
{
    auto *fahrschulen = dm().Cached<TFahrschuleList>();
    EnsureRead(fahrschulen);
    // Caption and OID travel as a pair, so sorting by caption cannot separate them.
    QList<QPair<QString, QString>> entries; // caption, OID
    for (int i = 0; i < fahrschulen->Count(); ++i)
        if (!fahrschulen->Items(i)->Deleted())
            entries.append({ fahrschulen->Items(i)->Caption(), fahrschulen->Items(i)->OID().AsString() });
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    QStringList captions;
    // Filled in the same loop as the captions: the item index of lcbFahrschule is also the index
    // of its OID here, and both must change together.
    FFahrschuleOIDs.clear();
    for (const auto &[caption, oid] : std::as_const(entries)) {
        captions << caption;
        FFahrschuleOIDs << oid;
    }
    lcbFahrschule->LockChangeEvents(true);
    lcbFahrschule->SetItems(captions);
    // Preselects the branch of the options. If that branch is not among the entries, indexOf gives
    // -1 and no branch is preselected.
    lcbFahrschule->SetItemIndex(static_cast<int>(FFahrschuleOIDs.indexOf(GetOptions().FahrschuleOID())));
    lcbFahrschule->LockChangeEvents(false);

    TPerObjList *auswahl = AuswahlListe();
    EnsureRead(auswahl);
    ccbAuswahl->LockChangeEvents(true);
    FillCheckComboBoxFromList(ccbAuswahl, auswahl, true);
    SetCheckComboDropDownRows(ccbAuswahl, ccbAuswahl->ItemCount());
    ccbAuswahl->LockChangeEvents(false);
}

// Everything is copied before anything is checked, so after a failed check list holds the current
// criteria and no rows. The branch is checked before the dates, so with both wrong the user sees
// the message about the branch.
QString TfmCustomStatistikAuswahl::TakeSelection(TRDOCustomAuswahlList &list) const
{
    list.Clear();
    list.AuswahlOIDs.clear();
    // value() returns an empty string for an index outside the list, such as -1 without a
    // selection, and the check below turns that into a message.
    list.FahrschuleOID = FFahrschuleOIDs.value(lcbFahrschule->ItemIndex());
    for (int i = 0; i < ccbAuswahl->ItemCount(); ++i)
        if (ccbAuswahl->ItemChecked(i))
            if (const auto *obj = qobject_cast<const TPerObjAbs *>(ccbAuswahl->ItemTag(i).value<QObject *>()))
                list.AuswahlOIDs << obj->OID().AsString();
    list.DatumVon = edtDatumVon->Date();
    list.DatumBis = edtDatumBis->Date();
    if (list.FahrschuleOID.trimmed().isEmpty())
        return u"Es wurde noch keine Fahrschule ausgewählt."_s;
    return CheckDateRange(list.DatumVon, list.DatumBis);
}

void TfmCustomStatistikAuswahl::SetVariables(TReport &report, const TRDOCustomAuswahlList &list)
{
    const TFahrschule *fahrschule = dm().FindFahrschule(list.FahrschuleOID);
    // A branch that cannot be found gets a substitute text, so the variable has a value in either
    // case.
    report.SetVariable(u"Fahrschule"_s,
        TReportValue::FromText(fahrschule ? fahrschule->Name() : u"Keine Fahrschule ausgewählt!"_s));
    report.SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(list.DatumVon));
    report.SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(list.DatumBis));
}

// --- practical minutes per training ---------------------------------------------------------------

TfmStatistikAusbildungen::TfmStatistikAusbildungen(QWidget *parent)
    : TfmCustomStatistikAuswahl(parent)
{
    setObjectName(u"fmStatistikAusbildungen"_s);
}

// Defined here and not in the header, where the list type is only declared: unique_ptr needs the
// complete type to delete it.
TfmStatistikAusbildungen::~TfmStatistikAusbildungen() = default;

void TfmStatistikAusbildungen::InitModule()
{
    TfmCustomStatistikAuswahl::InitModule();
    FList = std::make_unique<TRDOStatistikAusbildungList>();
}

TPerObjList *TfmStatistikAusbildungen::AuswahlListe() const
{
    return dm().Cached<TAusbildungsartList>();
}

void TfmStatistikAusbildungen::BuildStatistik()
{
    // Runs on each way out, the failed check included, so a wrong selection is reported once and
    // not again until the user changes something.
    const auto done = qScopeGuard([this] { BuildFinished(); });
    if (const QString message = TakeSelection(*FList); !message.isEmpty()) {
        FailCheck(message);
        return;
    }
    // FList carries the criteria in and the rows out, so TakeSelection must have filled it before.
    dm().ExecuteVisitor(u"Read_StatistikAusbildung"_s, FList.get());
    // AppendRow passes its values by position, so the column names here and the values in the loop
    // must keep the same order.
    TMemoryDataset rows(u"Ausbildungen"_s,
        { u"AusbildungOID"_s, u"Ausbildungsart"_s, u"SchuelerName"_s, u"SchuelerAnschrift"_s,
            u"SchuelerGeburtsdatum"_s, u"Anmeldedatum"_s, u"Klasse"_s, u"Dauer"_s });
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikAusbildung *row = FList->Items(i);
        rows.AppendRow(
            { TReportValue::FromText(row->AusbildungOID), TReportValue::FromText(row->Ausbildungsart),
                TReportValue::FromText(nameOf(row->SchuelerVorname, row->SchuelerNachname)),
                TReportValue::FromText(row->SchuelerAnschrift),
                TReportValue::FromDateTime(row->SchuelerGeburtsdatum),
                TReportValue::FromDateTime(row->Anmeldedatum),
                TReportValue::FromText(AusbildungKlassen::GetKlasseName(row->Klasse)),
                TReportValue::FromInteger(row->Dauer) });
    }
    // The lambda refers to rows and FList; that holds because ShowReport calls it before
    // returning, while both still exist.
    ShowReport(TemplateText(u"Ausbildungen"_s), [&](TReport &report) {
        report.BindDataset(&rows);
        SetVariables(report, *FList);
    });
}

// --- trainings registered -------------------------------------------------------------------

TfmStatistikUebersichtAusbildungen::TfmStatistikUebersichtAusbildungen(QWidget *parent)
    : TfmCustomStatistikAuswahl(parent)
{
    setObjectName(u"fmStatistikUebersichtAusbildungen"_s);
}

// Needs the complete list type, as the destructor of the frame above does.
TfmStatistikUebersichtAusbildungen::~TfmStatistikUebersichtAusbildungen() = default;

void TfmStatistikUebersichtAusbildungen::InitModule()
{
    TfmCustomStatistikAuswahl::InitModule();
    FList = std::make_unique<TRDOStatistikUebersichtAusbildungList>();
}

TPerObjList *TfmStatistikUebersichtAusbildungen::AuswahlListe() const
{
    // The same cached training types as in the statistic of practical minutes; only the visitor,
    // the columns and the template differ.
    return dm().Cached<TAusbildungsartList>();
}

void TfmStatistikUebersichtAusbildungen::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    // TakeSelection has already emptied the list, so after a failed check List() shows no rows of
    // an earlier build.
    if (const QString message = TakeSelection(*FList); !message.isEmpty()) {
        FailCheck(message);
        return;
    }
    dm().ExecuteVisitor(u"Read_StatistikUebersichtAusbildung"_s, FList.get());
    TMemoryDataset rows(u"Ausbildungen"_s,
        { u"Ausbildungsart"_s, u"SchuelerName"_s, u"SchuelerAnschrift"_s, u"SchuelerGeburtsdatum"_s,
            u"SchuelerGeburtsort"_s, u"Anmeldedatum"_s, u"Abschlussdatum"_s, u"KlassenBeantragt"_s });
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikUebersichtAusbildung *row = FList->Items(i);
        // Values stand in the order of the column names above. The applied classes are joined into
        // one text, so a training takes one row however many classes it has.
        rows.AppendRow({ TReportValue::FromText(row->Ausbildungsart),
            TReportValue::FromText(FormatNameCaption(row->SchuelerVorname, row->SchuelerNachname, {})),
            TReportValue::FromText(row->SchuelerAnschrift),
            TReportValue::FromDateTime(row->SchuelerGeburtsdatum),
            TReportValue::FromText(row->SchuelerGeburtsort), TReportValue::FromDateTime(row->Anmeldedatum),
            TReportValue::FromDateTime(row->Abschlussdatum),
            TReportValue::FromText(AusbildungKlassen::KlassenAsText(row->KlassenBeantragt)) });
    }
    ShowReport(TemplateText(u"UebersichtAusbildungen"_s), [&](TReport &report) {
        report.BindDataset(&rows);
        SetVariables(report, *FList);
    });
}

// --- lesson record of instructors -----------------------------------------------------------------

TfmStatistikFahrstundennachweis::TfmStatistikFahrstundennachweis(QWidget *parent)
    : TfmCustomStatistikAuswahl(parent)
{
    setObjectName(u"fmStatistikFahrstundennachweis"_s);
}

// Both lists are deleted here, where their types are complete.
TfmStatistikFahrstundennachweis::~TfmStatistikFahrstundennachweis() = default;

void TfmStatistikFahrstundennachweis::InitModule()
{
    TfmCustomStatistikAuswahl::InitModule();
    FList = std::make_unique<TRDOStatistikFahrstundennachweisList>();
    FFahrzeuge = std::make_unique<TRDOStatistikFahrstundennachweisFahrzeugIdxList>();
}

TPerObjList *TfmStatistikFahrstundennachweis::AuswahlListe() const
{
    return dm().Cached<TFahrlehrerList>();
}

void TfmStatistikFahrstundennachweis::BuildStatistik()
{
    const auto done = qScopeGuard([this] { BuildFinished(); });
    const QString message = TakeSelection(*FList);
    // The vehicle list gets the same criteria as the lesson list, and gets them before the check
    // is acted on, so that after a failed check neither list keeps rows of an earlier build.
    FFahrzeuge->Clear();
    FFahrzeuge->FahrschuleOID = FList->FahrschuleOID;
    FFahrzeuge->AuswahlOIDs = FList->AuswahlOIDs;
    FFahrzeuge->DatumVon = FList->DatumVon;
    FFahrzeuge->DatumBis = FList->DatumBis;
    if (!message.isEmpty()) {
        FailCheck(message);
        return;
    }
    // Two reads with the same branch, instructors and period: first the lessons, then the
    // vehicles.
    dm().ExecuteVisitor(u"Read_StatistikFahrstundennachweis"_s, FList.get());
    dm().ExecuteVisitor(u"Read_StatistikFahrstundennachweis_FahrzeugIdx"_s, FFahrzeuge.get());
    TMemoryDataset rows(u"Fahrstundennachweis"_s,
        { u"FahrlehrerOID"_s, u"FahrschuelerOID"_s, u"Fahrtart"_s, u"Klasse"_s, u"Datum"_s, u"Start"_s,
            u"Dauer"_s, u"FahrlehrerName"_s, u"FahrlehrerIndex"_s, u"FahrschuelerName"_s,
            u"FahrzeugIndex"_s });
    for (int i = 0; i < FList->Count(); ++i) {
        const TRDOStatistikFahrstundennachweis *row = FList->Items(i);
        rows.AppendRow({ TReportValue::FromText(row->FahrlehrerOID),
            TReportValue::FromText(row->FahrschuelerOID), TReportValue::FromText(row->Fahrtart),
            TReportValue::FromText(AusbildungKlassen::GetKlasseName(row->Klasse)),
            TReportValue::FromDateTime(row->Datum), TReportValue::FromDateTime(row->Start),
            TReportValue::FromInteger(row->Dauer), TReportValue::FromText(row->FahrlehrerName),
            TReportValue::FromInteger(row->FahrlehrerIndex), TReportValue::FromText(row->FahrschuelerName),
            TReportValue::FromInteger(row->FahrzeugIndex) });
    }
    // A second dataset of its own, because the vehicles are listed once each and not per lesson
    // row.
    TMemoryDataset fahrzeuge(u"FahrzeugIndex"_s, { u"IdxNummer"_s, u"Bezeichnung"_s, u"Kennzeichen"_s });
    for (int i = 0; i < FFahrzeuge->Count(); ++i) {
        const auto *row = FFahrzeuge->Items(i);
        fahrzeuge.AppendRow({ TReportValue::FromInteger(row->IdxNummer),
            TReportValue::FromText(row->Bezeichnung), TReportValue::FromText(row->Kennzeichen) });
    }
    // Both datasets are bound before the report is prepared; they are locals and outlive the call.
    ShowReport(TemplateText(u"Fahrstundennachweis"_s), [&](TReport &report) {
        report.BindDataset(&rows);
        report.BindDataset(&fahrzeuge);
        SetVariables(report, *FList);
    });
}
