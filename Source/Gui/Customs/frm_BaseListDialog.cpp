/*
 * Connects a list view to the dialog's data object and to stored column widths. SetDataObject has
 * the list prepared before the view gets it. The widths are loaded on showing and written at most
 * once, at the latest by the destructor; both need a section name in FormStorage.
 */
#include "Gui/Customs/frm_BaseListDialog.h"

#include "Core/u_ViewManager.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Models/u_CustomObjects.h"

using namespace Qt::StringLiterals;

namespace {
const QString LayoutPrefix = u"Base"_s;
}

TfrmBaseListDialog::TfrmBaseListDialog(QWidget *owner)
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
    vlvList->OnDblClick = [this](TtiVTListView *list) {
        // Without a focused row both values could be negative and equal, hence the test of row
        // first.
        const int row = list->RowAtMouse();
        if (row >= 0 && row == list->FocusedRow())
            ItemDblClick(list->ObjectAt(row));
    };
}

TfrmBaseListDialog::~TfrmBaseListDialog()
{
    // Has to happen here, because the base destructors delete the list view and FormStorage as
    // child objects.
    SaveListLayout();
}

void TfrmBaseListDialog::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    auto *list = qobject_cast<TCustomDBObjectList *>(DataObject());
    PrepareListForView(list);
    vlvList->SetData(list);
}

void TfrmBaseListDialog::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    vlvList->SetTreeReadOnly(value);
}

void TfrmBaseListDialog::DeleteFocusedItem()
{
    if (IsUpdating() || vlvList->FocusedRow() < 0 || vlvList->SelectedCount() == 0)
        return;
    // Only the focused row is deleted, however many are selected, so the question names 1.
    if (!ConfirmDelete(1))
        return;
    auto *obj = qobject_cast<TCustomDBObject *>(vlvList->FocusedObject());
    if (!obj)
        return;
    // The database comes first: an exception leaves the method before the row is removed.
    DeleteObjectsOf(obj, { obj });
    vlvList->RemoveObject(obj);
}

void TfrmBaseListDialog::LoadListLayout()
{
    if (!FormStorage->IniSection.isEmpty())
        ViewManager().ListView().LoadColumnWidthsFromStorage(vlvList, FormStorage, LayoutPrefix);
}

void TfrmBaseListDialog::SaveListLayout()
{
    if (!FormStorage->IniSection.isEmpty() && !FLayoutSaved) {
        // Set before writing, so an earlier explicit save keeps the destructor from writing again.
        FLayoutSaved = true;
        ViewManager().ListView().SaveColumnWidthsToStorage(vlvList, FormStorage, LayoutPrefix);
    }
}

void TfrmBaseListDialog::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    LoadListLayout();
    ListShown();
    // A focus already set, for example by ListShown, is kept.
    if (!focusWidget())
        vlvList->setFocus();
}
