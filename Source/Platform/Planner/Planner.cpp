/*
 * Draws a scrollable day grid into a viewport and turns mouse, tooltip and drag events into
 * changes of an FLayout object that holds the geometry and the items. Setters change the layout
 * and end in Changed, which refreshes scroll bars and repaints unless an update block is open.
 * Scroll bar values are copied into the layout, so painting and hit testing work from the same
 * offsets. A press records what was grabbed, moves change the item step by step through DragTo,
 * and the release reports the net result. FSelectedItem and FDragItem are plain pointers into the
 * layout, so they are cleared before their items go away.
 */
#include "Platform/Planner/Planner.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Ids of list entries are short; anything longer is not ours.
constexpr qsizetype MaxDragDataSize = 1024;
// Rows of one band colour: an hour of 15-minute rows.
constexpr int BandRows = 4;

const QColor GridLine(0xC0, 0xC0, 0xC0);
const QColor HourLine(0x80, 0x80, 0x80);
const QColor SelectionColor(0x33, 0x66, 0xCC);

} // namespace

// The payload is kind, a line break and id in UTF-8. Neither part may contain a line break,
// because ReadPlannerDragData insists on exactly two parts. The caller owns the returned object
// until it hands it on, for example to a QDrag.
QMimeData *NewPlannerDragData(const QString &kind, const QString &id)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(PlannerMimeType), (kind + QLatin1Char('\n') + id).toUtf8());
    return data;
}

// Checks the format, then the size, then the shape of the payload. The output arguments are
// written only on success, so a caller's values survive a refusal.
bool ReadPlannerDragData(const QMimeData *data, QString &kind, QString &id)
{
    const QString type = QString::fromLatin1(PlannerMimeType);
    if (!data || !data->hasFormat(type))
        return false;
    const QByteArray bytes = data->data(type);
    // The limit counts encoded bytes, not characters, and is applied before the data is decoded
    // and split.
    if (bytes.size() > MaxDragDataSize)
        return false;
    const QStringList parts = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    kind = parts[0];
    id = parts[1];
    return true;
}

TPlanner::TPlanner(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setAcceptDrops(true);
    // Without tracking, move events would arrive only while a button is held, and mouseMoveEvent
    // could not show the resize cursor on hover.
    viewport()->setMouseTracking(true);
    // Qt no longer erases the background with this attribute, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    UpdateMetrics();
}

TPlanner::~TPlanner() = default;

void TPlanner::BeginUpdate()
{
    ++FUpdateCount;
}

// Blocks may nest; only the outermost EndUpdate refreshes. A call without a matching BeginUpdate
// does nothing, so the counter cannot go below zero.
void TPlanner::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

// Common end of the setters. Scroll ranges are refreshed before the repaint because a smaller
// content can move the scroll position. Inside an update block both steps wait for EndUpdate, so
// the ranges can be stale until then.
void TPlanner::Changed()
{
    if (FUpdateCount > 0)
        return;
    UpdateScrollBars();
    viewport()->update();
}

// Derives the fixed sizes from the widget font and must run again whenever that font changes. The
// minimum row height also keeps the division in TopRow valid.
void TPlanner::UpdateMetrics()
{
    const QFontMetrics fm(font());
    FLayout.RowHeight = std::max(20, fm.height() + 6);
    FLayout.CaptionHeight = fm.height() + 2;
    FLayout.HeaderHeight = fm.height() + 10;
    FLayout.TimeColumnWidth = fm.horizontalAdvance(QStringLiteral("00:00")) + 16;
    Changed();
}

void TPlanner::UpdateScrollBars()
{
    const QSize content = FLayout.ContentSize();
    const QSize view = viewport()->size();
    // The range is the part of the content that does not fit: 2000 pixels of content in a view of
    // 800 give 0 to 1200. Content smaller than the view gives an empty range.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    // A page leaves out the time column, and below the header, since both stay in place while the
    // cells scroll.
    horizontalScrollBar()->setPageStep(std::max(1, view.width() - FLayout.TimeColumnWidth));
    horizontalScrollBar()->setSingleStep(FLayout.PositionWidth / 4);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height() - FLayout.HeaderHeight));
    verticalScrollBar()->setSingleStep(FLayout.RowHeight);
    // A new range can clamp the current value, so the layout's offsets are read back afterwards.
    SyncScroll();
}

void TPlanner::SyncScroll()
{
    FLayout.ScrollX = horizontalScrollBar()->value();
    FLayout.ScrollY = verticalScrollBar()->value();
}

// Selection and drag pointers to items beyond the new count are dropped first, while their
// positions can still be read. A drag of such an item ends without OnItemMoved or OnItemSized.
void TPlanner::SetPositions(int count)
{
    if (FSelectedItem && FSelectedItem->Position() >= count)
        FSelectedItem = nullptr;
    if (FDragItem && FDragItem->Position() >= count) {
        FDragItem = nullptr;
        FDragMode = TDragMode::None;
    }
    FLayout.SetPositions(count);
    if (FSelectedPosition >= count)
        FSelectedPosition = FSelectedRow = -1;
    Changed();
}

void TPlanner::SetHeaderCaptions(const QStringList &captions)
{
    FCaptions = captions;
    Changed();
}

void TPlanner::SetDisplayRange(int startRow, int endRow)
{
    FLayout.SetDisplayRange(startRow, endRow);
    Changed();
}

void TPlanner::SetActiveRange(int startRow, int endRow)
{
    FLayout.SetActiveRange(startRow, endRow);
    Changed();
}

void TPlanner::SetBandColors(const TPlannerBandColors &colors)
{
    FBandColors = colors;
    Changed();
}

void TPlanner::SetPositionWidth(int width)
{
    // The lower bound keeps columns wide enough to hit and the horizontal step, a quarter of the
    // width, at 5 pixels or more.
    FLayout.PositionWidth = std::max(20, width);
    Changed();
}

int TPlanner::TopRow() const
{
    // Integer division counts a partly hidden row as the top one: with a display start of 28, rows
    // of 20 pixels and a scroll value of 50, the result is 28 + 2 = 30.
    return FLayout.DisplayStart() + verticalScrollBar()->value() / FLayout.RowHeight;
}

void TPlanner::SetTopRow(int row)
{
    // Inside an update block the range may still belong to the old grid, and setValue would clamp
    // the row to it. Hence the refresh here, even though Changed would postpone it.
    UpdateScrollBars();
    verticalScrollBar()->setValue((row - FLayout.DisplayStart()) * FLayout.RowHeight);
    SyncScroll();
}

TPlannerItem *TPlanner::AddItem(int position, int startMinute, int endMinute)
{
    TPlannerItem *item = FLayout.AddItem(position, startMinute, endMinute);
    Changed();
    return item;
}

// Null is ignored. The selection and any running drag let go of the item before the layout removes
// it, so later mouse events find no stale pointer.
void TPlanner::RemoveItem(TPlannerItem *item)
{
    if (!item)
        return;
    if (FSelectedItem == item)
        FSelectedItem = nullptr;
    if (FDragItem == item) {
        FDragItem = nullptr;
        FDragMode = TDragMode::None;
    }
    FLayout.RemoveItem(item);
    Changed();
}

void TPlanner::ClearItems()
{
    FSelectedItem = FDragItem = nullptr;
    FDragMode = TDragMode::None;
    FLayout.ClearItems();
    Changed();
}

// The argument is not used: the whole viewport is repainted, whichever item changed.
void TPlanner::UpdateItem(TPlannerItem *)
{
    Changed();
}

// Runs none of the moving, moved, sizing or sized callbacks, so a caller can reposition an item
// from code without being notified of its own change.
void TPlanner::PlaceItem(TPlannerItem *item, int position, int startMinute, int endMinute)
{
    FLayout.PlaceItem(item, position, startMinute, endMinute);
    Changed();
}

// A linear search that returns the first match. A null argument matches the first item whose
// ItemObject is null.
TPlannerItem *TPlanner::FindItem(const QObject *itemObject) const
{
    for (int i = 0; i < FLayout.ItemCount(); ++i) {
        if (FLayout.Item(i)->ItemObject == itemObject)
            return FLayout.Item(i);
    }
    return nullptr;
}

// The pointer is stored as it is, so it has to be null or an item of this planner. The selected
// cell stays unchanged.
void TPlanner::SelectItem(TPlannerItem *item)
{
    FSelectedItem = item;
    Changed();
}

void TPlanner::SetItemPopupMenu(QMenu *menu)
{
    FItemPopupMenu = menu;
}

QMenu *TPlanner::ItemPopupMenu() const
{
    return FItemPopupMenu;
}

// Independent of the selected item. PaintRows draws the highlight only if both values are zero or
// more, so -1 in either hides it.
void TPlanner::SelectCell(int position, int row)
{
    FSelectedPosition = position;
    FSelectedRow = row;
    Changed();
}

namespace {

QString timeSpan(const TPlannerItem &item)
{
    // A caption set by the caller replaces the computed span, both in the painted item and in the
    // balloon.
    if (!item.TimeText.isEmpty())
        return item.TimeText;
    return TPlannerLayout::TimeText(item.StartMinute()) + QStringLiteral(" - ")
        + TPlannerLayout::TimeText(item.EndMinute());
}

} // namespace

QString TPlanner::BalloonText(TPlannerItem *item) const
{
    QString text = timeSpan(*item);
    for (const QString &line : item->Text)
        text += QLatin1Char('\n') + line;
    // The callback gets the finished text by reference and may replace it. If it leaves it empty,
    // viewportEvent shows no tooltip.
    if (OnItemBalloon)
        OnItemBalloon(item, text);
    return text;
}

// --- painting -------------------------------------------------------------------

void TPlanner::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect view = viewport()->rect();
    painter.fillRect(event->rect(), palette().color(QPalette::Window));

    // The first row is the one just below the header, the last the one at the bottom edge. Both
    // are limited to the display range, whose end is exclusive.
    const int firstRow
        = std::max(FLayout.DisplayStart(), FLayout.RowOfMinute(FLayout.YToMinute(FLayout.HeaderHeight)));
    const int lastRow
        = std::min(FLayout.DisplayEnd() - 1, FLayout.RowOfMinute(FLayout.YToMinute(view.bottom())));
    const QRect cells(FLayout.TimeColumnWidth, FLayout.HeaderHeight, view.width() - FLayout.TimeColumnWidth,
        view.height() - FLayout.HeaderHeight);

    painter.save();
    // Items and rows that are partly scrolled away would otherwise run into the header and the
    // time column.
    painter.setClipRect(cells);
    PaintRows(painter, cells, firstRow, lastRow);
    const int firstPosition = std::max(0, FLayout.PositionAtX(FLayout.TimeColumnWidth));
    // PositionAtX is negative where there is no column, which happens when the columns end before
    // the right edge; painting then goes up to the last position.
    const int lastPosition
        = FLayout.PositionAtX(view.right()) < 0 ? FLayout.Positions() - 1 : FLayout.PositionAtX(view.right());
    const int firstMinute = FLayout.RowStartMinute(firstRow);
    // The start of the row after the last visible one serves as an exclusive end, so items in the
    // last row are still included.
    const int lastMinute = FLayout.RowStartMinute(lastRow + 1);
    for (int position = firstPosition; position <= lastPosition; ++position) {
        for (const TPlannerItem *item : FLayout.ItemsOf(position)) {
            // Stopping here relies on ItemsOf delivering the items in order of their start. In any
            // other order, visible items after this one would be missed.
            if (item->StartMinute() >= lastMinute)
                break;
            if (item->EndMinute() > firstMinute)
                PaintItem(painter, *item);
        }
    }
    painter.restore();

    PaintTimeColumn(painter, firstRow, lastRow);
    PaintHeader(painter);
}

void TPlanner::PaintRows(QPainter &painter, const QRect &area, int firstRow, int lastRow) const
{
    // Ends the bands at the last column if that lies inside the view. With a time column of 50,
    // three positions of 100 and a scroll of 30, the last pixel is 50 + 300 - 30 - 1 = 319.
    const int right = std::min(area.right(),
        FLayout.TimeColumnWidth + FLayout.Positions() * FLayout.PositionWidth - FLayout.ScrollX - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect r = FLayout.CellRect(0, row);
        const bool active = FLayout.IsActiveRow(row);
        // Bands are counted from row 0, not from the first visible row, so they do not shift while
        // scrolling: rows 0 to 3 take the first colour, 4 to 7 the second.
        const bool second = FBandColors.Show && (row / BandRows) % 2 == 1;
        const QColor color = active ? (second ? FBandColors.Active2 : FBandColors.Active1)
                                    : (second ? FBandColors.NonActive2 : FBandColors.NonActive1);
        painter.fillRect(QRect(QPoint(area.left(), r.top()), QPoint(right, r.bottom())), color);
        // The line lies at the bottom of the row, so the row before a full hour gets the darker
        // one. With 15-minute rows that is row 3, 7, 11 and so on.
        painter.setPen((row + 1) % (60 / FLayout.RowMinutes()) == 0 ? HourLine : GridLine);
        painter.drawLine(area.left(), r.bottom(), right, r.bottom());
    }
    const int top = FLayout.CellRect(0, firstRow).top();
    const int bottom = FLayout.CellRect(0, lastRow).bottom();
    painter.setPen(HourLine);
    for (int position = 0; position < FLayout.Positions(); ++position) {
        const QRect r = FLayout.CellRect(position, firstRow);
        if (r.right() < area.left() || r.left() > area.right())
            continue;
        painter.drawLine(r.right(), top, r.right(), bottom);
    }
    // The translucent fill lets the band colour show through. Items are painted after the rows and
    // therefore cover the highlight.
    if (FSelectedPosition >= 0 && FSelectedRow >= 0)
        painter.fillRect(FLayout.CellRect(FSelectedPosition, FSelectedRow).adjusted(0, 0, -1, -1),
            QColor(SelectionColor.red(), SelectionColor.green(), SelectionColor.blue(), 60));
    if (FDropPosition >= 0 && FDropRow >= 0) {
        painter.setPen(QPen(SelectionColor, 2));
        painter.drawRect(FLayout.CellRect(FDropPosition, FDropRow).adjusted(1, 1, -2, -2));
    }
}

void TPlanner::PaintItem(QPainter &painter, const TPlannerItem &item) const
{
    const QRect r = FLayout.ItemRect(item);
    painter.fillRect(r, item.Color);
    // For a very short item the caption shrinks to the item's height, so its colour does not spill
    // into the cells below.
    const QRect caption(r.left(), r.top(), r.width(), std::min(FLayout.CaptionHeight, r.height()));
    painter.fillRect(caption, item.CaptionColor);
    painter.setPen(HourLine);
    painter.drawLine(caption.bottomLeft(), caption.bottomRight());

    const QFontMetrics fm(font());
    painter.setPen(palette().color(QPalette::Text));
    const QString time = timeSpan(item);
    // The time text stops short of the attachment marker, if there is one, and is elided to the
    // space that remains.
    const int textRight = item.Attachment.isEmpty() ? r.right() - 3 : FLayout.AttachmentRect(item).left() - 2;
    // An item of a few minutes is too low for its caption text.
    if (r.height() >= fm.height())
        painter.drawText(QRect(QPoint(r.left() + 3, caption.top()), QPoint(textRight, caption.bottom())),
            Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(time, Qt::ElideRight, textRight - r.left() - 3));

    int y = caption.bottom() + 2;
    for (const QString &line : item.Text) {
        // Only lines that fit completely are drawn. QRect::bottom is the last pixel inside, hence
        // the + 1: with a bottom of 99 and a line height of 16, a line at y 84 still fits.
        if (y + fm.height() > r.bottom() + 1)
            break;
        painter.drawText(QRect(r.left() + 3, y, r.width() - 6, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(line, Qt::ElideRight, r.width() - 6));
        y += fm.height();
    }

    // On an item too low for a readable marker the sheet is left out, though the time text still
    // keeps clear of its place.
    if (!item.Attachment.isEmpty() && FLayout.AttachmentRect(item).height() >= 4) {
        // A sheet with a folded corner.
        const QRect a = FLayout.AttachmentRect(item);
        const int fold = std::max(2, a.width() / 3);
        QPainterPath sheet;
        sheet.moveTo(a.left(), a.top());
        sheet.lineTo(a.right() - fold, a.top());
        sheet.lineTo(a.right(), a.top() + fold);
        sheet.lineTo(a.right(), a.bottom());
        sheet.lineTo(a.left(), a.bottom());
        sheet.closeSubpath();
        painter.fillPath(sheet, QColor(0xFF, 0xF4, 0xA0));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawPath(sheet);
        painter.drawLine(a.right() - fold, a.top(), a.right() - fold, a.top() + fold);
        painter.drawLine(a.right() - fold, a.top() + fold, a.right(), a.top() + fold);
    }

    const bool selected = &item == FSelectedItem;
    painter.setPen(QPen(selected ? SelectionColor : HourLine, selected ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect draws its right and bottom edge one pixel beyond the rectangle's size, so the thin
    // frame is reduced by one. The selection pen is two pixels wide and is moved inwards to stay
    // within the item.
    painter.drawRect(selected ? r.adjusted(1, 1, -1, -1) : r.adjusted(0, 0, -1, -1));
}

void TPlanner::PaintHeader(QPainter &painter) const
{
    const QRect header(0, 0, viewport()->width(), FLayout.HeaderHeight);
    painter.fillRect(header, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics fm(font());
    if (!FCaptions.isEmpty())
        painter.drawText(QRect(0, 0, FLayout.TimeColumnWidth, header.height()), Qt::AlignCenter,
            fm.elidedText(FCaptions[0], Qt::ElideRight, FLayout.TimeColumnWidth - 4));
    painter.save();
    painter.setClipRect(
        QRect(FLayout.TimeColumnWidth, 0, header.width() - FLayout.TimeColumnWidth, header.height()));
    for (int position = 0; position < FLayout.Positions(); ++position) {
        // Only the horizontal extent of the cell is used. It follows the scroll position, while
        // the header itself stays at the top.
        const QRect cell = FLayout.CellRect(position, 0);
        const QRect r(cell.left(), 0, cell.width(), header.height());
        if (r.right() < FLayout.TimeColumnWidth || r.left() > header.right())
            continue;
        painter.setPen(GridLine);
        painter.drawLine(r.right(), 0, r.right(), r.bottom());
        painter.setPen(palette().color(QPalette::ButtonText));
        // Slot 0 belongs to the corner, so position 0 reads caption 1. A list that is too short
        // leaves the remaining headers blank.
        const QString caption = position + 1 < FCaptions.size() ? FCaptions[position + 1] : QString();
        painter.drawText(
            r.adjusted(2, 0, -2, 0), Qt::AlignCenter, fm.elidedText(caption, Qt::ElideRight, r.width() - 4));
    }
    painter.restore();
    painter.setPen(HourLine);
    painter.drawLine(0, header.bottom(), header.right(), header.bottom());
}

void TPlanner::PaintTimeColumn(QPainter &painter, int firstRow, int lastRow) const
{
    const QRect column(
        0, FLayout.HeaderHeight, FLayout.TimeColumnWidth, viewport()->height() - FLayout.HeaderHeight);
    painter.fillRect(column, palette().color(QPalette::Button));
    painter.save();
    painter.setClipRect(column);
    const int rowsPerHour = 60 / FLayout.RowMinutes();
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect cell = FLayout.CellRect(0, row);
        const QRect r(0, cell.top(), FLayout.TimeColumnWidth, cell.height());
        const int minute = FLayout.RowStartMinute(row);
        painter.setPen(palette().color(QPalette::ButtonText));
        // Full hours show the complete time, other rows just the minutes in a smaller font: minute
        // 495 is 8:15 and appears as 15. The font is set in both branches because the previous row
        // may have used the other one.
        if (minute % 60 == 0) {
            painter.setFont(font());
            painter.drawText(
                r.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, TPlannerLayout::TimeText(minute));
        } else {
            painter.setFont(small);
            painter.drawText(r.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                QString::number(minute % 60).rightJustified(2, QLatin1Char('0')));
        }
        painter.setPen((row + 1) % rowsPerHour == 0 ? HourLine : GridLine);
        // Lines within an hour start at half the column width, so the full-width hour lines stand
        // out.
        painter.drawLine(
            r.left() + ((row + 1) % rowsPerHour == 0 ? 0 : r.width() / 2), r.bottom(), r.right(), r.bottom());
    }
    painter.restore();
    painter.setPen(HourLine);
    painter.drawLine(column.right(), column.top(), column.right(), column.bottom());
}

void TPlanner::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// Repaints everything instead of shifting pixels. The offsets must be copied first, since painting
// reads them from the layout and not from the scroll bars.
void TPlanner::scrollContentsBy(int, int)
{
    SyncScroll();
    viewport()->update();
}

void TPlanner::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
}

// --- mouse ----------------------------------------------------------------------

void TPlanner::mousePressEvent(QMouseEvent *event)
{
    const TPlannerHit hit = FLayout.HitTest(event->position().toPoint());
    if (hit.Area == TPlannerArea::None || hit.Area == TPlannerArea::Corner || hit.Area == TPlannerArea::Header
        || hit.Area == TPlannerArea::TimeColumn)
        return;
    FSelectedPosition = hit.Position;
    FSelectedRow = hit.Row;
    FSelectedItem = hit.Item;
    Changed();
    if (event->button() != Qt::LeftButton || !hit.Item)
        return;
    if (hit.Area == TPlannerArea::Attachment) {
        if (OnAttachmentClick)
            OnAttachmentClick(hit.Item);
        return;
    }
    TDragMode mode = TDragMode::None;
    // An item with a fixed size that is grabbed at its border falls through to the last test and
    // can still be moved, unless its position is fixed too.
    if (hit.Area == TPlannerArea::ItemTop && !hit.Item->FixedSize)
        mode = TDragMode::SizeTop;
    else if (hit.Area == TPlannerArea::ItemBottom && !hit.Item->FixedSize)
        mode = TDragMode::SizeBottom;
    else if (!hit.Item->FixedPosition)
        mode = TDragMode::Move;
    if (mode == TDragMode::None)
        return;
    FDragMode = mode;
    FDragItem = hit.Item;
    // The original place is kept for three uses: telling on release whether anything changed,
    // passing the old position to OnItemMoved, and restoring a start that lies off the row grid.
    FDragFromPosition = hit.Item->Position();
    FDragFromStart = hit.Item->StartMinute();
    FDragFromEnd = hit.Item->EndMinute();
    // With 15-minute rows, an item starting at 8:10 begins in row 32; grabbed at 8:35, in row 34,
    // the offset is 2. It keeps the item from jumping so that its top meets the pointer.
    FGrabOffset = FLayout.RowOfMinute(hit.Minute) - FLayout.RowOfMinute(hit.Item->StartMinute());
}

void TPlanner::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (FDragMode != TDragMode::None && FDragItem) {
        DragTo(point);
        return;
    }
    const TPlannerHit hit = FLayout.HitTest(point);
    const bool border
        = (hit.Area == TPlannerArea::ItemTop || hit.Area == TPlannerArea::ItemBottom) && !hit.Item->FixedSize;
    viewport()->setCursor(border ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

// Computes the wanted place from the pointer, then applies it only if it differs, the layout finds
// it free and the callback agrees. The item is changed live, so after a refused step it stays at
// the last accepted place.
void TPlanner::DragTo(const QPoint &point)
{
    TPlannerItem *item = FDragItem;
    const int minute = FLayout.YToMinute(point.y());
    const int displayStart = FLayout.RowStartMinute(FLayout.DisplayStart());
    const int displayEnd = FLayout.RowStartMinute(FLayout.DisplayEnd());
    int position = item->Position();
    int start = item->StartMinute();
    int end = item->EndMinute();
    switch (FDragMode) {
    case TDragMode::Move: {
        // Whole rows: the row under the pointer less the row at which the item was grabbed.
        const int target = FLayout.PositionAtX(point.x());
        // Outside the columns the item keeps its position, but its time still follows the pointer.
        if (target >= 0)
            position = target;
        const int length = item->Minutes();
        const int row = FLayout.RowOfMinute(minute) - FGrabOffset;
        // An item at 8:10 to 9:10 grabbed with offset 2 and dragged to 9:05, row 36, lands in row
        // 34 and runs from 8:30 to 9:30. Back in its original row it gets 8:10 again instead of
        // the row's start at 8:15 or 8:00.
        start = row == FLayout.RowOfMinute(FDragFromStart) ? FDragFromStart : FLayout.RowStartMinute(row);
        // The length is kept, so the latest start is the display end less the length. The inner
        // max keeps the bounds in order for an item longer than the display range, as std::clamp
        // requires.
        start = std::clamp(start, displayStart, std::max(displayStart, displayEnd - length));
        end = start + length;
        break;
    }
    case TDragMode::SizeTop:
        start = std::clamp(FLayout.SnapMinute(minute), displayStart, end - 1);
        // Keeps the item from shrinking to a sliver: with an end at 10:00 and 15-minute rows, a
        // pointer below the end is clamped to 9:59 and then put back to 9:45.
        start = std::min(start, FLayout.RowStartMinute(FLayout.RowOfMinute(end - 1)));
        break;
    case TDragMode::SizeBottom:
        end = std::clamp(FLayout.SnapMinute(minute), start + 1, displayEnd);
        // The end reaches at least the next row boundary after the start. An item starting at 8:10
        // and dragged upwards ends at 8:15, not at 8:11.
        end = std::max(end, FLayout.RowStartMinute(FLayout.RowOfMinute(start) + 1));
        break;
    case TDragMode::None:
        return;
    }
    // Most pointer moves stay within a row; leaving here spares the callbacks and a repaint.
    if (position == item->Position() && start == item->StartMinute() && end == item->EndMinute())
        return;
    if (!FLayout.CanPlace(position, start, end, item))
        return;
    const bool allow = FDragMode == TDragMode::Move
        ? (!OnItemMoving || OnItemMoving(item, position, start, end))
        : (!OnItemSizing || OnItemSizing(item, start, end));
    if (!allow)
        return;
    FLayout.PlaceItem(item, position, start, end);
    FSelectedPosition = position;
    Changed();
}

void TPlanner::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || FDragMode == TDragMode::None || !FDragItem)
        return;
    TPlannerItem *item = FDragItem;
    const TDragMode mode = FDragMode;
    // The drag state is cleared before the callbacks run, so a callback that removes items or
    // opens a dialog does not meet a drag still in progress.
    FDragItem = nullptr;
    FDragMode = TDragMode::None;
    // An item dragged away and back to where it began counts as unchanged, and no callback runs.
    if (item->Position() == FDragFromPosition && item->StartMinute() == FDragFromStart
        && item->EndMinute() == FDragFromEnd)
        return;
    if (mode == TDragMode::Move) {
        if (OnItemMoved)
            OnItemMoved(item, FDragFromPosition);
    } else if (OnItemSized) {
        OnItemSized(item);
    }
}

void TPlanner::contextMenuEvent(QContextMenuEvent *event)
{
    const TPlannerHit hit = FLayout.HitTest(event->pos());
    if (!hit.Item || !FItemPopupMenu)
        return;
    FSelectedItem = hit.Item;
    FSelectedPosition = hit.Position;
    FSelectedRow = hit.Row;
    // The selection is updated before OnItemPopup, so the callback can adapt the menu using
    // SelectedItem.
    Changed();
    if (OnItemPopup)
        OnItemPopup(hit.Item);
    // popup returns at once and does not wait for a choice, so nothing after it may depend on what
    // the user picks.
    FItemPopupMenu->popup(event->globalPos());
    event->accept();
}

bool TPlanner::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const TPlannerHit hit = FLayout.HitTest(help->pos());
        if (hit.Item) {
            const QString text = BalloonText(hit.Item);
            if (!text.isEmpty()) {
                // The item's rectangle is passed along so that Qt hides the tooltip once the
                // pointer leaves the item.
                QToolTip::showText(help->globalPos(), text, viewport(), FLayout.ItemRect(*hit.Item));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- dropping entries of lists --------------------------------------------------

bool TPlanner::DropCell(const QPoint &point, const QMimeData *data, int &position, int &row) const
{
    QString kind, id;
    if (!ReadPlannerDragData(data, kind, id))
        return false;
    const TPlannerHit hit = FLayout.HitTest(point);
    if (hit.Area != TPlannerArea::Cell || FLayout.ItemAtRow(hit.Position, hit.Row))
        return false;
    position = hit.Position;
    row = hit.Row;
    return OnDragOver && OnDragOver(data, position, row);
}

// Checks just the data, not the cell. The drag has to be accepted here for move events to follow,
// and the pointer may well enter over the header or an occupied cell.
void TPlanner::dragEnterEvent(QDragEnterEvent *event)
{
    QString kind, id;
    if (ReadPlannerDragData(event->mimeData(), kind, id))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlanner::dragMoveEvent(QDragMoveEvent *event)
{
    int position = -1, row = -1;
    const bool accepted = DropCell(event->position().toPoint(), event->mimeData(), position, row);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
    if (position != FDropPosition || row != FDropRow) {
        FDropPosition = accepted ? position : -1;
        FDropRow = accepted ? row : -1;
        viewport()->update();
    }
}

void TPlanner::dragLeaveEvent(QDragLeaveEvent *)
{
    FDropPosition = FDropRow = -1;
    viewport()->update();
}

void TPlanner::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the frame around the target cell is removed here,
    // whether or not the drop is accepted.
    FDropPosition = FDropRow = -1;
    viewport()->update();
    int position = -1, row = -1;
    // The cell is checked again at the drop point, so OnDragOver is asked once more right before
    // OnDragDrop.
    if (!DropCell(event->position().toPoint(), event->mimeData(), position, row)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (OnDragDrop)
        OnDragDrop(event->mimeData(), position, row);
}
