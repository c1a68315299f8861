/*
 * Shows the entries of one training in a list with a count below, as a base page and as a variant
 * for entries whose cost item may sit on an invoice. A training comes in through SetDataObject or
 * RefreshModule, is reread, and its DetailList is handed to the list view. Moving the focus or
 * selection ends in EntryFocused, where the cost item page derives two flags from the entry's
 * invoice; these steer the edit, view and delete actions and the questions asked before a change.
 * InitModule attaches the page to its subject, whose notifications lead back into RefreshModule
 * until DoneModule detaches it.
 */
#include "Gui/Uebersicht/fm_UebersichtListPage.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Editing or deleting an entry of a printed invoice changes that invoice: No is the default.
bool askPrinted(const QString &text)
{
    return ShowMessageDlg(text, mtWarning, mbYes | mbNo, mrNo) == mrYes;
}

} // namespace

// Without a data module instance the caption is simply empty, so callers need no check of their
// own.
QString CachedCaptionIn(const QMetaObject *listClass, const QString &oid)
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? dm->CachedCaption(listClass, oid) : QString();
}

// --- list page -------------------------------------------------------------------------------

TfmUebersichtListPage::TfmUebersichtListPage(
    int recht, std::function<TCustomSubject *()> subject, QWidget *parent)
    : TfmCustomModule(parent)
    , ListFrame(TfmCustomModule::Create<TfmCustomListFrame>(this))
    , pnlInfo(new QWidget(this))
    , lblInfoText(new QLabel(pnlInfo))
    , FRecht(recht)
    , FSubject(std::move(subject))
{
    ListFrame->setObjectName(u"ListFrame"_s);
    pnlInfo->setObjectName(u"pnlInfo"_s);
    lblInfoText->setObjectName(u"lblInfoText"_s);
    lblInfoText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *info = new QVBoxLayout(pnlInfo);
    info->setContentsMargins(6, 4, 6, 4);
    info->addWidget(lblInfoText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ListFrame, 1);
    layout->addWidget(pnlInfo);
    TtiVTListView *list = ListFrame->vlvList;
    connect(list, &TtiVTListView::FocusChanged, this, [this] { EntryFocused(); });
    // The selection matters besides the focus because the view action is enabled by the number of
    // selected rows.
    connect(list, &TtiVTListView::SelectionChanged, this, [this] { EntryFocused(); });
}

void TfmUebersichtListPage::InitModule()
{
    TfmCustomModule::InitModule();
    ListFrame->actPrintPreview->setVisible(true);
    // FSubject is called again for the detach, so it has to give the same subject both times;
    // FAttached keeps DoneModule from detaching a page that was not attached.
    FSubject()->AttachModule(this);
    FAttached = true;
}

void TfmUebersichtListPage::DoneModule()
{
    if (FAttached)
        FSubject()->DetachModule(this);
    FAttached = false;
    ListFrame->vlvList->SetData(nullptr);
    TfmCustomModule::DoneModule();
}

TAusbildung *TfmUebersichtListPage::Ausbildung() const
{
    return qobject_cast<TAusbildung *>(DataObject());
}

void TfmUebersichtListPage::SetDataObject(QObject *value)
{
    // The base call comes first because Ausbildung() reads the data object it sets; a value of
    // another type gives nullptr and an empty list.
    TfmCustomModule::SetDataObject(value);
    TAusbildung *ausbildung = Ausbildung();
    if (ausbildung) {
        ausbildung->RefreshDetails(); // with what other workstations stored
        ReadLists(ausbildung);
    }
    ListFrame->vlvList->SetData(ausbildung ? DetailList(ausbildung) : nullptr);
    UpdateReadOnly();
    EntryFocused();
    UpdateInfoText();
}

void TfmUebersichtListPage::SetReadOnly(bool value)
{
    TfmCustomModule::SetReadOnly(value);
    ListFrame->SetReadOnly(value);
    // Runs after the new state is set, since the entry actions depend on ReadOnly().
    EntryFocused();
}

void TfmUebersichtListPage::ModuleShown()
{
    ListFrame->ModuleShown();
}

void TfmUebersichtListPage::RefreshModule(QObject *dataObject)
{
    if (dataObject != DataObject()) {
        SetDataObject(dataObject);
        return;
    }
    TtiVTListView *list = ListFrame->vlvList;
    // The focus is remembered by OID, not by pointer, because the reread may remove the focused
    // entry.
    const QString oid = list->FocusedOID();
    if (TAusbildung *ausbildung = Ausbildung())
        ausbildung->RefreshDetails();
    list->SetData(Ausbildung() ? DetailList(Ausbildung()) : nullptr);
    list->ClearFocus();
    list->SelectByOID(oid, true);
    EntryFocused();
    UpdateInfoText();
}

void TfmUebersichtListPage::UpdateReadOnly()
{
    const TAusbildung *ausbildung = Ausbildung();
    // An inactive training is read-only whatever the user's access right says; the right FRecht
    // decides only for an active one.
    if (ausbildung && !ausbildung->Aktiv()) {
        SetReadOnly(true);
        return;
    }
    SetReadOnly(IsAccessReadOnly(
        RequireAccess(BenutzerManager().Rechte().RechteFahrschuelerInfo()->GetAccessRight(FRecht))));
}

void TfmUebersichtListPage::SubjectChanged(TCustomSubject *)
{
    // A hidden page skips the reread unless RefreshWhenHidden is set.
    if (RefreshWhenHidden || isVisible())
        RefreshModule(DataObject());
}

void TfmUebersichtListPage::UpdateInfoText()
{
    TAusbildung *ausbildung = Ausbildung();
    lblInfoText->setText(
        ausbildung ? Format(u"Anzahl der Einträge: %d"_s, { DetailList(ausbildung)->Count() }) : QString());
}

void TfmUebersichtListPage::SetDefaultSort(int column, Qt::SortOrder order)
{
    TtiVTListView *list = ListFrame->vlvList;
    list->Model()->SetSort(column, order);
    // The header is set along with the model so that its arrow agrees with the order of the rows.
    list->Tree()->header()->setSortIndicator(column, order);
}

// Rows are built in the order the list shows them; row may return nullptr to leave an entry out of
// the report.
void TfmUebersichtListPage::PrintRows(int rid, const std::function<TPerObjAbs *(const TPerObjAbs *)> &row)
{
    TdmReport *report = TdmReport::Instance();
    const TAusbildung *ausbildung = Ausbildung();
    if (!report || !ausbildung)
        return;
    // the entries as stored, and the names they show as stored
    TfrmCustomDialog::UseCachedLists();
    RefreshModule(DataObject());
    TtiVTListView *list = ListFrame->vlvList;
    TPerObjList rows;
    for (int i = 0; i < list->RowCount(); ++i)
        if (TPerObjAbs *r = row(list->ObjectAt(i)))
            rows.Add(r);
    if (!report->PrepareReportByRID(rid, &rows))
        return;
    report->SetStringVariable(u"FahrschuelerName"_s, ausbildung->FahrschuelerCaption());
    report->ShowPreparedReport(false);
}

bool TfmUebersichtListPage::EntryStillStored(const TPerObjAbs *entry)
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung || !entry)
        return false;
    // Passing the current training takes the branch of RefreshModule that keeps the focus. The
    // entry may be gone afterwards, so it is only searched for here, and a caller that gets false
    // must not go on using it.
    RefreshModule(ausbildung);
    if (DetailList(ausbildung)->IndexOf(entry) >= 0)
        return true;
    ShowMessageDlg(u"Der Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht."_s, mtError, mbOK);
    return false;
}

// The entry is already in the list while save runs. Any exception takes it out again and is passed
// on, so the list does not keep an unsaved entry.
void TfmUebersichtListPage::saveAdded(
    TCustomDBObject *entry, TPerObjList &list, const std::function<void()> &save)
{
    list.Add(entry);
    try {
        save();
    } catch (...) {
        list.Extract(entry); // the dialog still shows it
        throw;
    }
}

void TfmUebersichtListPage::showAdded(TCustomDBObject *entry)
{
    // The refresh comes before the focus because the new entry has no row to focus until then.
    ListFrame->vlvList->Refresh();
    ListFrame->vlvList->SetFocusedObject(entry);
    UpdateInfoText();
}

// --- page of entries with cost items ---------------------------------------------------------

void TfmUebersichtPostenPage::ReadLists(TAusbildung *ausbildung)
{
    // RechnungOf searches both lists; if they were unread, a billed entry would pass for one
    // without an invoice and be offered for editing.
    EnsureRead(&ausbildung->Kostenposten());
    EnsureRead(&ausbildung->Rechnungen());
}

// Goes from the entry's OID to the cost item that links to it, and from there to the invoice. The
// result is nullptr as soon as one link is missing, which EntryFocused treats as free to edit.
TRechnung *TfmUebersichtPostenPage::RechnungOf(const TCustomDBObject *entry) const
{
    const TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung || !entry)
        return nullptr;
    const TKostenposten *posten = ausbildung->FindKostenpostenByQuellLink(entry->OIDAsString());
    if (!posten || IsNullOID(posten->RechnungOID()))
        return nullptr;
    return qobject_cast<TRechnung *>(ausbildung->Rechnungen().Find(posten->RechnungOID()));
}

void TfmUebersichtPostenPage::EntryFocused()
{
    // Both flags start as true for entries without an invoice. A printed but unbooked invoice
    // gives FEntryEditable true and FEntryUnprinted false: editing is offered, but may bring up a
    // question. A booked one rules out editing and deleting.
    FEntryEditable = FEntryUnprinted = true;
    if (const TRechnung *rechnung
        = RechnungOf(qobject_cast<const TCustomDBObject *>(ListFrame->vlvList->FocusedObject()))) {
        FEntryEditable = !rechnung->IsGebucht();
        FEntryUnprinted = !rechnung->IsGedruckt();
    }
    UpdateEntryActions();
}

void TfmUebersichtPostenPage::UpdateEntryActions()
{
    // Edit and view exclude each other: on a read-only page even an entry without an invoice
    // offers only the view action.
    const bool editable = !ReadOnly() && FEntryEditable;
    ListFrame->actEditListItem->setVisible(editable);
    ListFrame->actViewListItem->setVisible(!editable);
    ListFrame->actDeleteListItem->setVisible(editable);
    ListFrame->actViewListItem->setEnabled(ListFrame->vlvList->SelectedCount() > 0);
}

bool TfmUebersichtPostenPage::askEditPrinted() const
{
    // The question appears only for a printed invoice with the option on; otherwise the first true
    // operand answers yes without a dialog.
    return FEntryUnprinted || !GetOptions().Fragen()->AskCanEditGedruckteRechnung()
        || askPrinted(u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde.\r\n"
                      u"Wollen Sie den Eintrag trotzdem bearbeiten?"_s);
}

bool TfmUebersichtPostenPage::askSavePrinted(bool billed) const
{
    // With billed false the answer is true even when the invoice is printed, as the change then
    // does not count as touching it. The second button, No, is the default.
    return FEntryUnprinted || !billed || !GetOptions().Fragen()->AskCanSaveGedruckteRechnung()
        || ShowMessageBox(u"Die Änderungen die Sie im Eintrag vorgenommen haben, haben\r\n"
                          u"auch Einfluss auf die Rechung, in der der Eintrag verbucht ist.\r\n"
                          u"Wollen Sie wirklich den Eintrag speichern?"_s,
               mtWarning, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        == IDYES;
}

void TfmUebersichtPostenPage::showEdited(TCustomDBObject *entry)
{
    // The edit may have changed the value the list is sorted by, so the rows are sorted again
    // before the entry is focused. Cost item observers are told only when the entry has a cost
    // item.
    ListFrame->vlvList->Resort();
    ListFrame->vlvList->SetFocusedObject(entry);
    if (Ausbildung() && Ausbildung()->FindKostenpostenByQuellLink(entry->OIDAsString()))
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Changed);
}

void TfmUebersichtPostenPage::DeleteEntry(
    TCustomDBObject *entry, const std::function<void()> &deleteWithPosten)
{
    TAusbildung *ausbildung = Ausbildung();
    if (!entry || !ausbildung || !EntryStillStored(entry))
        return;
    // The flags are taken again after the reread in EntryStillStored, so an invoice booked
    // meanwhile stops the deletion. They describe the focused row, so entry has to be the focused
    // one.
    EntryFocused();
    if (!FEntryEditable)
        return;
    // At most one question is asked: the ordinary confirmation for an unprinted entry, the invoice
    // warning in its place for a printed one.
    if (FEntryUnprinted) {
        if (!ConfirmDelete(1))
            return;
    } else if (GetOptions().Fragen()->AskCanDeleteItemAusGdrRechnung()
        && !askPrinted(u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde.\r\n"
                       u"Wenn Sie den Eintrag löschen, hat das auch Einfluss auf die\r\n"
                       u"Rechnung, in der der Eintrag verbucht ist.\r\n\r\n"
                       u"Wollen Sie den Eintrag trotzdem löschen?"_s))
        return;
    // Looked up before the deletion, because afterwards the cost item can no longer be found and
    // the observers would not be notified.
    const bool hadPosten = ausbildung->FindKostenpostenByQuellLink(entry->OIDAsString()) != nullptr;
    deleteWithPosten();
    ListFrame->vlvList->RemoveObject(entry);
    if (hadPosten)
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Deleted);
    // The focus moves to the first row, wherever the deleted entry stood; an empty list has
    // nothing to focus.
    if (ListFrame->vlvList->RowCount() > 0)
        ListFrame->vlvList->SetFocusedObject(ListFrame->vlvList->ObjectAt(0));
    UpdateInfoText();
}
