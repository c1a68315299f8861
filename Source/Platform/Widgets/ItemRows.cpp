/*
 * Wraps an item delegate and changes only the row height, so that accents and descenders are not
 * cut off. ShowWholeGlyphRows puts the wrapper around the view's present delegate; painting,
 * editing and events are passed on to that one, and its signals are passed back to the view. The
 * wrapped delegate is held by a QPointer, so each call checks whether it still exists.
 */
#include "Platform/Widgets/ItemRows.h"

#include <QAbstractItemView>
#include <QFont>
#include <QFontMetrics>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Capitals with marks above them and letters that reach below the line: the glyphs that
// leave the box of ascent and descent.
constexpr auto MarkedGlyphs = u"ÄÖÜÅÂÊÎÔÛÁÉÍÓÚÀÈÌÒÙČŠŽŁÑÇgjpqyß";

// What a row needs beyond the font's height: the delegates centre the text, so the overhang
// counts on both sides.
int extraHeight(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QRect glyphs = metrics.tightBoundingRect(QString::fromUtf16(MarkedGlyphs));
    // With an ascent of 12, a descent of 3 and a glyph box from y = -15 with height 19, above is 3
    // and below is 1. The result is 2 * 3 = 6; without any overhang it is LeastRowExtra.
    const int above = -glyphs.y() - metrics.ascent(); // y is negative above the base line
    const int below = glyphs.y() + glyphs.height() - metrics.descent();
    return std::max(LeastRowExtra, 2 * std::max({ above, below, 0 }));
}

} // namespace

TWholeGlyphRows::TWholeGlyphRows(QAbstractItemDelegate *inner, QObject *parent)
    : QAbstractItemDelegate(parent)
    , FInner(inner)
{
    if (!inner)
        return;
    // The view listens only to the delegate set on it, so the inner one's signals must be repeated
    // for edits to be stored and editors closed.
    connect(inner, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
    connect(inner, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
    connect(inner, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
}

void TWholeGlyphRows::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (FInner)
        FInner->paint(painter, option, index);
}

QSize TWholeGlyphRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = FInner ? FInner->sizeHint(option, index) : QSize();
    // Measuring is repeated only when the font differs from the last one, as views ask for the
    // size of many rows in turn.
    if (const QString key = option.font.key(); FFontKey != key) {
        FFontKey = key;
        FExtra = extraHeight(option.font);
    }
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + FExtra));
    return size;
}

bool TWholeGlyphRows::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return FInner && FInner->editorEvent(event, model, option, index);
}

bool TWholeGlyphRows::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return FInner && FInner->helpEvent(event, view, option, index);
}

QWidget *TWholeGlyphRows::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return FInner ? FInner->createEditor(parent, option, index) : nullptr;
}

void TWholeGlyphRows::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Without the inner delegate the base class still disposes of an editor left open.
    if (FInner)
        FInner->destroyEditor(editor, index);
    else
        QAbstractItemDelegate::destroyEditor(editor, index);
}

void TWholeGlyphRows::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (FInner)
        FInner->setEditorData(editor, index);
}

void TWholeGlyphRows::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (FInner)
        FInner->setModelData(editor, model, index);
}

void TWholeGlyphRows::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (FInner)
        FInner->updateEditorGeometry(editor, option, index);
}

bool TWholeGlyphRows::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed in an editor reach the inner delegate here; the commitData and closeEditor it
    // emits return through the connections of the constructor.
    return FInner ? FInner->eventFilter(watched, event) : QAbstractItemDelegate::eventFilter(watched, event);
}

void ShowWholeGlyphRows(QAbstractItemView *view)
{
    // A second call would otherwise wrap the wrapper. The view does not take ownership of a
    // delegate, hence the view as parent below.
    if (!view || qobject_cast<TWholeGlyphRows *>(view->itemDelegate()))
        return;
    view->setItemDelegate(new TWholeGlyphRows(view->itemDelegate(), view));
}
