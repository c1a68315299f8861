/*
 * Builds a dialog whose client area holds a list with check boxes below a 30 pixel header strip.
 * The two popup actions go through ActionList: executing them checks or unchecks all rows, and
 * updating them enables them only while the list has rows. A change of the list schedules that
 * update, and opening the menu forces it. Descendants hook in through ListShown and ItemDblClick.
 */
#include "Gui/Customs/frm_CustomSimpleListDialog.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCustomSimpleListDialog::TfrmCustomSimpleListDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
{
    const TListDialogParts parts = BuildListArea(ClientArea(), false, false);
    vlvList = parts.vlvList;
    vlvList->SetCheckBoxes(true);
    pnlHeaderArea = new QWidget(ClientArea());
    pnlHeaderArea->setObjectName(u"pnlHeaderArea"_s);
    pnlHeaderArea->setFixedHeight(30);
    // The cast needs the client area's layout to be a QVBoxLayout; index 0 puts the header above
    // the list.
    static_cast<QVBoxLayout *>(ClientArea()->layout())->insertWidget(0, pnlHeaderArea);

    tbPopupMenu = new QMenu(this);
    tbPopupMenu->setObjectName(u"tbPopupMenu"_s);
    actMarkAllListItems
        = ActionList->AddNamed(u"actMarkAllListItems"_s, u"Alle Einträge markieren"_s, {}, -1);
    actUnmarkAllListItems
        = ActionList->AddNamed(u"actUnmarkAllListItems"_s, u"Markierung(en) aufheben"_s, {}, -1);
    actMarkAllListItems->OnExecute = [this] { MarkAll(); };
    actUnmarkAllListItems->OnExecute = [this] { UnmarkAll(); };
    for (TAction *a : { actMarkAllListItems, actUnmarkAllListItems }) {
        // Captures a by value, because the loop variable is gone when OnUpdate runs.
        a->OnUpdate = [this, a] { a->setEnabled(vlvList->RowCount() > 0); };
        tbPopupMenu->addAction(a);
    }
    vlvList->OnGetPopupMenu = [this](TtiVTListView *) {
        // Updates now, so that the menu does not open with enabled states still waiting for the
        // scheduled update.
        ActionList->UpdateActions();
        return tbPopupMenu->actions().isEmpty() ? nullptr : tbPopupMenu;
    };
    vlvList->OnDblClick = [this](TtiVTListView *list) {
        const int row = list->RowAtMouse();
        if (row >= 0 && row == list->FocusedRow())
            ItemDblClick(list->ObjectAt(row));
    };
    connect(vlvList, &TtiVTListView::ListChanged, ActionList, &TActionList::ScheduleUpdate);
}

void TfrmCustomSimpleListDialog::AfterConstruction()
{
    TfrmCustomDialog::AfterConstruction();
    KeepColumnWidths(FormStorage, vlvList);
}

bool TfrmCustomSimpleListDialog::HasCheckedItems() const
{
    return !vlvList->CheckedObjects().isEmpty();
}

void TfrmCustomSimpleListDialog::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    // Runs at every show event, not just the first, so an override must cope with repeated calls.
    // A focus set by then is kept.
    ListShown();
    if (!focusWidget())
        vlvList->setFocus();
}
