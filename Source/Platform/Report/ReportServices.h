#pragma once
// The services through which the report layer talks to the user: the modal preview,
// printer choice and printing, the PDF file choice, the in-place text editor and error
// messages. The program uses the defaults; tests install their own so nothing blocks.
#include "Platform/Report/PreparedReport.h"
#include "Platform/Report/ReportPainter.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

struct TPreviewOptions
{
    /// The user may change any text of the prepared pages by a double click.
    bool AllowEdit = false;
    /// Print alignment, copies and printer of prints from the preview.
    TPrintOptions Print;
    /// Document information of PDF exports from the preview.
    TPdfOptions Pdf;
    /// Runs after each print from the preview with the pages as printed (print copies).
    std::function<void(const TPreparedReport &)> AfterPrint;
    /// Runs after each PDF file the preview has written in full.
    std::function<void(const TPreparedReport &)> AfterPdfExport;
    /// The ini file in which the modal preview keeps its position and size (section
    /// "PreviewForm"); empty: not kept.
    QString PlacementFileName;
};

/// What the in-place editor needs: where the user clicked and what to edit.
struct TEditRequest
{
    TReportEditMode Mode = TReportEditMode::Line;
    /// Screen position where the edit field is to lie.
    QPoint GlobalPos;
    int EditWidth = 300;
    int EditHeight = 120;
    QString Text;
    /// The preview window the editor opens over; may be nullptr.
    QWidget *Preview = nullptr;
};

class TReportServices
{
public:
    virtual ~TReportServices() = default;
    /// Shows the pages in the modal preview; returns when it is closed.
    virtual void ShowPreview(const TPreparedReport &report, const TPreviewOptions &options, QWidget *parent);
    /// Lets the user choose the printer and prints; false when cancelled, without printer
    /// (after a message) or when printing failed (after a message).
    virtual bool Print(const TPreparedReport &report, const TPrintOptions &options, QWidget *parent);
    /// The file name for a PDF export; empty when cancelled.
    virtual QString AskPdfFileName(QWidget *parent, const QString &suggestedName);
    /// The edited text after OK; otherwise the given text without line breaks at its end.
    virtual QString EditText(const TEditRequest &request);
    virtual void ShowError(QWidget *parent, const QString &message);
};

/// The installed services (the defaults until SetReportServices).
TReportServices &ReportServices();
/// Installs services; nullptr brings back the defaults.
void SetReportServices(std::unique_ptr<TReportServices> services);

/// Shows prepared pages in the modal preview through ReportServices().
void ShowReportPreview(
    const TPreparedReport &report, const TPreviewOptions &options = {}, QWidget *parent = nullptr);
