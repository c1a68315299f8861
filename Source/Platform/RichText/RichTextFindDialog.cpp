/*
 * Lays out the search window in code and passes each click on to the editor's FindNext,
 * ReplaceNext or ReplaceAll. The search is read afresh from the fields at each click, so the
 * dialog itself keeps no search state. The editor is held through a QPointer, and the handlers do
 * nothing once it has been destroyed. The replace field and its two buttons exist in replace mode
 * only; code reached in both modes must test their pointers first.
 */
#include "Platform/RichText/RichTextFindDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TRichTextFindDialog::TRichTextFindDialog(
    TRichTextEdit *editor, bool replace, const TRichTextFind &last, QWidget *parent)
    : QDialog(parent)
    , FEditor(editor)
{
    setWindowTitle(replace ? u"Ersetzen"_s : u"Suchen"_s);
    setObjectName(replace ? u"RichTextReplaceDialog"_s : u"RichTextFindDialog"_s);

    auto *fields = new QFormLayout;
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(u"edtFind"_s);
    edtFind->setMinimumWidth(240);
    fields->addRow(u"&Suchen nach:"_s, edtFind);
    if (replace) {
        edtReplace = new QLineEdit(this);
        edtReplace->setObjectName(u"edtReplace"_s);
        fields->addRow(u"&Ersetzen durch:"_s, edtReplace);
    }
    chkMatchCase = new QCheckBox(u"&Groß-/Kleinschreibung beachten"_s, this);
    chkWholeWords = new QCheckBox(u"Nur &ganze Wörter"_s, this);
    chkBackwards = new QCheckBox(u"&Rückwärts suchen"_s, this);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(u"lblStatus"_s);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(chkMatchCase);
    left->addWidget(chkWholeWords);
    left->addWidget(chkBackwards);
    left->addStretch();
    left->addWidget(lblStatus);

    auto *buttons = new QVBoxLayout;
    btnFindNext = new QPushButton(u"&Weitersuchen"_s, this);
    btnFindNext->setDefault(true);
    buttons->addWidget(btnFindNext);
    if (replace) {
        btnReplace = new QPushButton(u"E&rsetzen"_s, this);
        btnReplaceAll = new QPushButton(u"&Alle ersetzen"_s, this);
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
    }
    btnClose = new QPushButton(u"Schließen"_s, this);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);
    // The window follows its size hint and can't be resized by the user; a long status text
    // therefore widens it.
    main->setSizeConstraint(QLayout::SetFixedSize);

    const QString selected = editor ? editor->textCursor().selectedText() : QString();
    // selectedText() separates paragraphs with U+2029 instead of a newline, so this is the
    // character to look for. A selected "abc" becomes the search text, while a selection running
    // into the next paragraph falls back to last.Text.
    const bool oneParagraph = !selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator);
    edtFind->setText(oneParagraph ? selected : last.Text);
    edtFind->selectAll();
    chkMatchCase->setChecked(last.MatchCase);
    chkWholeWords->setChecked(last.WholeWords);
    chkBackwards->setChecked(last.Backwards);

    // Connected after the field has been filled, so the initial text doesn't trigger it; the
    // updateButtons() call at the end sets the first state. A status message refers to the old
    // text and is dropped on the first edit.
    connect(edtFind, &QLineEdit::textChanged, this, [this] {
        lblStatus->clear();
        updateButtons();
    });
    connect(btnFindNext, &QPushButton::clicked, this, &TRichTextFindDialog::findNext);
    if (replace) {
        connect(btnReplace, &QPushButton::clicked, this, &TRichTextFindDialog::replaceNext);
        connect(btnReplaceAll, &QPushButton::clicked, this, &TRichTextFindDialog::replaceAll);
    }
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

TRichTextFind TRichTextFindDialog::Find() const
{
    TRichTextFind find;
    find.Text = edtFind->text();
    find.MatchCase = chkMatchCase->isChecked();
    find.WholeWords = chkWholeWords->isChecked();
    find.Backwards = chkBackwards->isChecked();
    return find;
}

void TRichTextFindDialog::updateButtons()
{
    // A destroyed editor counts as having no text. That keeps the isReadOnly() call below from
    // going through a null pointer, because && stops at hasText.
    const bool hasText = !edtFind->text().isEmpty() && FEditor;
    btnFindNext->setEnabled(hasText);
    const bool canReplace = hasText && !FEditor->isReadOnly();
    if (btnReplace)
        btnReplace->setEnabled(canReplace);
    if (btnReplaceAll)
        btnReplaceAll->setEnabled(canReplace);
}

void TRichTextFindDialog::showFound(bool found)
{
    if (found)
        lblStatus->clear();
    else
        lblStatus->setText(u"Der Suchbegriff \"%1\" wurde nicht gefunden."_s.arg(edtFind->text()));
}

void TRichTextFindDialog::findNext()
{
    if (FEditor)
        showFound(FEditor->FindNext(Find()));
}

// Connected in replace mode only, which is why edtReplace can be used without a test; the same
// holds for replaceAll.
void TRichTextFindDialog::replaceNext()
{
    if (FEditor)
        showFound(FEditor->ReplaceNext(Find(), edtReplace->text()));
}

void TRichTextFindDialog::replaceAll()
{
    if (!FEditor)
        return;
    // No replacement shares the "not found" message; one and several need separate German
    // sentences.
    const int count = FEditor->ReplaceAll(Find(), edtReplace->text());
    if (count == 0)
        showFound(false);
    else if (count == 1)
        lblStatus->setText(u"Eine Stelle wurde ersetzt."_s);
    else
        lblStatus->setText(u"%1 Stellen wurden ersetzt."_s.arg(count));
}
