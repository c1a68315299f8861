/*
 * Drives a shown planner widget with synthetic mouse, drop and context menu events and checks how
 * items, callbacks and pixels respond. The fixture opens the window, scrolls it and places one
 * lesson; the tests turn minutes into viewport points through the planner's layout, send events
 * there and read the item back. Callbacks can refuse a move, a resize or a drop, and others report
 * what was done. A computed point holds only for the scroll position at that time.
 */
#include "Platform/Planner/Planner.h"

#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A shown planner of three positions from 06:00 to 20:00, scrolled to 08:00.
class PlannerWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        planner.resize(500, 400);
        planner.SetPositions(3);
        planner.SetHeaderCaptions({ QString(), u"Müller"_s, u"Schäfer"_s, u"Özdemir"_s });
        planner.SetDisplayRange(24, 80);
        planner.SetActiveRange(28, 72);
        planner.show();
        // A fatal failure here makes gtest skip the test body, which would otherwise run with
        // lesson still null.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&planner));
        planner.SetTopRow(32);
        lesson = planner.AddItem(0, 540, 585); // 09:00 - 09:45
        lesson->Text = QStringList { u"Anna Beispiel"_s, u"Übungsfahrt (Kl. B)"_s };
    }

    QWidget *view() { return planner.viewport(); }
    const TPlannerLayout &layout() { return planner.Layout(); }
    /// A point in the cell of a position at a minute, some pixels into the item area.
    QPoint at(int position, int minute)
    {
        // Row 0 lies above the shown range, but only the left edge is taken from it. The y is the
        // first pixel of the minute, so a point meant for an item's body needs a minute after its
        // start; the edge itself is where resizing begins.
        return { layout().CellRect(position, 0).left() + 30, layout().MinuteToY(minute) };
    }

    // Sends a single move straight to the target, so no place in between is tried on the way.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }

    /// Sends the drag events of a drop from a list at a point; true when the drop was accepted.
    bool dropAt(QMimeData *data, QPoint point)
    {
        // The events live on the stack, as sendEvent delivers them at once without taking them
        // over. The data stays with the caller, so one object can serve several drops.
        QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &move);
        if (!move.isAccepted()) {
            // A refused move ends with a leave event in place of a drop, so the widget sees this
            // drag finish before the next one enters.
            QDragLeaveEvent leave;
            QApplication::sendEvent(view(), &leave);
            return false;
        }
        QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(view(), &drop);
        return drop.isAccepted();
    }

    TPlanner planner;
    TPlannerItem *lesson = nullptr;
};

// The item keeps the distance in rows between its start and the grabbed row. Minute 555 is row 37,
// one below the start row 36; minute 635 is row 42, so the start goes to row 41, which is 615, and
// the end to 660.
TEST_F(PlannerWidget, MovesAnItemToAnotherPositionInWholeRows)
{
    struct Move
    {
        int position, start, end;
    };
    std::vector<Move> asked;
    planner.OnItemMoving = [&](TPlannerItem *item, int position, int start, int end) {
        EXPECT_EQ(item, lesson);
        asked.push_back({ position, start, end });
        return true;
    };
    // -1 is no position, so the 0 checked below proves that the callback ran and named the old
    // position.
    int movedFrom = -1;
    planner.OnItemMoved = [&](TPlannerItem *, int fromPosition) { movedFrom = fromPosition; };

    // Grabbed 15 minutes below its start, let go in the next position at 10:35.
    drag(at(0, 555), at(1, 635));
    EXPECT_EQ(lesson->Position(), 1);
    EXPECT_EQ(lesson->StartMinute(), 615) << "the grabbed row lands on the 10:30 row";
    EXPECT_EQ(lesson->Minutes(), 45);
    EXPECT_EQ(movedFrom, 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().position, 1);
    EXPECT_EQ(asked.back().start, 615);
    EXPECT_EQ(asked.back().end, 660);
    EXPECT_EQ(planner.SelectedItem(), lesson);
}

// The drop points at 600 and 610 both lie in row 40, so the lesson would span 600 to 645. That
// collides with the blocker in position 1. Position 2 is free, so there the callback's answer
// decides.
TEST_F(PlannerWidget, RefusedMovesLeaveTheItemWhereItWas)
{
    TPlannerItem *blocker = planner.AddItem(1, 600, 690);
    const struct
    {
        const char *name;
        bool allow;
        QPoint to;
        int position, start;
    } cases[] = {
        { "onto another item of that position", true, at(1, 610), 0, 540 },
        { "refused by the callback", false, at(2, 600), 0, 540 },
        { "beside the item in another position", true, at(2, 610), 2, 600 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The last case really moves the lesson, so each pass first puts it back.
        planner.PlaceItem(lesson, 0, 540, 585);
        bool moved = false;
        planner.OnItemMoving = [&](TPlannerItem *, int, int, int) { return c.allow; };
        planner.OnItemMoved = [&](TPlannerItem *, int) { moved = true; };
        drag(at(0, 545), c.to);
        EXPECT_EQ(lesson->Position(), c.position);
        EXPECT_EQ(lesson->StartMinute(), c.start);
        EXPECT_EQ(moved, c.position != 0);
    }
    EXPECT_EQ(blocker->StartMinute(), 600);

    planner.PlaceItem(lesson, 0, 540, 585);
    lesson->FixedPosition = true;
    // With the callback cleared and the target cells free, the flag is what holds the item.
    planner.OnItemMoving = {};
    drag(at(0, 545), at(2, 700));
    EXPECT_EQ(lesson->Position(), 0) << "a fixed item stays";
}

// Borders snap to the nearest row: 614 becomes 615 and 511 becomes 510, while the opposite end
// stays put. The steps build on each other, from 540-585 over 540-615 and 510-615 to 510-630, so
// adding or removing one changes the minutes expected after it.
TEST_F(PlannerWidget, ResizesByItsBordersInRowSteps)
{
    std::vector<std::pair<int, int>> asked;
    bool allow = true;
    planner.OnItemSizing = [&](TPlannerItem *, int start, int end) {
        asked.emplace_back(start, end);
        return allow;
    };
    int sized = 0;
    planner.OnItemSized = [&](TPlannerItem *) { ++sized; };
    const int x = at(0, 0).x();

    drag({ x, layout().MinuteToY(585) - 2 }, { x, layout().MinuteToY(614) });
    EXPECT_EQ(lesson->StartMinute(), 540);
    EXPECT_EQ(lesson->EndMinute(), 615) << "the bottom border snaps to the nearest row";
    EXPECT_EQ(sized, 1);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(540, 615));

    drag({ x, layout().MinuteToY(540) + 1 }, { x, layout().MinuteToY(511) });
    EXPECT_EQ(lesson->StartMinute(), 510) << "the top border moves the start";
    EXPECT_EQ(lesson->EndMinute(), 615);
    EXPECT_EQ(sized, 2);

    TPlannerItem *next = planner.AddItem(0, 630, 675);
    // Refused as a whole and not cut back to 630: the end stays at 615 and no resize is reported.
    drag({ x, layout().MinuteToY(615) - 2 }, { x, layout().MinuteToY(660) });
    EXPECT_EQ(lesson->EndMinute(), 615) << "a pull into the next item of its position is refused";
    EXPECT_EQ(sized, 2);
    drag({ x, layout().MinuteToY(615) - 2 }, { x, layout().MinuteToY(630) });
    EXPECT_EQ(lesson->EndMinute(), 630) << "touching it is allowed";
    EXPECT_EQ(next->StartMinute(), 630);
    EXPECT_EQ(sized, 3);

    allow = false;
    drag({ x, layout().MinuteToY(630) - 2 }, { x, layout().MinuteToY(570) });
    EXPECT_EQ(lesson->EndMinute(), 630) << "refused by the callback";
    EXPECT_EQ(sized, 3);

    allow = true;
    // With the size fixed, 510 to 630 stays 120 minutes long and no resize is reported, even
    // though the press is on the border.
    lesson->FixedSize = true;
    drag({ x, layout().MinuteToY(630) - 2 }, { x, layout().MinuteToY(570) });
    EXPECT_EQ(lesson->Minutes(), 120) << "a fixed-size item keeps its length; its border moves it";
    EXPECT_EQ(sized, 3);
}

// A drop goes through when the data is a list entry with an id, the cell holds no item and the
// callback agrees. The cell is checked before the callback, as the empty list of questions shows.
TEST_F(PlannerWidget, DropsListEntriesOnFreeCellsOnly)
{
    std::vector<std::pair<int, int>> asked;
    planner.OnDragOver = [&](const QMimeData *, int position, int row) {
        asked.emplace_back(position, row);
        return row != 44; // the plan refuses 11:00
    };
    QString droppedKind, droppedId;
    int droppedPosition = -1, droppedRow = -1;
    planner.OnDragDrop = [&](const QMimeData *data, int position, int row) {
        ReadPlannerDragData(data, droppedKind, droppedId);
        droppedPosition = position;
        droppedRow = row;
    };

    std::unique_ptr<QMimeData> training(NewPlannerDragData(u"Ausbildung"_s, u"AAAAAAAAAAAA0001"_s));
    EXPECT_TRUE(dropAt(training.get(), at(2, 600)));
    EXPECT_EQ(droppedKind, u"Ausbildung"_s);
    EXPECT_EQ(droppedId, u"AAAAAAAAAAAA0001"_s);
    EXPECT_EQ(droppedPosition, 2);
    EXPECT_EQ(droppedRow, 40);

    // Questions left from the accepted drop would make the emptiness check below fail.
    asked.clear();
    EXPECT_FALSE(dropAt(training.get(), at(0, 560))) << "a cell covered by an item";
    EXPECT_TRUE(asked.empty()) << "refused before the plan is asked";
    EXPECT_FALSE(dropAt(training.get(), at(1, 660))) << "refused by the plan";
    EXPECT_FALSE(dropAt(training.get(), { 10, 100 })) << "the time column";

    // Minute 700 in position 2 is free and its row 46 is not the one the callback refuses, so the
    // data itself is at fault: first a foreign format, then the right format without an id.
    QMimeData text;
    text.setText(u"Ausbildung\nAAAAAAAAAAAA0001"_s);
    EXPECT_FALSE(dropAt(&text, at(2, 700))) << "plain text is not a list entry";
    QMimeData broken;
    broken.setData(QString::fromLatin1(PlannerMimeType), "Ausbildung");
    EXPECT_FALSE(dropAt(&broken, at(2, 700))) << "no id";
}

TEST_F(PlannerWidget, BalloonAttachmentAndPopupMenu)
{
    EXPECT_EQ(planner.BalloonText(lesson), u"09:00 - 09:45\nAnna Beispiel\nÜbungsfahrt (Kl. B)"_s);
    // The callback gets the finished text by reference and extends it, so the times and the item's
    // lines stay in front.
    planner.OnItemBalloon
        = [](TPlannerItem *item, QString &text) { text += u"\n\nBemerkung:\n"_s + item->Attachment; };
    lesson->Attachment = u"Brille"_s;
    EXPECT_TRUE(planner.BalloonText(lesson).endsWith(u"Bemerkung:\nBrille"_s));

    TPlannerItem *clicked = nullptr;
    planner.OnAttachmentClick = [&](TPlannerItem *item) { clicked = item; };
    QTest::mouseClick(view(), Qt::LeftButton, {}, layout().AttachmentRect(*lesson).center());
    EXPECT_EQ(clicked, lesson);
    EXPECT_EQ(lesson->StartMinute(), 540) << "a click on the marker moves nothing";

    TPlannerItem *popupFor = nullptr;
    planner.OnItemPopup = [&](TPlannerItem *item) { popupFor = item; };
    // Clears the selection so that the later check proves the right click itself selected the
    // lesson.
    planner.SelectItem(nullptr);
    QContextMenuEvent noMenu(QContextMenuEvent::Mouse, at(0, 560), view()->mapToGlobal(at(0, 560)));
    QApplication::sendEvent(view(), &noMenu);
    EXPECT_EQ(popupFor, nullptr) << "without a menu (read-only plan) nothing pops up";

    QMenu menu;
    menu.addAction(u"&Löschen"_s);
    planner.SetItemPopupMenu(&menu);
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, at(0, 560), view()->mapToGlobal(at(0, 560)));
    // sendEvent has to return while the menu is still open, or the visibility check below could
    // not hold; a menu run in a blocking way would stop the test here.
    QApplication::sendEvent(view(), &onItem);
    EXPECT_EQ(popupFor, lesson);
    EXPECT_EQ(planner.SelectedItem(), lesson);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    popupFor = nullptr;
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, at(1, 560), view()->mapToGlobal(at(1, 560)));
    QApplication::sendEvent(view(), &onCell);
    EXPECT_EQ(popupFor, nullptr) << "a free cell has no item menu";
}

// Rows 28 to 71 are active, which is 07:00 to 18:00. The parity of the hour picks the shade: 6 and
// 8 take the first colour, 7 and 19 the second.
TEST_F(PlannerWidget, PaintsBandsItemsAndCaptions)
{
    TPlannerBandColors colors;
    colors.Show = true;
    colors.Active1 = QColor(0xCB, 0xE7, 0xFE);
    colors.Active2 = QColor(0xAF, 0xD9, 0xFA);
    colors.NonActive1 = QColor(0xC0, 0xC0, 0xC0);
    colors.NonActive2 = QColor(0xA8, 0xA8, 0xA8);
    planner.SetBandColors(colors);
    // The fixture scrolled to 08:00, which hides the rows at 06:00 and 07:00 sampled below.
    planner.SetTopRow(24);
    lesson->Color = QColor(0xFF, 0xFF, 0x00);
    lesson->CaptionColor = QColor(0xFF, 0xFF, 0xFF);
    const QImage image = planner.viewport()->grab().toImage();
    // With the variable set, its value names the file the picture is written to; otherwise nothing
    // is saved.
    if (qEnvironmentVariableIsSet("LENZORA_PLANNER_PICTURE"))
        image.save(qEnvironmentVariable("LENZORA_PLANNER_PICTURE"));

    // Samples position 2, which holds no item, five pixels below the start of the row.
    const int x = layout().CellRect(2, 0).left() + 40;
    const auto colorAt = [&](int minute) { return image.pixelColor(x, layout().MinuteToY(minute) + 5); };
    EXPECT_EQ(colorAt(6 * 60), colors.NonActive1) << "06:00 lies before the active band";
    EXPECT_EQ(colorAt(7 * 60), colors.Active2)
        << "07:00 opens the active band; odd hours take the second colour";
    EXPECT_EQ(colorAt(8 * 60), colors.Active1);
    const QRect item = layout().ItemRect(*lesson);
    EXPECT_EQ(image.pixelColor(item.left() + 4, item.bottom() - 3), lesson->Color);
    EXPECT_EQ(image.pixelColor(item.right() - 3, item.top() + 3), lesson->CaptionColor);

    planner.SetTopRow(70);
    const QImage evening = planner.viewport()->grab().toImage();
    // colorAt reads the first picture, so the second is sampled directly, with MinuteToY giving
    // the place after scrolling.
    EXPECT_EQ(evening.pixelColor(x, layout().MinuteToY(19 * 60 + 45) + 5), colors.NonActive2)
        << "19:45 lies after the active band";

    // Three positions of 200 pixels need 600, more than the widget's width of 500.
    planner.SetPositionWidth(200);
    EXPECT_EQ(layout().CellRect(1, 24).left() - layout().CellRect(0, 24).left(), 200);
    EXPECT_GT(planner.horizontalScrollBar()->maximum(), 0) << "three wide positions do not fit";
}
