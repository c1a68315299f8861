#pragma once
// The cost items of one training as a two-level tree: four group rows ("Grundbeträge",
// "Praxisstunden", "Prüfungen", "Sonstige Kosten") with their items, the amount of each item
// and the sum of each group. The manager keeps its own model (TPostenTree of TPostenNode)
// and fills the tree widget from it; the widget never owns data. TPostenManagerEx gives every
// item a check box and sums only the ticked items (the invoice dialog).
#include "Platform/Rtl/Currency.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

class TKostenposten;
class TKostenpostenList;
class TPostenManager;
class TPostenTree;

/// The icons of the invoice states: 0 open, 1 printed, 2 booked.
QIcon RechnungStatusIcon(int index);
/// 2 booked (or ignored), 1 printed, 0 open.
int RechnungStatusIndex(bool gebucht, bool gedruckt);

class TPostenNode
{
public:
    TPostenNode(TPostenTree *tree, TPostenNode *parent);
    ~TPostenNode();
    TPostenNode(const TPostenNode &) = delete;
    TPostenNode &operator=(const TPostenNode &) = delete;

    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TPostenNode *Children(int index) const { return FChildren.at(static_cast<size_t>(index)).get(); }
    /// Appends node (its parent becomes this node) and returns its index; -1 for nullptr.
    int AddChild(std::unique_ptr<TPostenNode> node);
    int IndexOfChild(const TPostenNode *node) const;
    /// -1 without parent.
    int IndexInParent() const;
    void ClearChildren();
    /// Removes and frees the child; its row leaves the tree widget.
    void DeleteChild(int index);
    /// Depth first, this node first: the node shown by item; nullptr when none.
    TPostenNode *FindByTreeNode(const QTreeWidgetItem *item);

    TPostenTree *Tree = nullptr;
    TPostenNode *Parent = nullptr;
    /// The row that shows the node; nullptr until the tree widget shows it.
    QTreeWidgetItem *TreeNode = nullptr;
    /// The item of the row, not owned.
    TKostenposten *Posten = nullptr;

private:
    std::vector<std::unique_ptr<TPostenNode>> FChildren;
};

class TPostenTree
{
public:
    explicit TPostenTree(TPostenManager *manager);
    /// A new node appended to parent, or to the root for nullptr.
    TPostenNode *AddNode(TPostenNode *parent);
    void Clear() { FRoot.ClearChildren(); }
    TPostenNode *Root() { return &FRoot; }
    const TPostenNode *Root() const { return &FRoot; }

    TPostenManager *Manager;

private:
    TPostenNode FRoot;
};

class TPostenManager : public QObject
{
    Q_OBJECT
public:
    /// The columns of the tree widget: image, "Grund", "Betrag".
    enum { colImage, colGrund, colBetrag };

    /// Sets up the widget's columns; view must not be nullptr.
    explicit TPostenManager(QTreeWidget *view, QObject *owner = nullptr);
    ~TPostenManager() override;

    /// A different list clears the view and the model first; nullptr empties the manager.
    void SetPostenList(TKostenpostenList *list);
    TKostenpostenList *PostenList() const { return FPostenList; }
    /// Builds the model from the list (in its order) and shows it, all groups expanded.
    void Rebuild();
    /// Clears the view and the model and forgets the list.
    void Clear();

    /// The sum of the group's items that are not hidden. Sums are true totals, also beyond
    /// the money range, so that an account whose items add up beyond it still shows.
    virtual CurrencySum GetGroupSum(const TPostenNode *group) const;
    /// The sum of every item row the widget shows (not hidden, not in a collapsed group).
    CurrencySum GetVisibleSum() const;
    /// Shows the invoice state of each item in the image column.
    void SetShowImages(bool value);
    /// A null OID shows every row; otherwise only the rows ShownWithRechnung keeps.
    void FilterByRechnung(const QString &rechnungOID);
    /// Appends a row for posten to its group, focused and selected; nothing for nullptr.
    void AddSonstigeKosten(TKostenposten *posten);
    void AddWiederholungsbetrag(TKostenposten *posten);
    /// An item of "Sonstige Kosten", or of "Grundbeträge" tied to an exam (a repeat amount).
    bool CanDeleteFocused() const;
    /// A row is focused and it is an item, not a group.
    bool IsPostenFocused() const;
    /// The focused item row's node; nullptr for none or a group row.
    TPostenNode *FocusedNode() const;
    TKostenposten *FocusedPosten() const;
    /// Calls the edit event of the item's group; group rows do nothing.
    void ActivateNode(QTreeWidgetItem *item);
    /// Writes the group sums anew (after items were hidden, ticked or changed).
    void UpdateGroupTexts();
    /// Writes the texts of every row anew.
    void RefreshTexts();

    QTreeWidget *TreeView() const { return FTreeView; }
    TPostenTree &Tree() { return FTree; }
    TPostenNode *GrundbetragNode = nullptr;
    TPostenNode *FahrstundeNode = nullptr;
    TPostenNode *PruefungNode = nullptr;
    TPostenNode *SonstigeNode = nullptr;

    std::function<void(TKostenposten *)> OnEditGrundbetrag;
    std::function<void(TKostenposten *)> OnEditFahrstunde;
    std::function<void(TKostenposten *)> OnEditPruefung;
    std::function<void(TKostenposten *)> OnEditSonstige;

protected:
    void BuildTree();
    /// Makes the row of node under parentItem (nullptr: top level).
    QTreeWidgetItem *ShowNode(TPostenNode *node, QTreeWidgetItem *parentItem);
    virtual void DoInitNode(TPostenNode *node, QTreeWidgetItem *item);
    /// Whether the filter on the invoice rechnungOID shows the item row node: its item is on it.
    virtual bool ShownWithRechnung(const TPostenNode *node, const QString &rechnungOID) const;
    void DoBeforeItemErase(TPostenNode *node);
    void UpdateImage(TPostenNode *node);
    bool IsGroup(const TPostenNode *node) const;

private:
    void addTo(TPostenNode *group, TKostenposten *posten);

    QPointer<QTreeWidget> FTreeView;
    TKostenpostenList *FPostenList = nullptr;
    TPostenTree FTree;
    std::unique_ptr<TKostenposten> FHeaders[4];
    bool FShowImages = false;
};

class TPostenManagerEx : public TPostenManager
{
    Q_OBJECT
public:
    explicit TPostenManagerEx(QTreeWidget *view, QObject *owner = nullptr);
    /// Only the ticked items that are not hidden.
    CurrencySum GetGroupSum(const TPostenNode *group) const override;
    /// The ticked sum of the four groups.
    CurrencySum GetCheckedSum() const;
    /// Every item row, hidden ones too.
    std::vector<TPostenNode *> ItemNodes() const;
    /// Ticked, also while the row shows no check box.
    static bool IsChecked(const TPostenNode *node);
    /// Without check support the rows show no check box and cannot be ticked; they keep
    /// their ticks for the sums and get them back with the support.
    void SetCheckSupport(bool value);
    bool CheckSupport() const { return FCheckSupport; }

protected:
    void DoInitNode(TPostenNode *node, QTreeWidgetItem *item) override;
    /// A ticked row stays too: what is ticked for the invoice stays seen and counted.
    bool ShownWithRechnung(const TPostenNode *node, const QString &rechnungOID) const override;

private:
    void applyCheckSupport(QTreeWidgetItem *item, Qt::CheckState state);

    bool FCheckSupport = true;
};
