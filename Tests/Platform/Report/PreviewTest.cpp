/*
 * Drives the report preview, its dialog and the text editor through their widgets and compares
 * page texts, button states and stored files. The preview tests install recording services that
 * answer at once, so printing, PDF export and editing run without a dialog and leave their
 * arguments behind for checking. The dialog and editor tests that block in a modal window queue a
 * zero timer beforehand, which acts from inside that window's event loop. Reports come from a
 * small template with one dataset row per page.
 */
#include "Platform/Report/Report.h"
#include "Platform/Report/ReportEditors.h"
#include "Platform/Report/ReportPreview.h"
#include "Platform/Report/ReportServices.h"
#include "ReportTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Services that record what the preview asks for and never block.
class TRecordingServices : public TReportServices
{
public:
    int Prints = 0;
    TPrintOptions PrintOptions;
    // Answer given to the preview's print request; false plays the part of a cancelled print.
    bool PrintResult = true;
    // Answer given when the preview asks where to save; an empty name plays the part of a
    // cancelled file dialog.
    QString PdfFileName;
    QList<TEditRequest> Edits;
    // Text handed back for an edit request, which the preview then puts into the edited item.
    QString EditResult = u"Geändert"_s;
    QStringList Errors;
    int Previews = 0;
    TPreparedReport Previewed;

    void ShowPreview(const TPreparedReport &report, const TPreviewOptions &, QWidget *) override
    {
        ++Previews;
        // The copy lets a test look at the pages after the call has returned.
        Previewed = report;
    }
    bool Print(const TPreparedReport &, const TPrintOptions &options, QWidget *) override
    {
        ++Prints;
        PrintOptions = options;
        return PrintResult;
    }
    QString AskPdfFileName(QWidget *, const QString &) override { return PdfFileName; }
    QString EditText(const TEditRequest &request) override
    {
        Edits.append(request);
        return EditResult;
    }
    void ShowError(QWidget *, const QString &message) override { Errors.append(message); }
};

class ReportPreviewTest : public ::testing::Test
{
protected:
    // Borrowed pointer to the installed services, for setting answers and reading records. It is
    // valid between SetUp and TearDown, since ownership moves to SetReportServices.
    TRecordingServices *FServices = nullptr;

    void SetUp() override
    {
        auto services = std::make_unique<TRecordingServices>();
        // The raw pointer must be taken before the move, which leaves the unique_ptr empty.
        FServices = services.get();
        SetReportServices(std::move(services));
    }
    // Removes the recording object, so that later tests don't run against the previous test's
    // answers.
    void TearDown() override { SetReportServices(nullptr); }

    // The rows are 250 mm high, so two don't fit on one page and three rows give three pages. On
    // each page item 0 is the editable "Feld" and item 1 is the plain "Fest"; the search and edit
    // tests rely on this order.
    static TPreparedReport threePages()
    {
        TMemoryDataset rows(u"Zeilen"_s, { u"Nr"_s });
        for (int i = 1; i <= 3; ++i)
            rows.AppendRow({ TReportValue::FromInteger(i) });
        TReport report;
        report.LoadFromText(
            u"<report version=\"1\" title=\"Vorschautest\"><page>"
            "<data dataset=\"Zeilen\"><row height=\"250\">"
            "<text name=\"Feld\" left=\"10\" top=\"10\" width=\"80\" height=\"10\" edit=\"line\" "
            "editWidth=\"200\">Zeile [Zeilen.Nr]</text>"
            "<text name=\"Fest\" left=\"10\" top=\"40\" width=\"80\" height=\"10\">Fest [Zeilen.Nr]</text>"
            "</row></data></page></report>"_s);
        report.BindDataset(&rows);
        // Prepare has to run while rows is alive, because the report was bound to its address. The
        // prepared pages are used after both locals are gone.
        return report.Prepare();
    }

    // Compares the label exactly, so the German captions, including the "…" of the PDF button, are
    // part of what is tested. An unknown caption is recorded as a failure.
    static QToolButton *button(const TReportPreview &preview, const QString &text)
    {
        for (auto *b : preview.findChildren<QToolButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // The canvas point of a prepared item's centre on the first page.
    static QPoint itemCentre(TReportPreview &preview, const QString &name)
    {
        // Call this after SetReport and after the last change of size or zoom, because the canvas
        // width and the zoom go into the result.
        QWidget *canvas = preview.findChild<QScrollArea *>()->widget();
        // Pixels per millimetre: at 96 dpi and zoom 1 this is 96 / 25.4 = 3.78.
        const double ppm = canvas->logicalDpiX() * preview.Zoom() / 25.4;
        for (const auto &item : preview.Report().Pages.at(0).Items)
            if (item.Name == name) {
                // The page is centred horizontally. A page 210 mm wide takes 794 pixels at 3.78
                // per mm, so a canvas of 900 pixels leaves (900 - 794) / 2 = 53 on the left.
                // Vertically the first page starts 12 pixels down.
                const int left = (canvas->width() - qRound(preview.Report().Pages.at(0).Width * ppm)) / 2;
                return QPoint(
                    left + qRound(item.Rect.center().x() * ppm), 12 + qRound(item.Rect.center().y() * ppm));
            }
        return {};
    }
};

} // namespace

TEST_F(ReportPreviewTest, NavigatesPagesWithGermanPageText)
{
    TReportPreview preview;
    preview.resize(800, 600);
    preview.show();
    // Before a report is set there is no page text and printing is disabled; Clear at the end of
    // the test must lead back to this state.
    EXPECT_EQ(preview.PageText(), QString());
    EXPECT_FALSE(button(preview, u"Drucken"_s)->isEnabled());
    preview.SetReport(threePages());
    EXPECT_EQ(preview.PageText(), u"Seite 1 von 3"_s);
    EXPECT_EQ(preview.findChild<QLabel *>()->text(), u"Seite 1 von 3"_s);
    EXPECT_FALSE(button(preview, u"Vorherige Seite"_s)->isEnabled());
    // A click on a disabled button does nothing, so the changed page text also shows that this
    // button is enabled on the first page.
    button(preview, u"Nächste Seite"_s)->click();
    EXPECT_EQ(preview.PageText(), u"Seite 2 von 3"_s);
    button(preview, u"Letzte Seite"_s)->click();
    EXPECT_EQ(preview.PageText(), u"Seite 3 von 3"_s);
    EXPECT_FALSE(button(preview, u"Nächste Seite"_s)->isEnabled());
    button(preview, u"Erste Seite"_s)->click();
    // CurrentPage counts from 0, while the page text counts from 1.
    EXPECT_EQ(preview.CurrentPage(), 0);
    QWidget *canvas = preview.findChild<QScrollArea *>()->widget();
    const QImage page = canvas->grab(QRect(QPoint(0, 0), QSize(canvas->width(), 300))).toImage();
    // At 96 dpi and zoom 1 the lower text ends 10 + 40 + 10 = 60 mm below the page's top edge,
    // including the margin. That is pixel 12 + 227 = 239, so row 250 meets blank paper.
    EXPECT_EQ(page.pixelColor(page.width() / 2, 250), QColor(Qt::white)); // on the page, below the texts
    EXPECT_NE(page.pixelColor(2, 250), QColor(Qt::white)); // beside the page
    // Zooming changes the height of the pages and with it the scroll range; the current page must
    // stay the same.
    preview.SetZoom(2.0);
    EXPECT_EQ(preview.CurrentPage(), 0);
    preview.ZoomToWholePage();
    // The 250 mm row alone takes 945 pixels at 96 dpi and zoom 1, so a whole page fits into the
    // 600-pixel window only when scaled down.
    EXPECT_LT(preview.Zoom(), 1.0);
    preview.Clear();
    EXPECT_EQ(preview.PageText(), QString());
    EXPECT_FALSE(button(preview, u"Drucken"_s)->isEnabled());
}

TEST_F(ReportPreviewTest, PrintsThroughTheServiceAndRunsAfterPrint)
{
    TReportPreview preview;
    TPreviewOptions options;
    // The three values differ, one of them in sign, so a mix-up of top, left and copies on the way
    // to the service would show.
    options.Print.OffsetTop = 3;
    options.Print.OffsetLeft = -2;
    options.Print.Copies = 2;
    QStringList printed;
    // The callback depends on the service's answer: the first print succeeds and adds the title,
    // the second returns false and must leave the list at one entry.
    options.AfterPrint = [&](const TPreparedReport &r) { printed.append(r.Title); };
    preview.SetReport(threePages(), options);
    button(preview, u"Drucken"_s)->click();
    EXPECT_EQ(FServices->Prints, 1);
    EXPECT_EQ(FServices->PrintOptions.OffsetTop, 3);
    EXPECT_EQ(FServices->PrintOptions.OffsetLeft, -2);
    EXPECT_EQ(FServices->PrintOptions.Copies, 2);
    EXPECT_EQ(printed, QStringList { u"Vorschautest"_s });

    FServices->PrintResult = false; // cancelled: no print copy
    EXPECT_FALSE(preview.Print());
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(ReportPreviewTest, ExportsPdfOrReportsWhyNot)
{
    QTemporaryDir dir;
    TReportPreview preview;
    preview.SetReport(threePages());
    // The preview asks the services for the target, so this answer has to be set before the click.
    FServices->PdfFileName = dir.filePath(u"Bericht.pdf"_s);
    button(preview, u"PDF-Datei…"_s)->click();
    QFile file(FServices->PdfFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = PdfText(file.readAll());
    // Checks the content as well as the existence of the file: the first page must begin with the
    // first row's text.
    EXPECT_TRUE(text.startsWith(u"Zeile 1\n"_s)) << text.toStdString();

    // The folder "fehlt" doesn't exist, so the file can't be created. ExportPdf must return false
    // and send one message through ShowError.
    FServices->PdfFileName = dir.filePath(u"fehlt/Bericht.pdf"_s);
    EXPECT_FALSE(preview.ExportPdf());
    ASSERT_EQ(FServices->Errors.size(), 1);
    EXPECT_TRUE(FServices->Errors.first().contains(u"lässt sich nicht anlegen"_s))
        << FServices->Errors.first().toStdString();

    FServices->PdfFileName.clear(); // cancelled
    EXPECT_FALSE(preview.ExportPdf());
    // A cancelled export also returns false but isn't an error, so the count stays at the one
    // message from before.
    EXPECT_EQ(FServices->Errors.size(), 1);
}

TEST_F(ReportPreviewTest, EditsTextsInPlace)
{
    TReportPreview preview;
    preview.resize(900, 700);
    preview.show();
    preview.SetReport(threePages());
    QWidget *canvas = preview.findChild<QScrollArea *>()->widget();

    // A single click is enough here, because the template marks "Feld" with an edit mode. The
    // service answers immediately, so the new text is in place when mouseClick returns.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, itemCentre(preview, u"Feld"_s));
    ASSERT_EQ(FServices->Edits.size(), 1);
    EXPECT_EQ(FServices->Edits.first().Mode, TReportEditMode::Line);
    EXPECT_EQ(FServices->Edits.first().Text, u"Zeile 1"_s);
    // The width comes from the template's editWidth, not from the item's own width of 80.
    EXPECT_EQ(FServices->Edits.first().EditWidth, 200);
    EXPECT_EQ(preview.Report().PageTexts(0).first(), u"Geändert"_s);

    // A plain text is editable only when the caller allows editing the preview.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, itemCentre(preview, u"Fest"_s));
    EXPECT_EQ(FServices->Edits.size(), 1);
    TPreviewOptions options;
    options.AllowEdit = true;
    // Setting the report again brings in fresh pages together with the new options, so the earlier
    // edit is gone and "Fest" is at its original text.
    preview.SetReport(threePages(), options);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, itemCentre(preview, u"Fest"_s));
    ASSERT_EQ(FServices->Edits.size(), 2);
    // "Fest" names no edit mode in the template; when editing is allowed it is opened as a
    // multi-line memo.
    EXPECT_EQ(FServices->Edits.last().Mode, TReportEditMode::Memo);
    EXPECT_EQ(preview.Report().PageTexts(0).at(1), u"Geändert"_s);
}

TEST_F(ReportPreviewTest, FindsTextsPageByPage)
{
    TReportPreview preview;
    preview.SetReport(threePages());
    EXPECT_TRUE(preview.FindNext(u"fest"_s));
    // FoundItem is a pair of page index and item index, both from 0. The lower-case search text
    // finds "Fest 1", so case is ignored.
    EXPECT_EQ(preview.FoundItem(), qMakePair(0, 1));
    EXPECT_TRUE(preview.FindNext(u"fest"_s));
    // The second search for the same text continues behind the previous hit and also moves the
    // view to the hit's page.
    EXPECT_EQ(preview.FoundItem(), qMakePair(1, 1));
    EXPECT_EQ(preview.PageText(), u"Seite 2 von 3"_s);
    EXPECT_TRUE(preview.FindNext(u"Zeile 3"_s));
    EXPECT_EQ(preview.FoundItem(), qMakePair(2, 0));
    EXPECT_TRUE(preview.FindNext(u"fest 1"_s)); // starts again at the first page
    EXPECT_EQ(preview.FoundItem(), qMakePair(0, 1));
    // The marked item is painted over its page.
    const QImage shot = preview.findChild<QScrollArea *>()->widget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_FALSE(preview.FindNext(u"Rechnung"_s));
    // A failed search clears the previous hit; page index -1 means that nothing is marked.
    EXPECT_EQ(preview.FoundItem().first, -1);
    bool shown = false;
    for (auto *label : preview.findChildren<QLabel *>())
        shown = shown || label->text() == u"Nicht gefunden"_s;
    EXPECT_TRUE(shown);
}

TEST_F(ReportPreviewTest, ModalPreviewGoesThroughTheServices)
{
    const TPreparedReport pages = threePages();
    // The recording service returns at once, so this call doesn't block as it does with the real
    // dialog.
    ShowReportPreview(pages);
    EXPECT_EQ(FServices->Previews, 1);
    EXPECT_EQ(FServices->Previewed.PageCount(), 3);
}

TEST(ReportPreviewDialog, ClosesWithSchliessen)
{
    // With no services installed, ShowReportPreview opens the real modal dialog, which the rest of
    // the test needs.
    SetReportServices(nullptr);
    bool sawDialog = false;
    // Queued before the blocking call and run by the dialog's own event loop. Without the click in
    // here ShowReportPreview would not return. The flag proves that the checks inside really ran.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TReportPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawDialog = true;
        EXPECT_EQ(dialog->objectName(), u"PreviewForm"_s);
        EXPECT_EQ(dialog->minimumSize(), QSize(380, 200));
        EXPECT_EQ(dialog->windowTitle(), u"Vorschau – Leer"_s);
        // A single empty page is enough for a page text; the window title is built from the
        // report's title.
        EXPECT_EQ(dialog->Preview()->PageText(), u"Seite 1 von 1"_s);
        for (auto *b : dialog->findChildren<QPushButton *>())
            if (b->text() == u"Schließen"_s)
                b->click();
    });
    TPreparedReport report;
    report.Title = u"Leer"_s;
    report.Pages.append(TPreparedPage());
    ShowReportPreview(report); // returns once "Schließen" was clicked
    EXPECT_TRUE(sawDialog);
}

TEST(ReportPreviewDialog, KeepsItsPlacementInTheWindowStateFile)
{
    SetReportServices(nullptr);
    QTemporaryDir dir;
    TPreviewOptions options;
    options.PlacementFileName = dir.filePath(u"Fenster.ini"_s);
    TPreparedReport report;
    report.Pages.append(TPreparedPage());
    // Opens the dialog, runs one step in it and closes it with reject(). The references captured
    // by the timer hold because ShowReportPreview blocks until the dialog is closed.
    const auto showAnd = [&](const std::function<void(TReportPreviewDialog &)> &step) {
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<TReportPreviewDialog *>(QApplication::activeModalWidget())) {
                step(*dialog);
                dialog->reject();
            }
        });
        ShowReportPreview(report, options);
    };
    showAnd([](TReportPreviewDialog &dialog) { dialog.resize(640, 480); });
    QSize restored;
    // This second dialog is a new one with the same options, so the size of 640 x 480 can only
    // have come through the placement file.
    showAnd([&](TReportPreviewDialog &dialog) { restored = dialog.size(); });
    EXPECT_EQ(restored, QSize(640, 480));
    QFile ini(options.PlacementFileName);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[PreviewForm]"));
}

TEST(ReportEditors, KeepTheEditorOnTheScreen)
{
    const QRect workArea(0, 0, 1920, 1040);
    const QSize frame(320, 90);
    const QPoint editOffset(10, 30);
    // The expected position is the click minus the edit offset, then kept inside the work area.
    // Near the right edge 1900 - 10 = 1890 is limited to 1920 - 320 = 1600; near the bottom 1030 -
    // 30 = 1000 becomes 1040 - 90 = 950. Near the top left 3 - 10 and 5 - 30 are negative and
    // become 0.
    const struct
    {
        const char *name;
        QPoint click;
        QPoint expected;
    } cases[] = {
        { "edit field at the click", QPoint(500, 400), QPoint(490, 370) },
        { "near the right edge", QPoint(1900, 400), QPoint(1600, 370) },
        { "near the bottom edge", QPoint(500, 1030), QPoint(490, 950) },
        { "near the top left", QPoint(3, 5), QPoint(0, 0) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportEditorPosition(c.click, editOffset, frame, workArea), c.expected);
    }
}

TEST(ReportEditors, CancelKeepsTheTextWithoutLineBreaksAtItsEnd)
{
    const struct
    {
        const char *name;
        TReportEditMode mode;
        bool accept;
        QString typed;
        QString expected;
    } cases[] = {
        { "line cancelled", TReportEditMode::Line, false, u""_s, u"Alter Text"_s },
        { "line accepted", TReportEditMode::Line, true, u"Neu"_s, u"Neu"_s },
        { "memo accepted", TReportEditMode::Memo, true, u"Zwei\nZeilen"_s, u"Zwei\nZeilen"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString seenCaption;
        QString seenText;
        QStringList seenButtons;
        // ExecuteReportEditor blocks in its own event loop, so the inspection and the input are
        // queued first. What the editor showed is kept in locals and compared after it has closed.
        QTimer::singleShot(0, [&] {
            auto *editor = qobject_cast<TfrmCustomReportEditor *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            seenCaption = editor->windowTitle();
            seenText = editor->EditText();
            // Folds caption, width, default flag and visibility into one string per button, for
            // example "&Ok 100 default", so that one comparison covers them together.
            for (const QPushButton *button : editor->findChildren<QPushButton *>())
                seenButtons << u"%1 %2%3%4"_s.arg(button->text())
                                   .arg(button->width())
                                   .arg(button->isDefault() ? u" default"_s : QString())
                                   .arg(button->isVisible() ? QString() : u" hidden"_s);
            if (!c.accept) {
                editor->reject();
                return;
            }
            // The mode decides whether the editor holds a line edit or a memo; the field that
            // exists is filled.
            if (auto *line = editor->findChild<QLineEdit *>())
                line->setText(c.typed);
            if (auto *memo = editor->findChild<QPlainTextEdit *>())
                memo->setPlainText(c.typed);
            editor->accept();
        });
        TEditRequest request;
        request.Mode = c.mode;
        // The trailing line breaks must be gone in the editor and also in the result of a
        // cancelled edit, which therefore isn't the unchanged input.
        request.Text = u"Alter Text\r\n\n"_s;
        request.GlobalPos = QPoint(100, 100);
        EXPECT_EQ(ExecuteReportEditor(request), c.expected);
        EXPECT_EQ(seenCaption, u"Text bearbeiten"_s);
        // Sorting makes the comparison independent of the order in which the child widgets are
        // found.
        seenButtons.sort();
        EXPECT_EQ(seenButtons, (QStringList { u"&Abbruch 100"_s, u"&Ok 100 default"_s }));
        EXPECT_EQ(seenText, u"Alter Text"_s);
    }
}

// The preview window, frame and title bar included, fits on the screen, so that its
// "Schließen" stays reachable.
TEST(ReportPreviewWindow, FitsOnTheScreen)
{
    TReportPreviewDialog dialog;
    dialog.show();
    // The frame and title bar are added by the window system, so frameGeometry() says nothing
    // useful before the window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect area = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().height(), area.height());
    EXPECT_LE(dialog.frameGeometry().width(), area.width());
    QPushButton *close = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == u"Schließen"_s)
            close = b;
    ASSERT_NE(close, nullptr);
    // mapTo converts the button's corner into dialog coordinates, whatever widgets lie between
    // them. The whole button must lie inside the dialog, not just touch it.
    EXPECT_TRUE(dialog.rect().contains(QRect(close->mapTo(&dialog, QPoint(0, 0)), close->size())));
}
