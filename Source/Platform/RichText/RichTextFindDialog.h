#pragma once
// The find and replace dialog of the rich-text editor. It searches the editor behind it:
// every hit is selected there, and the dialog's last line says what happened.
#include "Platform/RichText/RichTextEdit.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TRichTextFindDialog : public QDialog
{
    Q_OBJECT
public:
    /// "Suchen" or, with replace, "Ersetzen"; starts with the editor's selection as the
    /// search text when it lies within one paragraph, else with last.
    TRichTextFindDialog(
        TRichTextEdit *editor, bool replace, const TRichTextFind &last, QWidget *parent = nullptr);

    /// The search as the dialog's fields give it.
    TRichTextFind Find() const;

    QLineEdit *edtFind;
    QLineEdit *edtReplace = nullptr;
    QCheckBox *chkMatchCase;
    QCheckBox *chkWholeWords;
    QCheckBox *chkBackwards;
    QPushButton *btnFindNext;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;
    QPushButton *btnClose;
    QLabel *lblStatus;

private:
    void findNext();
    void replaceNext();
    void replaceAll();
    void updateButtons();
    /// Clears the status line, or says that nothing was found.
    void showFound(bool found);

    QPointer<TRichTextEdit> FEditor;
};
