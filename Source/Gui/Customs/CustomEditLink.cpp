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
        const bool plain
            = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
        const bool moving = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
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
    link->BeginEdit();
    FLink = std::move(link);
    return editor;
}

void TEditLinkDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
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
    FLink->OnFinishEdit = {};
    FLink->CancelEdit();
    // The link owns the editor; it goes with the link once the view is done with it.
    FLink.release()->deleteLater();
}

bool TEditLinkDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (CancelOnExit && event->type() == QEvent::FocusOut && FLink && object == FLink->Editor()) {
        const auto *tree = qobject_cast<QWidget *>(parent());
        const QWidget *now = QApplication::focusWidget();
        const bool inside = QApplication::activePopupWidget() || !now || !tree
            || (now->window() == tree->window() && (now == tree || tree->isAncestorOf(now)));
        if (!inside && now->window() == tree->window()) {
            FLink->CancelEdit();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
