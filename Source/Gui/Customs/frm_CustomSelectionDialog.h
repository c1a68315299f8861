#pragma once
// Chooses one object of a list: OK (or a double click anywhere in the list) returns the
// focused row's object.
//
//     TPerObjAbs *chosen = nullptr;
//     if (TfrmCustomSelectionDialog::SelectItem<TfrmLeitfadenSelection>(list, chosen)) ...
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ListDialogParts.h"

class TfrmCustomSelectionDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomSelectionDialog(QWidget *owner = nullptr);
    void AfterConstruction() override;

    /// A list is prepared and shown; anything else shows nothing.
    void SetDataObject(QObject *value) override;

    // The virtual operations added here, in their order.
    /// Modal result OK.
    virtual void OkClick();
    /// Whatever row was hit: OkClick.
    virtual void ListDblClick();

    /// Creates a D, read-only, with list; on OK selected := the focused row's object
    /// (nullptr when none). selected stays untouched on cancel. The dialog is released on
    /// every path.
    template <class D> static bool SelectItem(QObject *list, TPerObjAbs *&selected)
    {
        return RunSelection(Create<D>(nullptr), list, selected);
    }

    void SetHeaderText(const QString &text) { lblHeaderText->SetFullText(text); }

    QWidget *pnlHeader;
    TcxLabel *lblHeaderText;
    TtiVTListView *vlvList;
    TcxButton *btnOk;

protected:
    void showEvent(QShowEvent *event) override;
    static bool RunSelection(TfrmCustomSelectionDialog *dialog, QObject *list, TPerObjAbs *&selected);
};
