/*
 * Shows the theory lessons of the current training and lets the user add, edit, delete and print
 * them. ReadLists loads the cached instructors and topics and the training's lessons, and
 * DetailList names the list to show. New lessons go through InsertEntry, edits through a clone
 * that saveEdited copies into the stored lesson, and both paths run refuseAttended before saving.
 * Lessons refer to topic, instructor and branch by OID, so the columns and the report rows resolve
 * the captions from cached data.
 */
#include "Gui/Uebersicht/fm_UebersichtTheorie.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/frm_UebersichtTheorieunterricht.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOTheorieunterricht.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Widgets/ActionList.h"

#include <QHeaderView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

constexpr int RechtTheorie = 3;
// Multiplied by the configured normal lesson length to preset a new lesson: with 45 minutes,
// InsertItem proposes 90.
constexpr int EinheitenNeuerTheorie = 2;

// Index of the first column added in the constructor; it has to follow if a column is put in front
// of the date.
constexpr int TheorieSpalteDatum = 0;

/// Takes edited into the stored lesson and saves it; a failed save raises and leaves the
/// lesson as it was.
void saveEdited(TTheorieunterricht *lesson, const TTheorieunterricht &edited)
{
    // Assign overwrites the stored lesson before Save can fail, so its values and its object state
    // are kept first. The state is read before SetDirty changes it and is put back separately
    // after the values.
    TTheorieunterricht before;
    before.Assign(*lesson);
    const TPerObjectState state = lesson->ObjectState();
    lesson->Assign(edited);
    lesson->SetDirty(true);
    try {
        lesson->Save();
    } catch (...) {
        lesson->Assign(before);
        lesson->SetObjectState(state);
        throw;
    }
}

/// Refuses a lesson that the training attends already (another entry of its list is the same
/// lesson); the save holds the rule against what other workstations stored.
void refuseAttended(
    const TTheorieunterrichtList &list, const TTheorieunterricht &lesson, const TTheorieunterricht *own)
{
    // The own entry is recognised by address, not by value. A new lesson passes itself as own; an
    // edit compares the clone but passes the stored lesson, which would otherwise count as a
    // duplicate of its own clone.
    for (int i = 0; i < list.Count(); ++i)
        if (const TTheorieunterricht *other = list.Items(i); other != own && other->IsSameAs(&lesson))
            throw Exception(
                u"Die Ausbildung hat an diesem Theorieunterricht (gleiches Thema, gleicher Fahrlehrer, "
                "gleiche Filiale, gleiches Datum und gleiche Dauer) schon teilgenommen. Es wurde nichts "
                "gespeichert."_s,
                u"TTheorieunterricht_Save"_s);
}

// The topic's caption; a curriculum topic that the curriculum options leave out keeps its own.
QString themaCaption(const TTheorieunterricht &t)
{
    // Filled by reference; without a data module it stays empty and the column shows no topic.
    QString caption;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->GetTheoriethemaCaption(t.TheoriethemaOID(), caption);
    return caption;
}

} // namespace

TfmUebersichtTheorie::TfmUebersichtTheorie(QWidget *parent)
    : TfmUebersichtListPage(
        RechtTheorie, [] { return ObserverManager().SubjectTheorieunterricht(); }, parent)
{
    setObjectName(u"fmUebersichtTheorie"_s);
    RefreshWhenHidden = true;
    TtiVTListView *list = ListFrame->vlvList;
    list->AddColumn(u"Datum"_s, u"Datum"_s, 100, lckDate, u"dd.mm.yyyy"_s);
    list->AddColumn(DerivedColumn<TTheorieunterricht>(
        u"Thema"_s, 250, [](const TTheorieunterricht &t) { return themaCaption(t); }));
    list->AddColumn(u"Dauer (min)"_s, u"Dauer"_s, 80);
    list->AddColumn(DerivedColumn<TTheorieunterricht>(u"Fahrlehrer"_s, 173,
        [](const TTheorieunterricht &t) { return CachedCaptionOf<TFahrlehrerList>(t.FahrlehrerOID()); }));
    // rows of equal values in the sort column: newest lesson first
    list->Model()->TieBreak = [](const TPerObjAbs *a, const TPerObjAbs *b) {
        // The operands of the comparison are swapped, b before a, which turns the ascending date
        // order round. An object of another type counts as equal.
        const auto *ta = qobject_cast<const TTheorieunterricht *>(a);
        const auto *tb = qobject_cast<const TTheorieunterricht *>(b);
        return ta && tb ? CompareDateTimeValues(tb->Datum(), ta->Datum()) : 0;
    };
    list->OnItemInsert = [this](TtiVTListView *) { InsertItem(); };
    list->OnItemEdit
        = [this](TtiVTListView *, TPerObjAbs *item) { EditItem(qobject_cast<TTheorieunterricht *>(item)); };
    ListFrame->actPrintPreview->OnExecute = [this] { PrintPreview(); };
    // the list frame's deletion, of a lesson still stored
    ListFrame->actDeleteListItem->OnExecute
        = [this, deleteSelected = ListFrame->actDeleteListItem->OnExecute] {
              if (EntryStillStored(ListFrame->vlvList->FocusedObject()))
                  deleteSelected();
          };
}

void TfmUebersichtTheorie::InitModule()
{
    TfmUebersichtListPage::InitModule();
    SetDefaultSort(TheorieSpalteDatum, Qt::DescendingOrder);
}

TPerObjList *TfmUebersichtTheorie::DetailList(TAusbildung *ausbildung) const
{
    return &ausbildung->Theorieunterricht();
}

void TfmUebersichtTheorie::ReadLists(TAusbildung *ausbildung)
{
    // The instructor and topic columns take their captions from these caches, so they are read
    // before the lessons are shown.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrlehrerList>());
        EnsureRead(dm->Cached<TTheoriethemaList>());
    }
    EnsureRead(&ausbildung->Theorieunterricht());
    // the list frame's standard deletion saves the list it shows
    ListFrame->SetDataObject(&ausbildung->Theorieunterricht());
}

void TfmUebersichtTheorie::InsertItem()
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung)
        return;
    // The lesson is preset completely before it moves into InsertEntry; after the move this
    // pointer is empty and the callbacks work with the t they are given.
    auto lesson = std::make_unique<TTheorieunterricht>();
    lesson->SetAusbildungOID(ausbildung->OIDAsString());
    lesson->SetFahrschuleOID(GetOptions().FahrschuleOID());
    lesson->SetDauer(EinheitenNeuerTheorie * GetOptions().NormalUnterrichtsdauer);
    lesson->SetDatum(Today());
    InsertEntry<TTheorieunterricht>(
        std::move(lesson), ausbildung->Theorieunterricht(),
        [this](TTheorieunterricht *t, std::function<void()> save) {
            return TfrmUebersichtTheorieunterricht::Execute(this, t, false, std::move(save));
        },
        [ausbildung](TTheorieunterricht *t) {
            refuseAttended(ausbildung->Theorieunterricht(), *t, t);
            t->Save();
        });
}

// Edits a clone, so that a cancelled dialog or a refused save leaves the listed lesson untouched.
// In read-only mode the stored lesson itself is shown, without a save callback.
void TfmUebersichtTheorie::EditItem(TTheorieunterricht *lesson)
{
    if (!lesson || !EntryStillStored(lesson))
        return;
    if (ReadOnly()) {
        TfrmUebersichtTheorieunterricht::Execute(this, lesson, true);
        return;
    }
    TTheorieunterricht clone;
    clone.Assign(*lesson);
    bool saved = false;
    // The callback captures locals by reference and saved is read right after the call, so Execute
    // may return only once the dialog can no longer save.
    TfrmUebersichtTheorieunterricht::Execute(this, &clone, false, [&] {
        // Nothing that IsSameAs compares has changed: skip the save, and leave saved false so that
        // the list is not sorted again.
        if (clone.IsSameAs(lesson))
            return;
        if (const TAusbildung *ausbildung = Ausbildung())
            refuseAttended(ausbildung->Theorieunterricht(), clone, lesson);
        saveEdited(lesson, clone);
        saved = true;
    });
    if (saved) {
        // A changed date or topic can move the row, so the list is sorted first and the focus then
        // set back on the lesson.
        ListFrame->vlvList->Resort();
        ListFrame->vlvList->SetFocusedObject(lesson);
    }
}

void TfmUebersichtTheorie::PrintPreview()
{
    // Builds a separate report object per lesson, with OIDs already turned into captions; an entry
    // of another type yields null.
    PrintRows(16202, [](const TPerObjAbs *obj) -> TPerObjAbs * {
        const auto *t = qobject_cast<const TTheorieunterricht *>(obj);
        if (!t)
            return nullptr;
        auto *r = new TRDOTheorieunterricht;
        r->SetTheoriethema(themaCaption(*t));
        r->SetFahrlehrer(CachedCaptionOf<TFahrlehrerList>(t->FahrlehrerOID()));
        r->SetFahrschule(CachedCaptionOf<TFahrschuleList>(t->FahrschuleOID()));
        r->SetDatum(t->Datum());
        r->SetDauer(t->Dauer());
        return r;
    });
}
