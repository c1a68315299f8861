/*
 * Lets the user pick one object from a list and hands back the object of the focused row.
 * RunSelection drives the whole run: it switches to read-only, passes the list, shows the dialog
 * modally and reads the focus only after OK. The button and a double click both end in OkClick.
 */
#include "Gui/Customs/frm_CustomSelectionDialog.h"

#include "Gui/Customs/fm_CustomListFrame.h"

#include <QCoreApplication>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

TfrmCustomSelectionDialog::TfrmCustomSelectionDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
{
    const TListDialogParts parts = BuildListArea(ClientArea(), true, false);
    pnlHeader = parts.pnlHeader;
    lblHeaderText = parts.lblHeaderText;
    vlvList = parts.vlvList;
    // One row at most is selected, in keeping with the single object returned.
    vlvList->SetMultiSelect(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    btnOk = AddStripButton(
        u"btnOk"_s, u"&Ok"_s, [this] { OkClick(); }, true);
    btnCancel->setText(u"&Abbruch"_s);
    vlvList->OnDblClick = [this](TtiVTListView *) { ListDblClick(); };
}

void TfrmCustomSelectionDialog::AfterConstruction()
{
    TfrmCustomDialog::AfterConstruction();
    KeepColumnWidths(FormStorage, vlvList);
}

void TfrmCustomSelectionDialog::SetDataObject(QObject *value)
{
    TfrmCustomDialog::SetDataObject(value);
    TPerObjList *list = AsPerObjList(DataObject());
    PrepareListForView(list);
    vlvList->SetData(list);
}

void TfrmCustomSelectionDialog::OkClick()
{
    SetModalResult(mrOk);
}

void TfrmCustomSelectionDialog::ListDblClick()
{
    OkClick();
}

void TfrmCustomSelectionDialog::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    if (!focusWidget())
        vlvList->setFocus();
}

bool TfrmCustomSelectionDialog::RunSelection(
    TfrmCustomSelectionDialog *dialog, QObject *list, TPerObjAbs *&selected)
{
    // Runs on return and on an exception alike. deleteLater leaves the destruction to the event
    // loop, and the focused object has been read by then.
    const auto release = qScopeGuard([dialog] {
        dialog->hide();
        dialog->deleteLater();
    });
    dialog->SetReadOnly(true);
    dialog->SetDataObject(list);
    const bool ok = ShowModal(*dialog) == mrOk;
    if (ok)
        selected = dialog->vlvList->FocusedObject();
    return ok;
}
