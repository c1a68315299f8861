#pragma once
// The standard actions of a rich-text editor (character and paragraph formatting, lists,
// clipboard, undo, find and replace, printing) with German captions and shortcuts, and the
// formatting toolbar that shows them beside the font-name and font-size boxes.
#include "Platform/RichText/RichTextEdit.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QToolBar>

#include <memory>

class QAction;
class QActionGroup;
class QFontComboBox;
class QPrinter;

class TRichTextActions : public QObject
{
    Q_OBJECT
public:
    /// Creates the actions for editor and adds them to it, so their shortcuts work while
    /// the editor has the focus.
    explicit TRichTextActions(TRichTextEdit *editor);
    ~TRichTextActions() override;

    TRichTextEdit *Editor() const { return FEditor; }

    QAction *actBold;
    QAction *actItalic;
    QAction *actUnderline;
    QAction *actStrikeOut;
    QAction *actSubscript;
    QAction *actSuperscript;
    QAction *actAlignLeft;
    QAction *actAlignCenter;
    QAction *actAlignRight;
    QAction *actAlignJustify;
    QAction *actBullets;
    QAction *actNumbers;
    QAction *actNextLevel;
    QAction *actPriorLevel;
    QAction *actCut;
    QAction *actCopy;
    QAction *actPaste;
    QAction *actUndo;
    QAction *actSelectAll;
    QAction *actFind;
    QAction *actReplace;
    QAction *actPrint;
    QAction *actPrinterSetup;

    /// The actions of the toolbar's two rows in their order: characters and paragraphs,
    /// then lists, clipboard, search and printing; nullptr marks a separator.
    QList<QAction *> FormatRowActions() const;
    QList<QAction *> EditRowActions() const;

    /// Checked and enabled states from the caret, the selection, the clipboard and the
    /// editor's read-only state. Runs by itself after each change of these.
    void UpdateActions();

    /// The printer that printing and printer setup share.
    QPrinter &Printer();

private:
    /// An action of the editor; its hint is the caption without "&" and "...", followed by
    /// shortcutText in brackets when that is given.
    QAction *makeAction(const QString &caption, const QString &shortcutText, const QKeySequence &shortcut);
    void openFindDialog(bool replace);
    void print();
    void printerSetup();

    QPointer<TRichTextEdit> FEditor;
    QActionGroup *FAlignment;
    std::unique_ptr<QPrinter> FPrinter;
    TRichTextFind FLastFind;
};

/// The formatting toolbar "tbRichText" in two rows, so that it fits a dialog of ordinary
/// width: font name cbFontName, font size cbFontSize and the character and paragraph
/// actions above, the lists, clipboard, search and printing below.
class TRichTextToolBar : public QWidget
{
    Q_OBJECT
public:
    TRichTextToolBar(TRichTextActions *actions, QWidget *parent = nullptr);

    QToolBar *tbFormat;
    QToolBar *tbEdit;
    QFontComboBox *cbFontName;
    QComboBox *cbFontSize;

    /// The sizes that cbFontSize offers.
    static const QList<int> &FontSizes();

    /// Shows the font name and size at the editor's caret: the name only when the box
    /// lists it and whole points only when they are among FontSizes(), else nothing.
    void UpdateFontBoxes();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFontName(const QString &family);
    void applyFontSize(const QString &text);

    TRichTextActions *FActions;
};
