/*
 * Paints small glyphs in code and combines them with the icon theme and the widget style. Icon
 * requests pass through the cache of theme look-ups in ThemeIcon, which falls back to an image of
 * the caller or to the style's standard icon. Check indicators take another path: a strip is cut
 * into single pixmaps, and SetCheckGlyphs hands them to a proxy style set on one widget. The two
 * icon lists are function-local statics, built at the first call and kept, so a later change of
 * theme does not reach them.
 */
#include "Platform/Widgets/Glyphs.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStandardPaths>
#include <QStyleOption>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int CheckSize = 13;
constexpr int ImageSize = 16;

// The pixels of a new QPixmap are undefined, so the fill is what makes the unpainted parts
// see-through.
QPixmap transparentPixmap(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The three points are fractions of the box, so one shape serves boxes of different sizes. In the
// 12-unit box at 0.5 the stroke runs from (3.14, 6.74) down to (5.54, 9.14) and up to (9.86,
// 3.86). The painter keeps this pen and an empty brush afterwards.
void drawCheckMark(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    path.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.28);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Unchecked, checked, grayed: a flat box with a one-pixel frame.
QPixmap flatCheckStrip()
{
    QPixmap strip = transparentPixmap(3 * CheckSize, CheckSize);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int glyph = 0; glyph < 3; ++glyph) {
        // The half-pixel offset centres the one-pixel pen on whole pixels and keeps the frame
        // sharp under antialiasing. Glyph 1 starts at 13.5 and is 12 wide, so its frame fills the
        // columns 13 and 25, the first and last of its cell.
        const QRectF box(glyph * CheckSize + 0.5, 0.5, CheckSize - 1, CheckSize - 1);
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setBrush(glyph == 2 ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
        p.drawRect(box);
        if (glyph == 1)
            drawCheckMark(p, box, QColor(0x20, 0x20, 0x20), 1.8);
        else if (glyph == 2)
            drawCheckMark(p, box, QColor(0x90, 0x90, 0x90), 1.8);
    }
    return strip;
}

// Two rows of ticked boxes with a line of text beside each.
QPixmap markItemsGlyph()
{
    QPixmap pixmap = transparentPixmap(ImageSize, ImageSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 2; ++row) {
        const QRectF box(1.5, 1.5 + row * 7, 6, 6);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
        drawCheckMark(p, box, QColor(0x10, 0x60, 0x10), 1.4);
        // drawCheckMark has left its own pen in the painter, so the text line needs its pen set
        // again.
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5));
        p.drawLine(QPointF(10, box.center().y()), QPointF(15, box.center().y()));
    }
    return pixmap;
}

QIcon letterImage(const QString &text, int pixelSize)
{
    QPixmap pixmap = transparentPixmap(ImageSize, ImageSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(QColor(0x7A, 0x96, 0xDF), 1));
    p.setBrush(QColor(0xF4, 0xF7, 0xFE));
    p.drawRoundedRect(QRectF(0.5, 0.5, ImageSize - 1, ImageSize - 1), 3, 3);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(QColor(0x1A, 0x33, 0x7A));
    p.drawText(QRect(0, 0, ImageSize, ImageSize), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QIcon paintedImage(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap = transparentPixmap(ImageSize, ImageSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pixmap);
}

QList<QIcon> makeListWorkingImages()
{
    QList<QIcon> images;
    images << paintedImage([](QPainter &p) { // add: a green plus
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x8B, 0x3A));
        p.drawRect(QRectF(6.5, 2.5, 3, 11));
        p.drawRect(QRectF(2.5, 6.5, 11, 3));
    });
    images << paintedImage([](QPainter &p) { // delete: a red cross
        p.setPen(QPen(QColor(0xC8, 0x28, 0x28), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
    images << paintedImage([](QPainter &p) { // edit: a pencil
        p.translate(8, 8);
        // The pencil is built lying along the x axis around the origin and turned as a whole. The
        // tip at (7, 0) lands near (12.95, 3.05), so it points to the upper right.
        p.rotate(-45);
        p.setPen(QPen(QColor(0x60, 0x48, 0x10), 1));
        p.setBrush(QColor(0xF2, 0xC2, 0x38));
        p.drawRect(QRectF(-5.5, -2, 9, 4));
        QPainterPath tip;
        tip.moveTo(3.5, -2);
        tip.lineTo(7, 0);
        tip.lineTo(3.5, 2);
        tip.closeSubpath();
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawPath(tip);
    });
    images << paintedImage([](QPainter &p) { // view: a magnifier
        p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.6));
        p.setBrush(QColor(0xDD, 0xEB, 0xFF));
        p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
    });
    // The empty icon holds position 4, so that the printer stays at index 5.
    images << QIcon();
    images << paintedImage([](QPainter &p) { // print: a printer with a sheet
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xA8, 0xA8, 0xA8));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    });
    return images;
}

// Draws the check indicators with the glyphs it holds; everything else is the base style's.
class CheckGlyphStyle : public QProxyStyle
{
public:
    explicit CheckGlyphStyle(QList<QPixmap> glyphs)
        : FGlyphs(std::move(glyphs))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        int glyph = option->state & State_On ? 1 : 0;
        // The third state is tested after State_On and overrides it. A strip of two glyphs has no
        // grayed one, so the checked glyph stands in and the index stays inside the list.
        if (option->state & State_NoChange)
            glyph = FGlyphs.size() > 2 ? 2 : 1;
        QPixmap pixmap = FGlyphs.at(glyph);
        if (!(option->state & State_Enabled))
            pixmap = generatedIconPixmap(QIcon::Disabled, pixmap, option);
        const QRect target
            = QStyle::alignedRect(option->direction, Qt::AlignCenter, pixmap.size(), option->rect);
        painter->drawPixmap(target, pixmap);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // The indicator's size comes from the first glyph, so views and check boxes reserve the
        // room that drawPrimitive fills. first() and at(1) need at least two glyphs, which
        // SetCheckGlyphs ensures before it makes the style.
        if (metric == PM_IndicatorWidth)
            return FGlyphs.first().width();
        if (metric == PM_IndicatorHeight)
            return FGlyphs.first().height();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    QList<QPixmap> FGlyphs;
};

constexpr const char *GlyphStyleName = "lzCheckGlyphStyle";

} // namespace

QPixmap LoadResourceBitmap(const QString &name)
{
    if (name == u"IDS_FLATCHECK"_s)
        return flatCheckStrip();
    if (name == u"IDS_MARK_ITEMS"_s)
        return markItemsGlyph();
    return {};
}

QList<QPixmap> SplitGlyphs(const QPixmap &strip, int count)
{
    QList<QPixmap> glyphs;
    if (strip.isNull() || count < 1)
        return glyphs;
    // Integer division: 39 pixels and 3 glyphs give 13 each, while a strip of 40 also gives 13 and
    // its last column is dropped.
    const int width = strip.width() / count;
    for (int i = 0; i < count; ++i)
        glyphs << strip.copy(i * width, 0, width, strip.height());
    return glyphs;
}

const QList<QIcon> &LettersFilterImages()
{
    static const QList<QIcon> images = [] {
        QList<QIcon> list;
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            list << letterImage(QString(QChar(c)), 11);
        // Three characters have to fit in the same 16 pixels, hence the smaller font; the entry
        // follows Z and so gets index 26.
        list << letterImage(u"A-Z"_s, 6);
        return list;
    }();
    return images;
}

void SetupIconTheme()
{
    // Platforms without a desktop theme (offscreen, plain X) search only the resources.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(ProgramIconTheme));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon ThemeIcon(const QString &name, const QIcon &fallback)
{
    // Each look-up searches the theme's folders: the screens ask for the same names whenever
    // one is made, so an icon found (or not) is remembered. Icons belong to the GUI thread.
    static QHash<QString, QIcon> found;
    // True at the first call unless the theme is set already, and again if the theme name is
    // changed elsewhere. The remembered icons belong to the former theme then and have to go.
    if (QIcon::themeName() != QLatin1String(ProgramIconTheme)) {
        SetupIconTheme();
        found.clear();
    }
    auto it = found.constFind(name);
    // A name the theme lacks is stored as a null icon, so that a miss costs the folder search only
    // once too.
    if (it == found.cend())
        it = found.insert(name, QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon());
    // The fallback itself is not stored, so callers may ask for one name with different fallbacks.
    return it->isNull() ? fallback : *it;
}

QIcon ThemeIcon(const QString &name, QStyle::StandardPixmap fallback, const QWidget *widget)
{
    // The null fallback makes a miss recognisable here.
    const QIcon themed = ThemeIcon(name, QIcon());
    if (!themed.isNull())
        return themed;
    return (widget ? widget->style() : QApplication::style())->standardIcon(fallback);
}

const QList<QIcon> &ListWorkingImages()
{
    static const QList<QIcon> images = [] {
        QList<QIcon> drawn = makeListWorkingImages();
        // The names run parallel to the drawn images and are read with the same index, so both
        // lists must keep the same length and order. Each drawn image serves as the fallback of
        // its name.
        const char *const names[]
            = { "list-add", "edit-delete", "document-properties", "edit-find", "", "document-print" };
        for (int i = 0; i < drawn.size(); ++i)
            if (*names[i])
                drawn[i] = ThemeIcon(QString::fromLatin1(names[i]), drawn[i]);
        return drawn;
    }();
    return images;
}

void SetCheckGlyphs(QWidget *widget, const QPixmap &strip, int glyphCount)
{
    if (!widget)
        return;
    QStyle *previous = widget->style();
    // The object name tells a style set by an earlier call from one that belongs to the
    // application or to others; only the former may be deleted below.
    const bool ownedPrevious = previous && previous->objectName() == QLatin1String(GlyphStyleName);
    if (strip.isNull() || glyphCount < 2) {
        if (!ownedPrevious)
            return; // drawing with the style's own indicators already
        // Without a style of its own the widget uses the application's style again.
        widget->setStyle(nullptr);
    } else {
        // Parented to the widget: it lives as long as the widget that draws with it.
        auto *style = new CheckGlyphStyle(SplitGlyphs(strip, glyphCount));
        style->setObjectName(QLatin1String(GlyphStyleName));
        style->setParent(widget);
        widget->setStyle(style);
    }
    // The old glyph style goes only after the widget has left it. Otherwise each new strip would
    // leave one more style behind until the widget is destroyed.
    if (ownedPrevious)
        delete previous;
}
