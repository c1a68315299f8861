#pragma once
// The preview of prepared pages: TReportPreview is the embeddable widget (statistics
// frames), TReportPreviewDialog the modal window around it. Both draw through the one
// painter, so the preview shows exactly what prints. Printing, PDF export and in-place
// editing go through ReportServices().
#include "Platform/Report/PreparedReport.h"
#include "Platform/Report/ReportServices.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TReportPreviewCanvas;

class TReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPreview(QWidget *parent = nullptr);
    ~TReportPreview() override;

    /// Shows these pages (a copy; in-place edits change the copy) from the first page.
    void SetReport(const TPreparedReport &report, const TPreviewOptions &options = {});
    /// No pages: the preview is empty and print and export are disabled.
    void Clear();
    const TPreparedReport &Report() const { return FReport; }
    const TPreviewOptions &Options() const { return FOptions; }

    int PageCount() const { return FReport.PageCount(); }
    /// The page at the top of the view, from 0; -1 without pages.
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int page);

    /// 1.0 shows the page at its real size on the screen.
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom);
    void ZoomToPageWidth();
    void ZoomToWholePage();

    /// Prints through ReportServices(); after a print, AfterPrint of the options runs.
    bool Print();
    /// Asks for a file name and writes the pages as PDF; false when cancelled or failed
    /// (after a message).
    bool ExportPdf();
    /// "Seite 2 von 5"; empty without pages.
    QString PageText() const;

    /// Finds the next text item containing text (case-insensitive) after the last one found,
    /// starting again at the first page after the last; shows and marks it. False when no
    /// text contains it.
    bool FindNext(const QString &text);
    /// The page and item of the last find; page -1 when none.
    QPair<int, int> FoundItem() const { return FFound; }

    /// Opens the in-place editor for the text item at a point of the view (canvas
    /// coordinates); double: a double click. True when an editor opened.
    bool EditAt(const QPoint &canvasPos, bool doubleClick);

Q_SIGNALS:
    void CurrentPageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TReportPreviewCanvas;
    TPreparedReport FReport;
    TPreviewOptions FOptions;
    double FZoom = 1.0;
    int FCurrentPage = -1;
    QScrollArea *FScroll = nullptr;
    TReportPreviewCanvas *FCanvas = nullptr;
    QToolButton *FPrint = nullptr;
    QToolButton *FExport = nullptr;
    QToolButton *FFirst = nullptr;
    QToolButton *FPrevious = nullptr;
    QToolButton *FNext = nullptr;
    QToolButton *FLast = nullptr;
    QComboBox *FZoomBox = nullptr;
    QLabel *FPageLabel = nullptr;
    QLineEdit *FFindText = nullptr;
    QToolButton *FFind = nullptr;
    QLabel *FFindResult = nullptr;
    QPair<int, int> FFound { -1, -1 };

    void updateState();
    void pageScrolled();
    void zoomChosen(int index);
};

/// The modal preview window: the preview and a "Schließen" button. Object name
/// "PreviewForm" (its window placement is stored under that name), at least 380 × 200 pixels.
class TReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TReportPreviewDialog(QWidget *parent = nullptr);
    TReportPreview *Preview() const { return FPreview; }

private:
    TReportPreview *FPreview = nullptr;
};
