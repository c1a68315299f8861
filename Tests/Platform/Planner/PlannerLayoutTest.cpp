/*
 * Checks the planner's geometry and item bookkeeping without opening a window. The tests feed
 * minutes, pixels and spans to a layout object and compare rows, rectangles, hit areas and item
 * lists with numbers worked out by hand. A row is a quarter of an hour counted from midnight, so
 * row 24 starts at 06:00. Each test builds its own layout, so scrolling and overlap settings do
 * not carry over to the next.
 */
#include "Platform/Planner/PlannerLayout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three positions from 06:00 to 20:00 with fixed geometry, so that pixels can be named.
struct Grid
{
    TPlannerLayout layout;
    // The shown range is 80 - 24 = 56 rows, so the grid is 50 + 3 * 120 = 410 pixels wide and 24 +
    // 56 * 20 = 1144 high. Expected pixels in the tests rest on these sizes.
    Grid()
    {
        layout.SetPositions(3);
        layout.SetDisplayRange(24, 80);
        layout.TimeColumnWidth = 50;
        layout.HeaderHeight = 24;
        layout.RowHeight = 20;
        layout.PositionWidth = 120;
        layout.CaptionHeight = 16;
    }
    // y of a minute when nothing is scrolled: 24 + (minute - 360) * 20 / 15
    static int y(int minute) { return 24 + (minute - 360) * 20 / 15; }
    // Left edge of a position when nothing is scrolled. x(3) is 410, the first pixel right of the
    // last position.
    static int x(int position) { return 50 + position * 120; }
};

// EXPECT_STREQ prints these names when two areas differ. An area added to the enum needs its own
// case, because two areas that both end at "?" would compare equal.
const char *areaName(TPlannerArea area)
{
    switch (area) {
    case TPlannerArea::None:
        return "None";
    case TPlannerArea::Corner:
        return "Corner";
    case TPlannerArea::Header:
        return "Header";
    case TPlannerArea::TimeColumn:
        return "TimeColumn";
    case TPlannerArea::Cell:
        return "Cell";
    case TPlannerArea::Item:
        return "Item";
    case TPlannerArea::ItemTop:
        return "ItemTop";
    case TPlannerArea::ItemBottom:
        return "ItemBottom";
    case TPlannerArea::Attachment:
        return "Attachment";
    }
    return "?";
}

} // namespace

// Rows round down, snapping goes to the nearest quarter hour: 607 / 15 is 40.47 and snaps to 600,
// 608 / 15 is 40.53 and snaps to 615, while both stay in row 40. The day's last minute snaps to
// 1440 though its row is still 95.
TEST(PlannerLayout, RowsAndTimes)
{
    TPlannerLayout layout;
    const struct
    {
        const char *name;
        int minute, row, snapped;
        QString text;
    } cases[] = {
        { "midnight", 0, 0, 0, u"00:00"_s },
        { "last minute before six", 359, 23, 360, u"05:59"_s },
        { "six o'clock", 360, 24, 360, u"06:00"_s },
        { "five past ten stays in its row", 605, 40, 600, u"10:05"_s },
        { "eight past snaps forward", 608, 40, 615, u"10:08"_s },
        { "seven past snaps back", 607, 40, 600, u"10:07"_s },
        { "last minute of the day", 1439, 95, 1440, u"23:59"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.RowOfMinute(c.minute), c.row);
        EXPECT_EQ(layout.SnapMinute(c.minute), c.snapped);
        EXPECT_EQ(TPlannerLayout::TimeText(c.minute), c.text);
    }
    EXPECT_EQ(layout.RowStartMinute(80), 1200);

    // An end beyond the day is cut to 96, which is 24 * 4, and the start is kept.
    layout.SetDisplayRange(24, 200);
    EXPECT_EQ(layout.DisplayStart(), 24);
    EXPECT_EQ(layout.DisplayEnd(), 96) << "a day has 96 rows";
    // The end row is exclusive: 25 to 70 covers row 69 but not row 70.
    layout.SetActiveRange(25, 70);
    EXPECT_FALSE(layout.IsActiveRow(24));
    EXPECT_TRUE(layout.IsActiveRow(25));
    EXPECT_TRUE(layout.IsActiveRow(69));
    EXPECT_FALSE(layout.IsActiveRow(70));
}

TEST(PlannerLayout, HitTestNamesAreaPositionAndRow)
{
    Grid g;
    // At 20 pixels per 15 minutes this item spans y 344 to 404, which is rows 40 to 42.
    TPlannerItem *item = g.layout.AddItem(1, 600, 645);
    item->Attachment = u"Brille mitbringen"_s;
    const QRect attachment = g.layout.AttachmentRect(*item);
    g.layout.AddItem(2, 480, 486); // 8 pixels high
    const struct
    {
        const char *name;
        int scrollY;
        QPoint point;
        TPlannerArea area;
        // -1 marks a part that does not apply: a header has no row, the time column no position.
        int position, row;
        TPlannerItem *item;
    } cases[] = {
        { "corner", 0, { 10, 10 }, TPlannerArea::Corner, -1, -1, nullptr },
        { "header of the first position", 0, { 60, 10 }, TPlannerArea::Header, 0, -1, nullptr },
        { "header right of the last position", 0, { Grid::x(3) + 5, 10 }, TPlannerArea::None, -1, -1,
            nullptr },
        { "time column at six", 0, { 10, 30 }, TPlannerArea::TimeColumn, -1, 24, nullptr },
        { "first cell", 0, { 60, 30 }, TPlannerArea::Cell, 0, 24, nullptr },
        { "second position begins at its left pixel", 0, { Grid::x(1), 30 }, TPlannerArea::Cell, 1, 24,
            nullptr },
        { "last pixel of the first position", 0, { Grid::x(1) - 1, 30 }, TPlannerArea::Cell, 0, 24, nullptr },
        { "right of the last position", 0, { Grid::x(3) + 1, 30 }, TPlannerArea::None, -1, -1, nullptr },
        { "below the last row", 0, { 60, Grid::y(1200) + 1 }, TPlannerArea::None, -1, -1, nullptr },
        { "scrolled two rows down", 40, { 60, 30 }, TPlannerArea::Cell, 0, 26, nullptr },
        { "item's top border", 0, { Grid::x(1) + 20, Grid::y(600) + 1 }, TPlannerArea::ItemTop, 1, 40, item },
        { "item's body", 0, { Grid::x(1) + 20, Grid::y(615) }, TPlannerArea::Item, 1, 41, item },
        { "item's bottom border", 0, { Grid::x(1) + 20, Grid::y(645) - 2 }, TPlannerArea::ItemBottom, 1, 42,
            item },
        { "attachment marker", 0, attachment.center(), TPlannerArea::Attachment, 1, 40, item },
        { "just after the item", 0, { Grid::x(1) + 20, Grid::y(645) + 1 }, TPlannerArea::Cell, 1, 43,
            nullptr },
        { "beside the item in its margin", 0, { Grid::x(1) + 2, Grid::y(615) }, TPlannerArea::Cell, 1, 41,
            nullptr },
        { "same time in another position", 0, { Grid::x(2) + 20, Grid::y(615) }, TPlannerArea::Cell, 2, 41,
            nullptr },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set on each pass, as one case scrolls by 40 pixels. There y 30 lies 30 - 24 + 40 = 46
        // pixels into the rows, hence two rows further down, at row 26.
        g.layout.ScrollY = c.scrollY;
        const TPlannerHit hit = g.layout.HitTest(c.point);
        EXPECT_STREQ(areaName(hit.Area), areaName(c.area));
        EXPECT_EQ(hit.Position, c.position);
        EXPECT_EQ(hit.Row, c.row);
        EXPECT_EQ(hit.Item, c.item);
    }
}

// Spans are half-open, so an item may start at 645 where the lesson ends, but 644 already
// collides. The shown range does not limit placing: 1425 to 1440 is allowed though the grid ends
// at 1200. The day's own limits, 0 and 1440, do count.
TEST(PlannerLayout, OverlapWithinOnePositionIsRefused)
{
    Grid g;
    TPlannerItem *lesson = g.layout.AddItem(0, 600, 645); // 10:00 - 10:45
    TPlannerItem *other = g.layout.AddItem(1, 600, 690);
    const struct
    {
        const char *name;
        int position, start, end;
        // The item left out of the collision check, so that a moved item does not collide with its
        // own old place. With the other item named here, the lesson still blocks.
        const TPlannerItem *except;
        bool allowed;
    } cases[] = {
        { "same time, same position", 0, 600, 645, nullptr, false },
        { "one minute into its end", 0, 644, 690, nullptr, false },
        { "around it", 0, 540, 720, nullptr, false },
        { "inside it", 0, 610, 620, nullptr, false },
        { "touching its end", 0, 645, 690, nullptr, true },
        { "touching its start", 0, 555, 600, nullptr, true },
        { "same time in another position", 2, 600, 645, nullptr, true },
        { "the item itself at a later time", 0, 615, 660, lesson, true },
        { "the other item over the lesson", 0, 600, 690, other, false },
        { "position that does not exist", 3, 600, 645, nullptr, false },
        { "negative position", -1, 600, 645, nullptr, false },
        { "empty span", 0, 700, 700, nullptr, false },
        { "before midnight", 0, -15, 30, nullptr, false },
        { "past the end of the day", 0, 1425, 1455, nullptr, false },
        { "up to midnight", 0, 1425, 1440, nullptr, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.layout.CanPlace(c.position, c.start, c.end, c.except), c.allowed);
    }
    // Lifts the collision check only; an empty span stays refused.
    g.layout.AllowOverlap = true;
    EXPECT_TRUE(g.layout.CanPlace(0, 600, 645));
    EXPECT_FALSE(g.layout.CanPlace(0, 700, 700)) << "an empty span is never placed";
}

TEST(PlannerLayout, ItemsStaySortedPerPosition)
{
    Grid g;
    TPlannerItem *late = g.layout.AddItem(0, 900, 945);
    TPlannerItem *early = g.layout.AddItem(0, 480, 525);
    TPlannerItem *moved = g.layout.AddItem(1, 600, 645);
    // Both calls are refused with a null result and leave the lists as they were: position 3 is
    // past the last index 2, and the second span is empty.
    EXPECT_EQ(g.layout.AddItem(3, 600, 645), nullptr);
    EXPECT_EQ(g.layout.AddItem(0, 600, 600), nullptr);
    EXPECT_EQ(g.layout.ItemsOf(0), (std::vector<TPlannerItem *> { early, late }));

    // Moving takes the item out of its old position's list and sorts it into the new one by start:
    // 480, 700, 900.
    g.layout.PlaceItem(moved, 0, 700, 745);
    EXPECT_EQ(g.layout.ItemsOf(0), (std::vector<TPlannerItem *> { early, moved, late }));
    EXPECT_TRUE(g.layout.ItemsOf(1).empty());
    EXPECT_EQ(moved->Position(), 0);
    EXPECT_EQ(moved->Minutes(), 45);

    EXPECT_EQ(g.layout.ItemAtRow(0, 28), nullptr) << "07:00 - 07:15 is free";
    EXPECT_EQ(g.layout.ItemAtRow(0, 34), early) << "the row 08:30 holds the item's last minutes";
    EXPECT_EQ(g.layout.ItemAtRow(0, 35), nullptr) << "08:45 is free again";
    EXPECT_TRUE(g.layout.ItemsOf(7).empty());

    g.layout.SetPositions(1);
    EXPECT_EQ(g.layout.ItemCount(), 3);
    g.layout.AddItem(0, 1000, 1045);
    g.layout.PlaceItem(late, 0, 1100, 1145);
    g.layout.RemoveItem(early);
    EXPECT_EQ(g.layout.ItemCount(), 3);
    EXPECT_EQ(g.layout.ItemsOf(0).front(), moved);
    g.layout.SetPositions(3);
    g.layout.PlaceItem(late, 2, 1100, 1145);
    // Position 2 goes together with the item placed there, so the pointer to that item must not be
    // used from here on.
    g.layout.SetPositions(2);
    EXPECT_EQ(g.layout.ItemCount(), 2) << "items of positions that are gone are removed";
    g.layout.ClearItems();
    EXPECT_EQ(g.layout.ItemCount(), 0);
    EXPECT_TRUE(g.layout.ItemsOf(0).empty());
}

TEST(PlannerLayout, GeometryFollowsScrolling)
{
    Grid g;
    EXPECT_EQ(g.layout.ContentSize(), QSize(50 + 3 * 120, 24 + 56 * 20));
    EXPECT_EQ(g.layout.CellRect(1, 24), QRect(170, 24, 120, 20));
    EXPECT_EQ(g.layout.MinuteToY(600), Grid::y(600));
    EXPECT_EQ(g.layout.YToMinute(Grid::y(600)), 600);
    // Scrolling is subtracted from content positions: 170 - 100 = 70 is the new left edge of
    // position 1. The 60 pixels downwards are three rows, so row 27, minute 405, now starts right
    // under the header.
    g.layout.ScrollX = 100;
    g.layout.ScrollY = 60;
    EXPECT_EQ(g.layout.CellRect(1, 27), QRect(70, 24, 120, 20));
    EXPECT_EQ(g.layout.PositionAtX(69), 0);
    EXPECT_EQ(g.layout.PositionAtX(70), 1);
    EXPECT_EQ(g.layout.YToMinute(24), 405);
    TPlannerItem *item = g.layout.AddItem(1, 405, 450);
    EXPECT_EQ(g.layout.ItemRect(*item).top(), 24);
    EXPECT_EQ(g.layout.ItemRect(*item).height(), 60);
}
