/*
 * Edits one note on the copy held by the base dialog. The subject is bound to that copy, while the
 * formatted text is moved by hand: SetDataObject loads it into the editor and OkClick writes it
 * back. The copy therefore has the old text until OK. OkClick also sets the change time before the
 * inherited OK runs, so text, subject and time are taken over together.
 */
#include "Gui/Notizen/frm_Notiz.h"

#include "Core/u_Utilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_NotizBOM.h"
#include "Platform/RichText/RichTextActions.h"
#include "Platform/RichText/RichTextEdit.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The toolbar above the text, both in one control of the layout.
QWidget *textPanel(TRichTextToolBar *toolbar, TRichTextEdit *editor, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(u"pnlRichText"_s);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolbar);
    // The stretch factor gives the editor the spare height; the toolbar keeps its own.
    layout->addWidget(editor, 1);
    return panel;
}

} // namespace

TfrmNotiz::TfrmNotiz(QWidget *owner)
    : TfrmCustomSimpleDialog(owner)
    , edtBetreff(new TcxTITextEdit(this))
    , RichText(new TRichTextEdit(this))
    , RichTextActions(new TRichTextActions(RichText))
    , tbRichText(new TRichTextToolBar(RichTextActions, this))
    , btnDrucken(new TcxButton(u"&Drucken"_s, this))
    , lblFooterText(new QLabel(this))
{
    setWindowTitle(u"Notiz"_s);
    edtBetreff->setObjectName(u"edtBetreff"_s);
    edtBetreff->SetMaxLength(100);
    RichText->setObjectName(u"RichText"_s);
    RichText->SetDefaultFont(QFont(u"Arial"_s, 12));
    RichText->setMinimumSize(560, 260);
    btnDrucken->setObjectName(u"btnDrucken"_s);
    btnDrucken->setFixedSize(90, 25);
    // The button has no print code of its own; it triggers the print action built on this editor.
    btnDrucken->OnClick = [this] { RichTextActions->actPrint->trigger(); };
    lblFooterText->setObjectName(u"lblFooterText"_s);
    lblFooterText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtBetreff, u"Betreff:"_s).AlignHorzClient();
    b->AddItem(textPanel(tbRichText, RichText, this), {}).AlignHorzClient().AlignVertClient();
    b->BeginRowGroup();
    b->AddItem(btnDrucken, {});
    b->AddItem(lblFooterText, {}).AlignHorzClient().AlignVert(avCenter);
    b->EndGroup();
    b->EndGroup();
    b->FormSizeable();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl());

    // A link opens on Ctrl+click (a plain click while read-only), and only a web address.
    connect(RichText, &TRichTextEdit::HyperlinkClicked, this, [](const QString &href) { OpenWebLink(href); });
}

void TfrmNotiz::FormCreate()
{
    StorePlacementIn(u"Notiz"_s);
}

// Null when there is no edit copy or it is no note; the callers check for that.
TNotiz *TfrmNotiz::copy() const
{
    return qobject_cast<TNotiz *>(EditCopy());
}

void TfrmNotiz::SetDataObject(QObject *value)
{
    TfrmCustomSimpleDialog::SetDataObject(value);
    TNotiz *notiz = copy();
    if (!notiz)
        return;
    // The inherited call has to come first, as it provides the copy read here.
    RichText->SetHtmlText(notiz->Notiztext());
    edtBetreff->DataBinding()->Bind(notiz, u"Betreff"_s);
}

void TfrmNotiz::SetReadOnly(bool value)
{
    TfrmCustomSimpleDialog::SetReadOnly(value);
    RichText->setReadOnly(value);
    tbRichText->setVisible(!value);
    // Runs after the editor has its new state, so the actions are updated against it.
    RichTextActions->UpdateActions();
}

void TfrmNotiz::showEvent(QShowEvent *event)
{
    TfrmCustomSimpleDialog::showEvent(event);
    const TNotiz *notiz = copy();
    if (!notiz)
        return;
    lblFooterText->setText(BuildCreatedChangedText(notiz->ErstelltAm(), notiz->GeaendertAm()));
    // A new note starts with its subject, a stored one in its text.
    if (notiz->Betreff().isEmpty() && !ReadOnly())
        edtBetreff->setFocus();
    else
        RichText->setFocus();
}

bool TfrmNotiz::ValidateInput()
{
    // A subject of blanks only counts as empty. Without a note there is nothing to check and the
    // input passes.
    const TNotiz *notiz = copy();
    if (!notiz || !notiz->Betreff().trimmed().isEmpty())
        return true;
    TMessageWindow msg;
    msg.AddLine(QString::fromUtf16(InputErrorHeader));
    msg.AddBulletFmt(QString::fromUtf16(MsgFieldEmpty), { u"Betreff"_s });
    msg.ShowError();
    edtBetreff->setFocus();
    return false;
}

void TfrmNotiz::OkClick()
{
    // The order matters. The text goes into the copy first, then PostEditorValues brings in a
    // subject still being typed, and only then does IsModified compare. An existing note closed
    // with OK but unedited keeps its change time, and a new note (posCreate) gets none here. An
    // untouched text is not written back, so the editor's own way of writing HTML cannot make a
    // note look changed.
    TNotiz *notiz = copy();
    const auto *stored = qobject_cast<const TNotiz *>(DataObject());
    if (notiz && stored && !ReadOnly()) {
        if (RichText->IsModified())
            notiz->SetNotiztext(RichText->HtmlText());
        // the pending subject counts as well, so post it before comparing
        if (PostEditorValues() && stored->ObjectState() != posCreate && IsModified())
            notiz->SetGeaendertAm(Now());
    }
    TfrmCustomSimpleDialog::OkClick();
}
