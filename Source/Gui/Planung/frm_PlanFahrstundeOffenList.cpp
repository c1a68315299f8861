/*
 * Shows the days of a chosen period that have open lessons, with their number, and leads from a
 * day to the booking overview. LoadList does all the reading: it runs when the list is shown, when
 * start date or period change, and when the subject for practical lessons reports a change.
 * Button, Enter and double-click all end in Buchen, which works on the focused row. The rows
 * belong to FList and are replaced on every load, so pointers to them must not be kept across one.
 */
#include "Gui/Planung/frm_PlanFahrstundeOffenList.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Utilities.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Planung/frm_PlanFahrstundeBuchenList.h"
#include "Gui/Planung/u_PlanFahrstundeSpalten.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_ViewPlanFahrstundeOffen.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

TfrmPlanFahrstundeOffenList::TfrmPlanFahrstundeOffenList(QWidget *owner)
    : TfrmCustomSimpleListDialog(owner)
    , lblHeader(NewHeaderLabel(u"Noch nicht verbuchte Fahrstunden..."_s, pnlHeaderArea))
    , edtFilterStartdatum(new TcxDateEdit(pnlHeaderArea))
    , cbFilterZeitraum(new TcxComboBox(pnlHeaderArea))
    , actBuchen(ActionList->AddNamed(u"actBuchen"_s, u"Zum Fahrstunden verbuchen..."_s, {}, -1))
    , FList(std::make_unique<TViewPlanFahrstundeOffenDatumList>())
{
    setWindowTitle(u"Offene Fahrstunden"_s);
    edtFilterStartdatum->setObjectName(u"edtFilterStartdatum"_s);
    cbFilterZeitraum->setObjectName(u"cbFilterZeitraum"_s);
    cbFilterZeitraum->SetDropDownListStyle(lsFixedList);
    auto *header = new QHBoxLayout(pnlHeaderArea);
    header->setContentsMargins(4, 2, 4, 2);
    header->addWidget(lblHeader);
    header->addStretch();
    header->addWidget(new QLabel(u"Startdatum:"_s, pnlHeaderArea));
    header->addWidget(edtFilterStartdatum);
    header->addWidget(new QLabel(u"Zeitraum:"_s, pnlHeaderArea));
    header->addWidget(cbFilterZeitraum);
    edtFilterStartdatum->setMinimumWidth(110);
    cbFilterZeitraum->setMinimumWidth(170);

    vlvList->SetCheckBoxes(false);
    vlvList->AddColumn(u"Datum"_s, u"Datum"_s, 110, lckDate);
    vlvList->AddColumn(u"Offen"_s, u"Anzahl"_s, 70);
    vlvList->SetAutoSizeColumn(0);
    // no default button: Enter in the date fields must not open a booking
    btnBuchen = AddStripButton(u"btnBuchen"_s, actBuchen->text(), [this] { actBuchen->Execute(); });
    vlvList->OnEnter = [this](TtiVTListView *) { Buchen(); };
    actBuchen->OnExecute = [this] { Buchen(); };
    // Both action and button follow the focus: with no focused day there is nothing to book. The
    // FocusChanged connection below asks for this update whenever the focus moves.
    actBuchen->OnUpdate = [this] {
        actBuchen->setEnabled(vlvList->FocusedObject() != nullptr);
        btnBuchen->setEnabled(actBuchen->isEnabled());
    };
    connect(vlvList, &TtiVTListView::FocusChanged, ActionList, &TActionList::ScheduleUpdate);
    MakeCloseButton(btnCancel);

    // The filters get their first values before the handlers are connected, so building the dialog
    // reads nothing; the first read comes with ListShown.
    BeginUpdate();
    cbFilterZeitraum->SetItems(PlanZeitraeume(false));
    cbFilterZeitraum->SetItemIndex(0);
    edtFilterStartdatum->SetDate(Today());
    EndUpdate();
    const auto changed = [this] {
        if (!IsUpdating())
            RunGuarded([this] { LoadList(); });
    };
    ConnectDateEntered(edtFilterStartdatum, this, changed);
    connect(cbFilterZeitraum, &TcxCustomEdit::EditValueChanged, this, changed);
    ObserverManager().SubjectPraxisfahrstunde()->AttachDialog(this);
    resize(420, 420);
}

TfrmPlanFahrstundeOffenList::~TfrmPlanFahrstundeOffenList()
{
    // The subject must not go on notifying a dialog that no longer exists, so each attach in the
    // constructor needs this detach.
    ObserverManager().SubjectPraxisfahrstunde()->DetachDialog(this);
}

void TfrmPlanFahrstundeOffenList::FormCreate()
{
    StorePlacementIn(u"PlanFahrstundeOffen"_s);
}

void TfrmPlanFahrstundeOffenList::ListShown()
{
    LoadList();
}

void TfrmPlanFahrstundeOffenList::SubjectChanged(TCustomSubject *subject)
{
    // Notifications of other subjects are ignored. A reload can also arrive while the booking
    // overview opened from here is still on screen.
    if (subject == ObserverManager().SubjectPraxisfahrstunde())
        LoadList();
}

void TfrmPlanFahrstundeOffenList::LoadList()
{
    TDateTime von = 0;
    TDateTime bis = 0;
    PlanZeitraum(false, cbFilterZeitraum->ItemIndex(), edtFilterStartdatum->Date(), von, bis);
    // An empty date can appear as zero or as NoDate, so both are tested. The exception leaves
    // before the list is touched, and the old rows stay visible.
    if (IsZeroDateTime(von) || von == NoDate)
        throw Exception(u"Das Datum \"von\" darf nicht NULL sein."_s);
    if (IsZeroDateTime(bis) || bis == NoDate)
        throw Exception(u"Das Datum \"bis\" darf nicht NULL sein."_s);
    // The view lets go of the rows before they are cleared, and gets the list back only after the
    // read has finished.
    vlvList->SetData(nullptr);
    FList->Clear();
    // The bounds travel in the list object itself, so they must be set before the visitors run on
    // it.
    FList->DatumVon = von;
    FList->DatumBis = bis;
    ExecuteVisitorGroup(u"ViewPlanFahrstundeOffenDatum_Read"_s, FList.get());
    vlvList->SetData(FList.get());
    // Each load puts the focus on the first day, not on the one focused before; an empty result
    // leaves no focus, and the action update then disables booking.
    if (vlvList->RowCount() > 0)
        vlvList->SetFocusedObject(vlvList->ObjectAt(0));
    RequestActionUpdate();
}

void TfrmPlanFahrstundeOffenList::ItemDblClick(TPerObjAbs *)
{
    // The node handed over is not used; the focused row decides.
    Buchen();
}

void TfrmPlanFahrstundeOffenList::Buchen()
{
    const auto *row = qobject_cast<TViewPlanFahrstundeOffenDatum *>(vlvList->FocusedObject());
    if (!row)
        return;
    // Access is checked before the overview is created, and the right returned decides whether it
    // opens read-only.
    const TAccessRight r = RequireAccess(BenutzerManager().Rechte().RechtePlanung()->FahrstundeBuchen());
    std::unique_ptr<TfrmPlanFahrstundeBuchenList> overview(
        TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchenList>(this));
    // The day is taken from row before the dialog runs, since a reload during ShowModal clears
    // FList; row must not be used after that call. Period 0 is the choice "Startdatum".
    overview->SetFilter(row->Datum(), 0);
    overview->SetReadOnly(IsAccessReadOnly(r));
    ShowModal(*overview);
}
