/*
 * Sets a day's plan against the lessons held and lets the user bring the two together before
 * booking. SetDataObject reads both lists for one instructor and date, and changes then stay in
 * FPlanung and FKladde until Verbuchen passes both to VerbucheFahrstunden. The tick marks only
 * mirror the ItemStatus of the planned items: handlers change the status and then call showChecks.
 * Held rows with Bestand set are displayed but are exempt from editing, deleting and splitting.
 * The dialog stays open when the booking fails or lessons are skipped.
 */
#include "Gui/Planung/frm_PlanFahrstundeBuchen.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Planung/frm_PlanFahrstundeFahrstunde.h"
#include "Gui/Planung/u_PlanFahrstundeSpalten.h"
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Main_PraxisfahrstundeSSV.h"
#include "Models/u_PlanFahrstundeBuchen.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_ViewPlanFahrstundeBuchenKladde.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Gives null for a null object as well as for one of another type, so callers can pass the focused
// object without checking it first.
TCustomPlanungItem *planItem(TPerObjAbs *obj)
{
    return qobject_cast<TCustomPlanungItem *>(obj);
}

// A button that runs the action and follows its enabling.
TcxButton *button(const QString &name, TAction *action, QWidget *parent)
{
    auto *b = new TcxButton(action->text(), parent);
    b->setObjectName(name);
    b->OnClick = [action] { action->Execute(); };
    b->setToolTip(action->toolTip());
    // Only the enabled state follows the action later; text and tooltip are taken once, when the
    // button is made.
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    return b;
}

// The icon is made on the first call and then shared by the painted cells. A namespace-level
// constant would be built before the application object exists, which is too early for a QIcon.
QIcon bestandImage()
{
    static const QIcon icon = ThemeIcon(u"object-select"_s, QStyle::SP_DialogApplyButton);
    return icon;
}

} // namespace

// Each action gets an OnExecute that does the work and an OnUpdate that decides whether it is
// enabled. The buttons made further down only forward to these actions, so a new condition belongs
// in OnUpdate and not at the button.
TfrmPlanFahrstundeBuchen::TfrmPlanFahrstundeBuchen(QWidget *owner)
    : TfrmCustomDialog(owner)
    , vlvPlanung(new TtiVTListView(this))
    , vlvKladde(new TtiVTListView(this))
    , actCopySelectItem(ActionList->AddNamed(u"actCopySelectItem"_s, u"Eintrag übernehmen"_s, {}, -1))
    , actCopyAllItems(ActionList->AddNamed(u"actCopyAllItems"_s, u"Alle übernehmen"_s, {}, -1))
    , actInsertKladde(
          ActionList->AddNamed(u"actInsertKladde"_s, u"&Hinzufügen"_s, u"Eintrag hinzufügen"_s, -1))
    , actEditKladde(ActionList->AddNamed(u"actEditKladde"_s, u"&Bearbeiten"_s, u"Daten bearbeiten"_s, -1))
    , actDeleteKladde(ActionList->AddNamed(u"actDeleteKladde"_s, u"&Löschen"_s, {}, -1))
    , actSplitFahrstunde(
          ActionList->AddNamed(u"actSplitFahrstunde"_s, u"Auf&teilen..."_s, u"Fahrstunde aufteilen"_s, -1))
    , chkAbgearbeitet(new QCheckBox(u"Alle abgearbeitet (markieren)"_s, this))
    , FFahrschueler(std::make_unique<TFahrschuelerCaptions>())
    , FPlanung(std::make_unique<TPlanungItemList>())
    , FKladde(std::make_unique<TViewPlanFahrstundeBuchenKladdeList>())
{
    setWindowTitle(u"Fahrstunden verbuchen"_s);
    actInsertKladde->setIcon(ListWorkingImages().at(0));
    actEditKladde->setIcon(ListWorkingImages().at(2));
    actDeleteKladde->setIcon(ListWorkingImages().at(1));
    actSplitFahrstunde->setIcon(ThemeIcon(u"edit-cut"_s, QStyle::SP_FileDialogDetailedView, this));
    vlvPlanung->setObjectName(u"vlvPlanung"_s);
    vlvKladde->setObjectName(u"vlvKladde"_s);
    chkAbgearbeitet->setObjectName(u"chkAbgearbeitet"_s);
    vlvPlanung->SetCheckBoxes(true);
    AddPlanFahrstundeColumns(vlvPlanung, *FFahrschueler);
    // the lessons recorded before carry a mark; rows keep the order of their start, also
    // after a split or an insert
    TListColumn bestand = DerivedColumn({}, 30, [](const TPerObjAbs *) { return QString(); });
    bestand.Resizable = false;
    vlvKladde->AddColumn(bestand);
    vlvKladde->Model()->CellImage = [](int column, const TPerObjAbs *obj) {
        const auto *row = qobject_cast<const TViewPlanFahrstundeBuchenKladde *>(obj);
        return column == 0 && row && row->Bestand() ? bestandImage() : QIcon();
    };
    TListColumn start = DerivedColumn(u"Start"_s, 0, [](const TPerObjAbs *) { return QString(); });
    // The key is the day plus the time of day as one number. TimeOf drops a date part in Start, so
    // the day is not counted twice: day 45000 with a start of 09:00 (0.375) gives 45000.375.
    start.SortKey = [](const TPerObjAbs *obj) {
        const auto *row = qobject_cast<const TViewPlanFahrstundeBuchenKladde *>(obj);
        return row ? TSortKey::Number(row->Datum() + TimeOf(row->Start())) : TSortKey();
    };
    const int startColumn = vlvKladde->AddColumn(start);
    // The column has no text of its own and serves only as the sort key, so it is hidden; the
    // model can still sort by it.
    vlvKladde->Tree()->setColumnHidden(startColumn, true);
    vlvKladde->Model()->SetSort(startColumn, Qt::AscendingOrder);
    AddPlanFahrstundeColumns(vlvKladde, *FFahrschueler);
    vlvKladde->SetMultiSelect(true);
    vlvPlanung->Model()->RowColor = [](int, const TPerObjAbs *obj) {
        const TCustomPlanungItem *item = planItem(const_cast<TPerObjAbs *>(obj));
        return item && item->ItemStatus() == pisGebucht ? QColor(Qt::lightGray) : QColor();
    };
    connect(vlvPlanung->Model(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
            // An empty role list means in Qt that everything may have changed, so it has to count
            // as a possible tick. The IsUpdating test keeps the ticks set by showChecks from
            // coming back here as if the user had made them.
            if (IsUpdating() || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)))
                return;
            for (int row = from.row(); row <= to.row(); ++row)
                checkChanged(vlvPlanung->ObjectAt(row));
        });

    actCopySelectItem->OnExecute = [this] {
        // A copy that was refused or declined leaves the status as it was, so the ticks need
        // redrawing only on success.
        if (CopyToKladde(planItem(vlvPlanung->FocusedObject())))
            showChecks();
    };
    actCopySelectItem->OnUpdate = [this] {
        const TCustomPlanungItem *item = planItem(vlvPlanung->FocusedObject());
        actCopySelectItem->setEnabled(!ReadOnly() && item && item->ItemStatus() == pisOffen);
    };
    actCopyAllItems->OnExecute = [this] {
        // Each open item passes through the checks of CopyToKladde by itself. One that is refused
        // stays open and the loop goes on with the next, so a run can end with only some of the
        // items copied.
        for (int i = 0; i < FPlanung->Count(); ++i)
            if (FPlanung->GetItems(i)->ItemStatus() == pisOffen)
                CopyToKladde(FPlanung->GetItems(i));
        showChecks();
    };
    actCopyAllItems->OnUpdate = [this] {
        bool offen = false;
        for (int i = 0; i < FPlanung->Count() && !offen; ++i)
            offen = FPlanung->GetItems(i)->ItemStatus() == pisOffen;
        actCopyAllItems->setEnabled(!ReadOnly() && offen);
    };
    // The common condition for editing, deleting and splitting: a row has the focus, it is not one
    // of the recorded lessons, and the dialog is not read-only.
    const auto neueZeile = [this] {
        const auto *row = qobject_cast<TViewPlanFahrstundeBuchenKladde *>(vlvKladde->FocusedObject());
        return row && !row->Bestand() && !ReadOnly() ? row : nullptr;
    };
    actInsertKladde->OnExecute = [this] { insertKladde(); };
    actInsertKladde->OnUpdate = [this] { actInsertKladde->setEnabled(!ReadOnly()); };
    actEditKladde->OnExecute = [this] { editKladde(); };
    actEditKladde->OnUpdate = [this, neueZeile] { actEditKladde->setEnabled(neueZeile() != nullptr); };
    // The action's state is tested here because a double click does not pass through the button,
    // which would be disabled.
    vlvKladde->OnDblClick = [this](TtiVTListView *) {
        if (actEditKladde->isEnabled())
            actEditKladde->Execute();
    };
    actDeleteKladde->OnExecute = [this] { deleteKladde(); };
    actDeleteKladde->OnUpdate = [this, neueZeile] { actDeleteKladde->setEnabled(neueZeile() != nullptr); };
    actSplitFahrstunde->OnExecute = [this] { splitFahrstunde(); };
    actSplitFahrstunde->OnUpdate
        = [this, neueZeile] { actSplitFahrstunde->setEnabled(neueZeile() != nullptr); };
    // QCheckBox emits clicked for the user's clicks but not for setChecked, so showChecks can set
    // the box without starting this handler. Clearing the box takes no marks away: showChecks
    // works the state out again, and the box is ticked once more if no item is open.
    connect(chkAbgearbeitet, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            markAll();
        showChecks();
    });
    // What the actions allow depends on the focused row and on the contents of the lists, so a
    // change of either one schedules a new round of OnUpdate.
    for (TtiVTListView *list : { vlvPlanung, vlvKladde }) {
        connect(list, &TtiVTListView::FocusChanged, ActionList, &TActionList::ScheduleUpdate);
        connect(list, &TtiVTListView::ListChanged, ActionList, &TActionList::ScheduleUpdate);
    }

    btnCopySelectItem = button(u"btnCopySelectItem"_s, actCopySelectItem, this);
    btnCopyAllItems = button(u"btnCopyAllItems"_s, actCopyAllItems, this);
    btnInsertKladde = button(u"btnInsertKladde"_s, actInsertKladde, this);
    btnEditKladde = button(u"btnEditKladde"_s, actEditKladde, this);
    btnDeleteKladde = button(u"btnDeleteKladde"_s, actDeleteKladde, this);
    btnSplitFahrstunde = button(u"btnSplitFahrstunde"_s, actSplitFahrstunde, this);
    auto *planBox = new QGroupBox(u"Aus der Planung"_s, ClientArea());
    auto *planLayout = new QVBoxLayout(planBox);
    planLayout->addWidget(vlvPlanung);
    auto *planButtons = new QHBoxLayout;
    planButtons->addWidget(btnCopySelectItem);
    planButtons->addWidget(btnCopyAllItems);
    planButtons->addStretch();
    planButtons->addWidget(chkAbgearbeitet);
    planLayout->addLayout(planButtons);
    auto *kladdeBox = new QGroupBox(u"Tatsächlich abgehaltene Fahrstunden"_s, ClientArea());
    auto *kladdeLayout = new QVBoxLayout(kladdeBox);
    auto *kladdeButtons = new QHBoxLayout;
    kladdeButtons->addWidget(btnInsertKladde);
    kladdeButtons->addWidget(btnEditKladde);
    kladdeButtons->addWidget(btnDeleteKladde);
    kladdeButtons->addWidget(btnSplitFahrstunde);
    kladdeButtons->addStretch();
    kladdeLayout->addLayout(kladdeButtons);
    kladdeLayout->addWidget(vlvKladde);
    auto *layout = new QHBoxLayout(ClientArea());
    layout->addWidget(planBox);
    layout->addWidget(kladdeBox);

    // not the default button: Enter in the lists must not book the day
    btnVerbuchen = AddStripButton(u"btnVerbuchen"_s, u"&Verbuchen"_s, [this] { Verbuchen(); });
    btnCancel->setText(u"&Abbruch"_s);
    resize(ClientSizeOnScreen(this, QSize(1100, 480)));
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
TfrmPlanFahrstundeBuchen::~TfrmPlanFahrstundeBuchen() = default;

void TfrmPlanFahrstundeBuchen::FormCreate()
{
    StorePlacementIn(u"PlanFahrstundeBuchen"_s);
}

void TfrmPlanFahrstundeBuchen::SetDataObject(QObject *value)
{
    // Tested before the base class or the lists are touched, so a wrong object leaves the dialog
    // as it was.
    auto *data = qobject_cast<TPlanFahrstundeBuchenData *>(value);
    if (!data)
        throw Exception(u"Interner Fehler: Es wurden keine Daten zum Verbuchen übergeben."_s);
    TfrmCustomDialog::SetDataObject(value);
    // The learners' names of the day come row by row: the whole training and learner lists
    // are read only for what needs them (booking, splitting).
    if (TdmDataBase *dm = TdmDataBase::Instance())
        EnsureRead(dm->Cached<TFahrzeugList>());
    FPlanung->Clear();
    // The instructor and date set on the list are the criteria for the read that follows, so they
    // have to be in place before the visitor group runs. The same goes for FKladde below.
    FPlanung->FahrlehrerOID = data->FahrlehrerOID();
    FPlanung->DatumVon = data->Datum();
    ExecuteVisitorGroup(u"PlanungFahrlehrerFahrstunden_ReadList"_s, FPlanung.get());
    FKladde->Clear();
    FKladde->FahrlehrerOID = data->FahrlehrerOID();
    FKladde->Datum = data->Datum();
    ExecuteVisitorGroup(u"ViewPlanFahrstundeBuchenKladde_Read"_s, FKladde.get());
    QStringList ausbildungen;
    // The two lists hold different row classes, so the training is read as a property by name. The
    // names are prepared before the lists are attached to the views, whose columns were given
    // FFahrschueler in the constructor.
    for (const TPerObjList *list :
        std::initializer_list<const TPerObjList *> { FPlanung.get(), FKladde.get() })
        for (int i = 0; i < list->Count(); ++i)
            ausbildungen << list->Items(i)->property("AusbildungOID").toString();
    FFahrschueler->Prepare(ausbildungen);
    vlvPlanung->SetData(FPlanung.get());
    vlvKladde->SetData(FKladde.get());
    showChecks();
    RequestActionUpdate();
}

void TfrmPlanFahrstundeBuchen::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    vlvPlanung->SetReadOnly(value);
    vlvKladde->SetReadOnly(value);
    chkAbgearbeitet->setEnabled(!value);
    // Copying and booking disappear in read-only mode. The buttons for the held lessons stay
    // visible and are disabled through the OnUpdate handlers, which is why an action update is
    // requested afterwards.
    for (QWidget *w : std::initializer_list<QWidget *> { btnCopySelectItem, btnCopyAllItems, btnVerbuchen })
        w->setVisible(!value);
    RequestActionUpdate();
}

void TfrmPlanFahrstundeBuchen::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    const auto *data = qobject_cast<TPlanFahrstundeBuchenData *>(DataObject());
    TdmDataBase *dm = TdmDataBase::Instance();
    QString fahrlehrer;
    if (data && dm)
        dm->GetFahrlehrerCaption(data->FahrlehrerOID(), fahrlehrer);
    if (data)
        setWindowTitle(u"Fahrstunden verbuchen - %1 (%2)"_s.arg(fahrlehrer, DateToDisplayStr(data->Datum())));
}

// Redraws the ticks from the statuses, whatever the boxes showed before: booked is mixed, marked
// is checked, open is unchecked. Call it after a status change and also after a refused click,
// since it puts the old tick back.
void TfrmPlanFahrstundeBuchen::showChecks()
{
    BeginUpdate();
    bool keinerOffen = true;
    for (int i = 0; i < FPlanung->Count(); ++i) {
        const TCustomPlanungItem *item = FPlanung->GetItems(i);
        if (item->ItemStatus() == pisGebucht)
            vlvPlanung->SetMixed(item, true);
        else
            vlvPlanung->SetChecked(item, item->ItemStatus() == pisMarkiert);
        keinerOffen = keinerOffen && item->ItemStatus() != pisOffen;
    }
    // Ticked when no item is open: one booked and one marked item tick the box, a single open item
    // clears it. An empty plan has no open item either and ticks it too, unless the dialog is
    // read-only.
    chkAbgearbeitet->setChecked(!ReadOnly() && keinerOffen);
    vlvPlanung->Refresh();
    vlvKladde->Refresh();
    EndUpdate();
    RequestActionUpdate();
}

// Turns the user's tick into a status. When the change is not allowed, the status stays and
// showChecks undoes the click in the view.
void TfrmPlanFahrstundeBuchen::checkChanged(TPerObjAbs *obj)
{
    TCustomPlanungItem *item = planItem(obj);
    if (!item)
        return;
    const bool checked = vlvPlanung->IsChecked(item);
    if (item->ItemStatus() == pisGebucht) {
        showChecks(); // a booked lesson stays booked
        return;
    }
    // A mark cannot be removed while a held lesson still covers the same time. The comparison uses
    // date, start and duration, so a lesson that was entered by hand blocks the removal just as a
    // copied one does.
    if (!checked && item->ItemStatus() == pisMarkiert
        && FKladde->HasOverlap(item->Dauer(), item->Datum(), item->Start())) {
        ShowMessageDlg(u"Der Eintrag ist in den abgehaltenen Fahrstunden vorhanden!\r\nWollen Sie die "
                       u"Markierung aufheben, müssen Sie den Eintrag\r\nerst aus den abgehaltenen "
                       u"Fahrstunden löschen."_s,
            mtInformation, mbOK);
        showChecks();
        return;
    }
    item->SetItemStatus(checked ? pisMarkiert : pisOffen);
    item->SetDirty(true);
    showChecks();
}

// Marks open items as done without copying them to the held lessons. Booked and already marked
// items are left alone, so they are not written needlessly. The caller redraws the ticks.
void TfrmPlanFahrstundeBuchen::markAll()
{
    for (int i = 0; i < FPlanung->Count(); ++i) {
        TCustomPlanungItem *item = FPlanung->GetItems(i);
        if (item->ItemStatus() == pisOffen) {
            item->SetItemStatus(pisMarkiert);
            item->SetDirty(true);
        }
    }
}

// Two checks come before the copy. A clash with lessons in the database is final, while an overlap
// within the held list is only a question to the user. Nothing in the item or the list changes
// until both are passed.
bool TfrmPlanFahrstundeBuchen::CopyToKladde(TCustomPlanungItem *item)
{
    // Only practical lessons can be held lessons; another kind of planned item is turned down
    // without a message.
    auto *f = qobject_cast<TPlanungFahrstundeItem *>(item);
    if (!f)
        return false;
    // the learner's lessons as the database holds them; the booking refuses such a lesson too
    TPraxisfahrstunde values;
    values.SetAusbildungOID(f->AusbildungOID());
    values.SetDatum(f->Datum());
    // The start passes through NonZeroTime here just as it does for the new row below, so the
    // check sees the same value that is later stored.
    values.SetStart(NonZeroTime(f->Start()));
    values.SetDauer(f->Dauer());
    try {
        if (PraxisfahrstundeUeberschneidetGespeicherte(values)) {
            ShowMessageDlg(
                u"Für diesen Termin gibt es schon einen Eintrag in den Praxisstunden."_s, mtError, mbOK);
            return false;
        }
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    // The question appears only when there is an overlap, and MB_DEFBUTTON2 makes No the default,
    // so a hasty Enter does not accept a double booking.
    if (FKladde->HasOverlap(f->Dauer(), f->Datum(), f->Start())
        && ShowMessageBox(u"Bei der Überprüfung der Einträge auf doppelte Belegung,\r\nwurde eine "
                          u"Überschneidung gefunden.\r\n\r\nWollen Sie den Eintrag trotzdem übernehmen?"_s,
               mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES)
        return false;
    auto *row = new TViewPlanFahrstundeBuchenKladde;
    row->SetFahrlehrerOID(f->FahrlehrerOID());
    row->SetAusbildungOID(f->AusbildungOID());
    row->SetFahrzeugOID(f->FahrzeugOID());
    row->SetFahrtart(f->Fahrtart());
    row->SetKlasse(f->Klasse());
    row->SetDatum(f->Datum());
    row->SetStart(NonZeroTime(f->Start()));
    row->SetDauer(f->Dauer());
    row->SetBestand(false);
    // Marks the row as a record still to be created, as opposed to the lessons read from the
    // database.
    row->SetObjectState(posCreate);
    FKladde->Add(row);
    FKladdeChanged = true;
    // The planned item is marked together with the copy, so it is no longer offered for copying
    // and "Alle übernehmen" does not add it a second time.
    f->SetItemStatus(pisMarkiert);
    f->SetDirty(true);
    vlvKladde->Refresh();
    return true;
}

namespace {

void showDoppelbelegung()
{
    ShowMessageDlg(u"Für diesen Termin gibt es schon einen Eintrag (Doppelbelegung)."_s, mtError, mbOK);
}

} // namespace

// The new row belongs to the unique_ptr until it is accepted, so cancelling the dialog or hitting
// a double booking frees it and leaves the list untouched. Unlike in CopyToKladde, an overlap is
// refused here without a question.
void TfrmPlanFahrstundeBuchen::insertKladde()
{
    const auto *data = qobject_cast<TPlanFahrstundeBuchenData *>(DataObject());
    if (!data || ReadOnly())
        return;
    auto row = std::make_unique<TViewPlanFahrstundeBuchenKladde>();
    row->SetFahrlehrerOID(data->FahrlehrerOID());
    row->SetDatum(data->Datum());
    row->SetStart(NonZeroTime(0));
    row->SetDauer(GetOptions().Planung()->DefaultFahrstundendauer());
    row->SetBestand(false);
    row->SetObjectState(posCreate);
    if (!TfrmPlanFahrstundeFahrstunde::Execute(this, row.get()))
        return;
    if (KladdeDoppelbelegung(*FKladde, *row, nullptr)) {
        showDoppelbelegung();
        return;
    }
    // Ownership passes to FKladde here. The plain pointer is kept because the row can receive the
    // focus only after the view has been refreshed with it.
    TViewPlanFahrstundeBuchenKladde *added = row.release();
    FKladde->Add(added);
    FKladdeChanged = true;
    vlvKladde->Refresh();
    vlvKladde->SetFocusedObject(added);
    RequestActionUpdate();
}

void TfrmPlanFahrstundeBuchen::editKladde()
{
    auto *row = qobject_cast<TViewPlanFahrstundeBuchenKladde *>(vlvKladde->FocusedObject());
    if (!row || row->Bestand() || ReadOnly())
        return;
    // The dialog works on a copy, and the row takes over the values only after the overlap check.
    // Cancelling or a refusal therefore leaves the row exactly as it was.
    TViewPlanFahrstundeBuchenKladde copy;
    copy.Assign(*row);
    copy.SetObjectState(row->ObjectState());
    if (!TfrmPlanFahrstundeFahrstunde::Execute(this, &copy))
        return;
    // The row itself is passed along because it is still in the list with its old times, and the
    // copy is meant to replace it.
    if (KladdeDoppelbelegung(*FKladde, copy, row)) {
        showDoppelbelegung();
        return;
    }
    row->Assign(copy);
    FKladdeChanged = true;
    vlvKladde->Refresh();
}

// Works on the whole selection, not just the focused row. Marks in the plan stay as they are; once
// the overlapping row is gone, checkChanged lets the user remove them.
void TfrmPlanFahrstundeBuchen::deleteKladde()
{
    QList<TPerObjAbs *> rows;
    for (TPerObjAbs *obj : vlvKladde->SelectedObjects()) {
        const auto *row = qobject_cast<TViewPlanFahrstundeBuchenKladde *>(obj);
        // Recorded lessons in the selection are passed over, and the confirmation counts only what
        // is left: with five rows selected, two of them recorded, it asks about three.
        if (row && !row->Bestand())
            rows << obj;
    }
    if (rows.isEmpty() || !ConfirmDelete(static_cast<int>(rows.size())))
        return;
    // The view gives up the rows before the list does, so that it does not keep pointers to
    // objects the list has already let go.
    vlvKladde->RemoveObjects(rows);
    for (TPerObjAbs *obj : rows)
        FKladde->Remove(obj);
    vlvKladde->Refresh();
    RequestActionUpdate();
}

// The first part reuses the existing row, which keeps its start and takes the new duration and
// kind of drive. Each further part becomes a row of its own, so a split into three changes one row
// and adds two.
void TfrmPlanFahrstundeBuchen::splitFahrstunde()
{
    auto *row = qobject_cast<TViewPlanFahrstundeBuchenKladde *>(vlvKladde->FocusedObject());
    if (!row || row->Bestand())
        return;
    if (TdmDataBase *dm = TdmDataBase::Instance()) { // the split dialog names the learner
        EnsureRead(dm->Cached<TAusbildungList>());
        EnsureRead(dm->Cached<TFahrschuelerList>());
    }
    std::unique_ptr<TfrmUebersichtSplitPraxisfahrstunde> dialog(
        TfrmCustomDialog::Create<TfrmUebersichtSplitPraxisfahrstunde>(this));
    dialog->SetDataObject(row);
    dialog->SetReadOnly(ReadOnly());
    if (ShowModal(*dialog) != mrOk)
        return;
    // The parts are read while the dialog that manages them is still alive; it is destroyed at the
    // end of this method.
    const TSplitManager &manager = dialog->SplitManager();
    for (int i = 0; i < manager.Count(); ++i) {
        const TRowItem &teil = manager.Rows(i);
        if (i == 0) {
            row->SetDauer(teil.Dauer);
            row->SetFahrtart(teil.Fahrtart);
            continue;
        }
        auto *neu = new TViewPlanFahrstundeBuchenKladde;
        // Instructor, training, vehicle, class and date are the same for all parts. Only start,
        // duration and kind of drive come from the part.
        neu->SetFahrlehrerOID(row->FahrlehrerOID());
        neu->SetAusbildungOID(row->AusbildungOID());
        neu->SetFahrzeugOID(row->FahrzeugOID());
        neu->SetKlasse(row->Klasse());
        neu->SetDatum(row->Datum());
        neu->SetStart(NonZeroTime(teil.Start));
        neu->SetDauer(teil.Dauer);
        neu->SetFahrtart(teil.Fahrtart);
        neu->SetObjectState(posCreate);
        FKladde->Add(neu);
    }
    FKladdeChanged = true;
    vlvKladde->Refresh();
}

// One item awaiting an update is enough, so the search stops at the first. Verbuchen uses this to
// notice status changes when there are no new lessons.
bool TfrmPlanFahrstundeBuchen::planChanged() const
{
    for (int i = 0; i < FPlanung->Count(); ++i)
        if (FPlanung->GetItems(i)->ObjectState() == posUpdate)
            return true;
    return false;
}

QString TfrmPlanFahrstundeBuchen::zeilenText(const QList<TViewPlanFahrstundeBuchenKladde *> &zeilen) const
{
    QStringList lines;
    // The end is not stored but worked out from start and duration in minutes: a start of 10:00
    // with 90 minutes gives "10:00 - 11:30".
    for (const TViewPlanFahrstundeBuchenKladde *z : zeilen)
        lines << u"    %1 - %2  %3"_s.arg(FormatTimeValue(u"hh:nn"_s, z->Start()),
            FormatTimeValue(u"hh:nn"_s, IncTimeMinutes(z->Dauer(), z->Start())),
            FFahrschueler->Caption(z->AusbildungOID()));
    return lines.join(u"\r\n"_s);
}

// Without changed statuses or new lessons the writing is skipped and the dialog simply closes with
// OK. An exception or a skipped lesson returns early, so the user can correct the rows and book
// again.
void TfrmPlanFahrstundeBuchen::Verbuchen()
{
    // Collected before the booking, so that the error message can name the lessons that were meant
    // to be written.
    QList<TViewPlanFahrstundeBuchenKladde *> neueZeilen;
    for (int i = 0; i < FKladde->Count(); ++i)
        if (!FKladde->GetItems(i)->Bestand())
            neueZeilen << FKladde->GetItems(i);
    const bool changed = planChanged() || !neueZeilen.isEmpty();
    TVerbuchung verbucht;
    if (changed) {
        try {
            // the new lessons and cost items join the cached trainings
            if (TdmDataBase *dm = TdmDataBase::Instance(); dm && !neueZeilen.isEmpty())
                EnsureRead(dm->Cached<TAusbildungList>());
            verbucht = VerbucheFahrstunden(*FPlanung, *FKladde);
        } catch (const Exception &e) {
            showChecks();
            QString text
                = u"Die Fahrstunden konnten nicht verbucht werden; es wurde nichts gebucht.\r\n\r\n"_s
                + e.Message();
            if (!neueZeilen.isEmpty())
                text += u"\r\n\r\nNicht verbucht:\r\n"_s + zeilenText(neueZeilen);
            ShowMessageDlg(text, mtError, mbOK);
            return;
        }
        // Observers are told only after the writing has succeeded, but before the skipped lessons
        // are dealt with, because the others are booked by then and other views need to know.
        ObserverManager().SubjectPraxisfahrstunde()->Notify();
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    }
    if (!verbucht.Uebersprungen.isEmpty()) {
        // the rest is booked; what was not stays in the list, and the dialog stays open
        showChecks();
        vlvKladde->Refresh();
        ShowMessageDlg(u"Die folgenden Fahrstunden wurden nicht verbucht, weil ihre Ausbildung nicht mehr "
                       u"vorhanden ist (an einem anderen Arbeitsplatz gelöscht):\r\n"_s
                + zeilenText(verbucht.Uebersprungen)
                + u"\r\n\r\nDie übrigen Fahrstunden sind verbucht. Bitte löschen Sie die genannten "
                  u"Einträge aus den abgehaltenen Fahrstunden oder ordnen Sie ihnen eine andere "
                  u"Ausbildung zu."_s,
            mtWarning, mbOK);
        return;
    }
    // The caller takes mrOk as the sign to read its counts again.
    SetModalResult(mrOk);
}
