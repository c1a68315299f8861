/*
 * Sorts the cost items of a list into four fixed groups, shows them as widget rows and keeps the
 * group sums current. BuildTree makes the model nodes and Rebuild one row per node; node and row
 * then point at each other with raw pointers, so both sides have to be renewed or emptied
 * together. Sums, filter and edit events walk the model and ask the rows only whether they are
 * hidden, expanded or ticked. SetPostenList has to come before Rebuild. Code that writes many rows
 * blocks the widget's signals, since a change in the image column makes the manager sum again.
 */
#include "Gui/Uebersicht/u_PostenManager.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/ItemRows.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Holds the address of the row's node, in column 0.
constexpr int NodeRole = Qt::UserRole + 1;
// the tick of a row while it shows no check box
constexpr int HiddenCheckRole = Qt::UserRole + 2;

// The two arrays run in parallel, and BuildTree assigns the group nodes in the same order. An item
// of category "P" matches index 2 and lands under "Prüfungen".
const char16_t *const GroupTexts[4] = { u"Grundbeträge", u"Praxisstunden", u"Prüfungen", u"Sonstige Kosten" };
const char16_t *const GroupKategorien[4] = { u"G", u"F", u"P", u"K" };

// Reads back the pointer that ShowNode stored. It is valid only as long as the model that made the
// row exists.
TPostenNode *nodeOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<TPostenNode *>(item->data(0, NodeRole).value<void *>()) : nullptr;
}

// A node without a row counts as hidden, so the sums leave it out.
bool isHidden(const TPostenNode *node)
{
    return !node->TreeNode || node->TreeNode->isHidden();
}

} // namespace

// Draws a small sheet with three white lines in the colour of the state. An index outside 0 to 2
// is clamped to the nearest state.
QIcon RechnungStatusIcon(int index)
{
    static const QColor colors[3]
        = { QColor(0x4A, 0x7E, 0xC8), QColor(0xE8, 0xB4, 0x20), QColor(0x3C, 0xA0, 0x3C) };
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colors[std::clamp(index, 0, 2)].darker(140));
    p.setBrush(colors[std::clamp(index, 0, 2)]);
    p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 1.5, 1.5);
    p.setPen(Qt::white);
    for (int y = 5; y <= 11; y += 3)
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    return QIcon(pixmap);
}

// Booked outranks printed: an invoice that is booked but was never printed still gives 2.
int RechnungStatusIndex(bool gebucht, bool gedruckt)
{
    return gebucht ? 2 : gedruckt ? 1 : 0;
}

// --- model ---------------------------------------------------------------------------------

TPostenNode::TPostenNode(TPostenTree *tree, TPostenNode *parent)
    : Tree(tree)
    , Parent(parent)
{
}

TPostenNode::~TPostenNode() = default;

// Takes ownership and overwrites the parent the node was made with, so Parent and the owning list
// agree.
int TPostenNode::AddChild(std::unique_ptr<TPostenNode> node)
{
    if (!node)
        return -1;
    node->Parent = this;
    FChildren.push_back(std::move(node));
    return ChildCount() - 1;
}

int TPostenNode::IndexOfChild(const TPostenNode *node) const
{
    for (int i = 0; i < ChildCount(); ++i)
        if (Children(i) == node)
            return i;
    return -1;
}

// Searches the parent's children one by one, so the position stays right after a deletion without
// being stored.
int TPostenNode::IndexInParent() const
{
    return Parent ? Parent->IndexOfChild(this) : -1;
}

void TPostenNode::ClearChildren()
{
    FChildren.clear();
}

void TPostenNode::DeleteChild(int index)
{
    if (index < 0 || index >= ChildCount())
        return;
    // The node leaves the list before its row is deleted, so whatever reacts to the vanishing row
    // no longer finds it in the model. The local pointer frees the node at the end of the method.
    std::unique_ptr<TPostenNode> child = std::move(FChildren[static_cast<size_t>(index)]);
    FChildren.erase(FChildren.begin() + index);
    child->Parent = nullptr;
    delete child->TreeNode; // takes the row out of the widget
    child->TreeNode = nullptr;
}

TPostenNode *TPostenNode::FindByTreeNode(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    if (TreeNode == item)
        return this;
    for (const auto &child : FChildren)
        if (TPostenNode *found = child->FindByTreeNode(item))
            return found;
    return nullptr;
}

TPostenTree::TPostenTree(TPostenManager *manager)
    : Manager(manager)
    , FRoot(this, nullptr)
{
}

// The returned pointer stays valid when more nodes are added, because the list holds pointers to
// nodes and not the nodes themselves.
TPostenNode *TPostenTree::AddNode(TPostenNode *parent)
{
    TPostenNode *target = parent ? parent : &FRoot;
    const int index = target->AddChild(std::make_unique<TPostenNode>(this, target));
    return target->Children(index);
}

// --- manager -------------------------------------------------------------------------------

TPostenManager::TPostenManager(QTreeWidget *view, QObject *owner)
    : QObject(owner)
    , FTreeView(view)
    , FTree(this)
{
    ShowWholeGlyphRows(view);
    Q_ASSERT_X(view, "TPostenManager", "the tree widget must be given");
    // The group rows get cost items of their own, which carry just the heading. They belong to the
    // manager and not to the tree, so they outlast each Clear and BuildTree.
    for (int i = 0; i < 4; ++i) {
        FHeaders[i] = std::make_unique<TKostenposten>();
        FHeaders[i]->SetBuchtext(QString::fromUtf16(GroupTexts[i]));
    }
    view->setColumnCount(3);
    view->setHeaderLabels({ QString(), u"Grund"_s, u"Betrag"_s });
    view->headerItem()->setTextAlignment(colBetrag, Qt::AlignRight | Qt::AlignVCenter);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(colImage, QHeaderView::Fixed);
    view->header()->setSectionResizeMode(colGrund, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(colBetrag, QHeaderView::ResizeToContents);
    view->header()->resizeSection(colImage, 24);
    view->setRootIsDecorated(true);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(view, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item == FTreeView->currentItem())
            ActivateNode(item);
    });
    // A tick lives in the image column, so a click on a check box arrives here and renews the
    // sums. UpdateGroupTexts blocks the signals while it writes, so it does not call itself again.
    connect(view, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == colImage)
            UpdateGroupTexts();
    });
}

// The widget is not owned and may live on, so its rows must go before the nodes they point to. If
// the widget was destroyed first, the QPointer is null.
TPostenManager::~TPostenManager()
{
    if (FTreeView)
        FTreeView->clear();
}

// Setting the same list again changes nothing on screen; Rebuild is needed to show its new
// content. Clear has to run before the assignment, because it resets FPostenList.
void TPostenManager::SetPostenList(TKostenpostenList *list)
{
    if (list != FPostenList)
        Clear();
    FPostenList = list;
}

void TPostenManager::Clear()
{
    if (FTreeView)
        FTreeView->clear();
    // The rows are gone by now, so none is left pointing at a freed node. The four group pointers
    // must be reset too; addTo takes a null group as "nothing to add to".
    FTree.Clear();
    GrundbetragNode = FahrstundeNode = PruefungNode = SonstigeNode = nullptr;
    FPostenList = nullptr;
}

// Groups are exactly the direct children of the root. The root itself has no parent and is no
// group.
bool TPostenManager::IsGroup(const TPostenNode *node) const
{
    return node && node->Parent == FTree.Root();
}

// Renews the model only, the rows are up to Rebuild. An item whose category is none of the four
// gets no node, so it is neither shown nor summed. Without a list the existing model stays as it
// is.
void TPostenManager::BuildTree()
{
    if (!FPostenList)
        return;
    FTree.Clear();
    TPostenNode *groups[4];
    for (int i = 0; i < 4; ++i) {
        groups[i] = FTree.AddNode(nullptr);
        groups[i]->Posten = FHeaders[i].get();
    }
    GrundbetragNode = groups[0];
    FahrstundeNode = groups[1];
    PruefungNode = groups[2];
    SonstigeNode = groups[3];
    for (int i = 0; i < FPostenList->Count(); ++i) {
        TKostenposten *posten = FPostenList->Items(i);
        for (int g = 0; g < 4; ++g)
            if (posten->Kategorie() == QString::fromUtf16(GroupKategorien[g])) {
                FTree.AddNode(groups[g])->Posten = posten;
                break;
            }
    }
}

// All rows are made anew, so hidden rows come back and a filter has to be applied again
// afterwards.
void TPostenManager::Rebuild()
{
    if (!FTreeView)
        return;
    // Must stand before BuildTree: that call frees the old nodes while the old rows still hold
    // their addresses, and no handler may run in between.
    const QSignalBlocker blocker(FTreeView);
    BuildTree();
    FTreeView->clear();
    TPostenNode *root = FTree.Root();
    for (int g = 0; g < root->ChildCount(); ++g) {
        TPostenNode *group = root->Children(g);
        QTreeWidgetItem *groupItem = ShowNode(group, nullptr);
        for (int i = 0; i < group->ChildCount(); ++i)
            ShowNode(group->Children(i), groupItem);
    }
    FTreeView->expandAll();
    // Only now do all item rows exist, and a node without a row would be missing from its group's
    // sum.
    UpdateGroupTexts();
}

QTreeWidgetItem *TPostenManager::ShowNode(TPostenNode *node, QTreeWidgetItem *parentItem)
{
    auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(FTreeView);
    item->setData(0, NodeRole, QVariant::fromValue(static_cast<void *>(node)));
    // Must be set before DoInitNode, which reaches the row through the node when it sets
    // background and icon.
    node->TreeNode = item;
    item->setTextAlignment(colBetrag, Qt::AlignRight | Qt::AlignVCenter);
    DoInitNode(node, item);
    return item;
}

// Fills a new row. A group gets no amount here, since its items have no rows yet; UpdateGroupTexts
// writes it later.
void TPostenManager::DoInitNode(TPostenNode *node, QTreeWidgetItem *item)
{
    if (!node->Posten)
        return;
    item->setText(colGrund, node->Posten->Buchtext());
    if (IsGroup(node)) {
        QFont bold = item->font(colGrund);
        bold.setBold(true);
        item->setFont(colGrund, bold);
        item->setForeground(colBetrag, QColor(Qt::blue));
    } else {
        item->setText(colBetrag, FormatMoney(node->Posten->Betrag()));
    }
    DoBeforeItemErase(node);
    UpdateImage(node);
}

// Sets the row's background. With bands on, the first item of a group takes BandFarbe1, the second
// BandFarbe2, the third BandFarbe1 again. The position in the model counts, so hidden rows still
// use up a band and two visible neighbours can share a colour.
void TPostenManager::DoBeforeItemErase(TPostenNode *node)
{
    const TOptionsFarbenSettings &farben = *GetOptions().Farben();
    QTreeWidgetItem *item = node->TreeNode;
    QColor color;
    if (IsGroup(node))
        color = ColorToQColor(farben.GroupHeaderColor());
    else if (farben.BandFarbe())
        color = ColorToQColor(node->IndexInParent() % 2 == 0 ? farben.BandFarbe1() : farben.BandFarbe2());
    // Without a valid colour an empty brush restores the widget's own background.
    for (int c = 0; c < 3; ++c)
        item->setBackground(c, color.isValid() ? QBrush(color) : QBrush());
}

// The icon is set even when it is empty, which removes an earlier one once images are off, the
// item has no invoice or the invoice is not found.
void TPostenManager::UpdateImage(TPostenNode *node)
{
    QTreeWidgetItem *item = node->TreeNode;
    if (!item || IsGroup(node))
        return;
    QIcon icon;
    const TKostenposten *posten = node->Posten;
    if (FShowImages && posten && !IsNullOID(posten->RechnungOID()))
        if (const TAusbildung *a = posten->GetAusbildung())
            if (const TRechnung *r = a->FindRechnung(posten->RechnungOID()))
                icon = RechnungStatusIcon(RechnungStatusIndex(r->IsGebucht(), r->IsGedruckt()));
    item->setIcon(colImage, icon);
}

// Takes over changed items without making new rows, so ticks, hidden rows and collapsed groups
// survive, unlike with Rebuild. It does not notice items added to or removed from the list.
void TPostenManager::RefreshTexts()
{
    if (!FTreeView)
        return;
    const QSignalBlocker blocker(FTreeView);
    TPostenNode *root = FTree.Root();
    for (int g = 0; g < root->ChildCount(); ++g)
        for (int i = 0; i < root->Children(g)->ChildCount(); ++i) {
            TPostenNode *node = root->Children(g)->Children(i);
            if (node->TreeNode && node->Posten) {
                node->TreeNode->setText(colGrund, node->Posten->Buchtext());
                node->TreeNode->setText(colBetrag, FormatMoney(node->Posten->Betrag()));
                UpdateImage(node);
            }
        }
    UpdateGroupTexts();
}

// GetGroupSum is virtual, so the checkable manager shows the sum of the ticked items here. The
// parentheses set a group's sum apart from the amounts of its items.
void TPostenManager::UpdateGroupTexts()
{
    if (!FTreeView)
        return;
    const QSignalBlocker blocker(FTreeView);
    TPostenNode *root = FTree.Root();
    for (int g = 0; g < root->ChildCount(); ++g) {
        TPostenNode *group = root->Children(g);
        if (group->TreeNode)
            group->TreeNode->setText(colBetrag, u"("_s + FormatMoney(GetGroupSum(group)) + u')');
    }
}

// With items of 100, 50 and -20, of which the 50 is hidden, the sum is 80. Whether the group is
// collapsed makes no difference here.
CurrencySum TPostenManager::GetGroupSum(const TPostenNode *group) const
{
    CurrencySum sum;
    if (!group)
        return sum;
    for (int i = 0; i < group->ChildCount(); ++i) {
        const TPostenNode *node = group->Children(i);
        if (!isHidden(node) && node->Posten)
            sum += node->Posten->Betrag();
    }
    return sum;
}

// Unlike the group sums, this one leaves out collapsed groups and pays no heed to ticks, so it can
// differ from the total of the group rows. Expanding or collapsing a group changes the result.
CurrencySum TPostenManager::GetVisibleSum() const
{
    CurrencySum sum;
    const TPostenNode *root = FTree.Root();
    for (int g = 0; g < root->ChildCount(); ++g) {
        const TPostenNode *group = root->Children(g);
        if (!group->TreeNode || group->TreeNode->isHidden() || !group->TreeNode->isExpanded())
            continue;
        for (int i = 0; i < group->ChildCount(); ++i) {
            const TPostenNode *node = group->Children(i);
            if (!isHidden(node) && node->Posten)
                sum += node->Posten->Betrag();
        }
    }
    return sum;
}

// Renews every item's icon, with the signals blocked because an icon change also counts as a
// change in the image column.
void TPostenManager::SetShowImages(bool value)
{
    FShowImages = value;
    if (!FTreeView)
        return;
    const QSignalBlocker blocker(FTreeView);
    TPostenNode *root = FTree.Root();
    for (int g = 0; g < root->ChildCount(); ++g)
        for (int i = 0; i < root->Children(g)->ChildCount(); ++i)
            UpdateImage(root->Children(g)->Children(i));
}

// Hides item rows only; a group without a match stays visible with an empty sum. The sums follow
// at the end because they skip hidden rows.
void TPostenManager::FilterByRechnung(const QString &rechnungOID)
{
    const bool all = IsNullOID(rechnungOID);
    TPostenNode *root = FTree.Root();
    for (int g = 0; g < root->ChildCount(); ++g)
        for (int i = 0; i < root->Children(g)->ChildCount(); ++i) {
            TPostenNode *node = root->Children(g)->Children(i);
            if (node->TreeNode)
                node->TreeNode->setHidden(!all && !ShownWithRechnung(node, rechnungOID));
        }
    UpdateGroupTexts();
}

bool TPostenManager::ShownWithRechnung(const TPostenNode *node, const QString &rechnungOID) const
{
    return node->Posten && EqualStr(node->Posten->RechnungOID(), rechnungOID);
}

// Adds to the model and the view but not to the list, so a later Rebuild shows the item only if
// the list holds it too. The new row is visible whatever filter was applied before.
void TPostenManager::addTo(TPostenNode *group, TKostenposten *posten)
{
    if (!posten || !group)
        return;
    TPostenNode *node = FTree.AddNode(group);
    node->Posten = posten;
    if (!FTreeView || !group->TreeNode)
        return;
    {
        // The block ends before the row is made current, so listeners hear of the new selection
        // but not of the filling of the row.
        const QSignalBlocker blocker(FTreeView);
        ShowNode(node, group->TreeNode);
    }
    FTreeView->setCurrentItem(node->TreeNode);
    node->TreeNode->setSelected(true);
    UpdateGroupTexts();
}

void TPostenManager::AddSonstigeKosten(TKostenposten *posten)
{
    addTo(SonstigeNode, posten);
}

void TPostenManager::AddWiederholungsbetrag(TKostenposten *posten)
{
    addTo(GrundbetragNode, posten);
}

// The widget's current row decides, not its selection.
TPostenNode *TPostenManager::FocusedNode() const
{
    if (!FTreeView)
        return nullptr;
    TPostenNode *node = nodeOf(FTreeView->currentItem());
    return node && !IsGroup(node) ? node : nullptr;
}

TKostenposten *TPostenManager::FocusedPosten() const
{
    const TPostenNode *node = FocusedNode();
    return node ? node->Posten : nullptr;
}

bool TPostenManager::IsPostenFocused() const
{
    return FocusedNode() != nullptr;
}

// A base amount without a link to a source cannot be deleted, nor can driving lessons and exams.
bool TPostenManager::CanDeleteFocused() const
{
    const TPostenNode *node = FocusedNode();
    if (!node || !node->Posten)
        return false;
    if (node->Parent == SonstigeNode)
        return true;
    return node->Parent == GrundbetragNode && !IsNullOID(node->Posten->QuellLinkOID());
}

void TPostenManager::ActivateNode(QTreeWidgetItem *item)
{
    TPostenNode *node = nodeOf(item);
    if (!node || IsGroup(node) || !node->Posten)
        return;
    // Points to the chosen event instead of copying it. An event nobody has set is skipped below.
    const std::function<void(TKostenposten *)> *event = nullptr;
    if (node->Parent == GrundbetragNode)
        event = &OnEditGrundbetrag;
    else if (node->Parent == FahrstundeNode)
        event = &OnEditFahrstunde;
    else if (node->Parent == PruefungNode)
        event = &OnEditPruefung;
    else if (node->Parent == SonstigeNode)
        event = &OnEditSonstige;
    // The call comes last, and the node is not read again after it.
    if (event && *event)
        (*event)(node->Posten);
}

// --- checkable variant ---------------------------------------------------------------------

TPostenManagerEx::TPostenManagerEx(QTreeWidget *view, QObject *owner)
    : TPostenManager(view, owner)
{
}

// An item that already belongs to an invoice starts ticked. Groups get no tick state, so IsChecked
// gives false for them.
void TPostenManagerEx::DoInitNode(TPostenNode *node, QTreeWidgetItem *item)
{
    TPostenManager::DoInitNode(node, item);
    if (IsGroup(node) || !node->Posten)
        return;
    applyCheckSupport(item, IsNullOID(node->Posten->RechnungOID()) ? Qt::Unchecked : Qt::Checked);
}

// Keeps the tick in one of two places: the visible check state, or HiddenCheckRole while there is
// no check box. The unused place is emptied so that IsChecked finds a single answer.
void TPostenManagerEx::applyCheckSupport(QTreeWidgetItem *item, Qt::CheckState state)
{
    if (FCheckSupport) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(colImage, HiddenCheckRole, QVariant());
        item->setCheckState(colImage, state);
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // Stored before the visible state is cleared: each change can set off a new sum, and in
        // this order the tick can be read at every moment.
        item->setData(colImage, HiddenCheckRole, int(state));
        item->setData(colImage, Qt::CheckStateRole, QVariant()); // no check box
    }
}

void TPostenManagerEx::SetCheckSupport(bool value)
{
    if (value == FCheckSupport)
        return;
    // All ticks are read first and written back after the switch, because applyCheckSupport
    // chooses the place of the tick by FCheckSupport.
    std::vector<std::pair<QTreeWidgetItem *, Qt::CheckState>> states;
    for (const TPostenNode *node : ItemNodes())
        if (node->TreeNode)
            states.emplace_back(node->TreeNode, IsChecked(node) ? Qt::Checked : Qt::Unchecked);
    FCheckSupport = value;
    for (const auto &[item, state] : states)
        applyCheckSupport(item, state);
}

// The visible state goes first, the hidden one counts only when there is none. A row with neither
// is not ticked.
bool TPostenManagerEx::IsChecked(const TPostenNode *node)
{
    if (!node || !node->TreeNode)
        return false;
    const QVariant shown = node->TreeNode->data(colImage, Qt::CheckStateRole);
    const QVariant state = shown.isValid() ? shown : node->TreeNode->data(colImage, HiddenCheckRole);
    return state.isValid() && state.toInt() == Qt::Checked;
}

// With 100 ticked, 50 not ticked and 30 ticked but hidden, the sum is 100.
CurrencySum TPostenManagerEx::GetGroupSum(const TPostenNode *group) const
{
    CurrencySum sum;
    if (!group)
        return sum;
    for (int i = 0; i < group->ChildCount(); ++i) {
        const TPostenNode *node = group->Children(i);
        if (!isHidden(node) && IsChecked(node) && node->Posten)
            sum += node->Posten->Betrag();
    }
    return sum;
}

// The tick is read only when the filter is applied; unticking a row later does not hide it until
// the next FilterByRechnung.
bool TPostenManagerEx::ShownWithRechnung(const TPostenNode *node, const QString &rechnungOID) const
{
    return IsChecked(node) || TPostenManager::ShownWithRechnung(node, rechnungOID);
}

// Before the first Rebuild the group pointers are null and each adds an empty sum.
CurrencySum TPostenManagerEx::GetCheckedSum() const
{
    return GetGroupSum(GrundbetragNode) + GetGroupSum(FahrstundeNode) + GetGroupSum(PruefungNode)
        + GetGroupSum(SonstigeNode);
}

// Lists the items group by group in model order; before the model is built the result is empty.
std::vector<TPostenNode *> TPostenManagerEx::ItemNodes() const
{
    std::vector<TPostenNode *> nodes;
    for (TPostenNode *group : { GrundbetragNode, FahrstundeNode, PruefungNode, SonstigeNode })
        if (group)
            for (int i = 0; i < group->ChildCount(); ++i)
                nodes.push_back(group->Children(i));
    return nodes;
}
