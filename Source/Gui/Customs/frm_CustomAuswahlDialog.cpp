/*
 * Builds a check list whose context menu marks or unmarks all entries at once. Each action changes
 * only the entries in the opposite state, and its update handler enables it while such an entry
 * exists.
 */
#include "Gui/Customs/frm_CustomAuswahlDialog.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/Glyphs.h"

using namespace Qt::StringLiterals;

namespace {

// Callers pass the state their action would change. With one of three entries checked, both
// searches succeed and both actions are enabled; with all three checked, only unmarking is. An
// empty list gives false either way, which disables both.
bool anyItem(const TcxCheckListBox *list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->Checked(i) == checked)
            return true;
    return false;
}

} // namespace

TfrmCustomAuswahlDialog::TfrmCustomAuswahlDialog(QWidget *owner)
    : TfrmCustomDialog(owner)
    , pnlTopArea(new QWidget(ClientArea()))
    , clbAuswahl(new TcxCheckListBox(ClientArea()))
    , pmAuswahl(new QMenu(this))
{
    pnlTopArea->setObjectName(u"pnlTopArea"_s);
    pnlTopArea->setMinimumHeight(30);
    clbAuswahl->setObjectName(u"clbAuswahl"_s);
    clbAuswahl->SetCheckGlyph(LoadResourceBitmap(u"IDS_FLATCHECK"_s), 3);
    LayOutColumn(ClientArea(), { pnlTopArea, clbAuswahl }, clbAuswahl);

    actMarkAllLBItems = ActionList->AddNamed(u"actMarkAllLBItems"_s, u"Alle Einträge markieren"_s, {}, -1);
    actUnmarkAllLBItems
        = ActionList->AddNamed(u"actUnmarkAllLBItems"_s, u"Markierung(en) aufheben"_s, {}, -1);
    actMarkAllLBItems->OnExecute = [this] {
        for (int i = 0; i < clbAuswahl->count(); ++i)
            if (!clbAuswahl->Checked(i))
                clbAuswahl->SetChecked(i, true);
    };
    actUnmarkAllLBItems->OnExecute = [this] {
        for (int i = 0; i < clbAuswahl->count(); ++i)
            if (clbAuswahl->Checked(i))
                clbAuswahl->SetChecked(i, false);
    };
    actMarkAllLBItems->OnUpdate = [this] { actMarkAllLBItems->setEnabled(anyItem(clbAuswahl, false)); };
    actUnmarkAllLBItems->OnUpdate = [this] { actUnmarkAllLBItems->setEnabled(anyItem(clbAuswahl, true)); };
    pmAuswahl->addAction(actMarkAllLBItems);
    pmAuswahl->addAction(actUnmarkAllLBItems);
    clbAuswahl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(clbAuswahl, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The enabled states must be current before the menu appears, so this does not wait for a
        // scheduled update.
        ActionList->UpdateActions();
        // For a scrolling widget Qt reports pos relative to the viewport, so the viewport does the
        // mapping.
        pmAuswahl->popup(clbAuswahl->viewport()->mapToGlobal(pos));
    });
    // Marking 50 entries can signal 50 changes; scheduling merges them instead of scanning the
    // list after each.
    connect(clbAuswahl, &QListWidget::itemChanged, ActionList, &TActionList::ScheduleUpdate);
}
