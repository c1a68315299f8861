/*
 * Shows a list of stored objects with a toolbar to add, edit, view, delete and print.
 * SetDataObject brings the list up to date through PrepareListForView before the view gets it.
 * Deleting goes from the user's confirmation over marking and saving to removing the rows, and an
 * exception in the save stops that path with the rows still in place. SetReadOnly decides which
 * actions are visible, their OnUpdate handlers which are enabled; a double click goes by both.
 * ReadListKeepingUnsaved rereads a list without losing its new objects.
 */
#include "Gui/Customs/fm_CustomListFrame.h"

#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_CustomObjects.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QScopeGuard>
#include <QToolBar>
#include <QTreeView>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

TPerObjList *AsPerObjList(QObject *obj)
{
    return qobject_cast<TPerObjList *>(obj);
}

namespace {

/// After a refused save of list: its objects with unsaved changes take the stored rows again,
/// the changes dropped; a list that is not cached is read again whole.
void giveBackStoredRows(TPerObjList *list)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    const QList<TPerObjAbs *> items = list->ItemList();
    for (TPerObjAbs *item : items) {
        if (!item->Dirty())
            continue;
        // One changed object outside the cache is enough to give up on single rows: posEmpty makes
        // PrepareListForView read the list whole. The loop has to end here, as its objects are no
        // longer in the list.
        if (!dm || !dm->IsCached(item)) {
            list->Clear();
            list->SetObjectState(posEmpty);
            return;
        }
        dm->ReloadCached(item);
    }
}

} // namespace

// The order matters: changes are saved first because Clear would drop them, and the read comes
// last because the refused save or the reload check may have left the list at posEmpty. An
// exception other than ERecordChanged leaves before anything is cleared here.
void PrepareListForView(TPerObjList *list)
{
    if (!list)
        return;
    if (list->Dirty()) {
        try {
            list->Save();
        } catch (const ERecordChanged &e) {
            // Changed elsewhere: the changes are dropped, as the message says, and the list shows
            // what is stored rather than refusing to open until they are.
            ShowMessageDlg(e.Message(), mtError, mbOK);
            giveBackStoredRows(list);
        }
    }
    // The cached lists of the database module follow their tables in place; any other kept
    // list is read again when its table changed since, also at another workstation.
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->RefreshCachedLists();
    const auto *dbList = qobject_cast<const TCustomDBObjectList *>(list);
    // For a list that is no TCustomDBObjectList the option alone decides. With KeepListsLoaded on
    // and the table unchanged, the objects stay and the read below is skipped unless the list was
    // still posEmpty.
    if (!GetOptions().KeepListsLoaded || (dbList && dbList->TableChangedSinceRead())) {
        list->Clear();
        list->SetObjectState(posEmpty);
    }
    if (list->ObjectState() == posEmpty)
        list->Read();
}

bool ConfirmDelete(int count)
{
    if (!GetOptions().Confirmation().AskBeforeDelete)
        return true;
    const QString question = count == 1
        ? u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s
        : Format(u"Sind Sie sicher, dass Sie die %s Einträge löschen wollen?"_s, { QString::number(count) });
    return ShowMessageDlg(question, mtConfirmation, mbYes | mbNo, mrNo) == mrYes;
}

void DeleteObjectsOf(TPerObjAbs *target, const QList<TPerObjAbs *> &objects)
{
    // The states before, of the objects and of what they own, for a failed save.
    QList<QPair<QPointer<TPerObjAbs>, TPerObjectState>> states;
    for (TPerObjAbs *obj : objects) {
        states.append({ obj, obj->ObjectState() });
        // findChildren searches the whole tree below obj, so owned objects of owned objects are
        // recorded too. QPointer turns null for an object freed during the save, and the restore
        // skips it.
        for (TPerObjAbs *owned : obj->findChildren<TPerObjAbs *>())
            states.append({ owned, owned->ObjectState() });
    }
    for (TPerObjAbs *obj : objects)
        obj->SetDeleted(true);
    // Without a target the objects are only marked; nothing is saved here.
    if (!target)
        return;
    try {
        target->Save();
    } catch (...) {
        // Nothing was deleted (the run rolled back): the rows stay what they were, and a
        // later save of the list must not delete them behind the user's back.
        for (const auto &s : states)
            if (s.first)
                s.first->SetObjectState(s.second);
        // Passing the exception on keeps DeleteSelectedItems from removing the rows and from
        // reporting a deletion.
        throw;
    }
}

namespace {
// The list's toolbar asks for room for every visible action, so that none hides behind the
// extension button.
class TWholeToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
} // namespace

TfmCustomListFrame::TfmCustomListFrame(QWidget *parent)
    : TfmCustomModule(parent)
    , pnlClient(new QFrame(this))
    , vlvList(new TtiVTListView(pnlClient))
    , tbToolbar(new TWholeToolBar(this))
    , ActionList(new TActionList(this))
{
    pnlClient->setObjectName(u"pnlClient"_s);
    pnlClient->setFrameShape(QFrame::Panel);
    pnlClient->setFrameShadow(QFrame::Sunken);
    vlvList->setObjectName(u"vlvList"_s);
    tbToolbar->setObjectName(u"tbToolbar"_s);
    SetToolBarTabStops(tbToolbar);
    tbToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LayOutColumn(pnlClient, { vlvList }, vlvList);
    LayOutColumn(this, { pnlClient, tbToolbar }, pnlClient);

    ActionList->SetImages(ListWorkingImages());
    const QString category = u"CustomListFrame"_s;
    actAddListItem
        = ActionList->AddNamed(u"actAddListItem"_s, u"&Hinzufügen"_s, u"Eintrag hinzufügen"_s, 0, category);
    actEditListItem
        = ActionList->AddNamed(u"actEditListItem"_s, u"&Bearbeiten"_s, u"Daten bearbeiten"_s, 2, category);
    actViewListItem
        = ActionList->AddNamed(u"actViewListItem"_s, u"A&nsicht..."_s, u"Daten ansehen"_s, 3, category);
    actDeleteListItem
        = ActionList->AddNamed(u"actDeleteListItem"_s, u"&Löschen"_s, u"Eintrag löschen"_s, 1, category);
    actPrintPreview
        = ActionList->AddNamed(u"actPrintPreview"_s, u"Liste &drucken..."_s, u"Daten drucken"_s, 5, category);
    actPrintPreview->setVisible(false);
    tbToolbar->addAction(actAddListItem);
    tbToolbar->addAction(actEditListItem);
    tbToolbar->addAction(actViewListItem);
    tbToolbar->addAction(actDeleteListItem);
    // the separator goes with the print button, which only some lists show
    QAction *printSeparator = tbToolbar->addSeparator();
    // Hidden by hand because actPrintPreview was hidden before the connection below existed; from
    // then on visibleChanged carries the state over.
    printSeparator->setVisible(false);
    connect(actPrintPreview, &QAction::visibleChanged, printSeparator,
        [this, printSeparator] { printSeparator->setVisible(actPrintPreview->isVisible()); });
    tbToolbar->addAction(actPrintPreview);

    actAddListItem->OnExecute = [this] { vlvList->DoInsert(); };
    actEditListItem->OnExecute = [this] { vlvList->DoEdit(); };
    // Viewing and editing make the same call; SetReadOnly shows at most one of the two actions.
    actViewListItem->OnExecute = [this] { vlvList->DoEdit(); };
    actDeleteListItem->OnExecute = [this] {
        bool deleted = false;
        DeleteSelectedItems(deleted);
        if (deleted)
            DoListChanged();
    };
    actAddListItem->OnUpdate = [this] { actAddListItem->setEnabled(vlvList->IsEditable()); };
    const auto rowActionUpdate = [this](TAction *a) {
        return [this, a] { a->setEnabled(vlvList->IsEditable() && vlvList->SelectedCount() > 0); };
    };
    actEditListItem->OnUpdate = rowActionUpdate(actEditListItem);
    actViewListItem->OnUpdate = rowActionUpdate(actViewListItem);
    actDeleteListItem->OnUpdate = rowActionUpdate(actDeleteListItem);
    // Printing needs rows, but neither a selection nor an editable view.
    actPrintPreview->OnUpdate
        = [this] { actPrintPreview->setEnabled(vlvList->Data() && vlvList->Data()->Count() > 0); };

    for (TAction *a : { actAddListItem, actEditListItem, actViewListItem, actDeleteListItem })
        SetActionAvailable(a, true);
    vlvList->OnDblClick = [this](TtiVTListView *) { ListDblClick(); };
    connect(vlvList, &TtiVTListView::SelectionChanged, ActionList, &TActionList::ScheduleUpdate);
    connect(vlvList, &TtiVTListView::ListChanged, ActionList, &TActionList::ScheduleUpdate);
}

void TfmCustomListFrame::SetDataObject(QObject *value)
{
    TfmCustomModule::SetDataObject(value);
    // An object of another class gives nullptr; PrepareListForView ignores it and the view is left
    // without a list.
    TPerObjList *list = AsPerObjList(DataObject());
    PrepareListForView(list);
    vlvList->SetData(list);
    ActionList->ScheduleUpdate();
}

void TfmCustomListFrame::SetReadOnly(bool value)
{
    TfmCustomModule::SetReadOnly(value);
    // Among the available actions, read-only shows View, and writable shows Add, Edit and Delete.
    // An action marked unavailable stays hidden in both modes, and printing is not touched.
    actViewListItem->setVisible(IsActionAvailable(actViewListItem) && value);
    actAddListItem->setVisible(IsActionAvailable(actAddListItem) && !value);
    actEditListItem->setVisible(IsActionAvailable(actEditListItem) && !value);
    actDeleteListItem->setVisible(IsActionAvailable(actDeleteListItem) && !value);
    ActionList->ScheduleUpdate();
}

void TfmCustomListFrame::ModuleShown()
{
    TfmCustomModule::ModuleShown();
    if (vlvList->isVisible() && vlvList->isEnabled())
        vlvList->setFocus();
    // Comes after setFocus since it acts only when the tree already has the focus.
    FocusFirstItem();
    ActionList->UpdateActions();
}

void TfmCustomListFrame::ListDblClick()
{
    // Filters out double clicks beside the rows, where RowAtMouse is negative, and those on a row
    // other than the focused one, because DoEdit is not told a row.
    const int row = vlvList->RowAtMouse();
    if (row < 0 || row != vlvList->FocusedRow())
        return;
    bool handled = false;
    DoBeforeEditItem(vlvList->ObjectAt(row), handled);
    if (handled)
        return;
    // Brings the enabled states up to date before they are tested. When read-only has hidden Edit,
    // the second branch runs View.
    ActionList->UpdateActions();
    if (actEditListItem->isVisible() && actEditListItem->isEnabled())
        actEditListItem->Execute();
    else if (actViewListItem->isVisible() && actViewListItem->isEnabled())
        actViewListItem->Execute();
}

void TfmCustomListFrame::DeleteSelectedItems(bool &deleted)
{
    const int count = vlvList->SelectedCount();
    if (count == 0 || !ConfirmDelete(count))
        return;
    const QList<TPerObjAbs *> objects = vlvList->SelectedObjects();
    TPerObjList *list = AsPerObjList(DataObject());
    DeleteObjectsOf(list, objects);
    vlvList->RemoveObjects(objects);
    deleted = true;
}

void TfmCustomListFrame::FocusFirstItem()
{
    // Leaves an existing focused row alone and does nothing on an empty list.
    if (vlvList->Tree()->hasFocus() && vlvList->FocusedRow() < 0 && vlvList->RowCount() > 0)
        vlvList->SetFocusedObject(vlvList->ObjectAt(0), true);
}

void TfmCustomListFrame::DoListChanged()
{
    if (OnListChanged)
        OnListChanged(this);
}

void TfmCustomListFrame::DoBeforeEditItem(TPerObjAbs *node, bool &handled)
{
    if (OnBeforeEditItem)
        OnBeforeEditItem(node, handled);
}

void ReadListKeepingUnsaved(TPerObjList *list)
{
    if (!list)
        return;
    std::vector<std::unique_ptr<TPerObjAbs>> unsaved;
    // Extract hands the object over to the vector. Counting down keeps the indexes still to visit
    // valid: from new A, stored B, new C it collects C, then A. Changes to rows already stored are
    // not kept.
    for (int i = list->Count() - 1; i >= 0; --i)
        if (TPerObjAbs *item = list->Items(i); item->ObjectState() == posCreate)
            unsaved.emplace_back(list->Extract(item));
    // they come back also when the read fails: only stored rows may be lost with the list
    const auto giveBack = qScopeGuard([&] {
        // Walks backwards to restore the order, so A is added before C. The guard is declared
        // after the vector and therefore runs while the vector still owns the objects.
        for (auto it = unsaved.rbegin(); it != unsaved.rend(); ++it)
            list->Add(it->release());
    });
    list->Clear();
    list->SetObjectState(posEmpty);
    list->Read();
}
