/*
 * Filters rows by the first letter of their text, using a toolbar with one button per letter and
 * one for all. The buttons exist only after RebuildButtons. CollectLetter gathers the letters that
 * occur, UpdateButtons shows the buttons for them, and MatchesFilter tests a text against the
 * selected letter. FDirty marks that button visibility has to be worked out again at the next
 * UpdateButtons. The list-view class drives this cycle from its model's objects and applies the
 * filter to the list.
 */
#include "Core/u_LetterFilterManager.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Expects an upper-case letter; a lower-case umlaut would pass through unchanged.
QChar baseLetter(QChar c)
{
    switch (c.unicode()) {
    case u'Ä':
        return u'A';
    case u'Ö':
        return u'O';
    case u'Ü':
        return u'U';
    default:
        return c;
    }
}

} // namespace

TLetterFilterManager::TLetterFilterManager(QToolBar *toolbar, QObject *parent)
    : QObject(parent)
    , FToolbar(toolbar)
    , FGroup(new QActionGroup(this))
{
    if (!toolbar)
        throw Exception(u"Assertion fehlgeschlagen: Der Buchstabenfilter braucht eine Werkzeugleiste."_s);
    FGroup->setExclusive(true);
}

void TLetterFilterManager::RebuildButtons()
{
    FToolbar->setUpdatesEnabled(false);
    for (QAction *a : FToolbar->actions()) {
        // Every action leaves the toolbar, but only those of this group are deleted; others still
        // belong to their owners.
        FToolbar->removeAction(a);
        if (a->actionGroup() == FGroup)
            delete a;
    }
    CreateLetterButtons();
    // The button for all letters is inserted in front after the letters exist. UpdateButtons
    // relies on finding it at index 0.
    CreateAllButton();
    // Buttons are created hidden; this call checks the one for all letters and makes it visible.
    SelectLetter(QChar(AllLettersTag));
    FToolbar->setUpdatesEnabled(true);
}

QAction *TLetterFilterManager::AddLetterButton(QChar tag, int imageIndex, const QString &text, bool first)
{
    // An action whose parent is a QActionGroup joins that group, which makes the buttons exclusive
    // and lets LetterButton find them.
    auto *a = new QAction(text, FGroup);
    a->setCheckable(true);
    a->setData(QVariant::fromValue(static_cast<int>(tag.unicode())));
    a->setProperty("ImageIndex", imageIndex);
    a->setIcon(LettersFilterImages().value(imageIndex));
    a->setVisible(false);
    // triggered is not emitted by setChecked, so SelectLetter can check a button without running
    // LetterClick.
    connect(a, &QAction::triggered, this, [this, a] { RunGuarded([this, a] { LetterClick(a); }); });
    const QList<QAction *> existing = FToolbar->actions();
    if (first && !existing.isEmpty())
        FToolbar->insertAction(existing.first(), a);
    else
        FToolbar->addAction(a);
    return a;
}

void TLetterFilterManager::CreateLetterButtons()
{
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        AddLetterButton(QChar(c), c - u'A', QString(QChar(c)), false);
}

void TLetterFilterManager::CreateAllButton()
{
    AddLetterButton(QChar(AllLettersTag), 26, u"Alle"_s, true);
}

QAction *TLetterFilterManager::LetterButton(QChar letter) const
{
    for (QAction *a : FGroup->actions())
        if (a->data().toInt() == letter.unicode())
            return a;
    return nullptr;
}

void TLetterFilterManager::LetterClick(QAction *sender)
{
    if (!sender)
        return;
    const QChar tag(static_cast<char16_t>(sender->data().toInt()));
    if (tag == FSelected) { // already chosen: stays down
        sender->setChecked(true);
        return;
    }
    sender->setChecked(true);
    // The selection must be stored before the callback runs, because the filter applied there
    // reads it through MatchesFilter.
    FSelected = tag;
    if (OnLetterChanged)
        OnLetterChanged(sender);
    FDirty = true;
}

// Does not call OnLetterChanged, so the caller has to apply the filter itself. The letter is
// stored even if it has no button, and an existing button is shown even if no row starts with it,
// until UpdateButtons next works out visibility.
void TLetterFilterManager::SelectLetter(QChar letter)
{
    FSelected = letter;
    if (QAction *a = LetterButton(letter)) {
        a->setChecked(true);
        a->setVisible(true);
    }
    FDirty = true;
}

void TLetterFilterManager::UpdateButtons()
{
    // FDirty stays as it is on this path, so pending changes are made up once letters are present
    // again.
    if (FPresent.isEmpty()) {
        FToolbar->hide();
        return;
    }
    if (FDirty) {
        FToolbar->setUpdatesEnabled(false);
        const QList<QAction *> buttons = FToolbar->actions();
        // Starts at 1 to leave the button for all letters visible.
        for (qsizetype i = 1; i < buttons.size(); ++i)
            buttons[i]->setVisible(FPresent.contains(static_cast<char16_t>(buttons[i]->data().toInt())));
        FToolbar->setUpdatesEnabled(true);
        FDirty = false;
    }
    FToolbar->show();
}

bool TLetterFilterManager::MatchesFilter(const QString &text) const
{
    // A row without text matches no selection, not even all letters.
    if (text.isEmpty())
        return false;
    if (FSelected == QChar(AllLettersTag))
        return true;
    const QChar first = text.at(0);
    const QChar upper = first.toUpper();
    // Umlauts count under their base letter, as in CollectLetter: "Öl" and "öl" both match O.
    if ((upper == u'Ä' && FSelected == u'A') || (upper == u'Ö' && FSelected == u'O')
        || (upper == u'Ü' && FSelected == u'U'))
        return true;
    // Letters match without regard to case, so "anna" matches A; other characters must be
    // identical.
    return first == FSelected || (first.isLetter() && FSelected.isLetter() && upper == FSelected.toUpper());
}

void TLetterFilterManager::ResetLetters()
{
    FPresent.clear();
    FDirty = true;
}

void TLetterFilterManager::CollectLetter(const QString &text)
{
    if (text.isEmpty())
        return;
    const QChar c = baseLetter(text.at(0).toUpper());
    // Digits, signs and letters still outside A to Z get no button; rows starting with them appear
    // only under all letters. A letter already known leaves FDirty alone.
    if (c >= u'A' && c <= u'Z' && !FPresent.contains(c.unicode())) {
        FPresent.insert(c.unicode());
        FDirty = true;
    }
}

// --- list views --------------------------------------------------------------------------------

TVLVLetterFilterManager::TVLVLetterFilterManager(QToolBar *toolbar, TtiVTListView *listView, QObject *parent)
    : TLetterFilterManager(toolbar, parent)
    , FListView(listView)
{
    if (!listView)
        throw Exception(u"Assertion fehlgeschlagen: Der Buchstabenfilter braucht eine Liste."_s);
    // Clicking a letter reapplies the filter. The focused OID is read before the rows change, so
    // the same object can be selected again afterwards. Assigning another handler to
    // OnLetterChanged replaces this behaviour.
    OnLetterChanged = [this](QAction *) {
        const QString oid = FListView->FocusedOID();
        ApplyFilter();
        FListView->SelectByOID(oid, false);
    };
}

void TVLVLetterFilterManager::GetRowText(const TPerObjAbs *obj, QString &text) const
{
    text.clear();
    if (!obj)
        return;
    if (OnGetText)
        OnGetText(obj, text);
    else
        text = obj->Caption();
}

int TVLVLetterFilterManager::ApplyFilter()
{
    // The filter holds this manager's pointer, so the manager must live as long as the model can
    // call it. RowFilter is tested first, then the letter.
    FListView->Model()->SetFilter([this](const TPerObjAbs *obj) {
        if (RowFilter && !RowFilter(obj))
            return false;
        QString text;
        GetRowText(obj, text);
        return MatchesFilter(text);
    });
    FListView->Refresh();
    return FListView->RowCount();
}

void TVLVLetterFilterManager::ReloadFilter(int mode)
{
    // Collects the letters afresh from the model's objects without applying the letter filter,
    // since otherwise the selected letter would hide the buttons of the others. RowFilter does
    // apply, so a letter whose rows it rejects gets no button.
    ResetLetters();
    for (const TPerObjAbs *obj : FListView->Model()->AllObjects()) {
        if (RowFilter && !RowFilter(obj))
            continue;
        QString text;
        GetRowText(obj, text);
        CollectLetter(text);
    }
    UpdateButtons();
    // Mode 2 returns to all letters at once. Mode 1 does so only if the selected letter leaves no
    // row: with Q selected and its last row gone, visible is 0 and the whole list comes back. With
    // other modes the letter stays, even over an empty list.
    if (mode == 2)
        SelectLetter(QChar(AllLettersTag));
    const int visible = ApplyFilter();
    if (mode == 1 && visible == 0) {
        SelectLetter(QChar(AllLettersTag));
        ApplyFilter();
    }
}

void TVLVLetterFilterManager::RefreshView(int mode, bool selectFirst)
{
    // Remembers the focus before Refresh and the filter change the rows, then restores it at the
    // end.
    const QString oid = FListView->FocusedOID();
    FListView->Refresh();
    ReloadFilter(mode);
    FListView->SelectByOID(oid, selectFirst);
}
