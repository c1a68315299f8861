/*
 * Shows one instructor's week in a grid with a column per day and lets the user change week and
 * instructor. FData holds the branch, the instructor and the Monday shown; both change handlers
 * first ask about unsaved entries, then update FData and reload. The day map filled by
 * BuildWeekPositions links dates and columns in both directions, so it has to match the new week
 * before the plan is loaded. SetDataObject only prepares this state under an update lock; the grid
 * is first built and filled in showEvent.
 */
#include "Gui/Planung/frm_WPlanFahrlehrer.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"
#include "Gui/Planung/frm_WPlanFahrlehrerQuickInsert.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Platform/Planner/Planner.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Monday to Saturday. Sunday belongs to the calendar week but has no column.
constexpr int WeekDays = 6;

} // namespace

TWPlanFahrlehrerData::TWPlanFahrlehrerData(QObject *owner)
    : TPerObjAbs(owner)
    , FFahrschuleOID(GetOptions().FahrschuleOID())
{
}

TfrmWPlanFahrlehrer::TfrmWPlanFahrlehrer(QWidget *owner)
    : TfrmCustomPlanung(std::make_unique<TWPlanFahrlehrerManager>(), owner)
    , PopupEdit(new TcxButtonEdit(this))
    , pnlCalendar(new QFrame(this, Qt::Popup))
    , DCCalendar(NewGermanCalendar(pnlCalendar))
    , lcbFahrlehrer(NewPicker(u"lcbFahrlehrer"_s, this))
    , FData(std::make_unique<TWPlanFahrlehrerData>())
{
    setWindowTitle(u"Wochenplanung"_s);
    PopupEdit->setObjectName(u"PopupEdit"_s);
    PopupEdit->AddButton(u"..."_s);
    // The week is chosen in the calendar only; the editor keeps its button enabled.
    if (auto *line = qobject_cast<QLineEdit *>(PopupEdit->InnerControl()))
        line->setReadOnly(true);
    pnlCalendar->setObjectName(u"pnlCalendar"_s);
    pnlCalendar->setFrameShape(QFrame::StyledPanel);
    DCCalendar->setObjectName(u"DCCalendar"_s);
    auto *calendarLayout = new QVBoxLayout(pnlCalendar);
    calendarLayout->setContentsMargins(1, 1, 1, 1);
    calendarLayout->addWidget(DCCalendar);
    PopupEdit->OnButtonClick = [this](int) {
        // Set afresh at each opening, so a day left over from an earlier visit that changed
        // nothing does not appear as the current week.
        DCCalendar->setSelectedDate(ToQDate(FData->StartDatum()));
        pnlCalendar->move(PopupEdit->mapToGlobal(QPoint(0, PopupEdit->height())));
        pnlCalendar->show();
        DCCalendar->setFocus();
    };
    // A click or Enter takes the week; Escape closes the popup and keeps the week shown.
    connect(DCCalendar, &QCalendarWidget::clicked, this, Guarded([this] {
        pnlCalendar->hide();
        SelectWeek(DCCalendar->selectedDate());
    }));
    connect(DCCalendar, &QCalendarWidget::activated, this, Guarded([this] {
        pnlCalendar->hide();
        SelectWeek(DCCalendar->selectedDate());
    }));

    BuildPropertiesPane([this](ILayoutBuilder &b) {
        b.AddItem(PopupEdit, u"K.-Woche:"_s).ControlWidth(230);
        b.AddItem(lcbFahrlehrer, u"Fahrlehrer:"_s).ControlWidth(230);
    });
    connect(lcbFahrlehrer, &TcxCustomEdit::EditValueChanged, this, Guarded([this] { fahrlehrerChanged(); }));
    // Room for the six days beside the pane, as far as the screen allows.
    resize(ClientSizeOnScreen(this, QSize(1200, 680)));
}

TfrmWPlanFahrlehrer::~TfrmWPlanFahrlehrer() = default;

void TfrmWPlanFahrlehrer::FormCreate()
{
    StorePlacementIn(u"WochenplanFahrlehrer"_s);
}

TWPlanFahrlehrerManager *TfrmWPlanFahrlehrer::PlanManager() const
{
    // The cast holds because the constructor hands the base class a manager of exactly this type.
    return static_cast<TWPlanFahrlehrerManager *>(Manager());
}

void TfrmWPlanFahrlehrer::SetDataObject(QObject *value)
{
    TfrmCustomPlanung::SetDataObject(value);
    // Under the lock the two change handlers only store their values and set the texts; they
    // neither ask about unsaved entries nor load a plan.
    BeginUpdate();
    FillPresetPickers();
    FillFahrlehrerPicker(lcbFahrlehrer, true);
    lcbFahrlehrer->SetItemIndex(lcbFahrlehrer->ItemCount() > 0 ? 0 : -1);
    SelectPickerValue(lcbFahrschule, FData->FahrschuleOID());
    // Read back from the picker, so that FData holds the branch really selected even if the
    // preferred one could not be picked.
    FData->SetFahrschuleOID(PickedKey(lcbFahrschule));
    fahrlehrerChanged();
    SelectWeek(ToQDate(Today()));
    EndUpdate();
}

void TfrmWPlanFahrlehrer::SelectWeek(const QDate &day)
{
    // Goes back to the Monday of the week: Wednesday is day 3, so 1 - 3 = -2 days; Sunday is day
    // 7, so -6 days; a Monday stays.
    if (!day.isValid())
        return;
    // The calendar week of the day, Monday to Sunday; the plan shows Monday to Saturday.
    startDatumChanged(FromQDate(day.addDays(1 - day.dayOfWeek())));
}

void TfrmWPlanFahrlehrer::startDatumChanged(TDateTime startDatum)
{
    // A start date of 0 means that no week has been chosen yet. Another day of the week already
    // shown changes nothing, so nothing is asked or reloaded.
    if (FData->StartDatum() != 0 && IsSameCalendarDay(startDatum, FData->StartDatum()))
        return;
    if (!IsUpdating() && !AskSaveItems())
        return; // the unsaved entries stay in their week
    FData->SetStartDatum(startDatum);
    showWeekText();
    // Monday + 3 is Thursday, the middle of the week; its sunrise and sunset stand for all six
    // days.
    ShowSunRiseSet(startDatum + 3);
    MarkActiveRange(startDatum + 3);
    if (IsUpdating())
        return;
    // The map must be rebuilt before the reload, since PositionOf places the entries by it; with
    // the old map the new week's entries would find no column.
    BuildWeekPositions();
    ReloadPlan();
}

void TfrmWPlanFahrlehrer::showWeekText()
{
    const QDate monday = ToQDate(FData->StartDatum());
    // The end shown is the Saturday: from a Monday the 3rd it is 3 + 6 - 1, the 8th.
    PopupEdit->SetEditValue(u"(KW %1)  %2 - %3"_s.arg(QString::number(monday.weekNumber()),
        FormatDateTime(u"dd.mm"_s, FData->StartDatum()),
        FormatDateTime(u"dd.mm.yyyy"_s, FData->StartDatum() + WeekDays - 1)));
}

void TfrmWPlanFahrlehrer::BuildWeekPositions()
{
    TDatumMap &map = PlanManager()->DatumMap();
    map.Clear();
    // The leading empty caption shifts the days by one, so position 0 has caption 1.
    QStringList captions { QString() };
    for (int i = 0; i < WeekDays; ++i) {
        TDatumMapItem *item = map.Add();
        item->Datum = FData->StartDatum() + i;
        item->Position = i;
        // Turns Qt's day numbers, Monday 1 to Sunday 7, into those starting with Sunday as 1:
        // Monday becomes 2, Saturday 7.
        captions << u"%1 %2"_s.arg(
            ShortDayName(ToQDate(item->Datum).dayOfWeek() % 7 + 1), DateToStr(item->Datum));
    }
    Planner->BeginUpdate();
    Planner->SetPositions(WeekDays);
    Planner->SetHeaderCaptions(captions);
    Planner->EndUpdate();
}

void TfrmWPlanFahrlehrer::showEvent(QShowEvent *event)
{
    TfrmCustomPlanung::showEvent(event);
    // Only the first showing scrolls and loads; a later one keeps the scroll position and the
    // entries.
    if (FShown)
        return;
    FShown = true;
    const TPlanungSettings &planung = *GetOptions().Planung();
    // Scrolls to Thursday's sunrise or to the configured start minute, whichever way the active
    // range is marked. The week must be set by then.
    Planner->SetTopRow(planung.MarkierungAktivSRSS()
            ? RowOfTime(TCustomPlannerManager::GetSunRise(FData->StartDatum() + 3))
            : Planner->Layout().RowOfMinute(planung.MarkierungAktivBeginn()));
    BuildWeekPositions();
    RunGuarded([this] { ShowPlan(); });
    if (!ReadOnly())
        HighlightFahrzeug(PresetFahrzeugOID());
}

void TfrmWPlanFahrlehrer::LoadPlan()
{
    Manager()->SetFahrschuleOID(FData->FahrschuleOID());
    Planner->ClearItems();
    TPlanungItemList *list = Manager()->PlanungItems();
    const TDateTime von = DateOf(FData->StartDatum());
    // The instructor is not part of this test: the list is kept for branch and week, and
    // PositionOf picks out the instructor's entries. Changing the instructor therefore shows the
    // same list anew without a read.
    if (list->ObjectState() == posEmpty || list->FahrschuleOID != FData->FahrschuleOID()
        || !IsSameCalendarDay(list->DatumVon, von)) {
        list->Clear();
        list->SetObjectState(posEmpty);
        list->FahrschuleOID = FData->FahrschuleOID();
        list->DatumVon = von;
        list->DatumBis = von + 6;
        // Without a branch nothing is read; the empty list is marked clean, so it counts as loaded
        // the next time.
        if (!FData->FahrschuleOID().isEmpty())
            TdmDataBase::Instance()->ExecuteVisitor(u"WPlanFahrlehrer_ReadList"_s, list);
        else
            list->SetObjectState(posClean);
    }
    ShowPlanItems();
}

void TfrmWPlanFahrlehrer::fahrlehrerChanged()
{
    const QString oid = PickedKey(lcbFahrlehrer);
    // Also ends a change signal raised by putting the picker back below. An empty OID goes on, so
    // the header is set even when no instructor is picked.
    if (oid == FData->FahrlehrerOID() && !FData->FahrlehrerOID().isEmpty())
        return;
    if (!IsUpdating() && !AskSaveItems()) {
        // the unsaved entries stay with their instructor
        SelectPickerValue(lcbFahrlehrer, FData->FahrlehrerOID());
        return;
    }
    FData->SetFahrlehrerOID(oid);
    lblHeaderText->setText(u"Wochenplan für %1"_s.arg(lcbFahrlehrer->Text()));
    if (IsUpdating())
        return;
    ReloadPlan();
}

QString TfrmWPlanFahrlehrer::PositionFahrlehrerOID(int position) const
{
    // Every column belongs to the one instructor shown; positions outside the six days give an
    // empty OID.
    return position >= 0 && position < WeekDays ? FData->FahrlehrerOID() : QString();
}

bool TfrmWPlanFahrlehrer::PositionDatum(int position, TDateTime &datum) const
{
    const TDatumMapItem *item = PlanManager()->DatumMap().FindByPosition(position);
    datum = item ? item->Datum : 0;
    return item != nullptr;
}

int TfrmWPlanFahrlehrer::PositionOf(const TCustomPlanungItem *item) const
{
    // Without the first test, entries that have no instructor would match an empty selection. An
    // entry on a day outside the map, such as the Sunday, also gets -1.
    if (FData->FahrlehrerOID().isEmpty() || item->FahrlehrerOID() != FData->FahrlehrerOID())
        return -1;
    const TDatumMapItem *mapItem = PlanManager()->DatumMap().FindByDatum(item->Datum());
    return mapItem ? mapItem->Position : -1;
}

bool TfrmWPlanFahrlehrer::ExecuteQuickInsert(TPlanungFahrstundeItem *item)
{
    return TfrmCustomDialog::ExecuteOwned<TfrmWPlanFahrlehrerQuickInsert>(this, item, false);
}

void TfrmWPlanFahrlehrer::ExecutePrintDialog()
{
    TfrmCustomDialog::ExecuteOwned<TfrmWPlanFahrlehrerauswahl>(this, Manager(), false);
}
