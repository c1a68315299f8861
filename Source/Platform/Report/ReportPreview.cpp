/*
 * Shows prepared pages on one tall canvas inside a scroll area and connects the tool bar to
 * paging, zoom, search, printing and PDF export. The preview widget holds the report, zoom,
 * current page and find mark; the canvas reads them through its back pointer. Page rectangles are
 * computed on demand by pageRect, so painting, hit testing, scrolling and searching share one
 * geometry. A change of pages or zoom needs relayout before anything scrolls. The scroll bar
 * reports back through pageScrolled, so the current page follows both buttons and scrolling.
 */
#include "Platform/Report/ReportPreview.h"

#include "Platform/Report/ReportError.h"
#include "Platform/Report/ReportPainter.h"
#include "Platform/Widgets/Forms.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int Gap = 12; // pixels around and between pages

struct ZoomChoice
{
    const char16_t *text;
    double zoom; // 0: page width, -1: whole page
};
// The order is also that of the zoom box entries: zoomChosen uses the box index here directly, and
// the constructor preselects index 4. An entry inserted before 100 % shifts that number.
const ZoomChoice ZoomChoices[] = {
    { u"Ganze Seite", -1 },
    { u"Seitenbreite", 0 },
    { u"50 %", 0.5 },
    { u"75 %", 0.75 },
    { u"100 %", 1.0 },
    { u"150 %", 1.5 },
    { u"200 %", 2.0 },
};

} // namespace

/// Draws the pages one below the other and passes clicks to the preview.
class TReportPreviewCanvas : public QWidget
{
public:
    // Created without a parent because QScrollArea::setWidget takes ownership.
    explicit TReportPreviewCanvas(TReportPreview *preview)
        : QWidget(nullptr)
        , FPreview(preview)
    {
        setAutoFillBackground(false);
        setMouseTracking(false);
    }

    // Screen pixels per millimetre at the current zoom: at 96 dpi and zoom 1.0 this is 96 / 25.4,
    // about 3.78.
    double pixelsPerMm() const { return logicalDpiX() * FPreview->FZoom / 25.4; }

    // The page's rectangle in canvas pixels; index must name an existing page. Each height is
    // rounded before it is added, as in relayout, so that both agree on where the pages end. At
    // 3.78 pixels per mm a page 297 mm high takes 1123 pixels: page 0 starts at 12, page 1 at 12 +
    // 1123 + 12 = 1147.
    QRect pageRect(int index) const
    {
        const double ppm = pixelsPerMm();
        int y = Gap;
        for (int i = 0; i < index; ++i)
            y += qRound(FPreview->FReport.Pages.at(i).Height * ppm) + Gap;
        const TPreparedPage &page = FPreview->FReport.Pages.at(index);
        const int w = qRound(page.Width * ppm);
        return QRect((width() - w) / 2, y, w, qRound(page.Height * ppm));
    }

    void relayout()
    {
        const double ppm = pixelsPerMm();
        int w = 0;
        int h = Gap;
        for (const auto &page : FPreview->FReport.Pages) {
            w = std::max(w, qRound(page.Width * ppm));
            h += qRound(page.Height * ppm) + Gap;
        }
        // At least as wide as the viewport, since pageRect centres the pages in the canvas width;
        // wider pages make the canvas scroll sideways.
        resize(std::max(w + 2 * Gap, FPreview->FScroll->viewport()->width()), h);
        update();
    }

    // The gaps and margins belong to no page and give -1.
    int pageAt(const QPoint &pos) const
    {
        for (int i = 0; i < FPreview->PageCount(); ++i)
            if (pageRect(i).contains(pos))
                return i;
        return -1;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        // The zoom reaches the page painter through these options; the QPainter itself is only
        // moved to the page, not scaled.
        TPaintOptions options = TPaintOptions::ForDevice(*this, FPreview->FZoom);
        for (int i = 0; i < FPreview->PageCount(); ++i) {
            const QRect r = pageRect(i);
            if (!r.intersects(event->rect()))
                continue;
            // The shadow goes first, so the white page covers all of it but the right and bottom
            // edge.
            p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
            p.fillRect(r, Qt::white);
            p.save();
            p.translate(r.topLeft());
            // Set after the translation, so in page coordinates; it keeps items that reach over
            // the page edge out of the gap. The restore below drops both before the next page's
            // rectangle is filled in canvas coordinates.
            p.setClipRect(QRect(QPoint(), r.size()));
            PaintPreparedPage(p, FPreview->FReport.Pages.at(i), options);
            // Without a find, first is -1 and matches no page. The mark is painted after the page
            // and translucent, so the found text stays readable under it.
            if (FPreview->FFound.first == i) {
                const QRectF found = FPreview->FReport.Pages.at(i).Items[FPreview->FFound.second].Rect;
                const double ppm = pixelsPerMm();
                p.fillRect(QRectF(found.topLeft() * ppm, found.size() * ppm), QColor(255, 210, 0, 90));
            }
            p.restore();
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && FPreview->EditAt(event->position().toPoint(), false))
            return;
        QWidget::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && FPreview->EditAt(event->position().toPoint(), true))
            return;
        QWidget::mouseDoubleClickEvent(event);
    }

private:
    TReportPreview *FPreview;
};

TReportPreview::TReportPreview(QWidget *parent)
    : QWidget(parent)
{
    // SP_CustomBase serves as the mark for "no icon": such a button shows its text, the others
    // only the icon.
    auto toolButton = [this](const QString &text, const QString &tip,
                          QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        if (icon != QStyle::SP_CustomBase) {
            b->setIcon(style()->standardIcon(icon));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        b->setAutoRaise(true);
        return b;
    };
    FPrint = toolButton(u"Drucken"_s, u"Bericht drucken"_s);
    FExport = toolButton(u"PDF-Datei…"_s, u"Bericht als PDF-Datei speichern"_s);
    FFirst = toolButton(u"Erste Seite"_s, u"Erste Seite"_s, QStyle::SP_MediaSkipBackward);
    FPrevious = toolButton(u"Vorherige Seite"_s, u"Vorherige Seite"_s, QStyle::SP_MediaSeekBackward);
    FNext = toolButton(u"Nächste Seite"_s, u"Nächste Seite"_s, QStyle::SP_MediaSeekForward);
    FLast = toolButton(u"Letzte Seite"_s, u"Letzte Seite"_s, QStyle::SP_MediaSkipForward);
    FZoomBox = new QComboBox(this);
    FZoomBox->setToolTip(u"Zoom"_s);
    for (const auto &choice : ZoomChoices)
        FZoomBox->addItem(QString::fromUtf16(choice.text));
    FPageLabel = new QLabel(this);
    // Room for a long text, so the buttons to the right keep their place while the page number
    // grows.
    FPageLabel->setMinimumWidth(fontMetrics().horizontalAdvance(u"Seite 9999 von 9999"_s));
    FFindText = new QLineEdit(this);
    FFindText->setPlaceholderText(u"Suchen"_s);
    FFindText->setClearButtonEnabled(true);
    FFindText->setMaximumWidth(200);
    FFind = toolButton(u"Weitersuchen"_s, u"Nächste Stelle mit diesem Text zeigen"_s);
    FFindResult = new QLabel(this);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(FPrint);
    bar->addWidget(FExport);
    bar->addSpacing(12);
    bar->addWidget(FFirst);
    bar->addWidget(FPrevious);
    bar->addWidget(FPageLabel);
    bar->addWidget(FNext);
    bar->addWidget(FLast);
    bar->addSpacing(12);
    bar->addWidget(FZoomBox);
    bar->addSpacing(12);
    bar->addWidget(FFindText);
    bar->addWidget(FFind);
    bar->addWidget(FFindResult);
    bar->addStretch();

    FScroll = new QScrollArea(this);
    FScroll->setBackgroundRole(QPalette::Dark);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FCanvas = new TReportPreviewCanvas(this);
    FScroll->setWidget(FCanvas);
    // relayout sets the canvas size from the pages; a resizable widget would be fitted to the
    // viewport by the scroll area instead.
    FScroll->setWidgetResizable(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(FScroll, 1);

    connect(FPrint, &QToolButton::clicked, this, [this] { Print(); });
    connect(FExport, &QToolButton::clicked, this, [this] { ExportPdf(); });
    connect(FFirst, &QToolButton::clicked, this, [this] { SetCurrentPage(0); });
    // May ask for a page outside the range; SetCurrentPage clamps it.
    connect(FPrevious, &QToolButton::clicked, this, [this] { SetCurrentPage(FCurrentPage - 1); });
    connect(FNext, &QToolButton::clicked, this, [this] { SetCurrentPage(FCurrentPage + 1); });
    connect(FLast, &QToolButton::clicked, this, [this] { SetCurrentPage(PageCount() - 1); });
    // activated comes only from a choice of the user, so the setCurrentIndex below selects the
    // entry that matches the initial FZoom without zooming.
    connect(FZoomBox, &QComboBox::activated, this, &TReportPreview::zoomChosen);
    auto find = [this] { FindNext(FFindText->text()); };
    connect(FFindText, &QLineEdit::returnPressed, this, find);
    connect(FFind, &QToolButton::clicked, this, find);
    connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TReportPreview::pageScrolled);
    FZoomBox->setCurrentIndex(4); // 100 %
    updateState();
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::SetReport(const TPreparedReport &report, const TPreviewOptions &options)
{
    FReport = report;
    FOptions = options;
    // The indexes belong to the old pages; kept, they would make paintEvent and FindNext read
    // items that may not exist in the new ones.
    FFound = { -1, -1 };
    FFindResult->clear();
    FCurrentPage = FReport.PageCount() > 0 ? 0 : -1;
    FCanvas->relayout();
    // The new canvas size can move the scroll bar and with it FCurrentPage. If this call changes
    // the value, pageScrolled sets the page back to the first.
    FScroll->verticalScrollBar()->setValue(0);
    // Needed even so: pageScrolled refreshes the controls only when the page number changes, not
    // when another report has the same current page.
    updateState();
}

void TReportPreview::Clear()
{
    SetReport(TPreparedReport());
}

void TReportPreview::SetCurrentPage(int page)
{
    if (PageCount() == 0)
        return;
    page = std::clamp(page, 0, PageCount() - 1);
    // Leaves one gap above the page. When the value changes, pageScrolled runs inside this call
    // and may already set FCurrentPage and emit the signal; the comparison below then avoids a
    // second one for the same page. If the bar stops short, pageScrolled may have picked an
    // earlier page, and the requested one is set here.
    FScroll->verticalScrollBar()->setValue(FCanvas->pageRect(page).top() - Gap);
    // The scroll bar cannot always reach the last pages; the choice counts anyway.
    if (FCurrentPage != page) {
        FCurrentPage = page;
        updateState();
        Q_EMIT CurrentPageChanged(page);
    }
}

void TReportPreview::SetZoom(double zoom)
{
    FZoom = std::clamp(zoom, 0.1, 8.0);
    // Taken before relayout, because resizing the canvas can scroll it and change FCurrentPage;
    // the view then returns to the page shown before.
    const int page = FCurrentPage;
    FCanvas->relayout();
    if (page >= 0)
        SetCurrentPage(page);
}

// Fits the current page's width between two gaps. The width of the vertical scroll bar is held
// back as well, so its appearance does not force a horizontal one. With a viewport of 900 pixels,
// a bar of 16, 96 dpi and a page 210 mm wide: (900 - 24 - 16) / 793.7 gives a zoom of about 1.08.
void TReportPreview::ZoomToPageWidth()
{
    if (PageCount() == 0)
        return;
    const double widthMm = FReport.Pages.at(std::max(0, FCurrentPage)).Width;
    const int available
        = FScroll->viewport()->width() - 2 * Gap - FScroll->verticalScrollBar()->sizeHint().width();
    SetZoom(available / (widthMm * logicalDpiX() / 25.4));
}

void TReportPreview::ZoomToWholePage()
{
    if (PageCount() == 0)
        return;
    const TPreparedPage &page = FReport.Pages.at(std::max(0, FCurrentPage));
    const double ppmAtOne = logicalDpiX() / 25.4;
    const double byWidth = (FScroll->viewport()->width() - 2 * Gap) / (page.Width * ppmAtOne);
    const double byHeight = (FScroll->viewport()->height() - 2 * Gap) / (page.Height * ppmAtOne);
    // The tighter direction decides. A page of 210 × 297 mm at 96 dpi in a viewport of 824 × 600
    // pixels gives 800 / 793.7 = 1.01 by width and 576 / 1122.5 = 0.51 by height, so 0.51.
    SetZoom(std::min(byWidth, byHeight));
}

void TReportPreview::zoomChosen(int index)
{
    if (index < 0 || index >= int(std::size(ZoomChoices)))
        return;
    // Zero and negative entries are not factors but ask for a fit, computed from the current page
    // and the viewport at this moment.
    const double z = ZoomChoices[index].zoom;
    if (z < 0)
        ZoomToWholePage();
    else if (z == 0)
        ZoomToPageWidth();
    else
        SetZoom(z);
}

bool TReportPreview::Print()
{
    if (PageCount() == 0)
        return false;
    if (!ReportServices().Print(FReport, FOptions.Print, this))
        return false;
    // Runs only after a successful print. Its exception is shown, but the result stays true
    // because the pages have been printed.
    if (FOptions.AfterPrint) {
        try {
            FOptions.AfterPrint(FReport);
        } catch (const Exception &e) {
            ReportServices().ShowError(this, e.Message());
        }
    }
    return true;
}

bool TReportPreview::ExportPdf()
{
    if (PageCount() == 0)
        return false;
    const QString suggested = (FReport.Title.isEmpty() ? u"Bericht"_s : FReport.Title) + u".pdf"_s;
    const QString fileName = ReportServices().AskPdfFileName(this, suggested);
    if (fileName.isEmpty())
        return false;
    // Written to a temporary file and renamed at the end: a failure leaves no half file.
    QSaveFile file(fileName);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw EReportError(
                u"Die Datei „%1“ lässt sich nicht anlegen: %2"_s.arg(fileName, file.errorString()));
        // A copy, so the title filled in from the report does not stay in FOptions for the next
        // export.
        TPdfOptions pdf = FOptions.Pdf;
        if (pdf.Title.isEmpty())
            pdf.Title = FReport.Title;
        // An EReportError from here ends in the handler below. Any other exception leaves the
        // method, and QSaveFile then discards its temporary file on destruction.
        ExportReportPdf(FReport, &file, pdf);
        if (!file.commit())
            throw EReportError(
                u"Die Datei „%1“ lässt sich nicht schreiben: %2"_s.arg(fileName, file.errorString()));
    } catch (const EReportError &e) {
        file.cancelWriting();
        ReportServices().ShowError(this, e.Message());
        return false;
    }
    // The file is already in place here, so a failing callback shows its message without turning
    // the export into a failure.
    if (FOptions.AfterPdfExport) {
        try {
            FOptions.AfterPdfExport(FReport);
        } catch (const Exception &e) {
            ReportServices().ShowError(this, e.Message());
        }
    }
    return true;
}

QString TReportPreview::PageText() const
{
    if (PageCount() == 0)
        return {};
    return u"Seite %1 von %2"_s.arg(FCurrentPage + 1).arg(PageCount());
}

bool TReportPreview::FindNext(const QString &text)
{
    FFindResult->clear();
    if (text.isEmpty() || PageCount() == 0)
        return false;
    // Starts behind the last item found.
    int page = FFound.first < 0 ? 0 : FFound.first;
    // One before the first item, since the loop advances before it reads. A different search text
    // also continues from the last find.
    int item = FFound.first < 0 ? -1 : FFound.second;
    qsizetype total = 0;
    for (const auto &p : FReport.Pages)
        total += static_cast<qsizetype>(p.Items.size());
    // Every item once, plus one step per page change.
    for (qsizetype step = 0; step <= total + PageCount(); ++step) {
        // The bound lets the search wrap round to the item it started behind, so a single match is
        // found again. With pages of 3 and 2 items and the last find at page 0, item 1, that item
        // comes up in the seventh of at most 8 steps. A page without items costs just its page
        // change.
        ++item;
        if (item >= static_cast<int>(FReport.Pages.at(page).Items.size())) {
            item = -1;
            page = (page + 1) % PageCount();
            continue;
        }
        const TPreparedItem &it = FReport.Pages.at(page).Items[item];
        // Lines are joined with a blank, so words wrapped onto two lines are still found as one
        // phrase.
        if (it.ItemType == TPreparedItem::Type::Text
            && it.Lines.join(u' ').contains(text, Qt::CaseInsensitive)) {
            FFound = { page, item };
            SetCurrentPage(page);
            const QRect r = FCanvas->pageRect(page);
            const double ppm = FCanvas->pixelsPerMm();
            // Runs after SetCurrentPage, which shows only the top of the page: the item's centre,
            // converted from millimetres to canvas pixels, is brought into view with margins.
            FScroll->ensureVisible(r.left() + qRound(it.Rect.center().x() * ppm),
                r.top() + qRound(it.Rect.center().y() * ppm), 50, 80);
            FCanvas->update();
            return true;
        }
    }
    // Also makes the next search start at the first page.
    FFound = { -1, -1 };
    FFindResult->setText(u"Nicht gefunden"_s);
    FCanvas->update();
    return false;
}

bool TReportPreview::EditAt(const QPoint &canvasPos, bool doubleClick)
{
    const int pageIndex = FCanvas->pageAt(canvasPos);
    if (pageIndex < 0)
        return false;
    const QRect r = FCanvas->pageRect(pageIndex);
    const double ppm = FCanvas->pixelsPerMm();
    // Reverses the painting: canvas pixels relative to the page corner become millimetres, the
    // unit of the item rectangles. At 96 dpi and zoom 2.0, 151 pixels from the edge are about 20
    // mm.
    const QPointF mm((canvasPos.x() - r.left()) / ppm, (canvasPos.y() - r.top()) / ppm);
    const auto &items = FReport.Pages.at(pageIndex).Items;
    // The topmost item wins: later items are painted over earlier ones.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const TPreparedItem &item = items[i];
        if (item.ItemType != TPreparedItem::Type::Text || !item.Rect.contains(mm))
            continue;
        // A single click opens an item only in its own edit mode. A double click opens an item
        // without one as a memo, provided AllowEdit is set.
        TReportEditMode mode = item.Edit;
        if (mode == TReportEditMode::None && doubleClick && FOptions.AllowEdit)
            mode = TReportEditMode::Memo;
        // Qt delivers a press before the double click, so an item with its own mode has had its
        // editor already and is passed over here. Passing over continues with the items below, so
        // the topmost item that can be edited wins.
        if (mode == TReportEditMode::None || (doubleClick && item.Edit != TReportEditMode::None))
            continue;
        TEditRequest request;
        request.Mode = mode;
        request.GlobalPos = FCanvas->mapToGlobal(canvasPos);
        request.EditWidth = item.EditWidth;
        request.EditHeight = item.EditHeight;
        request.Text = item.Text;
        request.Preview = window();
        const QString text = ReportServices().EditText(request);
        // Changes the preview's own copy, so later printing and export use the new text. item
        // refers into that report and is not used after this call.
        FReport.SetItemText(pageIndex, i, text);
        FCanvas->update();
        return true;
    }
    return false;
}

void TReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FCanvas->relayout(); // keeps the pages centred
}

void TReportPreview::pageScrolled()
{
    if (PageCount() == 0)
        return;
    // The current page is the last one whose top lies no lower than two gaps below the upper edge
    // of the view. With pages 1123 pixels high, page 1 starts at 1147 and becomes current from
    // scroll value 1123; SetCurrentPage(1) scrolls to 1135 and so agrees.
    const int y = FScroll->verticalScrollBar()->value() + Gap;
    int page = 0;
    for (int i = 0; i < PageCount(); ++i)
        if (FCanvas->pageRect(i).top() <= y + Gap)
            page = i;
    if (page != FCurrentPage) {
        FCurrentPage = page;
        updateState();
        Q_EMIT CurrentPageChanged(page);
    }
}

// Must run after each change of FReport or FCurrentPage, as the buttons and the page label do not
// follow by themselves.
void TReportPreview::updateState()
{
    const bool hasPages = PageCount() > 0;
    FPrint->setEnabled(hasPages);
    FExport->setEnabled(hasPages);
    FFirst->setEnabled(hasPages && FCurrentPage > 0);
    FPrevious->setEnabled(hasPages && FCurrentPage > 0);
    FNext->setEnabled(hasPages && FCurrentPage < PageCount() - 1);
    FLast->setEnabled(hasPages && FCurrentPage < PageCount() - 1);
    FZoomBox->setEnabled(hasPages);
    FPageLabel->setText(PageText());
}

TReportPreviewDialog::TReportPreviewDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"PreviewForm"_s);
    setWindowTitle(u"Vorschau"_s);
    setMinimumSize(380, 200);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    FPreview = new TReportPreview(this);
    auto *close = new QPushButton(u"Schließen"_s, this);
    // Push buttons in a QDialog are auto-default: Return in the search field would otherwise also
    // press this button and close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FPreview, 1);
    layout->addLayout(buttons);
    resize(ClientSizeOnScreen(this, QSize(900, 1000)));
}
