#pragma once
// A dialog that shows a list of business objects under a header line, with a close button
// and a toolbar below the list for the descendant's buttons; column widths are kept in
// the dialog's section of the window-state file (prefix "Base").
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ListDialogParts.h"

class TfrmBaseListDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseListDialog(QWidget *owner = nullptr);
    /// Saves the column widths first.
    ~TfrmBaseListDialog() override;

    /// A list of business objects is saved when dirty, cleared unless lists are kept
    /// loaded, read when empty, and shown.
    void SetDataObject(QObject *value) override;
    /// The list view's read-only tree option follows the flag.
    void SetReadOnly(bool value) override;

    // The virtual operations added here, in their order.
    virtual void ListShown() { }
    /// A double click on the focused row; empty here.
    virtual void ItemDblClick(TPerObjAbs *node) { }
    /// Asks, then deletes the focused object in the database and removes its row. A failed
    /// delete raises; the row then stays.
    virtual void DeleteFocusedItem();
    virtual void LoadListLayout();
    virtual void SaveListLayout();

    void SetHeaderText(const QString &text) { lblHeaderText->SetFullText(text); }

    QWidget *pnlHeader;
    TcxLabel *lblHeaderText;
    QWidget *pnlWorkingArea;
    TtiVTListView *vlvList;
    QToolBar *tbToolbar;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FLayoutSaved = false;
};
