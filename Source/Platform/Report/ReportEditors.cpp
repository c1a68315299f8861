/*
 * Runs the modal in-place editors for report text. ExecuteReportEditor picks the one-line or the
 * memo form, hands it position, size and text, and reads the text back after OK. The base form
 * leaves the edit control to the derived classes, whose constructors call Initialize, and builds
 * its layout when it is first shown. Position and size must therefore be set between construction
 * and exec, and the size before SetEditText, which applies it to the control.
 */
#include "Platform/Report/ReportEditors.h"

#include "Platform/Report/ReportFormat.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCustomReportEditor::TfrmCustomReportEditor(QWidget *previewWindow)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , PreviewWindow(previewWindow)
{
    setWindowTitle(u"Text bearbeiten"_s);
    // The object must outlast its closing: ExecuteReportEditor reads EditText after exec has
    // returned, and its unique_ptr does the deleting.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// CreateEditControl is still pure virtual while the base constructor runs, so the base constructor
// cannot make this call itself.
void TfrmCustomReportEditor::Initialize()
{
    FEdit = CreateEditControl();
    FEdit->setFocus();
}

void TfrmCustomReportEditor::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(FEdit);
    auto *buttons = new QDialogButtonBox(this);
    // The captions of the program's other dialogs.
    QPushButton *ok = buttons->addButton(u"&Ok"_s, QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(u"&Abbruch"_s, QDialogButtonBox::RejectRole);
    ok->setFixedWidth(100);
    cancel->setFixedWidth(100);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Built while the window is being shown: children added now are not shown with it.
    buttons->show();
}

void TfrmCustomReportEditor::showEvent(QShowEvent *event)
{
    if (!FBuilt) {
        FBuilt = true;
        BuildLayout();
        // The layout has to be settled before positioning, because the offset of the edit field
        // and the frame size are both read from the laid-out window below.
        adjustSize();
        if (PreviewWindow) {
            QScreen *screen = PreviewWindow->screen();
            const QRect workArea = screen ? screen->availableGeometry() : QRect();
            const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
            const QPoint editOffset = frameOffset + FEdit->mapTo(this, QPoint(0, 0));
            // move() places the window frame, which is what ReportEditorPosition returns.
            move(ReportEditorPosition(QPoint(PosX, PosY), editOffset, frameGeometry().size(), workArea));
        }
    }
    QDialog::showEvent(event);
}

TfrmReportTextEditor::TfrmReportTextEditor(QWidget *previewWindow)
    : TfrmCustomReportEditor(previewWindow)
{
    Initialize();
}

QWidget *TfrmReportTextEditor::CreateEditControl()
{
    FLine = new QLineEdit(this);
    return FLine;
}

QString TfrmReportTextEditor::EditText() const
{
    return FLine->text();
}

void TfrmReportTextEditor::SetEditText(const QString &text)
{
    FLine->setFixedWidth(EditWidth);
    FLine->setText(text);
}

TfrmReportMemoEditor::TfrmReportMemoEditor(QWidget *previewWindow)
    : TfrmCustomReportEditor(previewWindow)
{
    Initialize();
}

QWidget *TfrmReportMemoEditor::CreateEditControl()
{
    FMemo = new QPlainTextEdit(this);
    return FMemo;
}

QString TfrmReportMemoEditor::EditText() const
{
    return FMemo->toPlainText();
}

void TfrmReportMemoEditor::SetEditText(const QString &text)
{
    FMemo->setFixedSize(EditWidth, EditHeight);
    FMemo->setPlainText(text);
}

QPoint ReportEditorPosition(
    const QPoint &click, const QPoint &editOffset, const QSize &frameSize, const QRect &workArea)
{
    int x = click.x() - editOffset.x();
    int y = click.y() - editOffset.y();
    if (workArea.isValid()) {
        // right() is the last pixel inside the area, hence the + 1. With an area from 0 to 1919, a
        // frame 320 wide and x = 1890, the window moves to 1920 - 320 = 1600. The maximum is taken
        // last, so a window larger than the area keeps its top-left corner visible.
        x = std::max(std::min(x, workArea.right() + 1 - frameSize.width()), workArea.left());
        y = std::max(std::min(y, workArea.bottom() + 1 - frameSize.height()), workArea.top());
    }
    return { x, y };
}

QString ExecuteReportEditor(const TEditRequest &request)
{
    const QString text = ReportFormat::RemoveLineEndsAtEnd(request.Text);
    std::unique_ptr<TfrmCustomReportEditor> editor;
    if (request.Mode == TReportEditMode::Memo)
        editor = std::make_unique<TfrmReportMemoEditor>(request.Preview);
    else
        editor = std::make_unique<TfrmReportTextEditor>(request.Preview);
    editor->PosX = request.GlobalPos.x();
    editor->PosY = request.GlobalPos.y();
    editor->EditWidth = request.EditWidth;
    editor->EditHeight = request.EditHeight;
    editor->SetEditText(text);
    return editor->exec() == QDialog::Accepted ? editor->EditText() : text;
}
