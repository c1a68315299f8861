#pragma once
// A row of first-letter buttons (A to Z and one for all letters) on a toolbar that
// filters a list to the rows whose text begins with the chosen letter. Umlauts count as
// their base letter: "Ä" is filed under A, "Ö" under O, "Ü" under U.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <functional>

class QAction;
class QActionGroup;
class TPerObjAbs;
class TtiVTListView;

/// The tag of the all-letters button ('[').
inline constexpr char16_t AllLettersTag = u'[';

class TLetterFilterManager : public QObject
{
    Q_OBJECT
public:
    /// toolbar must be given (raises otherwise); not owned.
    explicit TLetterFilterManager(QToolBar *toolbar, QObject *parent = nullptr);

    QToolBar *Toolbar() const { return FToolbar; }
    /// Removes every toolbar item, creates the letter buttons and the all-letters button
    /// (first), and selects all letters.
    void RebuildButtons();

    /// A to Z with the images 0 to 25 of the letter images.
    virtual void CreateLetterButtons();
    /// The button for all letters, image 26, placed first.
    virtual void CreateAllButton();
    /// A button that was not checked becomes checked and its letter selected; then
    /// OnLetterChanged.
    virtual void LetterClick(QAction *sender);
    /// Hides the toolbar when no letter is present; else, when needed, shows exactly the
    /// buttons of the present letters (the all-letters button always).
    virtual void UpdateButtons();
    virtual void SelectLetter(QChar letter);

    QChar SelectedLetter() const { return FSelected; }
    /// Whether text passes the selected letter (see the .cpp).
    bool MatchesFilter(const QString &text) const;
    void ResetLetters();
    /// Takes the (upper-cased) first letter of text, umlauts as their base letter.
    void CollectLetter(const QString &text);
    bool LetterPresent(QChar letter) const { return FPresent.contains(letter.unicode()); }
    bool Dirty() const { return FDirty; }
    /// The button of a letter; nullptr when none.
    QAction *LetterButton(QChar letter) const;

    std::function<void(QAction *sender)> OnLetterChanged;

protected:
    QAction *AddLetterButton(QChar tag, int imageIndex, const QString &text, bool first);

private:
    QPointer<QToolBar> FToolbar;
    QActionGroup *FGroup;
    QSet<char16_t> FPresent;
    QChar FSelected = QChar(AllLettersTag);
    bool FDirty = true;
};

/// The letter filter of a list view. Reload modes: 0 keeps the selected letter even when
/// no row matches, 1 (the default) falls back to all letters when none matches, 2 always
/// selects all letters.
class TVLVLetterFilterManager : public TLetterFilterManager
{
    Q_OBJECT
public:
    /// Both must be given (raises otherwise).
    TVLVLetterFilterManager(QToolBar *toolbar, TtiVTListView *listView, QObject *parent = nullptr);

    TtiVTListView *ListView() const { return FListView; }
    /// The text of a row; the object's caption when unset.
    std::function<void(const TPerObjAbs *obj, QString &text)> OnGetText;
    /// Rows for which it is false are never shown and give no letter (the active-only
    /// switch of a list); unset: every row.
    std::function<bool(const TPerObjAbs *obj)> RowFilter;

    virtual int DefaultReloadMode() const { return 1; }
    virtual void GetRowText(const TPerObjAbs *obj, QString &text) const;
    /// Rebuilds the rows from the list, reloads the filter and focuses the row that was
    /// focused before (or the first, with selectFirst).
    virtual void RefreshView(int mode, bool selectFirst);
    virtual void ReloadFilter(int mode);
    void Reload() { ReloadFilter(DefaultReloadMode()); }
    void RefreshList(bool selectFirst) { RefreshView(DefaultReloadMode(), selectFirst); }
    /// Shows the rows that pass the selected letter; returns their number.
    int ApplyFilter();

private:
    QPointer<TtiVTListView> FListView;
};
