/*
 * Holds registered modules in categories and switches between their frames, creating a frame the
 * first time its module is activated. Ownership runs downwards: the manager owns the categories, a
 * category its module infos, and an info frees its frame; FActiveModule merely points at one of
 * those infos. On a switch the old frame is told, hidden and taken out of its panel, then the new
 * one is created or refreshed and put in. Hidden frames keep their edits until CommitModules
 * reaches them.
 */
#include "Gui/Customs/u_ModuleManager.h"

#include "DataModules/dm_DataBase.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <QLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Height comes before width here, and AddModule passes them in the same order; both are plain
// ints, so a swap would compile unnoticed.
TModuleInfo::TModuleInfo(
    TModuleFrameClass frameClass, const QString &caption, int imageIndex, int height, int width)
    : FrameClass(std::move(frameClass))
    , Caption(caption)
    , ImageIndex(imageIndex)
    , Width(width)
    , Height(height)
{
}

TModuleInfo::~TModuleInfo()
{
    // A hidden frame has no Qt parent that would delete it, so it is freed here. The QPointer
    // gives null when the frame was destroyed earlier.
    TfmCustomModule::FreeModule(Frame.data());
}

TModuleCategory::TModuleCategory(TCustomModuleManager *manager, const QString &name, int index)
    : FManager(manager)
    , FName(name)
    , FIndex(index)
{
}

TModuleInfo *TModuleCategory::GetModule(int index) const
{
    return index >= 0 && index < ModuleCount() ? FModules[index].get() : nullptr;
}

int TModuleCategory::AddModuleInfo(std::unique_ptr<TModuleInfo> info)
{
    if (!info)
        return -1;
    // ActivateModule reaches the manager's read-only flag through this pointer. It stays valid
    // while the list of categories grows, because the vector holds pointers and not the categories
    // themselves.
    info->Category = this;
    FModules.push_back(std::move(info));
    return ModuleCount() - 1;
}

TCustomModuleManager::~TCustomModuleManager()
{
    // Reset first, as clearing the categories destroys the info it points to.
    FActiveModule = nullptr;
    FCategories.clear();
}

int TCustomModuleManager::AddModule(
    TModuleFrameClass frameClass, const QString &caption, int imageIndex, int height, int width)
{
    // Looks through all categories and throws before anything is added, so a duplicate caption
    // leaves the manager unchanged.
    CheckModuleName(caption);
    return DefaultCategory()->AddModuleInfo(
        std::make_unique<TModuleInfo>(std::move(frameClass), caption, imageIndex, height, width));
}

int TCustomModuleManager::AddCategory(const QString &name, int index)
{
    FCategories.push_back(std::make_unique<TModuleCategory>(this, name, index));
    return CategoryCount() - 1;
}

TModuleCategory *TCustomModuleManager::DefaultCategory()
{
    // Found by name, so a category "Default" added through AddCategory is used as well.
    if (TModuleCategory *c = FindCategory(u"Default"_s))
        return c;
    return GetCategory(AddCategory(u"Default"_s, -1));
}

void TCustomModuleManager::CheckModuleName(const QString &caption) const
{
    if (FindModule(caption))
        throw Exception(Format(u"Ein Modul mit dem Namen \"%s\" existiert bereits!"_s, { caption }));
}

TModuleCategory *TCustomModuleManager::FindCategory(const QString &name) const
{
    for (const auto &c : FCategories)
        if (c->Name() == name)
            return c.get();
    return nullptr;
}

TModuleInfo *TCustomModuleManager::FindModule(const QString &caption) const
{
    TModuleInfo *found = nullptr;
    for (const auto &c : FCategories)
        for (int i = 0; i < c->ModuleCount(); ++i)
            if (c->GetModule(i)->Caption == caption) {
                found = c->GetModule(i);
                // Leaves the inner loop only; the search goes on in the next category, and a later
                // hit replaces this one. AddModuleInfo does not check captions, so duplicates can
                // exist.
                break;
            }
    return found;
}

TModuleCategory *TCustomModuleManager::GetCategory(int index) const
{
    return index >= 0 && index < CategoryCount() ? FCategories[index].get() : nullptr;
}

int TCustomModuleManager::MaxModuleWidth() const
{
    int result = 0;
    for (const auto &c : FCategories)
        for (int i = 0; i < c->ModuleCount(); ++i)
            result = std::max(result, c->GetModule(i)->Width);
    return result;
}

int TCustomModuleManager::MaxModuleHeight() const
{
    int result = 0;
    for (const auto &c : FCategories)
        for (int i = 0; i < c->ModuleCount(); ++i)
            result = std::max(result, c->GetModule(i)->Height);
    return result;
}

void TCustomModuleManager::hideActive()
{
    // FActiveModule is left as it is; the callers set it afterwards.
    if (!FActiveModule || !FActiveModule->Frame)
        return;
    TfmCustomModule *frame = FActiveModule->Frame;
    // Called while the frame is still visible and sits in its panel.
    frame->ModuleHiding();
    frame->hide();
    if (QWidget *parent = frame->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(frame);
    frame->setParent(nullptr); // kept alive, out of sight
}

void TCustomModuleManager::ActivateModule(TModuleInfo *info, QWidget *parent)
{
    // 1. Nothing for none or the module already shown.
    if (!info || info == FActiveModule)
        return;
    // 2. The shown module is hidden, not freed; the one to show lists what other
    //    workstations stored meanwhile.
    hideActive();
    // Has to come before the frame is created or refreshed below, so that it fills itself from the
    // renewed lists.
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->RefreshCachedLists();
    // 3a. First use: the frame is created and filled.
    const bool existed = !info->Frame.isNull();
    // Remembered before the creation, because afterwards Frame is set in both cases and step 3c
    // could not tell a new frame from an old one.
    if (!existed) {
        info->Frame = info->FrameClass();
        // Once the frame reports that it is done, the info forgets it, and the next activation
        // creates a new one.
        info->Frame->OnDone = [info](TfmCustomModule *) { info->Frame = nullptr; };
        info->Frame->SetDataObject(info->DataObject);
        // The manager's flag is handed over here, when the frame is created; an info without a
        // category counts as not read-only.
        const TCustomModuleManager *manager = info->Category ? info->Category->Manager() : nullptr;
        info->Frame->SetReadOnly(manager && manager->ReadOnly());
    }
    TfmCustomModule *frame = info->Frame;
    // 3b. Into the panel, filling it.
    if (parent) {
        // The layout made for the first frame stays in the panel and takes the later ones too.
        if (!parent->layout()) {
            auto *l = new QVBoxLayout(parent);
            l->setContentsMargins(0, 0, 0, 0);
        }
        // QWidget::setParent leaves the widget hidden, which is why show() is needed further down.
        frame->setParent(parent);
        parent->layout()->addWidget(frame);
    }
    // 3c. A frame shown again refreshes from its data object.
    if (existed)
        frame->RefreshModule(info->DataObject);
    // 3d. Rights may have changed since the last showing.
    frame->UpdateReadOnly();
    frame->show();
    frame->ModuleShown();
    // 4. and 5.
    FActiveModule = info;
    // From here on ActiveModule() returns the new module; during ModuleShown it still returned the
    // former one.
    frame->HideUnhandledActions();
    frame->UpdateModuleState();
}

void TCustomModuleManager::DeactivateModule()
{
    hideActive();
    // Without this, activating the same module again would be ignored as already shown.
    FActiveModule = nullptr;
}

// Hidden frames are committed too, not just the visible one; modules without a frame are skipped.
void TCustomModuleManager::CommitModules(QWidget *form)
{
    for (const auto &c : FCategories)
        for (int i = 0; i < c->ModuleCount(); ++i)
            if (TfmCustomModule *frame = c->GetModule(i)->Frame)
                frame->CommitModule(form);
}
