/*
 * Runs in-place editors in an item view. The view calls createEditor, which prepares a link,
 * starts it and keeps it in FLink; the link owns the editor widget. An edit ends through
 * setModelData, EndActiveEdit or the focus leaving the tree, and destroyEditor finally lets go of
 * the link. Ending moves the focus and can thereby set off a second ending, which is why FStopping
 * turns away repeated calls and the delegate compares FLink again after each end.
 */
#include "Gui/Customs/CustomEditLink.h"

#include "Platform/Widgets/Edits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTreeView>

namespace {

// A drop-down list of the editor that is open now.
bool dropDownOpen(QWidget *editor)
{
    // The editor may be a combo box itself or a composite that contains one.
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        combo = editor->findChild<QComboBox *>();
    return combo && combo->view() && combo->view()->isVisible();
}

} // namespace

TCustomEditLink::TCustomEditLink() = default;

TCustomEditLink::~TCustomEditLink()
{
    delete FEditor.data();
}

// Creates the editor inside the view's viewport, still hidden until BeginEdit. A second call
// replaces the earlier editor; false means that CreateEditor supplied none.
bool TCustomEditLink::Prepare(QAbstractItemView *tree, const QModelIndex &node, int column)
{
    FTree = tree;
    FNode = node;
    FColumn = column;
    delete FEditor.data();
    FEditor = CreateEditor();
    if (!FEditor)
        return false;
    FEditor->hide();
    FEditor->setParent(tree->viewport());
    FEditor->installEventFilter(this);
    // In a composite editor a child receives the keys, so the children present now are watched as
    // well; any that PrepareEdit adds later are not.
    for (QWidget *child : FEditor->findChildren<QWidget *>())
        child->installEventFilter(this);
    PrepareEdit();
    return true;
}

bool TCustomEditLink::BeginEdit()
{
    if (!FStopping && FEditor) {
        FEditor->show();
        FEditor->setFocus();
    }
    return !FStopping;
}

// Validates and applies the value, hides the editor and gives the focus back to the tree. False
// means that the edit was already ending or that the value was refused and not applied.
bool TCustomEditLink::EndEdit()
{
    if (FStopping)
        return false;
    FStopping = true;
    auto resume = qScopeGuard([this] { FStopping = false; }); // a failed end leaves the editor open
    bool accept = true;
    ValidateEdit(accept);
    if (accept) {
        bool changed = false;
        ApplyValue(changed);
        if (changed && FTree)
            FTree->update(FNode);
    }
    if (FEditor)
        FEditor->hide();
    if (FTree && FTree->isVisible() && FTree->isEnabled())
        FTree->setFocus();
    // From here FStopping stays true, so the EndEdit and CancelEdit calls that follow while the
    // view closes the editor return at once. Only an exception before this point resets it.
    resume.dismiss();
    return accept;
}

bool TCustomEditLink::CancelEdit()
{
    if (FStopping)
        return false;
    FStopping = true;
    if (FEditor)
        FEditor->hide();
    // Lets the delegate ask the view to close the editor; the value is not applied on this way.
    if (OnFinishEdit)
        OnFinishEdit();
    return true;
}

QRect TCustomEditLink::GetBounds() const
{
    return FEditor ? FEditor->geometry() : QRect();
}

void TCustomEditLink::SetBounds(QRect rect)
{
    if (!FEditor)
        return;
    // In a tree view the right edge follows the header section. A section at 120 with a width of
    // 80 ends at 199, because QRect counts its right edge as inside.
    if (auto *view = qobject_cast<QTreeView *>(FTree.data()); view && FColumn >= 0) {
        const QHeaderView *header = view->header();
        rect.setRight(header->sectionViewportPosition(FColumn) + header->sectionSize(FColumn) - 1);
    }
    FEditor->setGeometry(rect);
}

void TCustomEditLink::ProcessMessage(QEvent *event)
{
    if (FEditor)
        QApplication::sendEvent(FEditor, event);
}

bool TCustomEditLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FTree && FEditor) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is left out of the mask, so arrow keys on the keypad count as plain too.
        const bool plain
            = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        const bool moving = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // While a drop-down list is open, the arrows belong to it. Otherwise the key is posted and
        // not sent, so this handler has returned before the tree moves and the editor closes;
        // returning true keeps the editor from using the key as well.
        if (plain && moving && !dropDownOpen(FEditor)) {
            // The tree moves to the next row, which ends the edit.
            QCoreApplication::postEvent(FTree, new QKeyEvent(QEvent::KeyPress, key->key(), Qt::NoModifier));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- delegate ---------------------------------------------------------------------------------

QWidget *TEditLinkDelegate::createEditor(
    QWidget *, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The delegate's parent must be the view it serves; with any other parent no editor is
    // created.
    auto *tree = qobject_cast<QAbstractItemView *>(parent());
    if (!OnCreateEditLink || !tree)
        return nullptr;
    std::unique_ptr<TCustomEditLink> link = OnCreateEditLink(tree, index);
    if (!link || !link->Prepare(tree, index, index.column()))
        return nullptr;
    QWidget *editor = link->Editor();
    link->OnFinishEdit = [this, editor] {
        Q_EMIT const_cast<TEditLinkDelegate *>(this)->closeEditor(
            editor, QAbstractItemDelegate::RevertModelCache);
    };
    auto *self = const_cast<TEditLinkDelegate *>(this);
    // The link is the context object, so the connection ends with it. Focus changes count only
    // while this link is the current one and not already ending; those caused by BeginEdit below
    // come before FLink holds the link and are ignored.
    connect(qApp, &QApplication::focusChanged, link.get(), [self, l = link.get()](QWidget *, QWidget *now) {
        if (self->FLink.get() == l && !l->Stopping() && self->leavesTree(now))
            self->leaveTree(l, now);
    });
    link->BeginEdit();
    FLink = std::move(link);
    return editor;
}

void TEditLinkDelegate::EndActiveEdit()
{
    TCustomEditLink *link = FLink.get();
    if (!link)
        return;
    // Fetched before ending, because the link may be gone afterwards.
    QWidget *editor = link->Editor();
    link->EndEdit();
    // Ending the edit moves the focus to the tree, which may have closed the editor already.
    if (editor && FLink.get() == link)
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TEditLinkDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
    // The view may still name an editor that the current link does not own; such a call must not
    // end the running edit.
    if (FLink && FLink->Editor() == editor)
        FLink->EndEdit();
}

void TEditLinkDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (FLink && FLink->Editor() == editor)
        FLink->SetBounds(option.rect);
    else
        editor->setGeometry(option.rect);
}

void TEditLinkDelegate::destroyEditor(QWidget *editor, const QModelIndex &) const
{
    if (!FLink || FLink->Editor() != editor) {
        editor->deleteLater();
        return;
    }
    // The view is already closing the editor, so the callback is removed first; otherwise
    // CancelEdit would emit closeEditor once more.
    FLink->OnFinishEdit = {};
    FLink->CancelEdit();
    // The link owns the editor; it goes with the link once the view is done with it.
    FLink.release()->deleteLater();
}

bool TEditLinkDelegate::leavesTree(const QWidget *now) const
{
    const auto *tree = qobject_cast<const QWidget *>(parent());
    // These cases do not count as leaving: no widget has the focus, a popup such as a drop-down
    // list is open, or the focus is in the editor, in another window or still within the tree.
    const QWidget *editor = FLink ? FLink->Editor() : nullptr;
    if (!editor || !tree || !now || QApplication::activePopupWidget())
        return false;
    if (now == editor || editor->isAncestorOf(now) || now->window() != tree->window())
        return false;
    return now != tree && !tree->isAncestorOf(now);
}

void TEditLinkDelegate::leaveTree(TCustomEditLink *link, QWidget *now)
{
    QWidget *editor = link->Editor();
    if (CancelOnExit) {
        link->CancelEdit(); // closes the editor
        return;
    }
    // Ending the edit runs validation and may destroy the widget the user went to, hence the
    // guarded pointer.
    const QPointer<QWidget> target(now);
    if (!link->EndEdit())
        return;
    if (FLink.get() == link && editor)
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (target)
        target->setFocus(); // ending gave the tree the focus
}

bool TEditLinkDelegate::eventFilter(QObject *object, QEvent *event)
{
    // an editor that takes the focus itself; composite editors are watched through the
    // application's focus changes (createEditor)
    if (event->type() == QEvent::FocusOut && FLink && object == FLink->Editor()
        && leavesTree(QApplication::focusWidget())) {
        leaveTree(FLink.get(), QApplication::focusWidget());
        // Consumed, because the base class would answer the lost focus by committing and closing
        // the editor itself.
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
