/*
 * Shows the trainings in a list on the left and pages about the current one on the right. A
 * training type, or the passive ones, and a letter narrow the list. A focus change starts
 * AuswahlTimer; once the focus has rested, CommitSelection() passes the row to
 * ActivateAusbildung(), which informs the pages, and records it in FVerlauf for going back and
 * forward. SubjectChanged() follows reported changes while the module is shown, and showAgain()
 * catches up after it was hidden. Rows focused by code are set between BeginUpdate() and
 * EndUpdate(), so that focusChanged() ignores them.
 */
#include "Gui/Uebersicht/frm_Uebersicht.h"

#include "Core/u_LetterFilterManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Uebersicht/fm_UebersichtDaten.h"
#include "Gui/Uebersicht/fm_UebersichtKonto.h"
#include "Gui/Uebersicht/fm_UebersichtPraxis.h"
#include "Gui/Uebersicht/fm_UebersichtPruefung.h"
#include "Gui/Uebersicht/fm_UebersichtStatus.h"
#include "Gui/Uebersicht/fm_UebersichtTheorie.h"
#include "Gui/Uebersicht/frm_FahrschuelerAusbildungen.h"
#include "Gui/Uebersicht/frm_SucheFahrschueler.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString AlleCaption = u"-- Alle Ausbildungen --"_s;
const QString PassiveCaption = u"-- Passive --"_s;
constexpr int AuswahlVerzoegerung = 250; // ms the focus must rest before a training becomes current
constexpr int TastenVerzoegerung = 2000; // ms a held navigation key holds the choice back

// Counts milliseconds from its first call, so only differences between two values mean anything.
// The module reads it through its TickCount member.
qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// These keys hold back the choice in eventFilter() while they are down, so paging through the list
// does not load each training on the way.
bool isNavigationKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

// The pages in their order: caption, right of the group "Fahrschüler-Info", frame class,
// the image of the overview's image list and the theme icon of that meaning.
struct TPage
{
    const char16_t *Caption;
    int Recht;
    TModuleFrameClass Class;
    // InitMainModule() finds the icon of a page by this number, so it has to be unique among the
    // pages.
    int ImageIndex;
    const char *Icon;
    QStyle::StandardPixmap Fallback;
};

// The order matters: modules are registered in it, InitMainModule() creates FPageButtons from
// them, and MainModuleShowing() and formShow() pair entry i here with button i.
std::vector<TPage> pages()
{
    return {
        { u"Allgemeine Daten", 0, FrameClassOf<TfmUebersichtDaten>(), 8, "x-office-address-book",
            QStyle::SP_FileDialogContentsView },
        { u"Status", 1, FrameClassOf<TfmUebersichtStatus>(), 5, "dialog-information",
            QStyle::SP_MessageBoxInformation },
        { u"Praxis", 2, FrameClassOf<TfmUebersichtPraxis>(), 4, "find-location", QStyle::SP_DriveHDIcon },
        { u"Theorie", 3, FrameClassOf<TfmUebersichtTheorie>(), 7, "x-office-presentation",
            QStyle::SP_ComputerIcon },
        { u"Prüfung", 4, FrameClassOf<TfmUebersichtPruefung>(), 6, "task-due", QStyle::SP_DialogApplyButton },
        { u"Konto", 5, FrameClassOf<TfmUebersichtKonto>(), 3, "x-office-spreadsheet",
            QStyle::SP_FileDialogDetailedView },
    };
}

// Any access right other than none is enough to show the page.
bool pageAllowed(const TPage &page)
{
    return !IsAccessNone(BenutzerManager().Rechte().RechteFahrschuelerInfo()->GetAccessRight(page.Recht));
}

} // namespace

// --- history ---------------------------------------------------------------------------------

TNavVerlaufItem *TNavVerlaufList::Add()
{
    // Drops the oldest entries until one place is free, so the count never passes FMaxCount. A
    // dropped item is freed and pointers to it become invalid; CommitSelection() therefore points
    // FAktuellerVerlaufItem at the new item right after the call.
    while (Count() >= FMaxCount)
        FItems.erase(FItems.begin());
    FItems.push_back(std::make_unique<TNavVerlaufItem>());
    return FItems.back().get();
}

// Compares addresses and not contents, since the same training can stand in the history more than
// once. Null or an item of another list gives -1.
int TNavVerlaufList::IndexOf(const TNavVerlaufItem *item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == item)
            return i;
    return -1;
}

TNavVerlaufItem *TNavVerlaufList::Next(const TNavVerlaufItem *item) const
{
    const int i = IndexOf(item);
    // Null stands both for the end of the history and for an item that is not in it.
    return i >= 0 && i + 1 < Count() ? Items(i + 1) : nullptr;
}

TNavVerlaufItem *TNavVerlaufList::Prior(const TNavVerlaufItem *item) const
{
    const int i = IndexOf(item);
    // The test i > 0 covers the first entry as well as the -1 of an unknown item.
    return i > 0 ? Items(i - 1) : nullptr;
}

// Frees the item, so a caller that still points at it has to move on first, as forgetAusbildung()
// does. An unknown item is ignored.
void TNavVerlaufList::Remove(const TNavVerlaufItem *item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
}

void TNavVerlaufList::SetMaxCount(int value)
{
    // With a limit of 0, Add() would try to erase from an empty list, so the value must be at
    // least 1.
    if (value <= 0)
        throw Exception(u"MaxCount muß größer \"0\" sein!"_s);
    FMaxCount = value;
    // A lower limit takes effect at once and costs the oldest entries.
    while (Count() > FMaxCount)
        FItems.erase(FItems.begin());
}

// --- module ----------------------------------------------------------------------------------

TfrmUebersicht::TfrmUebersicht(QWidget *owner)
    : TfrmCustomMainModule(owner)
    , TickCount(monotonicMs)
    , tbUebersicht(new QToolBar(this))
    , cbAusbildungsart(new TcxComboBox(this))
    , tbbSearch(toolButton(u"tbbSearch"_s, u"Suchen..."_s, this))
    , tbbCallRegister(toolButton(u"tbbCallRegister"_s, u"Kontaktliste..."_s, this))
    , pnlCarrier(new QSplitter(this))
    , pnlSchuelerList(new QWidget(this))
    , tbLettersFilter(new QToolBar(this))
    , vlvAusbildung(new TtiVTListView(this))
    , pnlClient(new QWidget(this))
    , tbDock(new QWidget(this))
    , tbTabs(new QToolBar(this))
    , pnlWorkingArea(new QWidget(this))
    , lblKeineRechte(new QLabel(u"Keine Rechte..."_s, this))
    , AuswahlTimer(new QTimer(this))
    , FBuchstabenfilter(new TLetterFilterManager(tbLettersFilter, this))
{
    setObjectName(u"frmUebersicht"_s);
    auto *actions = new TActionList(this);
    actNavPrev = actions->Add(u"Zurück"_s, {}, -1, [this] { NavPrev(); }, {});
    actNavNext = actions->Add(u"Vorwärts"_s, {}, -1, [this] { NavNext(); }, {});

    tbUebersicht->setObjectName(u"tbUebersicht"_s);
    SetToolBarTabStops(tbUebersicht);
    cbAusbildungsart->setObjectName(u"cbAusbildungsart"_s);
    cbAusbildungsart->SetDropDownListStyle(lsFixedList);
    cbAusbildungsart->SetDropDownRows(20);
    cbAusbildungsart->setFixedWidth(200); // then as wide as the list panel
    // The types are read again each time the list drops down, so it shows those that exist at that
    // moment.
    cbAusbildungsart->OnInitPopup = [this] { RunGuarded([this] { ausbildungsartPopup(); }); };
    tbUebersicht->addWidget(cbAusbildungsart);
    tbUebersicht->addSeparator();
    tbUebersicht->addAction(actNavPrev);
    tbUebersicht->addAction(actNavNext);
    tbUebersicht->addSeparator();
    tbUebersicht->addWidget(tbbSearch);
    tbUebersicht->addWidget(tbbCallRegister);
    // This also fires when code changes the box; ausbildungsartChanged() tells the two apart by
    // IsUpdating().
    connect(cbAusbildungsart, &TcxCustomEdit::EditValueChanged, this, [this] { ausbildungsartChanged(); });
    tbbSearch->setDefaultAction(nullptr);
    connect(tbbSearch, &QToolButton::clicked, this, [this] { RunGuarded([this] { SearchClick(); }); });
    connect(tbbCallRegister, &QToolButton::clicked, this,
        [this] { RunGuarded([this] { CallRegisterClick(); }); });

    pnlSchuelerList->setObjectName(u"pnlSchuelerList"_s);
    // The resize events of this panel keep the type box as wide as the list.
    pnlSchuelerList->installEventFilter(this);
    tbLettersFilter->setObjectName(u"tbLettersFilter"_s);
    tbLettersFilter->setOrientation(Qt::Horizontal);
    vlvAusbildung->setObjectName(u"vlvAusbildung"_s);
    TListColumn schueler;
    schueler.Caption = u"Fahrschüler"_s;
    schueler.FieldName = u"FahrschuelerCaption"_s;
    schueler.Width = 180;
    // The property's text in the German collation; a run of equal captions shares one key.
    schueler.SortKey = [this, last = std::make_shared<std::optional<std::pair<QString, TSortKey>>>()](
                           const TPerObjAbs *obj) {
        QString caption = sortCaption(obj);
        // The last caption and its key sit behind a shared pointer, so the function can replace
        // them without being mutable and its copies share one entry.
        if (!*last || (*last)->first != caption) {
            TSortKey key = TSortKey::Text(caption);
            last->emplace(std::move(caption), std::move(key));
        }
        return (*last)->second;
    };
    vlvAusbildung->AddColumn(schueler);
    vlvAusbildung->SetAutoSizeColumn(0);
    vlvAusbildung->SetMultiSelect(false);
    vlvAusbildung->SetReadOnly(true);
    vlvAusbildung->Model()->SetSort(0, Qt::AscendingOrder);
    vlvAusbildung->Tree()->installEventFilter(this);
    // Activates the training at once and, unlike CommitSelection(), adds no history entry.
    vlvAusbildung->OnItemEdit = [this](TtiVTListView *, TPerObjAbs *obj) { ActivateAusbildung(obj); };
    connect(vlvAusbildung, &TtiVTListView::FocusChanged, this, [this] {
        vlvAusbildung->Tree()->viewport()->update(); // the bold row follows the focus
        focusChanged();
    });
    vlvAusbildung->Model()->CellStyle = [this](int, const TPerObjAbs *obj) {
        return TCellStyle { obj && obj == vlvAusbildung->FocusedObject(), QColor() };
    };
    // A click on the focused row is a definite choice, so it is committed without waiting for the
    // timer.
    connect(vlvAusbildung->Tree(), &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() == vlvAusbildung->FocusedRow())
            RunGuarded([this] { CommitSelection(); });
    });
    auto *left = new QVBoxLayout(pnlSchuelerList);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(tbLettersFilter);
    left->addWidget(vlvAusbildung, 1);

    pnlClient->setObjectName(u"pnlClient"_s);
    tbDock->setObjectName(u"tbDock"_s);
    tbTabs->setObjectName(u"tbTabs"_s);
    tbTabs->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *dock = new QVBoxLayout(tbDock);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->addWidget(tbTabs);
    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    lblKeineRechte->setObjectName(u"lblKeineRechte"_s);
    lblKeineRechte->setAlignment(Qt::AlignCenter);
    auto *area = new QVBoxLayout(pnlWorkingArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->addWidget(lblKeineRechte);
    auto *right = new QVBoxLayout(pnlClient);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(tbDock);
    right->addWidget(pnlWorkingArea, 1);

    pnlCarrier->setObjectName(u"pnlCarrier"_s);
    pnlCarrier->addWidget(pnlSchuelerList);
    pnlCarrier->addWidget(pnlClient);
    pnlCarrier->setStretchFactor(1, 1);
    pnlCarrier->setSizes({ 200, 600 });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbUebersicht);
    layout->addWidget(pnlCarrier, 1);

    AuswahlTimer->setInterval(100);
    connect(AuswahlTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { AuswahlTimerTick(); }); });
    FBuchstabenfilter->OnLetterChanged = [this](QAction *) { RunGuarded([this] { letterChanged(); }); };
    FBuchstabenfilter->RebuildButtons();

    for (const TPage &page : pages())
        ModuleManager()->AddModule(page.Class, QString::fromUtf16(page.Caption), page.ImageIndex, 0, 0);
    ObserverManager().SubjectFahrschueler()->AttachMainModule(this);
    ObserverManager().SubjectAusbildung()->AttachMainModule(this);
}

TfrmUebersicht::~TfrmUebersicht()
{
    // Detached first, so that no notice reaches SubjectChanged() while the module is being taken
    // down.
    ObserverManager().SubjectFahrschueler()->DetachMainModule(this);
    ObserverManager().SubjectAusbildung()->DetachMainModule(this);
    // The filter gets its start value in formShow(); a module that was never shown would otherwise
    // overwrite the stored type with a value nobody chose.
    if (FShown) {
        TOptions &options = GetOptions();
        options.SetDefaultAusbildungsart(FAusbildungsartFilterOID);
        options.markChanged();
    }
    vlvAusbildung->SetData(nullptr);
}

// Creates one tab button for each registered module. The buttons keep the order of the modules, on
// which the lookups by index in FPageButtons depend.
void TfrmUebersicht::InitMainModule()
{
    TModuleCategory *category = ModuleManager()->DefaultCategory();
    for (int i = 0; i < category->ModuleCount(); ++i) {
        TModuleInfo *info = category->GetModule(i);
        auto *button = toolButton(u"tbb%1"_s.arg(info->Caption), info->Caption, tbTabs);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        for (const TPage &page : pages())
            if (page.ImageIndex == info->ImageIndex)
                button->setIcon(ThemeIcon(QString::fromLatin1(page.Icon), page.Fallback, this));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        connect(button, &QToolButton::clicked, this, [this, info, button] {
            RunGuarded([this, info] { ShowModule(info); });
            button->setChecked(true);
        });
        tbTabs->addWidget(button);
        tbTabs->addSeparator();
        FPageButtons << button;
    }
}

// The rights are checked on every show, so a change in them takes effect the next time the module
// appears. The first show goes through formShow(), later ones through showAgain().
void TfrmUebersicht::MainModuleShowing()
{
    const std::vector<TPage> all = pages();
    int visible = 0;
    for (int i = 0; i < FPageButtons.size(); ++i) {
        const bool allowed = pageAllowed(all[i]);
        // a tool bar shows its widgets through their actions
        for (QAction *a : tbTabs->actions())
            if (tbTabs->widgetForAction(a) == FPageButtons[i])
                a->setVisible(allowed);
        visible += allowed ? 1 : 0;
    }
    // With a single allowed page there is nothing to switch between, so the tabs are hidden.
    tbDock->setVisible(visible > 1);
    if (!FShown) {
        // Set before formShow() runs, so the setup is not started a second time even if it fails.
        FShown = true;
        formShow();
        return;
    }
    showAgain();
}

void TfrmUebersicht::showAgain()
{
    // What changed while another module was shown: new and changed trainings and learners
    // (also of other workstations), and trainings that are gone.
    RefreshAusbildungList(false);
    // The pointer is null when no training is current and also when its object has been freed in
    // the meantime.
    if (FAktuelleAusbildung) {
        focusCurrentAusbildung();
        // the shown page as well, as when it is chosen again
        if (const TModuleInfo *active = ModuleManager()->ActiveModule(); active && active->Frame)
            active->Frame->RefreshModule(active->DataObject);
        return;
    }
    // Reads the flag and clears it in one step. Without it no training was lost, and an empty
    // choice is left as it was.
    if (!std::exchange(FAktuelleVerloren, false))
        return;
    // The first row is focused silently, without starting the timer, and then committed directly.
    BeginUpdate();
    vlvAusbildung->SelectByOID({}, true);
    EndUpdate();
    CommitSelection();
    updateActions();
}

// Takes the training out of the history and, if it is the current one, off the pages. Called for a
// deletion whether or not the module is shown.
void TfrmUebersicht::forgetAusbildung(const QString &oid)
{
    for (int i = FVerlauf.Count() - 1; i >= 0; --i)
        if (FVerlauf.Items(i)->AusbildungOID == oid) {
            // The current position moves to the entry before, ahead of the Remove() that frees the
            // item. For the first entry it becomes null, and navigation rests until the next
            // commit.
            if (FAktuellerVerlaufItem == FVerlauf.Items(i))
                FAktuellerVerlaufItem = FVerlauf.Prior(FVerlauf.Items(i));
            FVerlauf.Remove(FVerlauf.Items(i));
            // Just the newest entry is removed; older ones of the same training are passed over by
            // navigate() and updateActions() once findAusbildung() finds nothing.
            break;
        }
    // The pages and the print dialogs let the training go at once (a freed one is gone too).
    if (!FAktuelleOID.isEmpty() && (FAktuelleOID == oid || !FAktuelleAusbildung)) {
        // Tells showAgain() to choose a new row. While the list is visible, SubjectChanged()
        // clears the flag and chooses the row itself.
        FAktuelleVerloren = true;
        ActivateAusbildung(nullptr);
    }
}

// One-time setup on the first show. The lists are read, and the row filter, the history limit and
// the training type are set, before RefreshAusbildungList() binds the view; then the first allowed
// page opens.
void TfrmUebersicht::formShow()
{
    TdmDataBase *dm = TdmDataBase::Instance();
    if (dm) {
        EnsureRead(dm->Cached<TFahrschuelerList>());
        EnsureRead(dm->Cached<TAusbildungsartList>());
        EnsureRead(dm->Cached<TAusbildungList>());
    }
    vlvAusbildung->Model()->SetFilter([this](const TPerObjAbs *obj) { return filterAusbildung(obj); });
    FVerlauf.SetMaxCount(GetOptions().MaxNavVerlauf);
    fillAusbildungsartCombo();
    const QString stored = GetOptions().DefaultAusbildungsart();
    // The stored type is taken only if it is still found among the training types; otherwise the
    // list starts with all trainings.
    FAusbildungsartFilterOID = !IsNullOID(stored) && dm && dm->FindAusbildungsart(stored) ? stored : AlleOID;
    showAusbildungsartFilter(FAusbildungsartFilterOID);
    RefreshAusbildungList(true);
    const std::vector<TPage> all = pages();
    for (int i = 0; i < FPageButtons.size(); ++i)
        if (pageAllowed(all[i])) {
            // Going through the button checks it and shows its page in the same way as a click by
            // the user.
            FPageButtons[i]->click();
            updateActions();
            return;
        }
    // Reached when no page is allowed: there is no active page, and the label takes its place.
    ModuleManager()->DeactivateModule();
    lblKeineRechte->show();
    updateActions();
}

TAusbildung *TfrmUebersicht::AktuelleAusbildung() const
{
    return FAktuelleAusbildung;
}

// Returns null for an empty OID, without a data module and for a training that is not found; the
// history code uses this to recognise entries it has to pass over.
TAusbildung *TfrmUebersicht::findAusbildung(const QString &oid) const
{
    const TdmDataBase *dm = TdmDataBase::Instance();
    return dm && !oid.isEmpty() ? dm->FindAusbildung(oid) : nullptr;
}

// Decides whether a row is shown and, during a refill, also gathers the letters and captions that
// the later steps need. Inactive trainings depend on the passive filter alone, whatever letter is
// chosen.
bool TfrmUebersicht::filterAusbildung(const TPerObjAbs *obj) const
{
    const auto *a = static_cast<const TAusbildung *>(obj);
    if (!a->Aktiv())
        return FAusbildungsartFilterOID == PassiveOID;
    if (FAusbildungsartFilterOID != AlleOID && FAusbildungsartFilterOID != a->AusbildungsartOID())
        return false;
    const QString caption = fahrschuelerCaption(a);
    // Collected before the letter is tested, so the letter buttons cover all learners of the
    // chosen type and not just those under the current letter.
    if (FRefill.Active && FAusbildungsartFilterOID != PassiveOID) {
        FRefill.LettersCollected = true;
        FBuchstabenfilter->CollectLetter(caption);
    }
    const bool shown = !caption.isEmpty() && FBuchstabenfilter->MatchesFilter(caption);
    // The captions are kept in the order in which rows pass the filter, for sortCaption() to take
    // up again.
    if (shown && FRefill.Active)
        FRefill.Shown.emplace_back(obj, caption);
    return shown;
}

// If the sort keys are asked for in the order in which the filter passed the rows, each caption
// comes straight from FRefill.Shown. The pointer comparison guards this: on another order the
// caption is fetched anew and NextShown stays where it is.
QString TfrmUebersicht::sortCaption(const TPerObjAbs *obj) const
{
    if (FRefill.Active && FRefill.NextShown < FRefill.Shown.size()
        && FRefill.Shown[FRefill.NextShown].first == obj)
        return FRefill.Shown[FRefill.NextShown++].second;
    return fahrschuelerCaption(static_cast<const TAusbildung *>(obj));
}

QString TfrmUebersicht::fahrschuelerCaption(const TAusbildung *ausbildung) const
{
    // Outside a refill nothing is cached, as the learner may have been renamed since.
    if (!FRefill.Active)
        return ausbildung->FahrschuelerCaption();
    // A learner's trainings mostly follow each other: the learner found for the one before
    // is this one's (no learner is renamed or freed during a refill).
    const QString &oid = ausbildung->FahrschuelerOID();
    const TFahrschueler *learner
        = FRefill.Learner && oid == FRefill.LearnerOID ? FRefill.Learner : ausbildung->PeekFahrschueler();
    // Without a learner object at hand the training supplies the caption itself, and the cached
    // learner stays as it is.
    if (!learner)
        return ausbildung->FahrschuelerCaption();
    if (learner == FRefill.Learner)
        return FRefill.Caption;
    FRefill.Learner = learner;
    FRefill.LearnerOID = oid;
    // the caption is made of these names alone
    std::optional<std::array<QString, 3>> &names = FRefill.Names;
    // Comparing the names lets different learners with equal names share one caption, so it is
    // built again only when a name differs.
    if (!names || (*names)[0] != learner->Nachname() || (*names)[1] != learner->Vorname()
        || (*names)[2] != learner->SpitzName()) {
        names.emplace(std::array { learner->Nachname(), learner->Vorname(), learner->SpitzName() });
        FRefill.Caption = learner->Caption();
    }
    return FRefill.Caption;
}

// Clears the letters, runs the row filter over the list, adds the letters the filter did not see
// and then updates the buttons. The order matters because the filter itself collects letters. With
// resetLetter the choice first goes back to all letters; without it the chosen letter stays.
void TfrmUebersicht::RefreshAusbildungList(bool resetLetter)
{
    if (resetLetter)
        FBuchstabenfilter->SelectLetter(QChar(AllLettersTag));
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildungList *list = dm ? dm->Cached<TAusbildungList>() : nullptr;
    FBuchstabenfilter->ResetLetters();
    bool collected = false;
    {
        FRefill = {};
        FRefill.Active = true;
        // no caption outlives the refill: a learner may be renamed or freed after it
        const auto done = qScopeGuard([this] { FRefill = {}; });
        // The first call binds the list, which builds the rows; after that a refresh of the bound
        // list is enough.
        if (!FListBound) {
            FListBound = true;
            vlvAusbildung->SetData(list);
        } else {
            vlvAusbildung->Refresh();
        }
        // Read inside the block, because the guard resets FRefill at its end. A view that holds
        // another list does not count as collected.
        collected = FRefill.LettersCollected && vlvAusbildung->Data() == list;
    }
    // The filter saw every training but those whose deletion is stored (and none while the
    // view defers its refresh): the letters of the others are collected here.
    if (list && FAusbildungsartFilterOID != PassiveOID)
        for (const TPerObjAbs *item : list->ItemList()) {
            const auto *a = static_cast<const TAusbildung *>(item);
            if (collected && a->ObjectState() != posDeleted)
                continue;
            // The same test for state and type as in filterAusbildung(); the two have to agree, or
            // the buttons would offer letters that do not fit the list.
            if (a->Aktiv()
                && (FAusbildungsartFilterOID == AlleOID
                    || FAusbildungsartFilterOID == a->AusbildungsartOID()))
                FBuchstabenfilter->CollectLetter(a->FahrschuelerCaption());
        }
    FBuchstabenfilter->UpdateButtons();
}

// Pairs each caption with its OID in FArten and sorts before the captions go into the box, so an
// index in the box is also the index in FArten.
void TfrmUebersicht::fillAusbildungsartCombo()
{
    FArten.clear();
    const TdmDataBase *dm = TdmDataBase::Instance();
    if (const auto *arten = dm ? dm->Cached<TAusbildungsartList>() : nullptr)
        for (int i = 0; i < arten->Count(); ++i)
            FArten << qMakePair(arten->Items(i)->Caption(), arten->Items(i)->OIDAsString());
    FArten << qMakePair(AlleCaption, AlleOID) << qMakePair(PassiveCaption, PassiveOID);
    std::sort(FArten.begin(), FArten.end(),
        [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    QStringList captions;
    for (const auto &art : FArten)
        captions << art.first;
    BeginUpdate();
    // The choice is found again by its text, since a new type may shift the rows: an entry at
    // index 2 moves to 3 when one is sorted in before it. If the text is gone, indexOf() gives -1
    // and nothing is selected.
    const QString current = cbAusbildungsart->Text();
    cbAusbildungsart->SetItems(captions);
    cbAusbildungsart->SetItemIndex(int(captions.indexOf(current)));
    EndUpdate();
}

void TfrmUebersicht::ausbildungsartPopup()
{
    fillAusbildungsartCombo();
    const QAbstractItemView *list = cbAusbildungsart->Combo()->view();
    // sizeHintForRow() gives -1 for an empty list, so 17 stands in and the division below never
    // meets a zero or negative height.
    const int itemHeight = list && list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : 17;
    // For a window 632 high and rows of 20, (632 - 32) / 20 = 30 rows fit; with 12 entries in
    // FArten the list then shows 12. The lower bound of 1 covers a very small window.
    const int fitting = (window()->height() - 32) / itemHeight;
    cbAusbildungsart->SetDropDownRows(std::max(1, std::min<int>(fitting, static_cast<int>(FArten.size()))));
}

// Shows the type in the box without ausbildungsartChanged() taking it for a choice of the user. An
// unknown OID leaves the box unchanged.
void TfrmUebersicht::showAusbildungsartFilter(const QString &oid)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    for (int i = 0; i < FArten.size(); ++i)
        if (FArten[i].second == oid) {
            cbAusbildungsart->SetItemIndex(i);
            return;
        }
}

void TfrmUebersicht::ausbildungsartChanged()
{
    const int index = cbAusbildungsart->ItemIndex();
    if (IsUpdating() || index < 0 || index >= FArten.size())
        return;
    // The focus is taken off before the rows change; the current training gets it back below if
    // the new list contains it.
    vlvAusbildung->ClearFocus();
    FAusbildungsartFilterOID = FArten[index].second;
    RefreshAusbildungList(true);
    focusCurrentAusbildung();
}

void TfrmUebersicht::letterChanged()
{
    vlvAusbildung->ClearFocus();
    // Passes false, because the letter just chosen must not be reset.
    RefreshAusbildungList(false);
    focusCurrentAusbildung();
}

// If the current training is filtered out, nothing happens here and the pages go on showing it.
// The timer is stopped because this training is already active and needs no commit.
void TfrmUebersicht::focusCurrentAusbildung()
{
    if (FAktuelleAusbildung && vlvAusbildung->Model()->RowOf(FAktuelleAusbildung) >= 0) {
        BeginUpdate();
        vlvAusbildung->SetFocusedObject(FAktuelleAusbildung);
        EndUpdate();
        AuswahlTimer->stop();
    }
}

void TfrmUebersicht::focusChanged()
{
    if (IsUpdating())
        return;
    if (!AuswahlTimer->isActive())
        AuswahlTimer->start();
    // qMax() keeps a later time set by a held navigation key. A key press at 1000 sets 3000, and
    // the focus change at 1010 leaves it there.
    FAuswahlZeitpunkt = qMax(FAuswahlZeitpunkt, TickCount());
}

// The timer ticks every 100 ms. After a focus change at 0 the ticks at 100 and 200 do nothing, and
// the one at 300 is past the 250 ms and commits.
void TfrmUebersicht::AuswahlTimerTick()
{
    if (TickCount() - FAuswahlZeitpunkt > AuswahlVerzoegerung)
        CommitSelection();
}

// Makes the focused row the current training and adds it to the history. This is the shared end of
// the timer, the click, the Enter key and the automatic choice of a first row.
void TfrmUebersicht::CommitSelection()
{
    AuswahlTimer->stop();
    TPerObjAbs *focused = vlvAusbildung->FocusedObject();
    // Clearing the focus can start the timer too; without a focused row the current training
    // simply stays.
    if (!focused)
        return;
    ActivateAusbildung(focused);
    const TNavVerlaufItem *last = FVerlauf.Last();
    // Only the last entry is compared, so committing the same training twice adds nothing, while
    // A, B followed by A gives A, B, A.
    if (FAktuelleAusbildung && (!last || last->AusbildungOID != FAktuelleAusbildung->OIDAsString())) {
        TNavVerlaufItem *item = FVerlauf.Add();
        item->AusbildungOID = FAktuelleAusbildung->OIDAsString();
        // The type and the letter are kept with the training, so that restoreVerlaufItem() can
        // build the list in which it was chosen.
        item->AusbildungsartOID = FAusbildungsartFilterOID;
        item->Buchstabe = FBuchstabenfilter->SelectedLetter();
        FAktuellerVerlaufItem = item;
    }
    updateActions();
}

// Makes the training current for the options, the listeners and all pages; null empties them. It
// leaves the history alone, so navigate() can use it without adding entries.
void TfrmUebersicht::ActivateAusbildung(TPerObjAbs *obj)
{
    AuswahlTimer->stop();
    FAktuelleAusbildung = qobject_cast<TAusbildung *>(obj);
    // The OID is kept beside the pointer, because forgetAusbildung() needs it when the object has
    // already been freed.
    FAktuelleOID = FAktuelleAusbildung ? FAktuelleAusbildung->OIDAsString() : QString();
    // Set before the signal, so that its receivers already find the new OID in the options.
    GetOptions().AktuelleAusbildungOID = FAktuelleOID;
    Q_EMIT AktuelleAusbildungChanged();
    TModuleCategory *category = ModuleManager()->DefaultCategory();
    for (int i = 0; i < category->ModuleCount(); ++i) {
        TModuleInfo *info = category->GetModule(i);
        // A page without a frame gets the object noted for later; an existing frame is told right
        // away.
        info->DataObject = FAktuelleAusbildung.data();
        if (info->Frame)
            info->Frame->SetDataObject(FAktuelleAusbildung);
    }
    RequestIdleUpdate(); // the status panel names the training
}

void TfrmUebersicht::ShowModule(TModuleInfo *module)
{
    pnlWorkingArea->setUpdatesEnabled(false);
    // Painting is off while the pages are swapped; the guard turns it on again even if activating
    // the page throws.
    const auto unlock = qScopeGuard([this] {
        pnlWorkingArea->setUpdatesEnabled(true);
        pnlWorkingArea->update();
    });
    lblKeineRechte->hide();
    module->DataObject = FAktuelleAusbildung.data();
    ModuleManager()->ActivateModule(module, pnlWorkingArea);
}

// Type and letter are both set before the list is rebuilt, since the row filter reads them.
// Passing false keeps the letter just restored.
void TfrmUebersicht::restoreVerlaufItem(const TNavVerlaufItem *item)
{
    FAusbildungsartFilterOID = item->AusbildungsartOID;
    showAusbildungsartFilter(FAusbildungsartFilterOID);
    FBuchstabenfilter->SelectLetter(item->Buchstabe);
    RefreshAusbildungList(false);
}

void TfrmUebersicht::navigate(bool forward)
{
    AuswahlTimer->stop();
    if (!FAktuellerVerlaufItem)
        return;
    // entries whose training is gone are passed over
    TNavVerlaufItem *item = FAktuellerVerlaufItem;
    TAusbildung *ausbildung = nullptr;
    // With A, B and C in the history, C current and B deleted, going back ends at A. When the
    // direction runs out, item is null and the current position stays.
    do {
        item = forward ? FVerlauf.Next(item) : FVerlauf.Prior(item);
        ausbildung = item ? findAusbildung(item->AusbildungOID) : nullptr;
    } while (item && !ausbildung);
    if (!item)
        return;
    FAktuellerVerlaufItem = item;
    restoreVerlaufItem(item);
    vlvAusbildung->ClearFocus();
    BeginUpdate();
    vlvAusbildung->SetFocusedObject(ausbildung);
    EndUpdate();
    // If the restored list does not contain the training, for instance because it no longer fits
    // the filter, the focus was not taken and the pages are emptied.
    ActivateAusbildung(vlvAusbildung->FocusedObject() == ausbildung ? ausbildung : nullptr);
    updateActions();
}

// Leaving the list with a focus that was not committed takes it back to the current training, so
// that the list and the pages agree. The filter and letter of the current history entry are
// restored first, as the training may be hidden under the present ones.
void TfrmUebersicht::listExit()
{
    if (!FAktuelleAusbildung || vlvAusbildung->FocusedObject() == FAktuelleAusbildung)
        return;
    AuswahlTimer->stop();
    if (FAktuellerVerlaufItem)
        restoreVerlaufItem(FAktuellerVerlaufItem);
    else
        vlvAusbildung->ClearFocus();
    focusCurrentAusbildung();
}

void TfrmUebersicht::updateActions()
{
    // Looks for a training that still exists in the given direction, by the same rule as
    // navigate(), so an enabled button has a target.
    const auto has = [this](bool forward) {
        if (!FAktuellerVerlaufItem)
            return false;
        for (const TNavVerlaufItem *i = FAktuellerVerlaufItem;
             (i = forward ? FVerlauf.Next(i) : FVerlauf.Prior(i));)
            if (findAusbildung(i->AusbildungOID))
                return true;
        return false;
    };
    actNavPrev->setEnabled(has(false));
    actNavNext->setEnabled(has(true));
}

// Gives the filter under which the training is listed. An inactive one needs the passive filter.
// An active one may stay under all trainings; otherwise its own type is used, for example when a
// passive training becomes active again.
QString TfrmUebersicht::filterOf(const TAusbildung *ausbildung) const
{
    if (FAusbildungsartFilterOID == AlleOID && ausbildung->Aktiv())
        return AlleOID;
    return ausbildung->Aktiv() ? ausbildung->AusbildungsartOID() : PassiveOID;
}

void TfrmUebersicht::SubjectChanged(TCustomSubject *subject)
{
    // Before the first show no list has been built, and formShow() will read the current data.
    if (!FShown)
        return;
    if (!IsShownModule()) {
        // The list is built again when the module shows (showAgain); a deleted training
        // leaves the history and the pages at once.
        if (subject == ObserverManager().SubjectAusbildung() && subject->Kind() == ChangeKind::Deleted)
            forgetAusbildung(subject->OID());
        return;
    }
    if (subject == ObserverManager().SubjectAusbildung()) {
        // Noted before the list is rebuilt, so that the same row can be focused again afterwards.
        QString focused = vlvAusbildung->FocusedOID();
        if (subject->Kind() == ChangeKind::Added || subject->Kind() == ChangeKind::Changed) {
            if (FAktuelleAusbildung) {
                // When the current training changes its type or its active state, the list follows
                // it to the fitting filter, so it does not drop out of view.
                const QString filter = filterOf(FAktuelleAusbildung);
                if (filter != FAusbildungsartFilterOID) {
                    FAusbildungsartFilterOID = filter;
                    showAusbildungsartFilter(filter);
                    // Its history entries follow as well, otherwise going back would restore a
                    // filter that hides it.
                    for (int i = 0; i < FVerlauf.Count(); ++i)
                        if (FVerlauf.Items(i)->AusbildungOID == FAktuelleAusbildung->OIDAsString())
                            FVerlauf.Items(i)->AusbildungsartOID = filter;
                }
            }
            RefreshAusbildungList(false);
            BeginUpdate();
            vlvAusbildung->SelectByOID(focused, false);
            EndUpdate();
            Q_EMIT AktuelleAusbildungChanged(); // its caption may have changed
        } else if (subject->Kind() == ChangeKind::Deleted) {
            const QString deleted = subject->OID();
            // The deleted row cannot be focused again; with an empty OID the choice falls to the
            // first row below.
            if (focused == deleted)
                focused.clear();
            forgetAusbildung(deleted);
            FAktuelleVerloren = false; // the first row is committed below when none is focused
            RefreshAusbildungList(false);
            BeginUpdate();
            vlvAusbildung->SelectByOID(focused, false);
            EndUpdate();
            if (!vlvAusbildung->FocusedObject()) {
                BeginUpdate();
                vlvAusbildung->SelectByOID({}, true);
                EndUpdate();
                CommitSelection();
                // In an empty list CommitSelection() does nothing, so the pages have to be emptied
                // explicitly.
                if (!vlvAusbildung->FocusedObject())
                    ActivateAusbildung(nullptr);
            }
        }
        updateActions();
    } else if (subject == ObserverManager().SubjectFahrschueler() && subject->Kind() == ChangeKind::Changed) {
        // A changed learner may have a new caption, which affects the sort order and the letters,
        // so the whole list is rebuilt and the focus restored.
        const QString focused = vlvAusbildung->FocusedOID();
        RefreshAusbildungList(false);
        BeginUpdate();
        vlvAusbildung->SelectByOID(focused, false);
        EndUpdate();
        Q_EMIT AktuelleAusbildungChanged();
    }
}

// Opens the trainings of the learner picked in the search. A learner who is not in the cached list
// is read and added for the length of the dialog.
void TfrmUebersicht::SearchClick()
{
    TTreffer treffer;
    if (!TfrmCustomDialog::Execute<TfrmSucheFahrschueler>(&treffer, false))
        return;
    TdmDataBase *dm = TdmDataBase::Instance();
    if (!dm)
        return;
    auto *schueler = dm->Cached<TFahrschuelerList>();
    TFahrschueler *fahrschueler = dm->FindFahrschueler(treffer.OIDAsString());
    bool added = false;
    if (!fahrschueler) {
        auto neu = std::make_unique<TFahrschueler>();
        neu->SetOIDAsString(treffer.OIDAsString());
        ExecuteVisitorGroup(u"READ_FAHRSCHUELER_DATA"_s, neu.get());
        // The object has just been read, so it is marked as having nothing to store.
        neu->SetObjectState(posClean);
        // The plain pointer is taken before release(), which leaves neu empty.
        fahrschueler = neu.get();
        schueler->Add(neu.release());
        added = true;
    }
    // Runs after the second dialog has closed, also when it throws. A learner added here stays in
    // the list only if there are trainings for him in the list by then.
    const auto cleanup = qScopeGuard([&] {
        if (added && fahrschueler->CountAusbildungenInList() == 0)
            schueler->Remove(fahrschueler);
    });
    // Lets pending events run, such as the repaint after the search dialog has closed, before the
    // next dialog opens.
    QApplication::processEvents();
    TfrmCustomDialog::Execute<TfrmFahrschuelerAusbildungen>(fahrschueler, false);
}

void TfrmUebersicht::CallRegisterClick()
{
    RunShellFunction(u"TfrmFahrschuelerKontaktliste"_s);
}

bool TfrmUebersicht::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlSchuelerList && event->type() == QEvent::Resize)
        cbAusbildungsart->setFixedWidth(pnlSchuelerList->width());
    if (watched == vlvAusbildung->Tree()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Puts the time 2000 ms ahead, so while the key is held no tick commits; each repeated
            // press moves it on.
            if (isNavigationKey(key->key()))
                FAuswahlZeitpunkt = TickCount() + TastenVerzoegerung;
            else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && vlvAusbildung->FocusedObject()) {
                // Enter commits at once, and the key is consumed so that the list does not handle
                // it as well.
                RunGuarded([this] { CommitSelection(); });
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A held key can send release events marked as auto-repeat. The real release ends the
            // wait, and the 250 ms count from then.
            if (isNavigationKey(key->key()) && !key->isAutoRepeat())
                FAuswahlZeitpunkt = TickCount();
            break;
        }
        case QEvent::FocusOut:
            // Runs before the list handles the loss of focus itself; the event is passed on below.
            RunGuarded([this] { listExit(); });
            break;
        default:
            break;
        }
    }
    return TfrmCustomMainModule::eventFilter(watched, event);
}
