#pragma once
// Helpers of the report tests: an evaluation context with fixed values, PDF text
// through pdftotext, and golden texts under Expected/.
#include "Platform/Report/ReportExpression.h"
#include "TextPrinter.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <ostream>

// Readable value output in failure messages.
inline void PrintTo(const TReportValue &v, std::ostream *os)
{
    *os << TReportValue::KindName(v.GetKind()).toStdString() << " \"" << v.DisplayText().toStdString() << '"';
}

/// Variables and fields from hash tables; aggregates are not available.
class TFixedContext : public TReportEvalContext
{
public:
    QHash<QString, TReportValue> Variables; // by lower-case name
    QHash<QString, TReportValue> Fields; // by lower-case "dataset.field"
    int PageNo = 1;
    int Pages = 1;
    int LineNo = 0;

    TReportValue Variable(const QString &name) const override;
    TReportValue Field(const QString &dataset, const QString &field) const override;
    TReportValue Aggregate(const TReportAggregate &) const override;
    int Page() const override { return PageNo; }
    int TotalPages() const override { return Pages; }
    int Line() const override { return LineNo; }
};

/// The text of a PDF by pdftotext -layout, made independent of exact glyph widths: lines
/// without leading blanks, runs of blanks inside a line shortened to two, at most one
/// empty line in a row, and the line "--- Seitenwechsel ---" between pages.
QString PdfText(const QByteArray &pdf);

/// The text pieces of a PDF as pdftohtml -xml reads them, page by page: each piece's text with
/// its bold and italic parts marked <b> and <i> (poppler tells them by the font's name) and
/// every run of blanks shortened to one.
QStringList PdfStyledTexts(const QByteArray &pdf);

/// Compares text with Expected/<name>.txt of the suite's folder and fails with both texts when they
/// differ or the reference is missing. With LENZORA_WRITE_REFERENCES=1 it writes the
/// reference instead (the one explicit command for new references).
void ExpectGoldenTextIn(const QString &suiteFolder, const QString &name, const QString &text);

/// Runs f and expects an EReportError whose message contains message.
template <typename F> void ExpectReportError(F f, const QString &message);

/// A file of Templates/ of the suite's folder.
QString TestTemplateIn(const QString &suiteFolder, const QString &fileName);

// The suite's folder is REPORT_TEST_DIR of its test target; these helpers are compiled once for
// all suites, the two short forms in each suite.
#ifdef REPORT_TEST_DIR
inline void ExpectGoldenText(const QString &name, const QString &text)
{
    ExpectGoldenTextIn(QStringLiteral(REPORT_TEST_DIR), name, text);
}

inline QString TestTemplate(const QString &fileName)
{
    return TestTemplateIn(QStringLiteral(REPORT_TEST_DIR), fileName);
}
#endif

#include "Platform/Report/ReportError.h"

#include <gtest/gtest.h>

template <typename F> void ExpectReportError(F f, const QString &message)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message.toStdString();
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().contains(message)) << e.what();
    }
}
