/*
 * Prints and exports prepared reports to PDF and examines the files with the Poppler command-line
 * tools pdftotext and pdfinfo. Printing goes through a QPrinter in PDF mode, so offsets, copies
 * and page ranges can be checked without a real printer, while the export writes straight to a
 * device. The same three-page report serves both ways, which allows their text positions to be
 * compared.
 */
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportPainter.h"
#include "ReportTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// pageAttributes is inserted directly behind "<page", so a non-empty value has to start with a
// blank. The rows are 250 mm high, which puts each of the three on its own page.
TPreparedReport threePages(const QString &pageAttributes = {})
{
    TMemoryDataset rows(u"Zeilen"_s, { u"Nr"_s });
    for (int i = 1; i <= 3; ++i)
        rows.AppendRow({ TReportValue::FromInteger(i) });
    TReport report;
    report.LoadFromText(u"<report version=\"1\" title=\"Drei Seiten\"><page%1>"
                        "<data dataset=\"Zeilen\"><row height=\"250\">"
                        "<text left=\"10\" top=\"20\" width=\"80\" height=\"6\">Markierung [Zeilen.Nr]</text>"
                        "</row></data></page></report>"_s.arg(pageAttributes));
    report.BindDataset(&rows);
    return report.Prepare();
}

// Returns standard output alone. A tool that is missing or fails gives an empty or short text,
// which then shows up in the caller's checks.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Position in points of the first word "Markierung" on each page, from pdftotext -bbox.
QList<QPointF> markerPositions(const QString &pdfPath)
{
    // The final "-" sends the result to standard output instead of a file.
    const QString html = run(u"pdftotext"_s, { u"-bbox"_s, pdfPath, u"-"_s });
    // Captures the left and top edge of the word, in points from the page's top-left corner. The
    // number behind it is a word of its own, so the pattern matches once per page.
    static const QRegularExpression word(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Markierung</word>"_s);
    QList<QPointF> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// pdfinfo's line "key: value" holds value.
bool hasInfo(const QString &info, const QString &key, const QString &value)
{
    // Anchoring at the line's start and end keeps a value of "3" from matching "30". The value is
    // escaped because texts such as "842 x 595 pts (A4)" contain regular expression characters;
    // the key is inserted as it is.
    return QRegularExpression(u"(^|\\n)%1:\\s+%2\\n"_s.arg(key, QRegularExpression::escape(value)))
        .match(info)
        .hasMatch();
}

QString pdfInfo(const QString &path, bool meta = false)
{
    return meta ? run(u"pdfinfo"_s, { u"-meta"_s, path }) : run(u"pdfinfo"_s, { path });
}

void printToPdf(const TPreparedReport &prepared, const QString &path, const TPrintOptions &options,
    int copies = 1, int from = 0, int to = 0)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCopyCount(copies);
    // With from at 0 no range is set and the whole report is printed; otherwise from and to count
    // pages from 1 and both are included.
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    PrintPreparedReport(prepared, printer, options);
}

} // namespace

TEST(ReportPrint, OffsetsMoveThePrintButNotThePdfExport)
{
    QTemporaryDir dir;
    const TPreparedReport prepared = threePages();
    const QString plain = dir.filePath(u"plain.pdf"_s);
    const QString shifted = dir.filePath(u"shifted.pdf"_s);
    printToPdf(prepared, plain, {});
    TPrintOptions offset;
    offset.OffsetTop = 10;
    offset.OffsetLeft = -5;
    printToPdf(prepared, shifted, offset);
    const auto a = markerPositions(plain);
    const auto b = markerPositions(shifted);
    ASSERT_EQ(a.size(), 3);
    ASSERT_EQ(b.size(), 3);
    // A point is 1/72 inch, so 1 mm is 2.835 points: the 10 mm offset moves the text down by 28.35
    // points and -5 mm moves it left by 14.17.
    const double pointsPerMm = 72 / 25.4;
    EXPECT_NEAR(b[0].x() - a[0].x(), -5 * pointsPerMm, 0.3);
    EXPECT_NEAR(b[0].y() - a[0].y(), 10 * pointsPerMm, 0.3);

    QFile exported(dir.filePath(u"export.pdf"_s));
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
    // The export gets no offsets, and its text must stand where the unshifted print has it.
    ExportReportPdf(prepared, &exported, {});
    exported.close();
    const auto c = markerPositions(exported.fileName());
    ASSERT_EQ(c.size(), 3);
    EXPECT_NEAR(c[0].x(), a[0].x(), 0.3);
    EXPECT_NEAR(c[0].y(), a[0].y(), 0.3);
    // The item stands 10 mm right of the 10 mm margin; its text starts after the inner padding.
    EXPECT_NEAR(a[0].x(), (20 + ReportTextMetrics::PaddingX) * pointsPerMm, 0.5);
}

TEST(ReportPrint, CopiesAndPageRange)
{
    QTemporaryDir dir;
    const TPreparedReport prepared = threePages();
    const QString copies = dir.filePath(u"copies.pdf"_s);
    printToPdf(prepared, copies, {}, 2);
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    // If the print engine makes copies itself, the pages are drawn once and the file has 3;
    // otherwise they are drawn per copy, giving 3 * 2 = 6. The probe asks Qt which case applies
    // here.
    const int expectedPages = probe.supportsMultipleCopies() ? 3 : 6;
    EXPECT_TRUE(hasInfo(pdfInfo(copies), u"Pages"_s, QString::number(expectedPages)))
        << pdfInfo(copies).toStdString();

    const QString range = dir.filePath(u"range.pdf"_s);
    printToPdf(prepared, range, {}, 1, 2, 3);
    EXPECT_EQ(PdfText(readFile(range)), u"Markierung 2\n--- Seitenwechsel ---\nMarkierung 3\n"_s);
}

TEST(ReportPdf, WritesPageSizeAndDocumentInformation)
{
    QTemporaryDir dir;
    // Landscape A4: 297 mm are 842 points and 210 mm are 595, the size expected from pdfinfo
    // below.
    const TPreparedReport prepared = threePages(u" width=\"297\" height=\"210\""_s);
    const QString path = dir.filePath(u"info.pdf"_s);
    QFile file(path); // closed: the export opens it
    ExportReportPdf(prepared, &file,
        { .Title = u"Drei Seiten"_s, .Author = u"Fahrschule Müller"_s, .Subject = u"Lenzora PDF-Export"_s });
    file.close();
    const QString info = pdfInfo(path);
    EXPECT_TRUE(hasInfo(info, u"Title"_s, u"Drei Seiten"_s)) << info.toStdString();
    EXPECT_TRUE(hasInfo(info, u"Creator"_s, u"Lenzora"_s)) << info.toStdString();
    EXPECT_TRUE(hasInfo(info, u"Pages"_s, u"3"_s)) << info.toStdString();
    EXPECT_TRUE(hasInfo(info, u"Page size"_s, u"842 x 595 pts (A4)"_s)) << info.toStdString();
    // Author and subject are looked up in the XMP metadata, where the umlaut must arrive as proper
    // UTF-8.
    const QString meta = pdfInfo(path, true);
    EXPECT_TRUE(meta.contains(u"<rdf:li>Fahrschule Müller</rdf:li>"_s)) << meta.toStdString();
    EXPECT_TRUE(meta.contains(u"Lenzora PDF-Export"_s)) << meta.toStdString();
}

TEST(ReportPdf, RefusesWhatItCannotWrite)
{
    // Four reasons to refuse, all reported as EReportError: a device open for reading only, a
    // report without pages, no device, and a file whose folder doesn't exist.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(ExportReportPdf(threePages(), &readOnly), EReportError);
    QBuffer buffer;
    EXPECT_THROW(ExportReportPdf(TPreparedReport(), &buffer), EReportError);
    EXPECT_THROW(ExportReportPdf(threePages(), nullptr), EReportError);
    QFile missingFolder(u"/nonexistent-folder/x.pdf"_s);
    EXPECT_THROW(ExportReportPdf(threePages(), &missingFolder), EReportError);
}
