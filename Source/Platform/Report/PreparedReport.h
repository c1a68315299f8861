#pragma once
// The result of one layout pass: pages of positioned items in millimetres, with
// every text already broken into lines. The painter draws exactly this on the
// screen, the printer and PDF, so the three agree.
#include "Platform/Report/ReportRichText.h"
#include "Platform/Report/ReportTemplate.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <vector>

struct TPreparedItem
{
    enum class Type { Text, Line, Picture };
    Type ItemType = Type::Text;
    QString Name;
    /// Page coordinates in millimetres. For lines: from topLeft to bottomRight.
    QRectF Rect;
    bool Printable = true;

    // Text
    /// As evaluated; with Html, the markup.
    QString Text;
    /// The lines as printed, without markup.
    QStringList Lines;
    bool Html = false;
    /// With Html: the formats of the text without markup, and where each of Lines begins in it.
    QList<TReportTextRun> Runs;
    QList<qsizetype> LineStarts;
    TReportFont Font;
    QColor Color = Qt::black;
    QColor Fill;
    TReportAlign Align = TReportAlign::Left;
    TReportVAlign VAlign = TReportVAlign::Top;
    bool WordWrap = false;
    int Frame = 0;
    double FrameWidth = 0.2;
    QColor FrameColor = Qt::black;
    TReportEditMode Edit = TReportEditMode::None;
    int EditWidth = 300;
    int EditHeight = 120;

    // Line
    double LineWidth = 0.2;

    // Picture
    QImage Image;
    TReportFit Fit = TReportFit::Keep;

    /// Breaks Text into Lines to the width of Rect (and reads its markup with Html).
    void BreakText();
};

struct TPreparedPage
{
    double Width = 210;
    double Height = 297;
    std::vector<TPreparedItem> Items;
};

struct TPreparedReport
{
    QString Title;
    QList<TPreparedPage> Pages;

    int PageCount() const { return static_cast<int>(Pages.size()); }
    /// Every text of a page, in item order, one line each (for searching and tests).
    QStringList PageTexts(int page) const;
    /// Replaces the text of a text item and breaks it into lines again (in-place editing).
    void SetItemText(int page, int item, const QString &text);
};

/// Text measurement for layout, in millimetres, on a fixed 1200 dpi reference so that
/// results do not depend on the screen or printer.
namespace ReportTextMetrics {

/// The resolution of the measurements; painters draw text in its space, scaled.
inline constexpr double ReferenceDpi = 1200;

/// Horizontal inner distance between a text's frame and its letters.
inline constexpr double PaddingX = 0.5;

/// The font for a device whose logical DPI converts points; scale enlarges for zoom.
QFont ToQFont(const TReportFont &font, double scale = 1.0);
double LineHeight(const TReportFont &font);
double Ascent(const TReportFont &font);
double TextWidth(const TReportFont &font, const QString &text);
/// Splits at line breaks; with wordWrap, also at blanks (or inside over-long words)
/// so that each line fits width. CR LF, CR and LF all break lines.
QStringList BreakLines(const QString &text, const TReportFont &font, double width, bool wordWrap);
/// As BreakLines for a text with formatted runs (ReportRichText::Parse): lines as start and
/// length in text, measured in the font of each run.
QList<std::pair<qsizetype, qsizetype>> BreakRichLines(
    const TReportRichText &text, const TReportFont &font, double width, bool wordWrap);

} // namespace ReportTextMetrics
