#pragma once
// The family of master-data lists: one cached list of the database module, shown with an
// optional filter on the active flag, edited through the member's dialog and saved at
// once. A save that fails shows its message and reopens the dialog with the input; a
// cancel then restores the object as it was read.
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_CustomListDialog.h"

#include <functional>
#include <memory>

class ERecordChanged;

class TcxCheckBox;
class TCustomDBObjectList;

class TfrmStammdatenList : public TfrmCustomListDialog
{
    Q_OBJECT
public:
    explicit TfrmStammdatenList(QWidget *owner = nullptr);

    /// Without a list the member's cached list; read when needed, then shown.
    void SetDataObject(QObject *value) override;
    /// The guard (when the member has one), the question, then the deletion of the focused
    /// object in the database. A refused or failed deletion keeps the row.
    void DeleteSelectedItems(bool &handled) override;

    /// Shows every row or only the active ones, keeping the focused row where it stays.
    void SetOnlyActive(bool value);
    bool OnlyActive() const { return FOnlyActive; }

    /// "Auch nicht aktive Einträge anzeigen"; only for members with an active filter.
    TcxCheckBox *chkNoActiveItems = nullptr;

protected:
    /// What a member defines; set in its constructor.
    struct TMember
    {
        /// The cached list shown when the dialog gets no list.
        std::function<TCustomDBObjectList *()> CachedList;
        /// A new object, ready for the dialog; empty: adding is not offered.
        std::function<TPerObjAbs *()> Create;
        /// Opens the member's dialog on the object; true for OK.
        std::function<bool(TPerObjAbs *obj, bool readOnly)> Edit;
        /// False refuses the deletion (the guard has told why); empty: no guard.
        std::function<bool(const TPerObjAbs *obj)> CanDelete;
        /// Whether a row counts as active; empty: no active filter.
        std::function<bool(const TPerObjAbs *obj)> IsActive;
        /// Runs after a successful save or deletion.
        std::function<void(TPerObjAbs *obj, ChangeKind kind)> Changed;
        /// The row colour; an invalid colour leaves the bands.
        std::function<QColor(const TPerObjAbs *obj)> RowColor;
        /// The report of the list; 0: the print button is hidden. The print shows the rows as
        /// stored at the print (ReadStoredRows).
        int ReportId = 0;
        /// Prints copies of the shown rows, in their order, instead of the whole list.
        bool PrintShownRows = false;
        bool CanDeleteRows = true;
        /// Sorts the cached list when its table changed while the dialog was shown.
        std::function<void(TCustomDBObjectList *list)> SortOnClose;
    };
    void SetMember(TMember member);
    const TMember &Member() const { return FMember; }

    /// The list of the dialog; nullptr before SetDataObject.
    TCustomDBObjectList *List() const;
    void PrintList();

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void insertItem();
    void editItem(TPerObjAbs *obj);
    /// Opens the dialog until the object is saved or the user cancels; true when saved.
    bool editAndSave(TPerObjAbs *obj);
    void applyFilter();

    TMember FMember;
    bool FOnlyActive = true;
    int FTableVersion = 0;
};

/// The cached list L of the database module; nullptr without one.
template <class L> TCustomDBObjectList *CachedListOf()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? dm->Cached<L>() : nullptr;
}
/// The birth date as the lists show it: empty without a date, "--" for the open bounds.
TListColumn DisplayDateColumn(const QString &caption, int width);
/// The names of the classes in "Klassen", joined by ", ".
TListColumn KlassenColumn(const QString &caption, int width);
/// The colour of rows that are not active.
QColor NoActiveItemColor();
/// Before a list prints: the cached lists whose tables changed are read again, and show (empty:
/// a refresh of the view) brings the rows of the view to them, in the filter and order shown,
/// so that the paper shows what is stored, also what other workstations stored meanwhile. False,
/// the message shown, when show raised.
bool ReadStoredRows(TtiVTListView *list, const std::function<void()> &show = {});
/// Prints copies of the rows the list view shows, in their order, as report rid, after
/// ReadStoredRows(list, show).
void PrintShownRows(TtiVTListView *list, int rid, const std::function<void()> &show = {});
/// Refreshes a lookup dataset of the database module when it is open.
void RefreshLookup(TLookupDataSet which);

/// Opens the dialog (edit) on a copy of obj until the copy is saved or the user cancels; true
/// when saved, and only then obj takes the input, so that no list shows what is not stored.
/// save stores the copy (empty: its Save()); it raises on failure and leaves everything it
/// touched as it was. A failed save shows its message and opens the dialog again with the
/// input. A save refused because another workstation changed the record offers to read it
/// again: yes opens the dialog on the stored values (the input is dropped), no on the input;
/// a record deleted meanwhile ends the editing. A cached record that the refresh before the
/// opening finds deleted is said to be gone and not opened.
bool EditAndSave(TPerObjAbs *obj, const std::function<bool(TPerObjAbs *obj)> &edit,
    const std::function<void(TPerObjAbs *obj)> &save = {});

/// A copy of obj for a dialog to edit: owned by obj's owner as obj is (the dialog finds the
/// record's owner), in obj's state.
std::unique_ptr<TPerObjAbs> WorkingCopy(const TPerObjAbs &obj);
/// Gives obj the input stored from work, in state: only a stored input reaches obj, which lists show.
void TakeStoredInput(TPerObjAbs &obj, const TPerObjAbs &work, TPerObjectState state);

enum class TReload { Reloaded, InputKept, Gone };

/// Offers to read the record again after a save or delete was refused because another
/// workstation changed it ("Nein" is the default). Reloaded: obj, a record of a cached list,
/// holds the stored values now; gone: its row was deleted (said so).
TReload OfferReload(const ERecordChanged &refused, TPerObjAbs *obj);

/// Asked after a refused save, below its message.
inline constexpr auto ReloadQuestion
    = u"\r\n\r\nSoll der Datensatz jetzt neu geladen werden? Ihre Eingaben gehen dabei verloren; "
      u"mit \"Nein\" bleiben sie im Dialog stehen.";
inline constexpr auto RecordGoneMessage
    = u"Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht und kann nicht mehr "
      u"gespeichert werden.";

/// The dialog class D on obj; true for OK.
template <class D> bool ExecuteDialog(TPerObjAbs *obj, bool readOnly)
{
    return TfrmCustomDialog::Execute<D>(obj, readOnly);
}
