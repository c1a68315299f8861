/*
 * Builds a list with a toolbar of add, edit, view, delete and print actions and keeps the actions
 * in step with the list. Add, edit and view are passed on to the list view; delete goes through
 * DeleteSelectedItems first and reaches the list view's own delete only when handled stays false.
 * Changes of selection, focus or content schedule an action update, in which the OnUpdate handlers
 * work out the enabled state afresh.
 */
#include "Gui/Customs/frm_CustomListDialog.h"

#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Platform/Widgets/Glyphs.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

TfrmCustomListDialog::TfrmCustomListDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
{
    const TListDialogParts parts = BuildListArea(ClientArea(), true, true);
    pnlHeader = parts.pnlHeader;
    lblHeaderText = parts.lblHeaderText;
    pnlWorkingArea = parts.pnlWorkingArea;
    vlvList = parts.vlvList;
    tbToolbar = parts.tbToolbar;
    btnCancel->setText(u"&Schließen"_s);
    btnCancel->setDefault(true);

    ActionList->SetImages(ListWorkingImages());
    const QString category = u"CustomListDlg"_s;
    actAddItem
        = ActionList->AddNamed(u"actAddItem"_s, u"&Hinzufügen..."_s, u"Eintrag hinzufügen"_s, 0, category);
    actEditItem
        = ActionList->AddNamed(u"actEditItem"_s, u"&Bearbeiten..."_s, u"Daten bearbeiten"_s, 2, category);
    actViewItem = ActionList->AddNamed(u"actViewItem"_s, u"A&nsicht..."_s, u"Daten anzeigen"_s, 3, category);
    actDeleteItem
        = ActionList->AddNamed(u"actDeleteItem"_s, u"&Löschen"_s, u"Eintrag löschen"_s, 1, category);
    actPrintPreview = ActionList->AddNamed(
        u"actPrintPreview"_s, u"Liste &drucken..."_s, u"Druckvorschau der Liste"_s, 5, category);
    const QList<std::pair<const char *, TAction *>> buttons = { { "btnAddItem", actAddItem },
        { "btnEditItem", actEditItem }, { "btnViewItem", actViewItem }, { "btnDeleteItem", actDeleteItem } };
    for (const auto &[name, action] : buttons) {
        tbToolbar->addAction(action);
        tbToolbar->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
    }
    // the separator goes with the print button (lists without printing hide it)
    QAction *printSeparator = tbToolbar->addSeparator();
    connect(actPrintPreview, &QAction::visibleChanged, printSeparator,
        [this, printSeparator] { printSeparator->setVisible(actPrintPreview->isVisible()); });
    tbToolbar->addAction(actPrintPreview);
    tbToolbar->widgetForAction(actPrintPreview)->setObjectName(u"btnPrintPreview"_s);

    actAddItem->OnExecute = [this] { vlvList->DoInsert(); };
    actEditItem->OnExecute = [this] { vlvList->DoEdit(); };
    // Viewing raises the same request as editing; a handler tells the two apart by ReadOnly(), as
    // the sample in the header does.
    actViewItem->OnExecute = [this] { vlvList->DoEdit(); };
    actDeleteItem->OnExecute = [this] {
        bool handled = false;
        DeleteSelectedItems(handled);
        if (!handled)
            vlvList->DoDelete();
    };
    // Each update sets the enabled state anew, so the offered check is what keeps a withdrawn
    // action disabled after WithdrawAction has returned.
    actAddItem->OnUpdate = [this] { actAddItem->setEnabled(offered(actAddItem) && vlvList->IsEditable()); };
    for (TAction *a : { actEditItem, actViewItem, actDeleteItem })
        a->OnUpdate = [this, a] {
            a->setEnabled(offered(a) && vlvList->IsEditable() && vlvList->SelectedCount() > 0);
        };
    // Printing depends on the whole list and not on the selection; Data() is tested first because
    // there may be no list yet.
    actPrintPreview->OnUpdate
        = [this] { actPrintPreview->setEnabled(vlvList->Data() && vlvList->Data()->Count() > 0); };

    vlvList->OnDblClick = [this](TtiVTListView *) { ListDblClick(); };
    connect(vlvList, &TtiVTListView::SelectionChanged, ActionList, &TActionList::ScheduleUpdate);
    connect(vlvList, &TtiVTListView::FocusChanged, ActionList, &TActionList::ScheduleUpdate);
    connect(vlvList, &TtiVTListView::ListChanged, ActionList, &TActionList::ScheduleUpdate);
}

void TfrmCustomListDialog::AfterConstruction()
{
    TfrmCustomDialog::AfterConstruction();
    KeepColumnWidths(FormStorage, vlvList);
}

void TfrmCustomListDialog::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    // When the data object is not a list, the list view is left as it was and only the actions are
    // updated.
    if (TPerObjList *list = AsPerObjList(DataObject())) {
        PrepareListForView(list);
        vlvList->SetData(list);
    }
    RequestActionUpdate();
}

void TfrmCustomListDialog::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    // Each call combines the new flag with the present visibility. After SetReadOnly(true) has
    // hidden add, edit and delete, SetReadOnly(false) computes false && true for them, so they
    // stay hidden, and it hides view as well. An action a descendant has hidden is therefore not
    // brought back here.
    actViewItem->setVisible(actViewItem->isVisible() && value);
    for (TAction *a : { actAddItem, actEditItem, actDeleteItem })
        a->setVisible(a->isVisible() && !value);
    RequestActionUpdate();
}

void TfrmCustomListDialog::WithdrawAction(TAction *action)
{
    // The set entry outlasts this call: the OnUpdate handlers consult it through offered, while
    // SetReadOnly cannot show the action again because it only narrows visibility.
    FWithdrawn.insert(action);
    SetActionAvailable(action, false);
    action->setVisible(false);
    action->setEnabled(false);
}

void TfrmCustomListDialog::DeleteSelectedItems(bool &handled)
{
    const int count = vlvList->SelectedCount();
    if (count == 0)
        return;
    // The question handles the delete also when answered with no: the list view's own
    // delete must not run after the user declined.
    handled = true;
    if (!ConfirmDelete(count))
        return;
    // The selection is taken once, so the objects deleted and the rows removed are the same set.
    // Rows go last: an exception from the delete skips their removal.
    const QList<TPerObjAbs *> objects = vlvList->SelectedObjects();
    DeleteObjectsOf(AsPerObjList(DataObject()), objects);
    vlvList->RemoveObjects(objects);
}

void TfrmCustomListDialog::ListDblClick()
{
    const int row = vlvList->RowAtMouse();
    // A double click counts only on the focused row: below the last row there is no row to act on,
    // and a hit on row 3 while row 1 has the focus does nothing.
    if (row < 0 || row != vlvList->FocusedRow())
        return;
    // The list's signals only schedule updates, so the enabled states may lag behind the click;
    // they are brought up to date before an action is executed.
    ActionList->UpdateActions();

    (ReadOnly() ? actViewItem : actEditItem)->Execute();
}

void TfrmCustomListDialog::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    // Runs before the focus test, so a descendant that sets the focus in ListShown keeps it.
    ListShown();
    if (!focusWidget())
        vlvList->setFocus();
}
