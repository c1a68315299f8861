#pragma once
// Routines that work on screen controls: the mark that an action is offered, read-only
// switching of a form's editors, filling combo boxes with licence classes, list objects
// and VAT rates, wiring lookup combo boxes to lists, and selecting list rows by OID.
// They do nothing when a required control is missing.
//
// The licence-class routines take the class catalogue (the list of class rules, each
// publishing "Aktiv", "Name" and its class as "KlasseTyp") and class sets as integers with
// one bit per class ordinal.
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"

class QMenu;
class QToolBar;
class QTreeWidgetItem;
class QWidget;
class TPerObjList;
class TPerObjAbs;
class TtiDataSet;
class TtiVTListView;

// --- actions and read-only switching ----------------------------------------------------------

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

// --- keyboard -------------------------------------------------------------------------------

/// The buttons of toolbar, also those it makes later for new actions, take the focus with
/// Tab, so that the keyboard reaches each of its commands (Space presses the focused one).
void SetToolBarTabStops(QToolBar *toolbar);

// --- date editors -----------------------------------------------------------------------------

/// Calls handler (in receiver's lifetime) when the date of edit has changed to one worth
/// working with: a typed date once it is whole (day, month and a four-digit year; the time
/// too where the editor shows one) and valid, else when the editor is left; a date chosen
/// in the calendar or set by the program at once. Screens that recompute on a date change
/// use it, so that a date being typed or cleared to be typed anew computes nothing.
void ConnectDateEntered(TcxDateEdit *edit, QObject *receiver, std::function<void()> handler);

// --- combo boxes ------------------------------------------------------------------------------

/// Drop-down rows := rows, but the settings' MaxDropDownRows when rows is 0 or more than that.
void SetComboDropDownRows(TcxCustomEdit *combo, int rows);
void SetCheckComboDropDownRows(TcxCheckComboBox *checkCombo, int rows);

/// The set of every class from AM to Mofa (none excluded).
inline constexpr int AllKlassen = 0x7FFFE;
/// Replaces the items by the active classes of the catalogue in klassen (catalogue order),
/// the class ordinal as each item's value.
void FillKlassenComboBox(TcxImageComboBox *combo, int klassen, const TPerObjList *catalogue);
void FillAllKlassenComboBox(TcxImageComboBox *combo, const TPerObjList *catalogue);
/// The ordinal of the chosen class; 0 (no class) when nothing is chosen.
int GetSelectedKlasse(const TcxImageComboBox *combo);
/// Nothing at all for an empty set; else the active classes in klassen, tagged with their
/// ordinals, enabled unless in disabled.
void FillKlassenCheckComboBox(
    TcxCheckComboBox *checkCombo, int klassen, int disabled, const TPerObjList *catalogue);
void FillAllKlassenCheckComboBox(TcxCheckComboBox *checkCombo, const TPerObjList *catalogue);
/// The set of the checked items' ordinals (below 24); disabled items skipped with
/// onlyEnabled; empty for no control.
int GetCheckedKlassen(const TcxCheckComboBox *checkCombo, bool onlyEnabled);
void SetCheckedKlassen(TcxCheckComboBox *checkCombo, int klassen);
// The same four with the program's catalogue (KlassenManager().Klassen()), as the forms
// use them.
void FillKlassenComboBox(TcxImageComboBox *combo, int klassen);
void FillAllKlassenComboBox(TcxImageComboBox *combo);
void FillKlassenCheckComboBox(TcxCheckComboBox *checkCombo, int klassen, int disabled);
void FillAllKlassenCheckComboBox(TcxCheckComboBox *checkCombo);
/// One item per object of list, its caption as text and the object as tag; all checked
/// with checkAll.
void FillCheckComboBoxFromList(TcxCheckComboBox *checkCombo, const TPerObjList *list, bool checkAll);
/// One item per VAT rate of list: its caption, image 0, the rate ("MwStSatz") as value.
void FillMwStSatzImageComboBox(TcxImageComboBox *imageCombo, const TPerObjList *list);
/// A button beside the check combo box, with the glyph "IDS_MARK_ITEMS" and as wide as it
/// is high, whose click goes to onClick; its index.
int AddMarkItemsButton(TcxCheckComboBox *checkCombo, std::function<void(int index)> onClick);
void CheckAllCheckComboItems(TcxCheckComboBox *checkCombo);
void UncheckAllCheckComboItems(TcxCheckComboBox *checkCombo);
int CountCheckedComboItems(const TcxCheckComboBox *checkCombo);
/// Pops menu up at the lower-left corner of edit.
void PopupMenuBelowEdit(QWidget *edit, QMenu *menu);

// --- lookup combo boxes -----------------------------------------------------------------------

/// List source := source; the list and key fields only where still empty.
void SetupLookupComboBoxFields(
    TcxLookupComboBox *combo, TPerObjList *source, const QString &listField, const QString &keyField);
/// "Caption" shown, "OIDAsString" the key (lists of business objects).
void SetupLookupComboBox(TcxLookupComboBox *combo, TPerObjList *source);
/// "Name" shown, "InternalKey" the key (the static lookups).
void SetupStaticLookupComboBox(TcxLookupComboBox *combo, TPerObjList *source);
/// All three must be given (raises "Assertion fehlges" otherwise): the combo takes the
/// shared item, whose list is source and whose key is "OIDAsString".
void SetupRepositoryLookupComboBox(
    TcxLookupComboBox *combo, TPerObjList *source, TcxEditRepositoryLookupComboBoxItem *item);
/// Sets the value and writes it through the editor's binding at once.
void SetDBLookupComboValue(TcxLookupComboBox *combo, const QVariant &value);
// The data-bound lookup combo boxes are the same editors with a record binding.
inline void SetupDBLookupComboBoxFields(
    TcxLookupComboBox *combo, TPerObjList *source, const QString &listField, const QString &keyField)
{
    SetupLookupComboBoxFields(combo, source, listField, keyField);
}
inline void SetupDBLookupComboBox(TcxLookupComboBox *combo, TPerObjList *source)
{
    SetupLookupComboBox(combo, source);
}
inline void SetupStaticDBLookupComboBox(TcxLookupComboBox *combo, TPerObjList *source)
{
    SetupStaticLookupComboBox(combo, source);
}
inline void SetupRepositoryDBLookupComboBox(
    TcxLookupComboBox *combo, TPerObjList *source, TcxEditRepositoryLookupComboBoxItem *item)
{
    SetupRepositoryLookupComboBox(combo, source, item);
}

// --- list views and trees ---------------------------------------------------------------------

/// The OID of the focused row's object; empty when none.
QString GetFocusedNodeOID(const TtiVTListView *tree);
/// Focuses the first row (among the shown ones) whose object has oid; a null oid or none
/// found focuses the first row with fallbackToFirst, else no row. The rows a filter hides
/// are never shown, so visibleOnly changes nothing here.
void SelectNodeByOID(TtiVTListView *list, const QString &oid, bool fallbackToFirst, bool visibleOnly);
/// The row shown at the top becomes the only selected and the focused one.
void SelectTopNode(TtiVTListView *list);
/// The object of a row; nullptr for no list or row.
TPerObjAbs *GetNodeDataObject(const TtiVTListView *tree, int row);
/// The object kept in a tree node; nullptr for no node.
QObject *GetNodeDataObject(const QTreeWidgetItem *node);
void SetNodeDataObject(QTreeWidgetItem *node, QObject *obj);
/// The number of checked rows.
int CountCheckedNodes(const TtiVTListView *list);

/// The dataset of that name ("tblLkpFahrzeug") of the first data module of that name
/// ("dmDataBase", "dmReportData", "dmReport"), both ignoring case; nullptr when there is none.
TtiDataSet *FindModuleDataSet(const QString &moduleName, const QString &dataSetName);
