#pragma once
// The small editor windows of in-place editing in the preview: a one-line editor and a
// memo, opened so that the edit field lies where the user clicked and kept on screen.
#include "Platform/Report/ReportServices.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class TfrmCustomReportEditor : public QDialog
{
    Q_OBJECT
public:
    /// previewWindow: the window to open over (not owned); may be nullptr.
    explicit TfrmCustomReportEditor(QWidget *previewWindow);

    QWidget *PreviewWindow = nullptr;
    /// Screen position where the edit field is to lie.
    int PosX = 0;
    int PosY = 0;
    int EditWidth = 300;
    int EditHeight = 120;

    virtual QString EditText() const = 0;
    virtual void SetEditText(const QString &text) = 0;

protected:
    /// Creates the edit control with this form as its parent.
    virtual QWidget *CreateEditControl() = 0;
    /// The edit above the OK / cancel buttons; the form takes the size of its layout.
    virtual void BuildLayout();
    void showEvent(QShowEvent *event) override;
    QWidget *Edit() const { return FEdit; }
    /// Called by the derived constructors once their members exist.
    void Initialize();

private:
    QWidget *FEdit = nullptr;
    bool FBuilt = false;
};

class TfrmReportTextEditor : public TfrmCustomReportEditor
{
    Q_OBJECT
public:
    explicit TfrmReportTextEditor(QWidget *previewWindow);
    QString EditText() const override;
    void SetEditText(const QString &text) override;

protected:
    QWidget *CreateEditControl() override;

private:
    QLineEdit *FLine = nullptr;
};

class TfrmReportMemoEditor : public TfrmCustomReportEditor
{
    Q_OBJECT
public:
    explicit TfrmReportMemoEditor(QWidget *previewWindow);
    QString EditText() const override;
    void SetEditText(const QString &text) override;

protected:
    QWidget *CreateEditControl() override;

private:
    QPlainTextEdit *FMemo = nullptr;
};

/// The top-left corner of the editor window such that its edit field (at editOffset
/// inside the window frame) lies at click, moved inside workArea where it would stick out.
QPoint ReportEditorPosition(
    const QPoint &click, const QPoint &editOffset, const QSize &frameSize, const QRect &workArea);

/// Shows the editor for the request modally. Returns the edited text after OK, otherwise
/// the given text without carriage returns and line feeds at its end.
QString ExecuteReportEditor(const TEditRequest &request);
