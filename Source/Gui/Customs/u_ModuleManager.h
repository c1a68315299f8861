#pragma once
// Registers module frames under captions (in categories), creates each frame on first
// use, shows one at a time in a panel, keeps hidden frames for later, and lets every
// created frame commit its edits on OK.
//
//     FModuleManager->AddModule<TfmLkpBeruf>(u"Beruf"_s, -1, 0, 0);
//     FModuleManager->ActivateModule(FModuleManager->FindModule(u"Beruf"_s), pnlWorkingArea);
#include "Gui/Customs/fm_CustomModule.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TCustomModuleManager;
class TModuleCategory;

/// How a manager creates a frame (with no parent).
using TModuleFrameClass = std::function<TfmCustomModule *()>;
template <class F> TModuleFrameClass FrameClassOf()
{
    return [] { return TfmCustomModule::Create<F>(); };
}

/// One registered module.
class TModuleInfo
{
public:
    TModuleInfo() = default;
    TModuleInfo(TModuleFrameClass frameClass, const QString &caption, int imageIndex = -1, int height = 0,
        int width = 0);
    /// Frees the frame unless it is gone already.
    ~TModuleInfo();
    TModuleInfo(const TModuleInfo &) = delete;
    TModuleInfo &operator=(const TModuleInfo &) = delete;

    TModuleCategory *Category = nullptr;
    /// nullptr until first shown and after it was destroyed.
    QPointer<TfmCustomModule> Frame;
    TModuleFrameClass FrameClass;
    /// Unique within the manager (tab, tree or side-bar text).
    QString Caption;
    QString HeaderText;
    int ImageIndex = -1;
    int Width = 0;
    int Height = 0;
    /// Handed to the frame on creation and on every later showing.
    QPointer<QObject> DataObject;
};

class TModuleCategory
{
public:
    TModuleCategory(TCustomModuleManager *manager, const QString &name, int index);
    TCustomModuleManager *Manager() const { return FManager; }
    const QString &Name() const { return FName; }
    int Index() const { return FIndex; }
    int ModuleCount() const { return static_cast<int>(FModules.size()); }
    TModuleInfo *GetModule(int index) const;
    /// Appends info (taking it over); -1 for nullptr.
    int AddModuleInfo(std::unique_ptr<TModuleInfo> info);

private:
    TCustomModuleManager *FManager;
    std::vector<std::unique_ptr<TModuleInfo>> FModules;
    QString FName;
    int FIndex;
};

class TCustomModuleManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    /// Frees the categories with their modules and frames (DoneModule first).
    ~TCustomModuleManager() override;

    /// CheckModuleName, then a new module in the default category; its index there.
    int AddModule(
        TModuleFrameClass frameClass, const QString &caption, int imageIndex, int height, int width);
    template <class F>
    int AddModule(const QString &caption, int imageIndex = -1, int height = 0, int width = 0)
    {
        return AddModule(FrameClassOf<F>(), caption, imageIndex, height, width);
    }
    /// Appends a category; its position.
    int AddCategory(const QString &name, int index);
    /// The category "Default", created with index -1 when missing.
    TModuleCategory *DefaultCategory();
    /// Raises "Ein Modul mit dem Namen "…" existiert bereits!" when the caption is taken.
    void CheckModuleName(const QString &caption) const;
    /// The first category of that name (case-sensitive); nullptr when none.
    TModuleCategory *FindCategory(const QString &name) const;
    /// A module with exactly that caption; with several, the first one in the last
    /// category holding one; nullptr when none.
    TModuleInfo *FindModule(const QString &caption) const;
    int CategoryCount() const { return static_cast<int>(FCategories.size()); }
    TModuleCategory *GetCategory(int index) const;
    /// The largest preferred width and height over all modules; 0 when none.
    int MaxModuleWidth() const;
    int MaxModuleHeight() const;

    TModuleInfo *ActiveModule() const { return FActiveModule; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    /// Hides the active module and shows info in parent (see the .cpp for the order).
    void ActivateModule(TModuleInfo *info, QWidget *parent);
    virtual void DeactivateModule();
    /// CommitModule of every created frame, category by category, with form.
    virtual void CommitModules(QWidget *form);

private:
    void hideActive();
    std::vector<std::unique_ptr<TModuleCategory>> FCategories;
    TModuleInfo *FActiveModule = nullptr;
    bool FReadOnly = false;
};

class TModuleManager : public TCustomModuleManager
{
    Q_OBJECT
public:
    using TCustomModuleManager::TCustomModuleManager;
};
