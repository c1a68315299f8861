#pragma once
// Routines that work on screen controls: the mark that an action is offered, read-only
// switching of a form's editors, filling combo boxes with licence classes, list objects
// and VAT rates, wiring lookup combo boxes to lists, and selecting list rows by OID.
// They do nothing when a required control is missing.
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"

class QWidget;
class TtiVTListView;

/// Sets (true) or clears flag bit 2 of the action's tag: the action is offered on the
/// current screen. The tag keeps only its lowest byte.
void SetActionAvailable(TAction *action, bool value);
/// Flag bit 2 of the tag; false for no action.
bool IsActionAvailable(const TAction *action);
/// Every editor of owner gets the read-only flag, every check-list box as well, every
/// radio button is disabled while read-only. Frames and windows inside owner keep theirs.
void SetComponentsReadOnly(QWidget *owner, bool readOnly);
/// The list view's read-only tree option (no editing in place) follows the flag.
void SetListViewReadOnly(TtiVTListView *list, bool readOnly);
