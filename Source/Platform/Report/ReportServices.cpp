/*
 * Talks to the user for the report layer through modal Qt dialogs, all reached through one
 * replaceable object. ReportServices() hands out that object, SetReportServices() swaps it, and
 * ShowReportPreview() forwards to it. The default Print() reports its failures through the virtual
 * ShowError(), so a subclass that overrides just ShowError() also receives those messages.
 */
#include "Platform/Report/ReportServices.h"

#include "Platform/Report/ReportEditors.h"
#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Widgets/AwDialogs.h"
#include "Platform/Widgets/FormStorage.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace {

// The holder is created on first use, so it is ready whatever order other files initialise in. It
// is never null, because SetReportServices() puts a default object in place of nullptr.
std::unique_ptr<TReportServices> &installed()
{
    static std::unique_ptr<TReportServices> services = std::make_unique<TReportServices>();
    return services;
}

} // namespace

void TReportServices::ShowPreview(
    const TPreparedReport &report, const TPreviewOptions &options, QWidget *parent)
{
    TReportPreviewDialog dialog(parent);
    if (!options.PlacementFileName.isEmpty()) {
        auto *placement = new TFormStorage(&dialog);
        placement->IniFileName = options.PlacementFileName;
        placement->IniSection = dialog.objectName();
        placement->SetActive(true);
    }
    if (!report.Title.isEmpty())
        dialog.setWindowTitle(u"Vorschau – %1"_s.arg(report.Title));
    dialog.Preview()->SetReport(report, options);
    dialog.exec();
}

bool TReportServices::Print(const TPreparedReport &report, const TPrintOptions &options, QWidget *parent)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        ShowError(parent, u"Es ist kein Drucker installiert."_s);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!options.PrinterName.isEmpty())
        printer.setPrinterName(options.PrinterName);
    // A copy count of zero or less prints one copy.
    printer.setCopyCount(std::max(1, options.Copies));
    printer.setDocName(options.DocumentName.isEmpty() ? report.Title : options.DocumentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"Drucken"_s);
    // A report without pages still gets the valid range 1 to 1.
    dialog.setMinMax(1, std::max(1, report.PageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only report errors become a message and false; other exceptions pass through to the caller.
    try {
        PrintPreparedReport(report, printer, options);
    } catch (const EReportError &e) {
        ShowError(parent, e.Message());
        return false;
    }
    return true;
}

QString TReportServices::AskPdfFileName(QWidget *parent, const QString &suggestedName)
{
    QFileDialog dialog(parent, u"Als PDF-Datei speichern"_s, suggestedName, u"PDF-Dateien (*.pdf)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    UseGermanFileDialog(dialog);
    QString name = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
        ? dialog.selectedFiles().constFirst()
        : QString();
    // "Brief.PDF" stays as it is, while "Brief.v2" becomes "Brief.v2.pdf". An empty name means
    // cancelled and must stay empty.
    if (!name.isEmpty() && !name.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        name += u".pdf"_s;
    return name;
}

QString TReportServices::EditText(const TEditRequest &request)
{
    return ExecuteReportEditor(request);
}

void TReportServices::ShowError(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, u"Fehler"_s, message);
}

TReportServices &ReportServices()
{
    return *installed();
}

void SetReportServices(std::unique_ptr<TReportServices> services)
{
    // The previous object is destroyed here, so a reference obtained earlier from ReportServices()
    // must not be used after this call.
    installed() = services ? std::move(services) : std::make_unique<TReportServices>();
}

void ShowReportPreview(const TPreparedReport &report, const TPreviewOptions &options, QWidget *parent)
{
    ReportServices().ShowPreview(report, options, parent);
}
