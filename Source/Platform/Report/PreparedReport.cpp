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

using TLineRange = std::pair<qsizetype, qsizetype>; // start and length

// Breaks the paragraph [from, to) of text at blanks (or inside over-long words) so that
// each line fits width; measure(start, length) gives the width of a part of text.
template <typename Measure>
void breakParagraph(
    QStringView text, qsizetype from, qsizetype to, double width, Measure measure, QList<TLineRange> &lines)
{
    // A line is always a whole part of the text: the words after its first keep their
    // leading blanks, so that blanks inside a line survive as written.
    qsizetype lineStart = from;
    qsizetype lineEnd = from;
    for (qsizetype wordStart = from;;) {
        qsizetype wordEnd = text.indexOf(u' ', wordStart);
        if (wordEnd < 0 || wordEnd > to)
            wordEnd = to;
        if (wordStart == from || measure(lineStart, wordEnd - lineStart) <= width) {
            lineEnd = wordEnd;
        } else {
            lines.append({ lineStart, lineEnd - lineStart });
            lineStart = wordStart;
            lineEnd = wordEnd;
        }
        // A word wider than the whole line is cut into pieces that fit.
        while (lineEnd - lineStart > 1 && measure(lineStart, lineEnd - lineStart) > width) {
            qsizetype fit = 1;
            while (fit < lineEnd - lineStart && measure(lineStart, fit + 1) <= width)
                ++fit;
            lines.append({ lineStart, fit });
            lineStart += fit;
        }
        if (wordEnd >= to)
            break;
        wordStart = wordEnd + 1;
    }
    lines.append({ lineStart, lineEnd - lineStart });
}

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
    QList<TLineRange> ranges;
    for (const QString &paragraph : paragraphs) {
        ranges.clear();
        breakParagraph(
            paragraph, 0, paragraph.size(), width,
            [&](qsizetype start, qsizetype length) { return TextWidth(font, paragraph.mid(start, length)); },
            ranges);
        for (const auto &[start, length] : ranges)
            lines.append(paragraph.mid(start, length));
    }
    return lines;
}

QList<std::pair<qsizetype, qsizetype>> BreakRichLines(
    const TReportRichText &text, const TReportFont &font, double width, bool wordWrap)
{
    // Each run is measured in its own font; a part of the text is the sum of its runs' parts.
    auto measure = [&](qsizetype start, qsizetype length) {
        const qsizetype end = start + length;
        double sum = 0;
        for (const TReportTextRun &run : text.Runs) {
            const qsizetype from = std::max(start, run.Start);
            const qsizetype to = std::min(end, run.Start + run.Length);
            if (from < to)
                sum += TextWidth(ReportRichText::FontOf(font, run), text.Text.mid(from, to - from));
        }
        return sum;
    };
    QList<TLineRange> lines;
    qsizetype from = 0;
    for (;;) {
        qsizetype to = text.Text.indexOf(u'\n', from);
        const bool last = to < 0;
        if (last)
            to = text.Text.size();
        if (wordWrap)
            breakParagraph(text.Text, from, to, width, measure, lines);
        else
            lines.append({ from, to - from });
        if (last)
            break;
        from = to + 1;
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

void TPreparedItem::BreakText()
{
    const double width = Rect.width() - 2 * ReportTextMetrics::PaddingX;
    if (!Html) {
        Runs.clear();
        LineStarts.clear();
        Lines = ReportTextMetrics::BreakLines(Text, Font, width, WordWrap);
        return;
    }
    TReportRichText rich = ReportRichText::Parse(Text);
    Lines.clear();
    LineStarts.clear();
    for (const auto &[start, length] : ReportTextMetrics::BreakRichLines(rich, Font, width, WordWrap)) {
        Lines.append(rich.Text.mid(start, length));
        LineStarts.append(start);
    }
    Runs = std::move(rich.Runs);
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
    it.BreakText();
}
