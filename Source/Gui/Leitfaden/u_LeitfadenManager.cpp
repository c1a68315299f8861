/*
 * Keeps a guide's layout as a tree: LoadLayout turns stored bytes into items, SaveLayout turns
 * items back into bytes. Column 0 holds the name; OID, node type and remark travel in data roles.
 * The designer's manager changes the items and sets FModified, while the progress manager pairs
 * each point with a mark and records in its object state what has to be written. Marks refer to
 * points by OID. The progress view brackets its own changes with BeginUpdate and EndUpdate, so
 * that itemChanged answers only to the user's clicks.
 */
#include "Gui/Leitfaden/u_LeitfadenManager.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_LeitfadenLayout.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

const QString NeueStufe = u"<neue Ausbildungsstufe>"_s;

QTreeWidgetItem *newItem(const TLeitfadenLayoutNode &node)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, node.Name);
    item->setData(0, TCustomLeitfadenManager::RoleOID, node.OID);
    item->setData(0, TCustomLeitfadenManager::RoleKnotentyp, node.Knotentyp);
    item->setData(0, TCustomLeitfadenManager::RoleBemerkung, node.Bemerkung);
    return item;
}

// Works down recursively, so a stage carries its points. The states come from the child count, not
// from what is open on screen: a stage with three points gets visible, has-children and expanded
// even if collapsed, a point without children only visible.
TLeitfadenLayoutNode nodeOf(const QTreeWidgetItem *item)
{
    TLeitfadenLayoutNode node;
    node.OID = item->data(0, TCustomLeitfadenManager::RoleOID).toString();
    node.Knotentyp = item->data(0, TCustomLeitfadenManager::RoleKnotentyp).toInt();
    node.Name = item->text(0);
    node.Bemerkung = item->data(0, TCustomLeitfadenManager::RoleBemerkung).toString();
    node.States = TLeitfadenLayoutNode::StateVisible;
    if (item->childCount() > 0)
        node.States |= TLeitfadenLayoutNode::StateHasChildren | TLeitfadenLayoutNode::StateExpanded;
    for (int i = 0; i < item->childCount(); ++i)
        node.Children << nodeOf(item->child(i));
    return node;
}

// Borrows a temporary object just to draw a fresh OID, by which done marks later find their point.
QString newNodeOID()
{
    TPerObjAbs node;
    node.OID().GetNextValue();
    return node.OID().AsString();
}

} // namespace

// --- the base ------------------------------------------------------------------------------

TCustomLeitfadenManager::TCustomLeitfadenManager(QTreeWidget *tree)
    : QObject(tree)
    , FTree(tree)
{
    ShowWholeGlyphRows(tree);
}

// The position decides, not the stored node type: a top-level item is a stage. Null gives false.
bool TCustomLeitfadenManager::IsStufe(const QTreeWidgetItem *item)
{
    return item && !item->parent();
}

// An empty layout returns at once and leaves the tree and the modified mark as they were.
void TCustomLeitfadenManager::LoadLayout(const QByteArray &layout)
{
    if (layout.isEmpty())
        return;
    BeginUpdate();
    FTree->clear();
    const auto add = [](const auto &self, const TLeitfadenLayoutNode &node) -> QTreeWidgetItem * {
        QTreeWidgetItem *item = newItem(node);
        for (const TLeitfadenLayoutNode &child : node.Children)
            item->addChild(self(self, child));
        return item;
    };
    try {
        for (const TLeitfadenLayoutNode &node : TLeitfadenLayout::Read(layout))
            FTree->addTopLevelItem(add(add, node));
    } catch (...) {
        // The old tree is gone by now, so a failed read leaves an empty one; the update bracket is
        // closed before the exception goes on.
        FTree->clear();
        EndUpdate();
        throw;
    }
    QTreeWidgetItemIterator it(FTree);
    for (; *it; ++it)
        ShowNode(*it);
    FTree->expandAll();
    PaintRows();
    FModified = false;
    EndUpdate();
}

QByteArray TCustomLeitfadenManager::SaveLayout()
{
    QList<TLeitfadenLayoutNode> nodes;
    for (int i = 0; i < FTree->topLevelItemCount(); ++i)
        nodes << nodeOf(FTree->topLevelItem(i));
    FModified = false;
    return TLeitfadenLayout::Write(nodes, WritesCaptions());
}

// Bands restart in each stage: its points 0 and 2 get the first colour, point 1 the second. An
// insert, move or delete shifts these positions, so each of them repaints. With bands off, the
// colour stays invalid and an empty brush removes an earlier band.
void TCustomLeitfadenManager::PaintRows()
{
    const TOptionsFarbenSettings &farben = *GetOptions().Farben();
    QTreeWidgetItemIterator it(FTree);
    for (; *it; ++it) {
        QTreeWidgetItem *item = *it;
        QColor color;
        if (IsStufe(item))
            color = ColorToQColor(farben.GroupHeaderColor());
        else if (farben.BandFarbe())
            color = ColorToQColor(
                item->parent()->indexOfChild(item) % 2 == 0 ? farben.BandFarbe1() : farben.BandFarbe2());
        for (int c = 0; c < FTree->columnCount(); ++c)
            item->setBackground(c, color.isValid() ? QBrush(color) : QBrush());
    }
}

// --- the designer ------------------------------------------------------------------------

TLeitfadenVorlageManager::TLeitfadenVorlageManager(QTreeWidget *tree)
    : TCustomLeitfadenManager(tree)
{
}

void TLeitfadenVorlageManager::ShowNode(QTreeWidgetItem *item)
{
    item->setText(1, item->data(0, RoleBemerkung).toString());
}

// The row is made only after the dialog is confirmed, so cancelling leaves no trace. The index
// counts only under a parent; a stage goes to the end whatever is passed. The type is 0 for a
// stage and 1 for a point, which LoadProgress tests.
void TLeitfadenVorlageManager::add(int knotentyp, QTreeWidgetItem *parent, int index)
{
    TLeitfadenNode node;
    node.SetName(NeueStufe);
    if (!OnEditNode || !OnEditNode(node, false))
        return;
    TLeitfadenLayoutNode values;
    values.OID = newNodeOID();
    values.Knotentyp = knotentyp;
    values.Name = node.Name();
    values.Bemerkung = node.Bemerkung();
    QTreeWidgetItem *item = newItem(values);
    ShowNode(item);
    if (parent) {
        parent->insertChild(index, item);
        parent->setExpanded(true);
    } else {
        FTree->addTopLevelItem(item);
    }
    FTree->clearSelection();
    FTree->setCurrentItem(item);
    item->setSelected(true);
    PaintRows();
    FModified = true;
}

void TLeitfadenVorlageManager::AddStufe()
{
    add(0, nullptr, 0);
}

// On a stage the new point goes to its end, on a point right behind it: with the point at index 1
// focused, it is inserted at index 2.
void TLeitfadenVorlageManager::AddPunkt()
{
    QTreeWidgetItem *focused = FTree->currentItem();
    if (!focused)
        return;
    if (IsStufe(focused))
        add(1, focused, focused->childCount());
    else
        add(1, focused->parent(), focused->parent()->indexOfChild(focused) + 1);
}

// Edits a temporary node, so a cancelled dialog changes nothing. The item keeps its OID, and with
// it the done marks of a renamed point. When read-only, the dialog just shows the values.
void TLeitfadenVorlageManager::EditItem()
{
    QTreeWidgetItem *item = FTree->currentItem();
    if (!item || !OnEditNode)
        return;
    TLeitfadenNode node;
    node.SetName(item->text(0));
    node.SetBemerkung(item->data(0, RoleBemerkung).toString());
    if (!OnEditNode(node, FReadOnly) || FReadOnly)
        return;
    const bool changed
        = node.Name() != item->text(0) || node.Bemerkung() != item->data(0, RoleBemerkung).toString();
    item->setText(0, node.Name());
    item->setData(0, RoleBemerkung, node.Bemerkung());
    ShowNode(item);
    MarkModified(changed);
}

void TLeitfadenVorlageManager::DeleteItem()
{
    QTreeWidgetItem *item = FTree->currentItem();
    if (!item
        || ShowMessageDlg(
               u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s, mtConfirmation, mbYes | mbNo, mrNo)
            != mrYes)
        return;
    // Deleting an item takes it out of the tree with its children, so a stage goes with all its
    // points.
    delete item;
    PaintRows();
    FModified = true;
}

// The index is not checked here, so CanMoveUp or CanMoveDown must have agreed first. Taking the
// item out needs no correction of the target: from index 1 of 3 with delta 1, two items remain and
// inserting at 2 puts it last.
void TLeitfadenVorlageManager::move(int delta)
{
    QTreeWidgetItem *item = FTree->currentItem();
    if (!item)
        return;
    QTreeWidgetItem *parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : FTree->indexOfTopLevelItem(item);
    // Qt forgets the expanded state of an item taken out, and the current row moves on, so both
    // are restored below.
    const bool expanded = item->isExpanded();
    if (parent) {
        parent->takeChild(index);
        parent->insertChild(index + delta, item);
    } else {
        FTree->takeTopLevelItem(index);
        FTree->insertTopLevelItem(index + delta, item);
    }
    item->setExpanded(expanded);
    FTree->setCurrentItem(item);
    PaintRows();
    FModified = true;
}

bool TLeitfadenVorlageManager::CanMoveUp() const
{
    const QTreeWidgetItem *item = FTree->currentItem();
    if (!item)
        return false;
    return (item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                           : FTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)))
        > 0;
}

bool TLeitfadenVorlageManager::CanMoveDown() const
{
    const QTreeWidgetItem *item = FTree->currentItem();
    if (!item)
        return false;
    const int count = item->parent() ? item->parent()->childCount() : FTree->topLevelItemCount();
    const int index = item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                                     : FTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
    return index + 1 < count;
}

void TLeitfadenVorlageManager::MoveUp()
{
    if (CanMoveUp())
        move(-1);
}

void TLeitfadenVorlageManager::MoveDown()
{
    if (CanMoveDown())
        move(1);
}

// --- the progress view -------------------------------------------------------------------

TLeitfadenErledigtManager::TLeitfadenErledigtManager(QTreeWidget *tree)
    : TCustomLeitfadenManager(tree)
    , FPunktList(std::make_unique<TLeitfadenPunktList>())
{
    connect(tree, &QTreeWidget::itemChanged, this, &TLeitfadenErledigtManager::itemChanged);
}

TLeitfadenErledigtManager::~TLeitfadenErledigtManager() = default;

void TLeitfadenErledigtManager::ClearProgress()
{
    BeginUpdate();
    // Maps items to marks and must not outlive either, so it is emptied before the tree and the
    // list.
    FPunkte.clear();
    FTree->clear();
    FPunktList->Clear();
    FPunktList->SetObjectState(posEmpty);
    EndUpdate();
}

// Pairs each point of the layout with its stored mark, or with a placeholder where there is none.
// Without a guide or training it returns before clearing, so what is shown stays.
void TLeitfadenErledigtManager::LoadProgress(TLeitfaden *leitfaden, const QString &ausbildungOID)
{
    if (!leitfaden || IsNullOID(ausbildungOID))
        return;
    ClearProgress();
    FPunktList->LeitfadenOID = leitfaden->OIDAsString();
    FPunktList->AusbildungOID = ausbildungOID;
    FPunktList->BeginPunktIndex();
    FPunktList->Read();
    BeginUpdate();
    LoadLayout(leitfaden->LayoutSourceBytes());
    QTreeWidgetItemIterator it(FTree);
    for (; *it; ++it) {
        QTreeWidgetItem *item = *it;
        // a read-only view shows the marks without letting them change; which cells of a
        // writable one take an editor, the dialog's cell editors decide
        item->setFlags(FReadOnly
                ? (item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEditable))
                : (item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate | Qt::ItemIsEditable));
        // The walk reaches a stage before its points, so a reset handed down by auto-tristate
        // cannot clear a point already checked.
        item->setCheckState(0, Qt::Unchecked);
        if (item->data(0, RoleKnotentyp).toInt() != 1)
            continue;
        const QString oid = item->data(0, RoleOID).toString();
        TLeitfadenPunkt *punkt = FPunktList->FindPunkt(oid);
        if (punkt) {
            item->setCheckState(0, Qt::Checked);
        } else {
            // a placeholder: stored only once the point is checked
            punkt = new TLeitfadenPunkt;
            punkt->OID().GetNextValue();
            punkt->SetLeitfadenOID(FPunktList->LeitfadenOID);
            punkt->SetAusbildungOID(ausbildungOID);
            punkt->SetLeitfadenPunktOID(oid);
            // Comes last, after the setters, so that HasChanges does not count the placeholder.
            punkt->SetObjectState(posClean);
            FPunktList->Add(punkt);
        }
        punkt->SetName(item->text(0));
        FPunkte.insert(item, punkt);
        ShowPunkt(item);
    }
    UpdateStufenChecks();
    EndUpdate();
    FPunktList->EndPunktIndex();
}

// Of 4 points, 0 checked gives unchecked, 1 to 3 partially checked, 4 checked. A stage without
// points keeps its state.
void TLeitfadenErledigtManager::UpdateStufenChecks()
{
    BeginUpdate();
    for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *stufe = FTree->topLevelItem(i);
        int checked = 0;
        for (int c = 0; c < stufe->childCount(); ++c)
            checked += stufe->child(c)->checkState(0) == Qt::Checked ? 1 : 0;
        if (stufe->childCount() == 0)
            continue;
        stufe->setCheckState(0,
            checked == 0                         ? Qt::Unchecked
                : checked == stufe->childCount() ? Qt::Checked
                                                 : Qt::PartiallyChecked);
    }
    EndUpdate();
}

// An unchecked row shows neither date nor instructor. A date of 0 is no date and stays blank; a
// checked point with a date but no instructor shows "---".
void TLeitfadenErledigtManager::ShowPunkt(QTreeWidgetItem *item)
{
    const TLeitfadenPunkt *punkt = Punkt(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    BeginUpdate();
    const bool hasDate = punkt && checked && punkt->Datum() != 0;
    item->setText(1, hasDate ? DateToDisplayStr(punkt->Datum()) : QString());
    QString fahrlehrer;
    if (punkt && checked) {
        fahrlehrer = punkt->GetFahrlehrerCaption();
        if (IsNullOID(punkt->FahrlehrerOID()) && punkt->Datum() != 0)
            fahrlehrer = u"---"_s;
    }
    item->setText(2, fahrlehrer);
    EndUpdate();
}

// Untouched placeholders and stored marks are posClean and do not count.
bool TLeitfadenErledigtManager::HasChanges() const
{
    for (int i = 0; i < FPunktList->Count(); ++i) {
        const TPerObjectState s = FPunktList->Items(i)->ObjectState();
        if (s == posCreate || s == posUpdate || s == posDelete)
            return true;
    }
    return false;
}

// A stage has no mark of its own: auto-tristate passes its click on to its points, and each
// changed point arrives here by itself. The stage's box is then worked out again from them.
void TLeitfadenErledigtManager::itemChanged(QTreeWidgetItem *item, int column)
{
    if (column != 0 || IsUpdating())
        return;
    if (Punkt(item))
        punktChecked(item, item->checkState(0) == Qt::Checked);
    UpdateStufenChecks();
}

// A placeholder goes from clean to create when checked and back to clean when unchecked, so
// nothing is written. A stored mark goes from clean to delete when unchecked and to update when
// checked again, since its values may differ by then.
void TLeitfadenErledigtManager::punktChecked(QTreeWidgetItem *item, bool checked)
{
    TLeitfadenPunkt *punkt = Punkt(item);
    if (checked) {
        // a clean mark that was not checked is a placeholder, or its row was deleted
        if (punkt->ObjectState() == posClean || punkt->ObjectState() == posDeleted)
            punkt->SetObjectState(posCreate);
        else if (punkt->ObjectState() == posDelete)
            punkt->SetObjectState(posUpdate);
    } else {
        if (punkt->ObjectState() == posCreate)
            punkt->SetObjectState(posClean);
        else
            punkt->SetObjectState(posDelete);
    }
    // The state is set before the handler runs, so the handler sees it, and the row is shown
    // afterwards, so values the handler puts into the mark appear.
    if (OnPunktChanged)
        OnPunktChanged(item);
    ShowPunkt(item);
}
