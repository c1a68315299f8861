#pragma once
// Helpers of the report module tests: services that record the preview instead of
// showing it, and report definitions stored in the test database.
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "DatabaseFixture.h"
#include "Platform/Report/ReportServices.h"

#include <QList>
#include <QString>
#include <functional>

class TBericht;

/// Records every preview; OnPreview runs inside it (to print from the "preview").
class TTestReportServices : public TReportServices
{
public:
    struct TShown
    {
        TPreparedReport Report;
        TPreviewOptions Options;
    };
    QList<TShown> Shown;
    QStringList Errors;
    std::function<void(const TPreparedReport &, const TPreviewOptions &)> OnPreview;

    void ShowPreview(const TPreparedReport &report, const TPreviewOptions &options, QWidget *) override;
    bool Print(const TPreparedReport &, const TPrintOptions &, QWidget *) override { return false; }
    QString AskPdfFileName(QWidget *, const QString &) override { return {}; }
    QString EditText(const TEditRequest &request) override { return request.Text; }
    void ShowError(QWidget *, const QString &message) override { Errors.append(message); }
};

/// Installs TTestReportServices for one scope and gives access to them.
class TScopedReportServices
{
public:
    TScopedReportServices();
    ~TScopedReportServices();
    TTestReportServices &operator*() const { return *FServices; }
    TTestReportServices *operator->() const { return FServices; }

private:
    TTestReportServices *FServices;
};

/// A test database with the settings file in its folder, the recording services and the
/// report modules (the dataset module first), the picture folders empty.
class ReportModuleFixture : public DatabaseFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    TScopedReportServices FServices;
    TdmReportData FData;
    TdmReport FModule { &FData };
};

/// Saves a new report definition of rid with the template text (stored as the program
/// stores it) and, when active, makes it the active one of its id. Returns its OID.
QString StoreBericht(int rid, const QString &templateText, bool active = true,
    const QString &alignmentOID = {}, int copies = 1);

/// The PDF of prepared pages.
QByteArray PdfOf(const TPreparedReport &report);
