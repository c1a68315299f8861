#pragma once
// The base of the main modules that the side bar of the main window shows in its working
// area: embedded without border, created on first use, parked out of sight (not freed)
// while another module is shown.
#include "Core/u_ObserverManager.h"
#include "Gui/Customs/u_ModuleManager.h"

#include <QWidget>

class TfrmCustomMainModule : public QWidget, public SubjectObserver
{
    Q_OBJECT
public:
    /// The left edge of a parked module.
    static constexpr int ParkedLeft = -10000;

    explicit TfrmCustomMainModule(QWidget *owner = nullptr);
    ~TfrmCustomMainModule() override;

    /// Creates a module of class M the way the main window does: the constructor, then
    /// InitMainModule.
    template <class M> static M *Create(QWidget *owner)
    {
        auto *module = new M(owner);
        module->InitMainModule();
        return module;
    }

    // The virtual operations, in their order.
    virtual void InitMainModule() { }
    virtual void SetReadOnly(bool value) { FReadOnly = value; }
    virtual bool IsUpdating() const { return FUpdateCount > 0; }
    /// Right after the main window showed the module.
    virtual void MainModuleShown() { }
    /// After parenting, before showing.
    virtual void MainModuleShowing() { }
    /// Before the module is parked.
    virtual void MainModuleHiding() { }
    void SubjectChanged(TCustomSubject *subject) override { }

    /// False while the module is parked; observers put off refreshing a hidden module.
    bool IsShownModule() const { return x() != ParkedLeft; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }

    bool ReadOnly() const { return FReadOnly; }
    /// The module's own page manager, owned by the module.
    TModuleManager *ModuleManager() const { return FModuleManager; }

private:
    bool FReadOnly = false;
    int FUpdateCount = 0;
    TModuleManager *FModuleManager;
};
