#pragma once
// The master-data list: a list of business objects with the toolbar "&Hinzufügen...",
// "&Bearbeiten...", "A&nsicht...", "&Löschen" and "Liste &drucken...". A descendant defines
// the columns and answers the list view's insert and edit events, as a rule by opening
// the edit dialog of the object's class:
//
//     vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 120);
//     vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) {
//         if (TfrmCustomDialog::Execute<TfrmFahrzeug>(obj, ReadOnly()))
//             obj->Save();
//     };
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ListDialogParts.h"

#include <QSet>

class TfrmCustomListDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomListDialog(QWidget *owner = nullptr);
    /// Keeps the column widths (the columns exist now).
    void AfterConstruction() override;

    /// A list is saved when dirty, cleared unless lists are kept loaded, read when empty
    /// and shown.
    void SetDataObject(QObject *value) override;
    /// Visibility is only ever narrowed: view stays only read-only, add, edit and delete
    /// only writable.
    void SetReadOnly(bool value) override;

    // The virtual operations added here, in their order.
    /// Asks, deletes the selected objects in one run and removes their rows; handled stays
    /// false only when nothing is selected. A failed delete raises; the rows then stay.
    virtual void DeleteSelectedItems(bool &handled);
    virtual void ListShown() { }
    /// The focused row: view when read-only, else edit.
    virtual void ListDblClick();

    void SetHeaderText(const QString &text) { lblHeaderText->SetFullText(text); }
    /// Takes one of the list's actions out of this dialog: hidden, marked not available and
    /// never enabled again, so that no key or click runs it.
    void WithdrawAction(TAction *action);

    QWidget *pnlHeader;
    TcxLabel *lblHeaderText;
    QWidget *pnlWorkingArea;
    TtiVTListView *vlvList;
    QToolBar *tbToolbar;
    TAction *actAddItem;
    TAction *actEditItem;
    TAction *actViewItem;
    TAction *actDeleteItem;
    TAction *actPrintPreview;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool offered(const TAction *action) const { return !FWithdrawn.contains(action); }
    QSet<const TAction *> FWithdrawn;
};
