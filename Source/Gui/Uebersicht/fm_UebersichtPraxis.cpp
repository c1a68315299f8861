/*
 * Builds the page of practical lessons on the shared list page: its columns, row colours, and the
 * actions to insert, edit, delete, split and print. The constructor wires the list frame's actions
 * to the methods, and these hand a dialog callback and a save callback to the base templates,
 * which decide when each runs. Saving goes through the training, which stores a lesson together
 * with its cost item. Splitting does not use those templates, so it refreshes the list itself.
 * Inserting and splitting also notify the cost item subject. Column texts come from cached lists,
 * which ReadLists has to fill first.
 */
#include "Gui/Uebersicht/fm_UebersichtPraxis.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOFahrschuelerPraxis.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Goes to the base constructor as the user's right that governs whether this page is read-only.
constexpr int RechtPraxis = 2;

// The order must match the AddColumn calls in the constructor, because the values serve as column
// indexes: colDatum is 1 only while the blank column is added first.
enum TSpalte { colStatus, colDatum, colKlasse, colStart, colDauer, colArt, colFahrzeug, colFahrlehrer };

const TPraxisfahrstunde *lessonOf(const TPerObjAbs *obj)
{
    return qobject_cast<const TPraxisfahrstunde *>(obj);
}

// Turns a stored key into its display name. The result stays empty when there is no data module.
QString fahrtartName(const QString &key)
{
    QString name;
    if (const TdmDataBase *dm = TdmDataBase::Instance())
        dm->GetPraxisFahrtartName(key, name);
    return name;
}

} // namespace

TfmUebersichtPraxis::TfmUebersichtPraxis(QWidget *parent)
    : TfmUebersichtPostenPage(
        RechtPraxis, [] { return ObserverManager().SubjectPraxisfahrstunde(); }, parent)
    , actSplitFahrstunde(ListFrame->ActionList->AddNamed(
          u"actSplitFahrstunde"_s, u"Auf&teilen"_s, u"Fahrstunde aufteilen"_s, -1, u"UebersichtPraxis"_s))
{
    setObjectName(u"fmUebersichtPraxis"_s);
    actSplitFahrstunde->setIcon(ThemeIcon(u"edit-cut"_s, QStyle::SP_FileDialogDetailedView, this));
    ListFrame->tbToolbar->addSeparator();
    ListFrame->tbToolbar->addAction(actSplitFahrstunde);

    TtiVTListView *list = ListFrame->vlvList;
    // Blank column at index 0 (colStatus); without it the columns after it would move and the
    // default sort would hit the wrong one.
    list->AddColumn(
        DerivedColumn<TPraxisfahrstunde>({}, 24, [](const TPraxisfahrstunde &) { return QString(); }));
    list->AddColumn(u"Datum"_s, u"Datum"_s, 100, lckDate, u"dd.mm.yyyy"_s);
    list->AddColumn(DerivedColumn<TPraxisfahrstunde>(u"Klasse"_s, 60, [](const TPraxisfahrstunde &l) {
        return KlassenManager().GetKlasseName(static_cast<TFSKlasse>(l.Klasse()));
    }));
    // A start of 0 means that no time was entered, so the cell stays empty instead of showing
    // 00:00. SplitFahrstunde tests for the same value.
    list->AddColumn(DerivedColumn<TPraxisfahrstunde>(u"Start"_s, 60, [](const TPraxisfahrstunde &l) {
        return l.Start() == 0 ? QString() : FormatDateTime(u"hh:nn"_s, l.Start());
    }));
    list->AddColumn(DerivedColumn<TPraxisfahrstunde>(
        u"Dauer (Std.)"_s, 90, [](const TPraxisfahrstunde &l) { return FormatPraxisStunden(l.Dauer()); }));
    list->AddColumn(DerivedColumn<TPraxisfahrstunde>(
        u"Art"_s, 100, [](const TPraxisfahrstunde &l) { return fahrtartName(l.Fahrtart()); }));
    // The lesson holds only the vehicle's OID. The caption comes from the cached list, so the cell
    // is empty until ReadLists has read that list or when the OID is not in it.
    list->AddColumn(DerivedColumn<TPraxisfahrstunde>(u"Fahrzeug"_s, 140,
        [](const TPraxisfahrstunde &l) { return CachedCaptionOf<TFahrzeugList>(l.FahrzeugOID()); }));
    list->AddColumn(DerivedColumn<TPraxisfahrstunde>(u"Fahrlehrer"_s, 105,
        [](const TPraxisfahrstunde &l) { return CachedCaptionOf<TFahrlehrerList>(l.FahrlehrerOID()); }));

    // lessons that tie in the sort column follow their day and start, in both directions
    list->Model()->TieBreak = [](const TPerObjAbs *a, const TPerObjAbs *b) {
        const TPraxisfahrstunde *la = lessonOf(a);
        const TPraxisfahrstunde *lb = lessonOf(b);
        // A row that is not a lesson ties with every other row.
        if (!la || !lb)
            return 0;
        // Dates are cut to whole days before they are compared, so a time of day inside the date
        // cannot outvote the start time: 45000.75 and 45000.25 both become 45000, and the start
        // then decides.
        const int tag = CompareDateTimeValues(std::trunc(la->Datum()), std::trunc(lb->Datum()));
        return tag != 0 ? tag : CompareDateTimeValues(la->Start(), lb->Start());
    };

    list->OnItemInsert = [this](TtiVTListView *) { InsertItem(); };
    // The cast yields null for a row that is not a lesson; EditEntry then returns without opening
    // a dialog.
    list->OnItemEdit
        = [this](TtiVTListView *, TPerObjAbs *item) { EditItem(qobject_cast<TPraxisfahrstunde *>(item)); };
    ListFrame->actDeleteListItem->OnExecute
        = [this] { DeleteItem(qobject_cast<TPraxisfahrstunde *>(ListFrame->vlvList->FocusedObject())); };
    actSplitFahrstunde->OnExecute = [this] { SplitFahrstunde(); };
    ListFrame->actPrintPreview->OnExecute = [this] { PrintPreview(); };
}

void TfmUebersichtPraxis::InitModule()
{
    TfmUebersichtPostenPage::InitModule();
    SetDefaultSort(colDatum, Qt::AscendingOrder);
    // Picks the row's background from its lesson type. The settings are read on each call, so a
    // changed colour applies at the next paint. An invalid QColor is returned when bands are off,
    // the row is no lesson or its type is empty; a type other than the four keys gets white.
    ListFrame->vlvList->OnBeforeItemErase = [](TtiVTListView *, int, const TPerObjAbs *obj) {
        const TAusbildungPraxisFarbenSettings &farben = *GetOptions().Ausbildung()->PraxisFarben();
        const TPraxisfahrstunde *lesson = lessonOf(obj);
        if (!farben.BandFarbe() || !lesson || lesson->Fahrtart().isEmpty())
            return QColor();
        const QString art = lesson->Fahrtart();
        if (art == u"F"_s)
            return ColorToQColor(farben.BandUebungsfahrt());
        if (art == u"U"_s)
            return ColorToQColor(farben.BandUeberlandfahrt());
        if (art == u"A"_s)
            return ColorToQColor(farben.BandAutobahnfahrt());
        if (art == u"N"_s)
            return ColorToQColor(farben.BandNachtfahrt());
        return QColor(Qt::white);
    };
}

TPerObjList *TfmUebersichtPraxis::DetailList(TAusbildung *ausbildung) const
{
    return &ausbildung->Praxisfahrstunden();
}

// Instructors and vehicles are read as well as the lessons, because the columns and the printed
// rows look up their captions in these cached lists.
void TfmUebersichtPraxis::ReadLists(TAusbildung *ausbildung)
{
    TfmUebersichtPostenPage::ReadLists(ausbildung);
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        EnsureRead(dm->Cached<TFahrlehrerList>());
        EnsureRead(dm->Cached<TFahrzeugList>());
    }
    EnsureRead(&ausbildung->Praxisfahrstunden());
}

void TfmUebersichtPraxis::UpdateEntryActions()
{
    TfmUebersichtPostenPage::UpdateEntryActions();
    // Stricter than editing: a lesson on a printed invoice can still be edited after a question,
    // but it cannot be split.
    actSplitFahrstunde->setVisible(!ReadOnly() && EntryEditable() && EntryUnprinted());
    actSplitFahrstunde->setEnabled(ListFrame->vlvList->SelectedCount() > 0);
}

// Prepares a new lesson with defaults and passes its ownership to InsertEntry. The save callback
// runs while the dialog is still open, so a failed save leaves the user's input on screen.
void TfmUebersichtPraxis::InsertItem()
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung)
        return;
    auto lesson = std::make_unique<TPraxisfahrstunde>();
    lesson->SetAusbildungOID(ausbildung->OIDAsString());
    lesson->SetFahrtart(u"F"_s);
    // Twice the configured normal length: a setting of 45 proposes 90.
    lesson->SetDauer(2 * GetOptions().NormalFahrstundendauer);
    // True only after a successful save, so a cancelled dialog sends no notification. The cost
    // items are announced because saving the lesson also created one.
    if (InsertEntry<TPraxisfahrstunde>(
            std::move(lesson), ausbildung->Praxisfahrstunden(),
            [this](TPraxisfahrstunde *l, std::function<void()> save) {
                return TfrmUebersichtFahrstunde::Execute(this, l, false, std::move(save));
            },
            [ausbildung](TPraxisfahrstunde *l) { ausbildung->SaveNewFahrstundeWithPosten(l); }))
        ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
}

void TfmUebersichtPraxis::EditItem(TPraxisfahrstunde *lesson)
{
    TAusbildung *ausbildung = Ausbildung();
    if (!ausbildung)
        return;
    EditEntry<TPraxisfahrstunde>(
        lesson,
        [this](TPraxisfahrstunde *l, bool readOnly, std::function<void()> save) {
            return TfrmUebersichtFahrstunde::Execute(this, l, readOnly, std::move(save));
        },
        [](const TPraxisfahrstunde &before, const TPraxisfahrstunde &edited) {
            // Tells whether the change reaches the invoice: type, class, date or duration.
            // Changing 90 minutes to 135 gives true and leads to the second question on a printed
            // invoice; changing only the start, vehicle or instructor gives false and is saved
            // without it.
            return edited.Fahrtart().compare(before.Fahrtart(), Qt::CaseInsensitive) != 0
                || edited.Klasse() != before.Klasse() || edited.Datum() != before.Datum()
                || edited.Dauer() != before.Dauer();
        },
        [ausbildung](TPraxisfahrstunde *l, const TPraxisfahrstunde &edited) {
            ausbildung->SaveFahrstundeWithPosten(l, edited);
        });
}

void TfmUebersichtPraxis::DeleteItem(TPraxisfahrstunde *lesson)
{
    TAusbildung *ausbildung = Ausbildung();
    // The callback runs only once DeleteEntry has had its questions answered; it removes the
    // lesson and its cost item together.
    DeleteEntry(lesson, [ausbildung, lesson] { ausbildung->DeleteFahrstundeWithPosten(lesson); });
}

// Divides the focused lesson into the parts set up in the dialog. The dialog only collects start,
// duration and type for each part; nothing is stored before SaveFahrstundeSplit.
void TfmUebersichtPraxis::SplitFahrstunde()
{
    TAusbildung *ausbildung = Ausbildung();
    auto *lesson = qobject_cast<TPraxisfahrstunde *>(ListFrame->vlvList->FocusedObject());
    if (!ausbildung || !lesson)
        return;
    // Each part has its own start and duration, which cannot be derived from a lesson lacking
    // either value.
    if (lesson->Start() == 0 || lesson->Dauer() <= 0) {
        ShowMessageDlg(
            u"Eine Fahrstunde ohne Startzeit oder Dauer kann nicht aufgeteilt werden."_s, mtError, mbOK);
        return;
    }
    std::unique_ptr<TfrmUebersichtSplitPraxisfahrstunde> dialog(
        TfrmCustomDialog::Create<TfrmUebersichtSplitPraxisfahrstunde>(this));
    dialog->SetDataObject(lesson);
    dialog->SetReadOnly(ReadOnly());
    if (ShowModal(*dialog) != mrOk)
        return;
    // The reference points into the dialog, which the unique_ptr keeps alive to the end of the
    // method; the rows are copied into plain parts for the save.
    const TSplitManager &manager = dialog->SplitManager();
    QList<TAusbildung::TFahrstundenTeil> teile;
    for (int i = 0; i < manager.Count(); ++i)
        teile << TAusbildung::TFahrstundenTeil { manager.Rows(i).Start, manager.Rows(i).Dauer,
            manager.Rows(i).Fahrtart };
    // Detects an amount changed by hand by computing the cost item afresh from the unsplit lesson:
    // 50.00 stored against 45.00 computed brings the warning. It has to happen before the save,
    // since the split recalculates the amounts. The message only informs; the split goes ahead
    // after it. No cost item, or none computed, means no message.
    if (const TKostenposten *posten = ausbildung->FindKostenpostenByQuellLink(lesson->OIDAsString())) {
        const auto computed = ausbildung->CreateFahrstundePosten(lesson);
        if (computed && computed->Betrag() != posten->Betrag())
            ShowMessageDlg(u"Der Betrag des zugehörigen Kostenpostens wurde von Hand geändert.\r\n"
                           u"Bei Aufteilung der Fahrstunde werden alle Beträge neue berechnet.\r\n"
                           u"Bitte überprüfen Sie die neuen Einträge in der Kostenübersicht."_s,
                mtWarning, mbOK);
    }
    ausbildung->SaveFahrstundeSplit(lesson, teile);
    // InsertEntry and EditEntry do this for their entries; here the list, the sort order, the
    // focus and, further down, the entry count are brought up to date by hand.
    ListFrame->vlvList->Refresh();
    ListFrame->vlvList->Resort();
    ListFrame->vlvList->SetFocusedObject(lesson);
    ObserverManager().SubjectKostenposten()->NotifyChange(ChangeKind::Added);
    UpdateInfoText();
}

// Supplies the function that turns one lesson into one report row; PrintRows handles the reading,
// the order and the preview. A row that is no lesson gives null.
void TfmUebersichtPraxis::PrintPreview()
{
    PrintRows(16200, [](const TPerObjAbs *obj) -> TPerObjAbs * {
        const TPraxisfahrstunde *lesson = lessonOf(obj);
        if (!lesson)
            return nullptr;
        auto *r = new TRDOFahrschuelerPraxis;
        r->SetDatum(lesson->Datum());
        r->SetStart(lesson->Start());
        r->SetDauer(FormatPraxisStunden(lesson->Dauer()));
        r->SetFahrlehrer(CachedCaptionOf<TFahrlehrerList>(lesson->FahrlehrerOID()));
        r->SetFahrzeug(CachedCaptionOf<TFahrzeugList>(lesson->FahrzeugOID()));
        // The type is passed as its key, while vehicle, instructor and class are passed as
        // finished texts.
        r->SetFahrtartKey(lesson->Fahrtart());
        r->SetKlasse(KlassenManager().GetKlasseName(static_cast<TFSKlasse>(lesson->Klasse())));
        return r;
    });
}
