/*
 * Lets the user choose a training day and an instructor and opens the booking dialog for that
 * pair. Filter values become the range FVon to FBis, LoadDates reads the days in it, and the
 * focused day decides which instructors LoadInstructors reads. Buchen and a double click on a day
 * both end in runBooking, which refreshes the counts after a successful booking. The first read
 * happens in showEvent, so a caller can still set the filter beforehand.
 */
#include "Gui/Planung/frm_PlanFahrstundeBuchenList.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Planung/frm_PlanFahrstundeBuchen.h"
#include "Gui/Planung/u_PlanFahrstundeSpalten.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_ViewPlanFahrlehrerFahrstunden.h"
#include "Models/u_ViewPlanFahrstundeBuchenDatum.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used for the header at the start and again in LoadInstructors, which adds the day in brackets or
// goes back to the bare text.
const QString Fahrlehrereinteilung = u"Fahrlehrereinteilung"_s;

} // namespace

TfrmPlanFahrstundeBuchenList::TfrmPlanFahrstundeBuchenList(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblDatum(NewHeaderLabel(u"Schulungstage"_s, ClientArea()))
    , lblFahrlehrer(NewHeaderLabel(Fahrlehrereinteilung, ClientArea()))
    , edtFilterStartdatum(new TcxDateEdit(ClientArea()))
    , cbFilterZeitraum(new TcxComboBox(ClientArea()))
    , cbFilterFahrlehrer(NewPicker(u"cbFilterFahrlehrer"_s, ClientArea()))
    , vlvDatum(new TtiVTListView(ClientArea()))
    , vlvList(new TtiVTListView(ClientArea()))
    , actBuchen(ActionList->AddNamed(u"actBuchen"_s, u"Fahrstunden verbuchen..."_s, {}, -1))
    , FDates(std::make_unique<TViewPlanFahrstundeBuchenDatumList>())
    , FInstructors(std::make_unique<TViewPlanFahrlehrerFahrstundenList>())
{
    setWindowTitle(u"Fahrstundenübersicht"_s);
    edtFilterStartdatum->setObjectName(u"edtFilterStartdatum"_s);
    cbFilterZeitraum->setObjectName(u"cbFilterZeitraum"_s);
    vlvDatum->setObjectName(u"vlvDatum"_s);
    vlvList->setObjectName(u"vlvList"_s);
    cbFilterZeitraum->SetDropDownListStyle(lsFixedList);

    vlvDatum->AddColumn(DerivedColumn(u"Datum"_s, 170, [](const TPerObjAbs *obj) {
        const auto *row = qobject_cast<const TViewPlanFahrstundeBuchenDatum *>(obj);
        return row ? FormatDateValue(u"dd.mm.yyyy  (dddd)"_s, row->Datum()) : QString();
    }));
    vlvDatum->SetAutoSizeColumn(0);
    vlvList->AddColumn(u"Fahrlehrer"_s, u"Caption"_s, 180);
    vlvList->AddColumn(u"Anzahl"_s, u"Anzahl"_s, 60);
    // The index is kept because the style callback below has to recognise this column.
    const int colOffen = vlvList->AddColumn(u"Offen"_s, u"Offen"_s, 60);
    vlvList->SetAutoSizeColumn(0);
    // the point of the list: open lessons stand out
    vlvList->Model()->CellStyle = [colOffen](int column, const TPerObjAbs *obj) {
        const auto *row = qobject_cast<const TViewPlanFahrlehrerFahrstunden *>(obj);
        // Only the count itself is coloured, not the whole row, and a count of 0 keeps the normal
        // look.
        if (column != colOffen || !row || row->Offen() <= 0)
            return TCellStyle {};
        return TCellStyle { true, ColorToQColor(GetOptions().Farben()->FarbeRot()) };
    };

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"Startdatum:"_s, ClientArea()));
    filter->addWidget(edtFilterStartdatum);
    filter->addWidget(new QLabel(u"Zeitraum:"_s, ClientArea()));
    filter->addWidget(cbFilterZeitraum);
    filter->addWidget(new QLabel(u"Fahrlehrer:"_s, ClientArea()));
    filter->addWidget(cbFilterFahrlehrer);
    filter->addStretch();
    edtFilterStartdatum->setMinimumWidth(110);
    cbFilterZeitraum->setMinimumWidth(170);
    cbFilterFahrlehrer->setMinimumWidth(180);
    auto *lists = new QGridLayout;
    lists->addWidget(lblDatum, 0, 0);
    lists->addWidget(lblFahrlehrer, 0, 1);
    lists->addWidget(vlvDatum, 1, 0);
    lists->addWidget(vlvList, 1, 1);
    lists->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addLayout(filter);
    layout->addLayout(lists);

    // no default button: Enter books from an instructor row only, never from a date
    btnBuchen = AddStripButton(u"btnBuchen"_s, actBuchen->text(), [this] { actBuchen->Execute(); });
    MakeCloseButton(btnCancel);
    actBuchen->OnExecute = [this] { Buchen(); };
    // The strip button was given only a text and a callback, so its enabled state has to be set
    // along with that of the action.
    actBuchen->OnUpdate = [this] {
        actBuchen->setEnabled(vlvList->FocusedObject() != nullptr);
        btnBuchen->setEnabled(actBuchen->isEnabled());
    };
    connect(vlvList, &TtiVTListView::FocusChanged, ActionList, &TActionList::ScheduleUpdate);
    // LoadDates swaps the data under BeginUpdate and loads the instructors itself, so focus
    // changes during that time are ignored. Without a focused day the date 0 empties the
    // instructor list.
    connect(vlvDatum, &TtiVTListView::FocusChanged, this, [this] {
        const auto *row = qobject_cast<const TViewPlanFahrstundeBuchenDatum *>(vlvDatum->FocusedObject());
        if (!IsUpdating())
            LoadInstructors(row ? row->Datum() : 0);
    });
    vlvList->OnDblClick = [this](TtiVTListView *list) {
        // A double click on the empty area below the rows gives no row and must not book the one
        // that happens to have the focus.
        if (list->RowAtMouse() >= 0)
            RunGuarded([this] { Buchen(); });
    };
    vlvList->OnEnter = [this](TtiVTListView *) { Buchen(); };
    vlvDatum->OnDblClick = [this](TtiVTListView *list) {
        const auto *row = qobject_cast<const TViewPlanFahrstundeBuchenDatum *>(list->FocusedObject());
        // only with an instructor chosen: the day alone names no booking
        if (row && list->RowAtMouse() == list->FocusedRow() && !filterFahrlehrerOID().isEmpty())
            RunGuarded([this, row] { runBooking(row->Datum(), filterFahrlehrerOID()); });
    };

    BeginUpdate();
    cbFilterZeitraum->SetItems(PlanZeitraeume(true));
    // The index is later interpreted by PlanZeitraum, which is called with the same first argument
    // as PlanZeitraeume here. The two have to stay in step, or an index would stand for another
    // period.
    cbFilterZeitraum->SetItemIndex(1);
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrlehrerList>());
        // each entry keeps its instructor's OID: the cached list is read again while this is open
        FillFahrlehrerPicker(cbFilterFahrlehrer, false, u"-- Alle Fahrlehrer --"_s);
    }
    cbFilterFahrlehrer->SetItemIndex(0);
    edtFilterStartdatum->SetDate(Today());
    EndUpdate();
    // Connected only after the starting values are set, so building the dialog does not trigger a
    // read for each of them.
    const auto changed = [this] {
        if (!IsUpdating())
            RunGuarded([this] { filterChanged(); });
    };
    ConnectDateEntered(edtFilterStartdatum, this, changed);
    for (TcxCustomEdit *edit :
        std::initializer_list<TcxCustomEdit *> { cbFilterZeitraum, cbFilterFahrlehrer })
        connect(edit, &TcxCustomEdit::EditValueChanged, this, changed);
    resize(720, 440);
}

// Defined where the list types are complete, as the unique_ptr members need this to delete them.
TfrmPlanFahrstundeBuchenList::~TfrmPlanFahrstundeBuchenList() = default;

void TfrmPlanFahrstundeBuchenList::FormCreate()
{
    StorePlacementIn(u"PlanFahrstundeBuchenList"_s);
}

// Only sets the controls; the update lock keeps filterChanged from reading at once. The values
// take effect in showEvent, so this is meant to be called before the dialog is shown.
void TfrmPlanFahrstundeBuchenList::SetFilter(TDateTime startdatum, int zeitraum)
{
    BeginUpdate();
    edtFilterStartdatum->SetDate(startdatum);
    cbFilterZeitraum->SetItemIndex(zeitraum);
    EndUpdate();
}

void TfrmPlanFahrstundeBuchenList::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    // LoadDates throws on an unusable range, and an exception must not travel out of an event
    // handler into Qt's event loop.
    RunGuarded([this] {
        PlanZeitraum(true, cbFilterZeitraum->ItemIndex(), edtFilterStartdatum->Date(), FVon, FBis);
        LoadDates();
    });
}

QString TfrmPlanFahrstundeBuchenList::filterFahrlehrerOID() const
{
    return PickedKey(cbFilterFahrlehrer);
}

void TfrmPlanFahrstundeBuchenList::filterChanged()
{
    // Empties the instructor list first. If the new range is invalid or holds no days, no
    // instructors of the old filter remain on display that could still be booked.
    LoadInstructors(0);
    PlanZeitraum(true, cbFilterZeitraum->ItemIndex(), edtFilterStartdatum->Date(), FVon, FBis);
    LoadDates();
}

void TfrmPlanFahrstundeBuchenList::LoadDates()
{
    if (IsUpdating())
        return;
    // Both limits are checked before the view and list are touched, so a refused range leaves the
    // days already loaded in place.
    if (IsZeroDateTime(FVon) || FVon == NoDate)
        throw Exception(u"Das Datum \"von\" darf nicht NULL sein."_s);
    if (IsZeroDateTime(FBis) || FBis == NoDate)
        throw Exception(u"Das Datum \"bis\" darf nicht NULL sein."_s);
    BeginUpdate();
    // The view is detached before Clear, so that it does not refer to rows that are being removed.
    vlvDatum->SetData(nullptr);
    FDates->Clear();
    FDates->DatumVon = FVon;
    FDates->DatumBis = FBis;
    FDates->FahrlehrerOID = filterFahrlehrerOID();
    ExecuteVisitorGroup(u"ViewPlanFahrstundeBuchenDatum_Read"_s, FDates.get());
    vlvDatum->SetData(FDates.get());
    EndUpdate();
    if (vlvDatum->RowCount() > 0) {
        vlvDatum->SetFocusedObject(vlvDatum->ObjectAt(0));
        // Called directly so that the instructors are loaded even if setting the focus caused no
        // signal. If it did, the call returns at once because day and instructor are unchanged.
        LoadInstructors(FDates->GetItems(0)->Datum());
        if (vlvDatum->isVisible())
            vlvDatum->setFocus();
    }
}

void TfrmPlanFahrstundeBuchenList::LoadInstructors(TDateTime datum)
{
    // Day and instructor filter together identify what is loaded, and an equal pair is not read
    // again. A booking changes neither of them, so fresh numbers have to come through
    // refreshCounts.
    if (datum == FInstructors->Datum && FInstructors->FahrlehrerOID == filterFahrlehrerOID())
        return;
    vlvList->SetData(nullptr);
    FInstructors->Clear();
    FInstructors->Datum = datum;
    FInstructors->FahrlehrerOID = filterFahrlehrerOID();
    lblFahrlehrer->setText(Fahrlehrereinteilung);
    // Date 0 stands for no day: the list stays empty, no query is run and the header keeps its
    // plain text.
    if (!IsZeroDateTime(datum)) {
        ExecuteVisitorGroup(u"ViewPlanFahrlehrerFahrstunden_Read"_s, FInstructors.get());
        lblFahrlehrer->setText(u"%1 (%2)"_s.arg(Fahrlehrereinteilung, DateToDisplayStr(datum)));
    }
    vlvList->SetData(FInstructors.get());
    // With the first row focused, booking is available at once, since the action depends on a
    // focused instructor.
    if (vlvList->RowCount() > 0)
        vlvList->SetFocusedObject(vlvList->ObjectAt(0));
    RequestActionUpdate();
}

void TfrmPlanFahrstundeBuchenList::Buchen()
{
    const auto *row = qobject_cast<const TViewPlanFahrlehrerFahrstunden *>(vlvList->FocusedObject());
    // The day comes from the list the row was read with, not from the date view, so day and
    // instructor belong together.
    if (row)
        runBooking(FInstructors->Datum, row->FahrlehrerOID());
}

void TfrmPlanFahrstundeBuchenList::runBooking(TDateTime datum, const QString &fahrlehrerOID)
{
    // The dialog works with this local object, so it is declared first: locals are destroyed in
    // reverse order, and the dialog goes before its data.
    TPlanFahrstundeBuchenData data;
    data.SetDatum(datum);
    data.SetFahrlehrerOID(fahrlehrerOID);
    std::unique_ptr<TfrmPlanFahrstundeBuchen> dialog(
        TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>(this));
    dialog->SetDataObject(&data);
    dialog->SetReadOnly(ReadOnly());
    if (ShowModal(*dialog) == mrOk)
        refreshCounts();
}

// Reads the counts into a temporary list and carries over just the numbers. The displayed row
// objects stay the same, so the view needs no new data and the user can go on with the next
// instructor.
void TfrmPlanFahrstundeBuchenList::refreshCounts()
{
    TViewPlanFahrlehrerFahrstundenList counts;
    counts.Datum = FInstructors->Datum;
    counts.FahrlehrerOID = FInstructors->FahrlehrerOID;
    ExecuteVisitorGroup(u"ViewPlanFahrlehrerFahrstunden_Read"_s, &counts);
    for (int i = 0; i < FInstructors->Count(); ++i) {
        TViewPlanFahrlehrerFahrstunden *row = FInstructors->GetItems(i);
        // Rows are matched by instructor and not by position, because the second read need not
        // return them in the same order.
        if (const auto *neu = qobject_cast<TViewPlanFahrlehrerFahrstunden *>(
                counts.FindByFahrlehrerOID(row->FahrlehrerOID()))) {
            row->SetAnzahl(neu->Anzahl());
            row->SetOffen(neu->Offen());
        }
    }
    vlvList->Refresh();
}
