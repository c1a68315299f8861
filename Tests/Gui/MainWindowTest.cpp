/*
 * Tests the real main window: its menus, rights, side bar, modules, placement and the installation
 * of the standard reports. Menu clicks are observed by replacing a shell function with a recorder,
 * and side bar clicks by registering TTestMainModule for a tag, so what the window opens can be
 * checked without the real forms. Messages go to a presenter that answers them and keeps their
 * texts. Tests that log in directly bypass the controller, so those that look at menu or side bar
 * states call UpdateActions themselves. The module counters are static and have to be reset before
 * a test relies on them.
 */
#include "KeyboardActions.h"
#include "LayoutCheck.h"
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"

#include "Core/u_FileUtils.h"
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_Report.h"
#include "Gui/Statistik/frm_Statistik.h"
#include "Gui/frm_CustomMainModule.h"
#include "Gui/frm_Main.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_LeitfadenBOM.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/FormStorage.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

// The menu as the program offers it: component, right (group, index), how the right
// enables it, the function a click opens, and whether it opens read-only for arRead.
enum class TTestEnable { Always, Never, NotNone, ReadWrite };
// FromRight opens read-only when the user's right is arRead, Never opens editable for every level
// that may open at all, and Always opens read-only even for arReadWrite.
enum class TTestRO { FromRight, Never, Always };
struct TTestMenuRow
{
    const char *Component;
    // Address the right: the group within the user's rights and the index within that group. Two
    // entries may share one, as the two lists of driving lessons under group 5, index 4 do.
    int Gruppe, Index;
    TTestEnable Enable;
    // The name under which the shell function is registered, which is also the name the recorder
    // replaces. A wrong name shows up as a click that opened nothing.
    const char16_t *Opens;
    TTestRO ReadOnly;
};

using TE = TTestEnable;
using TR = TTestRO;
// One row for each menu entry that depends on a right of its own. An entry added to the menu needs
// a row here to be covered; entries without such a right are checked in ItemsWithoutARight.
const TTestMenuRow MenuRows[] = {
    { "btnDatei_Backup", 1, 0, TE::ReadWrite, u"TfrmIBBackup", TR::FromRight },
    { "btnDatei_Backupverwaltung", 1, 1, TE::ReadWrite, u"TfrmDBBackupverwaltung", TR::FromRight },
    { "btnDatei_Export", 1, 3, TE::ReadWrite, u"TfrmDBExport", TR::FromRight },
    { "btnDatei_Import", 1, 4, TE::ReadWrite, u"TfrmDBImport", TR::FromRight },
    { "btnFahrschueler_Theorieunterricht", 2, 0, TE::NotNone, u"TfrmTheorieunterrichtList", TR::FromRight },
    { "btnFahrschueler_Pruefungstermine", 2, 1, TE::NotNone, u"TfrmPruefungsterminList", TR::FromRight },
    { "btnFahrschueler_Landratsamtsantraege", 2, 2, TE::NotNone, u"TfrmLandratsamtsantragList",
        TR::FromRight },
    { "btnStammdaten_Fahrlehrer", 3, 3, TE::NotNone, u"TfrmFahrlehrerList", TR::FromRight },
    { "btnStammdaten_Fahrzeuge", 3, 4, TE::NotNone, u"TfrmFahrzeugList", TR::FromRight },
    { "btnStammdaten_Fahrschueler", 3, 2, TE::NotNone, u"TfrmFahrschuelerList", TR::FromRight },
    { "btnStammdaten_Fahrschulen", 3, 1, TE::NotNone, u"TfrmFahrschuleList", TR::FromRight },
    { "btnStammdaten_Fahrpruefer", 3, 5, TE::NotNone, u"TfrmFahrprueferList", TR::FromRight },
    { "btnStammdaten_Theoriethemen", 3, 6, TE::NotNone, u"TfrmTheoriethemaList", TR::FromRight },
    { "btnStammdaten_NeueAusbildung", 3, 0, TE::ReadWrite, u"TfrmAusbildung", TR::FromRight },
    { "btnLeitfaden_Vorlage", 4, 1, TE::NotNone, u"TfrmLeitfadenVorlageList", TR::FromRight },
    { "btnLeitfaden_Formular", 4, 0, TE::NotNone, u"TfrmLeitfadenSelection", TR::Always },
    { "btnTagesplan_Fahrlehrer", 5, 0, TE::NotNone, u"TfrmTPlanFahrlehrer", TR::FromRight },
    { "btnWochenplan_Fahrlehrer", 5, 2, TE::NotNone, u"TfrmWPlanFahrlehrer", TR::FromRight },
    { "btnPlanung_FahrstundeOffenList", 5, 4, TE::NotNone, u"TfrmPlanFahrstundeOffenList", TR::FromRight },
    { "btnPlanung_FahrstundeBuchenList", 5, 4, TE::NotNone, u"TfrmPlanFahrstundeBuchenList", TR::FromRight },
    { "btnPlanung_Tagesnachweis", 5, 5, TE::NotNone, u"TfrmTagesnachweisList", TR::FromRight },
    { "btnBericht_AusbildungList", 6, 0, TE::NotNone, u"TfrmDruckAusbildungList", TR::Never },
    { "btnBericht_BescheinigungMofa", 6, 1, TE::NotNone, u"TfrmDruckABBescheinigungMofa", TR::Never },
    { "btnBericht_BescheinigungPraxis", 6, 2, TE::NotNone, u"TfrmDruckABBescheinigungPraxis", TR::Never },
    { "btnBericht_BescheinigungPraxisBus", 6, 3, TE::NotNone, u"TfrmDruckABBescheinigungPraxisBus",
        TR::Never },
    { "btnBericht_BescheinigungTheorie", 6, 4, TE::NotNone, u"TfrmDruckABBescheinigungTheorie", TR::Never },
    { "btnBericht_BescheinigungKompakt", 6, 5, TE::NotNone, u"TfrmDruckABBescheinigungKompakt", TR::Never },
    { "btnBericht_TeilnahmebescheinigungFSB96", 6, 6, TE::NotNone, u"TfrmDruckTeilnahmebescheinigungFSB96",
        TR::Never },
    { "btnBericht_TeilnahmebescheinigungFSB196", 6, 7, TE::NotNone, u"TfrmDruckTeilnahmebescheinigungFSB196",
        TR::Never },
    { "btnBericht_TeilnahmebescheinigungFSB197", 6, 12, TE::NotNone, u"TfrmDruckTeilnahmebescheinigungFSB197",
        TR::Never },
    { "btnBericht_TeilnahmebescheinigungLSM", 6, 8, TE::NotNone, u"TfrmDruckTeilnahmebescheinigungLSM",
        TR::Never },
    { "btnBericht_TeilnahmebescheinigungEH", 6, 9, TE::NotNone, u"TfrmDruckTeilnahmebescheinigungEH",
        TR::Never },
    { "btnBericht_Ausbildungsnachweis", 6, 10, TE::NotNone, u"TfrmDruckAusbildungsnachweis", TR::Never },
    { "btnBericht_Bestaetigung", 6, 11, TE::NotNone, u"TfrmDruckBestaetigung", TR::Never },
    { "btnExtras_Benutzerverwaltung", 7, 0, TE::NotNone, u"TfrmBerechtigung", TR::FromRight },
    { "btnExtras_Preisverwaltung", 7, 3, TE::NotNone, u"TfrmPreislisteList", TR::FromRight },
    { "btnExtras_ZusatzkostenList", 7, 4, TE::NotNone, u"TfrmZusatzkostenList", TR::FromRight },
    { "btnExtras_Lookupverwaltung", 7, 2, TE::NotNone, u"TfrmLookupManager", TR::FromRight },
    { "btnExtras_KontoList", 7, 5, TE::NotNone, u"TfrmKontoList", TR::FromRight },
    { "btnExtras_BuchkontoList", 7, 6, TE::NotNone, u"TfrmBuchkontoList", TR::FromRight },
    { "btnExtras_MandantList", 7, 7, TE::NotNone, u"TfrmMandantList", TR::FromRight },
    { "btnExtras_AusbildungsartList", 7, 8, TE::NotNone, u"TfrmAusbildungsartList", TR::FromRight },
    { "btnExtras_Druckeinstellungen", 7, 9, TE::NotNone, u"TfrmDruckausrichtungList", TR::FromRight },
    { "btnExtras_Einstellungen", 7, 10, TE::NotNone, u"TfrmEinstellungen", TR::FromRight },
};

// Records what a menu click opened.
struct TOpened
{
    // Counts instead of merely noting a click, so that a function opened twice by one click is
    // noticed as well.
    int Count = 0;
    bool ReadOnly = false;
    QObject *Data = nullptr;
};

class TTestMainModule : public TfrmCustomMainModule
{
    Q_OBJECT
public:
    using TfrmCustomMainModule::TfrmCustomMainModule;
    // Static because modules are created and freed by the window, out of reach of the test. The
    // counts carry over between tests, so a test that compares them sets both to 0 first.
    static inline int Created = 0;
    static inline int Destroyed = 0;
    // Belongs to the single instance, so a module that is shown again continues its old list while
    // a newly created one starts empty.
    QStringList Calls;
    ~TTestMainModule() override { ++Destroyed; }
    // Counted on initialisation rather than in a constructor, since the constructors are inherited
    // from the base class.
    void InitMainModule() override { ++Created; }
    void SetReadOnly(bool value) override
    {
        // The base class has to receive the value first, because the module's real state is kept
        // there; the recorded word is only for the test.
        TfrmCustomMainModule::SetReadOnly(value);
        Calls << (value ? u"read-only"_s : u"editable"_s);
    }
    void MainModuleShowing() override { Calls << u"showing"_s; }
    void MainModuleShown() override { Calls << u"shown"_s; }
    void MainModuleHiding() override { Calls << u"hiding"_s; }
};

class MainWindowDB : public ShellDatabaseFixture
{
};

QStringList texts(const ScopedMessagePresenter &messages)
{
    QStringList result;
    for (const auto &r : messages.Requests())
        result << r.Text;
    return result;
}

} // namespace

TEST(MainMenu, MenusInTheirOrder)
{
    // Declared before the form so that it is destroyed after it, and the form has test settings
    // for its whole life.
    TTestSettings settings;
    TfrmMain form;
    QStringList titles;
    for (QAction *a : form.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
        (QStringList { u"&Datei"_s, u"&Fahrschüler"_s, u"&Stammdaten"_s, u"&Leitfaden"_s, u"&Planung"_s,
            u"&Berichte"_s, u"E&xtras"_s, u"&Hilfe"_s }));
    EXPECT_EQ(form.MenuAction(u"btnBericht_BescheinigungKompakt"_s)->toolTip(),
        u"Ausbildungsbescheinigung Kompaktausbildung"_s);
    EXPECT_EQ(form.MenuAction(u"btnStammdaten_Fahrlehrer"_s)->toolTip(), u"Fahrlehrer"_s);
    // Nobody is logged in here, so the entry offers the login. The same entry changes its text
    // once a user is logged in.
    EXPECT_EQ(form.MenuAction(u"btnDatei_LogInOut"_s)->text(), u"Neu an&melden..."_s);
}

// Every entry of every menu of the main window, and every menu of the bar, has an Alt letter
// of its own in its menu, logged in and out.
TEST_F(MainWindowDB, EveryMenuEntryHasAnAltLetterOfItsOwn)
{
    TfrmMain form;
    // Checks one menu level by itself: the same letter may occur in two different menus, but not
    // twice in one.
    const auto check = [](const QString &menu, const QList<QAction *> &actions) {
        QMap<QKeySequence, QString> letters;
        for (const QAction *action : actions) {
            if (action->isSeparator())
                continue;
            // Turns the letter after the ampersand into a key sequence, so E&xtras gives Alt+X. A
            // text without an ampersand gives an empty sequence.
            const QKeySequence letter = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(letter.isEmpty()) << menu.toStdString() << ": " << action->text().toStdString();
            // Goes on without entering the empty key in the map; otherwise a second entry without
            // a letter would also be reported as a clash with the first.
            if (letter.isEmpty())
                continue;
            EXPECT_FALSE(letters.contains(letter))
                << menu.toStdString() << ": " << action->text().toStdString() << " and "
                << letters.value(letter).toStdString();
            letters.insert(letter, action->text());
        }
    };
    // Both states are needed because the login entry changes its text, and a letter that is free
    // in one state could be taken in the other.
    for (const bool loggedIn : { false, true }) {
        SCOPED_TRACE(loggedIn ? "logged in" : "logged out");
        if (loggedIn) {
            BenutzerManager().LoginMasterAdmin();
            BenutzerManager().SetLoggedIn(true);
        }
        // Brings the texts into line with the login state before the letters are read.
        form.UpdateActions();
        check(u"Menüleiste"_s, form.menuBar()->actions());
        for (const QAction *bar : form.menuBar()->actions())
            if (bar->menu())
                check(bar->text(), bar->menu()->actions());
    }
}

// The side bar with the keyboard: the arrows move among the entries, Enter and Space open
// the module of the focused one.
TEST_F(MainWindowDB, SideBarOpensModulesWithEnterAndSpace)
{
    // Other tests use the same counters, so the total of three at the end is only meaningful from
    // a fresh start.
    TTestMainModule::Created = TTestMainModule::Destroyed = 0;
    const TMainModuleClass make
        = [](QWidget *area) { return TfrmCustomMainModule::Create<TTestMainModule>(area); };
    ScopedMainModuleClass m0(0, make);
    ScopedMainModuleClass m1(1, make);
    ScopedMainModuleClass m3(3, make);
    TfrmMain form;
    ShowStartedMainWindow(form);
    TabTo(form.SideBar);
    // Puts the focus on the first entry, the starting point for the relative moves in the table.
    Press(Qt::Key_Home);
    const struct
    {
        Qt::Key move;
        int moves;
        Qt::Key open;
        int tag;
    } steps[] = {
        { Qt::Key_Down, 1, Qt::Key_Return, 1 },
        { Qt::Key_Down, 2, Qt::Key_Space, 3 },
        { Qt::Key_Up, 3, Qt::Key_Enter, 0 },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.tag);
        for (int i = 0; i < step.moves; ++i)
            Press(step.move);
        // Moving the focus must not open anything, or the user would load each module passed on
        // the way.
        EXPECT_NE(form.CurrentModuleTag(), step.tag) << "the arrows alone switched the module";
        Press(step.open);
        EXPECT_EQ(form.CurrentModuleTag(), step.tag);
        // The focus has to stay in the side bar after opening, since the next round continues with
        // arrow keys.
        EXPECT_TRUE(HasFocusIn(form.SideBar));
    }
    // One instance for each of the tags 0, 1 and 3; moving between them created no second one.
    EXPECT_EQ(TTestMainModule::Created, 3);
    form.CloseWithoutAsking = true;
}

// Every menu item against every level of its right: enabled as its rule says, refused
// below it, and opened read-only exactly for a read right.
TEST_F(MainWindowDB, EveryMenuItemFollowsItsRight)
{
    TfrmMain form;
    // The default guide is set, so that the standard guide follows its right alone here.
    GetOptions().SetDefaultLeitfaden(u"A1B2C3D4E5F6AAAA"_s);
    for (const TTestMenuRow &row : MenuRows) {
        for (TAccessRight level : { arNone, arRead, arReadWrite }) {
            SCOPED_TRACE(std::string(row.Component) + " level " + std::to_string(level));
            // A fresh object for each level, so that the right under test is the only one granted.
            // An entry wired to the wrong right then stays disabled and fails.
            TRechte rechte;
            rechte.Gruppe(row.Gruppe)->SetAccessRight(row.Index, level);
            LoginWithRights(rechte);
            form.UpdateActions();
            // NotNone accepts arRead and arReadWrite, ReadWrite only the latter. The export entry
            // is therefore disabled at arRead, while the list of instructors is enabled.
            const bool enabled = row.Enable == TE::NotNone ? level != arNone : level == arReadWrite;
            QAction *action = form.MenuAction(QString::fromLatin1(row.Component));
            // Ends the test at a component name that does not exist in the menu, before the
            // pointer is used in the next line.
            ASSERT_TRUE(action);
            EXPECT_EQ(action->isEnabled(), enabled);

            TOpened opened;
            // Takes the place of the real function until the end of the round and notes how it was
            // called, so no form has to be built.
            ScopedShellFunction recorder(QString::fromUtf16(row.Opens), [&opened](TShellCall &call) {
                ++opened.Count;
                opened.ReadOnly = call.ReadOnly;
                opened.Data = call.Data;
                return false;
            });
            TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
            // Clicked even when the entry is disabled: the handler has to check the right itself
            // and must not rely on the greyed-out entry.
            form.ClickMenuItem(QString::fromLatin1(row.Component));
            if (!enabled) {
                EXPECT_EQ(opened.Count, 0); // a user without the right cannot open it
                EXPECT_TRUE(texts(messages).contains(u"Kein ausreichendes Benutzerrecht!"_s));
                continue;
            }
            EXPECT_EQ(opened.Count, 1);
            // At arRead, the account list opens read-only and a report entry does not. The guide
            // form opens read-only at arReadWrite too.
            const bool readOnly
                = row.ReadOnly == TR::Always || (row.ReadOnly == TR::FromRight && level == arRead);
            EXPECT_EQ(opened.ReadOnly, readOnly);
        }
    }
}

TEST_F(MainWindowDB, ItemsWithoutARight)
{
    TfrmMain form;
    const struct
    {
        const char *name;
        bool admin;
    } cases[] = { { "nobody logged in", false }, { "master administrator", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without a user; the administrator is logged in only for the second.
        BenutzerManager().Logout();
        if (c.admin) {
            BenutzerManager().LoginMasterAdmin();
            BenutzerManager().SetLoggedIn(true);
        }
        // The standard guide needs a guide to open, so with this option empty no right can enable
        // its entry.
        GetOptions().SetDefaultLeitfaden(QString());
        form.UpdateActions();
        for (const char *always : { "btnDatei_LogInOut", "btnDatei_Terminate", "btnHilfe_Hilfe",
                 "btnHilfe_Direkt", "btnHilfe_Homepage", "btnHilfe_FehlerSenden",
                 "btnHilfe_CheckNewLzrModulsAvailable", "btnHilfe_Info" })
            EXPECT_TRUE(form.MenuAction(QString::fromLatin1(always))->isEnabled()) << always;
        EXPECT_FALSE(form.MenuAction(u"btnExtras_WebModulverwaltung"_s)->isEnabled());
        // no default guide: disabled even for the administrator
        EXPECT_FALSE(form.MenuAction(u"btnLeitfaden_Standard"_s)->isEnabled());
        // The counterpart to the fixed entries above: one that depends on a right follows the
        // login, disabled for nobody and enabled for the administrator.
        EXPECT_EQ(form.MenuAction(u"btnStammdaten_Fahrlehrer"_s)->isEnabled(), c.admin);
        EXPECT_EQ(form.MenuAction(u"btnDatei_LogInOut"_s)->text(),
            c.admin ? u"Ab&melden..."_s : u"Neu an&melden..."_s);
    }
}

TEST_F(MainWindowDB, FunctionsNotBuiltYetSayItAndReportNoSuccess)
{
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    form.UpdateActions();
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    form.ClickMenuItem(u"btnHilfe_Hilfe"_s);
    // Exactly one message, the one for a missing function, and nothing that sounds like success.
    // The two checks below show that the registry can tell such a name from one that is present.
    EXPECT_EQ(texts(messages), QStringList { QString::fromUtf16(MsgNotAvailable) });
    EXPECT_FALSE(IsShellFunctionAvailable(u"Hilfe.Inhalt"_s));
    EXPECT_TRUE(IsShellFunctionAvailable(u"TfrmAbout"_s));
}

TEST_F(MainWindowDB, HomepageAndMailFailuresAreReported)
{
    TfrmMain form;
    QStringList urls;
    // Stands in for the browser and the mail program: it notes the address and reports failure,
    // which leads to the error texts expected below.
    SetUrlOpener([&urls](const QString &url) {
        urls << url;
        return false;
    });
    // Clicks both entries under a presenter of its own, so each call returns just its own two
    // messages.
    const auto click = [&form] {
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        form.ClickMenuItem(u"btnHilfe_Homepage"_s);
        form.ClickMenuItem(u"btnHilfe_FehlerSenden"_s);
        return texts(messages);
    };
    // no address set up: said so, and where it goes; nothing is opened
    EXPECT_EQ(click(),
        (QStringList { NoAddressMessage(u"Produkt-Homepage"_s, u"ProduktHomepage"_s),
            NoAddressMessage(u"E-Mail-Adresse für Fehlerbeschreibungen"_s, u"SupportMailAdresse"_s) }));
    EXPECT_TRUE(click().first().contains(u"[Options] unter \"ProduktHomepage\""_s));
    EXPECT_TRUE(urls.isEmpty());

    {
        // Written to the settings file while the window exists. The next click already uses the
        // addresses, so they are read at the time of the click and not when the form is created.
        TIniFile ini(GetOptions().FileName());
        ini.WriteString(u"Options"_s, u"ProduktHomepage"_s, u"https://fahrschule.example/"_s);
        ini.WriteString(u"Options"_s, u"SupportMailAdresse"_s, u"hilfe@fahrschule.example"_s);
        ini.UpdateFile();
    }
    EXPECT_EQ(click(),
        (QStringList {
            u"https://fahrschule.example/ kann nicht ausgeführt werden!\r\nKein Internet-Browser gefunden!"_s,
            u"mailto:hilfe@fahrschule.example kann nicht ausgeführt werden!\r\nKein E-Mail Programm gefunden!"_s }));
    // The opener holds a reference to the local list of addresses, so it has to be removed before
    // the test ends.
    SetUrlOpener({});
    // Only the last pair of clicks got as far as the opener, and the mail address was given its
    // mailto: prefix on the way.
    EXPECT_EQ(urls, (QStringList { u"https://fahrschule.example/"_s, u"mailto:hilfe@fahrschule.example"_s }));
}

TEST_F(MainWindowDB, PlacementIsWrittenAndReadBack)
{
    const QRect placed(QPoint(40, 30), QSize(700, 520));
    // Lives until the end of the test, because both windows, one after the other, use the state
    // file inside it.
    QTemporaryDir folder;
    const QString stateFile = folder.filePath(u"Lenzora.wnd"_s);
    // the start-up that the first show runs: every question and dialog answered with no
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    ScopedModalPresenter dialogs([](QDialog &) {});
    GetOptions().DatenBackup()->SetBackupReminding(false);
    {
        TfrmMain form;
        // The default file name is checked before it is replaced two lines below; after that the
        // real state file is no longer involved.
        EXPECT_EQ(form.FormStorage->IniFileName, GetWindowStateFileName());
        EXPECT_EQ(form.FormStorage->IniSection, u"Lenzora"_s);
        form.FormStorage->IniFileName = stateFile; // the suites run in parallel
        form.show();
        form.setGeometry(placed);
        // Lets the window handle the pending move and resize events before closing saves its
        // position.
        QCoreApplication::processEvents();
        // The presenter answers every question with No, and a No to the question about leaving
        // would keep the window open, so the question has to be skipped.
        form.CloseWithoutAsking = true;
        form.close();
    }
    // The stored numbers are left, top, right and bottom, with the last two as position plus size:
    // 40 + 700 = 740 and 30 + 520 = 550. QRect::right() would give 739.
    EXPECT_EQ(TIniFile(stateFile).ReadString(u"Lenzora"_s, u"NormPos"_s, {}), u"40,30,740,550"_s);
    TfrmMain again;
    // Set before show(), which is when the stored placement is read.
    again.FormStorage->IniFileName = stateFile;
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.geometry(), placed);
    EXPECT_TRUE(LayoutProblems(&again).isEmpty()) << LayoutProblems(&again).join(u"\n"_s).toStdString();
    SaveShot(&again, u"Hauptfenster"_s);
    again.CloseWithoutAsking = true;
}

TEST(MainWindowLook, SideBarIconsComeFromTheIconThemeByMeaning)
{
    // Ordered by side bar tag, 0 to 6. Names are compared rather than pictures, so a different
    // drawing in the theme does not break the test.
    const char *const expected[7] = { "x-office-address-book", "x-office-document", "x-office-spreadsheet",
        "x-office-calendar", "task-due", "accessories-text-editor", "x-office-presentation" };
    for (int tag = 0; tag < 7; ++tag) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(SideBarIcon(tag).name(), QString::fromLatin1(expected[tag]));
        // A theme icon can carry a name and still have no picture, so the pixmap is checked
        // separately.
        EXPECT_FALSE(SideBarIcon(tag).pixmap(32, 32).isNull());
    }
    EXPECT_EQ(QIcon::themeName(), QString::fromLatin1(ProgramIconTheme));
    EXPECT_EQ(ListWorkingImages()[0].name(), u"list-add"_s);
    EXPECT_EQ(ListWorkingImages()[5].name(), u"document-print"_s);
    // a name the theme lacks keeps the drawn glyph
    const QIcon drawn = LoadResourceBitmap(u"IDS_MARK_ITEMS"_s);
    // Equal cache keys mean that the very icon passed as the fallback came back, not a similar one
    // or an empty one.
    EXPECT_EQ(ThemeIcon(u"lenzora-gibt-es-nicht"_s, drawn).cacheKey(), drawn.cacheKey());
}

TEST_F(MainWindowDB, AnOverviewNotBuiltIsNotAnnouncedAtLogin)
{
    // An empty factory stands for a module that does not exist yet. A menu click on such a
    // function gives a message, but the automatic opening after login must stay silent.
    ScopedMainModuleClass notBuilt(0, {});
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    form.Controller().Steps().OpenFirstModule();
    EXPECT_TRUE(messages.Requests().isEmpty());
    // -1 stands for no open module, and the side bar must agree by marking nothing.
    EXPECT_EQ(form.CurrentModuleTag(), -1);
    EXPECT_TRUE(form.SideBar->selectedItems().isEmpty());
}

TEST_F(MainWindowDB, SideBarFollowsTheRightsAndKeepsModules)
{
    TfrmMain form;
    EXPECT_FALSE(form.SideBar->isEnabled());
    EXPECT_EQ(form.lblWorkingArea->text(), u"Es ist kein Benutzer angemeldet..."_s);

    TRechte rechte;
    // Read access for the first entry and full access for the second; the other five have no
    // right. This gives a read-only module, an editable one and a refusal in one test.
    rechte.RechteHauptpunkte()->SetUebersicht(arRead);
    rechte.RechteHauptpunkte()->SetAusbildung(arReadWrite);
    LoginWithRights(rechte);
    // LoginWithRights does not go through the controller, so the window has to be told to refresh
    // its side bar and its caption.
    form.UpdateActions();
    form.UpdateWorkingAreaCaption();
    EXPECT_TRUE(form.SideBar->isEnabled());
    for (int tag = 0; tag < 7; ++tag)
        EXPECT_EQ(bool(form.SideBar->item(tag)->flags() & Qt::ItemIsEnabled), tag <= 1) << tag;
    EXPECT_EQ(form.lblWorkingArea->text(), u"<-- Wählen Sie ein Arbeitsblatt aus..."_s);

    TTestMainModule::Created = TTestMainModule::Destroyed = 0;
    const TMainModuleClass make
        = [](QWidget *area) { return TfrmCustomMainModule::Create<TTestMainModule>(area); };
    ScopedMainModuleClass m0(0, make);
    ScopedMainModuleClass m1(1, make);
    form.SideBarItemClick(0);
    auto *uebersicht = qobject_cast<TTestMainModule *>(form.CurrentModule());
    ASSERT_TRUE(uebersicht);
    // The access mode is set before the module is shown, so the module knows it when it prepares
    // its contents.
    EXPECT_EQ(uebersicht->Calls, (QStringList { u"read-only"_s, u"showing"_s, u"shown"_s }));
    EXPECT_EQ(uebersicht->parentWidget(), form.pnlWorkingArea);
    EXPECT_EQ(form.lblWorkingArea->text(), u"..."_s);

    form.SideBarItemClick(0); // the current item again: nothing
    // Still three calls: a click on the open entry neither hides nor shows the module again.
    EXPECT_EQ(uebersicht->Calls.size(), 3);

    form.SideBarItemClick(1);
    auto *ausbildungen = qobject_cast<TTestMainModule *>(form.CurrentModule());
    ASSERT_TRUE(ausbildungen);
    EXPECT_EQ(ausbildungen->Calls, (QStringList { u"editable"_s, u"showing"_s, u"shown"_s }));
    // The old module is hidden but kept, so its contents are still there when the user comes back.
    EXPECT_EQ(uebersicht->Calls.last(), u"hiding"_s);
    EXPECT_FALSE(uebersicht->IsShownModule());

    form.SideBarItemClick(0); // the same instance comes back
    EXPECT_EQ(form.CurrentModule(), uebersicht);
    // Two modules for four clicks so far; only the first visit to an entry creates one.
    EXPECT_EQ(TTestMainModule::Created, 2);

    {
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        // The refusal is turned into a message by RunGuarded, since the click is called directly
        // here. By then the old module has been taken away, so the working area is empty
        // afterwards.
        RunGuarded([&form] { form.SideBarItemClick(2); }); // right arNone: refused, working area empty
        EXPECT_EQ(texts(messages), QStringList { u"Kein ausreichendes Benutzerrecht!"_s });
    }
    EXPECT_EQ(form.CurrentModule(), nullptr);
    EXPECT_EQ(form.lblWorkingArea->text(), u"<-- Wählen Sie ein Arbeitsblatt aus..."_s);

    // logout frees every module; the next login creates them anew
    {
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        // The entry logs out because a user is logged in, and the presenter confirms the question
        // with Yes.
        form.ClickMenuItem(u"btnDatei_LogInOut"_s);
    }
    // Both modules are freed, including the hidden one, so that nothing loaded with the rights of
    // one user is shown to the next.
    EXPECT_EQ(TTestMainModule::Destroyed, 2);
    EXPECT_EQ(form.Module(0), nullptr);
    EXPECT_EQ(form.CurrentModuleTag(), -1);
    EXPECT_FALSE(form.SideBar->isEnabled());
    EXPECT_EQ(form.lblWorkingArea->text(), u"Es ist kein Benutzer angemeldet..."_s);
    EXPECT_TRUE(form.StatusPanels[1]->text().isEmpty());
    LoginWithRights(rechte);
    form.SideBarItemClick(0);
    // Two before the logout and one after it: the third instance shows that the old one was not
    // reused.
    EXPECT_EQ(TTestMainModule::Created, 3);
}

// After logging out and in again no worksheet is open: the side bar marks none, also when it
// takes the focus back, just as the working area says; the keyboard still reaches the first.
TEST_F(MainWindowDB, AfterLoggingInAgainTheSideBarMarksNoWorksheet)
{
    const TMainModuleClass make
        = [](QWidget *area) { return TfrmCustomMainModule::Create<TTestMainModule>(area); };
    ScopedMainModuleClass m0(0, make);
    TfrmMain form;
    ShowStartedMainWindow(form);
    // the first worksheet as the start opens it
    form.SideBar->setCurrentRow(0);
    form.SideBarItemClick(0);
    ASSERT_EQ(form.CurrentModuleTag(), 0);
    {
        TQuestionAnswers ja([](const MessageRequest &) { return mrYes; });
        // The same entry clicked twice: the first click logs out, the second logs in again.
        form.ClickMenuItem(u"btnDatei_LogInOut"_s);
        form.ClickMenuItem(u"btnDatei_LogInOut"_s);
    }
    ASSERT_TRUE(BenutzerManager().LoggedIn());
    // as the window gives the focus back when the login dialog closes
    form.SideBar->setFocus(Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.CurrentModuleTag(), -1);
    EXPECT_EQ(form.lblWorkingArea->text(), u"<-- Wählen Sie ein Arbeitsblatt aus..."_s);
    EXPECT_EQ(form.SideBar->currentItem(), nullptr);
    EXPECT_TRUE(form.SideBar->selectedItems().isEmpty());
    // With no current entry, the first press of Down has to land on the first one, so that Return
    // opens tag 0.
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_EQ(form.CurrentModuleTag(), 0);
    form.CloseWithoutAsking = true;
}

TEST_F(MainWindowDB, TheLastSideBarEntryOpensTheStatistics)
{
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    form.SideBarItemClick(6);
    EXPECT_TRUE(texts(messages).isEmpty());
    // Uses the registered class instead of a test module, so the cast shows that tag 6 is
    // connected to the real statistics form.
    EXPECT_NE(qobject_cast<TfrmStatistik *>(form.CurrentModule()), nullptr);
    EXPECT_EQ(form.CurrentModuleTag(), 6);
}

TEST_F(MainWindowDB, TheoryTopicsOpenWithTheCachedList)
{
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    QObject *data = nullptr;
    ScopedShellFunction recorder(u"TfrmTheoriethemaList"_s, [&data](TShellCall &call) {
        data = call.Data;
        return false;
    });
    form.ClickMenuItem(u"btnStammdaten_Theoriethemen"_s);
    // Compares pointers: the form has to receive the cached list itself, not a second list with
    // the same contents.
    EXPECT_EQ(data, dm->Cached<TTheoriethemaList>());
}

// A database without the program's standard templates is offered them at start-up; after
// the update the question does not come again.
TEST_F(MainWindowDB, OutdatedStandardReportsAreInstalledFromThePackagedTemplates)
{
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    // The rest of the test depends on an empty report table, which is why version 0 is named as
    // the installed one.
    ASSERT_EQ(Count(u"BERICHT"_s), 0);
    {
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        form.Controller().CheckStandardReports();
        const QStringList shown = texts(messages);
        // The question comes first and the confirmation after the import. The assertion guards the
        // two index accesses below.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].startsWith(u"Die installierte Version 0 der Standard-Berichte ist veraltet!\r\n"
                                        "Ein Update auf Version %1 ist"_s.arg(StandardBerichteVersion)))
            << shown[0].toStdString();
        EXPECT_EQ(shown[1],
            u"Das Update der Standard-Berichte auf Version %1 wurde durchgeführt."_s.arg(
                StandardBerichteVersion));
    }
    // One row for each packaged template, and the recorded version is raised as well; without that
    // the question would come back at every start.
    EXPECT_EQ(Count(u"BERICHT"_s), StandardBerichtTemplates().size());
    EXPECT_EQ(dm->GetStandardBerichtVersion(), StandardBerichteVersion);
    // Would agree again if asked, so an empty list of requests shows that nothing was offered.
    TQuestionAnswers again([](const MessageRequest &) { return mrYes; });
    form.Controller().CheckStandardReports();
    EXPECT_TRUE(again.Requests().isEmpty());
}

// Declined, nothing is installed.
TEST_F(MainWindowDB, DeclinedStandardReportUpdateInstallsNothing)
{
    TfrmMain form;
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    form.Controller().CheckStandardReports();
    // Only the question is shown: after a No there must be no message about a completed update.
    EXPECT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(Count(u"BERICHT"_s), 0);
}

#include "MainWindowTest.moc"
