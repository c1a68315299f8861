// Every standard template of Reports/ has its sample data in Reports/Samples/. Rendered with it
// and read back as a reader sees it, the pdftotext text of each page must equal the golden
// text beside the sample. LENZORA_UPDATE_GOLDEN=1 writes the goldens instead of comparing.
//
//   Reports/Samples/<template>.json   the sample (ReportSampleData.h)
//   Reports/Samples/<template>.txt    pdftotext (UTF-8, no -layout), pages ended by form feed
#include "DataModules/u_ReportFunctions.h"
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportPainter.h"
#include "Platform/Report/ReportSampleData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Must stay above SamplesDir, which is built from it: constants of one file are initialised in the
// order of their definition.
const QString ReportsDir = QStringLiteral(STANDARD_REPORTS_DIR);
const QString SamplesDir = ReportsDir + u"/Samples"_s;

// Returns empty bytes when the file can't be opened. ADD_FAILURE marks the test as failed without
// leaving it, which the ASSERT macros can't do in a function that returns a value.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    return file.readAll();
}

// The template base names, sorted: the parameters of the suite.
std::vector<std::string> templateNames()
{
    std::vector<std::string> names;
    for (const QFileInfo &file : QDir(ReportsDir).entryInfoList({ u"*.xml"_s }, QDir::Files, QDir::Name))
        names.push_back(file.completeBaseName().toStdString());
    return names;
}

// Pipes the PDF through pdftotext, the two "-" standing for standard input and output, so no
// temporary file is needed. Each failure is reported here and yields empty bytes.
QByteArray pdfText(const QByteArray &pdf)
{
    QProcess process;
    process.start(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s, u"-"_s, u"-"_s });
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext does not start";
        return {};
    }
    process.write(pdf);
    // Signals the end of the input; without it pdftotext would keep waiting for more until the 30
    // second timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// The pages of a pdftotext text (each ended by a form feed), blanks at line ends removed.
QStringList pagesOf(const QString &text)
{
    // With the multiline option "$" matches at the end of each line; without it only the end of
    // the page would be trimmed.
    static const QRegularExpression trailingBlanks(u"[ \t]+$"_s, QRegularExpression::MultilineOption);
    QStringList pages = text.split(u'\f');
    // "A\fB\f" splits into "A", "B" and an empty rest, which is dropped. Just one such rest goes,
    // so a blank last page, as in "A\f\f", stays in the list and is reported by the test. A text
    // without a form feed stays one page.
    if (pages.size() > 1 && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages)
        page.replace(trailingBlanks, QString());
    return pages;
}

class TemplateSamples : public ::testing::TestWithParam<std::string>
{
protected:
    // Runs once before the first template of the suite is loaded.
    static void SetUpTestSuite() { RegisterReportFunctions(); }
};

// Goes from template and sample to prepared pages, PDF, text and page list, then either writes the
// golden or compares with it.
TEST_P(TemplateSamples, RenderAsTheirGolden)
{
    const QString name = QString::fromStdString(GetParam());
    const QString sample = SamplesDir + u'/' + name + u".json"_s;
    const QString golden = SamplesDir + u'/' + name + u".txt"_s;
    ASSERT_TRUE(QFile::exists(sample)) << "no sample " << sample.toStdString() << ": every template has one";

    QByteArray pdf;
    try {
        TReport report;
        report.LoadFromText(QString::fromUtf8(readFile(ReportsDir + u'/' + name + u".xml"_s)));
        const TReportSampleData data = TReportSampleData::FromJson(readFile(sample));
        // Each variable the template declares needs a value in the sample, upper and lower case
        // being equal: "datum" sets "Datum". EXPECT lets one run name all the unset ones.
        for (const auto &[variable, value] : report.Template().Variables)
            EXPECT_TRUE(std::any_of(data.Variables.cbegin(), data.Variables.cend(),
                [&](const auto &set) { return set.first.compare(variable, Qt::CaseInsensitive) == 0; }))
                << "the sample leaves the variable " << variable.toStdString() << " unset";
        data.ApplyTo(report);
        const TPreparedReport pages = report.Prepare();
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        TPdfOptions document;
        document.Title = pages.Title;
        ExportReportPdf(pages, &buffer, document);
    } catch (const EReportError &e) {
        FAIL() << e.Message().toStdString();
    }
    const QByteArray text = pdfText(pdf);
    // Also stops after a failed pdfText, so an empty result never replaces a golden.
    ASSERT_FALSE(text.isEmpty());
    const QStringList actual = pagesOf(QString::fromUtf8(text));
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_FALSE(actual.at(i).trimmed().isEmpty()) << "page " << i + 1 << " is empty";

    if (qEnvironmentVariable("LENZORA_UPDATE_GOLDEN") == u"1") {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << golden.toStdString();
        // The join only separates pages, so the last one gets its own form feed: "A" and "B"
        // become "A\fB\f", which pagesOf reads back as two pages.
        out.write((actual.join(u'\f') + u'\f').toUtf8());
        return;
    }
    if (!QFile::exists(golden))
        FAIL() << "no golden " << golden.toStdString()
               << " (write it with LENZORA_UPDATE_GOLDEN=1 after looking "
               << "at the pages); the text:\n"
               << text.toStdString();
    // The golden takes the same path as the actual text, so blanks at its line ends don't count as
    // differences.
    const QStringList expected = pagesOf(QString::fromUtf8(readFile(golden)));
    EXPECT_EQ(actual.size(), expected.size()) << "pages";
    // Stops at the shorter list. A differing page count is already reported above, and the common
    // pages are still compared to show where the texts part.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual.at(i).toStdString(), expected.at(i).toStdString()) << "page " << i + 1;
}

// A sample or golden under a name no template has would never be compared.
TEST(TemplateSamplesFolder, EverySampleAndGoldenBelongsToATemplate)
{
    const QDir samples(SamplesDir);
    for (const QFileInfo &file : samples.entryInfoList({ u"*.json"_s, u"*.txt"_s }, QDir::Files)) {
        SCOPED_TRACE(file.fileName().toStdString());
        // completeBaseName cuts only the last suffix, so a name with further dots still leads to
        // its template.
        EXPECT_TRUE(QFile::exists(ReportsDir + u'/' + file.completeBaseName() + u".xml"_s)) << "no template";
        if (file.suffix() == u"txt"_s) {
            EXPECT_TRUE(samples.exists(file.completeBaseName() + u".json"_s))
                << "a golden without its sample";
        }
    }
}

// The generator turns each template name into a test name. These must stay unique after the
// replacement, so two templates may not differ only in "-" against "_".
INSTANTIATE_TEST_SUITE_P(Reports, TemplateSamples, ::testing::ValuesIn(templateNames()),
    [](const ::testing::TestParamInfo<std::string> &info) {
        std::string name = info.param; // "30100-2_…": a test name takes no "-"
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
