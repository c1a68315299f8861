// The standard templates under Reports/: installed into BERICHT as the standard definitions
// and rendered, each with rows of the classes its report id binds; and the report tool,
// which renders a template with sample data to PDF and PNG.
#include "Core/u_Options.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "DatabaseFixture.h"
#include "Models/u_BerichtBOM.h"
#include "Models/u_ExportManager.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "Platform/Report/ReportError.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaProperty>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StandardReportsTest : public ReportModuleFixture
{
protected:
    QString column(const QString &column, int rid, int variante = 0)
    {
        return Scalar(
            u"select %1 from BERICHT where OID = :OID"_s.arg(column), StandardBerichtOID(rid, variante));
    }
};

// Rows of a class with every text field set to its own name, so the page shows them.
std::unique_ptr<TPerObjList> sampleRows(const QString &className, int count)
{
    auto list = std::make_unique<TPerObjList>();
    const QMetaObject *cls = FindPerObjClass(className);
    if (!cls)
        return list;
    for (int i = 0; i < count; ++i) {
        auto *item = qobject_cast<TPerObjAbs *>(cls->newInstance());
        if (!item)
            break;
        for (int p = cls->propertyOffset(); p < cls->propertyCount(); ++p) {
            const QMetaProperty prop = cls->property(p);
            // OIDs and the learner's held classes (a stream of its own) stay empty.
            const QByteArrayView name(prop.name());
            if (prop.isWritable() && prop.metaType() == QMetaType::fromType<QString>()
                && !name.endsWith("OID") && name != "KlassenVorhanden")
                prop.write(item, QString::fromLatin1(prop.name()));
        }
        list->Add(item);
    }
    return list;
}

QString runTool(const QStringList &args, int &exitCode, QString *errors = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(REPORT_TOOL), args);
    tool.waitForFinished(60000);
    exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    if (errors)
        *errors = QString::fromLocal8Bit(tool.readAllStandardError());
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QString standardFile(const QString &name)
{
    return QStringLiteral(STANDARD_REPORTS_DIR "/") + name;
}

} // namespace

TEST_F(StandardReportsTest, EveryPackedTemplateBelongsToAKnownReportId)
{
    const QList<TStandardBerichtTemplate> templates = StandardBerichtTemplates();
    ASSERT_FALSE(templates.isEmpty());
    QSet<QString> oids;
    for (const TStandardBerichtTemplate &t : templates) {
        SCOPED_TRACE(t.FileName.toStdString());
        EXPECT_TRUE(TdmReportData::IsKnownRID(t.RID));
        EXPECT_FALSE(oids.contains(t.OID())) << "two templates for one definition";
        oids.insert(t.OID());
        EXPECT_FALSE(t.Name.isEmpty());
    }
    EXPECT_EQ(StandardBerichtOID(17300), u"DEF0000000017300"_s);
    // The definitions the training types of the first-run wizard name.
    EXPECT_TRUE(oids.contains(u"DEF0000002030100"_s));
    EXPECT_TRUE(oids.contains(u"DEF0000001030100"_s));
}

TEST_F(StandardReportsTest, InstallCreatesActivatesAndUpdatesOnlyOlderVersions)
{
    const QList<TStandardBerichtTemplate> templates = StandardBerichtTemplates();
    // A user's own definition of the journal, active before the installation.
    const QString eigene = StoreBericht(16300, u"<report version=\"1\"><page/></report>"_s);

    EXPECT_EQ(InstallStandardBerichte(templates, 1), templates.size());
    EXPECT_EQ(Count(u"BERICHT"_s), templates.size() + 1);
    EXPECT_EQ(column(u"BERICHT_VERSION"_s, 16300), u"1"_s);
    EXPECT_EQ(column(u"NAME"_s, 16300), u"Journal"_s);
    // The school's own active journal keeps its place; an id without one gets the standard.
    EXPECT_EQ(column(u"BERICHT_AKTIV"_s, 16300), u"F"_s);
    EXPECT_EQ(Scalar(u"select BERICHT_AKTIV from BERICHT where OID = :OID"_s, eigene), u"T"_s);
    EXPECT_EQ(column(u"BERICHT_AKTIV"_s, 11100), u"T"_s);
    // Ids of 30000 and above have no active definition: the training type names its contracts.
    EXPECT_EQ(column(u"BERICHT_AKTIV"_s, 30100, 2), u"F"_s);
    EXPECT_EQ(column(u"NAME"_s, 30100, 2), u"Ausbildungsvertrag"_s);
    EXPECT_EQ(column(u"NAME"_s, 30100, 1), u"Allgemeine Geschäftsbedingungen"_s);

    // The same version again changes nothing.
    EXPECT_EQ(InstallStandardBerichte(templates, 1), 0);

    // The user makes the own definition active and moves the standard one's print; a newer
    // version renews version, name and template and keeps the rest.
    TBericht bericht;
    bericht.SetOIDAsString(eigene);
    bericht.Read();
    bericht.MakeAktiv();
    Exec(u"update BERICHT set KOPIENANZAHL = 3, BERICHTSOURCE = 'alt' where OID = :P1"_s,
        { StandardBerichtOID(16300) });
    EXPECT_EQ(InstallStandardBerichte(templates, 2), templates.size());
    EXPECT_EQ(column(u"BERICHT_VERSION"_s, 16300), u"2"_s);
    EXPECT_EQ(column(u"KOPIENANZAHL"_s, 16300), u"3"_s);
    EXPECT_EQ(column(u"BERICHT_AKTIV"_s, 16300), u"F"_s);
    EXPECT_TRUE(column(u"BERICHTSOURCE"_s, 16300).contains(u"<report"_s));
    EXPECT_EQ(Scalar(u"select BERICHT_AKTIV from BERICHT where OID = :OID"_s, eigene), u"T"_s);
}

// The package the build places beside the program carries the templates with their version;
// its import brings an empty database and one with older standard definitions up to it.
TEST_F(StandardReportsTest, BuiltPackageCarriesTheVersionAndItsImportInstallsTheTemplates)
{
    const QString package = QString::fromUtf8(STANDARD_REPORT_PACKAGE);
    ASSERT_TRUE(QFile::exists(package));
    EXPECT_EQ(QFileInfo(package).fileName(), u"lenzora.rep"_s);
    EXPECT_EQ(GetStandardBerichteFileVersion(package), StandardBerichteVersion);
    EXPECT_EQ(GetStandardBerichteFileVersion(package + u".fehlt"_s), -1);

    const QList<TStandardBerichtTemplate> templates = StandardBerichtTemplates();
    EXPECT_EQ(TdmDataBase::Instance()->GetStandardBerichtVersion(), 0);
    EXPECT_EQ(ImportStandardBerichtePackage(package), TExportManager::irDone);
    EXPECT_EQ(Count(u"BERICHT"_s), templates.size());
    EXPECT_EQ(TdmDataBase::Instance()->GetStandardBerichtVersion(), StandardBerichteVersion);
    EXPECT_EQ(column(u"NAME"_s, 16300), u"Journal"_s);
    EXPECT_EQ(column(u"BERICHT_AKTIV"_s, 16300), u"T"_s);
    EXPECT_TRUE(column(u"BERICHTSOURCE"_s, 16300).contains(u"<report"_s));

    // An older standard definition is renewed and keeps its print settings.
    Exec(u"update BERICHT set BERICHT_VERSION = 0, KOPIENANZAHL = 3, BERICHTSOURCE = 'alt' where OID = :P1"_s,
        { StandardBerichtOID(16300) });
    EXPECT_EQ(ImportStandardBerichtePackage(package), TExportManager::irDone);
    EXPECT_EQ(column(u"BERICHT_VERSION"_s, 16300), QString::number(StandardBerichteVersion));
    EXPECT_EQ(column(u"KOPIENANZAHL"_s, 16300), u"3"_s);
    EXPECT_TRUE(column(u"BERICHTSOURCE"_s, 16300).contains(u"<report"_s));
    EXPECT_EQ(Count(u"BERICHT"_s), templates.size());
}

TEST_F(StandardReportsTest, EveryInstalledTemplateRendersWithRowsOfItsClasses)
{
    const QList<TStandardBerichtTemplate> templates = StandardBerichtTemplates();
    InstallStandardBerichte(templates);
    for (const TStandardBerichtTemplate &t : templates) {
        SCOPED_TRACE(t.FileName.toStdString());
        TBericht bericht;
        bericht.SetBerichtRID(t.RID);
        bericht.SetOIDAsString(t.OID());

        // Learn the datasets and their classes, then hand over rows as the callers do: one
        // object, or a list, or each dataset bound by the caller.
        ASSERT_TRUE(FModule.PrepareReport(&bericht, nullptr));
        std::vector<std::unique_ptr<TPerObjList>> rows;
        QHash<TObjectListDataset *, TPerObjList *> rowsOf;
        for (TObjectListDataset *dataset : FData.EnabledDatasets()) {
            rows.push_back(sampleRows(FData.DatasetClassName(dataset), 2));
            ASSERT_EQ(rows.back()->Count(), 2) << FData.DatasetClassName(dataset).toStdString();
            rowsOf.insert(dataset, rows.back().get());
        }
        if (TPerObjList *main = rowsOf.value(FData.xdsMain())) {
            ASSERT_TRUE(FModule.PrepareReport(&bericht, main->Items(0)));
            if (FData.xdsMain()->Items().isEmpty()) {
                ASSERT_TRUE(FModule.PrepareReport(&bericht, main));
            }
        }
        // Datasets the caller binds get the caller's fields beyond the class's properties.
        const auto callersGetter = [](const TObjectListDataset &dataset, const QString &field) {
            try {
                return TObjectListDataset::PropertyValue(dataset.CurrentItem(), field);
            } catch (const EReportError &) {
                return TReportValue::FromText(field);
            }
        };
        for (auto it = rowsOf.begin(); it != rowsOf.end(); ++it)
            if (it.key()->Items().isEmpty())
                FData.BindList(it.key(), it.value(), callersGetter);

        try {
            FModule.ShowPreparedReport(false);
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        ASSERT_FALSE(FServices->Shown.isEmpty());
        const TPreparedReport &shown = FServices->Shown.last().Report;
        ASSERT_GE(shown.PageCount(), 1);
        const QStringList texts = shown.PageTexts(0);
        EXPECT_TRUE(texts.join(u'\n').contains(t.Name)) << texts.join(u'\n').toStdString();
        EXPECT_FALSE(PdfOf(shown).isEmpty());
        FServices->Shown.clear();
    }
}

TEST(ReportTool, RendersATemplateWithSampleDataToPdfAndPng)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"journal.pdf"_s);
    const QString png = dir.filePath(u"journal"_s);
    int exitCode = 0;
    QString errors;
    const QString output = runTool({ u"render"_s, standardFile(u"16300_Journal.xml"_s), u"--data"_s,
                                       standardFile(u"Samples/16300_Journal.json"_s), u"--pdf"_s, pdf,
                                       u"--png"_s, png, u"--dpi"_s, u"50"_s },
        exitCode, &errors);
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    EXPECT_TRUE(output.startsWith(u"3 Seite(n)"_s)) << output.toStdString();

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ExpectGoldenText(u"StandardJournal"_s, PdfText(file.readAll()));

    // A4 landscape at 50 dpi, with ink on it.
    const QImage page(png + u"-1.png"_s);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 585, 1);
    EXPECT_NEAR(page.height(), 413, 1);
    EXPECT_NE(page.pixelColor(page.width() / 2, page.height() / 2), QColor(Qt::black)) << "not all black";
    bool ink = false;
    for (int y = 0; y < page.height() && !ink; ++y)
        for (int x = 0; x < page.width() && !ink; ++x)
            ink = page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
    EXPECT_TRUE(QFile::exists(png + u"-3.png"_s));
    EXPECT_FALSE(QFile::exists(png + u"-4.png"_s));
}

TEST(ReportTool, RefusesFaultyInputWithAGermanMessage)
{
    QTemporaryDir dir;
    const QString badData = dir.filePath(u"bad.json"_s);
    QFile f(badData);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"variables": {"Datum": {"date": "29.02.2024"}}})");
    f.close();
    const QString pdf = dir.filePath(u"out.pdf"_s);
    const struct
    {
        const char *name;
        QStringList args;
        int exitCode;
        QString message;
    } cases[] = {
        { "no command", {}, 2, u"Aufruf:"_s },
        { "unknown option", { u"render"_s, standardFile(u"16400_Termine.xml"_s), u"--pfd"_s, pdf }, 2,
            u"Aufruf:"_s },
        { "missing template", { u"render"_s, dir.filePath(u"fehlt.xml"_s) }, 1,
            u"kann nicht gelesen werden"_s },
        { "sample value of the wrong type",
            { u"render"_s, standardFile(u"16400_Termine.xml"_s), u"--data"_s, badData, u"--pdf"_s, pdf }, 1,
            u"ist kein Wert vom Typ „date“"_s },
        { "dpi out of range", { u"render"_s, standardFile(u"16400_Termine.xml"_s), u"--dpi"_s, u"0"_s }, 2,
            u"--dpi"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int exitCode = 0;
        QString errors;
        runTool(c.args, exitCode, &errors);
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_TRUE(errors.contains(c.message)) << errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing is written for faulty input";
}

TEST(ReportTool, ListsThePackedTemplates)
{
    int exitCode = 0;
    const QString output = runTool({ u"list"_s }, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(output.contains(u"16300  Journal  (16300_Journal.xml)"_s)) << output.toStdString();
}
