#include "Platform/Report/ReportPainter.h"
#include "ReportTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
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

namespace {

// The first page of a PDF as a grey picture by pdftoppm, the way a PDF viewer shows it.
QImage pdfPicture(const QByteArray &pdf, double dpi)
{
    QProcess process;
    process.start(u"pdftoppm"_s,
        { u"-r"_s, QString::number(dpi), u"-gray"_s, u"-png"_s, u"-singlefile"_s, u"-f"_s, u"1"_s, u"-"_s });
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "pdftoppm does not start";
        return {};
    }
    process.write(pdf);
    process.closeWriteChannel();
    process.waitForFinished();
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

struct TInk
{
    double Left = -1; // millimetres; -1: no ink
    double Right = -1;
};

// The horizontal extent of the ink within a band of the page (millimetres).
TInk inkExtent(const QImage &image, double dpi, double top, double bottom)
{
    const double ppm = dpi / 25.4;
    TInk ink;
    int left = image.width();
    int right = -1;
    for (int y = qCeil(top * ppm); y < qFloor(bottom * ppm) && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right >= 0) {
        ink.Left = left / ppm;
        ink.Right = (right + 1) / ppm;
    }
    return ink;
}

} // namespace

// Small text wrapped in a narrow box shows the same lines, each as wide, in the PDF, in page
// pictures of any resolution and in the zoomed preview: none runs into the box's edge.
TEST(ReportPainter, WrappedSmallTextPaintsAsWideAsInThePdf)
{
    const QString text = u"Die Fahrschülerin übernimmt die Kosten der Prüfung und der Anmeldung "
                         u"vollständig und fristgerecht"_s;
    TPreparedPage page;
    page.Width = 100;
    page.Height = 120;
    double top = 10;
    for (const double size : { 7.0, 8.0, 9.0 }) {
        TPreparedItem item;
        item.Font.Size = size;
        item.WordWrap = true;
        item.Text = text;
        const double width = 38;
        item.Lines
            = ReportTextMetrics::BreakLines(text, item.Font, width - 2 * ReportTextMetrics::PaddingX, true);
        ASSERT_GE(item.Lines.size(), 3);
        item.Rect = QRectF(20, top, width,
            static_cast<double>(item.Lines.size()) * ReportTextMetrics::LineHeight(item.Font));
        top = item.Rect.bottom() + 8;
        page.Items.push_back(item);
    }
    TPreparedReport report;
    report.Pages = { page };
    QBuffer pdf;
    ExportReportPdf(report, &pdf);

    QStringList expected;
    for (const TPreparedItem &item : page.Items)
        expected += item.Lines;
    EXPECT_EQ(PdfText(pdf.data()).split(u'\n', Qt::SkipEmptyParts), expected);

    constexpr double PdfDpi = 300;
    const QImage reference = pdfPicture(pdf.data(), PdfDpi);
    ASSERT_FALSE(reference.isNull());

    struct Case
    {
        const char *Name;
        double Dpi;
        double Zoom;
    };
    const Case cases[] = {
        { "96 dpi", 96, 1 },
        { "100 dpi", 100, 1 },
        { "300 dpi", 300, 1 },
        { "preview at 150 %", 96, 1.5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const double dpi = c.Dpi * c.Zoom;
        QImage picture;
        if (c.Zoom == 1) {
            picture = RenderPreparedPage(page, c.Dpi);
        } else {
            // As the preview paints: a screen resolution, enlarged by the zoom.
            picture = QImage(
                qRound(page.Width * dpi / 25.4), qRound(page.Height * dpi / 25.4), QImage::Format_RGB32);
            const int dotsPerMeter = qRound(c.Dpi / 0.0254);
            picture.setDotsPerMeterX(dotsPerMeter);
            picture.setDotsPerMeterY(dotsPerMeter);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            PaintPreparedPage(painter, page, TPaintOptions::ForDevice(picture, c.Zoom));
        }
        // A pixel and a half of the coarser picture, and the rounding of ink at the edges.
        const double tolerance = 1.5 * 25.4 / std::min(dpi, PdfDpi) + 0.1;
        for (const TPreparedItem &item : page.Items) {
            const double lineHeight = ReportTextMetrics::LineHeight(item.Font);
            for (qsizetype i = 0; i < item.Lines.size(); ++i) {
                SCOPED_TRACE(
                    QStringLiteral("%1 pt: %2").arg(item.Font.Size).arg(item.Lines.at(i)).toStdString());
                const double bandTop = item.Rect.top() + (static_cast<double>(i) + 0.15) * lineHeight;
                const double bandBottom = item.Rect.top() + (static_cast<double>(i) + 0.85) * lineHeight;
                const TInk painted = inkExtent(picture, dpi, bandTop, bandBottom);
                const TInk printed = inkExtent(reference, PdfDpi, bandTop, bandBottom);
                ASSERT_GE(printed.Right, 0);
                EXPECT_NEAR(painted.Left, printed.Left, tolerance);
                EXPECT_NEAR(painted.Right, printed.Right, tolerance);
                EXPECT_LE(painted.Right, item.Rect.right());
            }
        }
    }
}

namespace {

// The items as the plainest painter draws them on a PDF: each line through QPainter's own
// text layout, a text cut at its box where a line is wider than the box.
QByteArray plainPdf(const TPreparedPage &page)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(1200);
    writer.setPageLayout(PreparedPageLayout(page));
    QPainter painter(&writer);
    const double ppm = writer.logicalDpiX() / 25.4;
    for (const TPreparedItem &item : page.Items) {
        const QRectF box(item.Rect.topLeft() * ppm, item.Rect.size() * ppm);
        if (item.Fill.isValid())
            painter.fillRect(box, item.Fill);
        const QFont font(ReportTextMetrics::ToQFont(item.Font), &writer);
        const QFontMetricsF metrics(font, &writer);
        painter.save();
        painter.setFont(font);
        painter.setPen(item.Color);
        for (qsizetype i = 0; i < item.Lines.size(); ++i) {
            const QString &line = item.Lines.at(i);
            const double width = metrics.horizontalAdvance(line);
            double x = box.left() + ReportTextMetrics::PaddingX * ppm;
            if (item.Align == TReportAlign::Right)
                x = box.right() - ReportTextMetrics::PaddingX * ppm - width;
            else if (item.Align == TReportAlign::Center)
                x = box.center().x() - width / 2;
            if (x + width > box.right())
                painter.setClipRect(box);
            const double lineTop
                = item.Rect.top() + static_cast<double>(i) * ReportTextMetrics::LineHeight(item.Font);
            painter.drawText(QPointF(x, (lineTop + ReportTextMetrics::Ascent(item.Font)) * ppm), line);
        }
        painter.restore();
    }
    painter.end();
    return pdf.data();
}

} // namespace

// Texts go into the PDF as glyphs taken from the font, gathered over items: the page looks
// as when every line goes through QPainter's text layout, in every alignment, font and colour,
// with characters that need the layout (beyond Latin-1, soft hyphen, underlined text), texts
// cut at their box, and a filled box painted over the text before it.
TEST(ReportPainter, PdfTextLooksAsThroughThePaintersTextLayout)
{
    TPreparedPage page;
    page.Width = 120;
    page.Height = 100;
    auto add = [&](const QRectF &rect, const QStringList &lines, TReportAlign align, auto change) {
        TPreparedItem item = textItem(rect, lines, align);
        change(item);
        page.Items.push_back(item);
    };
    auto same = [](TPreparedItem &) {};
    add(QRectF(5, 5, 50, 5), { u"Übungsfahrt 45 Minuten"_s }, TReportAlign::Left, same);
    add(QRectF(55, 5, 40, 5), { u"1.234,56"_s }, TReportAlign::Right, same);
    add(QRectF(95, 5, 20, 5), { u"B-00017"_s }, TReportAlign::Center,
        [](TPreparedItem &i) { i.Font.Bold = true; });
    add(QRectF(5, 12, 60, 15), { u"Müller-Lüdenscheidt"_s, u"Straße 7 ½"_s, u"«Öl» ¿Qué?"_s },
        TReportAlign::Left, [](TPreparedItem &i) { i.Font.Size = 8; });
    add(QRectF(65, 12, 50, 5), { u"Summe"_s }, TReportAlign::Right,
        [](TPreparedItem &i) { i.Color = QColor(u"#c00000"_s); });
    add(QRectF(65, 18, 50, 5), { u"Saldo"_s }, TReportAlign::Right, same);
    add(QRectF(5, 30, 50, 5), { u"Gebühr 12 €"_s }, TReportAlign::Left, same);
    add(QRectF(55, 30, 60, 5), { u"Fahr\u00adschule Łódź"_s }, TReportAlign::Center, same);
    add(QRectF(5, 37, 50, 5), { u"unterstrichen"_s }, TReportAlign::Left,
        [](TPreparedItem &i) { i.Font.Underline = true; });
    add(QRectF(55, 37, 15, 5), { u"WWWWWWWWWWWW"_s }, TReportAlign::Left, same);
    add(QRectF(5, 45, 50, 5), { u"darunter verdeckt"_s }, TReportAlign::Left, same);
    add(QRectF(20, 44, 20, 7), { u"Kasten"_s }, TReportAlign::Center, [](TPreparedItem &i) {
        i.Fill = QColor(u"#ffe080"_s);
        i.Font.Italic = true;
    });
    add(QRectF(5, 55, 50, 5), { u"danach"_s }, TReportAlign::Left, same);
    TPreparedReport report;
    report.Pages = { page };
    QBuffer ours;
    ExportReportPdf(report, &ours);

    const QImage picture = pdfPicture(ours.data(), 300);
    const QImage plain = pdfPicture(plainPdf(page), 300);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(picture, plain);
    EXPECT_EQ(PdfText(ours.data()), PdfText(plainPdf(page)));
}

namespace {

TPreparedItem markupItem(const QRectF &rect, const QString &markup, TReportAlign align, bool wrap = false)
{
    TPreparedItem item;
    item.Rect = rect;
    item.Html = true;
    item.Text = markup;
    item.Align = align;
    item.WordWrap = wrap;
    item.BreakText();
    return item;
}

} // namespace

// A text whose markup sets one format throughout paints exactly as the same text in that font,
// in every alignment, wrapped or not.
TEST(ReportPainter, MarkupOfAWholeTextPaintsAsItsFont)
{
    const struct
    {
        const char *Name;
        const char16_t *Markup;
        void (*Format)(TReportFont &);
    } formats[] = {
        { "no tags", u"Minuten  (Gesamtdauer)", [](TReportFont &) {} },
        { "bold", u"<b>Minuten  (Gesamtdauer)</b>", [](TReportFont &f) { f.Bold = true; } },
        { "italic", u"<i>Minuten  (Gesamtdauer)</i>", [](TReportFont &f) { f.Italic = true; } },
        { "underlined", u"<u>Minuten  (Gesamtdauer)</u>", [](TReportFont &f) { f.Underline = true; } },
    };
    for (const auto &f : formats)
        for (const TReportAlign align : { TReportAlign::Left, TReportAlign::Right, TReportAlign::Center })
            for (const bool wrap : { false, true }) {
                SCOPED_TRACE(::testing::Message() << f.Name << ", align " << int(align) << ", wrap " << wrap);
                TPreparedPage marked;
                marked.Width = 100;
                marked.Height = 40;
                const QRectF box(20, 10, wrap ? 22 : 60, 14);
                marked.Items.push_back(markupItem(box, QString::fromUtf16(f.Markup), align, wrap));
                TPreparedPage plain = marked;
                TPreparedItem &item = plain.Items.front();
                item.Html = false;
                item.Text = ReportRichText::Parse(item.Text).Text;
                f.Format(item.Font);
                item.BreakText();
                EXPECT_EQ(marked.Items.front().Lines, item.Lines);
                EXPECT_EQ(item.Lines.size() > 1, wrap);
                EXPECT_EQ(RenderPreparedPage(marked, Dpi), RenderPreparedPage(plain, Dpi));
            }
}

// Runs of several fonts in one line stand in their item's box as a plain text does: cut at the
// box where they reach beyond it, whole where they fit, right-aligned against the right edge.
TEST(ReportPainter, MarkupRunsStayInTheirBox)
{
    const QString wide = u"<b>WWWWWWWWWWWW</b>WWWWWW<i>WWWWWWWW</i>"_s;
    const QString fits = u"A<b>ller</b> <i>un</i><u>d</u>"_s;
    const struct
    {
        const char *Name;
        const QString &Markup;
        TReportAlign Align;
        bool Cut;
    } cases[] = {
        { "fits, left", fits, TReportAlign::Left, false },
        { "fits, right", fits, TReportAlign::Right, false },
        { "fits, centred", fits, TReportAlign::Center, false },
        { "wide, left", wide, TReportAlign::Left, true },
        { "wide, right", wide, TReportAlign::Right, true },
        { "wide, centred", wide, TReportAlign::Center, true },
    };
    const QRectF box(40, 20, 25, 6);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPreparedPage page;
        page.Width = 100;
        page.Height = 50;
        page.Items.push_back(markupItem(box, c.Markup, c.Align));
        const QImage image = RenderPreparedPage(page, Dpi);
        EXPECT_TRUE(inked(image, box));
        const double tolerance = 1.5 / PixelsPerMm;
        EXPECT_FALSE(inked(image, QRectF(0, 0, box.left() - tolerance, page.Height)));
        EXPECT_FALSE(inked(image, QRectF(box.right() + tolerance, 0, 100, page.Height)));
        if (c.Cut)
            continue;
        TPreparedPage roomy = page;
        TPreparedItem &item = roomy.Items.front();
        item.Rect = QRectF(box.left() - 30, box.top(), box.width() + 60, box.height());
        if (c.Align == TReportAlign::Left)
            item.Rect.setLeft(box.left());
        else if (c.Align == TReportAlign::Right)
            item.Rect.setRight(box.right());
        EXPECT_EQ(RenderPreparedPage(roomy, Dpi), image);
        // The line is as wide as the layout measures its runs.
        const TInk ink = inkExtent(image, Dpi, box.top(), box.bottom());
        const TReportRichText rich = ReportRichText::Parse(c.Markup);
        double width = 0;
        for (const TReportTextRun &run : rich.Runs)
            width += ReportTextMetrics::TextWidth(
                ReportRichText::FontOf(item.Font, run), rich.Text.mid(run.Start, run.Length));
        const double right = c.Align == TReportAlign::Right ? box.right() - ReportTextMetrics::PaddingX
            : c.Align == TReportAlign::Left                 ? box.left() + ReportTextMetrics::PaddingX + width
                                                            : box.center().x() + width / 2;
        EXPECT_NEAR(ink.Right, right, 0.3);
    }
}

// In the PDF the bold run is set in the bold font, and the text reads as without markup.
TEST(ReportPainter, MarkupRunsGoIntoThePdfInTheirFonts)
{
    TPreparedPage page;
    page.Width = 150;
    page.Height = 60;
    page.Items.push_back(markupItem(QRectF(10, 10, 130, 6),
        u"Minuten  (Gesamtdauer der Fahrstunden <b>aller</b> Fahrlehrer)"_s, TReportAlign::Left));
    page.Items.push_back(
        markupItem(QRectF(10, 20, 130, 6), u"<i>kursiv</i> und <b>fett</b>"_s, TReportAlign::Right));
    page.Items.push_back(markupItem(QRectF(10, 30, 40, 20),
        u"Gesamtdauer der Fahrstunden <b>aller</b> Fahrlehrer"_s, TReportAlign::Left, true));
    TPreparedReport report;
    report.Pages = { page };
    QBuffer pdf;
    ExportReportPdf(report, &pdf);
    EXPECT_EQ(PdfText(pdf.data()).split(u'\n', Qt::SkipEmptyParts),
        QStringList({ u"Minuten (Gesamtdauer der Fahrstunden aller Fahrlehrer)"_s, u"kursiv und fett"_s,
            u"Gesamtdauer der"_s, u"Fahrstunden aller"_s, u"Fahrlehrer"_s }));
    EXPECT_EQ(PdfStyledTexts(pdf.data()),
        QStringList({ u"Minuten (Gesamtdauer der Fahrstunden <b>aller</b> Fahrlehrer)"_s,
            u"<i>kursiv</i> und <b>fett</b>"_s, u"Gesamtdauer der"_s, u"Fahrstunden <b>aller</b>"_s,
            u"Fahrlehrer"_s }));
}
