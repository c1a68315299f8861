/*
 * Shows the learners in a list narrowed by first letter and active state, and carries out adding,
 * editing, deleting and printing. The list control calls back into insertItem and editItem, which
 * hand the dialog and a save function to EditAndSave and touch the shown list only after that has
 * succeeded. Each successful change then goes the same way: cached lists first, then lookups and
 * observers, and the letter filter so that letters and rows match the data. FOnlyActive is shared
 * by the checkbox and the row filter, and learner accounts are looked up under the learner's own
 * OID.
 */
#include "Gui/Stammdaten/frm_FahrschuelerList.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/u_StammdatenList.h"
#include "Models/u_FahrschuelerLoeschen.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QGuiApplication>
#include <QToolBar>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Null when there is no data module; otherwise the list is read on demand before it is handed out.
TAusbildungList *cachedAusbildungen()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    auto *list = dm ? dm->Cached<TAusbildungList>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

// Works like cachedAusbildungen, so a null result has to be expected here too; DeleteSelectedItems
// checks for it before searching.
TKontoList *cachedKonten()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    auto *list = dm ? dm->Cached<TKontoList>() : nullptr;
    if (list)
        EnsureRead(list);
    return list;
}

// The OID is set on the shared subject before the notification, because observers can only learn
// from the subject which object changed.
void notify(TCustomSubject *subject, const QString &oid, ChangeKind kind)
{
    subject->SetOID(oid);
    subject->NotifyChange(kind);
}

// The account lookup is renewed before the observers are told, so one that reads it in response
// finds the new state. No OID is set, unlike in notify.
void kontenChanged(ChangeKind kind)
{
    RefreshLookup(lkpKonto);
    ObserverManager().SubjectKonto()->NotifyChange(kind);
}

// The reason becomes part of the format string, so it must not contain a percent sign of its own.
// With " mit Daten" and 2 the text reads "Es gibt 2 Ausbildung(en) mit Daten für diesen
// Fahrschüler"; an empty reason leaves just the count.
QString refusal(const QString &reason, int count)
{
    return Format(u"Der Eintrag kann nicht gelöscht werden!\r\n\r\nEs gibt %d Ausbildung(en)"_s + reason
            + u" für diesen Fahrschüler.\r\n\r\nBevor Sie den Fahrschüler löschen können, müssen \r\nSie "
              u"erst "
              u"die Ausbildung(en) löschen."_s,
        { count });
}

} // namespace

TfrmFahrschuelerList::TfrmFahrschuelerList(QWidget *owner)
    : TfrmCustomFilteredListDialog(owner)
    , chkShowAllItems(new TcxCheckBox(u"Auch geladene nicht aktive Einträge anzeigen"_s, tbToolbar))
{
    setWindowTitle(u"Übersicht Fahrschüler"_s);
    SetHeaderText(u"Fahrschüler hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Caption"_s, 185);
    vlvList->AddColumn(DisplayDateColumn(u"Geburtsdatum"_s, 100));
    vlvList->AddColumn(u"Telefon"_s, u"Telefon1"_s, 110);
    vlvList->AddColumn(u"Mobiltelefon"_s, u"Mobiltelefon"_s, 110);
    vlvList->Model()->SetSort(0, Qt::AscendingOrder);
    // Rows equal in the sort column: by name when sorted by birth date, else by birth date;
    // ascending in both directions.
    vlvList->Model()->TieBreak = [this](const TPerObjAbs *a, const TPerObjAbs *b) {
        // Column 1 is the birth date, second in the AddColumn order above; inserting a column
        // before it means changing this number.
        if (vlvList->Model()->SortColumn() == 1)
            return QString::localeAwareCompare(a->Caption().toLower(), b->Caption().toLower());
        const double x = a->property("Geburtsdatum").toDouble(), y = b->property("Geburtsdatum").toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    };
    vlvList->OnItemInsert = [this](TtiVTListView *) { insertItem(); };
    vlvList->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { editItem(obj); };
    // Inactive learners get their own colour first; the row colouring shared by filtered lists
    // applies to active ones only.
    vlvList->OnBeforeItemErase = [](TtiVTListView *list, int row, const TPerObjAbs *obj) {
        if (!static_cast<const TFahrschueler *>(obj)->Aktiv())
            return NoActiveItemColor();
        return ViewManager().BeforeFilteredItemErase(list, row, obj);
    };
    actPrintPreview->OnExecute = [this] { printList(); };

    chkShowAllItems->setObjectName(u"chkShowAllItems"_s);
    FitCheckBoxWidth(chkShowAllItems);
    tbToolbar->addSeparator();
    tbToolbar->addWidget(chkShowAllItems);
    // The checkbox asks for all rows while the setter takes "only active", hence the negation.
    connect(chkShowAllItems, &TcxCustomEdit::EditValueChanged, this,
        [this] { SetOnlyActive(!chkShowAllItems->Checked()); });
}

void TfrmFahrschuelerList::FormCreate()
{
    StorePlacementIn(u"FahrschuelerList"_s);
}

void TfrmFahrschuelerList::AfterConstruction()
{
    TfrmCustomFilteredListDialog::AfterConstruction();
    // The letter comes from the last name, not from the caption shown in the first column.
    // showLearner gets its text through the filter as well, so both judge a learner by the same
    // name.
    LetterFilter()->OnGetText = [](const TPerObjAbs *obj, QString &text) {
        text = static_cast<const TFahrschueler *>(obj)->Nachname();
    };
    // FOnlyActive is read at each call, so changing the flag needs no new filter, only a refresh
    // of the view.
    LetterFilter()->RowFilter = [this](const TPerObjAbs *obj) {
        return !FOnlyActive || static_cast<const TFahrschueler *>(obj)->Aktiv();
    };
}

void TfrmFahrschuelerList::showEvent(QShowEvent *event)
{
    // Measured at show time, when the separator and the checkbox are already in the toolbar, so
    // the minimum width includes them.
    tbToolbar->setMinimumWidth(tbToolbar->sizeHint().width());
    TfrmCustomFilteredListDialog::showEvent(event);
}

void TfrmFahrschuelerList::SetDataObject(QObject *value)
{
    if (!value)
        value = CachedListOf<TFahrschuelerList>();
    // Called only for its effect of reading the trainings before the learners are shown; the
    // result is not needed here.
    cachedAusbildungen();
    TfrmCustomFilteredListDialog::SetDataObject(value);
    ViewManager().FocusFirstNode(vlvList);
}

void TfrmFahrschuelerList::SetOnlyActive(bool value)
{
    if (value == FOnlyActive)
        return;
    // The flag is stored even during an update, but the view is then left alone; whoever opened
    // the update has to refresh it.
    FOnlyActive = value;
    if (!IsUpdating())
        LetterFilter()->RefreshView(2, true);
}

// Expects the learner to be in the list already. The filter text decides the reload mode: 1 keeps
// the selected letter when the name falls under it, 2 goes back to all letters. Selecting comes
// last, since the row must be visible under the new filter to be found.
void TfrmFahrschuelerList::showLearner(const TFahrschueler *fahrschueler)
{
    QString text;
    LetterFilter()->GetRowText(fahrschueler, text);
    vlvList->Refresh();
    LetterFilter()->ReloadFilter(LetterFilter()->MatchesFilter(text) ? 1 : 2);
    vlvList->SelectByOID(fahrschueler->OIDAsString(), true);
}

// The new learner belongs to the unique_ptr until saving has succeeded, so a cancelled dialog or
// failed save discards it without a trace in the list.
void TfrmFahrschuelerList::insertItem()
{
    auto fahrschueler = std::make_unique<TFahrschueler>();
    fahrschueler->SetAnlegedatum(Today());
    fahrschueler->SetFahrschuleOID(GetOptions().FahrschuleOID());
    // The OID must exist before saving, because the account stored along with the learner is found
    // under the same OID.
    if (fahrschueler->OID().IsNull())
        fahrschueler->OID().GetNextValue();
    // The learner and the learner's account are stored together, or neither.
    TKontoList *konten = cachedKonten();
    TKonto *konto = nullptr;
    if (!EditAndSave(
            fahrschueler.get(), [](TPerObjAbs *obj) { return ExecuteDialog<TfrmFahrschueler>(obj, false); },
            [&](TPerObjAbs *obj) { konto = TKontoList::SaveSchuelerMitKonto(konten, obj, nullptr, true); }))
        return;
    // Ownership is given up only now, directly before the object goes into the list.
    TFahrschueler *added = fahrschueler.release();
    vlvList->AddObject(added);
    // konto stays null when the save delivered no account; the account lookup and its observers
    // are then left in peace.
    if (konto)
        kontenChanged(ChangeKind::General);
    RefreshLookup(lkpFahrschueler);
    notify(ObserverManager().SubjectFahrschueler(), added->OIDAsString(), ChangeKind::Added);
    showLearner(added);
    RequestActionUpdate();
}

void TfrmFahrschuelerList::editItem(TPerObjAbs *obj)
{
    auto *fahrschueler = qobject_cast<TFahrschueler *>(obj);
    if (!fahrschueler)
        return;
    // The copy has to be taken before the dialog opens: it is the only record of the old values,
    // and the save receives it next to the edited learner. Adding passes null in its place.
    const std::unique_ptr<TPerObjAbs> vorher(ClonePerObj(*fahrschueler));
    TKontoList *konten = cachedKonten();
    TKonto *konto = nullptr;
    // Unlike adding, editing honours the read-only state of the list.
    if (!EditAndSave(
            fahrschueler, [this](TPerObjAbs *o) { return ExecuteDialog<TfrmFahrschueler>(o, ReadOnly()); },
            [&](TPerObjAbs *obj) {
                konto = TKontoList::SaveSchuelerMitKonto(konten, obj, vorher.get(), true);
            }))
        return;
    showLearner(fahrschueler);
    if (konto)
        kontenChanged(ChangeKind::Changed);
    RefreshLookup(lkpFahrschueler);
    notify(ObserverManager().SubjectFahrschueler(), fahrschueler->OIDAsString(), ChangeKind::Changed);
    RequestActionUpdate();
}

// Runs in three stages: questions and refusals, the stored delete, then the lists in memory.
// Leaving during the first two changes nothing in memory. Without a focused learner handled stays
// as it was.
void TfrmFahrschuelerList::DeleteSelectedItems(bool &handled)
{
    auto *fahrschueler = qobject_cast<TFahrschueler *>(vlvList->FocusedObject());
    if (!fahrschueler)
        return;
    handled = true;
    TAusbildungList *ausbildungen = cachedAusbildungen();
    // Kept as a string because it is still needed for the notification after the learner has left
    // the list.
    const QString oid = fahrschueler->OIDAsString();
    // What names the learner's account now is what the delete is decided on: the account goes
    // only when nothing names it, and whatever is stored for it after this refuses the delete.
    const TDecidedRows kontoVerweise = KontoVerweise(oid);
    // Every question first: nothing is deleted before the last answer.
    QList<TPerObjAbs *> ohneDaten;
    // Stored trainings are compared with loaded ones, as only loaded ones can be examined. With 3
    // stored and 2 loaded the delete is refused naming 3. With 3 loaded of which 2 are empty it is
    // refused naming 1 with data. With all 3 empty the user is asked about 3. With none stored
    // this block is skipped.
    const int inDB = fahrschueler->CountAusbildungenInDB();
    if (inDB > 0) {
        const int geladen = fahrschueler->CountAusbildungenInList();
        if (geladen < inDB) {
            ShowMessageDlg(refusal({}, inDB), mtInformation, mbOK);
            return;
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        for (int i = 0; ausbildungen && i < ausbildungen->Count(); ++i) {
            TAusbildung *a = ausbildungen->Items(i);
            // no journal bookings either: IsEmpty counts them
            if (a->FahrschuelerOID() == fahrschueler->OIDAsString() && a->IsEmpty())
                ohneDaten << a;
        }
        QGuiApplication::restoreOverrideCursor();
        // Also refuses when the training list is unavailable: the loop then collects nothing,
        // while geladen is at least inDB and so above zero.
        if (ohneDaten.size() != geladen) {
            ShowMessageDlg(refusal(u" mit Daten"_s, geladen - int(ohneDaten.size())), mtInformation, mbOK);
            return;
        }
        if (ShowMessageDlg(Format(u"Es wurde(n) %d Ausbildung(en) ohne Daten gefunden.\r\n\r\nWenn Sie den "
                                  u"Fahrschüler löschen, werden auch\r\ndie Ausbildungen ohne Daten "
                                  u"gelöscht.\r\n\r\nWollen Sie die Ausbildung(en) wirklich löschen?"_s,
                               { int(ohneDaten.size()) }),
                mtConfirmation, mbYes | mbNo, mrNo)
            != mrYes)
            return;
    }
    if (!ConfirmDelete(1))
        return;

    // Trainings, learner and account in one transaction: all of them, or none.
    TKontoList *konten = cachedKonten();
    // Only an account in the cached list can go along; null means the learner is deleted without
    // one.
    auto *konto = konten ? qobject_cast<TKonto *>(konten->Find(oid)) : nullptr;
    if (std::any_of(kontoVerweise.cbegin(), kontoVerweise.cend(),
            [](const QSet<QString> &rows) { return !rows.isEmpty(); }))
        konto = nullptr; // booked: the account stays
    try {
        // kontoVerweise is passed even when konto is null, so the delete works from the same
        // findings that led to the decision above.
        DeleteFahrschuelerTogether(ohneDaten, fahrschueler, konto, kontoVerweise);
    } catch (const Exception &e) {
        ShowMessageDlg(e.Message(), mtError, mbOK);
        // The cached lists have not been touched yet, so after a failure they still show the
        // learner and the trainings.
        return;
    }
    // ohneDaten has entries only if the cached list exists, so ausbildungen needs no null check.
    // The OID is read before Remove so that the notification does not depend on the removed
    // object.
    for (TPerObjAbs *a : ohneDaten) {
        const QString ausbildungOID = a->OID().AsString();
        ausbildungen->Remove(a);
        notify(ObserverManager().SubjectAusbildung(), ausbildungOID, ChangeKind::Deleted);
    }
    if (!ohneDaten.isEmpty())
        RefreshLookup(lkpAusbildung);
    vlvList->RemoveObject(fahrschueler);
    // Null for a booked account as well, which therefore stays in the cache just as it stays
    // stored.
    if (konto) {
        konten->Remove(konto);
        kontenChanged(ChangeKind::General);
    }
    notify(ObserverManager().SubjectFahrschueler(), oid, ChangeKind::Deleted);
    RefreshLookup(lkpFahrschueler);
    // Letters are rebuilt before the focus moves, so that the first row is one of the new view.
    LetterFilter()->Reload();
    ViewManager().FocusFirstNode(vlvList);
    RequestActionUpdate();
}

void TfrmFahrschuelerList::printList()
{
    // the rows as stored, under the letter chosen
    PrintShownRows(vlvList, 11100, [this] { LetterFilter()->RefreshView(0, false); });
}
