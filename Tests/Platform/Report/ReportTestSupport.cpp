#include "ReportTestSupport.h"

#include "Platform/Report/ReportError.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TReportValue TFixedContext::Variable(const QString &name) const
{
    const auto it = Variables.constFind(name.toLower());
    if (it == Variables.cend())
        throw EReportError(u"Die Variable „%1“ gibt es nicht."_s.arg(name));
    return it.value();
}

TReportValue TFixedContext::Field(const QString &dataset, const QString &field) const
{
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
    process.start(u"pdftotext"_s, { u"-enc"_s, u"UTF-8"_s, u"-layout"_s, u"-"_s, u"-"_s });
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "pdftotext does not start";
        return {};
    }
    process.write(pdf);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression blanks(u" {2,}"_s);
    QStringList out;
    for (const QString &page : pages) {
        QStringList lines;
        for (QString line : page.split(u'\n')) {
            line = line.trimmed().replace(blanks, u"  "_s);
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

void ExpectGoldenTextIn(const QString &suiteFolder, const QString &name, const QString &text)
{
    const QString path = suiteFolder + u"/Expected/"_s + name + u".txt"_s;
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
    const QString expected = QString::fromUtf8(in.readAll());
    EXPECT_EQ(text.toStdString(), expected.toStdString()) << "reference " << path.toStdString();
}

QString TestTemplateIn(const QString &suiteFolder, const QString &fileName)
{
    QFile in(suiteFolder + u"/Templates/"_s + fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing template " << fileName.toStdString();
        return {};
    }
    return QString::fromUtf8(in.readAll());
}
