/*
 * Builds the appointment rows of a period from stored appointments and computed birthdays, and
 * shows the tasks in a second list below. RefreshTermine reads FTermine when the period asks for
 * it, fills FAnzeige with copies and birthday entries, and lets FEintraege point at them; fillTree
 * then orders and colours these entries and makes one tree item for each. The items carry an index
 * into FEintraege, so the tree has to be rebuilt whenever that vector changes. Notifications from
 * the subjects mostly set a pending flag, which MainModuleShowing turns into a forced refresh.
 */
#include "Gui/Termine/frm_Terminuebersicht.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "Core/u_ViewManager.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Termine/frm_Aufgabe.h"
#include "Gui/Termine/frm_Termin.h"
#include "Gui/Termine/u_AufgabenListe.h"
#include "Models/u_AufgabeBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ItemRows.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/PublishedProperties.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int EntryNaechsteWoche = 2;
// Column 0 holds the birthday icon, so the texts start at 1. The numbers follow the order of the
// header labels, and ColBetreff also serves as the last column in the loops.
constexpr int ColDatum = 1;
constexpr int ColVon = 2;
constexpr int ColBis = 3;
constexpr int ColBetreff = 4;

// The layout moves both widgets into the new panel, which then owns them; the list takes the spare
// height and the footer keeps its own.
QWidget *listPanel(QWidget *list, QLabel *footer, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list, 1);
    layout->addWidget(footer);
    footer->setContentsMargins(4, 2, 4, 2);
    return panel;
}

} // namespace

// Members are initialised in the order of their declaration: vlvAufgaben has to exist before
// Aufgaben, which adds its columns to it.
TfrmTerminuebersicht::TfrmTerminuebersicht(QWidget *owner)
    : TfrmCustomZeitraumModule(TZeitraumArt::Uebersicht, EntryNaechsteWoche, owner)
    , Splitter(new QSplitter(Qt::Vertical, this))
    , vstTermine(new QTreeWidget(this))
    , vlvAufgaben(new TtiVTListView(this))
    , Aufgaben(new TAufgabenListe(vlvAufgaben, false))
    , lblAufgabenFooter(new QLabel(this))
    , FTermine(std::make_unique<TTerminList>())
    , FAnzeige(std::make_unique<TTerminList>())
    , FAufgaben(std::make_unique<TAufgabeList>())
{
    ShowWholeGlyphRows(vstTermine);
    setObjectName(u"frmTerminuebersicht"_s);
    FStartdatumOnlyForPeriods = false;
    vstTermine->setObjectName(u"vstTermine"_s);
    vstTermine->setRootIsDecorated(false);
    vstTermine->setUniformRowHeights(true);
    vstTermine->setSelectionMode(QAbstractItemView::SingleSelection);
    vstTermine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstTermine->setHeaderLabels({ QString(), u"Datum"_s, u"Von..."_s, u"Bis..."_s, u"Betreff"_s });
    // The tree's own sorting stays off. A click reaches vstTermineHeaderClick, which orders the
    // entries and rebuilds the tree, so items and indexes keep matching.
    vstTermine->header()->setSectionsClickable(true);
    vstTermine->header()->setSortIndicatorShown(true);
    vstTermine->header()->setSortIndicator(ColDatum, Qt::AscendingOrder);
    vstTermine->header()->setStretchLastSection(true);
    const int widths[] = { 28, 100, 70, 70 }; // the image column: a small icon with its margins
    // The fifth column gets no width, as the last section stretches over what is left.
    for (int c = 0; c < 4; ++c)
        vstTermine->setColumnWidth(c, widths[c]);
    connect(vstTermine->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { RunGuarded([this, column] { vstTermineHeaderClick(column); }); });
    connect(vstTermine, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { vstTermineDblClick(); }));

    vlvAufgaben->setObjectName(u"vlvAufgaben"_s);
    vlvAufgaben->SetData(FAufgaben.get());
    // Column 1 is the due date; TAufgabenListe put the check box column before it.
    vlvAufgaben->Model()->SetSort(1, Qt::AscendingOrder);
    vlvAufgaben->Tree()->header()->setSortIndicator(1, Qt::AscendingOrder);
    vlvAufgaben->Model()->SetFilter([this](const TPerObjAbs *obj) {
        const auto *a = qobject_cast<const TAufgabe *>(obj);
        return a && FilterUebersichtAufgabe(Zeitraum(), Startdatum(), *a);
    });
    vlvAufgaben->OnItemEdit
        = [this](TtiVTListView *, TPerObjAbs *item) { vlvAufgabenItemEdit(qobject_cast<TAufgabe *>(item)); };
    // A double click opens a task if the row under the mouse is also the focused one; a negative
    // row opens nothing.
    vlvAufgaben->OnDblClick = [](TtiVTListView *list) {
        if (list->RowAtMouse() >= 0 && list->RowAtMouse() == list->FocusedRow())
            list->DoEdit();
    };
    connect(vlvAufgaben, &TtiVTListView::ListChanged, this, &TfrmTerminuebersicht::UpdateActions);
    lblAufgabenFooter->setObjectName(u"lblAufgabenFooter"_s);

    Splitter->addWidget(listPanel(vstTermine, lblFooterText, this));
    Splitter->addWidget(listPanel(vlvAufgaben, lblAufgabenFooter, this));
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    Splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbZeitraum);
    layout->addWidget(Splitter, 1);
}

TfrmTerminuebersicht::~TfrmTerminuebersicht()
{
    // The subjects hold a pointer to this module, so it is taken out of them before anything is
    // torn down.
    TObserverManager &o = ObserverManager();
    o.SubjectTermin()->DetachMainModule(this);
    o.SubjectAufgabe()->DetachMainModule(this);
    o.SubjectFahrschueler()->DetachMainModule(this);
    o.SubjectFahrlehrer()->DetachMainModule(this);
    // FAufgaben is destroyed with the members, before Qt deletes the child widgets, so the view
    // must not point into it any longer.
    vlvAufgaben->SetData(nullptr);
}

// Each subject attached here is detached in the destructor and has its case in SubjectChanged; a
// further one needs all three.
void TfrmTerminuebersicht::InitMainModule()
{
    TObserverManager &o = ObserverManager();
    o.SubjectTermin()->AttachMainModule(this);
    o.SubjectAufgabe()->AttachMainModule(this);
    o.SubjectFahrschueler()->AttachMainModule(this);
    o.SubjectFahrlehrer()->AttachMainModule(this);
    UpdateActions();
}

void TfrmTerminuebersicht::SetReadOnly(bool value)
{
    TfrmCustomZeitraumModule::SetReadOnly(value);
    // Governs just the check marks, since the dialogs opened from here are read-only in either
    // case.
    Aufgaben->ReadOnly = value;
}

void TfrmTerminuebersicht::MainModuleShowing()
{
    TfrmCustomZeitraumModule::MainModuleShowing();
    // Separate flags keep a change to tasks from reading the appointments as well. The refresh is
    // forced because the period may be unchanged, and the range test alone would then skip the
    // read.
    if (FTerminePending) {
        FTerminePending = false;
        RefreshTermine(true);
    }
    if (FAufgabenPending) {
        FAufgabenPending = false;
        RefreshAufgaben(true);
    }
}

void TfrmTerminuebersicht::SubjectChanged(TCustomSubject *subject)
{
    TObserverManager &o = ObserverManager();
    // Learners and instructors supply the birthdays, so a change to them shows at once if the
    // module is visible and is otherwise put off.
    if (subject == o.SubjectFahrschueler() || subject == o.SubjectFahrlehrer()) {
        if (IsShownModule())
            RefreshTermine(true);
        else
            FTerminePending = true;
    } else if (subject == o.SubjectTermin()) {
        FTerminePending = true;
    } else if (subject == o.SubjectAufgabe()) {
        // A tick in this module's own task list notifies the same subject. Setting a flag leaves
        // the list alone while that tick is still being handled.
        FAufgabenPending = true;
    }
}

void TfrmTerminuebersicht::Refresh(bool force)
{
    RefreshTermine(force);
    RefreshAufgaben(force);
}

void TfrmTerminuebersicht::RefreshTermine(bool force)
{
    vstTermine->setUpdatesEnabled(false);
    // Painting comes back on every way out, also when a read throws.
    const auto unlock = qScopeGuard([this] { vstTermine->setUpdatesEnabled(true); });
    ComputeZeitraum();
    const TZeitraum &z = Periode();
    // Reads again if the period reaches past either end of what was loaded: after 100 to 114, a
    // period of 103 to 110 uses the list as it is.
    if (force || std::trunc(FTermine->DatumVon) > z.Von || std::trunc(FGeladenBis) < z.Bis) {
        FTermine->Clear();
        FTermine->SetObjectState(posEmpty);
        FTermine->DatumVon = z.Von;
        FGeladenBis = z.Bis;
        FTermine->Read();
    }
    // The entries go first, as they point at objects that FAnzeige frees in the next step.
    FEintraege.clear();
    FAnzeige->Clear();
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        auto *schueler = dm->Cached<TFahrschuelerList>();
        auto *lehrer = dm->Cached<TFahrlehrerList>();
        EnsureRead(schueler);
        EnsureRead(lehrer);
        // Birthdays are entered before appointments, learners before instructors. The stable sort
        // keeps that order among rows of the same date, in both directions.
        addGeburtstage(schueler);
        addGeburtstage(lehrer);
    }
    for (int i = 0; i < FTermine->Count(); ++i) {
        const TTermin *termin = FTermine->GetItems(i);
        // FTermine can span more days than the period, so appointments without a day in common are
        // passed over here.
        if (std::trunc(termin->EndeDatum()) < z.Von || std::trunc(termin->BeginnDatum()) > z.Bis)
            continue;
        const QList<TDateTime> tage = TerminTage(*termin, z);
        for (TDateTime tag : tage) {
            auto *kopie = static_cast<TTermin *>(ClonePerObj(*termin));
            // A row of a multi-day appointment gets its own day as begin and end, since sorting
            // and colouring go by BeginnDatum. Days 101 to 105 in a period from 103 to 110 give
            // three rows: 103, 104 and 105. The appointment in FTermine keeps its dates.
            if (std::trunc(termin->BeginnDatum()) != std::trunc(termin->EndeDatum())) {
                kopie->SetBeginnDatum(tag);
                kopie->SetEndeDatum(tag);
            }
            FAnzeige->Add(kopie);
            FEintraege.push_back({ kopie, false, {} });
        }
    }
    fillTree();
}

void TfrmTerminuebersicht::addGeburtstage(const TPerObjList *personen)
{
    // Without a list there are simply no birthdays.
    if (!personen)
        return;
    for (int i = 0; i < personen->Count(); ++i) {
        const TPerObjAbs *person = personen->Items(i);
        // Read by property name, so one method serves both kinds of person. An object without this
        // property counts as inactive.
        if (!person->property("Aktiv").toBool())
            continue;
        TDateTime datum = 0;
        int alter = 0;
        // The day and the age are filled in when the result is true.
        if (!GeburtstagImZeitraum(person->property("Geburtsdatum").toDouble(), Periode(), datum, alter))
            continue;
        // Exists in memory alone, to be shown like an appointment; FAnzeige owns it until the next
        // refresh clears it.
        auto *termin = new TTermin;
        termin->SetBeginnDatum(datum);
        termin->SetEndeDatum(datum);
        termin->SetBetreff(Format(u"Geburtstag von %s (wird %d)"_s, { person->Caption(), alter }));
        termin->SetBemerkung(Format(u"Herzlichen Glückwunsch zum %d. Geburtstag!"_s, { alter }));
        FAnzeige->Add(termin);
        FEintraege.push_back({ termin, true, {} });
    }
}

void TfrmTerminuebersicht::fillTree()
{
    if (FSortColumn == ColDatum) {
        const bool descending = FSortOrder == Qt::DescendingOrder;
        std::stable_sort(
            FEintraege.begin(), FEintraege.end(), [descending](const TEintrag &a, const TEintrag &b) {
                const TDateTime da = a.Termin->BeginnDatum();
                const TDateTime db = b.Termin->BeginnDatum();
                // A TDateTime counts days, so the factor turns the difference into milliseconds.
                // Entries half a millisecond apart count as equal and keep their order.
                if (std::abs(da - db) * 86400000.0 < 1) // equal within a millisecond
                    return false;
                return descending ? da > db : da < db;
            });
    }
    const TOptionsFarbenSettings &farben = *GetOptions().Farben();
    const QColor band1 = ColorToQColor(farben.BandFarbe1());
    const QColor band2 = ColorToQColor(farben.BandFarbe2());
    for (size_t i = 0; i < FEintraege.size(); ++i) {
        // Colours change with the day, not with the row: days 103, 103, 104 and 106 get band1,
        // band1, band2 and band1. Each entry looks at the one before it, so this has to follow the
        // sort. An invalid colour means no background.
        TEintrag &e = FEintraege[i];
        if (!farben.BandFarbe())
            e.Bandfarbe = QColor();
        else if (i == 0)
            e.Bandfarbe = band1;
        else if (IsSameCalendarDay(FEintraege[i - 1].Termin->BeginnDatum(), e.Termin->BeginnDatum()))
            e.Bandfarbe = FEintraege[i - 1].Bandfarbe;
        else
            e.Bandfarbe = FEintraege[i - 1].Bandfarbe == band1 ? band2 : band1;
    }
    const QIcon geburtstag = ThemeIcon(u"emblem-favorite"_s, QIcon());
    vstTermine->clear();
    QList<QTreeWidgetItem *> items;
    for (size_t i = 0; i < FEintraege.size(); ++i) {
        const TEintrag &e = FEintraege[i];
        const TTermin &t = *e.Termin;
        auto *item = new QTreeWidgetItem({ QString(), FormatDateTime(u"dd.mm.yyyy"_s, t.BeginnDatum()),
            TerminZeitText(t, t.BeginnZeit()), TerminZeitText(t, t.EndeZeit()), t.Betreff() });
        // The double click finds the entry again through this index.
        item->setData(0, Qt::UserRole, int(i));
        if (e.IsGeburtstag)
            item->setIcon(0, geburtstag);
        if (e.Bandfarbe.isValid())
            for (int c = 0; c <= ColBetreff; ++c)
                item->setBackground(c, e.Bandfarbe);
        items << item;
    }
    vstTermine->addTopLevelItems(items);
    // Comes last, because the footer counts the items now in the tree.
    UpdateActions();
}

void TfrmTerminuebersicht::RefreshAufgaben(bool force)
{
    const QString focused = vlvAufgaben->FocusedOID();
    vlvAufgaben->BeginUpdate();
    ComputeZeitraum();
    const TDateTime vorher = FAufgaben->StartDatum;
    FAufgaben->StartDatum = Startdatum();
    // The start date alone decides about a new read. Another period with the same start is handled
    // by the filter in the Refresh below.
    if (force || vorher != FAufgaben->StartDatum) {
        vlvAufgaben->SetData(nullptr); // no row may point into the list while it is read
        FAufgaben->Clear();
        FAufgaben->SetObjectState(posEmpty);
        FAufgaben->Read();
        vlvAufgaben->SetData(FAufgaben.get());
    }
    vlvAufgaben->EndUpdate();
    vlvAufgaben->Refresh();
    // Walks the rows of the view, so it has to wait until the view is filled and filtered.
    Aufgaben->UpdateErledigtChecks();
    vlvAufgaben->SelectByOID(focused, false);
    UpdateActions();
}

void TfrmTerminuebersicht::UpdateActions()
{
    lblFooterText->setText(Format(u"Anzahl der Einträge: %d"_s, { vstTermine->topLevelItemCount() }));
    lblAufgabenFooter->setText(Format(u"Anzahl der Einträge: %d"_s, { vlvAufgaben->RowCount() }));
}

void TfrmTerminuebersicht::vstTermineHeaderClick(int column)
{
    QHeaderView *header = vstTermine->header();
    if (column == FSortColumn) {
        FSortOrder = FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        FSortColumn = column;
        FSortOrder = Qt::AscendingOrder;
    }
    // Set explicitly, so that the arrow agrees with FSortColumn and FSortOrder whatever the header
    // did on the click.
    header->setSortIndicator(FSortColumn, FSortOrder);
    // Ascending by date is the normal order; any other column or direction is marked by colour,
    // and an empty brush takes the mark away.
    const bool different = FSortColumn != ColDatum || FSortOrder != Qt::AscendingOrder;
    for (int c = 0; c <= ColBetreff; ++c)
        vstTermine->headerItem()->setBackground(c,
            different && c == FSortColumn
                ? QBrush(ColorToQColor(GetOptions().Farben()->DifferentSortColumnColor()))
                : QBrush());
    fillTree();
}

void TfrmTerminuebersicht::vstTermineDblClick()
{
    const QTreeWidgetItem *item = vstTermine->currentItem();
    if (!item)
        return;
    // As an unsigned number a negative index becomes huge, so the comparison with the size turns
    // it away too.
    const size_t row = item->data(0, Qt::UserRole).toInt();
    if (row < FEintraege.size())
        TfrmCustomDialog::Execute<TfrmTermin>(FEintraege[row].Termin, true);
}

void TfrmTerminuebersicht::vlvAufgabenItemEdit(TAufgabe *aufgabe)
{
    if (aufgabe)
        TfrmCustomDialog::Execute<TfrmAufgabe>(aufgabe, true);
}
