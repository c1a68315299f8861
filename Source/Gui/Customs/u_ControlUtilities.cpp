#include "Gui/Customs/u_ControlUtilities.h"

#include "Platform/Widgets/ObjectListView.h"

#include <QRadioButton>

namespace {

constexpr int ActionAvailableFlag = 1 << 2;

template <class F>
void forOwnedWidgets(QWidget *owner, F &&f)
{
    for (QObject *child : owner->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow() || w->inherits("TfmCustomModule"))
            continue;
        if (f(w))
            forOwnedWidgets(w, f);
    }
}

} // namespace

void SetActionAvailable(TAction *action, bool value)
{
    if (!action)
        return;
    const int flags = action->Tag & 0xFF;
    action->Tag = value ? flags | ActionAvailableFlag : flags & ~ActionAvailableFlag;
}

bool IsActionAvailable(const TAction *action)
{
    return action && (action->Tag & ActionAvailableFlag) != 0;
}

void SetComponentsReadOnly(QWidget *owner, bool readOnly)
{
    if (!owner)
        return;
    forOwnedWidgets(owner, [readOnly](QWidget *w) {
        if (auto *edit = qobject_cast<TcxCustomEdit *>(w)) {
            edit->SetReadOnly(readOnly);
            return false;
        }
        if (auto *list = qobject_cast<TcxCheckListBox *>(w)) {
            list->SetReadOnly(readOnly);
            return false;
        }
        if (auto *radio = qobject_cast<QRadioButton *>(w))
            radio->setEnabled(!readOnly);
        return true;
    });
}

void SetListViewReadOnly(TtiVTListView *list, bool readOnly)
{
    if (list)
        list->SetTreeReadOnly(readOnly);
}
