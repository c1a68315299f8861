/*
 * Turns the start date and period chosen in the tool bar into a from-date and to-date for the
 * derived modules. User input ends in the virtual Refresh, whose implementation is expected to
 * call ComputeZeitraum before it uses the period. Changes made by the code itself run under
 * BeginUpdate, so the editors' handlers stay quiet and the caller refreshes once.
 */
#include "Gui/Termine/frm_CustomZeitraumModule.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

TfrmCustomZeitraumModule::TfrmCustomZeitraumModule(TZeitraumArt art, int defaultEntry, QWidget *owner)
    : TfrmCustomMainModule(owner)
    , tbZeitraum(new QToolBar(this))
    , tbtnHeute(new QToolButton(this))
    , edtStartdatum(new TcxDateEdit(this))
    , cbZeitraum(new TcxComboBox(this))
    , lblFooterText(new QLabel(this))
    , FArt(art)
    , FDefaultEntry(defaultEntry)
{
    tbZeitraum->setObjectName(u"tbZeitraum"_s);
    SetToolBarTabStops(tbZeitraum);
    tbZeitraum->setMovable(false);
    tbtnHeute->setObjectName(u"tbtnHeute"_s);
    tbtnHeute->setText(u"&Heute"_s);
    tbtnHeute->setToolButtonStyle(Qt::ToolButtonTextOnly);
    edtStartdatum->setObjectName(u"edtStartdatum"_s);
    edtStartdatum->setFixedWidth(120);
    cbZeitraum->setObjectName(u"cbZeitraum"_s);
    cbZeitraum->SetDropDownListStyle(lsFixedList);
    // The captions depend on the kind of module. ComputeZeitraum later passes the item index to
    // ZeitraumCode, so the position of a caption decides which period it selects.
    cbZeitraum->SetItems(ZeitraumCaptions(art));
    cbZeitraum->Combo()->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbZeitraum->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *lblStartdatum = new QLabel(u"Startdatum:"_s, this);
    lblStartdatum->setContentsMargins(8, 0, 4, 0);
    auto *lblZeitraum = new QLabel(u"Zeitraum:"_s, this);
    lblZeitraum->setContentsMargins(8, 0, 4, 0);
    tbZeitraum->addWidget(tbtnHeute);
    tbZeitraum->addWidget(lblStartdatum);
    tbZeitraum->addWidget(edtStartdatum);
    tbZeitraum->addWidget(lblZeitraum);
    tbZeitraum->addWidget(cbZeitraum);
    lblFooterText->setObjectName(u"lblFooterText"_s);
    lblFooterText->setContentsMargins(4, 2, 4, 2);

    connect(tbtnHeute, &QToolButton::clicked, this, Guarded([this] { tbtnHeuteClick(); }));
    ConnectDateEntered(edtStartdatum, this, [this] { edtStartdatumEditValueChanged(); });
    connect(cbZeitraum, &TcxCustomEdit::EditValueChanged, this,
        Guarded([this] { cbZeitraumEditValueChanged(); }));
}

void TfrmCustomZeitraumModule::MainModuleShowing()
{
    if (FShownOnce) {
        ShowAgain();
        return;
    }
    FShownOnce = true;
    setStartdatum(Today(), FDefaultEntry);
    Refresh(true);
}

void TfrmCustomZeitraumModule::setStartdatum(TDateTime value, int entry)
{
    // Without the lock each of the two editors would start its own refresh, the first one with the
    // new date and the old period.
    BeginUpdate();
    edtStartdatum->SetDate(value);
    cbZeitraum->SetItemIndex(entry);
    EndUpdate();
    // The handlers were held back, so the period is computed here and is valid before the caller
    // refreshes.
    ComputeZeitraum();
}

void TfrmCustomZeitraumModule::tbtnHeuteClick()
{
    setStartdatum(Today(), 0);
    // Not forced: the derived module decides whether the new period needs a read.
    Refresh(false);
}

void TfrmCustomZeitraumModule::edtStartdatumEditValueChanged()
{
    // An empty date is passed over, so the rows shown stay as they are until a date is entered.
    if (IsUpdating() || edtStartdatum->Date() == NoDate)
        return;
    Refresh(false);
}

void TfrmCustomZeitraumModule::cbZeitraumEditValueChanged()
{
    if (IsUpdating())
        return;
    Refresh(false);
}

void TfrmCustomZeitraumModule::ComputeZeitraum()
{
    const TDateTime start = edtStartdatum->Date();
    // An empty editor counts as today, for instance when the period box is changed while no date
    // is entered. The time of day is cut off, so 45000.75 becomes 45000.
    FStartdatum = start == NoDate ? Today() : DatePartOf(start);
    FZeitraumCode = ZeitraumCode(cbZeitraum->ItemIndex());
    // The leading colons are needed: inside the class the plain name finds the member function,
    // which hides the free one.
    FPeriode = ::ComputeZeitraum(FArt, FZeitraumCode, FStartdatum);
    // Code 0 is the period without bounds, for which a start date has no effect.
    if (FStartdatumOnlyForPeriods)
        edtStartdatum->setEnabled(FZeitraumCode != 0);
}

void TfrmCustomZeitraumModule::PrintShownRows(int rid, const TtiVTListView *view)
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    // rows stored, changed or deleted at other workstations since the list was read
    Refresh(true);
    TPerObjList list; // owns the clones until the preview has closed
    // Runs over the rows of the view and not over its data, which gives the clones the shown order
    // and leaves out filtered rows.
    for (int row = 0; row < view->RowCount(); ++row)
        list.Add(ClonePerObj(*view->ObjectAt(row)));
    if (!report->PrepareReportByRID(rid, &list))
        return;
    // The templates print the dates through SaveDateToStr; an open bound prints empty.
    const auto datum = [](TDateTime d) {
        return TReportValue::FromDateTime(d == OpenPeriodBegin || d == OpenPeriodEnd ? 0 : d);
    };
    // Read only after the refresh above, which can compute the period anew, so the printed dates
    // belong to the printed rows.
    report->SetVariable(u"DatumVon"_s, datum(FPeriode.Von));
    report->SetVariable(u"DatumBis"_s, datum(FPeriode.Bis));
    report->ShowPreparedReport(false);
}
