#pragma once
// The frame of the overview's list pages (practical lessons, theory lessons, exams): one
// list frame over a list of the shown training, the entry count below it, the page's right
// of the group "Fahrschüler-Info", and a subject whose changes refresh the page.
#include "Gui/Customs/fm_CustomModule.h"
#include "Platform/Widgets/ObjectListView.h"

#include <functional>
#include <memory>
#include <type_traits>

class QLabel;
class TAusbildung;
class TCustomDBObject;
class TCustomSubject;
class TfmCustomListFrame;
class TPerObjList;
class TRechnung;

/// A list column whose text is derived from an entry of class T; empty for other rows.
template <class T>
TListColumn DerivedColumn(const QString &caption, int width, std::function<QString(const T &)> text)
{
    TListColumn column;
    column.Caption = caption;
    column.Width = width;
    column.Derive = [text = std::move(text)](const TPerObjAbs *obj) {
        const T *entry = qobject_cast<const T *>(obj);
        return entry ? text(*entry) : QString();
    };
    return column;
}

/// The caption of the object with oid in the cached list of class L; empty when not cached.
template <class L> QString CachedCaptionOf(const QString &oid)
{
    return CachedCaptionIn(&L::staticMetaObject, oid);
}
QString CachedCaptionIn(const QMetaObject *listClass, const QString &oid);

class TfmUebersichtListPage : public TfmCustomModule
{
    Q_OBJECT
public:
    void InitModule() override;
    void DoneModule() override;
    /// The training; reads what the page shows and hands its list to the list frame.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    void ModuleShown() override;
    /// Shows the list again and focuses the entry that was focused, else the first.
    void RefreshModule(QObject *dataObject) override;
    /// Read-only for an inactive training, else as the user's right of the page.
    void UpdateReadOnly() override;
    void SubjectChanged(TCustomSubject *subject) override;
    /// "Anzahl der Einträge: %d"; empty without a training.
    void UpdateInfoText();

    TAusbildung *Ausbildung() const;

    TfmCustomListFrame *ListFrame;
    QWidget *pnlInfo;
    QLabel *lblInfoText;

protected:
    TfmUebersichtListPage(int recht, std::function<TCustomSubject *()> subject, QWidget *parent);

    /// The training's list that the page shows.
    virtual TPerObjList *DetailList(TAusbildung *ausbildung) const = 0;
    /// Reads the cached lists and the training's lists that the page needs.
    virtual void ReadLists(TAusbildung *ausbildung) { }
    /// Another entry was focused.
    virtual void EntryFocused() { }
    /// Whether a change of the subject refreshes the page also while it is hidden.
    bool RefreshWhenHidden = false;
    /// The sort column and direction the list starts with.
    void SetDefaultSort(int column, Qt::SortOrder order);
    /// Prints the rows as they are stored: the page reads what other workstations stored
    /// (RefreshModule), then each shown row in its order as the report row that row makes of it,
    /// through report rid with the learner's name; then the preview.
    void PrintRows(int rid, const std::function<TPerObjAbs *(const TPerObjAbs *)> &row);
    /// Before an entry opens: the page reads what other workstations stored (RefreshModule), so
    /// that the dialog opens on the stored row. False, after saying so, when the entry's row was
    /// deleted elsewhere; it has left the page then.
    bool EntryStillStored(const TPerObjAbs *entry);

    /// Runs the dialog on a new entry; save runs on its OK with the entry added to list,
    /// and an entry whose save raises leaves the list again while the dialog stays open.
    /// True when the entry was saved; it then belongs to the list and is focused.
    template <class T>
    bool InsertEntry(std::unique_ptr<T> entry, TPerObjList &list,
        const std::type_identity_t<std::function<bool(T *, std::function<void()>)>> &dialog,
        const std::type_identity_t<std::function<void(T *)>> &save)
    {
        T *raw = entry.get();
        // the checks of the dialog see what other workstations stored, and so does the page
        RefreshModule(DataObject());
        dialog(raw, [&] {
            saveAdded(raw, list, [&] { save(raw); });
            (void)entry.release(); // the list owns it now
        });
        if (entry) {
            RefreshModule(DataObject()); // what the dialog's checks read meanwhile
            return false; // cancelled: freed here
        }
        showAdded(raw);
        return true;
    }

private:
    void saveAdded(TCustomDBObject *entry, TPerObjList &list, const std::function<void()> &save);
    void showAdded(TCustomDBObject *entry);
    int FRecht;
    std::function<TCustomSubject *()> FSubject;
    bool FAttached = false;
};

/// A list page whose entries carry a cost item in the training's account: an entry whose
/// cost item stands on a booked invoice is only shown; one on a printed invoice is changed
/// or deleted only after a question.
class TfmUebersichtPostenPage : public TfmUebersichtListPage
{
    Q_OBJECT
public:
    /// The invoice that holds the entry's cost item; nullptr when none.
    TRechnung *RechnungOf(const TCustomDBObject *entry) const;
    bool EntryEditable() const { return FEntryEditable; }
    bool EntryUnprinted() const { return FEntryUnprinted; }

protected:
    using TfmUebersichtListPage::TfmUebersichtListPage;
    void ReadLists(TAusbildung *ausbildung) override;
    void EntryFocused() override;
    /// Shows or hides the edit, view and delete actions by the page and the entry.
    virtual void UpdateEntryActions();

    /// Edits entry through a clone: view only on a booked invoice or a read-only page, a
    /// question first on a printed one; on OK a changed clone is saved with save(entry,
    /// clone) while the dialog is open, after the second question when billed(entry, clone)
    /// says the change reaches the invoice.
    template <class T>
    void EditEntry(T *entry,
        const std::type_identity_t<std::function<bool(T *, bool, std::function<void()>)>> &dialog,
        const std::type_identity_t<std::function<bool(const T &, const T &)>> &billed,
        const std::type_identity_t<std::function<void(T *, const T &)>> &save)
    {
        if (!entry || !EntryStillStored(entry))
            return;
        EntryFocused();
        if (!FEntryEditable || ReadOnly()) {
            dialog(entry, true, {});
            return;
        }
        if (!askEditPrinted())
            return;
        T clone;
        clone.Assign(*entry);
        bool saved = false;
        dialog(&clone, false, [&] {
            if (clone.IsSameAs(entry) || !askSavePrinted(billed(*entry, clone)))
                return;
            save(entry, clone);
            saved = true;
        });
        if (saved)
            showEdited(entry);
    }
    /// The questions and the bookkeeping of a delete of an entry still stored (EntryStillStored);
    /// deleteWithPosten deletes the entry and its cost item.
    void DeleteEntry(TCustomDBObject *entry, const std::function<void()> &deleteWithPosten);

private:
    bool askEditPrinted() const;
    bool askSavePrinted(bool billed) const;
    void showEdited(TCustomDBObject *entry);
    bool FEntryEditable = true;
    bool FEntryUnprinted = true;
};
