#include "Platform/Report/ReportPainter.h"

#include "Platform/Report/ReportError.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QVarLengthArray>
#include <QXmlStreamWriter>

#include <array>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Tolerance in millimetres for a text that ends on its box's edge.
constexpr double Epsilon = 1e-6;

QPen penFor(const QColor &color, double widthMm, double pixelsPerMm)
{
    QPen pen(color);
    pen.setWidthF(widthMm * pixelsPerMm); // 0: one device pixel (hairline)
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Texts are drawn in the space of the layout's reference resolution, scaled to the device:
// glyph advances then grow linearly with the resolution, so a line painted at 96 or 300 dpi
// is as wide as the layout measured it and as in PDF. At the device's own pixel size, a
// font's advances are rounded to whole pixels, which makes small text several per cent
// wider or narrower. The fonts are those of that space and their metrics are in its pixels.
//
// The fonts of the pages painted on one kind of device: a report uses a handful, so a
// short list, the last one found first, serves every text item without building a font
// or its metrics again.
class TPaintFonts
{
public:
    struct Entry
    {
        TReportFont Font;
        QFont QtFont;
        QFontMetricsF Metrics;
        double LineHeight; // millimetres, from the reference metrics of the layout
        double Ascent;
        // The font's glyphs and advances (text-space pixels) of the Latin-1 characters;
        // glyph 0 where a character is laid out otherwise than by its own glyph.
        QRawFont Raw;
        std::array<quint32, 256> Glyphs;
        std::array<double, 256> Advances;
    };

    /// The fonts for one page on device; they stay valid until the next call. scale is the
    /// factor on point sizes for the device as the painter's transform leaves it.
    static TPaintFonts &For(const QPaintDevice *device, double scale)
    {
        static thread_local TPaintFonts fonts;
        const int dpiX = device->logicalDpiX();
        const int dpiY = device->logicalDpiY();
        if (fonts.FDpiX != dpiX || fonts.FDpiY != dpiY || fonts.FScale != scale
            || fonts.FEntries.size() > 64) {
            fonts.FEntries.clear();
            fonts.FDpiX = dpiX;
            fonts.FDpiY = dpiY;
            fonts.FScale = scale;
        }
        fonts.FDevice = device;
        return fonts;
    }

    Entry &Get(const TReportFont &font)
    {
        if (FLast < FEntries.size() && FEntries[FLast]->Font == font)
            return *FEntries[FLast];
        for (std::size_t i = 0; i < FEntries.size(); ++i)
            if (FEntries[i]->Font == font) {
                FLast = i;
                return *FEntries[i];
            }
        const QFont qtFont = ReportTextMetrics::ToQFont(font, FScale);
        auto entry = std::make_unique<Entry>(
            Entry { font, qtFont, QFontMetricsF(qtFont, FDevice), ReportTextMetrics::LineHeight(font),
                ReportTextMetrics::Ascent(font), QRawFont::fromFont(QFont(qtFont, FDevice)), {}, {} });
        fillGlyphs(*entry);
        FEntries.push_back(std::move(entry));
        FLast = FEntries.size() - 1;
        return *FEntries.back();
    }

    /// Whether every character of line is drawn by its own glyph (see Entry::Glyphs).
    static bool ByGlyphs(const Entry &entry, const QString &line)
    {
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            if (u >= 256 || entry.Glyphs[u] == 0)
                return false;
        }
        return true;
    }

    /// The advance of a line that ByGlyphs accepts, in text-space pixels: the sum of its
    /// characters' advances, which is what the painter's own layout gives such a line.
    static double GlyphsWidth(const Entry &entry, const QString &line)
    {
        double width = 0;
        for (const QChar c : line)
            width += entry.Advances[c.unicode()];
        return width;
    }

private:
    // Control characters and the soft hyphen take no glyph of their own in a text layout,
    // underlined text draws its line with the text, and a font without a character
    // falls back to another: such lines take the painter's text layout.
    static void fillGlyphs(Entry &entry)
    {
        entry.Glyphs.fill(0);
        entry.Advances.fill(0);
        if (!entry.Raw.isValid() || entry.Font.Underline)
            return;
        std::array<QChar, 256> chars;
        for (std::size_t c = 0; c < chars.size(); ++c)
            chars[c] = QChar(char16_t(c));
        int count = int(chars.size());
        if (!entry.Raw.glyphIndexesForChars(chars.data(), count, entry.Glyphs.data(), &count)
            || count != int(chars.size())) {
            entry.Glyphs.fill(0);
            return;
        }
        std::array<QPointF, 256> advances;
        entry.Raw.advancesForGlyphIndexes(entry.Glyphs.data(), advances.data(), count);
        for (std::size_t c = 0; c < chars.size(); ++c) {
            const bool own = (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c != 0xad);
            if (!own)
                entry.Glyphs[c] = 0;
            entry.Advances[c] = advances[c].x();
        }
    }

    std::vector<std::unique_ptr<Entry>> FEntries;
    std::size_t FLast = 0;
    int FDpiX = 0;
    int FDpiY = 0;
    double FScale = 0;
    const QPaintDevice *FDevice = nullptr;
};

// The factor from the text space of the reference resolution to device pixels.
double textScale(const TPaintOptions &o)
{
    const double k = o.PixelsPerMm * 25.4 / ReportTextMetrics::ReferenceDpi;
    return qFuzzyCompare(k, 1.0) ? 1.0 : k; // PDF is written at the reference resolution
}

// The text of one page on its painter. The lines of one item are drawn with one call, as
// glyphs taken from the font's table: the painter's text layout of a line costs more than
// its glyphs, and each call costs a PDF a text object with font, colour and state. Items
// keep text objects of their own, which PDF readers take for separate texts (reading order,
// selection). The painter's pen and font are set only when they change. Lines with
// characters that need the text layout are drawn by it.
class TPageText
{
public:
    TPageText(QPainter &painter, double scale)
        : FPainter(painter)
        , FScale(scale)
    {
    }
    TPageText(const TPageText &) = delete;
    TPageText &operator=(const TPageText &) = delete;

    /// Draws line with its baseline's start at origin (text space) in font and color;
    /// byGlyphs is what TPaintFonts::ByGlyphs says of it.
    void Add(const TPaintFonts::Entry &font, const QColor &color, const QPointF &origin, const QString &line,
        bool byGlyphs)
    {
        if (line.isEmpty())
            return;
        if (!byGlyphs) {
            Flush();
            UseFont(font);
            UsePen(color);
            drawScaled([&] { FPainter.drawText(origin, line); });
            return;
        }
        if (&font != FFont || color != FColor)
            Flush();
        FFont = &font;
        FColor = color;
        double x = origin.x();
        for (const QChar c : line) {
            FGlyphs.push_back(font.Glyphs[c.unicode()]);
            FPositions.emplace_back(x, origin.y());
            x += font.Advances[c.unicode()];
        }
    }

    /// Draws the glyphs added since the last call: at the end of each item.
    void Flush()
    {
        if (FGlyphs.empty())
            return;
        UsePen(FColor);
        QGlyphRun run;
        run.setRawFont(FFont->Raw);
        run.setRawData(FGlyphs.data(), FPositions.data(), int(FGlyphs.size()));
        drawScaled([&] { FPainter.drawGlyphRun(QPointF(), run); });
        FGlyphs.clear();
        FPositions.clear();
    }

    /// Something else set the painter's pen.
    void PenChanged() { FPen.reset(); }

    /// Runs paint inside save and restore of the painter, keeping track of its pen and font.
    template <typename Paint> void Saved(Paint paint)
    {
        Flush();
        const std::optional<QColor> pen = FPen;
        const TPaintFonts::Entry *font = FPainterFont;
        FPainter.save();
        paint();
        Flush();
        FPainter.restore();
        FPen = pen;
        FPainterFont = font;
    }

private:
    void UsePen(const QColor &color)
    {
        if (FPen != color) {
            FPainter.setPen(color);
            FPen = color;
        }
    }

    void UseFont(const TPaintFonts::Entry &font)
    {
        if (FPainterFont != &font) {
            FPainter.setFont(font.QtFont);
            FPainterFont = &font;
        }
    }

    template <typename Draw> void drawScaled(Draw draw)
    {
        if (FScale == 1) {
            draw();
            return;
        }
        const QTransform deviceTransform = FPainter.worldTransform();
        FPainter.scale(FScale, FScale);
        draw();
        FPainter.setWorldTransform(deviceTransform);
    }

    QPainter &FPainter;
    double FScale;
    std::vector<quint32> FGlyphs;
    std::vector<QPointF> FPositions;
    const TPaintFonts::Entry *FFont = nullptr; // of the gathered glyphs
    QColor FColor;
    std::optional<QColor> FPen; // what the painter has been given
    const TPaintFonts::Entry *FPainterFont = nullptr;
};

// A part of a line of a text with markup, in the font of its run.
struct TLinePiece
{
    const TPaintFonts::Entry *Font;
    QString Text;
    bool ByGlyphs;
    double Width; // device pixels
};

void paintText(QPainter &p, const TPreparedItem &item, const TPaintOptions &o, const QRectF &rect,
    TPaintFonts &fonts, TPageText &text)
{
    const double ppm = o.PixelsPerMm;
    const double k = textScale(o);
    if (item.Fill.isValid())
        p.fillRect(rect, item.Fill);
    if (!item.Lines.isEmpty() && !(item.Lines.size() == 1 && item.Lines.first().isEmpty())) {
        TPaintFonts::Entry &font = fonts.Get(item.Font);
        const double lineHeight = font.LineHeight;
        const double total = static_cast<double>(item.Lines.size()) * lineHeight;
        double top = item.Rect.top();
        if (item.VAlign == TReportVAlign::Center)
            top += (item.Rect.height() - total) / 2;
        else if (item.VAlign == TReportVAlign::Bottom)
            top = item.Rect.bottom() - total;
        const double dx = rect.left() - item.Rect.left() * ppm; // the page's offset in pixels
        const double dy = rect.top() - item.Rect.top() * ppm;

        // Where each line starts, from one measure of each line.
        const qsizetype count = item.Lines.size();
        QVarLengthArray<double, 8> xs(count);
        QVarLengthArray<bool, 8> byGlyphs(count);
        bool inside = top >= item.Rect.top() - Epsilon && top + total <= item.Rect.bottom() + Epsilon;
        const double left = rect.left();
        const double right = rect.right();
        auto place = [&](qsizetype i, double width) {
            double x = 0;
            switch (item.Align) {
            case TReportAlign::Left:
                x = (item.Rect.left() + ReportTextMetrics::PaddingX) * ppm + dx;
                break;
            case TReportAlign::Right:
                x = (item.Rect.right() - ReportTextMetrics::PaddingX) * ppm - width + dx;
                break;
            case TReportAlign::Center:
                x = item.Rect.center().x() * ppm - width / 2 + dx;
                break;
            }
            inside = inside && x >= left && x + width <= right;
            xs[i] = x;
        };
        auto baseline = [&](qsizetype i) {
            return (top + static_cast<double>(i) * lineHeight + font.Ascent) * ppm + dy;
        };
        // A text with markup: each line in pieces of one run each, drawn one after the other.
        const bool rich = item.Html && item.LineStarts.size() == count;
        std::vector<std::vector<TLinePiece>> pieces(rich ? count : 0);
        for (qsizetype i = 0; i < count; ++i) {
            const QString &line = item.Lines.at(i);
            if (rich) {
                double width = 0;
                const qsizetype start = item.LineStarts.at(i);
                const qsizetype end = start + line.size();
                for (const TReportTextRun &run : item.Runs) {
                    const qsizetype from = std::max(start, run.Start);
                    const qsizetype to = std::min(end, run.Start + run.Length);
                    if (from >= to)
                        continue;
                    TLinePiece piece { &fonts.Get(ReportRichText::FontOf(item.Font, run)),
                        line.mid(from - start, to - from), false, 0 };
                    piece.ByGlyphs = TPaintFonts::ByGlyphs(*piece.Font, piece.Text);
                    piece.Width = (piece.ByGlyphs ? TPaintFonts::GlyphsWidth(*piece.Font, piece.Text)
                                                  : piece.Font->Metrics.horizontalAdvance(piece.Text))
                        * k;
                    width += piece.Width;
                    pieces[i].push_back(std::move(piece));
                }
                place(i, width);
                continue;
            }
            byGlyphs[i] = TPaintFonts::ByGlyphs(font, line);
            place(i,
                (byGlyphs[i] ? TPaintFonts::GlyphsWidth(font, line) : font.Metrics.horizontalAdvance(line))
                    * k);
        }
        auto addLines = [&] {
            for (qsizetype i = 0; i < count; ++i) {
                if (!rich) {
                    text.Add(
                        font, item.Color, QPointF(xs[i], baseline(i)) / k, item.Lines.at(i), byGlyphs[i]);
                    continue;
                }
                double x = xs[i];
                for (const TLinePiece &piece : pieces[i]) {
                    text.Add(
                        *piece.Font, item.Color, QPointF(x, baseline(i)) / k, piece.Text, piece.ByGlyphs);
                    x += piece.Width;
                }
            }
        };
        // Only a text that reaches beyond its box is cut at the box.
        if (inside) {
            addLines();
            text.Flush();
        } else {
            text.Saved([&] {
                p.setClipRect(rect);
                addLines();
            });
        }
    }
    if (item.Frame != 0) {
        p.setPen(penFor(item.FrameColor, item.FrameWidth, ppm));
        text.PenChanged();
        if (item.Frame & ReportFrame::Left)
            p.drawLine(rect.topLeft(), rect.bottomLeft());
        if (item.Frame & ReportFrame::Top)
            p.drawLine(rect.topLeft(), rect.topRight());
        if (item.Frame & ReportFrame::Right)
            p.drawLine(rect.topRight(), rect.bottomRight());
        if (item.Frame & ReportFrame::Bottom)
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

void paintPicture(QPainter &p, const TPreparedItem &item, const TPaintOptions &o, const QRectF &rect)
{
    if (item.Image.isNull() || rect.isEmpty())
        return;
    const QSizeF imageSize = item.Image.size();
    QRectF target = rect;
    if (item.Fit == TReportFit::Keep) {
        const QSizeF scaled = imageSize.scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), scaled);
        target.moveCenter(rect.center());
    } else if (item.Fit == TReportFit::Center) {
        // Natural size from the picture's resolution (96 dpi when it has none).
        const double dpm = item.Image.dotsPerMeterX() > 0 ? item.Image.dotsPerMeterX() : 96 / 0.0254;
        const double mmPerPixel = 1000.0 / dpm;
        target = QRectF(QPointF(), imageSize * mmPerPixel * o.PixelsPerMm);
        target.moveCenter(rect.center());
    }
    p.save();
    p.setClipRect(rect);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, item.Image);
    p.restore();
}

QString xmpMetadata(const TPdfOptions &o)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeProcessingInstruction(u"xpacket"_s, u"begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\""_s);
    w.writeStartElement(u"x:xmpmeta"_s);
    w.writeAttribute(u"xmlns:x"_s, u"adobe:ns:meta/"_s);
    w.writeStartElement(u"rdf:RDF"_s);
    w.writeAttribute(u"xmlns:rdf"_s, u"http://www.w3.org/1999/02/22-rdf-syntax-ns#"_s);
    w.writeStartElement(u"rdf:Description"_s);
    w.writeAttribute(u"rdf:about"_s, QString());
    w.writeAttribute(u"xmlns:dc"_s, u"http://purl.org/dc/elements/1.1/"_s);
    w.writeAttribute(u"xmlns:xmp"_s, u"http://ns.adobe.com/xap/1.0/"_s);
    auto alt = [&](const QString &element, const QString &value) {
        if (value.isEmpty())
            return;
        w.writeStartElement(element);
        w.writeStartElement(u"rdf:Alt"_s);
        w.writeStartElement(u"rdf:li"_s);
        w.writeAttribute(u"xml:lang"_s, u"x-default"_s);
        w.writeCharacters(value);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    };
    alt(u"dc:title"_s, o.Title);
    if (!o.Author.isEmpty()) {
        w.writeStartElement(u"dc:creator"_s);
        w.writeStartElement(u"rdf:Seq"_s);
        w.writeTextElement(u"rdf:li"_s, o.Author);
        w.writeEndElement();
        w.writeEndElement();
    }
    alt(u"dc:description"_s, o.Subject);
    if (!o.Creator.isEmpty())
        w.writeTextElement(u"xmp:CreatorTool"_s, o.Creator);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeProcessingInstruction(u"xpacket"_s, u"end=\"w\""_s);
    return xml;
}

} // namespace

TPaintOptions TPaintOptions::ForDevice(const QPaintDevice &device, double zoom)
{
    TPaintOptions o;
    o.PixelsPerMm = device.logicalDpiX() * zoom / 25.4;
    o.FontScale = zoom;
    return o;
}

void PaintPreparedPage(QPainter &painter, const TPreparedPage &page, const TPaintOptions &options)
{
    const double ppm = options.PixelsPerMm;
    const QPointF offset(options.OffsetLeft * ppm, options.OffsetTop * ppm);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Entries stay where they are until the next page.
    TPaintFonts &fonts = TPaintFonts::For(painter.device(), options.FontScale / textScale(options));
    TPageText text(painter, textScale(options));
    for (const TPreparedItem &item : page.Items) {
        if (options.Printing && !item.Printable)
            continue;
        const QRectF rect(item.Rect.left() * ppm + offset.x(), item.Rect.top() * ppm + offset.y(),
            item.Rect.width() * ppm, item.Rect.height() * ppm);
        switch (item.ItemType) {
        case TPreparedItem::Type::Text:
            paintText(painter, item, options, rect, fonts, text);
            break;
        case TPreparedItem::Type::Line:
            painter.setPen(penFor(item.Color, item.LineWidth, ppm));
            text.PenChanged();
            painter.drawLine(rect.topLeft(), rect.topLeft() + QPointF(rect.width(), rect.height()));
            break;
        case TPreparedItem::Type::Picture:
            paintPicture(painter, item, options, rect);
            break;
        }
    }
    painter.restore();
}

QImage RenderPreparedPage(const TPreparedPage &page, double dpi)
{
    const double dotsPerMm = dpi / 25.4;
    QImage image(qMax(1, qRound(page.Width * dotsPerMm)), qMax(1, qRound(page.Height * dotsPerMm)),
        QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TPaintOptions options = TPaintOptions::ForDevice(image);
    options.Printing = true;
    PaintPreparedPage(painter, page, options);
    return image;
}

QPageLayout PreparedPageLayout(const TPreparedPage &page)
{
    const bool landscape = page.Width > page.Height;
    const QSizeF portrait(std::min(page.Width, page.Height), std::max(page.Width, page.Height));
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
        QPageLayout::Millimeter);
}

void ExportReportPdf(const TPreparedReport &report, QIODevice *device, const TPdfOptions &options)
{
    if (report.Pages.isEmpty())
        throw EReportError(u"Der Bericht hat keine Seiten."_s);
    if (!device)
        throw EReportError(u"Für die PDF-Datei fehlt das Ziel."_s);
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly))
        throw EReportError(u"Die PDF-Datei lässt sich nicht öffnen: %1"_s.arg(device->errorString()));
    if (!device->isWritable())
        throw EReportError(u"In die PDF-Datei lässt sich nicht schreiben."_s);

    QPdfWriter writer(device);
    writer.setResolution(1200);
    writer.setCreator(options.Creator);
    writer.setTitle(options.Title);
    writer.setDocumentXmpMetadata(xmpMetadata(options).toUtf8());
    writer.setPageLayout(PreparedPageLayout(report.Pages.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EReportError(u"Die PDF-Datei lässt sich nicht schreiben."_s);
    TPaintOptions paint = TPaintOptions::ForDevice(writer);
    paint.Printing = true;
    for (qsizetype i = 0; i < report.Pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(PreparedPageLayout(report.Pages.at(i)));
            writer.newPage();
        }
        PaintPreparedPage(painter, report.Pages.at(i), paint);
    }
    painter.end();
}

void PrintPreparedReport(const TPreparedReport &report, QPrinter &printer, const TPrintOptions &options)
{
    if (report.Pages.isEmpty())
        return;
    printer.setFullPage(true);
    if (!options.DocumentName.isEmpty())
        printer.setDocName(options.DocumentName);
    int first = 0;
    int last = report.PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : last, first, last);
    }
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setPageLayout(PreparedPageLayout(report.Pages.at(first)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError(u"Der Drucker „%1“ lässt sich nicht ansprechen."_s.arg(printer.printerName()));
    TPaintOptions paint = TPaintOptions::ForDevice(printer);
    paint.Printing = true;
    paint.OffsetLeft = options.OffsetLeft;
    paint.OffsetTop = options.OffsetTop;
    bool firstSheet = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = first; i <= last; ++i) {
            if (!firstSheet) {
                printer.setPageLayout(PreparedPageLayout(report.Pages.at(i)));
                printer.newPage();
            }
            firstSheet = false;
            PaintPreparedPage(painter, report.Pages.at(i), paint);
        }
    }
    painter.end();
}
