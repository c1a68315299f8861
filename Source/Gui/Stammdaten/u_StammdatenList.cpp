/*
 * Runs a list window for master data whose behaviour comes from a struct of callbacks, and holds
 * the edit, save and print helpers it is built on. SetMember has to run before SetDataObject,
 * which takes the default list and the active filter from that struct. Adding and editing both go
 * through EditAndSave: the dialog works on a copy, the copy is saved, and only then does the
 * listed object take the values, after which the view is updated and the Changed callback told.
 * Printing first brings the cached lists and the view up to date.
 */
#include "Gui/Stammdaten/u_StammdatenList.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_CustomObjects.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QGuiApplication>
#include <QToolBar>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// The handlers read FMember when they fire, not when they are set, so a derived constructor can
// call SetMember after this one has run.
TfrmStammdatenList::TfrmStammdatenList(QWidget *owner)
    : TfrmCustomListDialog(owner)
{
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    vlvList->OnBeforeItemErase = [this](TtiVTListView *list, int row, const TPerObjAbs *obj) {
        // An invalid colour from the member falls through to the view manager's own row painting.
        if (FMember.RowColor) {
            const QColor color = FMember.RowColor(obj);
            if (color.isValid())
                return color;
        }
        return ViewManager().BeforeItemErase(list, row, obj);
    };
    actPrintPreview->OnExecute = [this] { PrintList(); };
}

// Meant to be called once: with an active filter it builds the check box and connects it, and
// without one chkNoActiveItems stays nullptr.
void TfrmStammdatenList::SetMember(TMember member)
{
    FMember = std::move(member);
    actAddItem->setVisible(bool(FMember.Create));
    actDeleteItem->setVisible(FMember.CanDeleteRows);
    actPrintPreview->setVisible(FMember.ReportId > 0);
    if (FMember.IsActive) {
        chkNoActiveItems = new TcxCheckBox(u"Auch nicht aktive Einträge anzeigen"_s, tbToolbar);
        chkNoActiveItems->setObjectName(u"chkNoActiveItems"_s);
        FitCheckBoxWidth(chkNoActiveItems);
        tbToolbar->addSeparator();
        tbToolbar->addWidget(chkNoActiveItems);
        // The box says the opposite of the flag: ticked means all rows, so SetOnlyActive gets
        // false.
        connect(chkNoActiveItems, &TcxCustomEdit::EditValueChanged, this,
            [this] { SetOnlyActive(!chkNoActiveItems->Checked()); });
    }
}

// Gives nullptr also when the view holds data of another type, so callers test the result before
// using it.
TCustomDBObjectList *TfrmStammdatenList::List() const
{
    return qobject_cast<TCustomDBObjectList *>(vlvList->Data());
}

void TfrmStammdatenList::SetDataObject(QObject *value)
{
    if (!value && FMember.CachedList)
        value = FMember.CachedList();
    // Sort order and filter are set before the inherited call passes on the list, so the rows
    // first appear sorted by column 0 and already filtered.
    vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    applyFilter();
    TfrmCustomListDialog::SetDataObject(value);
    ViewManager().FocusFirstNode(vlvList);
}

void TfrmStammdatenList::applyFilter()
{
    if (FMember.IsActive && FOnlyActive)
        vlvList->Model()->SetFilter(FMember.IsActive);
    else
        vlvList->Model()->SetFilter({});
}

void TfrmStammdatenList::SetOnlyActive(bool value)
{
    if (value == FOnlyActive)
        return;
    FOnlyActive = value;
    // The focus is kept by OID because row numbers shift with the filter. A focused inactive row
    // has no counterpart once only active rows are shown.
    const QString focused = vlvList->FocusedOID();
    applyFilter();
    vlvList->Refresh();
    vlvList->SelectByOID(focused, true);
    RequestActionUpdate();
}

std::unique_ptr<TPerObjAbs> WorkingCopy(const TPerObjAbs &obj)
{
    std::unique_ptr<TPerObjAbs> work(ClonePerObj(obj));
    // The copy has both a parent and a unique_ptr. That works because a QObject removes itself
    // from its parent when it is destroyed first.
    work->setParent(obj.parent());
    work->SetObjectState(obj.ObjectState());
    return work;
}

void TakeStoredInput(TPerObjAbs &obj, const TPerObjAbs &work, TPerObjectState state)
{
    if (auto *row = qobject_cast<TCustomDBObject *>(&obj))
        row->AssignRow(work);
    else
        obj.Assign(work);
    obj.SetObjectState(state);
}

TReload OfferReload(const ERecordChanged &refused, TPerObjAbs *obj)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    // Only a record of a cached list can be read again, so for any other, such as a newly created
    // one, just the message is shown and the input stays.
    if (!dm || !dm->IsCached(obj)) {
        ShowMessageDlg(refused.Message(), mtError, mbOK);
        return TReload::InputKept;
    }
    if (ShowMessageBox(refused.Message() + QString::fromUtf16(ReloadQuestion), mtConfirmation,
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        != IDYES)
        return TReload::InputKept;
    if (dm->ReloadCached(obj))
        return TReload::Reloaded;
    ShowMessageDlg(QString::fromUtf16(RecordGoneMessage), mtError, mbOK);
    return TReload::Gone;
}

// The loop ends in three ways: cancel, record gone, or saved. Any other failure opens the dialog
// again on the same copy. Since obj is written only after a successful save, a cancel needs no
// undo.
bool EditAndSave(TPerObjAbs *obj, const std::function<bool(TPerObjAbs *obj)> &edit,
    const std::function<void(TPerObjAbs *obj)> &save)
{
    // What other workstations stored shows in the dialog; the check covers its opening.
    TdmDataBase *dm = TdmDataBase::Instance();
    // Noted before the refresh, because afterwards a new object and a deleted one look alike:
    // neither is cached. Only one that was cached and no longer is counts as deleted.
    const bool cached = dm && dm->IsCached(obj);
    if (dm)
        dm->RefreshCachedLists();
    // A record deleted elsewhere has left its list: it is said to be gone, never opened as if stored.
    if (cached && !dm->IsCached(obj)) {
        ShowMessageDlg(QString::fromUtf16(RecordGoneMessage), mtError, mbOK);
        return false;
    }
    std::optional<TdmDataBase::TCheckedScope> checked(std::in_place, dm);
    std::unique_ptr<TPerObjAbs> work = WorkingCopy(*obj);
    for (;;) {
        const bool ok = edit(work.get());
        // Ends the scope after the first dialog, so a reopened dialog runs without it. On later
        // rounds the optional is already empty and reset does nothing.
        checked.reset();
        if (!ok)
            return false;
        try {
            if (save)
                save(work.get());
            else
                work->Save();
        } catch (const ERecordChanged &e) {
            switch (OfferReload(e, obj)) {
            case TReload::Reloaded:
                work = WorkingCopy(*obj); // the dialog opens again with what is stored
                break;
            case TReload::Gone:
                return false;
            case TReload::InputKept:
                break;
            }
            continue;
        } catch (const Exception &e) {
            ShowMessageDlg(e.Message(), mtError, mbOK);
            continue;
        }
        // The state is taken from the copy after saving, so obj ends in the state the save left.
        TakeStoredInput(*obj, *work, work->ObjectState());
        return true;
    }
}

bool TfrmStammdatenList::editAndSave(TPerObjAbs *obj)
{
    return EditAndSave(obj, [this](TPerObjAbs *o) { return FMember.Edit(o, ReadOnly()); });
}

// The unique_ptr deletes the new object on cancel. Once saved, it is released to the list view,
// and the row added is the original object, which has taken over the values of the working copy.
void TfrmStammdatenList::insertItem()
{
    if (!FMember.Create || !List())
        return;
    std::unique_ptr<TPerObjAbs> obj(FMember.Create());
    if (obj->OID().IsNull()) // the dialog may refer to it (the main client)
        obj->OID().GetNextValue();
    if (!editAndSave(obj.get()))
        return;
    TPerObjAbs *added = obj.release();
    vlvList->AddObject(added);
    if (FMember.Changed)
        FMember.Changed(added, ChangeKind::Added);
    RequestActionUpdate();
}

void TfrmStammdatenList::editItem(TPerObjAbs *obj)
{
    if (!obj || !editAndSave(obj))
        return;
    const QString oid = obj->OID().AsString();
    vlvList->Refresh();
    vlvList->SelectByOID(oid, true); // an object that became inactive leaves the rows
    if (FMember.Changed)
        FMember.Changed(obj, ChangeKind::Changed);
    RequestActionUpdate();
}

// With no row or several rows selected, handled stays as it was and nothing is deleted. With
// exactly one it is set before the guard and the question, so a refusal also counts as handled.
void TfrmStammdatenList::DeleteSelectedItems(bool &handled)
{
    TPerObjAbs *obj = vlvList->FocusedObject();
    if (!obj || vlvList->SelectedCount() != 1)
        return;
    handled = true;
    if (FMember.CanDelete && !FMember.CanDelete(obj))
        return;
    if (!ConfirmDelete(1))
        return;
    try {
        DeleteObjectsOf(obj, { obj });
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    // The callback runs before RemoveObject, while obj is still in the list; obj is not used after
    // its removal.
    if (FMember.Changed)
        FMember.Changed(obj, ChangeKind::Deleted);
    vlvList->RemoveObject(obj);
    ViewManager().FocusFirstNode(vlvList);
    RequestActionUpdate();
}

void TfrmStammdatenList::PrintList()
{
    TdmReport *report = TdmReport::Instance();
    if (!report || FMember.ReportId <= 0 || !List())
        return;
    // This branch returns early because PrintShownRows calls ReadStoredRows itself.
    if (FMember.PrintShownRows) {
        PrintShownRows(vlvList, FMember.ReportId);
        return;
    }
    if (!ReadStoredRows(vlvList))
        return;
    report->ShowReportByRID(FMember.ReportId, List());
}

bool ReadStoredRows(TtiVTListView *list, const std::function<void()> &show)
{
    // The cached lists are renewed before the view, otherwise the view would be rebuilt from old
    // rows.
    TfrmCustomDialog::UseCachedLists();
    try {
        if (show)
            show();
        else
            list->Refresh();
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return false;
    }
    return true;
}

void PrintShownRows(TtiVTListView *list, int rid, const std::function<void()> &show)
{
    TdmReport *report = TdmReport::Instance();
    if (!report)
        return;
    if (!ReadStoredRows(list, show))
        return;
    // Row numbers of the view already reflect its filter and sorting, so copying from 0 upwards
    // keeps the shown order. The copies leave the listed objects where they are.
    TPerObjList rows;
    for (int row = 0; row < list->RowCount(); ++row)
        rows.Add(ClonePerObj(*list->ObjectAt(row)));
    report->ShowReportByRID(rid, &rows);
}

void TfrmStammdatenList::showEvent(QShowEvent *event)
{
    if (List())
        FTableVersion = List()->GetTableVersion();
    // Every button of the toolbar stays reachable: no overflow menu.
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());
    TfrmCustomListDialog::showEvent(event);
}

void TfrmStammdatenList::hideEvent(QHideEvent *event)
{
    TfrmCustomListDialog::hideEvent(event);
    // The version was noted in showEvent. With 7 on showing and 8 on hiding the list is sorted;
    // with 7 both times it is left alone.
    if (FMember.SortOnClose && List() && List()->GetTableVersion() > FTableVersion) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FMember.SortOnClose(List());
        QGuiApplication::restoreOverrideCursor();
    }
}

// Without a sort key the text would decide: 02.01.1990 would come before 10.05.1980, although it
// is the later date.
TListColumn DisplayDateColumn(const QString &caption, int width)
{
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    column.Derive
        = [](const TPerObjAbs *obj) { return DateToDisplayStr(obj->property("Geburtsdatum").toDouble()); };
    // by the date, not by its text (which starts with the day)
    column.SortKey
        = [](const TPerObjAbs *obj) { return TSortKey::Number(obj->property("Geburtsdatum").toDouble()); };
    return column;
}

// The property holds the classes as one integer, which the class manager turns into text. An
// object without the property reads as 0.
TListColumn KlassenColumn(const QString &caption, int width)
{
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    column.Derive = [](const TPerObjAbs *obj) {
        return KlassenManager().GetKlassenText(obj->property("Klassen").toInt());
    };
    return column;
}

QColor NoActiveItemColor()
{
    return ColorToQColor(GetOptions().Farben()->NoActiveItemColor());
}

// Does nothing without a database module, so callers need not test for one.
void RefreshLookup(TLookupDataSet which)
{
    if (TdmDataBase *dm = TdmDataBase::Instance())
        TdmDataBase::RefreshDataSetIfActive(&dm->LookupDataSet(which));
}
