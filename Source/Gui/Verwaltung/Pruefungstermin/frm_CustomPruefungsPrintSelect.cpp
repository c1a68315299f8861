/*
 * Lists exam dates from a start date on and prints a report for the focused one. Execute stores
 * the start date before the modal run, SetDataObject puts it into the filter, and ReadList fills
 * the list that the base class owns for the view. The print action and a double click both end in
 * PrintDatum, where the two derived dialogs each read their own rows for that date and pass them
 * to the report module. The second one adds a filter for the kind of exam, which applies to the
 * list and to the print.
 */
#include "Gui/Verwaltung/Pruefungstermin/frm_CustomPruefungsPrintSelect.h"

#include "Core/u_Options.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Models/u_PruefungsvorschlagBOM.h"
#include "Models/u_RDOPruefungAusbildungsabschluss.h"
#include "Models/u_RDOPruefungsvorschlag.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int PruefungsvorschlagRID = 14200;
constexpr int AusbildungsabschlussRID = 14300;

} // namespace

TfrmCustomPruefungsPrintSelect::TfrmCustomPruefungsPrintSelect(QWidget *owner)
    : TfrmCustomListDialog(owner)
    , dedStartdatum(new TcxDateEdit(this))
    , FList(std::make_unique<TPruefungsvorschlagList>())
{
    pnlHeader->hide();
    auto *bar = new QWidget(ClientArea());
    bar->setObjectName(u"pnlFilter"_s);
    FFilterBar = new QHBoxLayout(bar);
    FFilterBar->setContentsMargins(8, 6, 8, 2);
    auto *label = new QLabel(u"Filter Startdatum:"_s, bar);
    label->setBuddy(dedStartdatum);
    dedStartdatum->setObjectName(u"dedStartdatum"_s);
    dedStartdatum->setMinimumWidth(110);
    dedStartdatum->DateOnError = deToday;
    FFilterBar->addWidget(label);
    FFilterBar->addWidget(dedStartdatum);
    FFilterBar->addStretch(1);
    // Index 1 makes the bar the second entry of the column. If the client area has another kind of
    // layout, the bar is not inserted.
    if (auto *column = qobject_cast<QVBoxLayout *>(ClientArea()->layout()))
        column->insertWidget(1, bar);

    vlvList->AddColumn(u"Datum"_s, u"Datum"_s, 120, lckDate, u"dd.mm.yyyy"_s);
    vlvList->AddColumn(u"Anzahl der Prüflinge"_s, u"Anzahl"_s, 140);
    for (TAction *a : { actAddItem, actEditItem, actViewItem, actDeleteItem })
        a->setVisible(false);
    actPrintPreview->OnExecute = [this] {
        if (const auto *v = qobject_cast<const TPruefungsvorschlag *>(vlvList->FocusedObject()))
            PrintDatum(v->Datum());
    };
    actPrintPreview->OnUpdate = [this] { actPrintPreview->setEnabled(vlvList->SelectedCount() > 0); };
    vlvList->OnDblClick = [this](TtiVTListView *) {
        // A double click beside the rows must not print the date that happens to have the focus.
        if (vlvList->RowAtMouse() >= 0)
            actPrintPreview->Execute();
    };
    ConnectDateEntered(dedStartdatum, this, [this] {
        if (!IsUpdating())
            ReadList();
    });
    resize(360, 420);
}

TfrmCustomPruefungsPrintSelect::~TfrmCustomPruefungsPrintSelect()
{
    // FList is destroyed with this class's members, before the base class takes down the view, so
    // the view has to let go of the list first.
    vlvList->SetData(nullptr);
}

void TfrmCustomPruefungsPrintSelect::SetDataObject(QObject *)
{
    TfrmCustomListDialog::SetDataObject(nullptr);
    // The update bracket keeps the date change from starting a read of its own; the list is then
    // read once below.
    BeginUpdate();
    dedStartdatum->SetDate(FStartdatum > 0 ? FStartdatum : Today());
    EndUpdate();
    ReadList();
}

void TfrmCustomPruefungsPrintSelect::ReadList()
{
    const TDateTime von = dedStartdatum->Date();
    // An empty or invalid start date leaves the rows shown so far in place.
    if (von <= 0 || von == NoDate)
        return;
    // The view is detached before the list is cleared, so that it does not hold rows that are
    // gone.
    vlvList->SetData(nullptr);
    FList->Clear();
    FList->SetDatumVon(von);
    // Calendar years, not a number of days: a start on 15 March 2024 reads up to 15 March 2026.
    FList->SetDatumBis(FromQDate(ToQDate(von).addYears(2)));
    try {
        FList->Read();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
    // Also reached after a failed read, once the message is closed; the view then shows whatever
    // the list holds.
    vlvList->SetData(FList.get());
    if (vlvList->RowCount() > 0)
        vlvList->SetFocusedObject(vlvList->ObjectAt(0));
    RequestActionUpdate();
}

TfrmPruefungsvorschlagList::TfrmPruefungsvorschlagList(QWidget *owner)
    : TfrmCustomPruefungsPrintSelect(owner)
{
    setWindowTitle(u"Prüfungsdatum auswählen"_s);
    actPrintPreview->setText(u"Vorschlagsliste &drucken..."_s);
}

void TfrmPruefungsvorschlagList::FormCreate()
{
    StorePlacementIn(u"PruefungsvorschlagList"_s);
}

void TfrmPruefungsvorschlagList::PrintDatum(TDateTime datum)
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    TRDOPruefungsvorschlagList rows;
    rows.SetDatum(datum);
    rows.Read();
    // Merged before the report is prepared, because the report takes its rows from this list. The
    // list is local and has to live until the report has been shown.
    rows.MergeDuplicates();
    if (!report->PrepareReportByRID(PruefungsvorschlagRID, &rows))
        return;
    report->SetVariable(u"Datum"_s, TReportValue::FromDateTime(datum));
    report->ShowPreparedReport(false);
}

TfrmAusbildungsabschlussList::TfrmAusbildungsabschlussList(QWidget *owner)
    : TfrmCustomPruefungsPrintSelect(owner)
    , cbPruefungsart(new TcxComboBox(this))
{
    setWindowTitle(u"Nachweisliste Ausbildungsabschluss"_s);
    actPrintPreview->setText(u"Nachweisliste &drucken..."_s);
    cbPruefungsart->setObjectName(u"cbPruefungsart"_s);
    cbPruefungsart->SetDropDownListStyle(lsFixedList);
    cbPruefungsart->SetItems({ u"theoretisch"_s, u"praktisch"_s });
    cbPruefungsart->SetItemIndex(0);
    // Matches the preselected index 0, as the filter value is the index plus one. It is set here
    // because the change handler is connected only further down.
    List()->SetPruefartFilter(1);
    auto *label = new QLabel(u"Art der Prüfung:"_s, this);
    label->setBuddy(cbPruefungsart);
    FilterBar()->insertWidget(2, label);
    FilterBar()->insertWidget(3, cbPruefungsart);
    // The base bar holds label, date and stretch. Label and combo box go in at 2 and 3, then the
    // gap at 2 pushes both back: label, date, gap, label, combo box, stretch.
    FilterBar()->insertSpacing(2, 12);
    connect(cbPruefungsart, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating())
            return;
        List()->SetPruefartFilter(static_cast<quint8>(cbPruefungsart->ItemIndex() + 1));
        ReadList();
    });
}

void TfrmAusbildungsabschlussList::FormCreate()
{
    StorePlacementIn(u"AusbildungsabschlussList"_s);
}

void TfrmAusbildungsabschlussList::PrintDatum(TDateTime datum)
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // The same index-plus-one value as in the list filter: 1 is theoretical, 2 is practical. It
    // selects the rows and also the wording on the report.
    const int art = cbPruefungsart->ItemIndex() + 1;
    TRDOPruefungAusbildungsabschlussList rows;
    rows.SetDatum(datum);
    rows.SetPruefart(static_cast<quint8>(art));
    rows.Read();
    rows.MergeClasses();
    if (!report->PrepareReportByRID(AusbildungsabschlussRID, &rows))
        return;
    report->SetStringVariable(u"Fahrschulname"_s, GetOptions().FahrschuleName());
    report->SetStringVariable(u"Fahrschulnummer"_s, QString());
    report->SetStringVariable(u"Pruefungsart"_s, art == 1 ? u"theoretisch"_s : u"praktisch"_s);
    report->SetVariable(u"Pruefungsdatum"_s, TReportValue::FromDateTime(datum));
    report->ShowPreparedReport(true);
}
