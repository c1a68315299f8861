#pragma once
// The module frame that shows a list of business objects with a toolbar of the standard
// actions: add, edit, view, delete, print. A read-only frame offers "A&nsicht..." in
// place of add, edit and delete; deleting asks first, deletes the selected objects in the
// database and takes them out of the list.
//
// A using frame defines the columns and answers the list view's insert and edit events:
//
//     vlvList->AddColumn(u"Beruf"_s, u"Name"_s, 477);
//     vlvList->OnItemInsert = [this](TtiVTListView *) { ... TfrmLkpBeruf::Execute(...) ... };
#include "Gui/Customs/fm_CustomModule.h"
#include "Platform/Widgets/ObjectListView.h"

class QToolBar;

class TfmCustomListFrame : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmCustomListFrame(QWidget *parent = nullptr);

    /// Saves a dirty list, clears it unless lists are kept loaded, reads an empty one and
    /// shows it; another object or nullptr shows nothing.
    void SetDataObject(QObject *value) override;
    /// View visible when available and read-only; add, edit, delete when available and not.
    void SetReadOnly(bool value) override;
    /// The list takes the focus and its first row.
    void ModuleShown() override;

    // The virtual operations added here, in their order.
    /// A double click on the focused row: the owner may take it over, else edit (or view).
    virtual void ListDblClick();
    /// Asks, deletes the selected objects in the database and removes them from the list.
    /// A failed delete raises; the rows then stay as they were.
    virtual void DeleteSelectedItems(bool &deleted);
    /// With the focus in the list and no focused row, the first row.
    virtual void FocusFirstItem();

    void DoListChanged();
    void DoBeforeEditItem(TPerObjAbs *node, bool &handled);
    /// Runs the action updates now (they run by themselves after every change).
    void UpdateActions() { ActionList->UpdateActions(); }

    QFrame *pnlClient;
    TtiVTListView *vlvList;
    QToolBar *tbToolbar;
    TActionList *ActionList;
    TAction *actAddListItem;
    TAction *actEditListItem;
    TAction *actViewListItem;
    TAction *actDeleteListItem;
    TAction *actPrintPreview;

    /// After a deletion.
    std::function<void(TfmCustomListFrame *)> OnListChanged;
    /// Lets the owner take over a double click.
    std::function<void(TPerObjAbs *node, bool &handled)> OnBeforeEditItem;
};

/// Whether obj is one of the persistence framework's lists; nullptr otherwise.
TPerObjList *AsPerObjList(QObject *obj);
/// Loads a list the way list screens do before showing it: saved when dirty, cleared
/// unless lists are kept loaded or when its table changed since it was read, read when empty.
void PrepareListForView(TPerObjList *list);
/// Clears list and reads it again; new objects not stored yet (a failed save) stay in it,
/// after the read ones, still to be stored, also when the read fails (then raised).
void ReadListKeepingUnsaved(TPerObjList *list);
/// Marks objects deleted and saves target once (their list, or the object itself), which
/// deletes them in the database in one run. A failed save raises, and the objects (with
/// what they own) get their states back: nothing was deleted.
void DeleteObjectsOf(TPerObjAbs *target, const QList<TPerObjAbs *> &objects);
/// The delete question for count selected rows; true for yes (or when not asked).
bool ConfirmDelete(int count);
