/*
 * Triggering an action and calling Execute directly take the same path: the entry being edited
 * ends first, and only then does the handler run through RunGuarded. The list creates its actions
 * as children, gives them icons by index and merges update requests through one pending flag.
 */
#include "Platform/Widgets/ActionList.h"

#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"

#include <QPointer>
#include <QTimer>

TAction::TAction(QObject *parent)
    : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

TAction::TAction(const QString &caption, const QString &hint, int imageIndex, QObject *parent)
    : TAction(parent)
{
    setText(caption);
    setToolTip(hint);
    setStatusTip(hint);
    ImageIndex = imageIndex;
}

namespace {

// The window of the first widget among the action's owners.
const QWidget *ownerWindow(const QObject *action)
{
    // The walk starts at the parent, so an action whose owners include no widget yields nullptr,
    // and Execute then runs without ending an entry.
    for (const QObject *o = action->parent(); o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget *>(o)->window();
    return nullptr;
}

} // namespace

bool TAction::Execute()
{
    if (!OnExecute)
        return false;
    // True means only that a handler exists; a disabled action or a refused entry returns it as
    // well.
    if (!isEnabled())
        return true;
    // Toolbar buttons, menus and shortcuts take no focus: the field being edited ends its
    // entry here, and one that refuses its text stops the action.
    if (const QWidget *window = ownerWindow(this); window && !EndFocusedEntry(window))
        return true;
    // Asked again because ending the entry may have run handlers that disabled this action.
    if (isEnabled())
        RunGuarded(OnExecute);
    return true;
}

void TAction::Update()
{
    if (OnUpdate)
        RunGuarded(OnUpdate);
}

TAction *TActionList::Add(const QString &caption, const QString &hint, int imageIndex,
    std::function<void()> onExecute, std::function<void()> onUpdate)
{
    auto *action = new TAction(caption, hint, imageIndex, this);
    action->OnExecute = std::move(onExecute);
    action->OnUpdate = std::move(onUpdate);
    applyImage(action);
    FActions.append(action);
    return action;
}

TAction *TActionList::AddNamed(
    const QString &name, const QString &caption, const QString &hint, int imageIndex, const QString &category)
{
    // Until OnExecute is set, Execute returns false for such an action.
    TAction *a = Add(caption, hint, imageIndex, {}, {});
    a->setObjectName(name);
    a->Category = category;
    return a;
}

TAction *TActionList::Find(const QString &objectName) const
{
    for (TAction *a : FActions)
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

void TActionList::SetImages(const QList<QIcon> &images)
{
    FImages = images;
    for (TAction *a : std::as_const(FActions))
        applyImage(a);
}

void TActionList::applyImage(TAction *action) const
{
    // An index beyond the list gives an empty icon, so actions may be added before SetImages,
    // which assigns the icons again.
    action->setIcon(action->ImageIndex >= 0 ? FImages.value(action->ImageIndex) : QIcon());
}

void TActionList::UpdateActions()
{
    // Cleared before the handlers run, so a request made by one of them schedules another pass.
    // After a direct call, the timer still queued finds the flag down and does nothing.
    FPending = false;
    if (OnUpdate)
        RunGuarded(OnUpdate);
    for (TAction *a : std::as_const(FActions))
        if (a->isVisible())
            a->Update();
}

void TActionList::ScheduleUpdate()
{
    if (FPending)
        return;
    FPending = true;
    QTimer::singleShot(0, this, [self = QPointer<TActionList>(this)] {
        if (self && self->FPending)
            self->UpdateActions();
    });
}
