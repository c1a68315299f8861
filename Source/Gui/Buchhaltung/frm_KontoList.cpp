/*
 * Shows the accounts in a list narrowed by a type box and a letter filter, and adds, edits,
 * deletes and prints them. The type box sets FFilter, which Accepts tests as the row filter of
 * LetterFilter(), next to the letter matched against the account name. Adding, editing and
 * deleting each bring the filtered view up to date and then call changed(), which refreshes the
 * account lookup and notifies the observers.
 */
#include "Gui/Buchhaltung/frm_KontoList.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_ViewManager.h"
#include "Gui/Buchhaltung/frm_Konto.h"
#include "Gui/Buchhaltung/u_Journal.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_KontoBOM.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"

#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString AlleKonten = u"-- Alle Konten --"_s;
const QString AlleSachkonten = u"-- Alle Sachkonten --"_s;

TLkpKontotypList *kontotypen()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    return dm ? &dm->LkpKontotyp() : nullptr;
}

// Searches the type list for the key; an unknown key or a missing data module gives an empty text,
// and so an empty cell.
QString kontotypName(const QString &key)
{
    if (TLkpKontotypList *types = kontotypen())
        for (int i = 0; i < types->Count(); ++i)
            if (const auto *t = qobject_cast<const TLkpCustomItem *>(types->Items(i));
                t && t->InternalKey() == key)
                return t->Name();
    return {};
}

} // namespace

TfrmKontoList::TfrmKontoList(QWidget *owner)
    : TfrmCustomFilteredListDialog(owner)
    , cbKontotyp(new TcxComboBox(tbToolbar))
{
    setWindowTitle(u"Kontenliste"_s);
    SetHeaderText(u"Konto hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Kontoname"_s, u"Kontoname"_s, 230);
    TListColumn typ;
    typ.Caption = u"Kontotyp"_s;
    typ.Width = 130;
    typ.Derive
        = [](const TPerObjAbs *obj) { return kontotypName(static_cast<const TKonto *>(obj)->Kontotyp()); };
    vlvList->AddColumn(typ);
    TListColumn mwst;
    mwst.Caption = u"MwSt"_s;
    mwst.Width = 70;
    mwst.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    mwst.Derive = [](const TPerObjAbs *obj) {
        return Format(u"%.1f %%"_s, { static_cast<const TKonto *>(obj)->Steuersatz() });
    };
    vlvList->AddColumn(mwst);
    vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    vlvList->OnBeforeItemErase = [](TtiVTListView *list, int row, const TPerObjAbs *obj) {
        return ViewManager().BeforeFilteredItemErase(list, row, obj);
    };
    actPrintPreview->OnExecute = [this] { printList(); };

    cbKontotyp->setObjectName(u"cbKontotyp"_s);
    cbKontotyp->SetDropDownListStyle(lsFixedList);
    // The two fixed entries take indices 0 and 1, so the first type stands at index 2. typeChosen
    // subtracts 2 again and relies on the box and the type list having the same order.
    QStringList items { AlleKonten, AlleSachkonten };
    if (TLkpKontotypList *types = kontotypen())
        for (int i = 0; i < types->Count(); ++i)
            if (const auto *t = qobject_cast<const TLkpCustomItem *>(types->Items(i)))
                items << t->Name();
    cbKontotyp->SetItems(items);
    // Preselects everything but the learner accounts. This does not run typeChosen, since
    // activated reports only a choice by the user, so FFilter has to match this entry from the
    // start.
    cbKontotyp->Combo()->setCurrentIndex(1);
    cbKontotyp->setFixedWidth(170);
    tbToolbar->addSeparator();
    tbToolbar->addWidget(new QLabel(u" Auswahl: "_s, tbToolbar));
    tbToolbar->addWidget(cbKontotyp);
    connect(cbKontotyp->Combo(), &QComboBox::activated, this, [this](int index) { typeChosen(index); });
}

void TfrmKontoList::FormCreate()
{
    StorePlacementIn(u"KontoList"_s);
}

void TfrmKontoList::showEvent(QShowEvent *event)
{
    // Every button of the toolbar stays reachable: no overflow menu.
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());
    TfrmCustomFilteredListDialog::showEvent(event);
}

void TfrmKontoList::AfterConstruction()
{
    TfrmCustomFilteredListDialog::AfterConstruction();
    LetterFilter()->OnGetText
        = [](const TPerObjAbs *obj, QString &text) { text = static_cast<const TKonto *>(obj)->Kontoname(); };
    LetterFilter()->RowFilter
        = [this](const TPerObjAbs *obj) { return Accepts(static_cast<const TKonto *>(obj)); };
}

// "AK" admits every account that passes KontoImFilter, "SK" all of those except type "S", and
// another value just the type with that key. An empty filter admits nothing.
bool TfrmKontoList::Accepts(const TKonto *konto) const
{
    if (!KontoImFilter(*konto))
        return false;
    if (FFilter == u"AK"_s)
        return true;
    if (FFilter == u"SK"_s)
        return konto->Kontotyp() != u"S"_s;
    return !FFilter.isEmpty() && konto->Kontotyp() == FFilter;
}

void TfrmKontoList::typeChosen(int index)
{
    if (index == 0)
        FFilter = u"AK"_s;
    else if (index == 1)
        FFilter = u"SK"_s;
    else {
        TLkpKontotypList *types = kontotypen();
        const auto *t = types && index - 2 < types->Count()
            ? qobject_cast<const TLkpCustomItem *>(types->Items(index - 2))
            : nullptr;
        // An index without a type gives an empty filter, which shows no accounts rather than all
        // of them.
        FFilter = t ? t->InternalKey() : QString();
    }
    if (!IsUpdating())
        LetterFilter()->RefreshView(2, true);
    RequestActionUpdate();
}

void TfrmKontoList::SetDataObject(QObject *value)
{
    // Without a list from the caller the cached accounts are shown.
    if (!value)
        value = CachedListOf<TKontoList>();
    TfrmCustomFilteredListDialog::SetDataObject(value);
    ViewManager().FocusFirstNode(vlvList);
}

void TfrmKontoList::changed(ChangeKind kind)
{
    RefreshLookup(lkpKonto);
    ObserverManager().SubjectKonto()->NotifyChange(kind);
    RequestActionUpdate();
}

void TfrmKontoList::insertItem()
{
    // The unique_ptr owns the new account until it is saved, so a cancelled dialog destroys it. It
    // is released only when it is about to go into the list.
    auto konto = std::make_unique<TKonto>();
    konto->SetAktiv(true);
    konto->SetFahrschuleOID(GetOptions().FahrschuleOID());
    if (!EditAndSave(konto.get(), [](TPerObjAbs *obj) { return ExecuteDialog<TfrmKonto>(obj, false); }))
        return;
    TKonto *added = konto.release();
    vlvList->AddObject(added);
    // The kind of refresh depends on whether the new account passes the type filter now chosen; an
    // account of another type would not be among the rows.
    LetterFilter()->RefreshView(Accepts(added) ? 1 : 2, false);
    vlvList->SelectByOID(added->OIDAsString(), true);
    changed(ChangeKind::General);
}

void TfrmKontoList::editItem(TPerObjAbs *obj)
{
    auto *konto = qobject_cast<TKonto *>(obj);
    if (!konto)
        return;
    // Remembered before the dialog, because the edit changes this same object. A different type,
    // or a name the letter filter no longer matches, needs the other kind of reload below.
    const QString typVorher = konto->Kontotyp();
    if (!EditAndSave(konto, [this](TPerObjAbs *o) { return ExecuteDialog<TfrmKonto>(o, ReadOnly()); }))
        return;
    QString text;
    LetterFilter()->GetRowText(konto, text);
    vlvList->Refresh();
    LetterFilter()->ReloadFilter(
        konto->Kontotyp() != typVorher || !LetterFilter()->MatchesFilter(text) ? 2 : 1);
    vlvList->SelectByOID(konto->OIDAsString(), true);
    changed(ChangeKind::General);
}

void TfrmKontoList::DeleteSelectedItems(bool &handled)
{
    auto *konto = qobject_cast<TKonto *>(vlvList->FocusedObject());
    // Handles exactly one selected account; otherwise handled keeps the value the caller gave it.
    if (!konto || vlvList->SelectedCount() != 1)
        return;
    // Set before the guard and the question, so a refused or declined deletion also counts as
    // handled.
    handled = true;
    if (!konto->CanDelete(true) || !ConfirmDelete(1))
        return;
    try {
        // The stored account is deleted before its row is removed, so a failure shows its message
        // and leaves the list as it was.
        DeleteObjectsOf(konto, { konto });
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        return;
    }
    vlvList->RemoveObject(konto);
    LetterFilter()->Reload();
    changed(ChangeKind::General);
}

void TfrmKontoList::printList()
{
    // the rows as stored, under the letter chosen
    PrintShownRows(vlvList, 12104, [this] { LetterFilter()->RefreshView(0, false); });
}
