/*
 * Supplies the report tests with a fixed evaluation context, text extraction from PDFs and
 * comparison with stored references. The context answers variables and fields from prepared maps
 * and throws for the rest. The PDF helpers run Poppler's pdftotext and pdftohtml and even out the
 * spacing, so that expected texts don't hang on exact column widths. Failures of tools or files
 * are recorded as test failures, mostly with an empty result, so the calling test carries on.
 */
#include "ReportTestSupport.h"

#include "Platform/Report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TReportValue TFixedContext::Variable(const QString &name) const
{
    // The name is looked up in lower case, so the map's keys must be stored in lower case; the
    // message shows the name as it was asked for.
    const auto it = Variables.constFind(name.toLower());
    if (it == Variables.cend())
        throw EReportError(u"Die Variable „%1“ gibt es nicht."_s.arg(name));
    return it.value();
}

TReportValue TFixedContext::Field(const QString &dataset, const QString &field) const
{
    // Dataset and field form one lower-case key: "Zeilen" and "Nr" are looked up as "zeilen.nr".
    const auto it = Fields.constFind((dataset + u'.' + field).toLower());
    if (it == Fields.cend())
        throw EReportError(u"Das Feld „%1“ gibt es im Datensatz „%2“ nicht."_s.arg(field, dataset));
    return it.value();
}

TReportValue TFixedContext::Aggregate(const TReportAggregate &) const
{
    throw EReportError(u"Keine Summen in diesem Test."_s);
}

QString PdfText(const QByteArray &pdf)
{
    QProcess process;
    // The first "-" reads the PDF from standard input, the second writes the text to standard
    // output. With -layout, columns stay side by side, padded with blanks.
    process.start(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s, u"-layout"_s, u"-"_s, u"-"_s });
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext does not start";
        return {};
    }
    process.write(pdf);
    // Closing the channel tells pdftotext that the input is complete; otherwise it would keep
    // waiting until the timeout below.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    // pdftotext puts a form feed behind the last page too, so "A\fB\f" splits into "A", "B" and an
    // empty piece. Left in, it would end the result with a page separator.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression blanks(u" {2,}"_s);
    QStringList out;
    for (const QString &page : pages) {
        QStringList lines;
        for (QString line : page.split(u'\n')) {
            // Longer gaps shrink to two blanks: a column gap stays distinguishable from a word
            // space, but its width no longer matters.
            line = line.trimmed().replace(blanks, u"  "_s);
            // Drops blank lines at the top of a page and reduces a run of them to one; the loop
            // below removes what is left at the end.
            if (line.isEmpty() && (lines.isEmpty() || lines.last().isEmpty()))
                continue;
            lines.append(line);
        }
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        out.append(lines.join(u'\n'));
    }
    return out.join(u"\n--- Seitenwechsel ---\n"_s) + u'\n';
}

QStringList PdfStyledTexts(const QByteArray &pdf)
{
    // pdftohtml reads files only.
    QTemporaryFile file(QDir::tempPath() + u"/lenzora-styled-XXXXXX.pdf"_s);
    // The flush matters because another process reads the file by name. The temporary file is
    // deleted when this function returns, after pdftohtml has finished.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        ADD_FAILURE() << "cannot write the PDF for pdftohtml";
        return {};
    }
    QProcess process;
    process.start(u"pdftohtml"_s, { u"-xml"_s, u"-i"_s, u"-q"_s, u"-stdout"_s, file.fileName() });
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftohtml failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList pieces;
    QString piece;
    // Switches between 0 and 1. Bold and italic tags inside a text element are written back into
    // the piece, so "<text><b>Summe</b>  10</text>" gives "<b>Summe</b> 10".
    int depth = 0; // inside a text element
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"text")
                depth = 1;
            else if (depth > 0 && (xml.name() == u"b" || xml.name() == u"i"))
                piece += u'<' + xml.name().toString() + u'>';
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"text") {
                pieces.append(piece.replace(blanks, u" "_s).trimmed());
                piece.clear();
                depth = 0;
            } else if (depth > 0 && (xml.name() == u"b" || xml.name() == u"i")) {
                piece += u"</"_s + xml.name().toString() + u'>';
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0)
                piece += xml.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends at malformed XML; the pieces read up to there are still returned, along
    // with the recorded failure.
    if (xml.hasError())
        ADD_FAILURE() << "pdftohtml wrote no XML: " << xml.errorString().toStdString();
    return pieces;
}

void ExpectGoldenTextIn(const QString &suiteFolder, const QString &name, const QString &text)
{
    const QString path = suiteFolder + u"/Expected/"_s + name + u".txt"_s;
    // In this mode the current text becomes the new reference and nothing is compared, so the test
    // passes whatever the text is. The Expected folder must already exist.
    if (qEnvironmentVariable("LENZORA_WRITE_REFERENCES") == u"1") {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(text.toUtf8());
        return;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing reference " << path.toStdString()
                      << " (write it with LENZORA_WRITE_REFERENCES=1); actual text:\n"
                      << text.toStdString();
        return;
    }
    // Neither writing nor reading uses QIODevice::Text, so line endings count in the comparison.
    const QString expected = QString::fromUtf8(in.readAll());
    EXPECT_EQ(text.toStdString(), expected.toStdString()) << "reference " << path.toStdString();
}

// A missing template gives an empty string and a recorded failure, which names the cause before
// later checks fail on the empty text.
QString TestTemplateIn(const QString &suiteFolder, const QString &fileName)
{
    QFile in(suiteFolder + u"/Templates/"_s + fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing template " << fileName.toStdString();
        return {};
    }
    return QString::fromUtf8(in.readAll());
}
