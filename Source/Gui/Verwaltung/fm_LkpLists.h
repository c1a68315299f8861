#pragma once
// The pages of the lookup manager: one list frame per lookup list, whose insert and edit
// open the list's entry dialog.
#include "Gui/Customs/fm_CustomListFrame.h"

/// A lookup list page: sorted by one column, banded rows; insert creates an item of the
/// list's item class and opens the entry dialog; entering the page focuses its first row.
class TfmLkpCustomList : public TfmCustomListFrame
{
    Q_OBJECT
public:
    /// Runs the entry dialog on an item; true when the user confirmed a change.
    using TEntryDialog = std::function<bool(QObject *item, bool readOnly)>;

    explicit TfmLkpCustomList(QWidget *parent = nullptr);
    void InitModule() override;
    /// Inherited; the list view follows the flag.
    void SetReadOnly(bool value) override;
    /// The navigation keeps the focus when the page is shown.
    void ModuleShown() override { }

    /// A new item of the list's item class (or, for a list that does not name it, of
    /// ItemClassName), in the state of an object still to be stored; nullptr when none.
    TPerObjAbs *CreateItem() const;
    /// The list is sorted ascending by this column.
    int SortColumn = 0;
    QString ItemClassName;
    TEntryDialog EntryDialog;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

class TfmLkpBeruf : public TfmLkpCustomList
{
    Q_OBJECT
public:
    explicit TfmLkpBeruf(QWidget *parent = nullptr);
};

class TfmLkpPostleitzahlList : public TfmLkpCustomList
{
    Q_OBJECT
public:
    explicit TfmLkpPostleitzahlList(QWidget *parent = nullptr);
};

class TfmLkpStaatsangehoerigkeit : public TfmLkpCustomList
{
    Q_OBJECT
public:
    explicit TfmLkpStaatsangehoerigkeit(QWidget *parent = nullptr);
};
