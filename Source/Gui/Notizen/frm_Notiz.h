#pragma once
// The edit dialog of one note: its subject and its formatted text with the formatting
// toolbar. It works on a copy of the note; OK copies a changed note back, and the caller
// saves it.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include <QLabel>

class TNotiz;
class TRichTextActions;
class TRichTextEdit;
class TRichTextToolBar;

class TfrmNotiz : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmNotiz(QWidget *owner = nullptr);

    /// Inherited (the copy), then the text of the copy into the editor and the subject bound.
    void SetDataObject(QObject *value) override;
    /// Inherited; the editor becomes read-only and the formatting toolbar is hidden.
    void SetReadOnly(bool value) override;
    /// The subject must not be empty.
    bool ValidateInput() override;
    /// A changed text goes into the copy; an existing note that differs from the stored one
    /// gets now as its change time. Then the inherited OK.
    void OkClick() override;

    TcxTITextEdit *edtBetreff;
    TRichTextEdit *RichText;
    TRichTextActions *RichTextActions;
    TRichTextToolBar *tbRichText;
    TcxButton *btnDrucken;
    QLabel *lblFooterText;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    TNotiz *copy() const;
};
