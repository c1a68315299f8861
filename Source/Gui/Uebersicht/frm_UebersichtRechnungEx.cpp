/*
 * Edits an invoice together with the choice of its cost items, and prints it. The dialog works on
 * copies: Rechnung() is the edited invoice beside storedRechnung(), and FPosten holds copies of
 * the items. A tick in the tree first reaches FPosten through takeChecks, then the training's
 * items through applyChecks, which also saves and undoes the change if saving fails. Printing goes
 * through ConfirmPrint, a fresh read of the stored rows and the comparison in abweichung before a
 * report is made. FRechnungGesperrt, with the printed and booked state, decides what can be
 * edited; updateControls applies it to the window.
 */
#include "Gui/Uebersicht/frm_UebersichtRechnungEx.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_Report.h"
#include "DataModules/u_Rechnungsbericht.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/u_PostenManager.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// A date of 0 stands for none and gives an empty text.
QString datumText(TDateTime d)
{
    return d > 0 ? DateToDisplayStr(d) : QString();
}

// Only Yes counts as consent; any other way of leaving the message is a refusal.
bool askWarning(const QString &text, int defaultButton = mrYes)
{
    return ShowMessageDlg(text, mtWarning, mbYes | mbNo, defaultButton) == mrYes;
}

} // namespace

// Date, number and remark are bound to the edited invoice. The print and booking dates are plain
// read-only fields that updateDatumTexte has to fill.
TfrmUebersichtRechnungEx::TfrmUebersichtRechnungEx(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtRechnungsdatum(Bound(NewDateEdit(u"edtRechnungsdatum"_s), u"Rechnungsdatum"_s))
    , edtRechnungsnummer(Bound(NewTextEdit(u"edtRechnungsnummer"_s, 12), u"Rechnungsnummer"_s))
    , edtDruckdatum(new QLineEdit(this))
    , edtBuchdatum(new QLineEdit(this))
    , btnDruckdatumNull(new TcxButton(u"Zurücksetzen"_s, this))
    , pnlRechnungLock(new QWidget(this))
    , chkRechnungLock(new QCheckBox(u"Rechnung gesperrt"_s, pnlRechnungLock))
    , vstKosten(new QTreeWidget(this))
    , chkFilterRechnung(new QCheckBox(u"Nur Rechnungsposten anzeigen"_s, this))
    , lblGesamtsumme(new QLabel(u"Gesamt:"_s, this))
    , memBemerkung(Bound(NewMemo(u"memBemerkung"_s), u"Bemerkung"_s))
    , pmPreview(new QMenu(this))
{
    setObjectName(u"frmUebersichtRechnungEx"_s);
    setWindowTitle(u"Rechnung"_s);
    setMinimumSize(420, 450);
    edtRechnungsdatum->DateOnError = deToday;
    for (QLineEdit *e : { edtDruckdatum, edtBuchdatum }) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    edtDruckdatum->setObjectName(u"edtDruckdatum"_s);
    edtBuchdatum->setObjectName(u"edtBuchdatum"_s);
    btnDruckdatumNull->setObjectName(u"btnDruckdatumNull"_s);
    btnDruckdatumNull->OnClick = [this] { resetDruckdatum(); };
    pnlRechnungLock->setObjectName(u"pnlRechnungLock"_s);
    chkRechnungLock->setObjectName(u"chkRechnungLock"_s);
    auto *lockLayout = new QHBoxLayout(pnlRechnungLock);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    lockLayout->addWidget(chkRechnungLock);
    lockLayout->addStretch(1);
    vstKosten->setObjectName(u"vstKosten"_s);
    vstKosten->setMinimumHeight(160);
    chkFilterRechnung->setObjectName(u"chkFilterRechnung"_s);
    lblGesamtsumme->setObjectName(u"lblGesamtsumme"_s);
    lblGesamtsumme->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FManager = std::make_unique<TPostenManagerEx>(vstKosten);
    // flat rows: the first column holds the check box and the invoice state
    vstKosten->setRootIsDecorated(false);
    vstKosten->setIndentation(0);
    vstKosten->header()->resizeSection(TPostenManager::colImage, 44);

    actPrintAbschlussrechnung = ActionList->AddNamed(u"actPrintAbschlussrechnung"_s,
        u"Vorschau Abschlussrechnung anzeigen..."_s, u"Vorschau Abschlussrechnung anzeigen"_s, -1, {});
    actPrintAbschlussrechnung->OnExecute = [this] { PrintAbschlussrechnung(); };
    actDruckFilialeBV = ActionList->AddNamed(
        u"actDruckFilialeBV"_s, u"Kontodaten der Filiale in Rechnung drucken"_s, {}, -1, {});
    actDruckFilialeBV->setCheckable(true);
    // The option is flipped and the tick then set from it, so the menu shows the stored option
    // whatever the click did to the tick.
    actDruckFilialeBV->OnExecute = [this] {
        GetOptions().SetDruckKontodatenFiliale(!GetOptions().DruckKontodatenFiliale());
        actDruckFilialeBV->setChecked(GetOptions().DruckKontodatenFiliale());
    };
    pmPreview->addAction(actPrintAbschlussrechnung);
    pmPreview->addSeparator();
    pmPreview->addAction(actDruckFilialeBV);
    // The option belongs to the whole program and may have changed since the menu was last open.
    connect(pmPreview, &QMenu::aboutToShow, this,
        [this] { actDruckFilialeBV->setChecked(GetOptions().DruckKontodatenFiliale()); });
    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, [this] { PrintNormalrechnung(); });
    btnPreview->SetKind(cxbkDropDownButton);
    btnPreview->SetDropDownMenu(pmPreview);
    btnPreview->setFixedWidth(110);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame().AlignHorzClient().AlignVertClient();
    b->BeginRowGroup();
    b->BeginColGroup();
    b->AddItem(edtRechnungsdatum, u"Rech.Datum:"_s).ControlWidth(120);
    b->AddItem(edtRechnungsnummer, u"Rech.Nummer:"_s).ControlWidth(120);
    b->EndGroup();
    b->BeginColGroup();
    b->AddItem(edtDruckdatum, u"Druckdatum:"_s).ControlWidth(90);
    b->AddItem(edtBuchdatum, u"Buchdatum:"_s).ControlWidth(90);
    b->EndGroup();
    // The layout items are kept because updateControls shows and hides them, not just the controls
    // inside.
    FResetItem = b->AddItem(btnDruckdatumNull, {}).AlignVert(avTop).Item();
    b->EndGroup();
    FLockItem = b->AddItem(pnlRechnungLock, {}).Item();
    b->AddItem(vstKosten, {}).AlignVertClient();
    b->BeginRowGroup();
    FFilterItem = b->AddItem(chkFilterRechnung, {}).Item();
    b->AddItem(lblGesamtsumme, {}).AlignHorzClient();
    b->EndGroup();
    b->BeginHeader(u"Bemerkung auf der Rechnung"_s);
    b->EndGroup();
    b->AddItem(memBemerkung, {}).ControlHeight(50);
    FinishLayout(*b);
    resize(520, 520);

    connect(chkFilterRechnung, &QCheckBox::toggled, this, [this] {
        if (!IsUpdating())
            filterChanged();
    });
    connect(chkRechnungLock, &QCheckBox::toggled, this, [this] {
        if (!IsUpdating())
            lockChanged();
    });
    // itemChanged also reports changes in other columns; only the check column affects the sum.
    // Code that sets many ticks uses BeginUpdate and calls updateSumme once afterwards.
    connect(vstKosten, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == TPostenManager::colImage && !IsUpdating())
            updateSumme();
    });
}

TfrmUebersichtRechnungEx::~TfrmUebersichtRechnungEx()
{
    // the tree is cleared before the working list goes
    FManager->SetPostenList(nullptr);
}

void TfrmUebersichtRechnungEx::FormCreate()
{
    StorePlacementIn(u"Uebersicht RechnungEx"_s);
}

bool TfrmUebersichtRechnungEx::Execute(
    QWidget *owner, TAusbildung *ausbildung, TRechnung *rechnung, bool readOnly, std::function<void()> save)
{
    if (!ausbildung || !rechnung)
        return false;
    if (rechnung->OID().IsNull())
        rechnung->OID().GetNextValue(); // ticked items refer to the invoice by its OID
    // the items and the invoice as stored now, before the dialog copies them
    ausbildung->RefreshDetails();
    auto *dialog = Create<TfrmUebersichtRechnungEx>(owner);
    // Must be set before the invoice is handed over: SetDataObject returns without filling the
    // tree as long as there is no training.
    dialog->FAusbildung = ausbildung;
    dialog->FSave = std::move(save);
    return RunModal(dialog, rechnung, readOnly) == mrOk && !readOnly;
}

// The state is read from the stored invoice, not from the edited copy. It stays true until the
// invoice itself has been saved, even if it was already printed.
bool TfrmUebersichtRechnungEx::isNew() const
{
    const TRechnung *r = storedRechnung();
    return r && r->ObjectState() == posCreate;
}

void TfrmUebersichtRechnungEx::SetDataObject(QObject *value)
{
    TfrmStammdatenDialog::SetDataObject(value);
    const TRechnung *r = Rechnung();
    if (!r || !FAusbildung)
        return;
    BeginUpdate();
    EnsureRead(&FAusbildung->Kostenposten());
    // The manager lets go of the old copies before they are cleared, since its nodes point to
    // them.
    FManager->SetPostenList(nullptr);
    FPosten.Clear();
    // the open items and the invoice's own; items of other invoices stay out
    const TKostenpostenList &alle = FAusbildung->Kostenposten();
    for (int i = 0; i < alle.Count(); ++i) {
        const TKostenposten *k = alle.Items(i);
        // For invoice 7, items without an invoice and items of 7 are taken, an item of 8 is
        // skipped. From here on a copy with an invoice OID therefore belongs to this invoice,
        // which ChecksChanged and RevertChecks rely on.
        if (!IsNullOID(k->RechnungOID()) && !EqualStr(k->RechnungOID(), r->OIDAsString()))
            continue;
        auto *kopie = new TKostenposten;
        kopie->Assign(*k);
        kopie->SetObjectState(posClean);
        FPosten.Add(kopie);
    }
    FPosten.SortIfChanged();
    FManager->SetPostenList(&FPosten);
    FManager->Rebuild();
    // A printed invoice opens locked, and the user has to unlock it before changing anything.
    FRechnungGesperrt = r->IsGedruckt();
    updateDatumTexte();
    EndUpdate();
    // These calls come after EndUpdate because updateControls and updateColors return at once
    // during an update.
    updateControls();
    updateColors();
    updateSumme();
}

void TfrmUebersichtRechnungEx::SetReadOnly(bool value)
{
    TfrmStammdatenDialog::SetReadOnly(value);
    updateControls();
    updateColors();
    updateSumme();
}

void TfrmUebersichtRechnungEx::showEvent(QShowEvent *event)
{
    TfrmStammdatenDialog::showEvent(event);
    updateControls();
    updateColors();
    updateSumme();
}

// A booked invoice cannot be edited, a printed one only after unlocking. The lock flag alone does
// not stop an invoice that has not been printed.
bool TfrmUebersichtRechnungEx::Editable() const
{
    const TRechnung *r = Rechnung();
    return r && !ReadOnly() && !r->IsGebucht() && !(r->IsGedruckt() && FRechnungGesperrt);
}

void TfrmUebersichtRechnungEx::updateDatumTexte()
{
    const TRechnung *r = Rechnung();
    edtDruckdatum->setText(r ? datumText(r->Druckdatum()) : QString());
    edtBuchdatum->setText(r ? datumText(r->GebuchtAm()) : QString());
}

void TfrmUebersichtRechnungEx::updateControls()
{
    const TRechnung *r = Rechnung();
    // The guard also ends the recursion that setting the boxes below could otherwise start through
    // their handlers.
    if (IsUpdating() || !r)
        return;
    BeginUpdate();
    const bool gedruckt = r->IsGedruckt();
    const bool gebucht = r->IsGebucht();
    // The lock is offered only where it decides something: an unprinted invoice is open anyway,
    // and a booked one stays closed.
    FLockItem->SetVisible(!ReadOnly() && gedruckt && !gebucht);
    chkRechnungLock->setChecked(FRechnungGesperrt);
    const bool editable = Editable();
    for (QWidget *w :
        std::initializer_list<QWidget *> { edtRechnungsdatum, edtRechnungsnummer, memBemerkung })
        w->setEnabled(editable);
    FResetItem->SetVisible(editable && gedruckt);
    FManager->SetCheckSupport(editable);
    vstKosten->setColumnHidden(TPostenManager::colImage, !editable);
    FManager->SetShowImages(editable);
    FFilterItem->SetVisible(editable);
    // An unlocked printed invoice also starts with only its own items shown; the user unticks the
    // box to see the open ones. Each call sets the box anew and so replaces the user's choice.
    chkFilterRechnung->setChecked(ReadOnly() || gedruckt || gebucht || FRechnungGesperrt);
    EndUpdate();
    // the box and the rows always agree
    filterChanged();
}

void TfrmUebersichtRechnungEx::updateColors()
{
    const TRechnung *r = Rechnung();
    if (IsUpdating() || !r || r->IsGebucht())
        return;
    // Only a printed invoice that has been unlocked gets the yellow background; locking it again
    // brings back the normal colour of the application.
    const QColor color = r->IsGedruckt() && !FRechnungGesperrt
        ? ColorToQColor(GetOptions().Farben()->InfoFarbeGelb())
        : QApplication::palette().color(QPalette::Base);
    for (QWidget *w :
        std::initializer_list<QWidget *> { edtRechnungsdatum, edtRechnungsnummer, memBemerkung }) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, color);
        w->setPalette(palette);
    }
}

void TfrmUebersichtRechnungEx::updateSumme()
{
    lblGesamtsumme->setText(u"Gesamt: "_s + FormatMoney(FManager->GetCheckedSum()));
}

void TfrmUebersichtRechnungEx::filterChanged()
{
    const TRechnung *r = Rechnung();
    // NullOIDString() stands in for the invoice when the box is not ticked.
    FManager->FilterByRechnung(r && chkFilterRechnung->isChecked() ? r->OIDAsString() : NullOIDString());
    updateSumme();
}

// A tick and an invoice OID belong together, so a row has changed when "ticked" equals "has no
// invoice". Ticked without an invoice is true == true, unticked with one is false == false: both
// are changes. Ticked with an invoice is true == false, no change. Hidden rows are passed over, as
// in takeChecks.
bool TfrmUebersichtRechnungEx::ChecksChanged() const
{
    for (const TPostenNode *node : FManager->ItemNodes())
        if (node->TreeNode && !node->TreeNode->isHidden()
            && TPostenManagerEx::IsChecked(node) == IsNullOID(node->Posten->RechnungOID()))
            return true;
    return false;
}

// Compares a working copy with the training's item of the same OID. It sees a tick only after
// takeChecks, and an item that the training no longer has is not pending.
bool TfrmUebersichtRechnungEx::pending(const TKostenposten &kopie) const
{
    const auto *k
        = qobject_cast<const TKostenposten *>(FAusbildung->Kostenposten().Find(kopie.OIDAsString()));
    return k && !EqualStr(k->RechnungOID(), kopie.RechnungOID());
}

// Writes the ticks of the visible rows into the working copies; hidden rows keep their invoice.
// The training's items remain untouched. Afterwards ChecksChanged finds no difference any more, so
// whoever needs its answer must ask before this call.
void TfrmUebersichtRechnungEx::takeChecks()
{
    const TRechnung *r = Rechnung();
    for (TPostenNode *node : FManager->ItemNodes())
        if (r && node->TreeNode && !node->TreeNode->isHidden())
            node->Posten->SetRechnungOID(
                TPostenManagerEx::IsChecked(node) ? r->OIDAsString() : NullOIDString());
}

// Looks at the working copies, hidden rows included, so takeChecks must have run before.
bool TfrmUebersichtRechnungEx::hatPosten() const
{
    const TRechnung *r = Rechnung();
    for (int i = 0; r && i < FPosten.Count(); ++i)
        if (EqualStr(FPosten.Items(i)->RechnungOID(), r->OIDAsString()))
            return true;
    return false;
}

QString KeinePostenMessage()
{
    return u"Die Rechnung enthält keine Kostenposten. Eine Rechnung wird nur mit mindestens einem "
           u"Posten gespeichert: Bitte haken Sie die Posten der Rechnung an."_s;
}

// For a stored invoice this writes to the database and can raise. lockChanged catches that itself;
// on the way through ConfirmPrint it is print that catches it.
void TfrmUebersichtRechnungEx::SaveChecks()
{
    if (!Rechnung() || !FAusbildung)
        return;
    takeChecks();
    // a new invoice takes its items when it is saved itself
    if (!isNew())
        applyChecks([this] { FAusbildung->SaveRechnungMitPosten(storedRechnung()); });
    FManager->RefreshTexts();
}

// Moves the pending invoice OIDs from the working copies to the training's items, marks those
// dirty and runs save. Without a save function the changed items stay as they are for the caller
// to store. Example: an open item ticked for invoice 7 gets the OID 7 and becomes dirty; if save
// raises, it is open again with its former state.
void TfrmUebersichtRechnungEx::applyChecks(const std::function<void()> &save)
{
    struct TVorher
    {
        TKostenposten *Posten;
        QString RechnungOID;
        TPerObjectState State;
    };
    QList<TVorher> vorher;
    for (int i = 0; i < FPosten.Count(); ++i) {
        const TKostenposten *kopie = FPosten.Items(i);
        if (!pending(*kopie))
            continue;
        auto *k = qobject_cast<TKostenposten *>(FAusbildung->Kostenposten().Find(kopie->OIDAsString()));
        // Recorded before the two calls below, which overwrite both the OID and the state. The
        // pointer is valid because pending has just found the same item.
        vorher.append({ k, k->RechnungOID(), k->ObjectState() });
        k->SetRechnungOID(kopie->RechnungOID());
        k->SetDirty(true);
    }
    if (!save)
        return;
    try {
        save();
    } catch (...) {
        // nothing was written: the items and the working copies return to what is stored,
        // the ticks stay for another try
        for (const TVorher &v : vorher) {
            v.Posten->SetRechnungOID(v.RechnungOID);
            v.Posten->SetObjectState(v.State);
            // If the copy kept the new OID, it would agree with its tick and ChecksChanged would
            // no longer report the change.
            if (auto *kopie = qobject_cast<TKostenposten *>(FPosten.Find(v.Posten->OIDAsString())))
                kopie->SetRechnungOID(v.RechnungOID);
        }
        // Passed on so that the caller learns of the failure and can show it.
        throw;
    }
}

void TfrmUebersichtRechnungEx::RevertChecks()
{
    // The ticks are set back from the working copies, hidden rows included. The update keeps the
    // sum from being recalculated for every row; it is done once at the end.
    BeginUpdate();
    for (TPostenNode *node : FManager->ItemNodes())
        if (node->TreeNode)
            node->TreeNode->setCheckState(TPostenManager::colImage,
                IsNullOID(node->Posten->RechnungOID()) ? Qt::Unchecked : Qt::Checked);
    EndUpdate();
    FManager->UpdateGroupTexts();
    updateSumme();
}

void TfrmUebersichtRechnungEx::lockChanged()
{
    // Unlocking only needs consent. On a refusal the box is ticked again within an update,
    // otherwise its handler would run this method a second time.
    if (!chkRechnungLock->isChecked()) {
        if (ShowMessageDlg(
                u"Wollen Sie wirklich die gedruckte Rechnung entsperren?"_s, mtInformation, mbYes | mbNo)
            != mrYes) {
            BeginUpdate();
            chkRechnungLock->setChecked(true);
            EndUpdate();
            return;
        }
    } else if (ChecksChanged()) {
        if (askWarning(
                u"Die Rechnung wurde geändert.\r\nSie müssen die Änderungen speichern, damit sie nicht "
                u"verloren gehen.\r\n\r\nWollen Sie die Änderungen speichern?"_s)) {
            try {
                SaveChecks();
            } catch (const Exception &e) {
                ShowMessageDlg(e.Message(), mtError, mbOK);
                // After a failed save the box goes back and FRechnungGesperrt is still false, so
                // the invoice stays open for another try.
                BeginUpdate();
                chkRechnungLock->setChecked(false);
                EndUpdate();
                return;
            }
        } else {
            RevertChecks();
        }
    }
    FRechnungGesperrt = chkRechnungLock->isChecked();
    updateControls();
    updateColors();
    updateSumme();
}

// Clears the print date in the edited invoice only; the stored one keeps it until the input is
// saved. With the date gone the lock row and this button disappear, and the fields can be edited
// if nothing else forbids it.
void TfrmUebersichtRechnungEx::resetDruckdatum()
{
    if (TRechnung *r = Rechnung())
        r->SetDruckdatum(0);
    FRechnungGesperrt = false;
    edtDruckdatum->clear();
    updateControls();
    updateColors();
}

bool TfrmUebersichtRechnungEx::inputChanged() const
{
    // the amounts are derived from the items and never edited here
    const TRechnung *r = Rechnung();
    // The print date is compared too, so resetting it counts as a change that must be saved before
    // printing.
    const TRechnung *stored = storedRechnung();
    return r && stored
        && (r->Rechnungsnummer() != stored->Rechnungsnummer()
            || r->Rechnungsdatum() != stored->Rechnungsdatum() || r->Bemerkung() != stored->Bemerkung()
            || r->Druckdatum() != stored->Druckdatum());
}

// Returns true when printing may go on, after any saving the user agreed to. An unchanged or
// locked invoice passes without a question. A changed printed one first needs consent to be
// printed anew, with No as the default.
bool TfrmUebersichtRechnungEx::ConfirmPrint()
{
    const TRechnung *r = Rechnung();
    if (!r)
        return false;
    if (FRechnungGesperrt)
        return true; // a locked invoice prints as it is
    // Both answers are taken before anything is saved, because takeChecks inside SaveChecks would
    // make ChecksChanged false.
    const bool checksChanged = ChecksChanged();
    const bool modified = inputChanged();
    if (!modified && !checksChanged)
        return true;
    if (r->IsGedruckt()
        && !askWarning(u"In einer gedruckten Rechnung wurden Änderungen vorgenommen.\r\n"
                       u"Wollen Sie die geänderte Rechnung neu drucken?"_s,
            mrNo)) // the printed invoice is replaced
        return false;
    if (isNew()) {
        // a new invoice is stored on OK with what its print showed, its ticks included
        if (!checksChanged)
            return true;
        if (!askWarning(u"Die Kostenposten der Rechnung wurde geändert. Sie müssen die\r\n"
                        u"Änderungen speichern, damit Sie die Rechnung drucken können.\r\n\r\n"
                        u"Wollen Sie die Änderungen speichern?"_s))
            return false;
        // For a new invoice this only brings the ticks into the working copies; nothing is written
        // to the database yet.
        SaveChecks();
        return true;
    }
    // A stored invoice goes out only as it is stored: what the paper shows is what the
    // database holds, also when the dialog is cancelled afterwards.
    if (!askWarning(modified ? u"Die Rechnung wurde geändert. Sie müssen die\r\n"
                               u"Änderungen speichern, damit Sie die Rechnung drucken können.\r\n\r\n"
                               u"Wollen Sie die Änderungen speichern?"_s
                             : u"Die Kostenposten der Rechnung wurde geändert. Sie müssen die\r\n"
                               u"Änderungen speichern, damit Sie die Rechnung drucken können.\r\n\r\n"
                               u"Wollen Sie die Änderungen speichern?"_s))
        return false;
    // With only the ticks changed, the edited fields already equal the stored ones and need no
    // StoreInput.
    if (!modified) {
        SaveChecks();
        return true;
    }
    takeChecks();
    TRechnung *stored = storedRechnung();
    if (!StoreInput(
            [this, stored] { applyChecks([this, stored] { FAusbildung->SaveRechnungMitPosten(stored); }); }))
        return false; // the error is shown, the input stays for another try
    // Saving may have given the stored invoice a new version. The edited copy takes it over, so
    // that both still stand for the same stored row.
    Rechnung()->SetRecordVersion(stored->RecordVersion());
    FManager->RefreshTexts();
    return true;
}

void TfrmUebersichtRechnungEx::PrintNormalrechnung()
{
    print(false);
}

void TfrmUebersichtRechnungEx::PrintAbschlussrechnung()
{
    print(true);
}

// Returns the message that stops the print, or an empty string if the stored rows match the
// dialog. It expects the ticks in FPosten and stand already read.
QString TfrmUebersichtRechnungEx::abweichung(const TGespeichertesKonto &stand) const
{
    const TRechnung *r = Rechnung();
    const QString oid = r->OIDAsString();
    const QString geaendert
        = u"Die Rechnung oder ihre Kostenposten wurden inzwischen an einem anderen "
          u"Arbeitsplatz geändert. Es wurde nichts gedruckt. Bitte schließen Sie den "
          u"Dialog und öffnen Sie die Rechnung erneut: Er zeigt dann, was gespeichert ist."_s;
    // A new invoice has no stored row yet, so only its items are compared.
    if (!isNew()) {
        const TRechnung *gespeichert = stand.FindRechnung(oid);
        if (!gespeichert)
            return RechnungGeloeschtMessage();
        if (gespeichert->Rechnungsnummer() != r->Rechnungsnummer()
            || gespeichert->Rechnungsdatum() != r->Rechnungsdatum()
            || gespeichert->Bemerkung() != r->Bemerkung())
            return geaendert;
    }
    // every ticked item as stored, and on no other invoice
    QSet<QString> angehakt;
    for (int i = 0; i < FPosten.Count(); ++i) {
        const TKostenposten *kopie = FPosten.Items(i);
        if (!EqualStr(kopie->RechnungOID(), oid))
            continue;
        // The set compares exactly, so the OIDs are trimmed both here and at the lookup below.
        angehakt.insert(kopie->OIDAsString().trimmed());
        const TKostenposten *k = stand.FindKostenposten(kopie->OIDAsString());
        // For a new invoice a ticked item must still be open in the database: if another
        // workstation has put it on invoice 8 meanwhile, its OID is no longer null and the print
        // stops. For a stored invoice it must carry this very OID.
        if (!k || k->Betrag() != kopie->Betrag() || !SameMwStSatz(k->Steuersatz(), kopie->Steuersatz())
            || k->Buchtext() != kopie->Buchtext() || k->Kategorie() != kopie->Kategorie()
            || (isNew() ? !IsNullOID(k->RechnungOID()) : !EqualStr(k->RechnungOID(), oid)))
            return geaendert;
    }
    // and no stored item of the invoice that the dialog does not show ticked
    for (int i = 0; i < stand.Kostenposten().Count(); ++i) {
        const TKostenposten *k = stand.Kostenposten().Items(i);
        if (EqualStr(k->RechnungOID(), oid) && !angehakt.contains(k->OIDAsString().trimmed()))
            return geaendert;
    }
    return {};
}

void TfrmUebersichtRechnungEx::print(bool abschluss)
{
    TRechnung *r = Rechnung();
    const TFahrschueler *schueler = FAusbildung ? FAusbildung->GetFahrschueler() : nullptr;
    // Text still standing in an editor is posted first, so that the checks below see it.
    if (!r || !schueler || !TdmReport::Instance() || !PostEditorValues())
        return;
    if (!ValidateInput())
        return; // no invoice goes out without its number
    // The paper is what is stored: the dialog's invoice and ticks are checked against the
    // stored rows, read in one snapshot, and the paper is made of those rows.
    auto stand = std::make_unique<TGespeichertesKonto>(*FAusbildung);
    try {
        if (!ConfirmPrint())
            return;
        // ConfirmPrint can agree without touching the ticks, so they are taken here in any case.
        // The rows are read last because ConfirmPrint may just have saved them.
        takeChecks();
        stand->Read();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    if (const QString grund = abweichung(*stand); !grund.isEmpty()) {
        ShowMessageDlg(grund, mtError, mbOK);
        return;
    }
    // Copies of the stored items with the invoice the dialog gives them (a new invoice's ticks).
    TKostenpostenList posten;
    const TKostenpostenList &gespeichert = stand->Kostenposten();
    for (int i = 0; i < gespeichert.Count(); ++i) {
        const TKostenposten *k = gespeichert.Items(i);
        const auto *kopie = qobject_cast<const TKostenposten *>(FPosten.Find(k->OIDAsString()));
        // The dialog's assignment goes before the stored one, but an item the dialog does not hold
        // keeps its own. The final invoice takes all items of the training, a normal one only
        // those of this invoice.
        const QString rechnungOID = kopie ? kopie->RechnungOID() : k->RechnungOID();
        if (!abschluss && !EqualStr(rechnungOID, r->OIDAsString()))
            continue;
        auto *zeile = new TKostenposten;
        zeile->Assign(*k);
        zeile->SetRechnungOID(rechnungOID);
        posten.Add(zeile);
    }
    const bool filiale = GetOptions().DruckKontodatenFiliale();
    std::unique_ptr<TCustomRechnungsbericht> bericht;
    if (abschluss) {
        auto final = std::make_unique<TBerichtAbschlussrechung>(r, &posten, filiale);
        final->SetAusbildung(stand.get());
        if (!final->CanCreateReport(true))
            return;
        bericht = std::move(final);
    } else {
        bericht = std::make_unique<TBerichtNormalrechnung>(r, &posten, filiale);
        // The report reads the training from the snapshot too, not from the objects in memory.
        bericht->SetAusbildung(stand.get());
    }
    if (!bericht->Prepare())
        return;
    // A refusal raised here is shown by the preview.
    ShowRechnungsbericht(*schueler, [this, &stand, abschluss] { gedruckt(*stand, abschluss); });
}

void TfrmUebersichtRechnungEx::gedruckt(TGespeichertesKonto &stand, bool abschluss)
{
    TRechnung *r = Rechnung();
    if (!r)
        return;
    if (!isNew()) {
        // A stored invoice keeps its print date even when the dialog is cancelled, and gets it
        // only while it and its items are as printed; the rest of the input waits for OK.
        stand.SetGedruckt(r->OIDAsString(), abschluss);
        TRechnung *stored = storedRechnung();
        stored->AssignRow(*stand.FindRechnung(r->OIDAsString()));
        // The row just taken over is already in the database, so it must not count as a change to
        // save.
        stored->SetObjectState(posClean);
        r->SetRecordVersion(stored->RecordVersion());
    }
    // A new invoice has its print date only in the edited copy until OK; done uses it to warn
    // before such an invoice is dropped.
    r->SetDruckdatum(Today());
    FRechnungGesperrt = true;
    updateDatumTexte();
    updateControls();
    updateColors();
}

bool TfrmUebersichtRechnungEx::ValidateInput()
{
    const TRechnung *r = Rechnung();
    if (!r)
        return true;
    // The cursor goes to the first missing field: the date if it heads the list, otherwise the
    // number.
    const QStringList empty = r->LeerePflichtfelder();
    if (empty.isEmpty())
        return true;
    if (empty.first() == u"Rechnungsdatum"_s)
        edtRechnungsdatum->setFocus();
    else
        edtRechnungsnummer->setFocus();
    return CheckMandatory(empty);
}

void TfrmUebersichtRechnungEx::OkClick()
{
    const ModalResultScope defer(this);
    // Closing is the exception: every early return below leaves mrNone, and the dialog stays open.
    SetModalResult(mrNone);
    if (!PostEditorValues())
        return;
    InputAccepted = ValidateInput();
    const TRechnung *r = storedRechnung();
    if (!InputAccepted || !r || !FAusbildung)
        return; // refused input keeps the dialog open and the items untouched
    takeChecks();
    // the caller saves the items also when the invoice is unchanged
    bool changed = IsModified() || r->ObjectState() == posCreate || r->Dirty();
    for (int i = 0; i < FPosten.Count() && !changed; ++i)
        changed = pending(*FPosten.Items(i));
    if (!changed) {
        // Without a change OK ends like Cancel, so Execute returns false and the caller has
        // nothing to save.
        SetModalResult(mrCancel);
        return;
    }
    // Checked only after the test for changes, so an unchanged invoice can be closed even if it
    // has no items.
    if (!hatPosten()) {
        ShowMessageDlg(KeinePostenMessage(), mtError, mbOK);
        vstKosten->setFocus();
        return; // no invoice is stored without its items
    }
    // A failed save has already been undone by applyChecks, and the dialog stays open with its
    // input.
    if (StoreInput([this] { applyChecks(FSave); }))
        SetModalResult(mrOk);
}

void TfrmUebersichtRechnungEx::SaveFailed()
{
    ProposeFreeRechnungsnummer(Rechnung(), edtRechnungsnummer);
}

void TfrmUebersichtRechnungEx::done(int result)
{
    const TRechnung *r = Rechnung();
    // Asked only when a new, already printed invoice is about to be given up. Any answer but Yes
    // returns without calling the base class, which would close the dialog.
    if (result != mrOk && isNew() && r && r->IsGedruckt()
        && ShowMessageBox(u"Die neue Rechnung wurde schon ausgedruckt.\r\n"
                          u"Wollen Sie wirklich die Erstellung der Rechnung abbrechen?\r\n\r\n"
                          u"Wir empfehlen Ihnen hier mit \"NEIN\" zu antworten!"_s,
               mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
            != IDYES) {
        SetModalResult(mrNone);
        return;
    }
    TfrmStammdatenDialog::done(result);
}
