/*
 * Lets the report tests see what would have been previewed and gives them definitions to render.
 * The scope object installs the recording services for its lifetime and resets them to null at its
 * end. StoreBericht writes the fields first and the template second, and PdfOf turns prepared
 * pages into bytes.
 */
#include "ReportsTestSupport.h"

#include "Core/u_Options.h"
#include "DataModules/dm_Report.h"
#include "Models/u_BerichtBOM.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

void TTestReportServices::ShowPreview(
    const TPreparedReport &report, const TPreviewOptions &options, QWidget *)
{
    // Appended before the callback runs, so OnPreview already finds its own preview as the last
    // entry of Shown.
    Shown.append({ report, options });
    if (OnPreview)
        OnPreview(report, options);
}

TScopedReportServices::TScopedReportServices()
{
    auto services = std::make_unique<TTestReportServices>();
    // Taken before the move, which leaves the unique pointer empty.
    FServices = services.get();
    SetReportServices(std::move(services));
}

TScopedReportServices::~TScopedReportServices()
{
    SetReportServices(nullptr);
}

void ReportModuleFixture::SetUp()
{
    DatabaseFixture::SetUp();
    setOptionsFileName(TempDir().filePath(u"Lenzora.ini"_s));
    FModule.SetPictureFolders({});
}

void ReportModuleFixture::TearDown()
{
    freeOptions();
    DatabaseFixture::TearDown();
}

QString StoreBericht(
    int rid, const QString &templateText, bool active, const QString &alignmentOID, int copies)
{
    TBericht bericht;
    bericht.SetBerichtRID(rid);
    bericht.SetName(u"Test %1"_s.arg(rid));
    bericht.SetDruckausrichtungOID(alignmentOID);
    bericht.SetKopienanzahl(copies);
    bericht.Save();
    // The template has its own group: the save never writes it.
    bericht.SetBerichtSource(EncodeBerichtSource(templateText));
    ExecuteVisitorGroup(u"SaveBerichtBerichtSource"_s, &bericht);
    // Comes last, once the row and its template are stored.
    if (active)
        bericht.MakeAktiv();
    return bericht.OIDAsString();
}

QByteArray PdfOf(const TPreparedReport &report)
{
    QBuffer pdf;
    ExportReportPdf(report, &pdf);
    return pdf.data();
}
