/*
 * Lets the user tick instructors and previews a report of their planned entries. The base class
 * fills the list, gathers the rows and runs the preview. The day and week dialogs supply what
 * differs: the chosen instructors, the order of the rows and the date variables. Preview builds
 * the rows, prepares the report with them, sets its variables and then shows it. The entries are
 * read again for each preview, with the branch and days taken from the plan's manager.
 */
#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOPlanungItem.h"
#include "Models/u_TPlanFahrlehrerManager.h"
#include "Models/u_WPlanFahrlehrerManager.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QApplication>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The cast is unchecked, so only report rows may be passed; RowLess gets just those from
// BuildReportRows.
const TRDOPlanungItem &row(const QObject *obj)
{
    return *static_cast<const TRDOPlanungItem *>(obj);
}

// Restores the cursor also when the preview fails.
struct TWaitCursor
{
    // Qt stacks override cursors, so each one set needs exactly one restore. The destructor does
    // that on every way out of Preview.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmCustomPlanFahrlehrerauswahl::TfrmCustomPlanFahrlehrerauswahl(int reportID, QWidget *owner)
    : TfrmCustomSimpleListDialog(owner)
    , FReportID(reportID)
{
    vlvList->AddColumn(u"Name"_s, u"Caption"_s, 220);
    vlvList->SetAutoSizeColumn(0);
    btnPreview = AddStripButton(u"btnPreview"_s, u"&Vorschau..."_s, Guarded([this] { Preview(); }), true);
    MakeCloseButton(btnCancel);
    TAction *preview = ActionList->AddNamed(u"actPreview"_s, u"&Vorschau..."_s, {}, -1);
    // A preview needs at least one row and one tick.
    preview->OnUpdate = [this] { btnPreview->setEnabled(vlvList->RowCount() > 0 && HasCheckedItems()); };
    // A tick reaches the dialog as dataChanged of the model. Without this connection the tick
    // itself would not ask for an update of the preview button.
    connect(vlvList->Model(), &QAbstractItemModel::dataChanged, ActionList, &TActionList::ScheduleUpdate);
    resize(300, 400);
}

void TfrmCustomPlanFahrlehrerauswahl::FormCreate()
{
    // The day and week dialogs share this name and so one stored placement.
    StorePlacementIn(u"Fahrlehrerauswahl"_s);
    // Only the height may change.
    setMinimumWidth(300);
    setMaximumWidth(300);
}

TCustomPlannerManager *TfrmCustomPlanFahrlehrerauswahl::Manager() const
{
    // BuildReportRows and Preview need a planner manager as data object, since they take the
    // branch and days from it.
    return qobject_cast<TCustomPlannerManager *>(DataObject());
}

void TfrmCustomPlanFahrlehrerauswahl::SetDataObject(QObject *value)
{
    TfrmCustomSimpleListDialog::SetDataObject(value);
    TdmDataBase *dm = TdmDataBase::Instance();
    EnsureRead(dm->Cached<TFahrzeugList>());
    EnsureRead(dm->Cached<TFahrschuelerList>());
    EnsureRead(dm->Cached<TFahrlehrerList>());
    // The view gets the cached instructors themselves, so the objects in its rows can be looked up
    // in the day plan's map.
    vlvList->SetData(dm->Cached<TFahrlehrerList>());
    vlvList->Refresh();
}

// Makes one row per entry of a chosen instructor, matched by OID, sorts them and hands them over
// in a list the caller owns.
std::unique_ptr<TPerObjList> TfrmCustomPlanFahrlehrerauswahl::BuildReportRows() const
{
    TdmDataBase *dm = TdmDataBase::Instance();
    // The names as stored now; the instructors keep their objects, and so the choice.
    TfrmCustomDialog::UseCachedLists();
    // The entries as stored now, of the branch and days the plan shows, never the plan's list.
    const TPlanungItemList *shown = Manager()->PlanungItems();
    // A separate list keeps the reread away from the one the plan is showing. State, branch and
    // days have to be set before the visitor reads. Without a branch nothing is read and the
    // result is empty.
    TPlanungItemList items;
    items.SetObjectState(posEmpty);
    items.FahrschuleOID = shown->FahrschuleOID;
    items.DatumVon = shown->DatumVon;
    items.DatumBis = shown->DatumBis;
    if (!items.FahrschuleOID.isEmpty())
        dm->ExecuteVisitor(u"TPlanFahrlehrer_ReadList"_s, &items);
    std::vector<TRDOPlanungItem *> rows;
    // Created before the rows because it is their parent; the vector only borrows the pointers for
    // sorting.
    auto result = std::make_unique<TPerObjList>();
    for (const TFahrlehrer *fahrlehrer : ChosenFahrlehrer()) {
        for (int i = 0; i < items.Count(); ++i) {
            const TCustomPlanungItem *item = items.GetItems(i);
            if (!item || item->FahrlehrerOID() != fahrlehrer->OIDAsString())
                continue;
            auto *r = new TRDOPlanungItem(result.get());
            r->SetFahrlehrer(fahrlehrer->Caption());
            r->SetDatum(item->Datum());
            r->SetZeitVon(item->Start());
            // The end is not stored but worked out, with the duration as first argument: a start
            // at 14:00 and 90 minutes give 15:30.
            r->SetZeitBis(IncTimeMinutes(item->Dauer(), item->Start()));
            r->SetBemerkung(item->Bemerkung());
            r->SetIsFahrstunde(item->IsFahrstunde());
            r->SetIsUnterricht(item->IsUnterricht());
            // Only driving lessons and theory lessons have details of their own. Entries of
            // another kind keep just the common values set above.
            if (const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(item)) {
                QString text;
                dm->GetAusbildungCaption(f->AusbildungOID(), text);
                r->SetFahrstundeFahrschueler(text);
                dm->GetFahrzeugCaption(f->FahrzeugOID(), text);
                r->SetFahrstundeFahrzeug(text);
                dm->GetPraxisFahrtartShortName(f->Fahrtart(), text);
                r->SetFahrstundeFahrtart(text);
                r->SetFahrstundeKlasse(AusbildungKlassen::GetKlasseName(f->Klasse()));
            } else if (const auto *u = qobject_cast<const TPlanungUnterrichtItem *>(item)) {
                QString text;
                dm->GetTheoriethemaCaption(u->TheoriethemaOID(), text);
                r->SetUnterrichtThema(text);
            }
            rows.push_back(r);
        }
    }
    // The descendant's RowLess decides the order. Rows it finds equal stay as gathered: by chosen
    // instructor, then as read.
    std::stable_sort(rows.begin(), rows.end(),
        [this](const TRDOPlanungItem *a, const TRDOPlanungItem *b) { return RowLess(a, b); });
    for (TRDOPlanungItem *r : rows)
        result->Add(r);
    return result;
}

void TfrmCustomPlanFahrlehrerauswahl::Preview()
{
    TWaitCursor wait;
    std::unique_ptr<TPerObjList> rows = BuildReportRows();
    TdmReport *report = TdmReport::Instance();
    // The report gets a plain pointer, so the rows have to live until the preview call below
    // returns. If the report cannot be prepared, nothing is shown.
    if (!report || !report->PrepareReportByRID(FReportID, rows.get()))
        return;
    QString fahrschule;
    TdmDataBase::Instance()->GetFahrschuleCaption(Manager()->FahrschuleOID(), fahrschule);
    report->SetStringVariable(u"Fahrschule"_s, fahrschule);
    SetDateVariables();
    report->ShowPreparedReport(false);
}

// --- day plan ---------------------------------------------------------------------------

TfrmTPlanFahrlehrerauswahl::TfrmTPlanFahrlehrerauswahl(QWidget *owner)
    : TfrmCustomPlanFahrlehrerauswahl(10100, owner)
{
    setWindowTitle(u"Fahrlehrer auswählen"_s);
    // The day plan keeps the choice in the manager's map, not in the dialog. Any change copies the
    // ticks of all rows, whichever row it came from; instructors without a map item are skipped.
    connect(vlvList->Model(), &QAbstractItemModel::dataChanged, this, [this] {
        auto *manager = qobject_cast<TTPlanFahrlehrerManager *>(Manager());
        if (!manager)
            return;
        for (int i = 0; i < vlvList->RowCount(); ++i)
            if (auto *item = manager->FahrlehrerMap().FindByFahrlehrer(
                    qobject_cast<const TFahrlehrer *>(vlvList->ObjectAt(i))))
                item->Drucken = vlvList->IsChecked(vlvList->ObjectAt(i));
    });
}

void TfrmTPlanFahrlehrerauswahl::ListShown()
{
    MarkAll();
}

// Reads the flags from the manager's map, where the constructor's connection puts the ticks, so
// the result follows the map's order. Items without an instructor are left out.
QList<const TFahrlehrer *> TfrmTPlanFahrlehrerauswahl::ChosenFahrlehrer() const
{
    QList<const TFahrlehrer *> chosen;
    if (auto *manager = qobject_cast<TTPlanFahrlehrerManager *>(Manager()))
        for (int i = 0; i < manager->FahrlehrerMap().Count(); ++i)
            if (const TFahrlehrerMapItem *item = manager->FahrlehrerMap().Items(i);
                item->Drucken && item->Fahrlehrer)
                chosen << item->Fahrlehrer;
    return chosen;
}

bool TfrmTPlanFahrlehrerauswahl::RowLess(const QObject *a, const QObject *b) const
{
    // The name decides first, then the start: A at 14:00 comes before B at 08:00. The date is not
    // compared.
    return std::make_tuple(row(a).Fahrlehrer(), row(a).ZeitVon())
        < std::make_tuple(row(b).Fahrlehrer(), row(b).ZeitVon());
}

void TfrmTPlanFahrlehrerauswahl::SetDateVariables() const
{
    // The day plan's report takes a single date, the first day of the shown range.
    TdmReport::Instance()->SetVariable(
        u"Datum"_s, TReportValue::FromDateTime(Manager()->PlanungItems()->DatumVon));
}

// --- week plan --------------------------------------------------------------------------

TfrmWPlanFahrlehrerauswahl::TfrmWPlanFahrlehrerauswahl(QWidget *owner)
    : TfrmCustomPlanFahrlehrerauswahl(10200, owner)
{
    setWindowTitle(u"Fahrlehrerauswahl"_s);
}

void TfrmWPlanFahrlehrerauswahl::SetDataObject(QObject *value)
{
    TfrmCustomPlanFahrlehrerauswahl::SetDataObject(value);
    // Has to follow the inherited call, which fills the list; before that there are no rows to
    // tick.
    MarkAll();
}

QList<const TFahrlehrer *> TfrmWPlanFahrlehrerauswahl::ChosenFahrlehrer() const
{
    QList<const TFahrlehrer *> chosen;
    // Here the ticks are read straight from the view, in its row order.
    for (int i = 0; i < vlvList->RowCount(); ++i)
        if (vlvList->IsChecked(vlvList->ObjectAt(i)))
            chosen << qobject_cast<const TFahrlehrer *>(vlvList->ObjectAt(i));
    // A row that holds no instructor gives null in the cast. BuildReportRows uses each entry
    // unchecked, so nulls must not remain.
    chosen.removeAll(nullptr);
    return chosen;
}

bool TfrmWPlanFahrlehrerauswahl::RowLess(const QObject *a, const QObject *b) const
{
    // The date stands between name and start, so for one instructor Monday 15:00 comes before
    // Tuesday 08:00.
    return std::make_tuple(row(a).Fahrlehrer(), row(a).Datum(), row(a).ZeitVon())
        < std::make_tuple(row(b).Fahrlehrer(), row(b).Datum(), row(b).ZeitVon());
}

void TfrmWPlanFahrlehrerauswahl::SetDateVariables() const
{
    // The same two days limit the entries read in BuildReportRows, so the printed range fits the
    // rows.
    const TPlanungItemList *list = Manager()->PlanungItems();
    TdmReport::Instance()->SetVariable(u"DatumVon"_s, TReportValue::FromDateTime(list->DatumVon));
    TdmReport::Instance()->SetVariable(u"DatumBis"_s, TReportValue::FromDateTime(list->DatumBis));
}
