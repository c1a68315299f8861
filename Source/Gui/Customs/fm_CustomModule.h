#pragma once
// The module frame: every page that a dialog or main module shows in its working area.
// A module manager creates the frame on first use (through Create, which runs the
// construction hooks), hands it its data object and read-only flag, shows and hides it,
// and asks it to commit its edits on OK.
#include "Core/u_ObserverManager.h"
#include "Platform/Widgets/ActionList.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <vector>

class TfmCustomModule : public QFrame, public SubjectObserver
{
    Q_OBJECT
public:
    explicit TfmCustomModule(QWidget *parent = nullptr);
    /// Fires OnDone unless DoneModule ran already (frames freed by their manager).
    ~TfmCustomModule() override;

    /// Creates a frame of class F: the constructor, then BeforeInitModule and InitModule.
    template <class F> static F *Create(QWidget *parent = nullptr)
    {
        auto *frame = new F(parent);
        frame->AfterConstruction();
        return frame;
    }
    void AfterConstruction();
    /// DoneModule, then the frame is deleted; nothing for nullptr.
    static void FreeModule(TfmCustomModule *frame);

    // The virtual operations, in their order.
    /// nullptr in the base: no frame has actions that depend on registered handlers.
    virtual TActionList *GetActionList() { return nullptr; }
    /// Fires OnInit.
    virtual void InitModule();
    /// Fires OnDone.
    virtual void DoneModule();
    /// Stores value when it differs.
    virtual void SetDataObject(QObject *value);
    virtual void SetReadOnly(bool value);
    virtual void BeforeInitModule() { }
    virtual bool IsUpdating() const { return FUpdateCount > 0; }
    /// After the manager showed the frame: set the first focus here.
    virtual void ModuleShown() { }
    /// Before the manager hides the frame.
    virtual void ModuleHiding() { }
    /// Write the page's edits; the owning dialog calls it on OK through the manager.
    virtual void CommitModule(QWidget *form) { }
    /// A frame that exists already is shown again.
    virtual void RefreshModule(QObject *dataObject) { }
    /// Before every showing: set the read-only flag from the user's rights.
    virtual void UpdateReadOnly() { }
    void SubjectChanged(TCustomSubject *subject) override { }
    /// Every action of GetActionList is visible exactly when a handler is registered for it.
    virtual void HideUnhandledActions();
    virtual void UpdateModuleState() { }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }
    int UpdateCount() const { return FUpdateCount; }
    /// Focuses LastFocusControl when it can take the focus, else def (remembered).
    void RestoreFocus(QWidget *def);
    /// Calls the handler registered for action, then UpdateModuleState; false when no
    /// handler is registered.
    bool ExecuteAction(QAction *action);
    bool HasActionHandler(const QAction *action) const;
    void RegisterActionHandler(QAction *action, std::function<void(QAction *)> handler);

    QObject *DataObject() const { return FDataObject; }
    bool ReadOnly() const { return FReadOnly; }
    QPointer<QWidget> LastFocusControl;
    std::function<void(TfmCustomModule *)> OnInit;
    std::function<void(TfmCustomModule *)> OnDone;

private:
    struct TActionHandler
    {
        QPointer<QAction> Action;
        std::function<void(QAction *)> Handler;
    };
    QPointer<QObject> FDataObject;
    bool FReadOnly = false;
    int FUpdateCount = 0;
    bool FDone = false;
    std::vector<TActionHandler> FActionHandlers;
};
