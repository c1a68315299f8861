/*
 * Runs the common part of the planning windows: it shows the manager's entries as items of a time
 * grid and lets the user add, move, resize, edit, delete and save them. The manager's list holds
 * the entries; grid items only point at them. New entries come from list drags or the quick insert
 * and are tested for conflicts before TakeNewItem adds them; moves and resizes are tested by
 * mayTake and written back by sized. A timer and the window's activation reload the plan when the
 * planning table has changed, but not over unsaved entries.
 */
#include "Gui/Planung/frm_CustomPlanung.h"

#include "Core/u_LetterFilterManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Planung/frm_AttachementEditor.h"
#include "Gui/Planung/frm_PlanEditPlannerItem.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Planner/Planner.h"
#include "Platform/Rtl/Color.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int PositionWidth = 120;
constexpr int MinutesPerDay = 24 * 60;
constexpr int FollowInterval = 10000; // ms between looks at entries saved elsewhere

// These lists are sources for drags and double clicks, not for editing, so both the list and its
// tree are read-only.
TtiVTListView *listView(const QString &name, QWidget *parent)
{
    auto *list = new TtiVTListView(parent);
    list->setObjectName(name);
    list->SetReadOnly(true);
    list->SetTreeReadOnly(true);
    return list;
}

// The branch box's width at least; wider for a longer branch name.
constexpr int FahrschuleBoxWidth = 230;

// A tab sheet whose controls the builder lays out; the layout fills the sheet.
std::unique_ptr<ILayoutBuilder> pageBuilder(QWidget *page)
{
    // The page must have a layout already; only the builder's control is added to it.
    auto b = CreateLayoutControl(page);
    page->layout()->addWidget(b->LayoutControl());
    return b;
}

// The remark wrapped at 40 characters at blanks, tabs, commas, hyphens and full stops.
QString wrapRemark(const QString &text)
{
    constexpr int width = 40;
    QStringList lines;
    QString line;
    // Counts the characters up to and including the last break character, so a comma or hyphen
    // stays on the upper line while a blank is trimmed off. The value -1 means that the line has
    // no break yet.
    int lastBreak = -1;
    for (const QChar c : text) {
        // Carriage returns are dropped and a line feed ends the line, so the pair of both gives
        // one break. Empty lines inside the remark are kept.
        if (c == u'\n' || c == u'\r') {
            if (c == u'\n') {
                lines << line;
                line.clear();
                lastBreak = -1;
            }
            continue;
        }
        line += c;
        if (c == u' ' || c == u'\t' || c == u',' || c == u'-' || c == u'.')
            lastBreak = int(line.size());
        // With a blank as 38th character, the 41st makes the line too long: the first 38 go to the
        // upper line and 3 start the next. The rest holds no break character, hence the reset to
        // -1. A word of 50 letters stays whole, because there is no place to cut before the blank
        // that follows it.
        if (line.size() > width && lastBreak > 0) {
            lines << line.left(lastBreak).trimmed();
            line = line.mid(lastBreak);
            lastBreak = -1;
        }
    }
    // A text that ends with a line feed gets no empty line at its end.
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

/// The change counter of the planning table; -1 when it cannot be read.
qint64 planungVersion()
{
    // A refused read, an empty answer and an exception all end as -1, so the regular look from the
    // timer shows no message when the database cannot be reached.
    THelperTableVersions counter({ u"PLANUNG"_s });
    try {
        return counter.Execute() && !counter.Counts().isEmpty() ? counter.Counts().constFirst() : -1;
    } catch (const Exception &) {
        return -1;
    }
}

} // namespace

// Takes over the manager and makes the window the parent of the widgets, so Qt frees them. The
// pane at the side stays empty until BuildPropertiesPane has run, and the pickers and lists until
// FillPresetPickers has.
TfrmCustomPlanung::TfrmCustomPlanung(std::unique_ptr<TCustomPlannerManager> manager, QWidget *owner)
    : TfrmCustomDialog(owner)
    , lblHeaderText(new QLabel(this))
    , lblSunRiseSet(new QLabel(this))
    , FollowTimer(new QTimer(this))
    , Planner(new TPlanner(this))
    , Splitter(new QSplitter(this))
    , pnlProperties(new QWidget(this))
    , pmPlannerItem(new QMenu(this))
    , lcbFahrschule(NewPicker(u"lcbFahrschule"_s, this))
    , pgcPlanung(new TcxPageControl(this))
    , lcbFahrzeug(NewPicker(u"lcbFahrzeug"_s, this))
    , cbKlasse(NewPicker(u"cbKlasse"_s, this))
    , lcbFahrtart(NewPicker(u"lcbFahrtart"_s, this))
    , vlvAusbildung(listView(u"vlvAusbildung"_s, this))
    , tbLetters(new QToolBar(this))
    , LetterFilter(new TVLVLetterFilterManager(tbLetters, vlvAusbildung, this))
    , chkFilterAusbildungFS(new TcxCheckBox(u"Nur von aktiver Fahrschule"_s, this))
    , vlvTheoriethema(listView(u"vlvTheoriethema"_s, this))
    , FManager(std::move(manager))
{
    lblHeaderText->setObjectName(u"lblHeaderText"_s);
    lblSunRiseSet->setObjectName(u"lblSunRiseSet"_s);
    lblSunRiseSet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblHeaderText->font();
    bold.setBold(true);
    lblHeaderText->setFont(bold);
    Planner->setObjectName(u"Planner"_s);
    Planner->SetPositionWidth(PositionWidth);
    pnlProperties->setObjectName(u"pnlProperties"_s);
    chkFilterAusbildungFS->setObjectName(u"chkFilterAusbildungFS"_s);
    tbLetters->setObjectName(u"tbLetters"_s);
    LetterFilter->RebuildButtons();
    pgcPlanung->setObjectName(u"pgcPlanung"_s);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 4, 6, 4);
    header->addWidget(lblHeaderText, 1);
    header->addWidget(lblSunRiseSet);
    Splitter->setObjectName(u"Splitter"_s);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(Planner);
    Splitter->addWidget(pnlProperties);
    // Additional width goes to the grid; the pane keeps its own.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    auto *client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addLayout(header);
    client->addWidget(Splitter, 1);

    btnDruckauswahl
        = AddStripButton(u"btnDruckauswahl"_s, u"&Druckauswahl..."_s, [this] { druckauswahlClick(); });
    btnDruckauswahl->setFixedWidth(110);
    btnTake = AddStripButton(u"btnTake"_s, u"Ü&bernehmen"_s, [this] { SaveItems(); });
    // The cancel button of the base dialog serves as close button. Its handler is replaced so that
    // closing asks about unsaved entries first.
    btnClose = btnCancel;
    btnClose->setText(u"&Schließen"_s);
    btnClose->OnClick = [this] { closeClick(); };

    pmPlannerItem->setObjectName(u"pmPlannerItem"_s);
    pmEditPlannerItem = pmPlannerItem->addAction(u"&Eintrag bearbeiten..."_s);
    pmEditPlannerItem->setObjectName(u"pmEditPlannerItem"_s);
    pmAddBemerkung = pmPlannerItem->addAction(u"Bemerkung &hinzufügen..."_s);
    pmAddBemerkung->setObjectName(u"pmAddBemerkung"_s);
    pmPlannerItem->addSeparator();
    pmDeletePlannerItem = pmPlannerItem->addAction(u"&Löschen"_s);
    pmDeletePlannerItem->setObjectName(u"pmDeletePlannerItem"_s);
    // The actions ask for the selected item when they are triggered, not now. With nothing
    // selected the handlers get null and do nothing.
    connect(pmEditPlannerItem, &QAction::triggered, this,
        Guarded([this] { EditPlannerItem(Planner->SelectedItem()); }));
    connect(pmAddBemerkung, &QAction::triggered, this,
        Guarded([this] { EditBemerkung(Planner->SelectedItem()); }));
    connect(pmDeletePlannerItem, &QAction::triggered, this,
        Guarded([this] { DeletePlannerItem(Planner->SelectedItem()); }));
    Planner->SetItemPopupMenu(pmPlannerItem);

    // Rows, band and colours from the settings.
    const TPlanungSettings &planung = *GetOptions().Planung();
    const TPlanungFarbenSettings &farben = *planung.Farben();
    // Starts with the hours of the settings; ShowPlanItems widens the range when an entry lies
    // outside them.
    showRows(Einteilung().Beginn, Einteilung().Ende);
    TPlannerBandColors bands;
    bands.Show = farben.BandFarbe();
    bands.Active1 = ColorToQColor(farben.BandFarbeAktiv1());
    bands.Active2 = ColorToQColor(farben.BandFarbeAktiv2());
    bands.NonActive1 = ColorToQColor(farben.BandFarbeNichtAktiv1());
    bands.NonActive2 = ColorToQColor(farben.BandFarbeNichtAktiv2());
    Planner->SetBandColors(bands);

    connectPlanner();
    connectPresets();
    // The timer is only prepared here and starts in showEvent.
    FollowTimer->setInterval(FollowInterval);
    connect(FollowTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { followDatabase(); }); });
    // The destructor must detach the window again, or the subject would keep a pointer to a window
    // that is gone.
    ObserverManager().SubjectAusbildung()->AttachDialog(this);
    resize(1000, 680);
}

TfrmCustomPlanung::~TfrmCustomPlanung()
{
    ObserverManager().SubjectAusbildung()->DetachDialog(this);
    // The grid items point at the manager's entries: the grid goes first.
    Planner->ClearItems();
}

// Puts the selection box on top and the preset tabs below it, where they take the height left.
// addSelection adds the derived window's own fields under the branch and must close each group it
// opens. Call this once, since the pane gets its layout and the lists get their columns here.
void TfrmCustomPlanung::BuildPropertiesPane(const std::function<void(ILayoutBuilder &)> &addSelection)
{
    auto b = CreateLayoutControl(pnlProperties);
    auto *layout = new QVBoxLayout(pnlProperties);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b->LayoutControl(), 0);
    b->BeginFrame();
    b->BeginBox(u"Auswahl"_s);
    b->AddItem(lcbFahrschule, u"Fahrschule:"_s).ControlWidth(FahrschuleBoxWidth);
    addSelection(*b);
    b->EndGroup();
    b->EndGroup();
    b->FinishLayout();
    layout->addWidget(pgcPlanung, 1);

    QWidget *fahrstunde = pgcPlanung->AddTabSheet(u"&Fahrstunde"_s);
    auto fb = pageBuilder(fahrstunde);
    fb->BeginFrame().AlignHorzClient().AlignVertClient(); // the list below takes the height left
    fb->BeginBox(u"Vorbelegung"_s);
    fb->AddItem(lcbFahrzeug, u"Fahrzeug:"_s).ControlWidth(160);
    fb->AddItem(cbKlasse, u"Klasse:"_s).ControlWidth(160);
    fb->AddItem(lcbFahrtart, u"Fahrtart:"_s).ControlWidth(160);
    fb->EndGroup();
    fb->AddItem(tbLetters, {});
    fb->AddItem(vlvAusbildung, {}).AlignVertClient().ControlHeight(200);
    fb->AddItem(chkFilterAusbildungFS, {}).AlignHorz(ahLeft);
    FitCheckBoxWidth(chkFilterAusbildungFS);
    fb->EndGroup();
    fb->FinishLayout();

    QWidget *unterricht = pgcPlanung->AddTabSheet(u"&Unterricht"_s);
    auto ub = pageBuilder(unterricht);
    ub->BeginFrame().AlignHorzClient().AlignVertClient();
    ub->AddItem(vlvTheoriethema, {}).AlignVertClient().ControlHeight(200);
    ub->EndGroup();
    ub->FinishLayout();

    vlvAusbildung->AddColumn(u"Fahrschüler"_s, u"FahrschuelerCaption"_s, 150);
    TListColumn geburt;
    geburt.Caption = u"Geburtsdatum"_s;
    geburt.Width = 110;
    // The date is worked out per row so that it appears in the display format. A row that is no
    // training gives an empty text.
    geburt.Derive = [](const TPerObjAbs *obj) {
        const auto *ausbildung = qobject_cast<const TAusbildung *>(obj);
        return ausbildung ? DateToDisplayStr(ausbildung->FahrschuelerGeburtsdatum()) : QString();
    };
    vlvAusbildung->AddColumn(geburt);
    vlvAusbildung->SetAutoSizeColumn(0);
    vlvTheoriethema->AddColumn(u"Theoriethema"_s, u"Caption"_s, 200);
    vlvTheoriethema->SetAutoSizeColumn(0);
    pnlProperties->setMinimumWidth(350); // a long name beside the birth date
}

// Postcode and town at the end of a branch's name tell branches of one name apart: the box
// shows its longest entry whole, and the pane makes room for it.
void TfrmCustomPlanung::fitFahrschuleWidth()
{
    // The size hint covers the longest entry only under this policy, so it is set before the hint
    // is read. The box must be filled by then.
    QComboBox *combo = lcbFahrschule->Combo();
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int width
        = std::max({ FahrschuleBoxWidth, combo->sizeHint().width(), lcbFahrschule->sizeHint().width() });
    lcbFahrschule->setMinimumWidth(width);
    lcbFahrschule->setMaximumWidth(width);
    // The layout is activated first, so that its least size already counts the new width of the
    // box. The pane's least width can only grow here, so the width set by BuildPropertiesPane
    // remains the lower limit.
    if (QLayout *layout = pnlProperties->layout()) {
        layout->activate();
        pnlProperties->setMinimumWidth(
            std::max(pnlProperties->minimumWidth(), layout->minimumSize().width()));
    }
}

// --- presets ----------------------------------------------------------------------

void TfrmCustomPlanung::connectPresets()
{
    // This handler has no IsUpdating test of its own: fahrschuleChanged must store the branch
    // during an update too.
    connect(lcbFahrschule, &TcxCustomEdit::EditValueChanged, this, Guarded([this] { fahrschuleChanged(); }));
    vlvAusbildung->OnDblClick = [this](TtiVTListView *) { RunGuarded([this] { QuickInsert(); }); };
    startListDrag(vlvAusbildung, QString::fromUtf16(PlanDragAusbildung));
    startListDrag(vlvTheoriethema, QString::fromUtf16(PlanDragTheoriethema));
    connect(lcbFahrzeug, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating())
            return;
        // The chosen class is noted before its box is refilled for the new vehicle, and is
        // selected again afterwards. The update pair keeps these two steps from refreshing the
        // training list; that happens once, at the end.
        const int klasse = PresetKlasse();
        const auto *fahrzeug = TdmDataBase::Instance()->FindFahrzeug(PresetFahrzeugOID());
        BeginUpdate();
        FillKlassenComboBox(cbKlasse, fahrzeug ? fahrzeug->Klassen() : 0);
        SelectPickerValue(cbKlasse, klasse);
        EndUpdate();
        // In read-only mode the presets are hidden, so no vehicle is marked in the plan.
        if (!ReadOnly())
            HighlightFahrzeug(PresetFahrzeugOID());
        RefreshAusbildungList();
    });
    connect(cbKlasse, &TcxCustomEdit::EditValueChanged, this, [this] {
        // A missing class shows in the error colour, because IsAusbildungOffered then offers no
        // training at all. A default palette takes the colour off again. The colour is set during
        // an update too; only the refresh of the list is left out.
        QPalette palette = cbKlasse->Combo()->palette();
        if (PresetKlasse() == 0)
            palette.setColor(QPalette::Button, ColorToQColor(GetOptions().Farben()->Eingabefehler()));
        cbKlasse->Combo()->setPalette(PresetKlasse() == 0 ? palette : QPalette());
        if (!IsUpdating())
            RefreshAusbildungList();
    });
    connect(chkFilterAusbildungFS, &TcxCustomEdit::EditValueChanged, this, [this] {
        if (IsUpdating())
            return;
        // The filter reads this setting and not the check box, so it must be stored before the
        // list is refreshed.
        GetOptions().Planung()->NurAusbildungVonAktiverFS = chkFilterAusbildungFS->Checked();
        RefreshAusbildungList();
    });
}

void TfrmCustomPlanung::FillPresetPickers()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    // The pickers, the lists and the texts of the grid items draw on these cached lists, so they
    // are read before anything is filled.
    for (TCustomDBObjectList *list : { static_cast<TCustomDBObjectList *>(dm->Cached<TFahrschuleList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TFahrschuelerList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TTheoriethemaList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TAusbildungList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TFahrzeugList>()),
             static_cast<TCustomDBObjectList *>(dm->Cached<TFahrlehrerList>()) })
        EnsureRead(list);

    // While the defaults are set, the handlers only store the branch and colour the class box. No
    // plan is loaded and no list filtered until the end.
    BeginUpdate();
    FillFahrschulePicker(lcbFahrschule);
    SelectPickerValue(lcbFahrschule, GetOptions().FahrschuleOID());
    fitFahrschuleWidth();
    FillFahrzeugPicker(lcbFahrzeug, true);
    // The first entry is the default vehicle, and an empty list gives no choice. The classes
    // depend on the vehicle, so it is chosen before their box is filled.
    lcbFahrzeug->SetItemIndex(lcbFahrzeug->ItemCount() > 0 ? 0 : -1);
    const auto *fahrzeug = dm->FindFahrzeug(PresetFahrzeugOID());
    FillKlassenComboBox(cbKlasse, fahrzeug ? fahrzeug->Klassen() : 0);
    SelectPickerValue(cbKlasse, int(AusbildungKlassen::fskB));
    FillFahrtartPicker(lcbFahrtart);
    SelectPickerValue(lcbFahrtart, u"F"_s);
    chkFilterAusbildungFS->SetChecked(GetOptions().Planung()->NurAusbildungVonAktiverFS);
    EndUpdate();

    vlvAusbildung->SetData(dm->Cached<TAusbildungList>());
    // Rows that are not offered have no text: the letter filter leaves them out.
    LetterFilter->OnGetText = [this](const TPerObjAbs *obj, QString &text) {
        const auto *a = qobject_cast<const TAusbildung *>(obj);
        text = a && IsAusbildungOffered(a) ? a->FahrschuelerCaption() : QString();
    };
    vlvAusbildung->Model()->SetSort(0, Qt::AscendingOrder);
    RefreshAusbildungList();
    vlvTheoriethema->SetData(dm->Cached<TTheoriethemaList>());
    vlvTheoriethema->Refresh();
}

void TfrmCustomPlanung::RefreshAusbildungList()
{
    LetterFilter->RefreshList(true);
}

int TfrmCustomPlanung::trainedKlassen(int beantragt) const
{
    // A set applied for holds only its highest classes: a training for BE trains B as well.
    auto known = FTrainedKlassen.constFind(beantragt);
    // The result depends on the set applied for alone, so it is worked out once per set and kept.
    // The filter asks for it row by row at each refresh.
    if (known == FTrainedKlassen.cend())
        known = FTrainedKlassen.insert(beantragt, KlassenManager().KlassenMitEinschluss(beantragt));
    return known.value();
}

// Offers a training that passes the common visibility filter, covers the preset class and, if the
// setting asks for it, belongs to the branch shown. A class number is a bit position: class 3
// tests 1 << 3 = 8, so the set 10 (bits 1 and 3) passes and the set 2 does not. Class 0 means that
// none is chosen.
bool TfrmCustomPlanung::IsAusbildungOffered(const TPerObjAbs *obj) const
{
    const auto *a = qobject_cast<const TAusbildung *>(obj);
    const int klasse = PresetKlasse();
    if (!a || klasse == 0)
        return false;
    bool visible = false;
    TdmDataBase::FilterVisibleAusbildung(a, visible);
    if (!visible || (trainedKlassen(a->KlassenBeantragt()) & (1 << klasse)) == 0)
        return false;
    return !GetOptions().Planung()->NurAusbildungVonAktiverFS || a->FahrschuleOID() == ShownFahrschuleOID();
}

QString TfrmCustomPlanung::PresetFahrzeugOID() const
{
    return PickedKey(lcbFahrzeug);
}

QString TfrmCustomPlanung::PresetFahrtart() const
{
    return PickedKey(lcbFahrtart);
}

int TfrmCustomPlanung::PresetKlasse() const
{
    return GetSelectedKlasse(cbKlasse);
}

// Only the key P takes the examination length; each other key takes the length of a lesson.
int TfrmCustomPlanung::DefaultFahrstundeDauer(const QString &fahrtart)
{
    const TPlanungSettings &planung = *GetOptions().Planung();
    return fahrtart == u"P"_s ? planung.DefaultPruefungsdauer() : planung.DefaultFahrstundendauer();
}

// Keeps 0 <= Beginn <= Ende <= 1440 whatever the settings hold. A start of 480 with an end of 300
// gives 480 and 480, a span into which no entry with a positive length fits.
TfrmCustomPlanung::TEinteilung TfrmCustomPlanung::Einteilung()
{
    const TPlanungSettings &planung = *GetOptions().Planung();
    const int beginn = qBound(0, planung.EinteilungBeginn(), MinutesPerDay);
    return { beginn, qBound(beginn, planung.EinteilungEnde(), MinutesPerDay) };
}

// Minutes count from midnight, and an entry may end exactly at the end. With hours from 07:00 to
// 20:00 (420 to 1200), 45 minutes from 1155 end at 1200 and fit; from 1160 they end at 1205 and do
// not.
bool TfrmCustomPlanung::LiesInEinteilung(int startMinute, int dauer)
{
    const TEinteilung einteilung = Einteilung();
    return startMinute >= einteilung.Beginn && startMinute + dauer <= einteilung.Ende;
}

QString TfrmCustomPlanung::EinteilungMessage()
{
    const TEinteilung einteilung = Einteilung();
    // Both parts are filled up to two digits: 425 gives 07:05 and 1440 gives 24:00.
    const auto hhmm = [](int minute) {
        return u"%1:%2"_s.arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
    };
    return u"Der Eintrag muss innerhalb der Einteilung des Plans von %1 bis %2 Uhr liegen!"_s.arg(
        hhmm(einteilung.Beginn), hhmm(einteilung.Ende));
}

// Builds a lesson from the presets without adding it to the plan; the caller owns it until
// TakeNewItem. The position must have a day and an instructor, which QuickInsert and acceptDrop
// test beforehand.
std::unique_ptr<TPlanungFahrstundeItem> TfrmCustomPlanung::NewFahrstunde(
    const QString &ausbildungOID, int position, int minute) const
{
    auto item = std::make_unique<TPlanungFahrstundeItem>();
    placeNew(*item, position, minute);
    item->SetAusbildungOID(ausbildungOID);
    item->SetFahrzeugOID(PresetFahrzeugOID());
    item->SetFahrtart(PresetFahrtart());
    item->SetKlasse(PresetKlasse());
    item->SetDauer(DefaultFahrstundeDauer(PresetFahrtart()));
    item->SetObjectState(posCreate);
    return item;
}

// Fills what the grid cell decides for both kinds of entry. The length is left to the caller,
// because it depends on the kind.
void TfrmCustomPlanung::placeNew(TCustomPlanungItem &item, int position, int minute) const
{
    TDateTime datum = 0;
    PositionDatum(position, datum);
    item.SetFahrschuleOID(ShownFahrschuleOID());
    item.SetFahrlehrerOID(PositionFahrlehrerOID(position));
    item.SetDatum(datum);
    item.SetStart(NonZeroTime(MinutesToTime(minute)));
    item.SetItemStatus(pisOffen);
}

// Needs a focused training and a selected position that has a day and an instructor; otherwise
// nothing happens.
void TfrmCustomPlanung::QuickInsert()
{
    const int position = Planner->SelectedPosition();
    const TPerObjAbs *ausbildung = vlvAusbildung->FocusedObject();
    TDateTime datum = 0;
    if (ReadOnly() || !ausbildung || !PositionDatum(position, datum)
        || PositionFahrlehrerOID(position).isEmpty())
        return;
    // Without a selected row, the first row of the day gives the start.
    const int minute = Planner->Layout().RowStartMinute(qMax(Planner->SelectedRow(), 0));
    std::unique_ptr<TPlanungFahrstundeItem> item
        = NewFahrstunde(ausbildung->OID().AsString(), position, minute);
    // The lesson still belongs to this method while the dialog is open, so a cancelled dialog
    // simply frees it.
    if (ExecuteQuickInsert(item.get()))
        TakeQuickInsert(std::move(item));
}

void TfrmCustomPlanung::ReloadPlan()
{
    // The cached lists come first, because the texts of the grid items take their names from them.
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->RefreshCachedLists();
    ShowPlan();
    // AddPlannerItem gives the items the plain colour, so the preset vehicle has to be marked
    // again after a load.
    if (!ReadOnly())
        HighlightFahrzeug(PresetFahrzeugOID());
}

void TfrmCustomPlanung::ShowPlan()
{
    // The counter is read before the plan. If somebody saves between the two steps, the next look
    // finds a newer counter and loads again; noted after the load, that change would be missed.
    FPlanVersion = planungVersion();
    LoadPlan();
}

// AskSaveItems is also true when the user declines to save, and the dialog then opens all the
// same. It is false only after a failed save, which ends the printing here.
void TfrmCustomPlanung::druckauswahlClick()
{
    // The paper shows the entries as stored: unsaved ones are offered for saving first.
    if (!AskSaveItems())
        return;
    ExecutePrintDialog();
    // the plan shows what the paper showed
    RunGuarded([this] { followDatabase(); });
}

void TfrmCustomPlanung::followDatabase()
{
    // Never under the user's hands: unsaved entries, a dialog of the plan, a drag or a press.
    const QWidget *modal = QApplication::activeModalWidget();
    // A reload replaces the grid items, so it must not run while a dialog or a drag works with
    // one. The plan may itself be the modal window, hence the comparison with this. A look skipped
    // here is made up later, because FPlanVersion keeps its old value.
    if (!isVisible() || HasUnsavedItems() || (modal && modal != this)
        || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->RefreshCachedLists();
    const qint64 now = planungVersion();
    // An unreadable counter counts as no change. If the last load itself noted -1, the first
    // counter that can be read differs from it and leads to a reload.
    if (now < 0 || now == FPlanVersion)
        return;
    Planner->BeginUpdate();
    Manager()->PlanungItems()->SetObjectState(posEmpty); // read again, also for the same days
    ShowPlan();
    if (!ReadOnly())
        HighlightFahrzeug(PresetFahrzeugOID());
    Planner->EndUpdate();
}

void TfrmCustomPlanung::SubjectChanged(TCustomSubject *subject)
{
    // A changed training may now pass the filter or fail it, so the whole offer is worked out
    // again.
    if (subject == ObserverManager().SubjectAusbildung())
        RefreshAusbildungList();
}

void TfrmCustomPlanung::fahrschuleChanged()
{
    const QString oid = PickedKey(lcbFahrschule);
    // This also ends the round trip from below: putting the old branch back into the picker raises
    // the change again, which finds the branch already shown and stops.
    if (oid == ShownFahrschuleOID())
        return;
    if (!IsUpdating() && !AskSaveItems()) {
        // the unsaved entries stay with the branch they belong to
        SelectPickerValue(lcbFahrschule, ShownFahrschuleOID());
        return;
    }
    // Stored during an update too, so that the branch is known once the pickers are filled. The
    // plan is reloaded only outside an update, and after the branch is stored.
    StoreFahrschuleOID(oid);
    if (IsUpdating())
        return;
    ReloadPlan();
    if (GetOptions().Planung()->NurAusbildungVonAktiverFS)
        RefreshAusbildungList();
}

// Adds the entry to the manager's list, which owns it from then on, and shows it in the grid. The
// result is null when the plan has no position for the entry or the grid takes no item; the entry
// stays in the list even then and counts as unsaved.
TPlannerItem *TfrmCustomPlanung::TakeNewItem(std::unique_ptr<TCustomPlanungItem> item)
{
    TCustomPlanungItem *entry = item.get();
    entry->SetObjectState(posCreate);
    Manager()->PlanungItems()->Add(item.release());
    TPlannerItem *gridItem = nullptr;
    if (const int position = PositionOf(entry); position >= 0) {
        gridItem = AddPlannerItem(entry, position);
        // A new lesson starts out with the preset vehicle, so it gets at once the colour that
        // HighlightFahrzeug gives to lessons with that vehicle.
        if (gridItem && entry->IsFahrstunde()) {
            gridItem->Color = ColorToQColor(GetOptions().Planung()->Farben()->EintragGruppenFarbe());
            Planner->UpdateItem(gridItem);
        }
    }
    UpdateActions();
    return gridItem;
}

// Item tells the manager which entry of its list the values belong to. TakeQuickInsert clears it
// for a lesson that is not in the list.
TPlanFahrstundeInfo TfrmCustomPlanung::InfoOf(TPlanungFahrstundeItem *item)
{
    TPlanFahrstundeInfo info = TCustomPlannerManager::InfoOf(*item);
    info.Item = item;
    return info;
}

// Takes the lesson only if it has no conflict and the plan shows its day and instructor; in the
// other cases it is freed on return.
void TfrmCustomPlanung::TakeQuickInsert(std::unique_ptr<TPlanungFahrstundeItem> item)
{
    TPlanFahrstundeInfo info = InfoOf(item.get());
    info.Item = nullptr; // not in the list yet
    if (Manager()->HasFahrstundeConflict(info)) {
        ShowMessageDlg(QString::fromUtf16(MsgDoppelbelegung), mtError, TMsgDlgButtons(mbOK));
        return;
    }
    if (PositionOf(item.get()) < 0)
        return;
    // Worked out before the move, which leaves item empty. The cell after the lesson is then
    // selected, so that the next quick insert follows on: 90 minutes from 08:00 select the row of
    // 09:30.
    const int end = MinutesOfTime(item->Start()) + item->Dauer();
    if (TPlannerItem *gridItem = TakeNewItem(std::move(item)))
        Planner->SelectCell(gridItem->Position(), Planner->Layout().RowOfMinute(end));
}

// --- list drags -------------------------------------------------------------------

namespace {

// Starts a planner drag of the row under the mouse once it moved far enough.
class TListDragStarter : public QObject
{
public:
    // The list is the parent of the filter and frees it.
    TListDragStarter(TtiVTListView *list, QString kind)
        : QObject(list)
        , FList(list)
        , FKind(std::move(kind))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The press is only noted and passed on, so that selection and double click go on working.
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                FPressed = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            // The drag starts once the mouse has moved as far as the platform asks, so a slightly
            // shaky click stays a click.
            auto *mouse = static_cast<QMouseEvent *>(event);
            if ((mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - FPressed).manhattanLength()
                    >= QApplication::startDragDistance()) {
                // Looks at the place of the press, since the mouse may be over another row by now.
                const int row = FList->RowAt(FPressed);
                if (TPerObjAbs *obj = row >= 0 ? FList->ObjectAt(row) : nullptr) {
                    // exec returns when the drag has ended, and Qt deletes the drag object itself.
                    // Returning true afterwards keeps this move from the list.
                    auto *drag = new QDrag(watched);
                    drag->setMimeData(NewPlannerDragData(FKind, obj->OID().AsString()));
                    drag->exec(Qt::CopyAction);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TtiVTListView *FList;
    QString FKind;
    QPoint FPressed;
};

} // namespace

void TfrmCustomPlanung::startListDrag(TtiVTListView *list, const QString &kind)
{
    // A Qt item view gets its mouse events at the viewport, so the filter is installed there and
    // not on the tree.
    list->Tree()->viewport()->installEventFilter(new TListDragStarter(list, kind));
}

// --- the grid -----------------------------------------------------------------------

void TfrmCustomPlanung::connectPlanner()
{
    // The grid asks before it acts: OnDragOver, OnItemMoving and OnItemSizing are answered by
    // const methods and change no entry. OnDragDrop, OnItemMoved and OnItemSized then carry the
    // result over to the entries.
    Planner->OnDragOver
        = [this](const QMimeData *data, int position, int row) { return acceptDrop(data, position, row); };
    Planner->OnDragDrop = [this](const QMimeData *data, int position, int row) {
        RunGuarded([&] { drop(data, position, row); });
    };
    Planner->OnItemMoving = [this](TPlannerItem *item, int position, int startMinute, int endMinute) {
        return canMove(item, position, startMinute, endMinute);
    };
    Planner->OnItemMoved = [this](TPlannerItem *item, int fromPosition) { moved(item, fromPosition); };
    Planner->OnItemSizing = [this](TPlannerItem *item, int startMinute, int endMinute) {
        return canSize(item, startMinute, endMinute);
    };
    Planner->OnItemSized = [this](TPlannerItem *item) { sized(item); };
    Planner->OnItemBalloon = [this](TPlannerItem *item, QString &text) { balloon(item, text); };
    Planner->OnAttachmentClick = [this](TPlannerItem *item) { RunGuarded([&] { EditBemerkung(item); }); };
    Planner->OnItemPopup = [this](TPlannerItem *item) { popup(item); };
}

// Gives null for no item and for an item whose object is no planning entry, so callers need one
// test only.
TCustomPlanungItem *TfrmCustomPlanung::PlanungItemOf(const TPlannerItem *item)
{
    return item ? qobject_cast<TCustomPlanungItem *>(item->ItemObject) : nullptr;
}

// A time is a fraction of the day, and 08:05 is 0.336805..., which may come out just under 485
// minutes. Rounding gives 485 where cutting off could give 484. TimeOf removes the day first.
int TfrmCustomPlanung::MinutesOfTime(TDateTime time)
{
    return qRound(TimeOf(time) * 1440.0);
}

int TfrmCustomPlanung::RowOfTime(TDateTime time) const
{
    return Planner->Layout().RowOfMinute(MinutesOfTime(time));
}

// Tests the entry that drop would create in this cell, with the same start, presets and default
// length. Changes to NewFahrstunde or to the theory part of drop must be repeated here, or the
// test would cover a different entry.
bool TfrmCustomPlanung::acceptDrop(const QMimeData *data, int position, int row) const
{
    QString kind;
    QString id;
    TDateTime datum = 0;
    // The list sources are hidden in read-only mode, but a drop may come from elsewhere.
    if (ReadOnly() || !ReadPlannerDragData(data, kind, id) || !PositionDatum(position, datum))
        return false;
    const QString fahrlehrerOID = PositionFahrlehrerOID(position);
    if (fahrlehrerOID.isEmpty())
        return false;
    const int minute = Planner->Layout().RowStartMinute(row);
    const TDateTime start = MinutesToTime(minute);
    if (kind == QString::fromUtf16(PlanDragAusbildung)) {
        if (!LiesInEinteilung(minute, DefaultFahrstundeDauer(PresetFahrtart())))
            return false;
        // Item is not set, because no entry exists for the dragged training yet.
        TPlanFahrstundeInfo info;
        info.FahrlehrerOID = fahrlehrerOID;
        info.AusbildungOID = id;
        info.FahrzeugOID = PresetFahrzeugOID();
        info.Fahrtart = PresetFahrtart();
        info.Datum = datum;
        info.Start = start;
        info.Dauer = DefaultFahrstundeDauer(PresetFahrtart());
        return !Manager()->HasFahrstundeConflict(info);
    }
    // Theory has a default length and a conflict test of its own; the presets for vehicle, class
    // and kind of lesson play no part.
    if (kind == QString::fromUtf16(PlanDragTheoriethema)) {
        if (!LiesInEinteilung(minute, GetOptions().Planung()->DefaultUnterrichtsdauer()))
            return false;
        TPlanUnterrichtInfo info;
        info.FahrlehrerOID = fahrlehrerOID;
        info.TheoriethemaOID = id;
        info.Datum = datum;
        info.Start = start;
        info.Dauer = GetOptions().Planung()->DefaultUnterrichtsdauer();
        return !Manager()->HasUnterrichtConflict(info);
    }
    // Drag data of another kind is refused.
    return false;
}

void TfrmCustomPlanung::drop(const QMimeData *data, int position, int row)
{
    QString kind;
    QString id;
    // Asked again at the moment of the drop, so nothing enters the plan on the strength of an
    // earlier answer.
    if (!ReadPlannerDragData(data, kind, id) || !acceptDrop(data, position, row))
        return;
    const int minute = Planner->Layout().RowStartMinute(row);
    if (kind == QString::fromUtf16(PlanDragAusbildung)) {
        TakeNewItem(NewFahrstunde(id, position, minute));
    } else if (kind == QString::fromUtf16(PlanDragTheoriethema)) {
        // The state is not set here, since TakeNewItem marks each entry it takes as new.
        auto item = std::make_unique<TPlanungUnterrichtItem>();
        placeNew(*item, position, minute);
        item->SetDauer(GetOptions().Planung()->DefaultUnterrichtsdauer());
        item->SetTheoriethemaOID(id);
        TakeNewItem(std::move(item));
    }
}

// Tests an entry of the plan with a new day, start and length, and leaves the entry itself
// unchanged. A lesson taken to 10:00 to 10:45 arrives as 600 and 645, which gives a length of 45.
// The hours of the plan apply to both kinds; conflicts are judged by the manager, which has
// separate tests for a move and a resize.
bool TfrmCustomPlanung::mayTake(
    TCustomPlanungItem *entry, TDateTime datum, int startMinute, int endMinute, bool resize) const
{
    const TDateTime start = MinutesToTime(startMinute);
    const int dauer = endMinute - startMinute;
    if (!LiesInEinteilung(startMinute, dauer))
        return false;
    if (auto *fahrstunde = qobject_cast<TPlanungFahrstundeItem *>(entry)) {
        TPlanFahrstundeInfo info;
        info.Item = fahrstunde;
        info.Datum = datum;
        info.Start = start;
        info.Dauer = dauer;
        return resize ? Manager()->CanResizeFahrstunde(info) : Manager()->CanMoveFahrstunde(info);
    }
    TPlanUnterrichtInfo info;
    info.Item = qobject_cast<TPlanungUnterrichtItem *>(entry);
    info.Datum = datum;
    info.Start = start;
    info.Dauer = dauer;
    return resize ? Manager()->CanResizeUnterricht(info) : Manager()->CanMoveUnterricht(info);
}

// A negative position or start, or a position without a day, refuses the move before the manager
// is asked.
bool TfrmCustomPlanung::canMove(TPlannerItem *item, int position, int startMinute, int endMinute) const
{
    TCustomPlanungItem *entry = PlanungItemOf(item);
    TDateTime datum = 0;
    if (!entry || position < 0 || startMinute < 0 || !PositionDatum(position, datum))
        return false;
    return mayTake(entry, datum, startMinute, endMinute, false);
}

// Runs after the grid item has moved: the item has its new position, and fromPosition is the old
// one. Day and instructor are taken over only when the position changed, and each only if the new
// position has one. A move within one position changes the start alone. The call of sized takes
// over start and length and marks the entry as changed.
void TfrmCustomPlanung::moved(TPlannerItem *item, int fromPosition)
{
    TCustomPlanungItem *entry = PlanungItemOf(item);
    if (!entry)
        return;
    if (item->Position() != fromPosition) {
        TDateTime datum = 0;
        if (PositionDatum(item->Position(), datum))
            entry->SetDatum(datum);
        if (const QString oid = PositionFahrlehrerOID(item->Position()); !oid.isEmpty())
            entry->SetFahrlehrerOID(oid);
    }
    sized(item);
}

// A resize stays on the day of the entry, so its own date goes into the test.
bool TfrmCustomPlanung::canSize(TPlannerItem *item, int startMinute, int endMinute) const
{
    TCustomPlanungItem *entry = PlanungItemOf(item);
    return entry && mayTake(entry, entry->Datum(), startMinute, endMinute, true);
}

// The entry takes the grid item's start and length.
void TfrmCustomPlanung::sized(TPlannerItem *item)
{
    if (TCustomPlanungItem *entry = PlanungItemOf(item)) {
        entry->SetStart(NonZeroTime(MinutesToTime(item->StartMinute())));
        entry->SetDauer(item->Minutes());
        // Set before UpdateActions, which looks through the entries for changes to enable btnTake.
        entry->SetDirty(true);
        UpdateActions();
    }
}

void TfrmCustomPlanung::balloon(TPlannerItem *item, QString &text) const
{
    // The remark is only added to a text that exists; an empty balloon stays empty.
    if (text.isEmpty() || item->Attachment.isEmpty())
        return;
    text += u"\n\nBemerkung:\n"_s + wrapRemark(item->Attachment);
}

void TfrmCustomPlanung::popup(TPlannerItem *item)
{
    const TCustomPlanungItem *entry = PlanungItemOf(item);
    // Only an open practical lesson that has not begun can be edited. Day and time are stored
    // apart and are added for the comparison: day 45000 and time 0.5 give 45000.5, noon of that
    // day. The other two actions stay available.
    const bool editable = entry && entry->IsFahrstunde() && entry->ItemStatus() == pisOffen
        && DateOf(entry->Datum()) + TimeOf(entry->Start()) > Now();
    pmEditPlannerItem->setEnabled(editable);
    pmAddBemerkung->setText(entry && !entry->Bemerkung().isEmpty() ? u"Bemerkung &bearbeiten..."_s
                                                                   : u"Bemerkung &hinzufügen..."_s);
}

// Sets text and remark and nothing else, so EditPlannerItem can call it again without disturbing
// colour or place.
void TfrmCustomPlanung::fillItemText(TPlannerItem *gridItem, const TCustomPlanungItem *item)
{
    QStringList lines;
    if (const auto *fahrstunde = qobject_cast<const TPlanungFahrstundeItem *>(item))
        FillLessonItem(fahrstunde, lines);
    else if (const auto *unterricht = qobject_cast<const TPlanungUnterrichtItem *>(item))
        FillTheoryItem(unterricht, lines);
    gridItem->Text = lines;
    gridItem->Attachment = item->Bemerkung();
}

TPlannerItem *TfrmCustomPlanung::AddPlannerItem(TCustomPlanungItem *item, int position)
{
    const int start = MinutesOfTime(item->Start());
    const int end = start + item->Dauer();
    // The grid ends at midnight: 60 minutes from 23:30 run to 1470 and are drawn up to 1440.
    TPlannerItem *gridItem = Planner->AddItem(position, start, qMin(end, MinutesPerDay));
    if (!gridItem)
        return nullptr;
    const TPlanungFarbenSettings &farben = *GetOptions().Planung()->Farben();
    // This is a plain pointer, so the grid item has to go before its entry does. The destructor
    // and DeletePlannerItem keep that order.
    gridItem->ItemObject = item;
    gridItem->Color = ColorToQColor(farben.EintragFarbe());
    gridItem->CaptionColor = ColorToQColor(farben.EintragKopfFarbe());
    // A move or resize gives the entry the grid item's length: one cut at midnight keeps its own.
    const bool cut = end > MinutesPerDay;
    gridItem->FixedPosition = ReadOnly() || cut;
    gridItem->FixedSize = ReadOnly() || cut;
    if (cut) // its caption says when it ends, on the next day
        gridItem->TimeText = TPlannerLayout::TimeText(start) + u" - "_s + TPlannerLayout::TimeText(end);
    fillItemText(gridItem, item);
    Planner->UpdateItem(gridItem);
    return gridItem;
}

// Builds the grid anew from the manager's list. Entries marked as deleted, and those for which the
// plan has no position, are left out but stay in the list.
void TfrmCustomPlanung::ShowPlanItems()
{
    Planner->BeginUpdate();
    Planner->ClearItems();
    auto [beginn, ende] = Einteilung();
    const TPlanungItemList *list = Manager()->PlanungItems();
    for (int i = 0; i < list->Count(); ++i) {
        TCustomPlanungItem *item = list->GetItems(i);
        if (!item || item->Deleted())
            continue;
        if (const int position = PositionOf(item); position >= 0)
            if (const TPlannerItem *gridItem = AddPlannerItem(item, position)) {
                // The rows grow to take in entries outside the hours of the settings: with a start
                // at 07:00, a lesson at 06:15 moves the first row to minute 375. The hours
                // themselves stay as they are for new entries.
                beginn = qMin(beginn, gridItem->StartMinute());
                ende = qMax(ende, gridItem->EndMinute());
            }
    }
    showRows(beginn, ende);
    Planner->EndUpdate();
    UpdateActions();
}

void TfrmCustomPlanung::showRows(int beginn, int ende)
{
    const TPlannerLayout &layout = Planner->Layout();
    // The end row is exclusive: the row of the last minute plus one. With rows of 15 minutes, an
    // end at 1200 looks at minute 1199 in row 79 and gives 80; an end at 1190 gives 80 as well. An
    // empty span gives the same row twice.
    const int endRow = ende > beginn ? layout.RowOfMinute(ende - 1) + 1 : layout.RowOfMinute(beginn);
    if (layout.RowOfMinute(beginn) == layout.DisplayStart() && endRow == layout.DisplayEnd())
        return;
    // The top row is put back after the change, so that a reload does not scroll the plan away
    // under the user.
    const int top = Planner->TopRow();
    Planner->SetDisplayRange(layout.RowOfMinute(beginn), endRow);
    Planner->SetTopRow(top);
}

// The names are looked up by key at each call, so a rebuilt plan shows the names that the cached
// lists hold at that time.
void TfrmCustomPlanung::FillLessonItem(const TPlanungFahrstundeItem *item, QStringList &lines)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    QString ausbildung;
    QString fahrtart;
    QString fahrzeug;
    dm->GetAusbildungCaption(item->AusbildungOID(), ausbildung);
    dm->GetPraxisFahrtartShortName(item->Fahrtart(), fahrtart);
    dm->GetFahrzeugCaption(item->FahrzeugOID(), fahrzeug);
    lines = QStringList { ausbildung,
        u"%1 (Kl. %2)"_s.arg(fahrtart, AusbildungKlassen::GetKlasseName(item->Klasse())), fahrzeug };
}

void TfrmCustomPlanung::FillTheoryItem(const TPlanungUnterrichtItem *item, QStringList &lines)
{
    QString thema;
    TdmDataBase::Instance()->GetTheoriethemaCaption(item->TheoriethemaOID(), thema);
    lines = QStringList { u"Unterricht:"_s, thema };
}

// --- header, band, colours ------------------------------------------------------------

void TfrmCustomPlanung::ShowSunRiseSet(TDateTime date)
{
    // In this format, nn stands for the minutes.
    lblSunRiseSet->setText(
        u"SA %1  -  SU %2 "_s.arg(FormatDateTime(u"hh:nn"_s, TCustomPlannerManager::GetSunRise(date)),
            FormatDateTime(u"hh:nn"_s, TCustomPlannerManager::GetSunSet(date))));
}

void TfrmCustomPlanung::MarkActiveRange(TDateTime date)
{
    const TPlanungSettings &planung = *GetOptions().Planung();
    const int rowMinutes = Planner->Layout().RowMinutes();
    if (planung.MarkierungAktivSRSS()) {
        const int sunrise = MinutesOfTime(TCustomPlannerManager::GetSunRise(date));
        const int sunset = MinutesOfTime(TCustomPlannerManager::GetSunSet(date));
        // Sunrise is rounded up to a full row and sunset down. With rows of 15 minutes, a sunrise
        // at 06:10 (370) gives 24 + 1 = 25, so the row that holds it is not marked as active; a
        // sunset at 20:20 (1220) gives 81.
        Planner->SetActiveRange(
            sunrise / rowMinutes + (sunrise % rowMinutes != 0 ? 1 : 0), sunset / rowMinutes);
    } else {
        Planner->SetActiveRange(
            planung.MarkierungAktivBeginn() / rowMinutes, planung.MarkierungAktivEnde() / rowMinutes);
    }
}

// Goes over the lessons in the grid and sets one of two colours, so an earlier mark is removed in
// the same pass. Theory entries have no vehicle and keep their colour.
void TfrmCustomPlanung::HighlightFahrzeug(const QString &fahrzeugOID)
{
    const TPlanungFarbenSettings &farben = *GetOptions().Planung()->Farben();
    Planner->BeginUpdate();
    for (int i = 0; i < Planner->Layout().ItemCount(); ++i) {
        TPlannerItem *gridItem = Planner->Layout().Item(i);
        if (const auto *f = qobject_cast<const TPlanungFahrstundeItem *>(PlanungItemOf(gridItem))) {
            gridItem->Color = ColorToQColor(
                f->FahrzeugOID() == fahrzeugOID ? farben.EintragGruppenFarbe() : farben.EintragFarbe());
            Planner->UpdateItem(gridItem);
        }
    }
    Planner->EndUpdate();
}

// --- saving and deleting -------------------------------------------------------------

bool TfrmCustomPlanung::HasUnsavedItems() const
{
    const TPlanungItemList *list = Manager()->PlanungItems();
    for (int i = 0; i < list->Count(); ++i) {
        const TPerObjectState state = list->Items(i)->ObjectState();
        if (state == posCreate || state == posUpdate || state == posDelete)
            return true;
    }
    return false;
}

// The result lets AskSaveItems stop a close, a change of branch or a print after a failed save.
bool TfrmCustomPlanung::SaveItems()
{
    if (!RunGuarded([this] { Manager()->PlanungItems()->Save(); }))
        return false; // the German message is shown; the entries stay unsaved
    UpdateActions();
    return true;
}

// True means that the caller may go on, not that everything is saved: nothing was unsaved, the
// user declined, or the save worked. After a refusal the entries are still unsaved in the list,
// and the caller's next step decides what becomes of them.
bool TfrmCustomPlanung::AskSaveItems()
{
    if (!HasUnsavedItems())
        return true;
    if (ShowMessageDlg(
            u"Es wurden noch nicht alle Einträge gespeichert!\r\nWollen Sie die Einträge speichern?"_s,
            mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, mrYes)
        != mrYes)
        return true;
    return SaveItems();
}

// Call this after each step that can change the state of an entry, as the button does not follow
// the list by itself.
void TfrmCustomPlanung::UpdateActions()
{
    btnTake->setEnabled(HasUnsavedItems());
}

// Items in the grid keep their own lock, which AddPlannerItem sets when it makes them. The mode
// must therefore be set before the plan is shown.
void TfrmCustomPlanung::SetReadOnly(bool value)
{
    TfrmCustomDialog::SetReadOnly(value);
    Planner->SetItemPopupMenu(value ? nullptr : pmPlannerItem);
    btnTake->setVisible(!value);
    pgcPlanung->setVisible(!value);
}

void TfrmCustomPlanung::DeletePlannerItem(TPlannerItem *item)
{
    TCustomPlanungItem *entry = PlanungItemOf(item);
    if (!entry)
        return;
    if (GetOptions().Planung()->AskLoescheFahrstunde()
        && ShowMessageDlg(
               u"Wollen Sie den Eintrag löschen?"_s, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo, mrNo)
            != mrYes)
        return;
    // A stored entry is deleted in the database at once and does not wait for the next save. An
    // entry in the state posCreate was never stored, so taking it out of the list is enough.
    if (entry->ObjectState() != posCreate) {
        const TPerObjectState before = entry->ObjectState();
        entry->SetDeleted(true);
        try {
            entry->Save();
        } catch (...) {
            // After a failed delete the entry gets its old state back and stays in the plan. The
            // exception goes on to the guarded menu action.
            entry->SetObjectState(before);
            throw;
        }
    }
    // The grid item goes first, since it points at the entry that is taken out of the list next.
    Planner->RemoveItem(item);
    Manager()->PlanungItems()->Remove(entry);
    UpdateActions();
}

void TfrmCustomPlanung::EditBemerkung(TPlannerItem *item)
{
    TCustomPlanungItem *entry = PlanungItemOf(item);
    if (!entry || !TfrmCustomDialog::ExecuteOwned<TfrmAttachementEditor>(this, entry, ReadOnly()))
        return;
    entry->SetDirty(true);
    // The grid item holds a remark of its own, which the balloon reads, so it has to be set again
    // from the entry.
    item->Attachment = entry->Bemerkung();
    Planner->UpdateItem(item);
    UpdateActions();
}

void TfrmCustomPlanung::EditPlannerItem(TPlannerItem *item)
{
    auto *fahrstunde = qobject_cast<TPlanungFahrstundeItem *>(PlanungItemOf(item));
    if (!fahrstunde)
        return;
    // The conflict test comes after the dialog, when the entry already has the new values, so the
    // old ones are kept for the way back. The state is noted separately and restored after them;
    // otherwise a refused edit could leave an unchanged entry marked as changed.
    TPlanungFahrstundeItem kept;
    kept.Assign(*fahrstunde);
    const TPerObjectState state = fahrstunde->ObjectState();
    if (!TfrmCustomDialog::ExecuteOwned<TfrmPlanEditPlannerItem>(this, fahrstunde, ReadOnly()))
        return;
    if (!Manager()->CanMoveFahrstunde(InfoOf(fahrstunde))) {
        fahrstunde->Assign(kept);
        fahrstunde->SetObjectState(state);
        ShowMessageDlg(u"Es gibt eine Doppelbelegung!\r\nDie Eingaben können nicht übernommen werden..."_s,
            mtError, TMsgDlgButtons(mbOK));
        return;
    }
    fahrstunde->SetDirty(true);
    fillItemText(item, fahrstunde);
    Planner->UpdateItem(item);
    UpdateActions();
}

void TfrmCustomPlanung::closeClick()
{
    // After a failed save the window stays open, so the entries are not lost.
    if (AskSaveItems())
        SetModalResult(mrCancel);
}

void TfrmCustomPlanung::showEvent(QShowEvent *event)
{
    TfrmCustomDialog::showEvent(event);
    UpdateActions();
    // Starting a running timer only restarts its interval, so repeated show events do no harm. The
    // timer is not stopped when the window is hidden; followDatabase returns early then.
    FollowTimer->start();
}

void TfrmCustomPlanung::changeEvent(QEvent *event)
{
    TfrmCustomDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses the focus, hence the test.
    // Looking at once spares the user the wait for the next tick.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RunGuarded([this] { followDatabase(); });
}
