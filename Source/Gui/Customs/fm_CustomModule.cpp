/*
 * Runs the life cycle of an embedded page and dispatches its actions. The construction hooks run
 * after the constructor, so they reach the overrides of the finished class. FDone links DoneModule
 * to the destructor, which then does not fire OnDone again. Action handlers are kept in the order
 * of registration and looked up by action.
 */
#include "Gui/Customs/fm_CustomModule.h"

#include "Platform/Widgets/Forms.h"

TfmCustomModule::TfmCustomModule(QWidget *parent)
    : QFrame(parent)
{
    resize(480, 375);
}

TfmCustomModule::~TfmCustomModule()
{
    // The derived part is already destroyed here, so OnDone may use only what the base class
    // offers.
    if (!FDone && OnDone)
        OnDone(this);
}

void TfmCustomModule::AfterConstruction()
{
    BeforeInitModule();
    InitModule();
}

void TfmCustomModule::FreeModule(TfmCustomModule *frame)
{
    if (!frame)
        return;
    // Runs before the delete, while an override of DoneModule can still be reached.
    frame->DoneModule();
    delete frame;
}

void TfmCustomModule::InitModule()
{
    if (OnInit)
        OnInit(this);
}

void TfmCustomModule::DoneModule()
{
    FDone = true;
    if (OnDone)
        OnDone(this);
}

void TfmCustomModule::SetDataObject(QObject *value)
{
    if (FDataObject != value)
        FDataObject = value;
}

void TfmCustomModule::SetReadOnly(bool value)
{
    FReadOnly = value;
}

void TfmCustomModule::HideUnhandledActions()
{
    if (TActionList *list = GetActionList())
        for (TAction *a : list->Actions())
            a->setVisible(HasActionHandler(a));
}

void TfmCustomModule::RestoreFocus(QWidget *def)
{
    // The pointer turns null when the remembered widget is deleted; def is then tried instead.
    if (LastFocusControl && LastFocusControl->isVisible() && LastFocusControl->isEnabled()
        && LastFocusControl->focusPolicy() != Qt::NoFocus) {
        LastFocusControl->setFocus();
        return;
    }
    if (def && def->isVisible() && def->isEnabled() && def->focusPolicy() != Qt::NoFocus) {
        def->setFocus();
        LastFocusControl = def;
    }
}

bool TfmCustomModule::ExecuteAction(QAction *action)
{
    bool found = false;
    // The search ends at the first match, so of two handlers for one action the earlier one runs.
    for (const TActionHandler &h : FActionHandlers)
        if (h.Action == action && h.Handler) {
            found = true;
            RunGuarded([&] { h.Handler(action); });
            break;
        }
    UpdateModuleState();
    return found;
}

bool TfmCustomModule::HasActionHandler(const QAction *action) const
{
    for (const TActionHandler &h : FActionHandlers)
        if (h.Action == action)
            return true;
    return false;
}

void TfmCustomModule::RegisterActionHandler(QAction *action, std::function<void(QAction *)> handler)
{
    FActionHandlers.push_back({ action, std::move(handler) });
}
