#pragma once
// The one painter of prepared pages, and on it PDF export and printing. Preview,
// printer and PDF all draw through PaintPreparedPage, so they show the same.
#include "Platform/Report/PreparedReport.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QIODevice;
class QPainter;
class QPaintDevice;
class QPrinter;

struct TPaintOptions
{
    /// Device pixels per millimetre.
    double PixelsPerMm = 1;
    /// Factor on point sizes relative to the device's logical DPI (the preview's zoom).
    double FontScale = 1;
    /// Shift of everything on the page, in millimetres (the print alignment).
    double OffsetLeft = 0;
    double OffsetTop = 0;
    /// Leaves out items that are not printable.
    bool Printing = false;

    /// Pixels per millimetre and font scale for a device at a zoom factor.
    static TPaintOptions ForDevice(const QPaintDevice &device, double zoom = 1.0);
};

/// Draws one page with its top-left corner at the painter's origin.
void PaintPreparedPage(QPainter &painter, const TPreparedPage &page, const TPaintOptions &options);

/// One page as a picture of dpi dots per inch on white paper, drawn as for print and PDF.
QImage RenderPreparedPage(const TPreparedPage &page, double dpi = 100);

/// The page size of a prepared page (standard sizes recognised, so printers pick their paper).
QPageLayout PreparedPageLayout(const TPreparedPage &page);

struct TPdfOptions
{
    QString Title;
    QString Author;
    QString Subject;
    QString Creator = QStringLiteral("Lenzora");
};

/// Writes the report as a compressed PDF into device, opening it for writing when it is
/// closed. Non-printable items are left out, as on paper. Raises EReportError for a report
/// without pages or a device that cannot be written.
void ExportReportPdf(const TPreparedReport &report, QIODevice *device, const TPdfOptions &options = {});

struct TPrintOptions
{
    /// The print alignment: positive values move the print down and right (millimetres).
    double OffsetTop = 0;
    double OffsetLeft = 0;
    int Copies = 1;
    /// Empty: the system's default printer.
    QString PrinterName;
    QString DocumentName;
};

/// Prints on a set-up printer: its page range and copy count are honoured (copies are
/// repeated here when the printer cannot make them), the offsets of options applied.
/// Raises EReportError when the printer cannot be opened.
void PrintPreparedReport(const TPreparedReport &report, QPrinter &printer, const TPrintOptions &options);
