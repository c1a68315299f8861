/*
 * Maps planner positions and minutes to viewport pixels and back, and keeps the items that are
 * drawn and hit there. FItems owns the items, while FByPosition holds plain pointers to the same
 * items, one list per position; adding, moving and removing must change both consistently. Each
 * list stays sorted by start, which lets the row and overlap searches stop early. A mouse point
 * runs through YToMinute, RowOfMinute and PositionAtX to a cell, and then through ItemRect to an
 * item.
 */
#include "Platform/Planner/PlannerLayout.h"

#include <algorithm>

namespace {

constexpr int MinutesPerDay = 24 * 60;

// Rounds down for negative values too, given a positive b: floorDiv(-1, 15) is -((1 + 14) / 15) =
// -1, where plain division gives 0 and would put the minute before midnight into row 0.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

TPlannerLayout::TPlannerLayout() = default;
TPlannerLayout::~TPlannerLayout() = default;

void TPlannerLayout::SetDisplayRange(int startRow, int endRow)
{
    const int rowsPerDay = MinutesPerDay / FRowMinutes;
    // The start is clamped first because it is the lower bound for the end; RowCount therefore
    // cannot become negative. With 15-minute rows, (100, 50) becomes 96 and 96, an empty range.
    FDisplayStart = std::clamp(startRow, 0, rowsPerDay);
    FDisplayEnd = std::clamp(endRow, FDisplayStart, rowsPerDay);
}

void TPlannerLayout::SetActiveRange(int startRow, int endRow)
{
    FActiveStart = startRow;
    FActiveEnd = std::max(startRow, endRow);
}

int TPlannerLayout::RowOfMinute(int minute) const
{
    return floorDiv(minute, FRowMinutes);
}

int TPlannerLayout::SnapMinute(int minute) const
{
    // Adding half a row before rounding down picks the nearest boundary. With 15-minute rows the
    // half is 7, so minute 7 gives 14 / 15 = 0 and stays at 0, while 8 gives 15 / 15 = 1 and snaps
    // to 15.
    return floorDiv(minute + FRowMinutes / 2, FRowMinutes) * FRowMinutes;
}

QString TPlannerLayout::TimeText(int minute)
{
    // The hour wraps at 24, so an end at minute 1440 reads "00:00"; 75 reads "01:15".
    return QStringLiteral("%1:%2")
        .arg(minute / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

void TPlannerLayout::SetPositions(int count)
{
    count = std::max(0, count);
    if (count < Positions()) {
        // The lists cut off by the resize hold pointers without ownership, so their items have to
        // be destroyed here. Pointers to them kept by callers become invalid.
        std::erase_if(FItems, [count](const auto &item) { return item->FPosition >= count; });
    }
    FByPosition.resize(size_t(count));
}

TPlannerItem *TPlannerLayout::AddItem(int position, int startMinute, int endMinute)
{
    if (position < 0 || position >= Positions() || endMinute <= startMinute)
        return nullptr;
    auto item = std::make_unique<TPlannerItem>();
    item->FPosition = position;
    item->FStart = startMinute;
    item->FEnd = endMinute;
    // The item lives on the heap, so this pointer stays valid when FItems grows and reallocates.
    TPlannerItem *result = item.get();
    FItems.push_back(std::move(item));
    FByPosition[size_t(position)].push_back(result);
    Sort(position);
    return result;
}

void TPlannerLayout::RemoveItem(TPlannerItem *item)
{
    if (!item)
        return;
    // The pointer leaves its position list first, because finding that list reads the item, and
    // the next statement destroys it.
    std::erase(FByPosition[size_t(item->FPosition)], item);
    std::erase_if(FItems, [item](const auto &owned) { return owned.get() == item; });
}

void TPlannerLayout::ClearItems()
{
    for (auto &items : FByPosition)
        items.clear();
    FItems.clear();
}

const std::vector<TPlannerItem *> &TPlannerLayout::ItemsOf(int position) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<TPlannerItem *> none;
    return position >= 0 && position < Positions() ? FByPosition[size_t(position)] : none;
}

TPlannerItem *TPlannerLayout::ItemAtRow(int position, int row) const
{
    const int from = RowStartMinute(row);
    const int to = from + FRowMinutes;
    for (TPlannerItem *item : ItemsOf(position)) {
        // Later items start no earlier than this one, so none of them can reach the row. Row 2
        // covers minutes 30 to 45: an item starting at 45 ends the search, and one ending at 30 is
        // passed over.
        if (item->FStart >= to)
            break;
        if (item->FEnd > from)
            return item;
    }
    return nullptr;
}

bool TPlannerLayout::CanPlace(int position, int startMinute, int endMinute, const TPlannerItem *except) const
{
    if (position < 0 || position >= Positions() || startMinute < 0 || endMinute > MinutesPerDay
        || endMinute <= startMinute)
        return false;
    // Permitted overlap skips just the comparison with other items; the position and the day
    // limits above still apply.
    if (AllowOverlap)
        return true;
    for (const TPlannerItem *other : FByPosition[size_t(position)]) {
        if (other->FStart >= endMinute)
            break;
        // Skipping except lets an item be moved or resized across its own current span. Beside an
        // item from 60 to 90, the span 90 to 120 fits since 90 > 90 is false, but 80 to 100 is
        // refused.
        if (other != except && other->FEnd > startMinute)
            return false;
    }
    return true;
}

void TPlannerLayout::PlaceItem(TPlannerItem *item, int position, int startMinute, int endMinute)
{
    // FPosition still names the old list here, so the pointer must change lists before the field
    // is overwritten. The new position has to exist, as it is used as an index unchecked.
    if (item->FPosition != position) {
        std::erase(FByPosition[size_t(item->FPosition)], item);
        FByPosition[size_t(position)].push_back(item);
    }
    item->FPosition = position;
    item->FStart = startMinute;
    item->FEnd = endMinute;
    // Needed even within the same position, since a new start can change the order. The list the
    // item left stays sorted without it.
    Sort(position);
}

void TPlannerLayout::Sort(int position)
{
    auto &items = FByPosition[size_t(position)];
    // Stable, so items with the same start keep their order and the one HitTest finds first does
    // not change with each sort.
    std::stable_sort(items.begin(), items.end(),
        [](const TPlannerItem *a, const TPlannerItem *b) { return a->FStart < b->FStart; });
}

QSize TPlannerLayout::ContentSize() const
{
    return { TimeColumnWidth + Positions() * PositionWidth, HeaderHeight + RowCount() * RowHeight };
}

QRect TPlannerLayout::CellRect(int position, int row) const
{
    // Rows count from midnight, so the first shown row is subtracted to place it directly below
    // the header.
    return { TimeColumnWidth + position * PositionWidth - ScrollX,
        HeaderHeight + (row - FDisplayStart) * RowHeight - ScrollY, PositionWidth, RowHeight };
}

int TPlannerLayout::MinuteToY(int minute) const
{
    const int offset = minute - RowStartMinute(FDisplayStart);
    // Multiplying before dividing keeps positions inside a row. With the defaults, display
    // starting at row 32 (minute 480) and no scrolling, minute 500 gives 20 * 20 / 15 = 26 and y =
    // 50.
    return HeaderHeight + floorDiv(offset * RowHeight, FRowMinutes) - ScrollY;
}

int TPlannerLayout::YToMinute(int y) const
{
    // Reverses MinuteToY but rounds down again, so a round trip may lose a minute: y = 50 from the
    // example there gives 26 * 15 / 20 = 19, hence minute 499.
    return RowStartMinute(FDisplayStart) + floorDiv((y - HeaderHeight + ScrollY) * FRowMinutes, RowHeight);
}

int TPlannerLayout::PositionAtX(int x) const
{
    const int offset = x - TimeColumnWidth + ScrollX;
    // Must precede the division, which truncates towards zero and would turn an offset of -50 into
    // position 0.
    if (offset < 0)
        return -1;
    const int position = offset / PositionWidth;
    return position < Positions() ? position : -1;
}

QRect TPlannerLayout::ItemRect(const TPlannerItem &item) const
{
    // A margin on the left keeps the cell selection visible beside the item.
    const QRect cell = CellRect(item.FPosition, FDisplayStart);
    const int top = MinuteToY(item.FStart);
    // Starting 6 pixels in and being 8 narrower leaves 2 pixels free on the right. The minimum
    // height keeps a very short span visible and clickable.
    return { cell.left() + 6, top, PositionWidth - 8, std::max(1, MinuteToY(item.FEnd) - top) };
}

QRect TPlannerLayout::AttachmentRect(const TPlannerItem &item) const
{
    const QRect r = ItemRect(item);
    const int size = std::min(CaptionHeight, r.height()) - 4;
    return { r.right() - size - 2, r.top() + 2, size, size };
}

TPlannerHit TPlannerLayout::HitTest(QPoint point) const
{
    TPlannerHit hit;
    // Header and time column do not scroll, so they are tested in raw viewport coordinates, before
    // scrolled cells beneath them can match.
    const bool inHeader = point.y() < HeaderHeight;
    const bool inTimeColumn = point.x() < TimeColumnWidth;
    if (inHeader && inTimeColumn) {
        hit.Area = TPlannerArea::Corner;
        return hit;
    }
    if (!inHeader) {
        const int row = RowOfMinute(YToMinute(point.y()));
        if (row >= FDisplayStart && row < FDisplayEnd)
            hit.Row = row;
    }
    if (!inTimeColumn)
        hit.Position = PositionAtX(point.x());
    if (inHeader) {
        hit.Area = hit.Position >= 0 ? TPlannerArea::Header : TPlannerArea::None;
        return hit;
    }
    if (hit.Row < 0) {
        // Outside the shown rows the result is None with no position, even if the x coordinate
        // lies over a column.
        hit.Position = -1;
        return hit;
    }
    if (inTimeColumn) {
        hit.Area = TPlannerArea::TimeColumn;
        return hit;
    }
    if (hit.Position < 0) {
        hit.Row = -1;
        return hit;
    }
    hit.Minute = YToMinute(point.y());
    hit.Area = TPlannerArea::Cell;
    // Goes by pixel rectangles instead of minutes, so the margins beside an item still count as
    // cell. Where items overlap, the one starting first wins.
    for (TPlannerItem *item : FByPosition[size_t(hit.Position)]) {
        const QRect r = ItemRect(*item);
        if (!r.contains(point))
            continue;
        hit.Item = item;
        // The marker begins 2 pixels below the item's top, inside the usual 4-pixel grip, so it
        // has to be tested before the borders. An item 8 pixels high has grips of 2 pixels each,
        // leaving 4 for its body.
        if (!item->Attachment.isEmpty() && AttachmentRect(*item).contains(point))
            hit.Area = TPlannerArea::Attachment;
        // A low item keeps most of its height for moving it.
        else if (point.y() < r.top() + std::min(BorderGrip, r.height() / 4))
            hit.Area = TPlannerArea::ItemTop;
        else if (point.y() > r.bottom() - std::min(BorderGrip, r.height() / 4))
            hit.Area = TPlannerArea::ItemBottom;
        else
            hit.Area = TPlannerArea::Item;
        break;
    }
    return hit;
}
