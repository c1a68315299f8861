/*
 * Extends QTextEdit with formatting, lists, find and replace, printing and links that can be
 * clicked. The character setters go through mergeFormat, and CurrentFont and
 * CurrentVerticalAlignment read back through formatAtCaret, which lets a toolbar show what a
 * setter did. ToggleList and ChangeLevel treat the selected paragraphs inside one edit block, so a
 * single undo takes back the whole command. SetHtmlText decides whether a text is stored HTML or
 * plain text and starts a fresh undo history. A click on a link ends in the signal
 * HyperlinkClicked; WebLinkUrl and OpenWebLink separately check and open an address.
 */
#include "Platform/RichText/RichTextEdit.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The three bullet styles are those that ListStyle hands out. Any other style counts as numbering,
// so a new bullet style must be added here too.
TRichTextEdit::TListKind listKindOf(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return TRichTextEdit::TListKind::Bullets;
    default:
        return TRichTextEdit::TListKind::Numbers;
    }
}

TRichTextEdit::TListKind listKindOf(const QTextList *list)
{
    return list ? listKindOf(list->format().style()) : TRichTextEdit::TListKind::None;
}

/// Calls visit for every paragraph that the cursor's selection touches (the caret's
/// paragraph without selection).
template <class Visit> void forEachSelectedBlock(const QTextCursor &cursor, Visit visit)
{
    // Both ends are found before the first visit, so visit may change formats and lists but must
    // not insert or remove paragraphs. A selection that ends at the very start of a paragraph
    // includes it: with "ab" at positions 0 to 2 and the next paragraph from 3, the selection 0 to
    // 3 visits both.
    const QTextDocument *document = cursor.document();
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid();
         block = block.next()) {
        visit(block);
        if (block == last)
            break;
    }
}

// Holds the one opener shared by OpenWebLink and SetWebLinkOpener. It starts empty, which means
// the desktop's own handler is used.
std::function<bool(const QUrl &)> &webLinkOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

/// The HTML that the editor stores (QTextDocument::toHtml) starts with Qt's document type and
/// marks its head as Qt rich text; anything else, a typed "<html" included, is a plain text.
bool isStoredHtml(const QString &text)
{
    static const QString docType
        = uR"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0//EN" "http://www.w3.org/TR/REC-html40/strict.dtd">)"_s;
    static const QString head = uR"(<html><head><meta name="qrichtext" content="1" />)"_s;
    // The document type must match exactly from the first character; only white space may stand
    // between it and the head, as toHtml puts a line break there. Should Qt write a different
    // beginning, these strings have to follow, or stored texts would appear as their HTML source.
    return text.startsWith(docType) && QStringView(text).mid(docType.size()).trimmed().startsWith(head);
}

QTextCharFormat formatAtCaret(const QTextCursor &caret)
{
    if (!caret.hasSelection())
        return caret.charFormat(); // includes the typing attributes
    // The first selected character, not the one before the caret at the selection's end.
    QTextCursor first(caret.document());
    // charFormat describes the character before the position, hence the + 1: for a selection from
    // 5 to 9 the cursor goes to 6 and reports character 5.
    first.setPosition(caret.selectionStart() + 1);
    return first.charFormat();
}

} // namespace

TRichTextEdit::TRichTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could
    // not change the pointer over a link.
    setMouseTracking(true);
}

// --- the text -------------------------------------------------------------------------

void TRichTextEdit::SetHtmlText(const QString &text)
{
    // setPlainText would give the new text the typing attributes of the old caret.
    setCurrentCharFormat(QTextCharFormat());
    // Plain text must not go to setHtml, which would take typed angle brackets for tags and drop
    // them from view.
    if (isStoredHtml(text))
        setHtml(text);
    else
        setPlainText(text);
    // Loading counts as the starting point: undo cannot go back to the previous text, and
    // IsModified reports changes made from here on.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
}

QString TRichTextEdit::HtmlText() const
{
    return toHtml();
}

bool TRichTextEdit::IsModified() const
{
    return document()->isModified();
}

void TRichTextEdit::SetDefaultFont(const QFont &font)
{
    // QTextEdit hands its widget font to the document on every font change.
    setFont(font);
    document()->setDefaultFont(font);
}

// --- character formatting -------------------------------------------------------------

void TRichTextEdit::mergeFormat(const std::function<void(QTextCharFormat &)> &set)
{
    // Starts empty, so the merge touches just the properties that set assigns: making a partly
    // italic selection bold leaves the italics in place. The read-only state is not tested here;
    // UpdateActions disables the buttons for it, and the toolbar's font methods return early.
    QTextCharFormat format;
    set(format);
    // With a selection the format goes onto the selected text, else into the typing
    // attributes of the caret.
    mergeCurrentCharFormat(format);
}

void TRichTextEdit::SetFontName(const QString &family)
{
    const QString name = family.trimmed();
    if (!name.isEmpty())
        mergeFormat([&name](QTextCharFormat &f) { f.setFontFamilies(QStringList { name }); });
}

void TRichTextEdit::SetFontSize(double points)
{
    // Zero and negative sizes are dropped without a message, so callers may pass on any number
    // that was typed.
    if (points >= 1)
        mergeFormat([points](QTextCharFormat &f) { f.setFontPointSize(points); });
}

void TRichTextEdit::SetBold(bool on)
{
    mergeFormat([on](QTextCharFormat &f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void TRichTextEdit::SetItalic(bool on)
{
    mergeFormat([on](QTextCharFormat &f) { f.setFontItalic(on); });
}

void TRichTextEdit::SetUnderline(bool on)
{
    mergeFormat([on](QTextCharFormat &f) { f.setFontUnderline(on); });
}

void TRichTextEdit::SetStrikeOut(bool on)
{
    mergeFormat([on](QTextCharFormat &f) { f.setFontStrikeOut(on); });
}

// Subscript and superscript are two values of one property, so switching one on replaces the
// other, and switching either off returns to the normal position.
void TRichTextEdit::SetSubscript(bool on)
{
    mergeFormat([on](QTextCharFormat &f) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
}

void TRichTextEdit::SetSuperscript(bool on)
{
    mergeFormat([on](QTextCharFormat &f) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
}

QFont TRichTextEdit::CurrentFont() const
{
    // A character format holds only what was set explicitly. Resolving against the default font
    // fills in the rest, so unformatted text still reports a real family and size.
    return formatAtCaret(textCursor()).font().resolve(document()->defaultFont());
}

QTextCharFormat::VerticalAlignment TRichTextEdit::CurrentVerticalAlignment() const
{
    return formatAtCaret(textCursor()).verticalAlignment();
}

// --- paragraphs and lists ---------------------------------------------------------------

void TRichTextEdit::SetParagraphAlignment(Qt::Alignment alignment)
{
    setAlignment(alignment & Qt::AlignHorizontal_Mask);
}

Qt::Alignment TRichTextEdit::CurrentParagraphAlignment() const
{
    // Drops AlignAbsolute, which shares the horizontal mask, so that callers can compare the
    // result with a single alignment value.
    const Qt::Alignment a = alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    return a == Qt::AlignLeading ? Qt::AlignLeft : a;
}

QTextListFormat::Style TRichTextEdit::ListStyle(TListKind kind, int level)
{
    static constexpr QTextListFormat::Style bullets[]
        = { QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare };
    static constexpr QTextListFormat::Style numbers[]
        = { QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha, QTextListFormat::ListLowerRoman };
    // The styles repeat every three levels: level 1 gives index 0, level 3 gives 2, and level 4
    // gives 0 again. A level below 1 is treated as 1.
    const int i = (std::max(level, 1) - 1) % 3;
    return kind == TListKind::Numbers ? numbers[i] : bullets[i];
}

TRichTextEdit::TListKind TRichTextEdit::CurrentListKind() const
{
    return listKindOf(textCursor().currentList());
}

int TRichTextEdit::CurrentListLevel() const
{
    const QTextList *list = textCursor().currentList();
    return list ? list->format().indent() : 0;
}

// The list at the caret decides for the whole selection: the same kind there removes the list, the
// other kind converts it, and no list creates one. In a mixed selection the outcome thus depends
// on the end where the caret stands.
void TRichTextEdit::ToggleList(TListKind kind)
{
    if (kind == TListKind::None || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QTextList *current = cursor.currentList();
    if (current && listKindOf(current) == kind) {
        // Out of the list; the paragraph keeps its own indent, not the list's.
        forEachSelectedBlock(cursor, [](const QTextBlock &block) {
            QTextList *list = block.textList();
            if (!list)
                return;
            // Read before the removal, because QTextList::remove adds the list's indent to that of
            // the paragraph; setting the old value again undoes this.
            const int ownIndent = block.blockFormat().indent();
            list->remove(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(ownIndent);
            QTextCursor(block).setBlockFormat(format);
        });
    } else if (current) {
        // The other kind: the lists of the selection change their style, levels stay.
        QList<QTextList *> lists;
        // Collects each list once, since several selected paragraphs usually share one. The style
        // belongs to the list, so its items outside the selection change as well, while selected
        // paragraphs without a list stay as they are.
        forEachSelectedBlock(cursor, [&lists](const QTextBlock &block) {
            if (QTextList *list = block.textList(); list && !lists.contains(list))
                lists.append(list);
        });
        for (QTextList *list : lists) {
            QTextListFormat format = list->format();
            // The style follows each list's own level: turning bullets into numbers gives decimals
            // at level 1 and lower-case letters at level 2.
            format.setStyle(ListStyle(kind, format.indent()));
            list->setFormat(format);
        }
    } else {
        QTextListFormat format;
        format.setIndent(1);
        format.setStyle(ListStyle(kind, 1));
        // Puts all selected paragraphs into one new list, so numbering runs through them.
        cursor.createList(format);
    }
    cursor.endEditBlock();
}

// A positive delta moves deeper, a negative one outwards. Plain paragraphs change their indent,
// never below 0; list items move between lists, since the level belongs to the list and not to the
// item.
void TRichTextEdit::ChangeLevel(int delta)
{
    if (delta == 0 || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    forEachSelectedBlock(cursor, [delta](const QTextBlock &block) {
        QTextList *list = block.textList();
        if (!list) {
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(std::max(0, format.indent() + delta));
            QTextCursor(block).setBlockFormat(format);
            return;
        }
        const QTextListFormat format = list->format();
        const int level = std::clamp(format.indent() + delta, 1, MaxListLevel);
        // Already at the outermost or deepest level: the item stays in its list instead of being
        // split off into a new one.
        if (level == format.indent())
            return;
        const TListKind kind = listKindOf(format.style());
        // Continue the nearest list of that level above, unless a shallower item ends it.
        for (QTextBlock above = block.previous(); above.isValid(); above = above.previous()) {
            QTextList *candidate = above.textList();
            if (!candidate)
                break;
            const int candidateLevel = candidate->format().indent();
            // Joining the list continues its numbering. If items 1 and 2 of level 1 are followed
            // by a level 2 item that moves outwards, the search passes over deeper items, meets
            // item 2 and makes the paragraph number 3.
            if (candidateLevel == level && listKindOf(candidate) == kind) {
                candidate->add(block);
                return;
            }
            if (candidateLevel < level)
                break;
        }
        // No list to continue, so the paragraph starts a new one with the style of its new level;
        // copying the old format keeps its other properties.
        QTextListFormat deeper = format;
        deeper.setIndent(level);
        deeper.setStyle(ListStyle(kind, level));
        QTextCursor(block).createList(deeper);
    });
    cursor.endEditBlock();
}

// --- find and replace -----------------------------------------------------------------

QTextDocument::FindFlags TRichTextEdit::findFlags(const TRichTextFind &find) const
{
    QTextDocument::FindFlags flags;
    if (find.MatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (find.WholeWords)
        flags |= QTextDocument::FindWholeWords;
    if (find.Backwards)
        flags |= QTextDocument::FindBackward;
    return flags;
}

bool TRichTextEdit::FindNext(const TRichTextFind &find)
{
    if (find.Text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = findFlags(find);
    // A search from a cursor with a selection begins behind it, or before it when going backwards,
    // so repeated calls move from hit to hit.
    QTextCursor hit = document()->find(find.Text, textCursor(), flags);
    if (hit.isNull()) {
        // Wraps round once, from the other end of the document. If the only hit is already
        // selected it is found again and the result is true, so a caller must not loop until
        // false.
        QTextCursor from(document());
        if (find.Backwards)
            from.movePosition(QTextCursor::End);
        hit = document()->find(find.Text, from, flags);
    }
    if (hit.isNull())
        return false;
    setTextCursor(hit);
    return true;
}

bool TRichTextEdit::selectionMatches(const TRichTextFind &find) const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection()
        && cursor.selectedText().compare(find.Text, find.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
        == 0;
}

// Replaces only when the selection already is a hit; otherwise the call just moves to the next
// one. The result tells whether another hit was selected, not whether something was replaced: it
// is false after the last one is gone.
bool TRichTextEdit::ReplaceNext(const TRichTextFind &find, const QString &replacement)
{
    if (find.Text.isEmpty() || isReadOnly())
        return false;
    if (selectionMatches(find)) {
        QTextCursor cursor = textCursor();
        cursor.insertText(replacement);
        // insertText leaves the cursor behind the new text; the editor has to take it over,
        // because FindNext starts from the editor's own cursor.
        setTextCursor(cursor);
    }
    return FindNext(find);
}

int TRichTextEdit::ReplaceAll(const TRichTextFind &find, const QString &replacement)
{
    if (find.Text.isEmpty() || isReadOnly())
        return 0;
    TRichTextFind forward = find;
    // The loop runs from position 0 to the end without wrapping, so the direction in find is
    // overridden; a backward search from 0 would find nothing.
    forward.Backwards = false;
    const QTextDocument::FindFlags flags = findFlags(forward);
    int count = 0;
    QTextCursor block(document());
    // Edit blocks belong to the document, not to the cursor, so the insertions made through the
    // hit cursors fall into this one and are undone together.
    block.beginEditBlock();
    // Each search starts behind the text just inserted, so a replacement that contains
    // the search text is not replaced again.
    for (QTextCursor hit = document()->find(find.Text, 0, flags); !hit.isNull();
         hit = document()->find(find.Text, hit, flags)) {
        hit.insertText(replacement);
        ++count;
    }
    block.endEditBlock();
    return count;
}

// --- printing and links -----------------------------------------------------------------

void TRichTextEdit::PrintOn(QPrinter &printer) const
{
    document()->print(&printer);
}

bool TRichTextEdit::clickOpensLinks(Qt::KeyboardModifiers modifiers) const
{
    // In an editable text a plain click must place the caret, so a link needs Ctrl there; in a
    // read-only text a plain click is enough.
    return isReadOnly() || modifiers.testFlag(Qt::ControlModifier);
}

void TRichTextEdit::mousePressEvent(QMouseEvent *event)
{
    // Remembers the link under the press; any other press clears it, so an earlier one cannot take
    // effect on a later release.
    FPressedAnchor = event->button() == Qt::LeftButton && clickOpensLinks(event->modifiers())
        ? anchorAt(event->position().toPoint())
        : QString();
    QTextEdit::mousePressEvent(event);
}

void TRichTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    // Emptied on every release, so one press leads to at most one signal. The link under the mouse
    // must still be the one pressed, which lets the user drag away to cancel. Ctrl counts at the
    // press only and may be let go before the button.
    const QString pressed = std::exchange(FPressedAnchor, QString());
    if (event->button() == Qt::LeftButton && !pressed.isEmpty()
        && anchorAt(event->position().toPoint()) == pressed)
        Q_EMIT HyperlinkClicked(pressed);
}

void TRichTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const bool overLink
        = clickOpensLinks(event->modifiers()) && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(
        overLink ? Qt::PointingHandCursor : (isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor));
}

QUrl WebLinkUrl(const QString &href)
{
    QString text = href.trimmed();
    // Without a scheme such a text would parse as a relative address and be refused below.
    if (text.startsWith(u"www."_s, Qt::CaseInsensitive))
        text.prepend(u"https://"_s);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only http and https with a host pass; "mailto:" and "file:" links, for example, give an
    // empty QUrl, which callers test with isEmpty.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return {};
    return url;
}

// False means that the link was refused or that opening it failed; the two are not told apart.
bool OpenWebLink(const QString &href)
{
    const QUrl url = WebLinkUrl(href);
    if (url.isEmpty())
        return false;
    if (const auto &opener = webLinkOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

// Replaces the way links are opened for the whole process; an empty function brings back the
// desktop's handler. The opener sees only addresses that WebLinkUrl has accepted.
void SetWebLinkOpener(std::function<bool(const QUrl &)> opener)
{
    webLinkOpener() = std::move(opener);
}
