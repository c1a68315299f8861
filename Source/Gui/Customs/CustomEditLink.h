#pragma once
// In-place editors in cells of tree and list views. A descendant of TCustomEditLink makes
// the editor control, loads the row's value into it, and writes the value back; the base
// places the editor into the cell, ends or cancels the edit once, and lets Enter, Up and
// Down go to the tree so that it ends the edit or moves to the next row.
//
// A view gets its links through TEditLinkDelegate:
//
//     auto *delegate = new TEditLinkDelegate(tree);
//     delegate->OnCreateEditLink = [](QAbstractItemView *, const QModelIndex &index) {
//         return std::make_unique<TDatumEditLink>();
//     };
//     tree->setItemDelegateForColumn(2, delegate);
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QAbstractItemView;

class TCustomEditLink : public QObject
{
    Q_OBJECT
public:
    TCustomEditLink();
    /// Frees the editor.
    ~TCustomEditLink() override;

    // The virtual operations, in their order.
    /// The editor control, or nullptr (then the tree does not edit).
    virtual QWidget *CreateEditor() = 0;
    virtual void ValidateEdit(bool &accept) { }
    /// Writes the editor's value into the row's object; changed when it changed something.
    virtual void ApplyValue(bool &changed) { }
    /// Puts the row's current value into the editor.
    virtual void PrepareEdit() { }
    /// Shows the editor and gives it the focus; false while stopping.
    virtual bool BeginEdit();
    /// Once: validates, applies, hides the editor and gives the tree the focus; the
    /// validation's result. An exception leaves the link able to end again.
    virtual bool EndEdit();
    /// Once: hides the editor and lets the tree finish editing.
    virtual bool CancelEdit();
    /// Stores tree, node and column, makes the editor (freeing a previous one) and places
    /// it, hidden, into the tree; false when no editor was made.
    virtual bool Prepare(QAbstractItemView *tree, const QModelIndex &node, int column);

    QRect GetBounds() const;
    /// The editor gets rect, its right edge moved to the column's right edge.
    void SetBounds(QRect rect);
    /// Hands event to the editor.
    void ProcessMessage(QEvent *event);

    QWidget *Editor() const { return FEditor; }
    QAbstractItemView *Tree() const { return FTree; }
    QModelIndex Node() const { return FNode; }
    int Column() const { return FColumn; }
    bool Stopping() const { return FStopping; }
    bool IsUpdating() const { return FUpdateCount > 0; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }
    /// How the tree is told that editing ended without a commit (set by the delegate).
    std::function<void()> OnFinishEdit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FEditor;
    QPointer<QAbstractItemView> FTree;
    QPersistentModelIndex FNode;
    int FColumn = -1;
    bool FStopping = false;
    int FUpdateCount = 0;
};

/// The item delegate that asks for an edit link per edit.
class TEditLinkDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<std::unique_ptr<TCustomEditLink>(QAbstractItemView *tree, const QModelIndex &index)>
        OnCreateEditLink;
    /// The link of the edit in progress; nullptr when none.
    TCustomEditLink *ActiveLink() const { return FLink.get(); }
    /// Ends the edit in progress with its value (the link validates and applies it) and closes
    /// its editor; nothing without one.
    void EndActiveEdit();
    /// The focus moving from the editor out of the tree (not into the editor's drop-down
    /// list or another window) cancels the edit; otherwise leaving ends it with the value.
    /// Either way the focus stays where the user put it.
    bool CancelOnExit = false;

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override { }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    /// now, the new focus, lies outside the tree and the open editor, in the tree's window.
    bool leavesTree(const QWidget *now) const;
    void leaveTree(TCustomEditLink *link, QWidget *now);

    mutable std::unique_ptr<TCustomEditLink> FLink;
};
