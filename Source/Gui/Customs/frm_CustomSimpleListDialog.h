#pragma once
// A list with check boxes under a header area (the planners' choice of instructors, the
// lesson booking lists), with "Alle Einträge markieren" and "Markierung(en) aufheben" in
// its popup menu.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ListDialogParts.h"

#include <QMenu>

class TfrmCustomSimpleListDialog : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomSimpleListDialog(QWidget *owner = nullptr);
    void AfterConstruction() override;

    // The virtual operations added here, in their order.
    virtual void ListShown() { }
    /// A double click on the focused row; empty here.
    virtual void ItemDblClick(TPerObjAbs *node) { }

    bool HasCheckedItems() const;
    void MarkAll() { vlvList->SetAllChecked(true); }
    void UnmarkAll() { vlvList->SetAllChecked(false); }

    QWidget *pnlHeaderArea;
    TtiVTListView *vlvList;
    QMenu *tbPopupMenu;
    TAction *actMarkAllListItems;
    TAction *actUnmarkAllListItems;

protected:
    void showEvent(QShowEvent *event) override;
};
