/*
 * Builds a rich-text editor's commands as QActions, and a two-row toolbar that shows them. A
 * command runs from an action's triggered signal or a font box to a method of TRichTextEdit. State
 * comes back when the editor, its document or the clipboard signals a change, and UpdateActions
 * and UpdateFontBoxes read the format at the caret. The way back must not start a command again:
 * setChecked does not emit triggered, and the font boxes are blocked while they are filled. The
 * editor is created first, then the actions as its child, then the toolbar, which reaches the
 * editor through the actions.
 */
#include "Platform/RichText/RichTextActions.h"

#include "Platform/RichText/RichTextEdit.h"
#include "Platform/RichText/RichTextFindDialog.h"
#include "Platform/RichText/RichTextGlyphs.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// The editor becomes the QObject parent, so this object is deleted with it. All actions must be
// made before the loop over editor->actions() further down, because that loop reaches just those
// that makeAction has added by then.
TRichTextActions::TRichTextActions(TRichTextEdit *editor)
    : QObject(editor)
    , FEditor(editor)
{
    using G = TRichTextGlyph;
    const auto glyph = [](QAction *action, G g) {
        action->setIcon(RichTextGlyph(g));
        return action;
    };
    const auto checkable = [](QAction *action) {
        action->setCheckable(true);
        return action;
    };

    // The formatting buttons show their caption as hint; their shortcuts work without being
    // named there.
    actBold = checkable(glyph(makeAction(u"Fett"_s, {}, Qt::CTRL | Qt::SHIFT | Qt::Key_F), G::Bold));
    actItalic = checkable(glyph(makeAction(u"Kursiv"_s, {}, Qt::CTRL | Qt::SHIFT | Qt::Key_K), G::Italic));
    actUnderline = checkable(
        glyph(makeAction(u"Unterstrichen"_s, {}, Qt::CTRL | Qt::SHIFT | Qt::Key_U), G::Underline));
    actStrikeOut = checkable(glyph(makeAction(u"Durchgestrichener Text"_s, {}, {}), G::StrikeOut));
    actSubscript
        = checkable(glyph(makeAction(u"Tiefgestellt"_s, {}, Qt::CTRL | Qt::Key_NumberSign), G::Subscript));
    actSuperscript
        = checkable(glyph(makeAction(u"Hochgestellt"_s, {}, Qt::CTRL | Qt::Key_Plus), G::Superscript));

    actAlignLeft = checkable(glyph(makeAction(u"Linksbündig"_s, {}, Qt::CTRL | Qt::Key_L), G::AlignLeft));
    actAlignCenter
        = checkable(glyph(makeAction(u"Text zentrieren"_s, {}, Qt::CTRL | Qt::Key_E), G::AlignCenter));
    actAlignRight = checkable(glyph(makeAction(u"Rechtsbündig"_s, {}, Qt::CTRL | Qt::Key_R), G::AlignRight));
    actAlignJustify = checkable(glyph(makeAction(u"Blocksatz"_s, {}, Qt::CTRL | Qt::Key_B), G::AlignJustify));
    // A QActionGroup is exclusive by default: choosing one alignment unchecks the previous one,
    // and a click on the checked button does not clear it.
    FAlignment = new QActionGroup(this);
    for (QAction *a : { actAlignLeft, actAlignCenter, actAlignRight, actAlignJustify })
        FAlignment->addAction(a);

    // The list buttons stay outside an exclusive group because both may be off, and a second click
    // on the checked one has to take the paragraph out of its list.
    actBullets = checkable(glyph(makeAction(u"Aufzählung ein/aus"_s, {}, {}), G::Bullets));
    actNumbers = checkable(glyph(makeAction(u"Nummerierung ein/aus"_s, {}, {}), G::Numbers));
    actNextLevel = glyph(makeAction(u"Enrücken"_s, {}, Qt::ALT | Qt::SHIFT | Qt::Key_Right), G::NextLevel);
    actPriorLevel = glyph(makeAction(u"Ausrücken"_s, {}, Qt::ALT | Qt::SHIFT | Qt::Key_Left), G::PriorLevel);

    // The shortcut text only feeds the hint and is not derived from the key, so a changed key
    // needs both arguments changed.
    actCut = glyph(makeAction(u"&Ausschneiden"_s, u"Strg+X"_s, QKeySequence::Cut), G::Cut);
    actCopy = glyph(makeAction(u"&Kopieren"_s, u"Strg+C"_s, QKeySequence::Copy), G::Copy);
    actPaste = glyph(makeAction(u"&Einfügen"_s, u"Strg+V"_s, QKeySequence::Paste), G::Paste);
    actUndo = glyph(makeAction(u"&Rückgängig"_s, u"Strg+Z"_s, QKeySequence::Undo), G::Undo);
    actSelectAll
        = glyph(makeAction(u"Alles &markieren"_s, u"Strg+A"_s, QKeySequence::SelectAll), G::SelectAll);
    actFind = glyph(makeAction(u"&Suchen..."_s, u"Strg+F"_s, Qt::CTRL | Qt::Key_F), G::Find);
    actReplace = glyph(makeAction(u"Erse&tzen..."_s, u"Strg+H"_s, Qt::CTRL | Qt::Key_H), G::Replace);
    actPrint = glyph(makeAction(u"&Drucken..."_s, u"Strg+P"_s, Qt::CTRL | Qt::Key_P), G::Print);
    actPrinterSetup = glyph(makeAction(u"Drucker&einrichtung..."_s, {}, {}), G::PrinterSetup);

    // The slots listen to triggered, not toggled: triggered comes from the user's click or
    // shortcut and carries the new checked state, while the setChecked calls in UpdateActions emit
    // toggled alone. With toggled, moving the caret into bold text would format it again. Qt runs
    // slots in the order of their connection, so the focus connection at the end takes effect
    // after the command's own slot has returned.
    connect(actBold, &QAction::triggered, editor, &TRichTextEdit::SetBold);
    connect(actItalic, &QAction::triggered, editor, &TRichTextEdit::SetItalic);
    connect(actUnderline, &QAction::triggered, editor, &TRichTextEdit::SetUnderline);
    connect(actStrikeOut, &QAction::triggered, editor, &TRichTextEdit::SetStrikeOut);
    connect(actSubscript, &QAction::triggered, editor, &TRichTextEdit::SetSubscript);
    connect(actSuperscript, &QAction::triggered, editor, &TRichTextEdit::SetSuperscript);
    // Returns one slot per alignment. The inner lambda takes no argument, so Qt drops the checked
    // flag and a click on the button already checked simply sets the same alignment again.
    const auto align
        = [editor](Qt::Alignment a) { return [editor, a] { editor->SetParagraphAlignment(a); }; };
    connect(actAlignLeft, &QAction::triggered, editor, align(Qt::AlignLeft));
    connect(actAlignCenter, &QAction::triggered, editor, align(Qt::AlignHCenter));
    connect(actAlignRight, &QAction::triggered, editor, align(Qt::AlignRight));
    connect(actAlignJustify, &QAction::triggered, editor, align(Qt::AlignJustify));
    connect(actBullets, &QAction::triggered, editor,
        [editor] { editor->ToggleList(TRichTextEdit::TListKind::Bullets); });
    connect(actNumbers, &QAction::triggered, editor,
        [editor] { editor->ToggleList(TRichTextEdit::TListKind::Numbers); });
    connect(actNextLevel, &QAction::triggered, editor, [editor] { editor->ChangeLevel(1); });
    connect(actPriorLevel, &QAction::triggered, editor, [editor] { editor->ChangeLevel(-1); });
    connect(actCut, &QAction::triggered, editor, &QTextEdit::cut);
    connect(actCopy, &QAction::triggered, editor, &QTextEdit::copy);
    connect(actPaste, &QAction::triggered, editor, &QTextEdit::paste);
    connect(actUndo, &QAction::triggered, editor, &QTextEdit::undo);
    connect(actSelectAll, &QAction::triggered, editor, &QTextEdit::selectAll);
    connect(actFind, &QAction::triggered, this, [this] { openFindDialog(false); });
    connect(actReplace, &QAction::triggered, this, [this] { openFindDialog(true); });
    connect(actPrint, &QAction::triggered, this, &TRichTextActions::print);
    connect(actPrinterSetup, &QAction::triggered, this, &TRichTextActions::printerSetup);
    // Every action returns the focus to the text, as after a click into a toolbar.
    for (QAction *action : editor->actions())
        connect(action, &QAction::triggered, editor, [editor] { editor->setFocus(); });

    // Several signals are needed because no single one covers all states. A list or alignment
    // change need not move the caret or alter the character format, so contentsChanged refreshes
    // those buttons, and Paste depends on the clipboard. The contentsChanged connection belongs to
    // the document the editor holds now; after a setDocument it would have to be made again.
    const auto update = [this] { UpdateActions(); };
    connect(editor, &QTextEdit::currentCharFormatChanged, this, update);
    connect(editor, &QTextEdit::cursorPositionChanged, this, update);
    connect(editor, &QTextEdit::selectionChanged, this, update);
    connect(editor, &QTextEdit::undoAvailable, this, update);
    connect(editor->document(), &QTextDocument::contentsChanged, this, update);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, update);
    UpdateActions();
}

// Defined here because the header only forward-declares QPrinter, and the unique_ptr needs the
// complete type to delete it.
TRichTextActions::~TRichTextActions() = default;

// The key and its text are independent: "&Suchen..." with "Strg+F" gets the hint "Suchen
// (Strg+F)", while "Fett" has a key but no text and keeps the hint "Fett". Without a key the text
// is ignored.
QAction *TRichTextActions::makeAction(
    const QString &caption, const QString &shortcutText, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, FEditor);
    QString hint = caption;
    hint.remove(u'&');
    if (hint.endsWith(u"..."_s))
        hint.chop(3);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Limits the shortcut to the time when the editor or a child of it has the focus, so two
        // editors in one window can both use Ctrl+F without becoming ambiguous.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (!shortcutText.isEmpty())
            hint += u" (%1)"_s.arg(shortcutText);
    }
    action->setToolTip(hint);
    // The parent given above settles ownership; this call makes the shortcut work on the editor
    // and puts the action into the list that the constructor walks for the focus connection.
    FEditor->addAction(action);
    return action;
}

QList<QAction *> TRichTextActions::FormatRowActions() const
{
    return { actBold, actItalic, actUnderline, actStrikeOut, actSubscript, actSuperscript, nullptr,
        actAlignLeft, actAlignCenter, actAlignRight, actAlignJustify };
}

QList<QAction *> TRichTextActions::EditRowActions() const
{
    return { actBullets, actNumbers, actPriorLevel, actNextLevel, nullptr, actCut, actCopy, actPaste, actUndo,
        actSelectAll, nullptr, actFind, actReplace, nullptr, actPrint, actPrinterSetup };
}

// Reads everything from the editor afresh and keeps no state of its own, so it can run at any time
// and as often as signals arrive.
void TRichTextActions::UpdateActions()
{
    TRichTextEdit *editor = FEditor;
    // FEditor is a QPointer and turns null when the editor is destroyed, so it is tested here and
    // in the slots that open dialogs.
    if (!editor)
        return;
    const bool editable = !editor->isReadOnly();
    const QFont font = editor->CurrentFont();
    const auto vertical = editor->CurrentVerticalAlignment();
    const Qt::Alignment alignment = editor->CurrentParagraphAlignment();
    const TRichTextEdit::TListKind list = editor->CurrentListKind();
    const bool hasSelection = editor->textCursor().hasSelection();

    const auto state = [editable](QAction *action, bool checked) {
        action->setEnabled(editable);
        action->setChecked(checked);
    };
    state(actBold, font.bold());
    state(actItalic, font.italic());
    state(actUnderline, font.underline());
    state(actStrikeOut, font.strikeOut());
    state(actSubscript, vertical == QTextCharFormat::AlignSubScript);
    state(actSuperscript, vertical == QTextCharFormat::AlignSuperScript);
    // An exact comparison works because CurrentParagraphAlignment returns the horizontal alignment
    // without the AlignAbsolute flag.
    state(actAlignLeft, alignment == Qt::AlignLeft);
    state(actAlignCenter, alignment == Qt::AlignHCenter);
    state(actAlignRight, alignment == Qt::AlignRight);
    state(actAlignJustify, alignment == Qt::AlignJustify);
    state(actBullets, list == TRichTextEdit::TListKind::Bullets);
    state(actNumbers, list == TRichTextEdit::TListKind::Numbers);
    actNextLevel->setEnabled(editable);
    actPriorLevel->setEnabled(editable);

    // Copy and Select all leave the text unchanged and therefore stay available in a read-only
    // editor; Cut, Paste, Undo and Replace also need it to be editable.
    actCut->setEnabled(editable && hasSelection);
    actCopy->setEnabled(hasSelection);
    actPaste->setEnabled(editable && editor->canPaste());
    actUndo->setEnabled(editable && editor->document()->isUndoAvailable());
    actSelectAll->setEnabled(!editor->document()->isEmpty());
    actFind->setEnabled(true);
    actReplace->setEnabled(editable);
    actPrint->setEnabled(true);
    actPrinterSetup->setEnabled(true);
}

// Created at the first call and then kept, so what the user chose in one dialog is still set when
// the next one opens. The reference is valid as long as this object lives.
QPrinter &TRichTextActions::Printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

void TRichTextActions::openFindDialog(bool replace)
{
    // Repeats the read-only test of UpdateActions, so that replacing is refused here even if the
    // action's enabled state is out of date.
    if (!FEditor || (replace && FEditor->isReadOnly()))
        return;
    TRichTextFindDialog dialog(FEditor, replace, FLastFind, FEditor->window());
    ShowModal(dialog);
    // Taken over however the dialog was closed, so the next find or replace starts with the terms
    // last entered.
    FLastFind = dialog.Find();
}

void TRichTextActions::print()
{
    if (!FEditor)
        return;
    QPrintDialog dialog(&Printer(), FEditor->window());
    dialog.setWindowTitle(u"Drucken"_s);
    // The dialog writes the user's choices into the shared printer, which is why the same object
    // is handed to PrintOn. Any result but mrOk prints nothing.
    if (ShowModal(dialog) == mrOk)
        FEditor->PrintOn(Printer());
}

void TRichTextActions::printerSetup()
{
    if (!FEditor)
        return;
    QPageSetupDialog dialog(&Printer(), FEditor->window());
    dialog.setWindowTitle(u"Druckereinrichtung"_s);
    // The result is not needed: the dialog itself stores an accepted page layout in the printer,
    // where the next print finds it.
    ShowModal(dialog);
}

// --- the toolbar --------------------------------------------------------------------------

namespace {

QToolBar *toolbarRow(const QString &name, QWidget *parent)
{
    auto *row = new QToolBar(parent);
    row->setObjectName(name);
    row->setIconSize(QSize(16, 16));
    row->setMovable(false);
    row->setFloatable(false);
    return row;
}

void addRowActions(QToolBar *row, const QList<QAction *> &actions)
{
    for (QAction *action : actions) {
        if (action)
            row->addAction(action);
        else
            row->addSeparator();
    }
}

} // namespace

// The editor behind actions must exist at this point, because its signals are connected without a
// test for null. FActions is a plain pointer, so the actions object has to live as long as the
// toolbar is in use.
TRichTextToolBar::TRichTextToolBar(TRichTextActions *actions, QWidget *parent)
    : QWidget(parent)
    , tbFormat(toolbarRow(u"tbFormat"_s, this))
    , tbEdit(toolbarRow(u"tbEdit"_s, this))
    , FActions(actions)
{
    setObjectName(u"tbRichText"_s);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(tbFormat);
    rows->addWidget(tbEdit);

    cbFontName = new QFontComboBox(tbFormat);
    cbFontName->setObjectName(u"cbFontName"_s);
    cbFontName->setToolTip(u"Schriftart"_s);
    cbFontName->setInsertPolicy(QComboBox::NoInsert);
    cbFontName->setMaximumWidth(180);
    tbFormat->addWidget(cbFontName);

    cbFontSize = new QComboBox(tbFormat);
    cbFontSize->setObjectName(u"cbFontSize"_s);
    cbFontSize->setToolTip(u"Schriftgrad"_s);
    cbFontSize->setEditable(true);
    // Typed sizes are not added to the list, so the box keeps offering exactly FontSizes(), on
    // which the lookup in UpdateFontBoxes relies.
    cbFontSize->setInsertPolicy(QComboBox::NoInsert);
    for (int size : FontSizes())
        cbFontSize->addItem(QString::number(size));
    cbFontSize->setMinimumContentsLength(3);
    tbFormat->addWidget(cbFontSize);
    tbFormat->addSeparator();
    addRowActions(tbFormat, actions->FormatRowActions());
    addRowActions(tbEdit, actions->EditRowActions());

    // textActivated is emitted for a choice by the user, not when code sets the index, so filling
    // the boxes does not format the text.
    connect(cbFontName, &QComboBox::textActivated, this, &TRichTextToolBar::applyFontName);
    connect(cbFontSize, &QComboBox::textActivated, this, &TRichTextToolBar::applyFontSize);
    // Enter in the box applies the typed size and goes no further: in a dialog it must not
    // press the default button.
    cbFontSize->installEventFilter(this);
    // The filter sits on the box and on its inner edit field, so Enter is caught whichever of them
    // receives the key. The field exists only because setEditable(true) ran above.
    cbFontSize->lineEdit()->installEventFilter(this);

    TRichTextEdit *editor = actions->Editor();
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &TRichTextToolBar::UpdateFontBoxes);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TRichTextToolBar::UpdateFontBoxes);
    connect(editor, &QTextEdit::selectionChanged, this, &TRichTextToolBar::UpdateFontBoxes);
    UpdateFontBoxes();
}

// These are suggestions, not limits: a typed 13 is applied as well, but since it is not listed
// here the box goes empty at the next UpdateFontBoxes.
const QList<int> &TRichTextToolBar::FontSizes()
{
    static const QList<int> sizes { 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 72 };
    return sizes;
}

void TRichTextToolBar::UpdateFontBoxes()
{
    TRichTextEdit *editor = FActions->Editor();
    if (!editor)
        return;
    const QFont font = editor->CurrentFont();
    cbFontName->setEnabled(!editor->isReadOnly());
    cbFontSize->setEnabled(!editor->isReadOnly());
    // Showing a value must not apply it again.
    const QSignalBlocker blockName(cbFontName);
    const QSignalBlocker blockSize(cbFontSize);
    // MatchFixedString ignores case but compares the whole name, so a family that merely begins
    // with the same word is not shown by mistake.
    const int nameIndex = cbFontName->findText(font.family(), Qt::MatchFixedString);
    cbFontName->setCurrentIndex(nameIndex);
    if (nameIndex < 0)
        cbFontName->setEditText(QString());
    // Only whole sizes of the list: 10.5 points shows as nothing, not as 10 or 11.
    const double size = font.pointSizeF();
    const int points = static_cast<int>(std::lround(size));
    // The tolerance accepts a size that comes back slightly off a whole number: 11.998 rounds to
    // 12, differs by 0.002 and shows as 12. A font sized in pixels reports -1, which is not in the
    // list, so the box stays empty.
    const bool listed = std::abs(size - points) < 0.01 && FontSizes().contains(points);
    const int sizeIndex = listed ? cbFontSize->findText(QString::number(points)) : -1;
    cbFontSize->setCurrentIndex(sizeIndex);
    if (sizeIndex < 0)
        cbFontSize->setEditText(QString());
}

void TRichTextToolBar::applyFontName(const QString &family)
{
    TRichTextEdit *editor = FActions->Editor();
    if (!editor || editor->isReadOnly())
        return;
    editor->SetFontName(family);
    editor->setFocus();
}

// Handles Return and the keypad's Enter itself, because a typed size need not match a list entry.
// Returning true ends the event here; everything else goes on to the base class.
bool TRichTextToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cbFontSize || watched == cbFontSize->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyFontSize(cbFontSize->currentText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Takes both a chosen list entry and freely typed text. The focus goes back to the editor even
// when the text is no number, in which case the format stays as it was.
void TRichTextToolBar::applyFontSize(const QString &text)
{
    TRichTextEdit *editor = FActions->Editor();
    if (!editor || editor->isReadOnly())
        return;
    bool ok = false;
    const double points = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
    if (ok)
        editor->SetFontSize(points);
    editor->setFocus();
}
