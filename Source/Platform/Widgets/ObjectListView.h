#pragma once
// The one list view of the program over lists of business objects: columns bound to
// published properties by name, sorting by a column, a row filter (the letter filter),
// row colours from a handler (the banded rows), optional check boxes, and the insert,
// edit and delete events that the list screens answer.
#include "Platform/Persistence/PerObj.h"
#include "Platform/Widgets/SortKey.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QMenu;
class QTreeView;
class TtiVTListView;

/// How a column turns its property's value into text.
enum TListColumnKind {
    lckAuto, // by the value's type: Currency with 2 decimals, Booleans "Ja"/"Nein", enumerations by name
    lckDate, // a day number as DisplayMask ("dd.mm.yyyy" unless given); 0 and NoDate are empty
    lckFloat, // a decimal comma
    lckCurrency, // "1.234,56"
};

struct TListColumn
{
    QString Caption;
    /// The published property shown; empty for a derived column.
    QString FieldName;
    int Width = 100;
    TListColumnKind Kind = lckAuto;
    /// The date pattern of a date column ("dd.mm.yyyy - hh:nn").
    QString DisplayMask;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Resizable = true;
    /// The text of a derived column (in place of the property).
    std::function<QString(const TPerObjAbs *)> Derive;
    /// What a row sorts by in this column, asked once per row and sort. Without it: the
    /// property's value (Currency and numbers by value, anything else as text), or the
    /// shown text of a derived column, texts in the German collation.
    std::function<TSortKey(const TPerObjAbs *)> SortKey = {};
    /// Sorts ascending only: a click on its header never reverses the order.
    bool AscendingOnly = false;
};

/// How a cell's text is drawn.
struct TCellStyle
{
    bool Bold = false;
    /// The text colour; invalid: the view's.
    QColor Color;
};

/// A column whose text derive makes from the row's object.
TListColumn DerivedColumn(
    const QString &caption, int width, std::function<QString(const TPerObjAbs *)> derive);

/// The table model behind the list view. Rows are the list's objects that pass the
/// filter, in the order of the sort column; objects whose deletion is stored are left out.
/// Rows are guarded: an object freed after the last Refresh (its list freed or cleared, or
/// the object removed and freed) shows as an empty row, is never touched, and its row goes
/// at the next turn of the event loop. A list that owns its objects frees them through itself
/// only: its rows are checked against its items when it has let any go (an object extracted
/// from it counts as gone too); the rows of other lists are guarded each by a QPointer.
class TObjectListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TObjectListModel(QObject *parent = nullptr);

    TPerObjList *List() const { return FList; }
    /// Shows list (not owned); nullptr shows nothing.
    void SetList(TPerObjList *list);

    QList<TListColumn> &Columns() { return FColumns; }
    const QList<TListColumn> &Columns() const { return FColumns; }
    int AddColumn(const TListColumn &column);

    /// Rebuilds the rows from the list (filter and order applied).
    void Refresh();
    int RowCount() const { return static_cast<int>(FRows.size()); }
    /// nullptr for a row out of range or whose object was freed.
    TPerObjAbs *ObjectAt(int row) const;
    /// -1 for nullptr and objects not shown.
    int RowOf(const TPerObjAbs *obj) const;
    /// The objects of the list that are shown when no filter applies.
    QList<TPerObjAbs *> AllObjects() const;

    /// The text of a cell as shown; empty when its value could not be read.
    QString CellText(const TPerObjAbs *obj, int column) const;

    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }
    /// -1 keeps the list's order.
    void SetSort(int column, Qt::SortOrder order);

    /// Rows for which filter is false are left out; an empty function shows every row.
    void SetFilter(std::function<bool(const TPerObjAbs *)> filter);
    bool HasFilter() const { return static_cast<bool>(FFilter); }

    /// The background of a row; invalid colour: the view's own.
    std::function<QColor(int row, const TPerObjAbs *obj)> RowColor;
    /// The look of a cell's text; no function: plain.
    std::function<TCellStyle(int column, const TPerObjAbs *obj)> CellStyle;
    /// The background of the sort column's cells, over the row colour; invalid (or no
    /// function): none.
    std::function<QColor()> SortColumnColor;
    /// The picture of a cell; a null icon (or no function) shows none.
    std::function<QIcon(int column, const TPerObjAbs *obj)> CellImage;
    /// Replaces the comparison of the sort column's values: below 0 when a comes before b
    /// in the shown order (the order is applied by the function itself). It runs for every
    /// comparison: for short lists only; long ones give their columns a SortKey.
    std::function<int(const TPerObjAbs *a, const TPerObjAbs *b, int column, Qt::SortOrder order)> CompareRows;
    /// Orders rows whose sort-column values are equal: below 0 when a comes first, in both
    /// directions of the sort column (rows that tie here keep the list's order).
    std::function<int(const TPerObjAbs *a, const TPerObjAbs *b)> TieBreak;

    bool Checkable() const { return FCheckable; }
    void SetCheckable(bool value);
    bool IsChecked(const TPerObjAbs *obj) const { return FChecked.contains(obj); }
    void SetChecked(const TPerObjAbs *obj, bool checked);
    /// The grey mixed state: shown as such, neither checked nor changeable by the user,
    /// until SetChecked or SetMixed(false).
    bool IsMixed(const TPerObjAbs *obj) const { return FMixed.contains(obj); }
    void SetMixed(const TPerObjAbs *obj, bool mixed);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

Q_SIGNALS:
    /// The sort column or its order changed.
    void SortChanged();

private:
    QString cellText(const TPerObjAbs *obj, int column) const;
    QList<TPerObjAbs *> rows() const;
    void sortRows(QList<TPerObjAbs *> &rows) const;
    /// The objects of the rows; false when one was freed.
    bool liveRows(QList<TPerObjAbs *> &objects) const;
    /// The row's object, nullptr when it is gone.
    TPerObjAbs *liveAt(qsizetype row) const;
    /// Rows of an owning list whose objects it let go become nullptr.
    void checkListRows() const;
    /// Removes the rows whose objects were freed.
    void dropFreedRows();
    /// Queues dropFreedRows once.
    void freedRowSeen() const;
    void setCheckState(const TPerObjAbs *obj, Qt::CheckState state);
    TSortKey sortKey(const TPerObjAbs *obj, int column) const;

    QPointer<TPerObjList> FList;
    QList<TListColumn> FColumns;
    mutable QList<TPerObjAbs *> FRows; // nullptr: gone (rows of an owning list)
    QList<QPointer<TPerObjAbs>> FGuards; // one a row, for a list that does not own its objects
    mutable quint64 FListRemovals = 0; // the owning list's when its rows were checked
    mutable bool FDropQueued = false;
    std::function<bool(const TPerObjAbs *)> FFilter;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    bool FCheckable = false;
    // an object is in one of these at most
    QSet<const TPerObjAbs *> FChecked;
    QSet<const TPerObjAbs *> FMixed;
};

class TtiVTListView : public QWidget
{
    Q_OBJECT
public:
    explicit TtiVTListView(QWidget *parent = nullptr);
    ~TtiVTListView() override;

    QTreeView *Tree() const { return FTree; }
    TObjectListModel *Model() const { return FModel; }

    TPerObjList *Data() const { return FModel->List(); }
    /// Shows list (not owned).
    void SetData(TPerObjList *list);

    int AddColumn(const QString &caption, const QString &fieldName, int width, TListColumnKind kind = lckAuto,
        const QString &displayMask = {});
    int AddColumn(const TListColumn &column);
    int ColumnCount() const { return static_cast<int>(FModel->Columns().size()); }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    bool ColumnResizable(int column) const;
    /// The column that fills the free width (-1: none); the header's auto-resize option.
    int AutoSizeColumn() const { return FAutoSizeColumn; }
    void SetAutoSizeColumn(int column);

    /// Read-only: the insert, edit and delete events are not fired.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    bool IsEditable() const { return !FReadOnly; }
    /// The tree's read-only option: no cell may be edited in place. The list's insert,
    /// edit and delete events stay as they are.
    bool TreeReadOnly() const { return FTreeReadOnly; }
    void SetTreeReadOnly(bool value) { FTreeReadOnly = value; }
    /// Several rows may be selected.
    void SetMultiSelect(bool value);

    /// Rebuilds the rows from the list and keeps the focused and selected objects.
    void Refresh();
    /// Sorts the rows again by the sort column.
    void Resort();
    /// While updating, refreshes wait for the last EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    int RowCount() const { return FModel->RowCount(); }
    TPerObjAbs *ObjectAt(int row) const { return FModel->ObjectAt(row); }
    TPerObjAbs *FocusedObject() const;
    int FocusedRow() const;
    /// Focuses the object's row, scrolls to it and, with select, makes it the only selected one.
    void SetFocusedObject(const TPerObjAbs *obj, bool select = true);
    /// No row focused, none selected.
    void ClearFocus();
    /// The selected objects in row order.
    QList<TPerObjAbs *> SelectedObjects() const;
    int SelectedCount() const;
    /// The OID of the focused object; empty when none.
    QString FocusedOID() const;
    /// Focuses the first row (among the shown) whose object has oid; when none or oid is
    /// null, the first row with fallbackToFirst, else no row.
    void SelectByOID(const QString &oid, bool fallbackToFirst);
    /// The row under a point of the list area; -1 below the rows.
    int RowAt(const QPoint &viewportPos) const;
    /// The row under the mouse at the last click or double click.
    int RowAtMouse() const { return FMouseRow; }

    /// Appends obj to the list, shows it and makes it the focused, selected row.
    void AddObject(TPerObjAbs *obj);
    /// Removes obj from the list (an owning list frees it).
    void RemoveObject(TPerObjAbs *obj) { RemoveObjects({ obj }); }
    /// Removes the objects that are in the list; an owning list frees them once the rows
    /// are gone.
    void RemoveObjects(const QList<TPerObjAbs *> &objects);

    /// Fires OnItemInsert when editable.
    void DoInsert();
    /// Fires OnItemEdit with the focused object, then sorts again.
    void DoEdit();
    /// Fires OnItemDelete with the focused object when editable.
    void DoDelete();

    std::function<void(TtiVTListView *)> OnItemInsert;
    std::function<void(TtiVTListView *, TPerObjAbs *)> OnItemEdit;
    std::function<void(TtiVTListView *, TPerObjAbs *)> OnItemDelete;
    /// A double click anywhere in the list area (also below the rows).
    std::function<void(TtiVTListView *)> OnDblClick;
    /// Enter on the list. When set, the key ends here: it never presses the dialog's default
    /// button. Unset, Enter goes on to the window.
    std::function<void(TtiVTListView *)> OnEnter;
    /// The row colour (the view manager's banded rows).
    std::function<QColor(TtiVTListView *, int row, const TPerObjAbs *)> OnBeforeItemErase;
    /// The menu of a right click; nullptr: none.
    std::function<QMenu *(TtiVTListView *)> OnGetPopupMenu;

    /// Where every list view takes the background of its sort column from (the settings'
    /// colour of a column with a sort order of its own); none until set.
    static void SetSortColumnColorSource(std::function<QColor()> source);

    /// Widens columns whose caption or shown rows are cut, as far as the list has free width
    /// to the right of its columns (or a filling column holds more than its own text
    /// needs). Runs by itself after the rows or the sort column change and when the list is
    /// shown or resized.
    void FitColumns();

    void SetCheckBoxes(bool value) { FModel->SetCheckable(value); }
    bool IsChecked(const TPerObjAbs *obj) const { return FModel->IsChecked(obj); }
    void SetChecked(const TPerObjAbs *obj, bool checked) { FModel->SetChecked(obj, checked); }
    bool IsMixed(const TPerObjAbs *obj) const { return FModel->IsMixed(obj); }
    void SetMixed(const TPerObjAbs *obj, bool mixed) { FModel->SetMixed(obj, mixed); }
    void SetAllChecked(bool checked);
    QList<TPerObjAbs *> CheckedObjects() const;

Q_SIGNALS:
    void SelectionChanged();
    void FocusChanged();
    void ListChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTreeView *FTree;
    TObjectListModel *FModel;
    int FAutoSizeColumn = -1;
    bool FReadOnly = false;
    bool FTreeReadOnly = false;
    int FUpdateCount = 0;
    bool FRefreshPending = false;
    int FMouseRow = -1;
    bool FFitPending = false;
    /// The header's arrow at the model's sort column, in its order; none without one.
    void showSort();
    void scheduleFit();
};
