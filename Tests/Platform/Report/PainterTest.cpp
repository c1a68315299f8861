#include "Platform/Report/ReportPainter.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double Dpi = 200;
constexpr double PixelsPerMm = Dpi / 25.4;

// Whether any pixel of the page image inside the rectangle (millimetres) is darker than paper.
bool inked(const QImage &image, const QRectF &mm)
{
    const QRect px(QPoint(qFloor(mm.left() * PixelsPerMm), qFloor(mm.top() * PixelsPerMm)),
        QPoint(qCeil(mm.right() * PixelsPerMm) - 1, qCeil(mm.bottom() * PixelsPerMm) - 1));
    const QRect area = px.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return true;
    return false;
}

TPreparedItem textItem(const QRectF &rect, const QStringList &lines, TReportAlign align)
{
    TPreparedItem item;
    item.Rect = rect;
    item.Lines = lines;
    item.Text = lines.join(u'\n');
    item.Align = align;
    return item;
}

} // namespace

// A text wider or taller than its box is cut at the box on every side; a text that fits is
// drawn whole.
TEST(ReportPainter, TextIsCutAtItsBoxOnlyWhereItReachesBeyond)
{
    struct Case
    {
        const char *Name;
        QStringList Lines;
        TReportAlign Align;
        bool Cut;
    };
    const QString wide = u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"_s;
    const Case cases[] = {
        { "fits, left", { u"Ab"_s }, TReportAlign::Left, false },
        { "fits, right", { u"Ab"_s }, TReportAlign::Right, false },
        { "fits, centred", { u"Ab"_s }, TReportAlign::Center, false },
        { "wide, left", { wide }, TReportAlign::Left, true },
        { "wide, right", { wide }, TReportAlign::Right, true },
        { "wide, centred", { wide }, TReportAlign::Center, true },
        { "wide beyond Latin-1, left", { u"ŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁŁ"_s }, TReportAlign::Left, true },
        { "too many lines", { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s }, TReportAlign::Left, true },
    };
    const QRectF box(40, 20, 20, 6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TPreparedPage page;
        page.Width = 100;
        page.Height = 50;
        page.Items.push_back(textItem(box, c.Lines, c.Align));
        const QImage image = RenderPreparedPage(page, Dpi);
        EXPECT_TRUE(inked(image, box));
        // Beside and below the box, leaving a pixel's tolerance at its edges.
        const double tolerance = 1.5 / PixelsPerMm;
        EXPECT_FALSE(inked(image, QRectF(0, 0, box.left() - tolerance, page.Height)));
        EXPECT_FALSE(inked(image, QRectF(box.right() + tolerance, 0, 100, page.Height)));
        EXPECT_FALSE(inked(image, QRectF(0, box.bottom() + tolerance, page.Width, page.Height)));
        if (!c.Cut) {
            // Whole: the same text in a box much larger than it paints the same pixels.
            TPreparedPage roomy = page;
            roomy.Items.front().Rect = box.adjusted(-30, -15, 30, 20);
            roomy.Items.front().VAlign = TReportVAlign::Top;
            TPreparedItem &item = roomy.Items.front();
            item.Rect.setTop(box.top());
            item.Rect.setHeight(box.height() + 20);
            if (c.Align == TReportAlign::Left)
                item.Rect.setLeft(box.left());
            else if (c.Align == TReportAlign::Right)
                item.Rect.setRight(box.right());
            EXPECT_EQ(RenderPreparedPage(roomy, Dpi), image);
        }
    }
}
