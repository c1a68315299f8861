#pragma once
// The planner grid without widgets: rows of a fixed number of minutes, positions (columns),
// items spanning minutes within one position, the active band, the geometry of header,
// time column, cells and items in viewport coordinates, hit-testing, snapping and the
// refusal of overlapping items within one position.
#include <QColor>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <memory>
#include <vector>

/// One entry of the grid. Its place (position, start, end) changes only through the layout,
/// which keeps the items of each position sorted.
class TPlannerItem
{
public:
    int Position() const { return FPosition; }
    /// Minutes after midnight; the end is exclusive.
    int StartMinute() const { return FStart; }
    int EndMinute() const { return FEnd; }
    int Minutes() const { return FEnd - FStart; }

    /// The time span of the caption and balloon when it is not the drawn one (an item cut at
    /// midnight); empty: from start to end.
    QString TimeText;
    /// Lines shown below the caption.
    QStringList Text;
    /// A remark; a marker in the caption shows that there is one.
    QString Attachment;
    QColor Color = Qt::white;
    QColor CaptionColor = Qt::white;
    /// The user cannot move the item to another position or time.
    bool FixedPosition = false;
    /// The user cannot drag its borders.
    bool FixedSize = false;
    /// What the item shows; not owned.
    QObject *ItemObject = nullptr;

private:
    friend class TPlannerLayout;
    int FPosition = 0;
    int FStart = 0;
    int FEnd = 0;
};

enum class TPlannerArea { None, Corner, Header, TimeColumn, Cell, Item, ItemTop, ItemBottom, Attachment };

/// What lies under a point of the viewport.
struct TPlannerHit
{
    TPlannerArea Area = TPlannerArea::None;
    /// The position under the point, -1 outside the positions.
    int Position = -1;
    /// The row under the point (counted from midnight), -1 outside the rows.
    int Row = -1;
    /// The minute under the point (cells and items), -1 elsewhere.
    int Minute = -1;
    TPlannerItem *Item = nullptr;
};

class TPlannerLayout
{
public:
    TPlannerLayout();
    ~TPlannerLayout();
    TPlannerLayout(const TPlannerLayout &) = delete;
    TPlannerLayout &operator=(const TPlannerLayout &) = delete;

    // --- rows ---------------------------------------------------------------------
    /// Minutes of one row (15); rows are counted from midnight.
    int RowMinutes() const { return FRowMinutes; }
    /// Rows [startRow, endRow) are shown; clamped to one day.
    void SetDisplayRange(int startRow, int endRow);
    int DisplayStart() const { return FDisplayStart; }
    int DisplayEnd() const { return FDisplayEnd; }
    int RowCount() const { return FDisplayEnd - FDisplayStart; }
    /// The active band, rows [startRow, endRow).
    void SetActiveRange(int startRow, int endRow);
    int ActiveStart() const { return FActiveStart; }
    int ActiveEnd() const { return FActiveEnd; }
    bool IsActiveRow(int row) const { return row >= FActiveStart && row < FActiveEnd; }
    /// The row holding the minute (floor).
    int RowOfMinute(int minute) const;
    int RowStartMinute(int row) const { return row * FRowMinutes; }
    /// The row boundary nearest to the minute, in minutes.
    int SnapMinute(int minute) const;
    /// "hh:nn" of minutes after midnight.
    static QString TimeText(int minute);

    // --- positions ----------------------------------------------------------------
    int Positions() const { return int(FByPosition.size()); }
    /// Items of positions that no longer exist are removed.
    void SetPositions(int count);
    /// Whether items of one position may overlap (false: moves and resizes into another
    /// item are refused).
    bool AllowOverlap = false;

    // --- items --------------------------------------------------------------------
    /// Adds an item as given, also over others: loaded plans are shown as they are.
    /// Returns nullptr for a position that does not exist or an empty or inverted span.
    TPlannerItem *AddItem(int position, int startMinute, int endMinute);
    void RemoveItem(TPlannerItem *item);
    void ClearItems();
    int ItemCount() const { return int(FItems.size()); }
    TPlannerItem *Item(int index) const { return FItems[size_t(index)].get(); }
    /// The items of one position sorted by start.
    const std::vector<TPlannerItem *> &ItemsOf(int position) const;
    /// The first item of the position that covers part of the row.
    TPlannerItem *ItemAtRow(int position, int row) const;
    /// True when the span may take the place: the position exists, the span lies within
    /// the day and is not empty, and (unless overlap is allowed) no item of the position
    /// other than except overlaps it. Touching spans do not overlap.
    bool CanPlace(int position, int startMinute, int endMinute, const TPlannerItem *except = nullptr) const;
    /// Moves or resizes the item without any check.
    void PlaceItem(TPlannerItem *item, int position, int startMinute, int endMinute);

    // --- geometry (viewport pixels) ----------------------------------------------
    int RowHeight = 20;
    int PositionWidth = 120;
    int HeaderHeight = 24;
    int TimeColumnWidth = 50;
    /// Height of an item's caption bar with its time span.
    int CaptionHeight = 16;
    /// Pixels at an item's top and bottom that grab the border.
    int BorderGrip = 4;
    /// The scroll offset of the cells (the header and the time column stay in place).
    int ScrollX = 0;
    int ScrollY = 0;

    /// Size of the whole grid with header and time column, unscrolled.
    QSize ContentSize() const;
    QRect CellRect(int position, int row) const;
    /// The y coordinate of a minute of the day.
    int MinuteToY(int minute) const;
    /// The minute of the day at a y coordinate (may lie outside the shown rows).
    int YToMinute(int y) const;
    /// The position at an x coordinate, -1 outside.
    int PositionAtX(int x) const;
    QRect ItemRect(const TPlannerItem &item) const;
    /// The marker of an item with an attachment, in the right of its caption bar.
    QRect AttachmentRect(const TPlannerItem &item) const;
    /// What lies under a point of the viewport: items before cells, the border grips and
    /// the attachment marker before the item's body.
    TPlannerHit HitTest(QPoint point) const;

private:
    void Sort(int position);

    int FRowMinutes = 15;
    int FDisplayStart = 0;
    int FDisplayEnd = 96;
    int FActiveStart = 0;
    int FActiveEnd = 0;
    std::vector<std::unique_ptr<TPlannerItem>> FItems;
    std::vector<std::vector<TPlannerItem *>> FByPosition;
};
