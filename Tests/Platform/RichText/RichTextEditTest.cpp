// The rich-text editor as a user drives it: its actions and toolbar on a real QTextEdit,
// the HTML it stores, find and replace, links and printing.
#include "Platform/RichText/RichTextEdit.h"
#include "Platform/RichText/RichTextActions.h"
#include "Platform/RichText/RichTextFindDialog.h"
#include "Platform/Widgets/Forms.h"
#include "TextPrinter.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The editor with its actions and toolbar in one window, as a form holds them.
struct EditorWindow
{
    // The layout, the editor and the toolbar are children of window and are destroyed with it, so
    // the raw pointers below own nothing.
    QWidget window;
    TRichTextEdit *editor;
    TRichTextActions *actions;
    TRichTextToolBar *toolbar;

    EditorWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        editor = new TRichTextEdit(&window);
        // The fixed font and size give the tests known values, such as the 12 that the size box
        // shows for unformatted text.
        editor->SetDefaultFont(QFont(u"DejaVu Sans"_s, 12));
        // The order matters: the actions need the editor, and the toolbar needs the actions.
        actions = new TRichTextActions(editor);
        toolbar = new TRichTextToolBar(actions, &window);
        layout->addWidget(toolbar);
        layout->addWidget(editor);
        window.resize(760, 360);
        window.show();
    }

    // Positions lie between characters: select(9, 15) covers the characters 9 to 14. The caret
    // ends up at to, the anchor at from.
    void select(int from, int to)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the selection takes effect only when it is set back.
        editor->setTextCursor(cursor);
    }

    // Equal ends make an empty selection, which also clears an earlier one.
    void caretAt(int position) { select(position, position); }

    QTextCharFormat formatAt(int position) const
    {
        QTextCursor cursor(editor->document());
        // charFormat() reports the character before the cursor. For the character at 9 the cursor
        // therefore has to stand at 10.
        cursor.setPosition(position + 1); // the format of the character at position
        return cursor.charFormat();
    }
};

// The same lookup for a document without an EditorWindow. QTextCursor takes only a non-const
// document, hence the cast; nothing is changed through it.
QTextCharFormat formatIn(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

// --- character formatting ----------------------------------------------------------------

TEST(RichTextEdit, ActionsFormatTheSelectionOnlyAndSurviveTheHtml)
{
    // The actions are picked by a function rather than a pointer because every case builds its own
    // window, and the actions exist only then.
    const struct
    {
        const char *name;
        std::function<QAction *(TRichTextActions &)> action;
        std::function<bool(const QTextCharFormat &)> formatted;
    } cases[] = {
        { "bold", [](auto &a) { return a.actBold; }, [](auto &f) { return f.fontWeight() == QFont::Bold; } },
        { "italic", [](auto &a) { return a.actItalic; }, [](auto &f) { return f.fontItalic(); } },
        { "underline", [](auto &a) { return a.actUnderline; }, [](auto &f) { return f.fontUnderline(); } },
        { "strike-out", [](auto &a) { return a.actStrikeOut; }, [](auto &f) { return f.fontStrikeOut(); } },
        { "subscript", [](auto &a) { return a.actSubscript; },
            [](auto &f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; } },
        { "superscript", [](auto &a) { return a.actSuperscript; },
            [](auto &f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that the format of one case is not still there in the
        // next.
        EditorWindow w;
        w.editor->SetHtmlText(u"Grüße an Jürgen Weiß"_s);
        QAction *action = c.action(*w.actions);
        w.select(9, 15); // "Jürgen"
        EXPECT_FALSE(action->isChecked());
        action->trigger();
        EXPECT_TRUE(action->isChecked());
        EXPECT_TRUE(w.editor->IsModified());
        // Characters 9 and 14 are the first and last of the word, 8 and 15 the blanks around it.
        // Checking both sides of each edge shows a range that is off by one.
        EXPECT_TRUE(c.formatted(w.formatAt(9)));
        EXPECT_TRUE(c.formatted(w.formatAt(14)));
        EXPECT_FALSE(c.formatted(w.formatAt(8)));
        EXPECT_FALSE(c.formatted(w.formatAt(15)));

        // the caret in plain text shows the action unchecked, inside the word checked
        w.caretAt(3);
        EXPECT_FALSE(action->isChecked());
        w.caretAt(12);
        EXPECT_TRUE(action->isChecked());

        TRichTextEdit reread;
        // The HTML goes into a second editor, so the formats checked there can come only from the
        // stored text.
        reread.SetHtmlText(w.editor->HtmlText());
        EXPECT_EQ(reread.toPlainText(), u"Grüße an Jürgen Weiß"_s);
        EXPECT_TRUE(c.formatted(formatIn(*reread.document(), 9)));
        EXPECT_TRUE(c.formatted(formatIn(*reread.document(), 14)));
        EXPECT_FALSE(c.formatted(formatIn(*reread.document(), 8)));
        EXPECT_FALSE(c.formatted(formatIn(*reread.document(), 15)));

        // triggered again it takes the format off
        w.select(9, 15);
        action->trigger();
        EXPECT_FALSE(c.formatted(w.formatAt(9)));
    }
}

TEST(RichTextEdit, WithoutSelectionTheFormatGoesIntoTheTypedText)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Anfang "_s);
    // Position 7 is the end of the text, after the blank, where typing continues.
    w.caretAt(7);
    w.actions->actBold->trigger();
    EXPECT_FALSE(w.editor->IsModified()); // only the typing attributes changed
    EXPECT_TRUE(w.actions->actBold->isChecked());
    // The typed word takes the positions 7 to 10, so position 8 below is bold and position 3 is in
    // the old text.
    QTest::keyClicks(w.editor, u"fett"_s);
    EXPECT_EQ(w.editor->toPlainText(), u"Anfang fett"_s);
    EXPECT_NE(w.formatAt(3).fontWeight(), QFont::Bold);
    EXPECT_EQ(w.formatAt(8).fontWeight(), QFont::Bold);
}

TEST(RichTextEdit, ShortcutsFormatWhileTheEditorHasTheFocus)
{
    const struct
    {
        const char *name;
        QKeyCombination keys;
        std::function<bool(const QTextCharFormat &)> formatted;
    } cases[] = {
        { "Strg+Umschalt+F bold", Qt::CTRL | Qt::SHIFT | Qt::Key_F,
            [](auto &f) { return f.fontWeight() == QFont::Bold; } },
        { "Strg+Umschalt+K italic", Qt::CTRL | Qt::SHIFT | Qt::Key_K,
            [](auto &f) { return f.fontItalic(); } },
        { "Strg+Umschalt+U underline", Qt::CTRL | Qt::SHIFT | Qt::Key_U,
            [](auto &f) { return f.fontUnderline(); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow w;
        w.window.activateWindow();
        // Shortcuts reach the actions only in an active window. Without this wait the key press
        // could come too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
        w.editor->setFocus();
        w.editor->SetHtmlText(u"eins zwei"_s);
        // Selects "zwei". Position 6 lies inside it and position 1 in "eins", which must stay
        // plain.
        w.select(5, 9);
        QTest::keyClick(w.editor, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_TRUE(c.formatted(w.formatAt(6)));
        EXPECT_FALSE(c.formatted(w.formatAt(1)));
    }
}

TEST(RichTextEdit, FontBoxesApplyToTheSelectionAndFollowTheCaret)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"klein groß"_s);
    // The first entry is taken because the installed fonts differ between machines.
    const QString family = w.toolbar->cbFontName->itemText(0);
    ASSERT_FALSE(family.isEmpty());

    // a size from the list, chosen as a user does: type it and press Enter
    w.select(6, 10);
    // Selecting the shown size first makes the typed one replace it instead of being added to it.
    w.toolbar->cbFontSize->lineEdit()->selectAll();
    QTest::keyClicks(w.toolbar->cbFontSize->lineEdit(), u"24"_s);
    QTest::keyClick(w.toolbar->cbFontSize->lineEdit(), Qt::Key_Return);
    // Position 7 is in "groß", which was selected, and position 2 in "klein", which was not.
    EXPECT_EQ(w.formatAt(7).fontPointSize(), 24);
    EXPECT_NE(w.formatAt(2).fontPointSize(), 24);
    // a size that is not in the list, with a decimal comma
    w.select(0, 5);
    w.toolbar->cbFontSize->lineEdit()->selectAll();
    QTest::keyClicks(w.toolbar->cbFontSize->lineEdit(), u"10,5"_s);
    QTest::keyClick(w.toolbar->cbFontSize->lineEdit(), Qt::Key_Return);
    // The comma is read as the decimal separator, and a size missing from the list still applies.
    EXPECT_EQ(w.formatAt(2).fontPointSize(), 10.5);
    // text that is no number changes nothing
    w.toolbar->cbFontSize->lineEdit()->selectAll();
    QTest::keyClicks(w.toolbar->cbFontSize->lineEdit(), u"groß"_s);
    QTest::keyClick(w.toolbar->cbFontSize->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.formatAt(2).fontPointSize(), 10.5);

    w.select(6, 10);
    // Emits the signal that the box sends when a user picks an entry, without opening its list.
    Q_EMIT w.toolbar->cbFontName->textActivated(family);
    EXPECT_EQ(w.formatAt(7).fontFamilies().toStringList(), QStringList { family });

    // moving the caret shows the values there, and showing them changes nothing
    const QString html = w.editor->HtmlText();
    // Moving the caret makes the toolbar update its boxes. If that update were taken for a choice
    // by the user, it would format the text, and the HTML compared below would differ.
    w.caretAt(8);
    EXPECT_EQ(w.toolbar->cbFontSize->currentText(), u"24"_s);
    EXPECT_EQ(w.toolbar->cbFontName->currentText(), family);
    w.caretAt(2);
    EXPECT_EQ(w.toolbar->cbFontSize->currentText(), QString()) << "10.5 is not in the list";
    EXPECT_EQ(w.editor->HtmlText(), html);

    // a font the box does not list shows as nothing
    w.editor->SetHtmlText(u"x"_s);
    w.editor->selectAll();
    // The editor accepts a family that the box does not offer. The box must then be empty rather
    // than keep the previous name.
    w.editor->SetFontName(u"Keine Solche Schrift"_s);
    w.caretAt(1);
    EXPECT_EQ(w.toolbar->cbFontName->currentText(), QString());
    EXPECT_EQ(w.toolbar->cbFontSize->currentText(), u"12"_s); // the editor's default size
}

// --- paragraphs and lists -------------------------------------------------------------------

TEST(RichTextEdit, AlignmentActionsAreExclusive)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Absatz"_s);
    EXPECT_TRUE(w.actions->actAlignLeft->isChecked());
    // Left comes last because it is already set at the start; after justify, the action has
    // something to change.
    const struct
    {
        const char *name;
        QAction *action;
        Qt::Alignment alignment;
    } cases[] = {
        { "center", w.actions->actAlignCenter, Qt::AlignHCenter },
        { "right", w.actions->actAlignRight, Qt::AlignRight },
        { "justify", w.actions->actAlignJustify, Qt::AlignJustify },
        { "left", w.actions->actAlignLeft, Qt::AlignLeft },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.action->trigger();
        EXPECT_EQ(w.editor->CurrentParagraphAlignment(), c.alignment);
        // Goes through all four actions: just the triggered one may be checked.
        for (QAction *other : { w.actions->actAlignLeft, w.actions->actAlignCenter, w.actions->actAlignRight,
                 w.actions->actAlignJustify })
            EXPECT_EQ(other->isChecked(), other == c.action);
        TRichTextEdit reread;
        reread.SetHtmlText(w.editor->HtmlText());
        EXPECT_EQ(reread.CurrentParagraphAlignment(), c.alignment);
    }
}

TEST(RichTextEdit, ListsToggleSwitchKindAndChangeLevels)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Eins\nZwei\nDrei\nDanach"_s);
    const QTextDocument &doc = *w.editor->document();
    // The lists are looked up anew on each call, because the actions can move a paragraph to
    // another list or delete a list that has become empty.
    const auto list = [&doc](int block) { return doc.findBlockByNumber(block).textList(); };
    // Gives 0 for a paragraph outside any list; inside one, the indent of the list format is the
    // level, starting at 1.
    const auto level = [&](int block) { return list(block) ? list(block)->format().indent() : 0; };

    // "Drei" starts at 10, so a selection ending at 12 reaches into the third paragraph without
    // covering it. It still becomes part of the list.
    w.select(0, 12); // the first three paragraphs
    w.actions->actBullets->trigger();
    ASSERT_NE(list(0), nullptr);
    // The same pointer means one common list, not three lists of one item each.
    EXPECT_EQ(list(0), list(1));
    EXPECT_EQ(list(0), list(2));
    EXPECT_EQ(list(3), nullptr);
    EXPECT_EQ(list(0)->format().style(), QTextListFormat::ListDisc);
    EXPECT_TRUE(w.actions->actBullets->isChecked());
    EXPECT_FALSE(w.actions->actNumbers->isChecked());

    // numbering turns the bullets into numbers
    w.actions->actNumbers->trigger();
    EXPECT_EQ(list(0)->format().style(), QTextListFormat::ListDecimal);
    EXPECT_TRUE(w.actions->actNumbers->isChecked());

    // "Zwei" one level deeper: its own list with the next style; "Drei" stays item 2
    w.caretAt(6);
    // The caret at 6 is in "Zwei", which starts at 5, and nothing is selected, so only this
    // paragraph moves.
    w.actions->actNextLevel->trigger();
    EXPECT_EQ(level(1), 2);
    EXPECT_EQ(list(1)->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(list(2), list(0));
    // itemNumber() counts from 0: the result 1 is the second item, as "Zwei" no longer counts in
    // this list.
    EXPECT_EQ(list(0)->itemNumber(doc.findBlockByNumber(2)), 1);
    EXPECT_EQ(w.editor->CurrentListLevel(), 2);
    // and back: it joins the first list again
    w.actions->actPriorLevel->trigger();
    // Going back must not leave a list of its own behind, or the numbering would start again
    // there.
    EXPECT_EQ(list(1), list(0));
    EXPECT_EQ(list(0)->itemNumber(doc.findBlockByNumber(1)), 1);
    // level 1 is the top
    w.actions->actPriorLevel->trigger();
    EXPECT_EQ(level(1), 1);
    // the deepest level is the last
    for (int i = 0; i < TRichTextEdit::MaxListLevel + 2; ++i)
        w.actions->actNextLevel->trigger();
    // From level 1 the loop triggers the action three times more often than needed, so the level
    // has to stop at its limit.
    EXPECT_EQ(level(1), TRichTextEdit::MaxListLevel);

    // outside a list the levels indent the paragraph
    w.caretAt(doc.findBlockByNumber(3).position());
    w.actions->actNextLevel->trigger();
    EXPECT_EQ(doc.findBlockByNumber(3).blockFormat().indent(), 1);
    w.actions->actPriorLevel->trigger();
    // The indent is 1 here, so the second step back has to stop at 0.
    w.actions->actPriorLevel->trigger();
    EXPECT_EQ(doc.findBlockByNumber(3).blockFormat().indent(), 0);

    // numbering again on a numbered item takes the paragraphs out of the list
    w.select(0, 12);
    // The selection now holds items of different levels, with "Zwei" still at the deepest one.
    w.actions->actNumbers->trigger();
    EXPECT_EQ(list(0), nullptr);
    EXPECT_EQ(list(2), nullptr);
    // The indent that belonged to the list must not stay behind on the paragraph.
    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().indent(), 0);
    // All the list changes together must leave the characters as they were.
    EXPECT_EQ(w.editor->toPlainText(), u"Eins\nZwei\nDrei\nDanach"_s);
}

TEST(RichTextEdit, NestedListsRoundTripThroughTheHtml)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Punkt\nUnterpunkt\nNummer"_s);
    // "Unterpunkt" covers 6 to 15, so the selection ends right behind it and leaves "Nummer" out.
    w.select(0, 16);
    w.actions->actBullets->trigger();
    w.caretAt(7);
    w.actions->actNextLevel->trigger();
    // "Nummer" starts at 17, so this caret is in the third paragraph, which is not in a list yet.
    w.caretAt(18);
    w.actions->actNumbers->trigger();

    TRichTextEdit reread;
    reread.SetHtmlText(w.editor->HtmlText());
    const QTextDocument &doc = *reread.document();
    // Bullets of the second level are circles. The number follows at level 1 as a list of its own
    // kind.
    const struct
    {
        int block;
        QTextListFormat::Style style;
        int level;
    } expected[] = {
        { 0, QTextListFormat::ListDisc, 1 },
        { 1, QTextListFormat::ListCircle, 2 },
        { 2, QTextListFormat::ListDecimal, 1 },
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.block);
        const QTextList *list = doc.findBlockByNumber(e.block).textList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->format().style(), e.style);
        EXPECT_EQ(list->format().indent(), e.level);
    }
}

// --- the stored text -------------------------------------------------------------------------

TEST(RichTextEdit, HtmlRoundTripIsStableAndLoadsUnmodified)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Überschrift\nPunkt eins\nPunkt zwei\nSiehe "_s);
    // The heading has 11 characters. The two bullet paragraphs then run from 12 to 33, the end of
    // "Punkt zwei".
    w.select(0, 11);
    w.actions->actBold->trigger();
    w.actions->actAlignCenter->trigger();
    w.select(12, 33);
    w.actions->actBullets->trigger();
    // a link arrives as pasted HTML
    QTextCursor end = w.editor->textCursor();
    // The copied cursor still holds the selection of the bullets. Moving it without KeepAnchor
    // drops that selection, so insertHtml adds text instead of replacing the list.
    end.movePosition(QTextCursor::End);
    end.insertHtml(u"<a href=\"https://www.example.org\">www.example.org</a>"_s);
    const QString html = w.editor->HtmlText();
    EXPECT_TRUE(html.contains(u"href=\"https://www.example.org\""_s));

    // an editor with the same default font writes the same HTML again
    TRichTextEdit reread;
    // The default font has to match the first editor's for the two HTML texts to be equal.
    reread.SetDefaultFont(QFont(u"DejaVu Sans"_s, 12));
    reread.SetHtmlText(html);
    EXPECT_EQ(reread.HtmlText(), html);

    EXPECT_FALSE(reread.IsModified());
    // Loading is not an undo step; otherwise undo could take the loaded text away again.
    EXPECT_FALSE(reread.document()->isUndoAvailable());
    EXPECT_EQ(reread.toPlainText(), w.editor->toPlainText());
}

namespace {

// Returns HTML as QTextDocument itself writes it. This is the form that the editor takes for
// formatted text, in contrast to HTML that someone typed.
QString storedHtml(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toHtml();
}

} // namespace

TEST(RichTextEdit, TextThatIsNotOurHtmlShowsAsItIs)
{
    // Only the last case is read as HTML. Everything else, even a complete HTML document typed by
    // hand, keeps its tags as visible characters.
    const struct
    {
        const char *name;
        QString text;
        QString shown;
    } cases[] = {
        { "plain lines", u"Zeile 1\nZeile 2"_s, u"Zeile 1\nZeile 2"_s },
        { "angle brackets", u"a <b> c & d"_s, u"a <b> c & d"_s },
        { "a tag fragment", u"<b>fett</b>"_s, u"<b>fett</b>"_s },
        { "rtf", u"{\\rtf1\\ansi Hallo}"_s, u"{\\rtf1\\ansi Hallo}"_s },
        { "empty", QString(), QString() },
        { "a typed html document", u"<html><body><p>Hallo <b>Welt</b></p></body></html>"_s,
            u"<html><body><p>Hallo <b>Welt</b></p></body></html>"_s },
        { "a typed document type", u"<!DOCTYPE html>\n<p>Hallo</p>"_s, u"<!DOCTYPE html>\n<p>Hallo</p>"_s },
        { "the editor's html", storedHtml(u"<p>Hallo <b>Welt</b></p>"_s), u"Hallo Welt"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TRichTextEdit editor;
        editor.SetHtmlText(c.text);
        EXPECT_EQ(editor.toPlainText(), c.shown);
        EXPECT_FALSE(editor.IsModified());
    }
}

// --- find and replace --------------------------------------------------------------------------

TEST(RichTextEdit, FindSelectsTheNextOccurrenceAndWrapsRound)
{
    // "mai" occurs, ignoring case, at 0 in "Maier", at 7 as "Mai", at 16 inside "Email" and at 22
    // as the last word.
    const QString text = u"Maier, Mai und Email: mai"_s;
    const struct
    {
        const char *name;
        // The three flags are, in this order, match case, whole words and backwards. With match
        // case the search from 0 passes "Maier" and "Mai" and stops at 16; with whole words as
        // well it goes on to 22.
        TRichTextFind find;
        int caret;
        int expectedStart; // -1: not found
    } cases[] = {
        { "ignoring case", { u"mai"_s, false, false, false }, 0, 0 },
        { "after the caret", { u"mai"_s, false, false, false }, 1, 7 },
        { "matching case", { u"mai"_s, true, false, false }, 0, 16 },
        { "whole words", { u"mai"_s, false, true, false }, 1, 7 },
        { "whole words, case", { u"mai"_s, true, true, false }, 0, 22 },
        { "wraps round", { u"Maier"_s, false, false, false }, 5, 0 },
        { "backwards", { u"mai"_s, false, false, true }, 20, 16 },
        { "backwards wraps round", { u"mai"_s, false, false, true }, 0, 22 },
        { "not there", { u"Müller"_s, false, false, false }, 0, -1 },
        { "empty search", { QString(), false, false, false }, 0, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow w;
        w.editor->SetHtmlText(text);
        // The caret decides where the search starts. From 1 the hit at 0 is already behind it, so
        // the next is 7; backwards from 0 the search goes on from the end and finds 22.
        w.caretAt(c.caret);
        const bool found = w.editor->FindNext(c.find);
        EXPECT_EQ(found, c.expectedStart >= 0);
        if (found) {
            EXPECT_EQ(w.editor->textCursor().selectionStart(), c.expectedStart);
            // Compared in lower case because a search that ignores case selects the text as it is
            // written, such as "Mai".
            EXPECT_EQ(w.editor->textCursor().selectedText().toLower(), c.find.Text.toLower());
        } else {
            // A failed search must leave the caret where it was, even though it has gone round the
            // whole text.
            EXPECT_EQ(w.editor->textCursor().position(), c.caret);
        }
    }
}

TEST(RichTextEdit, ReplaceStepsAndReplaceAllIsOneUndoStep)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Ein Haus, ein Baum, EIN Weg"_s);
    // Whole words only, so the "ein" inside the inserted "kein" is no match.
    const TRichTextFind ein { u"ein"_s, false, true, false };

    w.caretAt(0);
    // FindNext selects the first match; ReplaceNext then replaces this selection and moves on to
    // the next match.
    ASSERT_TRUE(w.editor->FindNext(ein));
    EXPECT_TRUE(w.editor->ReplaceNext(ein, u"kein"_s));
    EXPECT_EQ(w.editor->toPlainText(), u"kein Haus, ein Baum, EIN Weg"_s);
    // "kein Haus, " has 11 characters, so the next "ein" starts at 11.
    EXPECT_EQ(w.editor->textCursor().selectionStart(), 11); // the next one is selected

    w.editor->SetHtmlText(u"Ein Haus, ein Baum, EIN Weg"_s);
    EXPECT_EQ(w.editor->ReplaceAll(ein, u"ein ein"_s), 3) << "the inserted text is not searched again";
    EXPECT_EQ(w.editor->toPlainText(), u"ein ein Haus, ein ein Baum, ein ein Weg"_s);
    // A single undo has to bring back all three replaced places.
    w.editor->undo();
    EXPECT_EQ(w.editor->toPlainText(), u"Ein Haus, ein Baum, EIN Weg"_s);

    const TRichTextFind matchCase { u"ein"_s, true, false, false };
    // Of the three words only the lower-case one matches. Replacing it with nothing deletes it,
    // which leaves two blanks before "Baum".
    EXPECT_EQ(w.editor->ReplaceAll(matchCase, QString()), 1);
    EXPECT_EQ(w.editor->toPlainText(), u"Ein Haus,  Baum, EIN Weg"_s);
    EXPECT_EQ(w.editor->ReplaceAll({ u"fehlt"_s, false, false, false }, u"x"_s), 0);

    // a read-only text is never changed
    w.editor->setReadOnly(true);
    EXPECT_EQ(w.editor->ReplaceAll(ein, u"x"_s), 0);
    w.caretAt(0);
    // Searching still works in a read-only text. It also selects a match, so the refusal of
    // ReplaceNext below is not for want of one.
    EXPECT_TRUE(w.editor->FindNext(ein));
    EXPECT_FALSE(w.editor->ReplaceNext(ein, u"x"_s));
    EXPECT_EQ(w.editor->toPlainText(), u"Ein Haus,  Baum, EIN Weg"_s);
}

TEST(RichTextEdit, ReplaceDialogIsReachedThroughItsAction)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Termin am Montag, Montag ist Prüfung"_s);
    w.select(10, 16); // "Montag" becomes the search text
    QString status;
    // The presenter has to exist before the action is triggered: the dialog is modal, and its
    // steps run while trigger() has not returned yet.
    ScopedModalPresenter presenter([&status](QDialog &dialog) {
        // The cast to a reference throws if another dialog appears, so the steps cannot run on the
        // wrong one.
        auto &find = dynamic_cast<TRichTextFindDialog &>(dialog);
        EXPECT_EQ(find.windowTitle(), u"Ersetzen"_s);
        EXPECT_EQ(find.edtFind->text(), u"Montag"_s);
        find.edtReplace->setText(u"Dienstag"_s);
        find.btnReplaceAll->click();
        // The status is copied while the dialog is still open, for the checks after it has closed.
        status = find.lblStatus->text();
        find.btnClose->click();
    });
    w.actions->actReplace->trigger();
    EXPECT_EQ(presenter.Count(), 1);
    EXPECT_EQ(status, u"2 Stellen wurden ersetzt."_s);
    EXPECT_EQ(w.editor->toPlainText(), u"Termin am Dienstag, Dienstag ist Prüfung"_s);

    // the find dialog remembers the last search and says when nothing is found
    w.caretAt(0);
    ScopedModalPresenter again([&status](QDialog &dialog) {
        auto &find = dynamic_cast<TRichTextFindDialog &>(dialog);
        EXPECT_EQ(find.windowTitle(), u"Suchen"_s);
        // A dialog for finding only has no replace field, and the pointer is null. Code shared by
        // both forms must check it.
        EXPECT_EQ(find.edtReplace, nullptr);
        EXPECT_EQ(find.edtFind->text(), u"Montag"_s);
        // Every "Montag" has been replaced above, so this search has to fail and report it.
        find.btnFindNext->click();
        status = find.lblStatus->text();
        find.edtFind->setText(u"Prüfung"_s);
        // The second search succeeds. Its selection is checked in the editor after the dialog.
        find.btnFindNext->click();
    });
    w.actions->actFind->trigger();
    EXPECT_EQ(status, u"Der Suchbegriff \"Montag\" wurde nicht gefunden."_s);
    EXPECT_EQ(w.editor->textCursor().selectedText(), u"Prüfung"_s);
}

// --- read-only, links and printing -------------------------------------------------------------

TEST(RichTextEdit, ReadOnlyOffersOnlyWhatLeavesTheTextAlone)
{
    EditorWindow w;
    w.editor->SetHtmlText(u"Nur lesen"_s);
    w.editor->setReadOnly(true);
    // The selection gives Copy something to copy; the action is expected to be enabled below.
    w.select(0, 3);
    // These actions would change the text, so they must be disabled although text is selected.
    for (QAction *action : { w.actions->actBold, w.actions->actItalic, w.actions->actUnderline,
             w.actions->actStrikeOut, w.actions->actSubscript, w.actions->actSuperscript,
             w.actions->actAlignLeft, w.actions->actBullets, w.actions->actNumbers, w.actions->actNextLevel,
             w.actions->actCut, w.actions->actPaste, w.actions->actUndo, w.actions->actReplace }) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_FALSE(action->isEnabled());
    }
    for (QAction *action :
        { w.actions->actCopy, w.actions->actSelectAll, w.actions->actFind, w.actions->actPrint }) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_FALSE(w.toolbar->cbFontSize->isEnabled());
    // even a triggered action or the list functions change nothing
    w.editor->ToggleList(TRichTextEdit::TListKind::Bullets);
    // Called directly, these functions bypass the disabled actions, so they have to respect the
    // read-only state themselves.
    w.editor->ChangeLevel(1);
    EXPECT_FALSE(w.editor->IsModified());
    EXPECT_EQ(w.editor->textCursor().currentList(), nullptr);
}

TEST(RichTextEdit, CaptionsShortcutsAndToolbarOrder)
{
    EditorWindow w;
    EXPECT_EQ(w.toolbar->objectName(), u"tbRichText"_s);
    // the formatting buttons: caption and hint the same text
    const struct
    {
        QAction *action;
        const char16_t *text;
    } formatting[] = {
        { w.actions->actBold, u"Fett" },
        { w.actions->actItalic, u"Kursiv" },
        { w.actions->actUnderline, u"Unterstrichen" },
        { w.actions->actStrikeOut, u"Durchgestrichener Text" },
        { w.actions->actAlignLeft, u"Linksbündig" },
        { w.actions->actAlignJustify, u"Blocksatz" },
        { w.actions->actAlignCenter, u"Text zentrieren" },
        { w.actions->actAlignRight, u"Rechtsbündig" },
        { w.actions->actNumbers, u"Nummerierung ein/aus" },
        { w.actions->actBullets, u"Aufzählung ein/aus" },
        { w.actions->actNextLevel, u"Enrücken" },
        { w.actions->actPriorLevel, u"Ausrücken" },
        { w.actions->actSuperscript, u"Hochgestellt" },
        { w.actions->actSubscript, u"Tiefgestellt" },
    };
    for (const auto &f : formatting) {
        SCOPED_TRACE(QString::fromUtf16(f.text).toStdString());
        EXPECT_EQ(f.action->text(), QString::fromUtf16(f.text));
        EXPECT_EQ(f.action->toolTip(), QString::fromUtf16(f.text));
    }
    EXPECT_EQ(w.actions->actAlignCenter->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Unlike the formatting buttons, this hint also names the shortcut.
    EXPECT_EQ(w.actions->actFind->toolTip(), u"Suchen (Strg+F)"_s);
    EXPECT_EQ(w.actions->actPrint->text(), u"&Drucken..."_s);
    EXPECT_EQ(w.actions->actAlignJustify->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QStringList sizes;
    for (int i = 0; i < w.toolbar->cbFontSize->count(); ++i)
        sizes << w.toolbar->cbFontSize->itemText(i);
    // Joined into one string, the check covers the sizes, their order and their number at once.
    EXPECT_EQ(sizes.join(u' '), u"6 7 8 9 10 11 12 14 16 18 20 22 24 26 28 36 72"_s);
    // every action has its own image and is on one of the two rows
    for (QAction *action : w.editor->actions()) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_FALSE(action->icon().isNull());
        const bool onFormat = w.toolbar->tbFormat->actions().contains(action);
        const bool onEdit = w.toolbar->tbEdit->actions().contains(action);
        // Two different truth values mean that the action is on exactly one of the rows, neither
        // missing nor on both.
        EXPECT_NE(onFormat, onEdit);
    }
    // The loop above would also pass with no actions at all, so their number is checked too. It
    // has to be adjusted when an action is added or removed.
    EXPECT_EQ(w.editor->actions().size(), 23);
}

TEST(RichTextEdit, LinksOpenOnCtrlClickOrWhenReadOnly)
{
    EditorWindow w;
    // Uses setHtml of QTextEdit because SetHtmlText would show this hand-written HTML as plain
    // text, and there would be no link.
    w.editor->setHtml(u"<p>Vorher <a href=\"https://www.example.org\">Verweis</a> danach</p>"_s);
    // Lets pending events run before positions are read from the layout.
    QTest::qWait(0);
    QTextCursor at(w.editor->document());
    // "Verweis" takes the positions 7 to 13; position 2 below is in "Vorher".
    at.setPosition(9); // inside "Verweis"
    // cursorRect() gives viewport coordinates, which is why the clicks below go to the viewport
    // and not to the editor.
    const QPoint onLink = w.editor->cursorRect(at).center();
    at.setPosition(2);
    const QPoint offLink = w.editor->cursorRect(at).center();
    QSignalSpy clicked(w.editor, &TRichTextEdit::HyperlinkClicked);

    const struct
    {
        const char *name;
        bool readOnly;
        Qt::KeyboardModifiers modifiers;
        QPoint pos;
        bool fires;
    } cases[] = {
        { "plain click while editing", false, Qt::NoModifier, onLink, false },
        { "ctrl click while editing", false, Qt::ControlModifier, onLink, true },
        { "plain click read-only", true, Qt::NoModifier, onLink, true },
        { "ctrl click beside the link", false, Qt::ControlModifier, offLink, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The spy collects signals over all cases, so it is emptied before each click.
        clicked.clear();
        w.editor->setReadOnly(c.readOnly);
        QTest::mouseClick(w.editor->viewport(), Qt::LeftButton, c.modifiers, c.pos);
        // The count is asserted because first() below must not be called on an empty list.
        ASSERT_EQ(clicked.count(), c.fires ? 1 : 0);
        if (c.fires) {
            EXPECT_EQ(clicked.first().first().toString(), u"https://www.example.org"_s);
        }
    }
}

TEST(RichTextEdit, OnlyWebAddressesAreLinksToOpen)
{
    const struct
    {
        const char *name;
        QString href;
        QString url; // empty: never opened
    } cases[] = {
        { "https", u"https://www.example.org/a?b=1"_s, u"https://www.example.org/a?b=1"_s },
        { "http", u"http://example.org"_s, u"http://example.org"_s },
        { "upper-case scheme", u"HTTP://Example.org"_s, u"http://example.org"_s },
        { "www gets https", u"www.fahrschule-mueller.de"_s, u"https://www.fahrschule-mueller.de"_s },
        { "blanks around", u"  https://example.org  "_s, u"https://example.org"_s },
        { "local file", u"file:///etc/passwd"_s, QString() },
        { "program path", u"/usr/bin/xterm"_s, QString() },
        { "windows program", u"C:\\Windows\\system32\\calc.exe"_s, QString() },
        { "script", u"javascript:alert(1)"_s, QString() },
        { "mail", u"mailto:info@example.org"_s, QString() },
        { "ftp", u"ftp://example.org"_s, QString() },
        { "no host", u"http://"_s, QString() },
        { "empty", QString(), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = WebLinkUrl(c.href);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.url);
    }
}

TEST(RichTextEdit, PrintsTheTextIntoAPdf)
{
    // The directory is deleted with its files at the end of the test.
    QTemporaryDir dir;
    EditorWindow w;
    w.editor->SetHtmlText(u"Notiz für Frau Özdemir\nTermin: Prüfung am Freitag"_s);
    w.select(0, 5);
    w.actions->actBold->trigger();
    const QString file = dir.filePath(u"notiz.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Prints directly on the given printer, without a dialog.
    w.editor->PrintOn(printer);

    QProcess pdftotext;
    // The "-" sends the text to standard output, where it is read below. The program has to be
    // installed on the machine that runs the test.
    pdftotext.start(u"pdftotext"_s, { file, u"-"_s });
    // Also false when the program could not be started, so a missing pdftotext fails here and not
    // as missing text.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(u"Notiz für Frau Özdemir"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Termin: Prüfung am Freitag"_s)) << text.toStdString();

    // the print action asks for the printer first; cancelled, nothing is printed
    const QString cancelled = dir.filePath(u"abgebrochen.pdf"_s);
    // The printer of the actions is pointed at a file as well. If cancelling did print, the file
    // would exist and the last check would fail.
    w.actions->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.actions->Printer().setOutputFileName(cancelled);
    ScopedModalPresenter cancel([](QDialog &dialog) { dialog.reject(); });
    w.actions->actPrint->trigger();
    // Shows that the dialog did appear; without this, an action that does nothing would pass too.
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_FALSE(QFile::exists(cancelled));
}
