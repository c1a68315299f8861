/*
 * Runs the main window: menus, side bar, working area and status bar around a controller that
 * decides the order of start, login, backup and closing. The controller calls back through the
 * functions made in steps, while clicks pass through menuClick or SideBarItemClick, which check
 * the user's rights before they open anything. Menus are built from one table whose rows also
 * carry the rights and targets. Main modules are created on first use, parked when another is
 * chosen and freed by CloseAllMainModules. Construction comes first, then the data is loaded on
 * the first show, and after that the controller's startup runs from the event loop.
 */
#include "Gui/frm_Main.h"

#include "Core/u_FileUtils.h"
#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/frm_CustomMainModule.h"
#include "Gui/frm_LoginDialog.h"
#include "Gui/frm_Splash.h"
#include "Gui/u_ShellFunctions.h"
#include "Gui/u_WebUpdate.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_BenutzerManager.h"
#include "Models/u_ExportManager.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <QScopeGuard>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A default guide template is set and, as far as the cached guides tell, still there: a
// default deleted here or at another workstation leaves "Standard Leitfaden..." disabled. The
// list is not read for the menu's sake; a click reads it.
bool hasDefaultLeitfaden()
{
    const QString oid = GetOptions().DefaultLeitfaden();
    if (IsNullOID(oid))
        return false;
    TdmDataBase *dm = TdmDataBase::Instance();
    const TLeitfadenList *list = dm ? dm->Cached<TLeitfadenList>() : nullptr;
    // Only a list that was read can prove that the template is gone. In the states posEmpty and
    // posPK the answer stays true for a set default; in a read list the template must be found.
    const bool read = list && list->ObjectState() != posEmpty && list->ObjectState() != posPK;
    return !read || list->Find(oid);
}

// The hourglass while it lives.
struct TWaitCursor
{
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copied object
    // would restore twice and take away someone else's cursor.
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

using E = TMenuEnable;

// Returns a reference to the one stored function, so that SetUrlOpener can replace it and openUrl
// uses the replacement from then on.
std::function<bool(const QString &)> &urlOpener()
{
    static std::function<bool(const QString &)> opener
        = [](const QString &url) { return QDesktopServices::openUrl(QUrl(url)); };
    return opener;
}

// Rights of the main modules: group 9, index = tag.
constexpr int GruppeHauptpunkte = 9;

// The lists of theory topics and guide templates open on the database module's cached list.
QObject *cachedListOf(const TMainMenuItem &item)
{
    TdmDataBase *dm = TdmDataBase::Instance();
    const QStringView component(item.Component);
    if (!dm)
        return nullptr;
    if (component == u"btnStammdaten_Theoriethemen")
        return dm->Cached<TTheoriethemaList>();
    if (component == u"btnLeitfaden_Vorlage")
        return dm->Cached<TLeitfadenList>();
    // Other targets get no data object from here and are run with nullptr.
    return nullptr;
}

} // namespace

// These texts, ampersands included, match the Submenu column of MainMenuItems in wording and
// order; a change in one needs the same change in the other.
const QStringList &MainSubmenus()
{
    static const QStringList submenus { u"&Datei"_s, u"&Fahrschüler"_s, u"&Stammdaten"_s, u"&Leitfaden"_s,
        u"&Planung"_s, u"&Berichte"_s, u"E&xtras"_s, u"&Hilfe"_s };
    return submenus;
}

const std::vector<TMainMenuItem> &MainMenuItems()
{
    // Rows of one submenu must stand together, because createMenus opens a new menu whenever the
    // submenu text changes. The component name is the key by which menuClick, menuItemEnabled and
    // cachedListOf pick out special items, so renaming one means changing it there too. A row
    // without a target needs its own branch in menuClick, or a click does nothing. Rows of group 0
    // have no right of their own: they are enabled with E::Always, and runTarget gives them full
    // access. The table is static because the menu actions keep pointers to its rows.
    static const std::vector<TMainMenuItem> items = {
        { u"&Datei", u"Neu an&melden...", u"btnDatei_LogInOut", 0, 0, E::Always, false, nullptr },
        { u"&Datei", u"B&ackup...", u"btnDatei_Backup", 1, 0, E::ReadWrite, true, u"TfrmIBBackup" },
        { u"&Datei", u"Backup-&Verwaltung...", u"btnDatei_Backupverwaltung", 1, 1, E::ReadWrite, false,
            u"TfrmDBBackupverwaltung" },
        { u"&Datei", u"&Export...", u"btnDatei_Export", 1, 3, E::ReadWrite, true, u"TfrmDBExport" },
        { u"&Datei", u"&Import...", u"btnDatei_Import", 1, 4, E::ReadWrite, false, nullptr },
        { u"&Datei", u"&Beenden", u"btnDatei_Terminate", 0, 0, E::Always, true, nullptr },
        { u"&Fahrschüler", u"&Theorieunterricht...", u"btnFahrschueler_Theorieunterricht", 2, 0, E::NotNone,
            false, u"TfrmTheorieunterrichtList" },
        { u"&Fahrschüler", u"&Prüfungstermine...", u"btnFahrschueler_Pruefungstermine", 2, 1, E::NotNone,
            true, u"TfrmPruefungsterminList" },
        { u"&Fahrschüler", u"&Landratsamtsanträge...", u"btnFahrschueler_Landratsamtsantraege", 2, 2,
            E::NotNone, true, u"TfrmLandratsamtsantragList" },
        { u"&Stammdaten", u"Fahr&lehrer...", u"btnStammdaten_Fahrlehrer", 3, 3, E::NotNone, false,
            u"TfrmFahrlehrerList" },
        { u"&Stammdaten", u"Fahr&zeuge...", u"btnStammdaten_Fahrzeuge", 3, 4, E::NotNone, false,
            u"TfrmFahrzeugList" },
        { u"&Stammdaten", u"&Fahrschüler...", u"btnStammdaten_Fahrschueler", 3, 2, E::NotNone, false,
            u"TfrmFahrschuelerList" },
        { u"&Stammdaten", u"Fahr&schulen...", u"btnStammdaten_Fahrschulen", 3, 1, E::NotNone, false,
            u"TfrmFahrschuleList" },
        { u"&Stammdaten", u"Fahr&pruefer...", u"btnStammdaten_Fahrpruefer", 3, 5, E::NotNone, true,
            u"TfrmFahrprueferList" },
        { u"&Stammdaten", u"&Theoriethemen...", u"btnStammdaten_Theoriethemen", 3, 6, E::NotNone, true,
            u"TfrmTheoriethemaList" },
        { u"&Stammdaten", u"&Neue Ausbildung...", u"btnStammdaten_NeueAusbildung", 3, 0, E::ReadWrite, true,
            nullptr },
        { u"&Leitfaden", u"Leitfaden / &Vorlagendesign...", u"btnLeitfaden_Vorlage", 4, 1, E::NotNone, false,
            u"TfrmLeitfadenVorlageList" },
        { u"&Leitfaden", u"&Leitfaden...", u"btnLeitfaden_Formular", 4, 0, E::NotNone, true, nullptr },
        { u"&Leitfaden", u"&Standard Leitfaden...", u"btnLeitfaden_Standard", 4, 0, E::NotNone, false,
            nullptr },
        { u"&Planung", u"&Tagesplan Fahrlehrer...", u"btnTagesplan_Fahrlehrer", 5, 0, E::NotNone, false,
            u"TfrmTPlanFahrlehrer" },
        { u"&Planung", u"&Wochenplan Fahrlehrer...", u"btnWochenplan_Fahrlehrer", 5, 2, E::NotNone, false,
            u"TfrmWPlanFahrlehrer" },
        { u"&Planung", u"&Offene Fahrstunden...", u"btnPlanung_FahrstundeOffenList", 5, 4, E::NotNone, true,
            u"TfrmPlanFahrstundeOffenList" },
        { u"&Planung", u"&Fahrstunden verbuchen...", u"btnPlanung_FahrstundeBuchenList", 5, 4, E::NotNone,
            false, u"TfrmPlanFahrstundeBuchenList" },
        { u"&Planung", u"Tages&nachweis...", u"btnPlanung_Tagesnachweis", 5, 5, E::NotNone, true,
            u"TfrmTagesnachweisList" },
        { u"&Berichte", u"&Ausbildungen...", u"btnBericht_AusbildungList", 6, 0, E::NotNone, false,
            u"TfrmDruckAusbildungList", true },
        { u"&Berichte", u"Ausbildungsbescheinigung &Mofa...", u"btnBericht_BescheinigungMofa", 6, 1,
            E::NotNone, true, u"TfrmDruckABBescheinigungMofa", true },
        { u"&Berichte", u"Ausbildungsbescheinigung &Praxis...", u"btnBericht_BescheinigungPraxis", 6, 2,
            E::NotNone, false, u"TfrmDruckABBescheinigungPraxis", true },
        { u"&Berichte", u"Ausbildungsbescheinigung Praxis &Bus...", u"btnBericht_BescheinigungPraxisBus", 6,
            3, E::NotNone, false, u"TfrmDruckABBescheinigungPraxisBus", true },
        { u"&Berichte", u"Ausbildungsbescheinigung T&heorie...", u"btnBericht_BescheinigungTheorie", 6, 4,
            E::NotNone, false, u"TfrmDruckABBescheinigungTheorie", true },
        { u"&Berichte", u"Ausbildungsbescheinigung &Kompakt...", u"btnBericht_BescheinigungKompakt", 6, 5,
            E::NotNone, false, u"TfrmDruckABBescheinigungKompakt", true },
        { u"&Berichte", u"&Teilnahmebescheinigung Schulung B96...", u"btnBericht_TeilnahmebescheinigungFSB96",
            6, 6, E::NotNone, true, u"TfrmDruckTeilnahmebescheinigungFSB96", true },
        { u"&Berichte", u"Teilnahmebescheinigung S&chulung B196...",
            u"btnBericht_TeilnahmebescheinigungFSB196", 6, 7, E::NotNone, false,
            u"TfrmDruckTeilnahmebescheinigungFSB196", true },
        { u"&Berichte", u"Teilnahmebescheinigung Sch&ulung B197...",
            u"btnBericht_TeilnahmebescheinigungFSB197", 6, 12, E::NotNone, false,
            u"TfrmDruckTeilnahmebescheinigungFSB197", true },
        { u"&Berichte", u"Teilnahmebescheinigung &LSM...", u"btnBericht_TeilnahmebescheinigungLSM", 6, 8,
            E::NotNone, false, u"TfrmDruckTeilnahmebescheinigungLSM", true },
        { u"&Berichte", u"Teilnahmebescheinigung &EH...", u"btnBericht_TeilnahmebescheinigungEH", 6, 9,
            E::NotNone, false, u"TfrmDruckTeilnahmebescheinigungEH", true },
        { u"&Berichte", u"Ausbildungs&nachweis...", u"btnBericht_Ausbildungsnachweis", 6, 10, E::NotNone,
            true, u"TfrmDruckAusbildungsnachweis", true },
        { u"&Berichte", u"Bestätigung &Schule...", u"btnBericht_Bestaetigung", 6, 11, E::NotNone, true,
            u"TfrmDruckBestaetigung", true },
        { u"E&xtras", u"Benutzer&verwaltung...", u"btnExtras_Benutzerverwaltung", 7, 0, E::NotNone, false,
            u"TfrmBerechtigung" },
        { u"E&xtras", u"Mas&ter-Passwort ändern...", u"btnExtras_MasterPasswort", 0, 0, E::Always, false,
            u"TfrmMasterPasswort" },
        { u"E&xtras", u"&WebModul-Verwaltung...", u"btnExtras_WebModulverwaltung", 7, 1, E::Never, false,
            nullptr },
        { u"E&xtras", u"&Preislisten...", u"btnExtras_Preisverwaltung", 7, 3, E::NotNone, true,
            u"TfrmPreislisteList" },
        { u"E&xtras", u"&Zusatzkosten...", u"btnExtras_ZusatzkostenList", 7, 4, E::NotNone, false,
            u"TfrmZusatzkostenList" },
        { u"E&xtras", u"&Nachschlagelisten...", u"btnExtras_Lookupverwaltung", 7, 2, E::NotNone, true,
            u"TfrmLookupManager" },
        { u"E&xtras", u"&Kontenliste...", u"btnExtras_KontoList", 7, 5, E::NotNone, true, u"TfrmKontoList" },
        { u"E&xtras", u"&Buchkontoliste...", u"btnExtras_BuchkontoList", 7, 6, E::NotNone, false,
            u"TfrmBuchkontoList" },
        { u"E&xtras", u"&Mandantenliste...", u"btnExtras_MandantList", 7, 7, E::NotNone, false,
            u"TfrmMandantList" },
        { u"E&xtras", u"&Ausbildungsarten...", u"btnExtras_AusbildungsartList", 7, 8, E::NotNone, true,
            u"TfrmAusbildungsartList" },
        { u"E&xtras", u"&Druckausrichtungen...", u"btnExtras_Druckeinstellungen", 7, 9, E::NotNone, true,
            u"TfrmDruckausrichtungList" },
        { u"E&xtras", u"&Einstellungen...", u"btnExtras_Einstellungen", 7, 10, E::NotNone, false,
            u"TfrmEinstellungen" },
        { u"&Hilfe", u"&Hilfethemen", u"btnHilfe_Hilfe", 0, 0, E::Always, false, u"Hilfe.Inhalt" },
        { u"&Hilfe", u"&Direkthilfe", u"btnHilfe_Direkt", 0, 0, E::Always, false, u"Hilfe.Direkthilfe" },
        { u"&Hilfe", u"&Produkt Homepage", u"btnHilfe_Homepage", 0, 0, E::Always, true, nullptr },
        { u"&Hilfe", u"&Sende Fehlerbeschreibung zu", u"btnHilfe_FehlerSenden", 0, 0, E::Always, false,
            nullptr },
        { u"&Hilfe", u"Auf neue Programm-&Updates prüfen", u"btnHilfe_CheckNewLzrModulsAvailable", 0, 0,
            E::Always, true, nullptr },
        { u"&Hilfe", u"&Info...", u"btnHilfe_Info", 0, 0, E::Always, true, u"TfrmAbout", true },
    };
    return items;
}

QIcon SideBarIcon(int tag)
{
    // theme icon by meaning; a style icon where the theme has none
    static const struct
    {
        const char *Theme;
        QStyle::StandardPixmap Fallback;
    } icons[7] = {
        { "x-office-address-book", QStyle::SP_FileDialogContentsView },
        { "x-office-document", QStyle::SP_FileIcon },
        { "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView },
        { "x-office-calendar", QStyle::SP_FileDialogInfoView },
        { "task-due", QStyle::SP_DialogApplyButton },
        { "accessories-text-editor", QStyle::SP_FileDialogListView },
        { "x-office-presentation", QStyle::SP_ComputerIcon },
    };
    // A tag outside 0 to 6 gives an empty icon and not a read beyond the table.
    if (tag < 0 || tag >= 7)
        return {};
    // the style's icon only where needed: making it looks up the theme and reads image files
    const QIcon themed = ThemeIcon(QString::fromLatin1(icons[tag].Theme), QIcon());
    return themed.isNull() ? QApplication::style()->standardIcon(icons[tag].Fallback) : themed;
}

const std::array<TSideBarItem, 7> &SideBarItems()
{
    // The window uses the position in this array, 0 to 6, as the tag of an entry: for its icon,
    // its module slot, its class and its right in group 9. Moving an entry therefore means moving
    // its counterparts as well. "Termine", for example, stands at position 3 and takes the
    // calendar icon, the fourth in SideBarIcon.
    static const std::array<TSideBarItem, 7> items = { {
        { u"Übersicht", 0 },
        { u"Ausbildungen", 1 },
        { u"Buchhaltung", 3 },
        { u"Termine", 4 },
        { u"Aufgaben", 5 },
        { u"Notizen", 6 },
        { u"Statistik", 7 },
    } };
    return items;
}

void SetUrlOpener(std::function<bool(const QString &url)> opener)
{
    // An empty function is allowed: openUrl tests for it and shows its failure message without a
    // call.
    urlOpener() = std::move(opener);
}

QString ProduktHomepage()
{
    return ReadUnlistedSetting(u"Options"_s, u"ProduktHomepage"_s);
}

QString SupportMailAdresse()
{
    return ReadUnlistedSetting(u"Options"_s, u"SupportMailAdresse"_s);
}

QString NoAddressMessage(const QString &what, const QString &key)
{
    // The three texts are filled in by one call, so a percent sign in the file path is not
    // mistaken for a further placeholder.
    return u"Es ist keine %1 eingerichtet.\r\nSie wird in der Einstellungsdatei \"%2\" im Abschnitt "
           "[Options] unter \"%3\" eingetragen."_s.arg(what, QDir::toNativeSeparators(GetIniFileName()), key);
}

// --- construction ---------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
    , SideBar(new QListWidget)
    , pnlWorkingArea(new QWidget)
    , lblWorkingArea(new QLabel(pnlWorkingArea))
    , FController(TMainSteps {})
    , FTimer(new QTimer(this))
    , FWebUpdateManager(new TWebUpdateManager(this))
    , FormStorage(new TFormStorage(this))
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(u"Lenzora"_s);
    setMinimumSize(320, 250);
    resize(ClientSizeOnScreen(this, QSize(1024, 700)));
    FormStorage->setObjectName(u"FormStorage"_s);
    FormStorage->IniFileName = GetWindowStateFileName();
    FormStorage->IniSection = u"Lenzora"_s;
    // Switched on after the file and the section are set, and after the default size, which serves
    // as long as no stored placement replaces it.
    FormStorage->SetActive(true);

    SideBar->setObjectName(u"SideBar"_s);
    SideBar->setViewMode(QListView::IconMode);
    SideBar->setFlow(QListView::TopToBottom);
    SideBar->setMovement(QListView::Static);
    SideBar->setWrapping(false);
    SideBar->setIconSize(QSize(32, 32));
    SideBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // as wide as its widest caption
    int itemWidth = 80;
    // Each caption gets 16 pixels of margin, and 80 is the least width. A widest caption of 60
    // pixels gives 76, so 80 stays; one of 90 gives 106.
    for (const TSideBarItem &entry : SideBarItems())
        itemWidth = std::max(
            itemWidth, SideBar->fontMetrics().horizontalAdvance(QString::fromUtf16(entry.Caption)) + 16);
    // Icon, one line of text and 12 pixels of air: with a font 16 pixels high an entry is 60
    // pixels high.
    const int itemHeight = 32 + SideBar->fontMetrics().height() + 12;
    for (int tag = 0; tag < 7; ++tag) {
        auto *item = new QListWidgetItem(QString::fromUtf16(SideBarItems()[tag].Caption), SideBar);
        item->setData(Qt::UserRole, tag);
        item->setIcon(SideBarIcon(tag));
        item->setSizeHint(QSize(itemWidth, itemHeight));
    }
    // The width of the vertical scroll bar is always included, so that the bar does not cover the
    // captions when a low window makes it appear.
    SideBar->setFixedWidth(
        itemWidth + 2 * SideBar->frameWidth() + SideBar->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    connect(SideBar, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled)
            RunGuarded([this, item] { SideBarItemClick(item->data(Qt::UserRole).toInt()); });
    });
    // the arrows move among the entries; Enter and Space open the focused one
    SideBar->installEventFilter(this);

    pnlWorkingArea->setObjectName(u"pnlWorkingArea"_s);
    // The module and the label sit in this panel without a layout. The filter catches the panel's
    // resize events, and layoutModule then fits both to the new size.
    pnlWorkingArea->installEventFilter(this);
    lblWorkingArea->setObjectName(u"lblWorkingArea"_s);
    lblWorkingArea->setAlignment(Qt::AlignCenter);
    QFont font = lblWorkingArea->font();
    font.setPixelSize(13);
    lblWorkingArea->setFont(font);

    auto *central = new QWidget;
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(SideBar);
    row->addWidget(pnlWorkingArea, 1);
    setCentralWidget(central);

    // A width of 0 marks the panel for the current training: it has no minimum and, as the only
    // one with a stretch factor, takes the space that the others leave.
    const int widths[4] = { 25, 140, 0, 60 };
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setObjectName(u"StatusPanel%1"_s.arg(i));
        if (widths[i] > 0)
            StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    createMenus();

    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    // The controller was created with empty steps, because the real ones capture this window and
    // its members. They must be in place before FormShow queues the startup.
    FController.Steps() = steps();

    UpdateLoginIndicator();
    UpdateUserPanel();
    UpdateWorkingAreaCaption();
    UpdateActions();
    // This handler and the lock observer below are registered outside the window and capture it,
    // so the destructor has to take both back.
    SetIdleUpdateHandler([this] { UpdateActions(); });
    TFbLockWait::SetObserver([this](bool waiting) { ShowLockWait(waiting); });
}

TfrmMain::~TfrmMain()
{
    // Both callbacks go first, since a call that arrives during the teardown would reach a window
    // whose parts are already being freed.
    TFbLockWait::SetObserver({});
    SetIdleUpdateHandler({});
    // also when the program ends without closing the window (end of the session, quit)
    if (FShown && isVisible())
        FormStorage->SaveFormPlacement();
    CloseAllMainModules();
}

TMainSteps TfrmMain::steps()
{
    // Each entry is one action that the controller can ask for; the window supplies the dialogs
    // and widgets and leaves the order to the controller. The functions capture the window, so
    // they may not be called after its end.
    TMainSteps s;
    s.FreeSplash = [] { FreeSplashForm(); };
    s.StartUpdateCheck = [this] {
        // The result comes through a callback. It is only noted in the controller here; the
        // message to the user is a step of its own.
        FWebUpdateManager->StartNewVersionCheck([this](bool found) {
            if (found)
                FController.SetNewVersionFound(1);
        });
    };
    // The wizard shows itself only on an empty database; it and the question that follows
    // name the school, which the title then shows.
    s.FirstRunWizard = [this] {
        RunShellFunction(u"TfrmErsteinrichtung"_s);
        UpdateCaption();
    };
    s.SchoolIdentity = [this] {
        RunShellFunction(u"TfrmFahrschuleEinrichten"_s);
        UpdateCaption();
    };
    s.LoginDialog = [this] {
        std::unique_ptr<TfrmLoginDialog> dialog(TBaseForm::Create<TfrmLoginDialog>(this));
        return ShowModal(*dialog) == mrOk;
    };
    s.Backup = [] { return RunShellFunction(u"TBackupManager"_s); };
    s.InstalledReportVersion = [] {
        // Without a database module the installed version counts as 0.
        const TdmDataBase *dm = TdmDataBase::Instance();
        return dm ? dm->GetStandardBerichtVersion() : 0;
    };
    // The standard-report package beside the program; without one the templates packed
    // into the program, which StandardBerichte.Import then installs.
    s.AvailableReportVersion = [] {
        const int package = GetStandardBerichteFileVersion();
        // A negative number means that there is no package. With -1 the version built into the
        // program is used; 0 or 12 would be taken as the package's version.
        return package >= 0 ? package : StandardBerichteVersion;
    };
    s.ImportStandardReports = [] {
        const TWaitCursor waitCursor;
        return RunShellFunction(u"StandardBerichte.Import"_s);
    };
    // An overview that is not built yet is not announced at every login.
    s.OpenFirstModule = [this] {
        if (!MainModuleClass(0))
            return;
        SideBar->setCurrentRow(0);
        SideBarItemClick(0);
    };
    s.CloseAllMainModules = [this] { CloseAllMainModules(); };
    s.LoginChanged = [this] {
        UpdateUserPanel();
        UpdateLoginIndicator();
        UpdateWorkingAreaCaption();
        UpdateActions();
    };
    s.PostBackupStore = [this] {
        // Queued, so that the dialog opens after the running step has returned to the event loop
        // and not in the middle of it. With the window as context the call is dropped if the
        // window is gone by then. RunGuarded is inside the queued function because a guard around
        // the posting would be over before the work starts.
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { FController.BackupStore(); }); }, Qt::QueuedConnection);
    };
    s.BackupStoreDialog = [] { RunShellFunction(u"TfrmDBBackupsicherung"_s); };
    s.PostNewVersion = [this] {
        QMetaObject::invokeMethod(
            this, [this] { RunGuarded([this] { FController.NewVersionMessage(); }); }, Qt::QueuedConnection);
    };
    s.NewVersionNotice = [] { RunShellFunction(u"WebUpdate.NewVersionNotice"_s); };
    s.Terminate = [this] {
        // Set before quitting, because closeEvent passes this flag to the controller's CloseQuery
        // if the window is closed on the way out.
        CloseWithoutAsking = true;
        QApplication::quit();
    };
    // The clock and the controller's regular work start with this step, not with the window: until
    // then the timer is set up but stands still.
    s.EnableTimer = [this] { FTimer->start(); };
    return s;
}

void TfrmMain::createMenus()
{
    QMenu *menu = nullptr;
    QString current;
    for (const TMainMenuItem &item : MainMenuItems()) {
        const QString submenu = QString::fromUtf16(item.Submenu);
        // A change of the submenu text opens a new menu, which is why the table has to be grouped.
        // The object name drops the ampersand: "E&xtras" becomes "bsiExtras".
        if (submenu != current) {
            current = submenu;
            menu = menuBar()->addMenu(submenu);
            menu->setObjectName(u"bsi%1"_s.arg(QString(submenu).remove(u'&')));
        }
        if (item.SeparatorBefore)
            menu->addSeparator();
        const QString caption = QString::fromUtf16(item.Caption);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf16(item.Component));
        // The hint is the caption without ampersands and dots: "Neu an&melden..." gives "Neu
        // anmelden". The one exception below spells out a shortened caption.
        QString hint = QString(caption).remove(u'&').remove(u"..."_s);
        if (action->objectName() == u"btnBericht_BescheinigungKompakt"_s)
            hint = u"Ausbildungsbescheinigung Kompaktausbildung"_s;
        action->setStatusTip(hint);
        action->setToolTip(hint);
        if (action->objectName() == u"btnHilfe_Hilfe"_s)
            action->setShortcut(QKeySequence(Qt::Key_F1));
        if (action->objectName() == u"btnDatei_LogInOut"_s)
            FLogInOut = action;
        // The lambda keeps the address of the table row, which stays valid because the table is
        // static. It copies that address; capturing the loop variable by reference would leave it
        // dangling after the loop.
        connect(action, &QAction::triggered, this,
            [this, p = &item] { RunGuarded([this, p] { menuClick(*p); }); });
        FMenuActions.emplace_back(&item, action);
    }
}

QAction *TfrmMain::MenuAction(const QString &component) const
{
    for (const auto &[item, action] : FMenuActions)
        if (action->objectName() == component)
            return action;
    return nullptr;
}

void TfrmMain::ClickMenuItem(const QString &component)
{
    // Takes the same path as a real click, RunGuarded included. An unknown component name does
    // nothing.
    for (const auto &[item, action] : FMenuActions)
        if (action->objectName() == component) {
            RunGuarded([this, p = item] { menuClick(*p); });
            return;
        }
}

bool TfrmMain::IsLoggedIn() const
{
    return BenutzerManager().LoggedIn();
}

// --- menus and rights -----------------------------------------------------------------------

bool TfrmMain::menuItemEnabled(const TMainMenuItem &item) const
{
    const TAccessRight r = BenutzerManager().Recht(item.Gruppe, item.Index);
    switch (item.Enable) {
    case E::Always:
        // the organisation's secret is the master administrator's alone
        if (QStringView(item.Component) == u"btnExtras_MasterPasswort")
            return BenutzerManager().IsMasterAdmin();
        return true;
    case E::Never:
        return false;
    case E::NotNone:
        // The standard guide needs two things: a default template that is not known to be deleted,
        // and then a right like its neighbours.
        if (QStringView(item.Component) == u"btnLeitfaden_Standard" && !hasDefaultLeitfaden())
            return false;
        return !IsAccessNone(r);
    case E::ReadWrite:
        return IsAccessReadWrite(r);
    }
    return false;
}

void TfrmMain::UpdateActions()
{
    // This method is also the idle handler and so runs very often. The tests behind it must stay
    // cheap, which is why hasDefaultLeitfaden does not read a list.
    for (const auto &[item, action] : FMenuActions)
        action->setEnabled(menuItemEnabled(*item));
    actLogInOutUpdate();

    const bool loggedIn = IsLoggedIn();
    SideBar->setEnabled(loggedIn);
    for (int tag = 0; tag < SideBar->count(); ++tag) {
        QListWidgetItem *item = SideBar->item(tag);
        // The position in the side bar is also the index of the right in group 9. A module with a
        // read right stays enabled; it is set to read-only when it opens.
        const bool enabled = loggedIn && !IsAccessNone(BenutzerManager().Recht(GruppeHauptpunkte, tag));
        item->setFlags(enabled ? (item->flags() | Qt::ItemIsEnabled) : (item->flags() & ~Qt::ItemIsEnabled));
    }
    UpdateAusbildungPanel();
}

void TfrmMain::actLogInOutUpdate()
{
    if (!FLogInOut)
        return;
    const bool loggedIn = IsLoggedIn();
    FLogInOut->setText(loggedIn ? u"Ab&melden..."_s : u"Neu an&melden..."_s);
    const QString hint = loggedIn ? u"Aus dem Programm abmelden"_s : u"Neu beim Programm anmelden"_s;
    FLogInOut->setStatusTip(hint);
    FLogInOut->setToolTip(hint);
}

void TfrmMain::runTarget(const TMainMenuItem &item)
{
    // The right is checked again here, since it may have changed after the item was last enabled.
    // Take a user with a read right: "Fahrlehrer", a NotNone row, opens read-only, while "Export",
    // a ReadWrite row, is refused by RaiseNoAccess. The report rows and the info box have
    // NeverReadOnly set and are opened without the read-only flag whatever the right.
    const TAccessRight r = item.Gruppe == 0 ? arReadWrite : BenutzerManager().Recht(item.Gruppe, item.Index);
    if (item.Enable == E::ReadWrite) {
        if (!IsAccessReadWrite(r))
            RaiseNoAccess();
    } else {
        RequireAccess(r);
    }
    RunShellFunction(
        QString::fromUtf16(item.Target), cachedListOf(item), !item.NeverReadOnly && IsAccessReadOnly(r));
}

void TfrmMain::menuClick(const TMainMenuItem &item)
{
    const QStringView component(item.Component);
    // Runs on every way out, also when a branch raises, so that the menu matches the state after a
    // login, a logout or a cancelled action.
    const auto update = qScopeGuard([this] { UpdateActions(); });
    if (item.Enable == E::Never)
        return;
    if (component == u"btnDatei_LogInOut") {
        FController.LogInOut();
    } else if (component == u"btnDatei_Terminate") {
        // The user has chosen to end the program, so closeEvent tells the controller with this
        // flag that no question is needed. It must be set before close, which runs closeEvent at
        // once.
        CloseWithoutAsking = true;
        close();
    } else if (component == u"btnDatei_Import") {
        btnDatei_ImportClick();
    } else if (component == u"btnStammdaten_NeueAusbildung") {
        btnStammdaten_NeueAusbildungClick();
    } else if (component == u"btnLeitfaden_Formular") {
        btnLeitfaden_FormularClick();
    } else if (component == u"btnLeitfaden_Standard") {
        btnLeitfaden_StandardClick();
    } else if (component == u"btnHilfe_Homepage") {
        if (ProduktHomepage().isEmpty())
            ShowInfoMessage(NoAddressMessage(u"Produkt-Homepage"_s, u"ProduktHomepage"_s));
        else
            openUrl(
                ProduktHomepage(), u"%1 kann nicht ausgeführt werden!\r\nKein Internet-Browser gefunden!"_s);
    } else if (component == u"btnHilfe_FehlerSenden") {
        if (SupportMailAdresse().isEmpty())
            ShowInfoMessage(
                NoAddressMessage(u"E-Mail-Adresse für Fehlerbeschreibungen"_s, u"SupportMailAdresse"_s));
        else
            openUrl(u"mailto:"_s + SupportMailAdresse(),
                u"%1 kann nicht ausgeführt werden!\r\nKein E-Mail Programm gefunden!"_s);
    } else if (component == u"btnHilfe_CheckNewLzrModulsAvailable") {
        btnHilfe_CheckNewLzrModulsAvailableClick();
    } else if (item.Target) {
        runTarget(item);
    }
}

void TfrmMain::btnDatei_ImportClick()
{
    if (!IsAccessReadWrite(BenutzerManager().Rechte().RechteDatei()->DBImport()))
        RaiseNoAccess();
    // nothing is closed for an import that cannot run
    if (!IsShellFunctionAvailable(u"TfrmDBImport"_s)) {
        // Called all the same, so that the shell function itself can report that it is not
        // available.
        RunShellFunction(u"TfrmDBImport"_s);
        return;
    }
    if (ShowMessageDlg(u"Vor dem Import von Daten werden alle Fenster geschlossen.\r\n"
                       "Nicht gespeicherte Daten gehen verloren.\r\n\r\n"
                       "Wollen Sie mit dem Import weiter machen?\r\n"_s,
            mtWarning, TMsgDlgButtons(mbYes) | mbNo, mrNo)
        != mrYes)
        return;
    // The modules go before the lists are closed, because their pages work on objects from those
    // lists. The wait cursor covers only the closing and is gone when the import dialog opens.
    CloseAllMainModules();
    TdmDataBase *dm = TdmDataBase::Instance();
    {
        const TWaitCursor waitCursor;
        if (dm) {
            dm->CloseStammdaten();
            dm->CloseDynamicLookups();
        }
    }
    RunShellFunction(u"TfrmDBImport"_s);
    // The cleared master lists are read again on their next use.
    if (dm) {
        dm->LoadDynamicLookups();
        dm->LoadBuchhaltungLists();
    }
}

void TfrmMain::btnStammdaten_NeueAusbildungClick()
{
    // the same rule as the item's enabling: a read right cannot create a training
    if (!IsAccessReadWrite(BenutzerManager().Rechte().RechteStammdaten()->Ausbildung()))
        RaiseNoAccess();
    // The unique_ptr owns the new training until it is added to the list, so cancelling the dialog
    // in any round frees it. Its school is preset from the options.
    auto ausbildung = std::make_unique<TAusbildung>();
    ausbildung->SetFahrschuleOID(GetOptions().FahrschuleOID());
    TdmDataBase *dm = TdmDataBase::Instance();
    TAusbildungList *list = dm ? dm->Cached<TAusbildungList>() : nullptr;
    // A failed save shows its message and opens the dialog again with the input.
    for (;;) {
        if (!RunShellFunction(u"TfrmAusbildung"_s, ausbildung.get(), false))
            return;
        try {
            // The plain pointer is needed because release empties the unique_ptr when the list
            // takes over. If the save raises, takeBack removes the training from the list and
            // gives it back to the unique_ptr while the exception unwinds. The message is then
            // shown, and the next round opens the dialog with the same object. After a successful
            // save takeBack is dismissed, and the training stays with the list.
            TAusbildung *neu = ausbildung.get();
            if (list) {
                list->Add(ausbildung.release());
                // no half-added training stays in the list; the input goes back to the dialog
                auto takeBack
                    = qScopeGuard([&] { ausbildung.reset(qobject_cast<TAusbildung *>(list->Extract(neu))); });
                neu->SaveNewWithGrundbetrag();
                takeBack.dismiss();
            } else {
                neu->SaveNewWithGrundbetrag();
            }
            break;
        } catch (const Exception &e) {
            ShowMessageDlg(e.Message(), mtError, mbOK);
        }
    }
    // Reached only through the break after a successful save, so observers are not told of a
    // training that was cancelled.
    ObserverManager().SubjectAusbildung()->NotifyChange(ChangeKind::Added);
}

void TfrmMain::btnLeitfaden_FormularClick()
{
    const TAccessRight r = RequireAccess(BenutzerManager().Rechte().RechteLeitfaden()->Leitfaden());
    TdmDataBase *dm = TdmDataBase::Instance();
    TLeitfadenList *list = dm ? dm->Cached<TLeitfadenList>() : nullptr;
    if (list)
        EnsureRead(list);
    // Input and result share this object: the selection dialog gets the list and leaves the chosen
    // guide in Selected. If the call returns false, or Selected is no guide, nothing opens.
    TShellCall selection { list, true, nullptr };
    if (!RunShellFunction(u"TfrmLeitfadenSelection"_s, selection))
        return;
    if (auto *leitfaden = qobject_cast<TLeitfaden *>(selection.Selected))
        RunShellFunction(u"TfrmLeitfadenErledigt"_s, leitfaden, IsAccessReadOnly(r));
}

void TfrmMain::btnLeitfaden_StandardClick()
{
    const TAccessRight r = RequireAccess(BenutzerManager().Rechte().RechteLeitfaden()->Leitfaden());
    const QString oid = GetOptions().DefaultLeitfaden();
    if (IsNullOID(oid))
        return;
    TdmDataBase *dm = TdmDataBase::Instance();
    TLeitfadenList *list = dm ? dm->Cached<TLeitfadenList>() : nullptr;
    if (!list)
        return;
    dm->RefreshCachedLists(); // a template deleted at another workstation is gone
    EnsureRead(list);
    if (auto *leitfaden = qobject_cast<TLeitfaden *>(list->Find(oid))) {
        RunShellFunction(u"TfrmLeitfadenErledigt"_s, leitfaden, IsAccessReadOnly(r));
        return;
    }
    // the default points to a deleted template: it is no default any more
    GetOptions().SetDefaultLeitfaden(QString());
    UpdateActions();
    ShowMessageDlg(u"Der Standard-Leitfaden ist nicht mehr vorhanden."_s, mtInformation, mbOK);
}

void TfrmMain::btnHilfe_CheckNewLzrModulsAvailableClick()
{
    if (!RunShellFunction(u"WebUpdate.Check"_s))
        return;
    // The date moves only after a check that returned true; after any other result the earlier
    // reminder date stays.
    GetOptions().WebUpdate()->SetNewLzrModulsLastRemindDate(Today());
    if (ShowMessageDlg(
            u"Wollen Sie das Programm jetzt beenden?"_s, mtConfirmation, TMsgDlgButtons(mbYes) | mbNo)
        == mrYes) {
        CloseWithoutAsking = true;
        close();
    }
}

void TfrmMain::openUrl(const QString &url, const QString &failure)
{
    // The failure text must contain %1, which is replaced by the address. A missing opener and one
    // that returns false are treated alike.
    if (!urlOpener() || !urlOpener()(url))
        ShowInfoMessage(failure.arg(url));
}

// --- side bar and main modules --------------------------------------------------------------

void TfrmMain::SideBarItemClick(int tag)
{
    // A click on the module already shown does nothing, so its state is kept and no reload takes
    // place.
    if (!IsLoggedIn() || tag == FCurrentModuleTag)
        return;
    pnlWorkingArea->setUpdatesEnabled(false);
    // Painting is held back during the change, which avoids flicker, and comes back on every way
    // out, even when a right is missing and RequireAccess raises. This guard is made before
    // noModule and so runs after it.
    const auto unlock = qScopeGuard([this] {
        pnlWorkingArea->setUpdatesEnabled(true);
        UpdateWorkingAreaCaption();
    });
    FCurrentModuleTag = tag;
    if (FCurrentModule) {
        // The old module is told first, while it is still in place, and then moved. The position
        // is what IsShownModule looks at, so a parked module answers false and can put off its
        // refreshing.
        FCurrentModule->MainModuleHiding();
        FCurrentModule->move(TfrmCustomMainModule::ParkedLeft, 0);
        FCurrentModule->hide();
        // a refused or unavailable module leaves the working area empty, not the parked one current
        FCurrentModule = nullptr;
    }
    if (tag < 0 || tag >= 7)
        return;
    // a refused or unavailable module leaves no item chosen, so that a later click tries again
    auto noModule = qScopeGuard([this] {
        FCurrentModuleTag = -1;
        unmarkSideBar();
    });
    // No access raises here. The old module is already parked by then, and the two guards clear
    // the tag and the selection and write the caption for an empty working area.
    const TAccessRight r = RequireAccess(BenutzerManager().Recht(GruppeHauptpunkte, tag));
    // a module shown again lists what other workstations stored meanwhile
    if (TdmDataBase *dm = TdmDataBase::Instance())
        dm->RefreshCachedLists();
    // A slot is filled once and used again later; CloseAllMainModules empties it. For a tag
    // without a class the shell function is run under the class name instead, and the slot stays
    // empty.
    if (!FModules[tag]) {
        const TMainModuleClass moduleClass = MainModuleClass(tag);
        if (!moduleClass) {
            RunShellFunction(MainModuleClassName(tag));
            return;
        }
        FModules[tag] = moduleClass(pnlWorkingArea);
        if (auto *uebersicht = qobject_cast<TfrmUebersicht *>(FModules[tag]))
            connect(uebersicht, &TfrmUebersicht::AktuelleAusbildungChanged, this,
                [this] { UpdateAusbildungPanel(); });
    }
    // From here on the module counts as open. Its access mode is set each time, because the rights
    // may differ from those at its last showing. In MainModuleShowing a reused module is still at
    // its parked position; layoutModule moves it to the left edge 0, and from then on
    // IsShownModule is true. MainModuleShown comes last, when the module is visible.
    noModule.dismiss();
    FCurrentModule = FModules[tag];
    FCurrentModule->SetReadOnly(IsAccessReadOnly(r));
    FCurrentModule->setParent(pnlWorkingArea);
    FCurrentModule->MainModuleShowing();
    layoutModule();
    FCurrentModule->show();
    FCurrentModule->MainModuleShown();
}

void TfrmMain::layoutModule()
{
    if (FCurrentModule)
        FCurrentModule->setGeometry(pnlWorkingArea->rect());
    lblWorkingArea->setGeometry(pnlWorkingArea->rect());
}

void TfrmMain::CloseAllMainModules()
{
    if (FCurrentModule) {
        // The pointer is cleared before anything is deleted, so that an update of the caption or
        // the status bar in between does not use a freed module.
        FCurrentModule->move(TfrmCustomMainModule::ParkedLeft, 0);
        FCurrentModule = nullptr;
    }
    FCurrentModuleTag = -1;
    // the order in which the modules are freed
    for (int tag : { 0, 1, 2, 4, 3, 5, 6 }) {
        // Deleting an empty slot has no effect. With the slots set to nullptr, the next click
        // creates the module anew, for the user who is then logged in.
        delete FModules[tag];
        FModules[tag] = nullptr;
    }
    UpdateWorkingAreaCaption();
    unmarkSideBar();
}

void TfrmMain::unmarkSideBar()
{
    SideBar->clearSelection();
    SideBar->setCurrentRow(-1);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A list view makes its first entry current when it takes the focus without one; with no
    // worksheet open (after logging out and in again) that entry looked chosen while the
    // working area said to choose one. The arrow keys still start at the first entry.
    if (watched == SideBar && event->type() == QEvent::FocusIn && FCurrentModuleTag < 0) {
        // The list handles the event first and makes its first entry current; only then can the
        // mark be removed. The cast is needed because event is public in QObject but protected in
        // the widget class. Returning true keeps Qt from delivering the same event a second time,
        // which would bring the mark back.
        static_cast<QObject *>(SideBar)->event(event);
        unmarkSideBar();
        return true;
    }
    if (watched == pnlWorkingArea && event->type() == QEvent::Resize)
        layoutModule();
    if (watched == SideBar && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool opens
            = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // The key is used up even when the entry is disabled or none is current. With a modifier
        // such as Ctrl held, it goes on to the normal handling.
        if (opens && key->modifiers() == Qt::NoModifier) {
            if (const QListWidgetItem *item = SideBar->currentItem();
                item && (item->flags() & Qt::ItemIsEnabled))
                RunGuarded([this, item] { SideBarItemClick(item->data(Qt::UserRole).toInt()); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- status bar -----------------------------------------------------------------------------

void TfrmMain::UpdateLoginIndicator()
{
    const bool loggedIn = IsLoggedIn();
    // The property makes the state readable without parsing the colour from the style sheet.
    StatusPanels[0]->setProperty("LoggedIn", loggedIn);
    StatusPanels[0]->setStyleSheet(loggedIn ? u"background-color: #2e9e2e; border-radius: 6px;"_s
                                            : u"background-color: #cc2222; border-radius: 6px;"_s);
}

void TfrmMain::UpdateUserPanel()
{
    StatusPanels[1]->setText(IsLoggedIn() ? BenutzerManager().Anmeldename() : QString());
}

void TfrmMain::UpdateAusbildungPanel()
{
    // The cast gives null when no module is open or another one than the overview, so the panel is
    // empty in these cases and when no training is chosen.
    const auto *uebersicht = qobject_cast<const TfrmUebersicht *>(FCurrentModule);
    const TAusbildung *ausbildung = uebersicht ? uebersicht->AktuelleAusbildung() : nullptr;
    StatusPanels[2]->setText(ausbildung ? Format(u"Ausbildung: %s"_s, { ausbildung->Caption() }) : QString());
}

void TfrmMain::UpdateClockPanel()
{
    // In this format "nn" stands for the minutes, since "mm" is the month: five past nine is shown
    // as 09:05.
    StatusPanels[3]->setText(FormatDateTime(u"hh:nn"_s, Now()));
}

QString TfrmMain::LockWaitHint()
{
    const int seconds = TFbLockWait::LimitSeconds();
    // A limit of 1 gives "1 Sekunde", a limit of 5 "5 Sekunden".
    return u"Der Datensatz wird gerade an einem anderen Arbeitsplatz gespeichert. Es wird bis zu %1 "
           u"gewartet …"_s.arg(seconds == 1 ? u"1 Sekunde"_s : u"%1 Sekunden"_s.arg(seconds));
}

void TfrmMain::ShowLockWait(bool waiting)
{
    // saves of other threads (exchange, backup) show nothing here
    if (QThread::currentThread() != thread())
        return;
    if (waiting) {
        // Each start of a wait must be followed by one end, because the cursor is put on Qt's
        // stack here and taken off in the other branch.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        statusBar()->showMessage(LockWaitHint());
    } else {
        QApplication::restoreOverrideCursor();
        statusBar()->clearMessage();
    }
    // The main thread is busy waiting for the database and does not return to the event loop, so a
    // normal update would not be painted in time; repaint draws at once.
    if (statusBar()->isVisible())
        statusBar()->repaint();
}

void TfrmMain::UpdateWorkingAreaCaption()
{
    lblWorkingArea->setText(TMainController::WorkingAreaCaption(IsLoggedIn(), FCurrentModule != nullptr));
}

// --- life cycle -------------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events also come when the window is restored or shown again. The flag lets the loading
    // and the startup run once, and the destructor uses it to decide whether there is a placement
    // to save.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Coming back to the window from another program or dialog is the moment to pick up what other
    // workstations stored. Without a login nothing is refreshed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && IsLoggedIn())
        if (TdmDataBase *dm = TdmDataBase::Instance())
            dm->RefreshCachedLists();
}

void TfrmMain::FormShow()
{
    // The installation identity was loaded into the settings before the window was made,
    // and the database version was checked before it, too.
    if (TdmDataBase *dm = TdmDataBase::Instance()) {
        // A failure in one of these calls skips those after it but not the startup, since only
        // this block is inside RunGuarded.
        RunGuarded([dm] {
            dm->BindStammdatenDatasets();
            dm->OpenStaticLookups();
            dm->LoadDynamicLookups();
            dm->LoadBuchhaltungLists();
        });
    }
    UpdateCaption();
    // Queued, so the startup begins once the show event is finished and the event loop runs; its
    // dialogs then open over a window that is already there. The menus are updated afterwards to
    // match the outcome.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FController.Startup();
            UpdateActions();
        },
        Qt::QueuedConnection);
}

void TfrmMain::UpdateCaption()
{
    setWindowTitle(
        TMainController::MainCaption(QStringLiteral(LENZORA_VERSION), GetOptions().FahrschuleCaption()));
}

void TfrmMain::TimerTick()
{
    UpdateClockPanel();
    FController.TimerTick();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // If CloseQuery raises, the value stays true and the window closes, so an error there cannot
    // keep the program from ending.
    bool canClose = true;
    RunGuarded([&] { canClose = FController.CloseQuery(CloseWithoutAsking); });
    // The flag holds for one attempt. If this close is refused, the next one asks again.
    CloseWithoutAsking = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    // The timer stops before the modules are freed, so that no tick reaches the controller while
    // they are being taken down.
    FTimer->stop();
    CloseAllMainModules();
    event->accept();
}
