/*
 * Runs the settings dialog. A static table of pages is turned into module categories in
 * FormCreate, and BuildNavTree makes the navigation tree from them. Pages edit a working copy or
 * helper objects, while each module's DataObject points to the live settings. The active page is
 * compared with that object to find changes; applyPage copies the values over, saves the file and
 * restores the old values if this fails. OK and page changes both go through applyPage.
 */
#include "Gui/Einstellungen/frm_Einstellungen.h"

#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Gui/Einstellungen/fm_EnAusbildung.h"
#include "Gui/Einstellungen/fm_EnBuchhaltung.h"
#include "Gui/Einstellungen/fm_EnDBBackup.h"
#include "Gui/Einstellungen/fm_EnFuehrerscheinklasse.h"
#include "Gui/Einstellungen/fm_EnOptionen.h"
#include "Gui/Einstellungen/fm_EnPlanung.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// One row per page. The functions are called only in FormCreate, so the table can stay constant
// and needs no settings object when it is built.
struct TOptionPage
{
    const char16_t *Category; // set on the first page of a category
    const char16_t *Caption;
    const char16_t *HeaderText;
    TModuleFrameClass (*FrameClass)();
    TCustomSettings *(*Section)(TOptions &options);
};

// The order of rows is the order in the tree, and the first row of a category becomes its top
// node. The very first row must name a category, or FormCreate would add a page to a null
// category. Several pages may share one section, as the tax rates and Buchungskreise pages do.
const TOptionPage optionPages[] = {
    { u"Optionen", u"Optionen", u"Allgemeine Einstellungen bearbeiten...", FrameClassOf<TfmEnOptionen>,
        [](TOptions &o) -> TCustomSettings * { return &o; } },
    { nullptr, u"Farben (Infos)", u"Farben bearbeiten...", FrameClassOf<TfmEnOptionenFarbenInfo>,
        [](TOptions &o) -> TCustomSettings * { return o.Farben(); } },
    { nullptr, u"Farben (Listen)", u"Farben bearbeiten...", FrameClassOf<TfmEnOptionenFarbenLV>,
        [](TOptions &o) -> TCustomSettings * { return o.Farben(); } },
    { nullptr, u"Abfragen", u"Abfrage Einstellungen bearbeiten...", FrameClassOf<TfmEnOptionenFragen>,
        [](TOptions &o) -> TCustomSettings * { return o.Fragen(); } },
    { nullptr, u"Druckkopien", u"Druckkopie Einstellungen bearbeiten...", FrameClassOf<TfmEnDruckkopien>,
        [](TOptions &o) -> TCustomSettings * { return o.Druckkopien(); } },
    { nullptr, u"WebUpdate", u"WebUpdate Einstellungen bearbeiten...", FrameClassOf<TfmEnOptionenWebUpdate>,
        [](TOptions &o) -> TCustomSettings * { return o.WebUpdate(); } },
    { u"Daten-Backup", u"Daten-Backup", u"Allgemeine Einstellungen bearbeiten...",
        FrameClassOf<TfmEnDBBackup>, [](TOptions &o) -> TCustomSettings * { return o.DatenBackup(); } },
    { nullptr, u"Verwaltung", u"Verwaltungseinstellungen bearbeiten...",
        FrameClassOf<TfmEnDBBackupverwaltung>,
        [](TOptions &o) -> TCustomSettings * { return o.DatenBackup()->Verwaltung(); } },
    { u"Ausbildung", u"Ausbildung", u"Allgemeine Einstellungen bearbeiten...", FrameClassOf<TfmEnAusbildung>,
        [](TOptions &o) -> TCustomSettings * { return o.Ausbildung(); } },
    { nullptr, u"Farben (Praxis)", u"Farben der Praxisliste bearbeiten...",
        FrameClassOf<TfmEnAusbildungPraxisFarben>,
        [](TOptions &o) -> TCustomSettings * { return o.Ausbildung()->PraxisFarben(); } },
    { u"Buchhaltung", u"Buchhaltung", u"Allgemeine Einstellungen bearbeiten...",
        FrameClassOf<TfmEnBuchhaltung>, [](TOptions &o) -> TCustomSettings * { return o.Buchhaltung(); } },
    { nullptr, u"Farben", u"Farben bearbeiten...", FrameClassOf<TfmEnBuchhaltungFarben>,
        [](TOptions &o) -> TCustomSettings * { return o.Buchhaltung()->Farben(); } },
    { nullptr, u"Steuersätze", u"Steuersätze bearbeiten...", FrameClassOf<TfmEnBuchhaltungSteuersatz>,
        [](TOptions &o) -> TCustomSettings * { return o.Buchhaltung(); } },
    { nullptr, u"Buchungskreise", u"Buchungskreis hinzufügen, bearbeiten oder löschen...",
        FrameClassOf<TfmEnBuchhaltungBuchungskreis>,
        [](TOptions &o) -> TCustomSettings * { return o.Buchhaltung(); } },
    { nullptr, u"Rechnungsnummer", u"Vorlage Rechnungsnummer bearbeiten...",
        FrameClassOf<TfmEnBuchhaltungRechnungsnummer>, [](TOptions &o) -> TCustomSettings * { return &o; } },
    { u"Planung", u"Planung", u"Allgemeine Einstellungen bearbeiten...", FrameClassOf<TfmEnPlanung>,
        [](TOptions &o) -> TCustomSettings * { return o.Planung(); } },
    { nullptr, u"Farben", u"Farben des Plantools bearbeiten...", FrameClassOf<TfmEnPlanungFarben>,
        [](TOptions &o) -> TCustomSettings * { return o.Planung()->Farben(); } },
    { u"Führerscheinklasse", u"Führerscheinklasse", u"Allgemeine Einstellungen bearbeiten...",
        FrameClassOf<TfmEnFuehrerscheinklasse>,
        [](TOptions &o) -> TCustomSettings * { return o.Fuehrerscheinklasse(); } },
    { nullptr, u"Farben", u"Farben der Führerscheinklasse bearbeiten...",
        FrameClassOf<TfmEnFuehrerscheinklasseFarben>,
        [](TOptions &o) -> TCustomSettings * { return o.Fuehrerscheinklasse()->Farben(); } },
};

} // namespace

TfrmEinstellungen::TfrmEinstellungen(QWidget *owner)
    : TfrmCustomTreePaneDialog(owner)
{
    setWindowTitle(u"Einstellungen"_s);
    // The button panel's height is added so that 419 pixels remain for the rest of the dialog.
    resize(538, 419 + pnlButtons->height());
    // Evaluated at each action update, which is why code that changes a page or the settings calls
    // RequestActionUpdate.
    ActionList->OnUpdate = [this] { btnTake->setEnabled(!ReadOnly() && IsModified()); };
}

bool TfrmEinstellungen::Execute(bool readOnly)
{
    // False does not mean that nothing was saved: a page applied earlier, for instance on a page
    // change, keeps its values.
    return RunModal(Create<TfrmEinstellungen>(nullptr), nullptr, readOnly) == mrOk;
}

TOptions &TfrmEinstellungen::Options() const
{
    return GetOptions();
}

void TfrmEinstellungen::FormCreate()
{
    StorePlacementIn(u"Einstellungen"_s);
    btnOk->setDefault(false);
    btnTake->setEnabled(false);
    TModuleCategory *category = nullptr;
    for (const TOptionPage &page : optionPages) {
        if (page.Category) {
            ModuleManager->AddCategory(QString::fromUtf16(page.Category), -1);
            // The category just added is the last one; rows without a category keep using this
            // pointer until the next one starts.
            category = ModuleManager->GetCategory(ModuleManager->CategoryCount() - 1);
        }
        // Appended directly: "Farben" stands in several categories.
        auto info = std::make_unique<TModuleInfo>(page.FrameClass(), QString::fromUtf16(page.Caption));
        info->HeaderText = QString::fromUtf16(page.HeaderText);
        // This points into the live settings, not to a copy, so comparing and applying reach the
        // real values. It is set before info is moved away.
        info->DataObject = page.Section(Options());
        category->AddModuleInfo(std::move(info));
    }
}

void TfrmEinstellungen::BuildNavTree()
{
    // Clearing and filling the tree would otherwise send its signals while the nodes are
    // incomplete.
    const QSignalBlocker block(vstNavBar);
    vstNavBar->setUpdatesEnabled(false);
    vstNavBar->clear();
    for (int c = 0; c < ModuleManager->CategoryCount(); ++c) {
        TModuleCategory *category = ModuleManager->GetCategory(c);
        // A category without pages has no first module to serve as its top node.
        if (category->ModuleCount() == 0)
            continue;
        // The first page is the top node itself, so the inner loop starts at 1. Optionen with its
        // six pages gives one top node and five children.
        QTreeWidgetItem *top = AddNavNode(nullptr, category->GetModule(0)->Caption, category->GetModule(0));
        for (int m = 1; m < category->ModuleCount(); ++m)
            AddNavNode(top, category->GetModule(m)->Caption, category->GetModule(m));
    }
    vstNavBar->expandAll();
    vstNavBar->setUpdatesEnabled(true);
}

void TfrmEinstellungen::showEvent(QShowEvent *event)
{
    // Before the window maps: a page shown later would widen a visible window.
    if (!FPagesMeasured) {
        // Set before measuring, so the pages are measured once even if the dialog is shown again
        // or the call raises.
        FPagesMeasured = true;
        ReserveWidestPage();
    }
    TfrmCustomTreePaneDialog::showEvent(event);
    // Runs when control is back in the event loop, after this show event. With this as context Qt
    // drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { SelectModule(u"Optionen"_s); }); });
}

// Null if no module is active, it has no data object or its frame is not an option page. Callers
// treat that as nothing to compare or save.
TfmCustomOptionFrame *TfrmEinstellungen::ActiveOptionFrame() const
{
    const TModuleInfo *active = ModuleManager->ActiveModule();
    return active && active->DataObject ? qobject_cast<TfmCustomOptionFrame *>(active->Frame.data())
                                        : nullptr;
}

bool TfrmEinstellungen::IsModified() const
{
    TfmCustomOptionFrame *frame = ActiveOptionFrame();
    if (!frame)
        return false;
    QObject *data = ModuleManager->ActiveModule()->DataObject;
    if (frame->OnCompareData) {
        // Starts as false, so a callback that leaves it alone makes the page count as changed.
        bool equal = false;
        frame->OnCompareData(data, equal);
        return !equal;
    }
    const auto *settings = qobject_cast<TCustomSettings *>(data);
    // Without a settings object or a working copy there is nothing to compare, and the page counts
    // as unmodified.
    return settings && frame->WorkingCopy() && !settings->Equals(*frame->WorkingCopy());
}

void TfrmEinstellungen::ApplyChanges()
{
    applyPage();
}

// Returns false only for invalid input. A missing page or a read-only dialog counts as success, so
// callers can go on; a failed write leaves as an exception after the old values are back.
bool TfrmEinstellungen::applyPage()
{
    TfmCustomOptionFrame *frame = ActiveOptionFrame();
    if (!frame || ReadOnly())
        return true;
    if (!frame->ValidateInput())
        return false;
    QObject *data = ModuleManager->ActiveModule()->DataObject;
    auto *settings = qobject_cast<TCustomSettings *>(data);
    // what the settings held: a file that cannot be written leaves them so, and the page
    // keeps its changes
    const std::unique_ptr<TCustomSettings> before = settings ? settings->Clone() : nullptr;
    // Stands outside the try block, so an exception raised here skips the restore below.
    frame->BeforeApply();
    try {
        // Only values that really differ mark their section changed, so that the file
        // receives the sections the user changed and nothing else.
        if (frame->OnApplyData)
            frame->OnApplyData(data);
        else if (settings && frame->WorkingCopy())
            settings->Assign(*frame->WorkingCopy());
        // Settings that have no file name yet go to the default ini file.
        Options().SaveToFile(Options().FileName().isEmpty() ? GetIniFileName() : Options().FileName());
    } catch (...) {
        // before exists only if settings does, so one test covers both. The state is restored last
        // because Assign can mark the section as changed again.
        if (before) {
            settings->Assign(*before);
            settings->SetObjectState(before->ObjectState());
        }
        RequestActionUpdate();
        throw;
    }
    RequestActionUpdate();
    return true;
}

void TfrmEinstellungen::OkClick()
{
    if (TfmCustomOptionFrame *frame = ActiveOptionFrame(); frame && !ReadOnly()) {
        // Checked even if nothing was changed, so OK does not close the dialog over invalid input.
        // An unmodified page then skips applyPage and the file is not written.
        if (!frame->ValidateInput())
            return;
        if (IsModified() && !applyPage())
            return;
    }
    // Not reached after invalid input or an exception from saving, so the dialog stays open in
    // both cases.
    SetModalResult(mrOk);
}

void TfrmEinstellungen::PageChanging(bool &allowChange)
{
    // The question appears only for a real difference. With No, allowChange keeps the value it
    // came with and the settings are not written.
    if (!ReadOnly() && IsModified()
        && ShowMessageDlg(u"Es wurden Einstellungen geändert!\nWollen Sie die Änderungen speichern?"_s,
               mtWarning, mbYes | mbNo)
            == mrYes)
        allowChange = applyPage(); // invalid input keeps the page; a failed write raises
}

void TfrmEinstellungen::SetReadOnly(bool value)
{
    TfrmCustomTreePaneDialog::SetReadOnly(value);
    ModuleManager->SetReadOnly(value);
    ShowReadOnlyButtons(value);
}

void TfrmEinstellungen::ShowModule(TModuleInfo *module)
{
    TfrmCustomTreePaneDialog::ShowModule(module);
    // The base has to show the module first, since only then is its frame the active one. Setting
    // the callback at each show simply replaces the earlier one.
    if (TfmCustomOptionFrame *frame = ActiveOptionFrame())
        frame->OnEdited = [this] { RequestActionUpdate(); };
    // The new page has its own modified state, so the buttons are brought up to date even without
    // an edit.
    RequestActionUpdate();
}
