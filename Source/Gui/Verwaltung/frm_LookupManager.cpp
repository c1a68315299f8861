/*
 * Fills a tree dialog with one page for each row of a fixed table and ties the pages to cached
 * lists of the database module. FormCreate turns the rows into module entries, BuildNavTree makes
 * the tree nodes from these entries, and ShowModule hooks the opened page's frame so that edits
 * refresh the buttons. The lists themselves carry the unsaved state: Modified asks the active one,
 * and applying, changing the page or OK saves from there.
 */
#include "Gui/Verwaltung/frm_LookupManager.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Verwaltung/fm_LkpLists.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

struct TLookupPage
{
    const char16_t *Caption;
    const char16_t *HeaderText;
    TModuleFrameClass (*FrameClass)();
    const char16_t *ListClassName;
};

// showEvent selects the start page by the text "Beruf", which is the Caption of the first row, so
// the two must change together. ListClassName is the key with which LookupList asks for the cached
// list.
const TLookupPage lookupPages[] = {
    { u"Beruf", u"Beruf hinzufügen, bearbeiten oder löschen...", FrameClassOf<TfmLkpBeruf>,
        u"TLkpBerufList" },
    { u"Postleitzahl", u"Postleitzahl hinzufügen, bearbeiten oder löschen...",
        FrameClassOf<TfmLkpPostleitzahlList>, u"TLkpPostleitzahlList" },
    { u"Staatsangehörigkeit", u"Staatsangehörigkeit hinzufügen, bearbeiten oder löschen...",
        FrameClassOf<TfmLkpStaatsangehoerigkeit>, u"TLkpStaatsangehoerigkeitList" },
};

} // namespace

TfrmLookupManager::TfrmLookupManager(QWidget *owner)
    : TfrmCustomTreePaneDialog(owner)
{
    setWindowTitle(u"Nachschlagelisten"_s);
    resize(488, 369 + pnlButtons->height());
    ActionList->OnUpdate = [this] { btnTake->setEnabled(Modified()); };
}

void TfrmLookupManager::FormCreate()
{
    StorePlacementIn(u"LookupManager"_s);
    btnOk->setDefault(false);
    btnTake->setEnabled(false);
    TModuleCategory *category = ModuleManager->DefaultCategory();
    for (const TLookupPage &page : lookupPages) {
        auto info = std::make_unique<TModuleInfo>(page.FrameClass(), QString::fromUtf16(page.Caption));
        info->HeaderText = QString::fromUtf16(page.HeaderText);
        info->DataObject = LookupList(QString::fromUtf16(page.ListClassName));
        category->AddModuleInfo(std::move(info));
    }
}

TPerObjList *TfrmLookupManager::LookupList(const QString &listClassName) const
{
    TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? dm->CachedList(listClassName) : nullptr;
}

void TfrmLookupManager::BuildNavTree()
{
    // Clearing and filling the tree could otherwise emit selection signals while its nodes are
    // incomplete; the blocker holds them back until the method ends.
    const QSignalBlocker block(vstNavBar);
    vstNavBar->clear();
    TModuleCategory *category = ModuleManager->DefaultCategory();
    for (int i = 0; i < category->ModuleCount(); ++i)
        AddNavNode(nullptr, category->GetModule(i)->Caption, category->GetModule(i));
    vstNavBar->expandAll();
}

void TfrmLookupManager::showEvent(QShowEvent *event)
{
    TfrmCustomTreePaneDialog::showEvent(event);
    // The first page opens once the window is visible.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { SelectModule(u"Beruf"_s); }); });
}

bool TfrmLookupManager::Modified() const
{
    const TModuleInfo *active = ModuleManager->ActiveModule();
    // The cast of a null DataObject gives null, so a page without a list, as happens without a
    // database module, counts as unmodified.
    const auto *list = active ? qobject_cast<const TPerObjList *>(active->DataObject.data()) : nullptr;
    return list && list->Dirty();
}

void TfrmLookupManager::ApplyChanges()
{
    const TModuleInfo *active = ModuleManager->ActiveModule();
    if (auto *list = active ? qobject_cast<TPerObjList *>(active->DataObject.data()) : nullptr)
        list->Save();
    RequestActionUpdate();
}

void TfrmLookupManager::OkClick()
{
    TModuleCategory *category = ModuleManager->DefaultCategory();
    // Goes through the pages and not just the active one, because a page left with the answer No
    // still has its changes in its list. A save that raises ends the method before SetModalResult.
    for (int i = 0; i < category->ModuleCount(); ++i)
        if (auto *list = qobject_cast<TPerObjList *>(category->GetModule(i)->DataObject.data());
            list && list->Dirty())
            list->Save();
    SetModalResult(mrOk);
}

void TfrmLookupManager::PageChanging(bool &)
{
    // a failed save raises: the page stays with its changes
    if (Modified()
        && ShowMessageDlg(
               u"Es wurden Daten geändert!\nWollen Sie die Änderungen speichern?"_s, mtWarning, mbYes | mbNo)
            == mrYes)
        ApplyChanges();
}

void TfrmLookupManager::SetReadOnly(bool value)
{
    TfrmCustomTreePaneDialog::SetReadOnly(value);
    ModuleManager->SetReadOnly(value);
    ShowReadOnlyButtons(value);
}

void TfrmLookupManager::ShowModule(TModuleInfo *module)
{
    TfrmCustomTreePaneDialog::ShowModule(module);
    if (module && module->Frame)
        if (auto *frame = qobject_cast<TfmCustomListFrame *>(module->Frame.data()))
            frame->OnListChanged = [this](TfmCustomListFrame *) { RequestActionUpdate(); };
    RequestActionUpdate();
}
