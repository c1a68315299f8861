/*
 * Lets the user assemble a pattern from clickable placeholders and typed text. FPattern holds the
 * truth and the read-only edtPattern mirrors it: the editing actions change FPattern and then call
 * patternChanged, which updates the edit, the labels and the buttons. SetPattern reaches the same
 * result through FRefresh and UpdateActions. Variables have to be added before BuildLayout, which
 * creates their labels.
 */
#include "Gui/Berichte/u_CustomEnvPattern.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

// The style hint steers Qt to another typewriter font where Consolas is not installed.
QFont patternFont()
{
    QFont font(u"Consolas"_s, 9);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

TcxTextEdit *patternEdit(const QString &name, QWidget *parent)
{
    auto *edit = new TcxTextEdit(parent);
    edit->setObjectName(name);
    edit->LineEdit()->setFont(patternFont());
    return edit;
}

// Without a focus policy a click leaves the cursor in the free-text edit, so typing can go on at
// once.
TcxButton *noFocusButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new TcxButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The caption's width in the form's font + 40, rounded up to the next multiple of 10.
int barButtonWidth(const QWidget *form, const QString &caption)
{
    const int width = QFontMetrics(form->font()).horizontalAdvance(caption) + 40;
    // Integer division does the rounding: 123 becomes 132 / 10 * 10 = 130, while 120 becomes 129 /
    // 10 * 10 and stays 120.
    return (width + 9) / 10 * 10;
}

// Filters the free-text edit's typed characters through the form's rule. Return adds the
// text and goes no further: it must not reach the dialog's default button.
class TKeyFilter : public QObject
{
public:
    TKeyFilter(QObject *parent, std::function<bool(QChar)> accept, std::function<void()> onReturn)
        : QObject(parent)
        , FAccept(std::move(accept))
        , FOnReturn(std::move(onReturn))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad; both have to be caught.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            RunGuarded(FOnReturn);
            return true;
        }
        const QString text = key->text();
        // Control characters, such as the one Backspace delivers, are not printable and skip the
        // rule, so editing keys still work. One refused character drops the whole key press.
        for (const QChar c : text) {
            if (c.isPrint() && !FAccept(c)) {
                QApplication::beep();
                return true;
            }
        }
        return false;
    }

private:
    std::function<bool(QChar)> FAccept;
    std::function<void()> FOnReturn;
};

} // namespace

void ShowEnvPatternTestResult(const QString &result)
{
    ShowMessageDlg(result, mtInformation, mbOK);
}

// --- variable label ---------------------------------------------------------------------------

TEnvVariableLabel::TEnvVariableLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setFont(patternFont());
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
}

void TEnvVariableLabel::setUnderline(bool value)
{
    QFont f = font();
    f.setUnderline(value);
    setFont(f);
}

void TEnvVariableLabel::enterEvent(QEnterEvent *event)
{
    setUnderline(true);
    QLabel::enterEvent(event);
}

void TEnvVariableLabel::leaveEvent(QEvent *event)
{
    setUnderline(false);
    QLabel::leaveEvent(event);
}

void TEnvVariableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release has to happen inside the label, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled()
        && OnClick)
        RunGuarded(OnClick);
    QLabel::mouseReleaseEvent(event);
}

// --- editor -------------------------------------------------------------------------------------

TCustomEnvPatternForm::TCustomEnvPatternForm(QWidget *owner, const QString &defaultPattern,
    TEnvPatternTestHandler testHandler, int descriptionWidth, int labelWidth)
    : TBaseLayoutForm(owner)
    , edtPattern(patternEdit(u"edtPattern"_s, this))
    , edtFreeText(patternEdit(u"edtFreeText"_s, this))
    , btnClear(noFocusButton(u"btnClear"_s, u"Vorlage löschen"_s, this))
    , btnDeleteLast(noFocusButton(u"btnDeleteLast"_s, u"Letzte Eingabe löschen"_s, this))
    , btnAdd(noFocusButton(u"btnAdd"_s, u"Hinzufügen"_s, this))
    , FDefaultPattern(defaultPattern)
    , FTestHandler(std::move(testHandler))
{
    SetFormBorderStyle(this, bsDialog);
    resize(394, 275);
    // Zero or a negative width keeps the preset, which lets a caller set only the second of the
    // two widths.
    if (descriptionWidth > 0)
        FDescriptionWidth = descriptionWidth;
    if (labelWidth > 0)
        FLabelWidth = labelWidth;
    // The pattern can't be typed into, so the edit can't drift away from FPattern.
    edtPattern->LineEdit()->setReadOnly(true);
    edtPattern->setFocusPolicy(Qt::NoFocus);
    edtPattern->LineEdit()->setFocusPolicy(Qt::NoFocus);
    // The form is the filter's parent and deletes it, so the callbacks may capture this.
    edtFreeText->LineEdit()->installEventFilter(new TKeyFilter(
        this, [this](QChar c) { return IsValidChar(c); }, [this] { AddFreeText(); }));
    connect(edtFreeText->LineEdit(), &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    btnClear->OnClick = [this] { ClearPattern(); };
    btnDeleteLast->OnClick = [this] { DeleteLastEntry(); };
    btnAdd->OnClick = [this] { AddFreeText(); };
    // The default and test buttons exist only if there is something for them to do; BuildLayout
    // therefore checks both pointers before placing them.
    if (!FDefaultPattern.isEmpty()) {
        btnDefault = new TcxButton(u"Standardvorlage"_s, this);
        btnDefault->setObjectName(u"btnDefault"_s);
        btnDefault->OnClick = [this] { RestoreDefaultPattern(); };
    }
    if (FTestHandler) {
        btnTest = new TcxButton(u"Testen..."_s, this);
        btnTest->setObjectName(u"btnTest"_s);
        btnTest->OnClick = [this] { TestPattern(); };
    }
    UpdateActions();
}

void TCustomEnvPatternForm::AddEnvVariable(
    const QString &name, const QString &insertText, const QString &description, int group)
{
    TEnvVariableItem item;
    item.Name = name;
    // Without an insert text the name is wrapped in the open and close signs, the form
    // DeleteLastEntry recognises as a unit. A given insert text is used verbatim.
    item.InsertText = insertText.isEmpty() ? FOpenSign + name + FCloseSign : insertText;
    item.Description = description;
    item.Group = group;
    FVariables.append(item);
}

void TCustomEnvPatternForm::SetPattern(const QString &pattern)
{
    FPattern = pattern;
    // Raised before UpdateActions, which copies the pattern to the edit only while this flag is
    // set.
    FRefresh = true;
    UpdateActions();
}

// Creates the controls' layout and one label per variable, so a variable added afterwards gets no
// label.
void TCustomEnvPatternForm::BuildLayout()
{
    auto b = CreateLayoutBuilder(LayoutControl);
    b->BeginFrame();
    b->BeginHeader(u"Vorlage der Umgebungsvariable bearbeiten..."_s).EndGroup();
    b->AddItem(edtPattern, {}).AlignHorzClient();
    b->BeginHorzBtnBarEx({ btnClear }, { btnDeleteLast }, 175, 175, 0, 0, false).EndGroup();
    b->AddItem(edtFreeText, u"Frei wählbaren Text einfügen:"_s).CaptionTop().AlignHorzClient();
    b->BeginHorzBtnBarEx({}, { btnAdd }, 0, 175, 0, 0, false).EndGroup();

    b->BeginBox(u"Durch Anklicken die vordefinierten Umgebungsvariablen einfügen:"_s);
    const QFontMetrics metrics(patternFont());
    const int labelHeight = metrics.height() + 7; // the text height of "Wg" and a margin
    // The description column grows to its widest text: no description is cut.
    int descriptionWidth = FDescriptionWidth;
    for (const TEnvVariableItem &item : std::as_const(FVariables))
        descriptionWidth
            = std::max(descriptionWidth, QFontMetrics(font()).horizontalAdvance(item.Description) + 8);
    for (int i = 0; i < FVariables.size(); ++i) {
        TEnvVariableItem &item = FVariables[i];
        // Neighbours with the same non-zero group share a row. Only adjacent entries are compared,
        // so a group interrupted by another entry would open a second row.
        const bool inRow = item.Group != 0;
        const bool rowStart = inRow && (i == 0 || FVariables[i - 1].Group != item.Group);
        const bool rowEnd = inRow && (i + 1 == FVariables.size() || FVariables[i + 1].Group != item.Group);
        if (rowStart)
            b->BeginRowGroup();
        item.LabelControl = new TEnvVariableLabel(u"* "_s + item.Name, this);
        item.LabelControl->setObjectName(u"lbl"_s + QString(item.Name).remove(u'-'));
        // Captures the index and not the item, as a reference into the list could dangle after a
        // later append. The index holds as long as the order of FVariables does.
        item.LabelControl->OnClick = [this, i] { ClickVariable(i); };
        auto &access = b->AddItem(item.LabelControl, item.Description)
                           .CaptionLayout(clRight)
                           .ControlWidth(FLabelWidth)
                           .ControlHeight(labelHeight);
        // An entry without a description reserves no column for it, which lets its row partner
        // follow directly.
        if (!item.Description.isEmpty())
            access.CaptionWidth(descriptionWidth);
        if (rowEnd)
            b->EndGroup();
    }
    b->EndGroup();
    b->EndGroup();

    TcxBtnArray okCancel;
    CreateOkCancelButtonBar(this, true, okCancel,
        [this] {
            // Stays open unless the pattern is valid.
            if (!ValidatePattern())
                SetFormModalResult(this, mrNone);
        },
        {});
    QList<QWidget *> left;
    // One width goes to the left side of the bar: that of the default button if there is one,
    // otherwise that of the test button.
    int leftWidth = 0;
    if (btnDefault) {
        left.append(btnDefault);
        leftWidth = barButtonWidth(this, btnDefault->text());
    }
    if (btnTest) {
        left.append(btnTest);
        if (!btnDefault)
            leftWidth = barButtonWidth(this, btnTest->text());
    }
    b->AddFormBar(left, { okCancel.value(0), okCancel.value(1) }, leftWidth, 0).EndGroup();
    b->FormAutoSize();
    // A pattern set before the layout was built found no labels to disable, so the refresh is
    // repeated now that they exist.
    FRefresh = true;
    UpdateActions();
}

// Disables each variable already used in the pattern, and with it its whole group: once one year
// format is in, the other is locked too. Group 0 entries stand alone. The search uses the full
// insert text with its signs, so a used DatumZeit does not lock Datum.
void TCustomEnvPatternForm::UpdateVariableLabels()
{
    for (int i = 0; i < FVariables.size();) {
        int end = i + 1;
        if (FVariables[i].Group != 0) {
            while (end < FVariables.size() && FVariables[end].Group == FVariables[i].Group)
                ++end;
        }
        bool used = false;
        for (int k = i; k < end; ++k)
            used = used || FPattern.contains(FVariables[k].InsertText, Qt::CaseSensitive);
        for (int k = i; k < end; ++k) {
            // Labels exist only once BuildLayout has run.
            if (FVariables[k].LabelControl)
                FVariables[k].LabelControl->setEnabled(!used);
        }
        i = end;
    }
}

void TCustomEnvPatternForm::patternChanged()
{
    edtPattern->SetText(FPattern);
    UpdateVariableLabels();
    UpdateActions();
}

void TCustomEnvPatternForm::ClickVariable(int index)
{
    if (index < 0 || index >= FVariables.size())
        return;
    // Appends at the end; there is no insertion in the middle, which is why deletion works from
    // the end as well.
    FPattern += FVariables[index].InsertText;
    patternChanged();
}

void TCustomEnvPatternForm::ClearPattern()
{
    FPattern.clear();
    patternChanged();
}

// Removes a trailing placeholder whole, but free text one character at a time. With "Nr-" followed
// by the Datum placeholder, the first call leaves "Nr-" and the second "Nr".
void TCustomEnvPatternForm::DeleteLastEntry()
{
    if (FPattern.isEmpty())
        return;
    if (FPattern.endsWith(FCloseSign)) {
        // A whole placeholder goes; without any open sign the whole pattern.
        const qsizetype open = FPattern.lastIndexOf(FOpenSign);
        FPattern = open < 0 ? QString() : FPattern.left(open);
    } else {
        FPattern.chop(1);
    }
    patternChanged();
}

void TCustomEnvPatternForm::AddFreeText()
{
    // Read before the edit is cleared. Clearing fires textChanged, which disables the add button
    // again; an empty edit adds nothing.
    FPattern += edtFreeText->Text();
    edtFreeText->SetText({});
    patternChanged();
}

void TCustomEnvPatternForm::RestoreDefaultPattern()
{
    FPattern = FDefaultPattern;
    patternChanged();
}

// Hands over the pattern as it stands, without validating it first, and leaves showing the outcome
// to the handler.
void TCustomEnvPatternForm::TestPattern()
{
    if (!FTestHandler)
        return;
    QString result;
    bool handled = false;
    FTestHandler(FPattern, result, handled);
}

void TCustomEnvPatternForm::UpdateActions()
{
    btnClear->setEnabled(!FPattern.isEmpty());
    btnDeleteLast->setEnabled(!FPattern.isEmpty());
    btnAdd->setEnabled(!edtFreeText->Text().isEmpty());
    // UpdateActions also runs on each change of the free text; the flag spares the pattern edit
    // and the labels a rewrite then.
    if (FRefresh) {
        FRefresh = false;
        edtPattern->SetText(FPattern);
        UpdateVariableLabels();
    }
}
