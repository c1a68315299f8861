#include "Platform/Report/PreparedReport.h"

#include <QFontMetricsF>
#include <vector>

using namespace Qt::StringLiterals;

namespace ReportTextMetrics {

namespace {

const QPaintDevice &referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(ReferenceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

struct ReferenceFont
{
    TReportFont Font;
    QFontMetricsF Metrics;
};

// A report uses a handful of fonts: a short list, the last one found first, costs
// less than building and hashing a key for every measurement.
const QFontMetricsF &metrics(const TReportFont &font)
{
    static thread_local std::vector<ReferenceFont> cache;
    static thread_local std::size_t last = 0;
    if (last < cache.size() && cache[last].Font == font)
        return cache[last].Metrics;
    for (std::size_t i = 0; i < cache.size(); ++i)
        if (cache[i].Font == font) {
            last = i;
            return cache[i].Metrics;
        }
    if (cache.size() >= 64)
        cache.clear();
    cache.push_back({ font, QFontMetricsF(ToQFont(font), &referenceDevice()) });
    last = cache.size() - 1;
    return cache.back().Metrics;
}

constexpr double mmPerPixel = 25.4 / ReferenceDpi;

} // namespace

QFont ToQFont(const TReportFont &font, double scale)
{
    QFont f(font.Family);
    f.setPointSizeF(font.Size * scale);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    // Unhinted outlines scale linearly, so widths measured at the reference match every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "Offen" stays searchable and copyable as typed in PDF copies.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

double LineHeight(const TReportFont &font)
{
    return metrics(font).lineSpacing() * mmPerPixel;
}

double Ascent(const TReportFont &font)
{
    return metrics(font).ascent() * mmPerPixel;
}

double TextWidth(const TReportFont &font, const QString &text)
{
    return metrics(font).horizontalAdvance(text) * mmPerPixel;
}

QStringList BreakLines(const QString &text, const TReportFont &font, double width, bool wordWrap)
{
    QString normalized = text;
    normalized.replace(u"\r\n"_s, u"\n"_s);
    normalized.replace(u'\r', u'\n');
    const QStringList paragraphs = normalized.split(u'\n');
    if (!wordWrap)
        return paragraphs;
    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        QString line;
        // Words keep their leading blanks so that blanks inside a line survive as written.
        const QStringList words = paragraph.split(u' ');
        for (qsizetype w = 0; w < words.size(); ++w) {
            QString word = words.at(w);
            const QString candidate = w == 0 ? word : line + u' ' + word;
            if (w == 0 || TextWidth(font, candidate) <= width) {
                line = candidate;
            } else {
                lines.append(line);
                line = word;
            }
            // A word wider than the whole line is cut into pieces that fit.
            while (TextWidth(font, line) > width && line.size() > 1) {
                qsizetype fit = 1;
                while (fit < line.size() && TextWidth(font, line.left(fit + 1)) <= width)
                    ++fit;
                lines.append(line.left(fit));
                line = line.mid(fit);
            }
        }
        lines.append(line);
    }
    return lines;
}

} // namespace ReportTextMetrics

QStringList TPreparedReport::PageTexts(int page) const
{
    QStringList texts;
    if (page < 0 || page >= Pages.size())
        return texts;
    for (const auto &item : Pages.at(page).Items)
        if (item.ItemType == TPreparedItem::Type::Text)
            texts.append(item.Lines.join(u' '));
    return texts;
}

void TPreparedReport::SetItemText(int page, int item, const QString &text)
{
    if (page < 0 || page >= Pages.size())
        return;
    auto &items = Pages[page].Items;
    if (item < 0 || item >= static_cast<int>(items.size())
        || items[item].ItemType != TPreparedItem::Type::Text)
        return;
    TPreparedItem &it = items[item];
    it.Text = text;
    it.Lines = ReportTextMetrics::BreakLines(
        text, it.Font, it.Rect.width() - 2 * ReportTextMetrics::PaddingX, it.WordWrap);
}
