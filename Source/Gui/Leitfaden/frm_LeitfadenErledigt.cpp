/*
 * Shows a learner's progress through the curriculum as a tree of stages and points, lets the user
 * mark points as done with date and instructor, and prints the result. Choosing a training loads
 * its marks into the tree through FManager, which also holds the list of changed marks. Edits
 * arrive by check box, cell editor or point dialog and change that list only; Uebernehmen writes
 * it to the database. Before another training or the printout replaces what is shown,
 * offerUebernehmen deals with unsaved marks. BeginUpdate and EndUpdate bracket changes made by the
 * code itself, so that the handlers don't take them for user input.
 */
#include "Gui/Leitfaden/frm_LeitfadenErledigt.h"

#include "Core/u_FileUtils.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Leitfaden/u_LeitfadenManager.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOLeitfaden.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ItemRows.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int LeitfadenFahrschuelerRID = 13100;

// The parent may be null, as for the cell editor, which is created without one.
TcxLookupComboBox *sortedLookup(const QString &name, QWidget *parent)
{
    auto *box = new TcxLookupComboBox(parent);
    box->setObjectName(name);
    box->Properties().Sorted = true;
    return box;
}

// These lists only refer to objects of the data module's cached lists. Clearing or destroying them
// must not delete those objects, hence no ownership.
std::unique_ptr<TPerObjList> unowned()
{
    auto list = std::make_unique<TPerObjList>();
    list->SetOwnsObjects(false);
    return list;
}

} // namespace

TfrmLeitfadenErledigt::TfrmLeitfadenErledigt(QWidget *owner)
    : TfrmCustomDialog(owner)
    , lcbAusbildung(sortedLookup(u"lcbAusbildung"_s, this))
    , vstLeitfaden(new QTreeWidget(this))
    , lcbFahrlehrer(sortedLookup(u"lcbFahrlehrer"_s, this))
    , edtDatum(new TcxDateEdit(this))
    , FManager(new TLeitfadenErledigtManager(vstLeitfaden))
    , FDelegate(new TEditLinkDelegate(vstLeitfaden))
    , FAusbildungen(unowned())
    , FFahrlehrer(unowned())
{
    setWindowTitle(u"Curricularer Leitfaden"_s);
    btnCancel->setText(u"&Schließen"_s);
    lcbAusbildung->SetDropDownRows(15);
    lcbFahrlehrer->SetDropDownRows(10);
    edtDatum->setObjectName(u"edtDatum"_s);
    edtDatum->DateOnError = deToday;
    vstLeitfaden->setObjectName(u"vstLeitfaden"_s);
    vstLeitfaden->setHeaderLabels({ u"Ausbildungspunkt"_s, u"Datum"_s, u"Fahrlehrer"_s });
    vstLeitfaden->header()->resizeSection(0, 265);
    vstLeitfaden->header()->resizeSection(1, 100);
    vstLeitfaden->header()->resizeSection(2, 120);
    vstLeitfaden->setMinimumSize(520, 300);
    vstLeitfaden->setItemDelegate(FDelegate);
    ShowWholeGlyphRows(vstLeitfaden);
    vstLeitfaden->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::DoubleClicked);
    // Asked for each cell about to be edited; createEditLink returns null where a cell has no
    // editor.
    FDelegate->OnCreateEditLink
        = [this](QAbstractItemView *, const QModelIndex &index) { return createEditLink(index); };

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(lcbAusbildung, u"Fahrschüler:"_s).ControlWidth(300);
    b->AddItem(vstLeitfaden, {}).AlignVertClient();
    pnlVorbelegungen = b->BeginBox(u" Vorbelegungen "_s).Group()->Widget();
    pnlVorbelegungen->setObjectName(u"pnlVorbelegungen"_s);
    b->BeginRowGroup();
    b->AddItem(lcbFahrlehrer, u"Fahrlehrer:"_s).ControlWidth(200);
    b->AddItem(edtDatum, u"Datum:"_s).ControlWidth(110);
    b->EndGroup();
    b->EndGroup();
    b->EndGroup();
    b->FormSizeable();
    auto *column = new QVBoxLayout(ClientArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(b->LayoutControl());

    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this] { ShowPreview(); });
    btnTake = AddStripButton(
        u"btnTake"_s, u"Ü&bernehmen"_s, [this] { Uebernehmen(); }, true);

    // Runs after the user has checked or unchecked a point: the presets are applied first, then
    // the buttons follow the changed list.
    FManager->OnPunktChanged = [this](QTreeWidgetItem *item) {
        applyVorbelegungen(item);
        updateButtons();
    };
    connect(lcbAusbildung, &TcxCustomEdit::EditValueChanged, this, [this] {
        // Filling the box or putting its old value back also changes the edit value; without this
        // test that would start another load.
        if (!IsUpdating())
            AusbildungChosen();
    });
    connect(vstLeitfaden, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int column) {
        // Columns 1 and 2 have cell editors of their own, so only a double click on the point's
        // name opens the dialog. Stages carry no mark and are skipped.
        if (column == 0 && item == vstLeitfaden->currentItem() && !TCustomLeitfadenManager::IsStufe(item))
            EditPunkt(item);
    });
}

TfrmLeitfadenErledigt::~TfrmLeitfadenErledigt() = default;

std::unique_ptr<TCustomEditLink> TfrmLeitfadenErledigt::createEditLink(const QModelIndex &index)
{
    QTreeWidgetItem *item = vstLeitfaden->itemFromIndex(index);
    TLeitfadenPunkt *punkt = item ? FManager->Punkt(item) : nullptr;
    // Date and instructor belong to a mark, so an unchecked point offers no cell editor; it gets
    // its values by being checked or through EditPunkt.
    if (ReadOnly() || !punkt || item->checkState(0) != Qt::Checked)
        return nullptr;
    // The callback and the link hold plain pointers to the tree item and its point, so an editor
    // must be finished before the tree is loaded again.
    auto applied = [this, item] { punktEdited(item); };
    if (index.column() == 1)
        return std::make_unique<TDatumEditLink>(punkt, applied);
    if (index.column() == 2)
        return std::make_unique<TFahrlehrerEditLink>(punkt, FFahrlehrer.get(), applied);
    return nullptr;
}

TCustomEditLink *TfrmLeitfadenErledigt::ActiveEditLink() const
{
    return FDelegate->ActiveLink();
}

void TfrmLeitfadenErledigt::punktEdited(QTreeWidgetItem *item)
{
    // Only an unchanged stored mark turns into an update. A new mark keeps its state, otherwise it
    // would be written as an update of a record that doesn't exist yet.
    if (TLeitfadenPunkt *punkt = FManager->Punkt(item); punkt && punkt->ObjectState() == posClean)
        punkt->SetObjectState(posUpdate);
    FManager->ShowPunkt(item);
    updateButtons();
}

void TfrmLeitfadenErledigt::FormCreate()
{
    StorePlacementIn(GetFormIdent(this));
}

void TfrmLeitfadenErledigt::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    BeginUpdate();
    // The preset date starts at today whenever the dialog is shown, even if another day was set
    // before.
    edtDatum->SetDate(Today());
    EndUpdate();
    updateButtons();
}

void TfrmLeitfadenErledigt::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    auto *leitfaden = qobject_cast<TLeitfaden *>(value);
    TdmDataBase *dm = TdmDataBase::Instance();
    // With another kind of object, or without a data module, the choice lists are left as they
    // are.
    if (!leitfaden || !dm)
        return;
    if (!leitfaden->IsLayoutSourceRead())
        leitfaden->ReadLayoutSource();
    EnsureRead(dm->Cached<TFahrschuelerList>());
    TAusbildungList *ausbildungen = dm->Cached<TAusbildungList>();
    EnsureRead(ausbildungen);
    FAusbildungen->Clear();
    for (int i = 0; ausbildungen && i < ausbildungen->Count(); ++i) {
        bool visible = false;
        // The filter answers through its second argument; only trainings it lets through can be
        // chosen.
        TdmDataBase::FilterVisibleAusbildung(ausbildungen->Items(i), visible);
        if (visible)
            FAusbildungen->Add(ausbildungen->Items(i));
    }
    EnsureRead(dm->Cached<TFahrlehrerList>());
    filterFahrlehrer();
    // Filling the boxes can change their values; the bracket keeps AusbildungChosen from running
    // meanwhile.
    BeginUpdate();
    SetupLookupComboBox(lcbAusbildung, FAusbildungen.get());
    SetupLookupComboBox(lcbFahrlehrer, FFahrlehrer.get());
    EndUpdate();
}

// Fills the list with the active instructors who share at least one class bit with FKlassenFilter.
// With a filter of 32, an instructor with 1056 (1024 + 32) is listed and one with 640 (512 + 128)
// is not. A filter of 0 lists nobody.
void TfrmLeitfadenErledigt::filterFahrlehrer()
{
    FFahrlehrer->Clear();
    TdmDataBase *dm = TdmDataBase::Instance();
    TFahrlehrerList *fahrlehrer = dm ? dm->Cached<TFahrlehrerList>() : nullptr;
    for (int i = 0; fahrlehrer && i < fahrlehrer->Count(); ++i)
        if (auto *f = qobject_cast<TFahrlehrer *>(fahrlehrer->Items(i));
            f && f->Aktiv() && (f->Klassen() & FKlassenFilter) != 0)
            FFahrlehrer->Add(f);
}

void TfrmLeitfadenErledigt::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    btnTake->setVisible(!value);
    pnlVorbelegungen->setVisible(!value);
    FManager->SetReadOnly(value);
}

// Switches to the chosen training: settle unsaved marks, narrow the instructors to the classes
// applied for, then load the progress. FAusbildungOID remembers the training whose marks the tree
// is showing.
void TfrmLeitfadenErledigt::AusbildungChosen()
{
    const QString oid = lcbAusbildung->EditValue().toString();
    // False comes back only when the user wanted to save and saving failed; declining goes on and
    // loads the other training.
    if (oid != FAusbildungOID && !offerUebernehmen()) {
        // the marks shown stay those of the training chosen before, and so does the choice
        BeginUpdate();
        lcbAusbildung->SetEditValue(FAusbildungOID);
        EndUpdate();
        return;
    }
    // An OID that is not in the list leaves the filter and the instructors unchanged.
    if (auto *a = qobject_cast<TAusbildung *>(FAusbildungen->Find(oid))) {
        FKlassenFilter = a->KlassenBeantragt();
        filterFahrlehrer();
        lcbFahrlehrer->RefreshList();
    }
    // Choosing the same training again renews the instructors but doesn't reload the tree, which
    // would lose unsaved marks.
    if (oid == FAusbildungOID)
        return;
    FAusbildungOID = oid;
    try {
        FManager->LoadProgress(qobject_cast<TLeitfaden *>(DataObject()), oid);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
    }
    updateButtons();
}

// Gives a freshly checked point the preset instructor and date, and empties both when it is
// unchecked.
void TfrmLeitfadenErledigt::applyVorbelegungen(QTreeWidgetItem *item)
{
    TLeitfadenPunkt *punkt = FManager->Punkt(item);
    // EditPunkt sets the check inside an update bracket; without this test the presets would
    // overwrite the values just entered in its dialog.
    if (IsUpdating() || !punkt)
        return;
    // Taken before the setters and put back after them, so that filling in values can't alter what
    // the check has decided.
    const TPerObjectState state = punkt->ObjectState();
    if (item->checkState(0) == Qt::Checked) {
        punkt->SetFahrlehrerOID(lcbFahrlehrer->EditValue().toString());
        const TDateTime datum = edtDatum->Date();
        // An empty editor gives NoDate, while a point holds 0 for "no date"; the cell editor
        // translates the same way in both directions.
        punkt->SetDatum(datum == NoDate ? 0 : datum);
    } else {
        punkt->SetFahrlehrerOID({});
        punkt->SetDatum(0);
    }
    // the check decided what is written; the values follow it
    punkt->SetObjectState(state);
    FManager->ShowPunkt(item);
}

// Edits a point in a dialog of its own. The dialog works on a copy, so cancelling leaves the point
// in the list untouched.
void TfrmLeitfadenErledigt::EditPunkt(QTreeWidgetItem *item)
{
    TLeitfadenPunkt *punkt = FManager->Punkt(item);
    if (!punkt)
        return;
    TLeitfadenPunkt copy;
    copy.Assign(*punkt);
    const bool checked = item->checkState(0) == Qt::Checked;
    // An unchecked point has no values worth showing, so the dialog opens with the presets.
    if (!checked) {
        copy.SetFahrlehrerOID(lcbFahrlehrer->EditValue().toString());
        const TDateTime datum = edtDatum->Date();
        copy.SetDatum(datum == NoDate ? 0 : datum);
    }
    auto *dialog = TfrmCustomDialog::Create<TfrmLeitfadenErledigtPunkt>(this);
    dialog->SetFahrlehrer(FFahrlehrer.get());
    // In read-only mode the dialog can be looked at, but its result is dropped whichever way it is
    // closed.
    if (RunModal(dialog, &copy, ReadOnly()) != mrOk || ReadOnly())
        return;
    const TPerObjectState state = punkt->ObjectState();
    punkt->SetFahrlehrerOID(copy.FahrlehrerOID());
    punkt->SetDatum(copy.Datum());
    if (checked) {
        // a stored mark is written again; a new one stays new
        punkt->SetObjectState(state == posClean ? posUpdate : state);
    } else {
        // The old state goes back before the check is set, so that the manager decides from it and
        // not from what the setters left. The bracket keeps the presets away, hence the explicit
        // ShowPunkt and updateButtons below.
        punkt->SetObjectState(state);
        BeginUpdate();
        item->setCheckState(0, Qt::Checked); // the manager marks it for writing
        EndUpdate();
    }
    FManager->ShowPunkt(item);
    updateButtons();
}

// True means that the caller may go on: nothing was changed, the user declined to save, or saving
// worked. Each step runs only if the one before didn't settle it. Declining doesn't discard the
// changes; they stay in the manager until it loads again.
bool TfrmLeitfadenErledigt::offerUebernehmen()
{
    return !FManager->HasChanges()
        || ShowMessageDlg(
               u"Es wurden Daten geändert. Wollen Sie die Änderungen übernehmen?"_s, mtWarning, mbYes | mbNo)
        != mrYes
        || Uebernehmen();
}

// Saves the changed marks; a failure is shown here and reported as false, so callers need no
// message of their own.
bool TfrmLeitfadenErledigt::Uebernehmen()
{
    try {
        FManager->PunktList().Save();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    updateButtons();
    return true;
}

void TfrmLeitfadenErledigt::CancelClick()
{
    // Only an explicit yes closes the dialog with unsaved marks; any other answer keeps it open.
    if (FManager->HasChanges()
        && ShowMessageDlg(u"Es wurden Änderungen vorgenommen. Wollen Sie die Änderungen verwerfen?"_s,
               mtConfirmation, mbYes | mbNo, mrNo)
            != mrYes)
        return;
    TfrmCustomDialog::CancelClick();
}

// Has to be called after each step that changes or reloads the list, since nothing here watches
// the list itself.
void TfrmLeitfadenErledigt::updateButtons()
{
    btnTake->setEnabled(FManager->HasChanges());
    btnPreview->setEnabled(FManager->PunktList().Count() > 0);
}

// Prints the progress of the chosen training from a fresh reading of the marks. The tree supplies
// the stages, the points and their order, the fresh list only what is done.
void TfrmLeitfadenErledigt::ShowPreview()
{
    TdmReport *report = TdmReport::Instance();
    auto *leitfaden = qobject_cast<TLeitfaden *>(DataObject());
    if (!report || !leitfaden || IsNullOID(FAusbildungOID))
        return;
    FDelegate->EndActiveEdit(); // a value still in its cell counts as entered
    // The paper shows the marks as stored: marks not taken over are offered first, and those
    // left unsaved stay on the screen but not on the paper.
    if (!offerUebernehmen())
        return;
    TfrmCustomDialog::UseCachedLists(); // the instructors' and the learner's names as stored
    // A list separate from the manager's, which may still hold marks the user declined to save.
    TLeitfadenPunktList stored;
    stored.LeitfadenOID = leitfaden->OIDAsString();
    stored.AusbildungOID = FAusbildungOID;
    try {
        // Opened before Read; FindPunkt below looks up each point of the tree in this list.
        stored.BeginPunktIndex();
        stored.Read();
        // After a declined offer there are still changes, and loading would wipe them from the
        // screen, so the tree is then left alone.
        if (!FManager->HasChanges()) {
            // the tree shows what is printed, on the row it stood on
            const QTreeWidgetItem *current = vstLeitfaden->currentItem();
            // The OID is kept instead of the item, because a pointer to an item need not survive
            // the reload. With no current row it stays invalid and the loop below does nothing.
            const QVariant oid = current ? current->data(0, TCustomLeitfadenManager::RoleOID) : QVariant();
            FManager->LoadProgress(leitfaden, FAusbildungOID);
            for (QTreeWidgetItemIterator it(vstLeitfaden); oid.isValid() && *it; ++it)
                if ((*it)->data(0, TCustomLeitfadenManager::RoleOID) == oid)
                    vstLeitfaden->setCurrentItem(*it);
            updateButtons();
        }
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    TPerObjList rows;
    for (int s = 0; s < vstLeitfaden->topLevelItemCount(); ++s) {
        const QTreeWidgetItem *stufe = vstLeitfaden->topLevelItem(s);
        // Each point gets a row, done or not: a stage with three points and one stored mark gives
        // three rows, one of them flagged as done. The others get an empty instructor and the date
        // 0.
        for (int p = 0; p < stufe->childCount(); ++p) {
            const QTreeWidgetItem *item = stufe->child(p);
            const TLeitfadenPunkt *punkt
                = stored.FindPunkt(item->data(0, TCustomLeitfadenManager::RoleOID).toString());
            auto *row = new TRDOLeitfadenFSItem;
            row->SetGruppe(stufe->text(0));
            row->SetPunktName(item->text(0));
            row->SetIsErledigt(punkt != nullptr);
            row->SetFahrlehrer(punkt ? punkt->GetFahrlehrerName() : QString());
            row->SetErledigtDatum(punkt ? punkt->Datum() : 0);
            rows.Add(row);
        }
    }
    // The report is given the address of the local list, which therefore has to live until the
    // report has been shown. The variables are set between preparing and showing.
    if (!report->PrepareReportByRID(LeitfadenFahrschuelerRID, &rows))
        return;
    report->SetStringVariable(u"LeitfadenName"_s, leitfaden->Name());
    report->SetStringVariable(u"Fahrschüler"_s, lcbAusbildung->Text());
    report->ShowPreparedReport(false);
}

// --- cell editors ----------------------------------------------------------------------------

TDatumEditLink::TDatumEditLink(TLeitfadenPunkt *punkt, std::function<void()> applied)
    : FPunkt(punkt)
    , FApplied(std::move(applied))
{
}

TcxDateEdit *TDatumEditLink::Edit() const
{
    return qobject_cast<TcxDateEdit *>(Editor());
}

QWidget *TDatumEditLink::CreateEditor()
{
    auto *edit = new TcxDateEdit;
    edit->setObjectName(u"edtDatumLink"_s);
    edit->DateOnError = deToday;
    edit->SetImmediatePost(true);
    return edit;
}

void TDatumEditLink::PrepareEdit()
{
    // A point without a date holds 0, which would otherwise appear as a real day.
    if (TcxDateEdit *edit = Edit())
        edit->SetDate(FPunkt->Datum() == 0 ? NoDate : FPunkt->Datum());
}

void TDatumEditLink::ApplyValue(bool &changed)
{
    TcxDateEdit *edit = Edit();
    if (!edit)
        return;
    // Takes over text still being typed; without it Date would return the value from before.
    edit->PostEditValue();
    const TDateTime datum = edit->Date() == NoDate ? 0 : edit->Date();
    // the same day keeps the mark as it is
    if (static_cast<long long>(datum) == static_cast<long long>(FPunkt->Datum()))
        return;
    FPunkt->SetDatum(datum);
    changed = true;
    // Runs after the new value is in the point, because punktEdited sets the state and redraws the
    // row from it.
    if (FApplied)
        FApplied();
}

TFahrlehrerEditLink::TFahrlehrerEditLink(
    TLeitfadenPunkt *punkt, TPerObjList *fahrlehrer, std::function<void()> applied)
    : FPunkt(punkt)
    , FFahrlehrer(fahrlehrer)
    , FApplied(std::move(applied))
{
}

TcxLookupComboBox *TFahrlehrerEditLink::Lookup() const
{
    return qobject_cast<TcxLookupComboBox *>(Editor());
}

QWidget *TFahrlehrerEditLink::CreateEditor()
{
    TcxLookupComboBox *box = sortedLookup(u"lcbFahrlehrerLink"_s, nullptr);
    box->SetDropDownRows(10);
    box->SetImmediatePost(true);
    // Uses the form's filtered list, so the cell offers the same instructors as the preset box.
    SetupLookupComboBox(box, FFahrlehrer);
    return box;
}

void TFahrlehrerEditLink::PrepareEdit()
{
    if (TcxLookupComboBox *box = Lookup())
        box->SetEditValue(FPunkt->FahrlehrerOID());
}

void TFahrlehrerEditLink::ApplyValue(bool &changed)
{
    TcxLookupComboBox *box = Lookup();
    if (!box)
        return;
    box->PostEditValue();
    const QString oid = box->EditValue().toString();
    // Opening and closing the editor without another choice must not mark the point for writing.
    if (oid == FPunkt->FahrlehrerOID())
        return;
    FPunkt->SetFahrlehrerOID(oid);
    changed = true;
    if (FApplied)
        FApplied();
}

// --- point dialog ------------------------------------------------------------------------------

TfrmLeitfadenErledigtPunkt::TfrmLeitfadenErledigtPunkt(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtDatum(Bound(NewDateEdit(u"edtDatum"_s), u"Datum"_s))
    , lcbFahrlehrer(Bound(sortedLookup(u"lcbFahrlehrer"_s, this), u"FahrlehrerOID"_s))
{
    setWindowTitle(u"Ausbildungspunkt"_s);
    edtDatum->DateOnError = deToday;
    // Replaces the box's binding before a record is shown, so that the chosen entry travels
    // through the FahrlehrerOID property named above.
    lcbFahrlehrer->SetDataBinding(std::make_unique<TcxTIEditDataBinding>(lcbFahrlehrer));
    lcbFahrlehrer->SetImmediatePost(true);
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtDatum, u"Datum:"_s).ControlWidth(110);
    b->AddItem(lcbFahrlehrer, u"Fahrlehrer"_s).ControlWidth(220);
    FinishLayout(*b);
}

void TfrmLeitfadenErledigtPunkt::FormCreate()
{
    StorePlacementIn(u"LeitfadenErledigtPunkt"_s);
}

// Call this before the dialog runs, as EditPunkt does: the box needs its entries to show a name
// for the point's instructor OID. The list is borrowed and has to outlive the dialog's use of it.
void TfrmLeitfadenErledigtPunkt::SetFahrlehrer(TPerObjList *list)
{
    SetupLookupComboBox(lcbFahrlehrer, list);
}
