/*
 * Shows one day with a grid column for each active instructor. The position of a column is the
 * index of its instructor in the manager's map, and the Position methods translate between grid
 * columns, instructors and plan items. FData holds the shown branch and day; LoadPlan takes both
 * from there, so they must be stored before a reload. SetDataObject only prepares pickers, columns
 * and date, and the plan is first loaded by the first showEvent.
 */
#include "Gui/Planung/frm_TPlanFahrlehrer.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"
#include "Gui/Planung/frm_TPlanFahrlehrerQuickInsert.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Platform/Planner/Planner.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QLabel>

using namespace Qt::StringLiterals;

TfrmTPlanFahrlehrer::TfrmTPlanFahrlehrer(QWidget *owner)
    : TfrmCustomPlanung(std::make_unique<TTPlanFahrlehrerManager>(), owner)
    , edtDatum(new TcxDateEdit(this))
    , FData(std::make_unique<TTPlanFahrlehrerData>())
{
    setWindowTitle(u"Tagesplan"_s);
    lblHeaderText->setText(u"Tageplanung für die Fahrlehrer..."_s);
    edtDatum->setObjectName(u"edtDatum"_s);
    BuildPropertiesPane([this](ILayoutBuilder &b) { b.AddItem(edtDatum, u"Datum:"_s).ControlWidth(230); });
    ConnectDateEntered(edtDatum, this, [this] { datumChanged(); });
}

TfrmTPlanFahrlehrer::~TfrmTPlanFahrlehrer() = default;

void TfrmTPlanFahrlehrer::FormCreate()
{
    StorePlacementIn(u"TagesplanFahrlehrer"_s);
}

TTPlanFahrlehrerManager *TfrmTPlanFahrlehrer::PlanManager() const
{
    // The cast holds because the constructor hands a TTPlanFahrlehrerManager to the base class.
    return static_cast<TTPlanFahrlehrerManager *>(Manager());
}

void TfrmTPlanFahrlehrer::SetDataObject(QObject *value)
{
    TfrmCustomPlanung::SetDataObject(value);
    // While updating, datumChanged stores and marks the day but neither asks about unsaved entries
    // nor loads the plan.
    BeginUpdate();
    FillPresetPickers();
    buildPositions();
    // The branch comes from the picker, so the pickers must have been preset before.
    FData->SetFahrschuleOID(PickedKey(lcbFahrschule));
    edtDatum->SetDate(Today());
    datumChanged();
    EndUpdate();
}

void TfrmTPlanFahrlehrer::buildPositions()
{
    TFahrlehrerMap &map = PlanManager()->FahrlehrerMap();
    const TFahrlehrerList *fahrlehrer = TdmDataBase::Instance()->Cached<TFahrlehrerList>();
    for (int i = 0; i < fahrlehrer->Count(); ++i)
        if (TFahrlehrer *f = fahrlehrer->GetItems(i); f && f->Aktiv()) {
            TFahrlehrerMapItem *item = map.Add();
            item->Fahrlehrer = f;
            // Counted after Add, so positions run from 0 without gaps: with three cached
            // instructors, the second inactive, the first gets 0 and the third gets 1.
            item->Position = map.Count() - 1;
        }
    Planner->SetPositions(map.Count());
    showCaptions();
}

void TfrmTPlanFahrlehrer::showCaptions()
{
    const TFahrlehrerMap &map = PlanManager()->FahrlehrerMap();
    QStringList captions;
    for (int i = 0; i < map.Count(); ++i)
        captions << map.Items(i)->Fahrlehrer->Caption();
    // The blank entry moves the names by one, so the caption at index i + 1 belongs to position i;
    // two instructors give three captions. Without instructors the list stays empty.
    if (!captions.isEmpty())
        captions.prepend(QString());
    Planner->SetHeaderCaptions(captions);
}

void TfrmTPlanFahrlehrer::showEvent(QShowEvent *event)
{
    TfrmCustomPlanung::showEvent(event);
    // A widget can be shown repeatedly; scrolling and the first load belong to the first time
    // only, so that a later show keeps the user's place.
    if (FShown)
        return;
    FShown = true;
    const TPlanungSettings &planung = *GetOptions().Planung();
    Planner->BeginUpdate();
    // The grid starts at sunrise of the shown day or at the configured minute, depending on the
    // settings.
    Planner->SetTopRow(planung.MarkierungAktivSRSS()
            ? RowOfTime(TCustomPlannerManager::GetSunRise(FData->Datum()))
            : Planner->Layout().RowOfMinute(planung.MarkierungAktivBeginn()));
    RunGuarded([this] { ShowPlan(); });
    if (!ReadOnly())
        HighlightFahrzeug(PresetFahrzeugOID());
    Planner->EndUpdate();
}

void TfrmTPlanFahrlehrer::LoadPlan()
{
    Manager()->SetFahrschuleOID(FData->FahrschuleOID());
    // The grid is emptied before the plan items it displays are cleared.
    Planner->ClearItems();
    TPlanungItemList *list = Manager()->PlanungItems();
    list->Clear();
    list->SetObjectState(posEmpty);
    list->FahrschuleOID = FData->FahrschuleOID();
    // Both bounds are the same day without its time part, so the range covers just the shown day.
    list->DatumVon = DateOf(FData->Datum());
    list->DatumBis = DateOf(FData->Datum());
    // Without a branch nothing is read, and the plan stays empty.
    if (!FData->FahrschuleOID().isEmpty())
        TdmDataBase::Instance()->ExecuteVisitor(u"TPlanFahrlehrer_ReadList"_s, list);
    showCaptions(); // names changed meanwhile, as the cached instructors hold them now
    ShowPlanItems();
}

void TfrmTPlanFahrlehrer::datumChanged()
{
    const TDateTime datum = DateOf(edtDatum->Date());
    // An empty date or the day already shown changes nothing. The stored day is 0 at first, which
    // lets the first date through.
    if (edtDatum->Date() == NoDate || (FData->Datum() != 0 && IsSameCalendarDay(datum, FData->Datum())))
        return;
    if (!IsUpdating() && !AskSaveItems()) {
        // the unsaved entries stay on their day
        edtDatum->SetDate(FData->Datum());
        return;
    }
    // Stored before ReloadPlan, because LoadPlan reads the day from FData and not from the editor.
    FData->SetDatum(datum);
    ShowSunRiseSet(datum);
    MarkActiveRange(datum);
    if (IsUpdating())
        return;
    ReloadPlan();
}

QString TfrmTPlanFahrlehrer::PositionFahrlehrerOID(int position) const
{
    const TFahrlehrerMapItem *item = PlanManager()->FahrlehrerMap().FindByPosition(position);
    // A position without an instructor gives an empty OID.
    return item && item->Fahrlehrer ? item->Fahrlehrer->OIDAsString() : QString();
}

bool TfrmTPlanFahrlehrer::PositionDatum(int position, TDateTime &datum) const
{
    // All columns share the one day, so datum is set in any case; the result only tells whether
    // the column exists.
    datum = FData->Datum();
    return position >= 0 && position < PlanManager()->FahrlehrerMap().Count();
}

int TfrmTPlanFahrlehrer::PositionOf(const TCustomPlanungItem *item) const
{
    // An item of another day has no column here and gets -1, as does one whose instructor is not
    // in the map, for example an inactive one.
    if (!IsSameCalendarDay(item->Datum(), FData->Datum()))
        return -1;
    const TFahrlehrerMapItem *mapItem
        = PlanManager()->FahrlehrerMap().FindByFahrlehrerOID(item->FahrlehrerOID());
    return mapItem ? mapItem->Position : -1;
}

bool TfrmTPlanFahrlehrer::ExecuteQuickInsert(TPlanungFahrstundeItem *item)
{
    return TfrmCustomDialog::ExecuteOwned<TfrmTPlanFahrlehrerQuickInsert>(this, item, false);
}

void TfrmTPlanFahrlehrer::ExecutePrintDialog()
{
    TfrmCustomDialog::ExecuteOwned<TfrmTPlanFahrlehrerauswahl>(this, Manager(), false);
}
