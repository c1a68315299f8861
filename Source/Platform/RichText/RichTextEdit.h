#pragma once
// A rich-text editor on QTextEdit: formatting of the selection or of the typing attributes,
// bulleted and numbered lists with levels, find and replace, printing, and the text as HTML
// in and out. Its standard actions and toolbar live in RichTextActions.h.
#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextListFormat>
#include <QUrl>

#include <functional>

class QPrinter;

/// What a search looks for.
struct TRichTextFind
{
    QString Text;
    bool MatchCase = false;
    bool WholeWords = false;
    bool Backwards = false;
};

class TRichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    enum class TListKind { None, Bullets, Numbers };

    explicit TRichTextEdit(QWidget *parent = nullptr);

    // --- the text ---------------------------------------------------------------------

    /// Loads a text: HTML as written by HtmlText, or anything else as plain text. The
    /// document is unmodified afterwards and has no undo steps.
    void SetHtmlText(const QString &text);
    /// The document as HTML; SetHtmlText of it gives the same document again.
    QString HtmlText() const;
    /// True once the user (or a formatting call) changed the text since SetHtmlText.
    bool IsModified() const;
    /// The font of text without own font attributes, also written into the HTML.
    void SetDefaultFont(const QFont &font);

    // --- character formatting (selection, else typing attributes) ---------------------

    void SetFontName(const QString &family);
    /// Point size; values below 1 are ignored.
    void SetFontSize(double points);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void SetStrikeOut(bool on);
    /// Subscript when on, else normal; superscript likewise.
    void SetSubscript(bool on);
    void SetSuperscript(bool on);
    /// The attributes at the caret: of the selection's start, else the typing attributes,
    /// completed with the document's default font.
    QFont CurrentFont() const;
    QTextCharFormat::VerticalAlignment CurrentVerticalAlignment() const;

    // --- paragraphs and lists -----------------------------------------------------------

    /// Aligns the paragraphs of the selection (Qt::AlignLeft, AlignHCenter, AlignRight,
    /// AlignJustify).
    void SetParagraphAlignment(Qt::Alignment alignment);
    Qt::Alignment CurrentParagraphAlignment() const;
    /// Puts the paragraphs of the selection into a list of that kind, or takes them out of
    /// it when the caret already stands in such a list.
    void ToggleList(TListKind kind);
    /// The kind of list at the caret.
    TListKind CurrentListKind() const;
    /// The level of the list at the caret (1 is the outermost), 0 outside lists.
    int CurrentListLevel() const;
    /// Moves the paragraphs of the selection one level deeper (delta 1) or up (delta -1):
    /// list items change their list level (1 to MaxListLevel), other paragraphs their indent.
    void ChangeLevel(int delta);
    static constexpr int MaxListLevel = 8;
    /// The list style of a kind at a level: disc, circle, square or 1., a., i. in turn.
    static QTextListFormat::Style ListStyle(TListKind kind, int level);

    // --- find and replace -------------------------------------------------------------

    /// Selects the next occurrence after the caret (before it when searching backwards),
    /// wrapping round the document once; false when there is none.
    bool FindNext(const TRichTextFind &find);
    /// Replaces the selection when it is an occurrence, then finds the next one; false
    /// when no further occurrence exists.
    bool ReplaceNext(const TRichTextFind &find, const QString &replacement);
    /// Replaces every occurrence in one undo step; returns their number.
    int ReplaceAll(const TRichTextFind &find, const QString &replacement);

    // --- printing and links -----------------------------------------------------------

    /// Prints the document on printer (already set up).
    void PrintOn(QPrinter &printer) const;

Q_SIGNALS:
    /// A link was clicked with Ctrl held, or with a plain click while the editor is
    /// read-only (a plain click in an editable text places the caret).
    void HyperlinkClicked(const QString &href);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void mergeFormat(const std::function<void(QTextCharFormat &)> &set);
    bool clickOpensLinks(Qt::KeyboardModifiers modifiers) const;
    QTextDocument::FindFlags findFlags(const TRichTextFind &find) const;
    bool selectionMatches(const TRichTextFind &find) const;

    QString FPressedAnchor;
};

/// The address a link of a text may open: http and https addresses as they are, "www."
/// addresses as https; an empty URL for anything else (local files, programs, mail, other
/// schemes), so that a text can never start a program.
QUrl WebLinkUrl(const QString &href);
/// Opens href in the web browser when WebLinkUrl accepts it; false for any other link and
/// when the browser could not be started.
bool OpenWebLink(const QString &href);
/// Replaces the browser call (tests); an empty function restores the desktop's browser.
void SetWebLinkOpener(std::function<bool(const QUrl &)> opener);
