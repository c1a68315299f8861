/*
 * Paints the toolbar images with QPainter and hands them out as icons. RichTextGlyph looks in a
 * static cache first; on a miss, render prepares a scaled painter and drawGlyph chooses the
 * shapes, many of them through the small draw functions. These change pen, brush and font without
 * restoring them, so a step that follows one must set what it needs itself. Later shapes cover
 * earlier ones, which makes the drawing order part of each image. Since pixmaps are created, a
 * QGuiApplication must exist before the first call.
 */
#include "Platform/RichText/RichTextGlyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Every glyph is drawn on a 16 x 16 grid; the 32-pixel image scales the painter.
const QColor Ink(0x33, 0x33, 0x33);
// Marks the telling part of a glyph, such as the arrow, the list marks or the raised digit,
// against the grey of the rest.
const QColor Accent(0x2a, 0x6c, 0xc0);
const QColor Paper(Qt::white);

// The box runs from y -1 to 14, so the letter sits slightly high and leaves room for the underline
// at 14.5. The font size is in grid units and grows with the painter's scale: 13 becomes 26 pixels
// in the large image.
void drawLetter(QPainter &p, const QString &letter, bool bold, bool italic)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(Ink);
    p.drawText(QRectF(0, -1, 16, 15), Qt::AlignCenter, letter);
}

// Each pair holds the start and end x of one text line, from top to bottom. The lines lie at y 3,
// 6.3, 9.6 and 12.9; flat caps make them end exactly at the given x.
void drawLines(QPainter &p, const std::array<std::pair<double, double>, 4> &spans)
{
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    double y = 3;
    for (const auto &[from, to] : spans) {
        p.drawLine(QPointF(from, y), QPointF(to, y));
        y += 3.3;
    }
}

// The digit's box covers y 0 to 8 when raised and 8 to 16 when lowered, while the x keeps its
// place in both glyphs.
void drawScript(QPainter &p, bool above)
{
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Ink);
    p.drawText(QRectF(0, 2, 10, 12), Qt::AlignCenter, u"x"_s);
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Accent);
    p.drawText(QRectF(9, above ? 0 : 8, 7, 8), Qt::AlignCenter, u"2"_s);
}

// The three rows are centred on y 3.5, 8 and 12.5. The digit boxes start 3 units higher and are 6
// high, so digits and dots share the centre of their line.
void drawListMarks(QPainter &p, bool numbers)
{
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 3.5 + i * 4.5), QPointF(15, 3.5 + i * 4.5));
    if (numbers) {
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(6);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Accent);
        for (int i = 0; i < 3; ++i)
            p.drawText(QRectF(0, 0.5 + i * 4.5, 6, 6), Qt::AlignCenter, QString::number(i + 1));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3, 3.5 + i * 4.5), 1.6, 1.6);
    }
}

// Meant for horizontal arrows: the head looks at the x direction alone. The tip lies 1.5 beyond to
// and the base 2 before it; from (1, 8) to (5, 8) the head spans x 3 to 6.5. An arrow with equal x
// values would point left.
void drawArrow(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(QPen(Accent, 1.5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to);
    const double dir = to.x() > from.x() ? 1 : -1;
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPolygon(
        QPolygonF({ to + QPointF(dir * 1.5, 0), to + QPointF(-dir * 2, -3), to + QPointF(-dir * 2, 3) }));
}

void drawLevel(QPainter &p, bool deeper)
{
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    // The two middle lines start at x 8 instead of 1, which frees the space on the left for the
    // arrow at y 8.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(i == 0 || i == 3 ? 1 : 8, 2.5 + i * 3.6), QPointF(15, 2.5 + i * 3.6));
    if (deeper)
        drawArrow(p, QPointF(1, 8), QPointF(5, 8));
    else
        drawArrow(p, QPointF(6, 8), QPointF(2, 8));
}

void drawMagnifier(QPainter &p, QPointF centre, double radius)
{
    p.setBrush(QColor(0xdd, 0xea, 0xf8));
    p.setPen(QPen(Ink, 1.5));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Ink, 2.4, Qt::SolidLine, Qt::RoundCap));
    // 0.72 is just over the cosine of 45 degrees, so the handle starts at the rim of the lens.
    // With centre 6.5 and radius 4.5 it runs from about 9.7 to 13.8 in both directions.
    const double d = radius * 0.72;
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d + radius * 0.9, d + radius * 0.9));
}

// The body is painted between the two sheets: the lower sheet overlaps its front and seems to come
// out of it.
void drawPrinter(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4.5));
    p.setPen(QPen(Accent, 1));
    p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
}

// There is no default branch, so compilers that check enum switches can report a glyph without a
// case. Such a glyph would come out as an empty, transparent image.
void drawGlyph(QPainter &p, TRichTextGlyph glyph)
{
    using G = TRichTextGlyph;
    switch (glyph) {
    case G::Bold:
        drawLetter(p, u"F"_s, true, false);
        break;
    case G::Italic:
        drawLetter(p, u"K"_s, false, true);
        break;
    case G::Underline:
        drawLetter(p, u"U"_s, false, false);
        p.setPen(QPen(Accent, 1.5));
        p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
        break;
    case G::StrikeOut:
        drawLetter(p, u"S"_s, false, false);
        p.setPen(QPen(Accent, 1.5));
        p.drawLine(QPointF(2, 7.5), QPointF(14, 7.5));
        break;
    case G::Subscript:
        drawScript(p, false);
        break;
    case G::Superscript:
        drawScript(p, true);
        break;
    case G::AlignLeft:
        drawLines(p, { { { 1, 15 }, { 1, 10 }, { 1, 15 }, { 1, 8 } } });
        break;
    case G::AlignCenter:
        drawLines(p, { { { 1, 15 }, { 4, 12 }, { 1, 15 }, { 5, 11 } } });
        break;
    case G::AlignRight:
        drawLines(p, { { { 1, 15 }, { 6, 15 }, { 1, 15 }, { 8, 15 } } });
        break;
    case G::AlignJustify:
        drawLines(p, { { { 1, 15 }, { 1, 15 }, { 1, 15 }, { 1, 15 } } });
        break;
    case G::Bullets:
        drawListMarks(p, false);
        break;
    case G::Numbers:
        drawListMarks(p, true);
        break;
    case G::NextLevel:
        drawLevel(p, true);
        break;
    case G::PriorLevel:
        drawLevel(p, false);
        break;
    case G::Cut:
        p.setPen(QPen(Ink, 1.3));
        p.drawLine(QPointF(5.5, 10), QPointF(11, 1.5));
        p.drawLine(QPointF(10.5, 10), QPointF(5, 1.5));
        p.setPen(QPen(Accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(4.5, 12.3), 2.3, 2.3);
        p.drawEllipse(QPointF(11.5, 12.3), 2.3, 2.3);
        break;
    case G::Copy:
        p.setPen(QPen(Ink, 1));
        // The opaque fill lets the front sheet hide the corner of the one behind it.
        p.setBrush(Paper);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
        p.setPen(QPen(Accent, 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8.5, 7.5 + i * 2.2), QPointF(12.5, 7.5 + i * 2.2));
        break;
    case G::Paste:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(0xc8, 0x9b, 0x5a));
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
        p.setBrush(QColor(0x9a, 0xa4, 0xb0));
        p.drawRect(QRectF(4.5, 1, 4, 3));
        p.setBrush(Paper);
        p.drawRect(QRectF(6.5, 6.5, 8, 9));
        p.setPen(QPen(Accent, 1));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8.5, 9 + i * 2.2), QPointF(12.5, 9 + i * 2.2));
        break;
    // The braces give path its own scope; without them the later case labels would jump past its
    // initialisation, which C++ forbids.
    case G::Undo: {
        QPainterPath path;
        path.moveTo(4, 6.5);
        path.cubicTo(8, 2.5, 15, 4, 12, 13);
        p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        // drawPath also fills, and a brush would turn the open curve into a solid area.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawPolygon(QPolygonF({ QPointF(1, 8), QPointF(6.5, 3), QPointF(7, 9) }));
        break;
    }
    case G::SelectAll:
        p.setPen(QPen(Ink, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xb5, 0xd0, 0xf0));
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    case G::Find:
        drawMagnifier(p, QPointF(6.5, 6.5), 4.5);
        break;
    case G::Replace:
        drawMagnifier(p, QPointF(5, 5), 3.5);
        drawArrow(p, QPointF(8, 13), QPointF(13.5, 13));
        break;
    case G::Print:
        drawPrinter(p);
        break;
    case G::PrinterSetup:
        // Shrinks the printer towards the top left: x becomes 0.85x - 1, so its right edge moves
        // from 14.5 to about 11.3. restore() must come before the next strokes, whose coordinates
        // are on the full grid again.
        p.save();
        p.translate(-1, -1);
        p.scale(0.85, 0.85);
        drawPrinter(p);
        p.restore();
        p.setPen(QPen(Accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 15), QPointF(14.5, 10.5));
        p.setPen(QPen(Accent, 1.2));
        p.setBrush(Paper);
        p.drawEllipse(QPointF(14, 11), 1.6, 1.6);
        break;
    }
}

QPixmap render(TRichTextGlyph glyph, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it must be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Size 32 gives a factor of 2, which also doubles pen widths: a 1.4 line is drawn 2.8 pixels
    // wide.
    painter.scale(size / 16.0, size / 16.0);
    drawGlyph(painter, glyph);
    return pixmap;
}

} // namespace

QIcon RichTextGlyph(TRichTextGlyph glyph)
{
    // Drawn once; every editor shares them.
    static QHash<TRichTextGlyph, QIcon> icons;
    // operator[] inserts a null icon on the first request, and filling it through the reference
    // fills the cache entry. The reference stays valid because the hash isn't touched again before
    // the return.
    QIcon &icon = icons[glyph];
    if (icon.isNull()) {
        icon.addPixmap(render(glyph, 16));
        icon.addPixmap(render(glyph, 32));
    }
    return icon;
}
