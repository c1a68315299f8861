/*
 * Adds a row of letter buttons above the inherited list and ties it to a filter manager. The
 * manager comes into being in AfterConstruction; data changes and deletes then reload it after the
 * inherited work. A click on a letter applies the filter and tries to put the focus back on the
 * same object.
 */
#include "Gui/Customs/frm_CustomFilteredListDialog.h"

#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCustomFilteredListDialog::TfrmCustomFilteredListDialog(QWidget *owner)
    : TfrmCustomListDialog(owner)
    , tbLettersFilter(new QToolBar(ClientArea()))
{
    tbLettersFilter->setObjectName(u"tbLettersFilter"_s);
    tbLettersFilter->setFixedHeight(22);
    tbLettersFilter->setToolButtonStyle(Qt::ToolButtonIconOnly); // the letter images; the text is the tooltip
    tbLettersFilter->setIconSize(QSize(16, 16));
    // Above the working area, below the header.
    auto *layout = static_cast<QVBoxLayout *>(ClientArea()->layout());
    // Inserting at the panel's own index pushes the panel down: if it is at index 1, the toolbar
    // takes 1 and the panel becomes 2.
    layout->insertWidget(layout->indexOf(pnlWorkingArea), tbLettersFilter);
}

TfrmCustomFilteredListDialog::~TfrmCustomFilteredListDialog() = default;

void TfrmCustomFilteredListDialog::AfterConstruction()
{
    TfrmCustomListDialog::AfterConstruction();
    // Created here because a virtual call in the constructor would not reach a descendant's
    // GetLetterFilterClass.
    FLetterFilter.reset(GetLetterFilterClass()(tbLettersFilter, vlvList));
    FLetterFilter->OnLetterChanged = [this](QAction *sender) { LetterChanged(sender); };
    FLetterFilter->RebuildButtons();
    // OnUpdate holds a single handler, so the earlier one is captured and run first; plain
    // assignment would drop it.
    const auto previous = ActionList->OnUpdate;
    ActionList->OnUpdate = [this, previous] {
        if (previous)
            previous();
        FLetterFilter->UpdateButtons();
    };
}

void TfrmCustomFilteredListDialog::SetDataObject(QObject *value)
{
    TfrmCustomListDialog::SetDataObject(value);
    // Null until AfterConstruction has run, so an earlier call does just the inherited part.
    if (FLetterFilter)
        FLetterFilter->ReloadFilter(2);
}

void TfrmCustomFilteredListDialog::DeleteSelectedItems(bool &handled)
{
    TfrmCustomListDialog::DeleteSelectedItems(handled);
    if (FLetterFilter)
        FLetterFilter->Reload();
}

TfrmCustomFilteredListDialog::TLetterFilterClass TfrmCustomFilteredListDialog::GetLetterFilterClass() const
{
    return [](QToolBar *toolbar, TtiVTListView *list) { return new TVLVLetterFilterManager(toolbar, list); };
}

void TfrmCustomFilteredListDialog::LetterChanged(QAction *sender)
{
    if (!sender || !tbLettersFilter->actions().contains(sender))
        return;
    // Read before filtering, because ApplyFilter can change which rows are shown and with them the
    // focus.
    const QString oid = vlvList->FocusedOID();
    FLetterFilter->ApplyFilter();
    vlvList->SelectByOID(oid, false);
    FLetterFilter->UpdateButtons();
}
