/*
 * Runs the main controller without a window, replacing the dialogs, backups and imports it calls
 * with lambdas that append a word to a trace. Most tests set the options, log a user in, install a
 * message presenter with prepared answers and build the controller from TTestSteps::Make; they
 * then call one entry point and compare trace, message texts and stored dates. The user manager
 * and the options are reached through global accessors, so table-driven tests set what they depend
 * on again in each round. The clock is pinned by the fixture, which makes day counts and stored
 * dates predictable.
 */
#include "QuestionDefaults.h"
#include "ShellTestSupport.h"

#include "Gui/u_MainController.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {

// The time of day matters: a stored value can be told apart as DateOf(Heute), midnight, or Heute,
// 14:30. It also decides on which calendar day an offset such as Heute - 6.9 lands.
const TDateTime Heute = EncodeDateTime(2026, 3, 12, 14, 30);

// Records the steps the controller takes, in order.
struct TTestSteps
{
    // Filled by the lambdas from Make in the order in which the controller calls them, so
    // comparing the whole list checks order, omissions and repetitions at once.
    QStringList Trace;
    bool LoginOk = true;
    TRechte *LoginRights = nullptr; // nil: the master administrator
    bool BackupOk = true;
    bool BackupRaises = false;
    int Installed = 5;
    // With 5 installed, the default of -1 is not newer, so tests that leave it alone get neither
    // the report question nor an import.
    int Available = -1;
    bool ImportOk = true;

    // The lambdas capture this, so the TTestSteps object must stay in place and outlive the
    // controller built from the result. They read the fields when called, not when created, so a
    // field changed after Make still takes effect.
    TMainSteps Make()
    {
        TMainSteps s;
        // Builds a step that does nothing but record its name. The inner lambda keeps only the
        // pointer, so the argument must be a string literal or something else that lives as long
        // as the steps.
        auto note = [this](const char *step) { return [this, step] { Trace << QString::fromLatin1(step); }; };
        s.FreeSplash = note("splash");
        s.StartUpdateCheck = note("update check");
        s.FirstRunWizard = note("wizard");
        s.SchoolIdentity = note("school");
        s.LoginDialog = [this] {
            Trace << u"login"_s;
            // A cancelled login leaves the user manager untouched and is still in the trace,
            // because the word is appended before the result is decided.
            if (!LoginOk)
                return false;
            // the controller confirms the login
            if (LoginRights)
                LoginWithRights(*LoginRights, false);
            else
                BenutzerManager().LoginMasterAdmin();
            return true;
        };
        // Has three outcomes: true for a written backup, false for one not written, and an
        // exception. The word is recorded first, so an attempt that throws shows up in the trace
        // too.
        s.Backup = [this] {
            Trace << u"backup"_s;
            if (BackupRaises)
                throw Exception(u"Kein gültiger Backup Dateiname!"_s);
            return BackupOk;
        };
        s.InstalledReportVersion = [this] { return Installed; };
        s.AvailableReportVersion = [this] { return Available; };
        // Only the import itself is recorded. The two version queries above leave no trace, so the
        // expected lists do not depend on how often the controller asks for them.
        s.ImportStandardReports = [this] {
            Trace << u"import"_s;
            return ImportOk;
        };
        s.OpenFirstModule = note("first module");
        s.CloseAllMainModules = note("close modules");
        s.LoginChanged = note("login changed");
        s.PostBackupStore = note("post backup store");
        s.BackupStoreDialog = note("backup store dialog");
        s.PostNewVersion = note("post new version");
        s.NewVersionNotice = note("new version notice");
        s.Terminate = note("terminate");
        s.EnableTimer = note("timer");
        return s;
    }
};

// Answers questions by the beginning of their text; everything else with OK.
struct TAnswers
{
    // Searched from the front, and the first matching prefix wins. A longer prefix therefore has
    // to stand before a shorter one that it begins with.
    QList<std::pair<QString, int>> ByPrefix;
    int operator()(const MessageRequest &r) const
    {
        for (const auto &[prefix, answer] : ByPrefix)
            if (r.Text.startsWith(prefix))
                return answer;
        // A question without an OK button and without a matching prefix gets mrNo, so an
        // unexpected yes/no question does not set off a backup or an import by accident. It still
        // appears in the recorded requests, where the comparison of texts finds it.
        return r.Buttons.contains(mrOk) ? mrOk : mrNo;
    }
};

// Keeps the order in which the messages were shown, so an expected list also fixes which reminder
// comes first.
QStringList texts(const ScopedMessagePresenter &messages)
{
    QStringList result;
    for (const auto &r : messages.Requests())
        result << r.Text;
    return result;
}

class MainControllerDB : public DatabaseFixture
{
protected:
    TTestSettings Settings;
    // Pins the time to Heute for the whole test. RemindersCompareWholeDays puts a clock of its own
    // on top for each case.
    TTestClock Clock { Heute };
};

} // namespace

TEST(MainController, Captions)
{
    // The third part of the version is dropped: 4.2.0 is shown as 4.2. An empty school name leaves
    // the separator standing at the end, as the next check shows.
    EXPECT_EQ(
        TMainController::MainCaption(u"4.2.0"_s, u"Fahrschule Süd"_s), u" Lenzora 4.2  -  Fahrschule Süd"_s);
    EXPECT_EQ(TMainController::MainCaption(u"1.0.0"_s, QString()), u" Lenzora 1.0  -  "_s);
    // The first argument says whether a user is logged in, the second whether a module is open.
    // Without a login the hint to choose a worksheet would be useless, so a text of its own is
    // shown.
    EXPECT_EQ(TMainController::WorkingAreaCaption(false, false), u"Es ist kein Benutzer angemeldet..."_s);
    EXPECT_EQ(TMainController::WorkingAreaCaption(true, true), u"..."_s);
    EXPECT_EQ(TMainController::WorkingAreaCaption(true, false), u"<-- Wählen Sie ein Arbeitsblatt aus..."_s);
}

TEST(MainController, WholeDaysSinceADate)
{
    const TDateTime installiert = EncodeDate(2026, 1, 1);
    // 10.3 days before 12.03. 14:30 is the morning of 02.03., which counts as 10. Half a day
    // before is 02:30 on the same day and counts as 0.
    EXPECT_EQ(TMainController::DaysSince(Heute - 10.3, Heute, installiert), 10);
    EXPECT_EQ(TMainController::DaysSince(Heute - 0.5, Heute, installiert), 0);
    // A date of 0 stands for an event that has not happened yet, and the count then starts at the
    // installation date: 30 days to the end of January, 28 in February and 12 in March make 70.
    EXPECT_EQ(TMainController::DaysSince(0, Heute, installiert), 70); // never: since the installation
}

TEST_F(MainControllerDB, StartupScenarios)
{
    // Holds a right for the second main item only, so the login succeeds while the first module
    // stays closed to this user.
    TRechte ohneUebersicht;
    ohneUebersicht.RechteHauptpunkte()->SetAusbildung(arReadWrite);
    const struct
    {
        const char *name;
        bool loginOk;
        // Passed on to LoginRights: nullptr logs in the master administrator, anything else a user
        // with exactly these rights.
        TRechte *rights;
        bool autoBackup, afterStart, backupOk, backupRaises;
        int available;
        // The answer to the report question alone. Only mrYes leads to an import; mrNo and
        // mrCancel both leave the installed reports as they are.
        int reportAnswer;
        QStringList trace;
        // True only where a backup was really written. A backup that returns false or throws must
        // leave the date at 0, or the reminder would count from a backup that does not exist.
        bool lastBackupSet;
        QStringList messages;
    } cases[] = {
        { "login cancelled: nothing but the timer", false, nullptr, true, true, true, false, 9, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"timer"_s }, false, {} },
        { "administrator without settings opens the first module", true, nullptr, false, false, true, false,
            -1, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"first module"_s,
                u"timer"_s },
            false, {} },
        { "no right for the first module: empty working area", true, &ohneUebersicht, false, false, true,
            false, -1, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"timer"_s }, false,
            {} },
        { "backup after start written", true, nullptr, true, true, true, false, -1, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"backup"_s,
                u"first module"_s, u"timer"_s },
            true, {} },
        { "backup after start not written: no backup date", true, nullptr, true, true, false, false, -1,
            mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"backup"_s,
                u"first module"_s, u"timer"_s },
            false, {} },
        { "backup after start fails: reported, start goes on", true, nullptr, true, true, true, true, -1,
            mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"backup"_s,
                u"first module"_s, u"timer"_s },
            false, { u"Kein gültiger Backup Dateiname!"_s } },
        { "automatic backup without after-start", true, nullptr, true, false, true, false, -1, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"first module"_s,
                u"timer"_s },
            false, {} },
        { "newer reports installed on Ja", true, nullptr, false, false, true, false, 7, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"import"_s,
                u"first module"_s, u"timer"_s },
            false,
            { u"Die installierte Version 5 der Standard-Berichte ist veraltet!\r\nEin Update auf Version 7 "
              u"ist auf Ihrem "
              "Computer vorhanden.\r\n\r\nWollen Sie die neue Version jetzt installieren?\r\nDieser Vorgang "
              "kann einige "
              "Minuten dauern..."_s,
                u"Das Update der Standard-Berichte auf Version 7 wurde durchgeführt."_s } },
        { "newer reports refused", true, nullptr, false, false, true, false, 7, mrNo,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"first module"_s,
                u"timer"_s },
            false,
            { u"Die installierte Version 5 der Standard-Berichte ist veraltet!\r\nEin Update auf Version 7 "
              u"ist auf Ihrem "
              "Computer vorhanden.\r\n\r\nWollen Sie die neue Version jetzt installieren?\r\nDieser Vorgang "
              "kann einige "
              "Minuten dauern..."_s } },
        { "question closed without an answer: no import", true, nullptr, false, false, true, false, 7,
            mrCancel,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"first module"_s,
                u"timer"_s },
            false,
            { u"Die installierte Version 5 der Standard-Berichte ist veraltet!\r\nEin Update auf Version 7 "
              u"ist auf Ihrem "
              "Computer vorhanden.\r\n\r\nWollen Sie die neue Version jetzt installieren?\r\nDieser Vorgang "
              "kann einige "
              "Minuten dauern..."_s } },
        { "package not newer: nothing offered", true, nullptr, false, false, true, false, 5, mrYes,
            { u"splash"_s, u"wizard"_s, u"school"_s, u"login"_s, u"login changed"_s, u"first module"_s,
                u"timer"_s },
            false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The user manager outlives the round. Without the logout, the user of the previous case
        // would still be logged in and the check of LoggedIn below would prove nothing.
        BenutzerManager().Logout();
        auto *backup = GetOptions().DatenBackup();
        backup->SetAutoBackup(c.autoBackup);
        backup->SetBackupAfterStart(c.afterStart);
        backup->SetLastBackup(0);
        // Switched off so that the word for the update check cannot slip into the expected traces;
        // the reminder has a test of its own below.
        GetOptions().WebUpdate()->SetIsNewLzrModulsReminding(false);
        TTestSteps steps;
        steps.LoginOk = c.loginOk;
        steps.LoginRights = c.rights;
        steps.BackupOk = c.backupOk;
        steps.BackupRaises = c.backupRaises;
        steps.Available = c.available;
        TQuestionAnswers messages(TAnswers { { { u"Die installierte Version"_s, c.reportAnswer } } });
        TMainController controller(steps.Make());
        controller.Startup();
        EXPECT_EQ(steps.Trace, c.trace);
        EXPECT_EQ(BenutzerManager().LoggedIn(), c.loginOk);
        // The date of a written backup is stored as a whole day, 12.03. 00:00, not with the time
        // 14:30.
        EXPECT_EQ(backup->LastBackup(), c.lastBackupSet ? DateOf(Heute) : TDateTime(0));
        EXPECT_EQ(texts(messages), c.messages);
    }
}

TEST_F(MainControllerDB, UpdateReminderRunsWhenItsIntervalHasPassed)
{
    const struct
    {
        const char *name;
        bool reminding;
        // With an interval of 14, the check is due once more than 14 days have passed: 15 days ago
        // starts it, exactly 14 days ago does not.
        TDateTime lastRemind;
        bool started;
    } cases[] = {
        { "due", true, DateOf(Heute) - 15, true },
        { "on the last day of the interval", true, DateOf(Heute) - 14, false },
        { "switched off", false, DateOf(Heute) - 100, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *web = GetOptions().WebUpdate();
        web->SetIsNewLzrModulsReminding(c.reminding);
        web->SetNewLzrModulsRemindInterval(14);
        web->SetNewLzrModulsLastRemindDate(c.lastRemind);
        TTestSteps steps;
        // The login is cancelled on purpose: the update check and its new reminder date must not
        // depend on a successful login.
        steps.LoginOk = false;
        TQuestionAnswers messages(TAnswers {});
        TMainController controller(steps.Make());
        controller.Startup();
        EXPECT_EQ(steps.Trace.contains(u"update check"_s), c.started);
        // Starting the check moves the reminder date to today, so the next one is due 15 days
        // later. If nothing was started the old date has to stay, or the interval would begin anew
        // at each program start.
        EXPECT_EQ(web->NewLzrModulsLastRemindDate(), c.started ? DateOf(Heute) : c.lastRemind);
    }
}

TEST_F(MainControllerDB, CloseScenarios)
{
    // Read access to the backup administration is not enough to start it from the reminder, so
    // this user is only told about the overdue copy.
    TRechte lesen;
    lesen.RechteDatei()->SetBackupVerwaltung(arRead);
    const QString backupReminder10
        = u"Das letzte Datenbank Backup liegt schon 10 Tage zurück.\r\n\r\nWollen Sie jetzt das Backup starten?\r\n"_s;
    const QString externalAsk
        = u"Die letzte externe Sicherung einer Backup-Datei liegt schon 20 Tage zurück.\r\n\r\n"
          "Wollen Sie jetzt die Backup-Verwaltung starten?\r\n"_s;
    const QString externalTell
        = u"Die letzte externe Sicherung einer Backup-Datei liegt schon 20 Tage zurück.\r\n"
          "Sie haben kein ausreichendes Benutzerrecht um die Backup-Verwaltung zu starten.\r\n\r\n"
          "Bitte informieren Sie einen Benutzer, der die externe Sicherung vornehmen kann.\r\n"_s;
    const QString leave = u"Sind Sie sicher, dass Sie Lenzora verlassen wollen?"_s;
    const struct
    {
        const char *name;
        // The question about leaving comes only if the option is on and the caller has not asked
        // for a silent close. Either condition alone suppresses it.
        bool withoutAsking, askSetting;
        int leaveAnswer;
        // Sets two options at once, the automatic backup and the backup before closing.
        bool beforeClose, backupOk;
        bool reminding;
        TDateTime lastBackup;
        int backupAnswer;
        bool external;
        TRechte *rights; // nil: all rights
        int externalAnswer;
        // False in two situations: the user declined to leave, or agreed to start the backup
        // administration, which needs the program to stay open.
        bool canClose;
        QStringList trace;
        QStringList messages;
        bool lastBackupSet;
    } cases[] = {
        { "question off: nothing asked", false, false, mrYes, false, true, false, 0, mrNo, false, nullptr,
            mrNo, true, {}, {}, false },
        { "question answered No keeps the program", false, true, mrNo, true, true, true, Heute - 10.2, mrYes,
            true, nullptr, mrYes, false, {}, { leave }, false },
        { "question answered Ja", false, true, mrYes, false, true, false, 0, mrNo, false, nullptr, mrNo, true,
            {}, { leave }, false },
        { "menu Beenden never asks", true, true, mrNo, false, true, false, 0, mrNo, false, nullptr, mrNo,
            true, {}, {}, false },
        { "backup before close written", true, true, mrNo, true, true, false, 0, mrNo, false, nullptr, mrNo,
            true, { u"backup"_s }, {}, true },
        { "backup before close not written", true, true, mrNo, true, false, false, 0, mrNo, false, nullptr,
            mrNo, true, { u"backup"_s }, {}, false },
        { "reminder counts whole days; Ja backs up", true, true, mrNo, false, true, true, Heute - 10.2, mrYes,
            false, nullptr, mrNo, true, { u"backup"_s }, { backupReminder10 }, true },
        { "reminder answered No", true, true, mrNo, false, true, true, Heute - 10.2, mrNo, false, nullptr,
            mrNo, true, {}, { backupReminder10 }, false },
        { "reminder not yet due", true, true, mrNo, false, true, true, Heute - 6.9, mrYes, false, nullptr,
            mrNo, true, {}, {}, false },
        { "never backed up: counted from the installation", true, true, mrNo, false, true, true, 0, mrNo,
            false, nullptr, mrNo, true, {},
            { u"Das letzte Datenbank Backup liegt schon 70 Tage zurück.\r\n\r\nWollen Sie jetzt das Backup starten?\r\n"_s },
            false },
        { "external copy: Ja keeps the program open", true, true, mrNo, false, true, false, 0, mrNo, true,
            nullptr, mrYes, false, { u"post backup store"_s }, { externalAsk }, false },
        { "external copy: No closes", true, true, mrNo, false, true, false, 0, mrNo, true, nullptr, mrNo,
            true, {}, { externalAsk }, false },
        { "external copy without the right: told, closes", true, true, mrNo, false, true, false, 0, mrNo,
            true, &lesen, mrYes, true, {}, { externalTell }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Logs in anew for each case, because the rights decide whether the external reminder is a
        // question or merely a notice.
        LoginAs(c.rights);
        // Gives the case without any backup its starting point: from 01.01. to 12.03. are the 70
        // days in its message.
        GetOptions().SetInstallationsDatum(EncodeDate(2026, 1, 1));
        GetOptions().Fragen()->SetAskBeforeFastTerminate(c.askSetting);
        auto *backup = GetOptions().DatenBackup();
        backup->SetAutoBackup(c.beforeClose);
        backup->SetBackupBeforeClose(c.beforeClose);
        backup->SetBackupReminding(c.reminding);
        // More than 7 whole days must have passed. Heute - 10.2 counts as 10 and is due, Heute -
        // 6.9 is not.
        backup->SetBackupRemindInterval(7);
        backup->SetLastBackup(c.lastBackup);
        backup->SetBackupExternalStoreReminding(c.external);
        backup->SetBackupExternalStoreRemindInterval(14);
        // Always 20 whole days back with an interval of 14, so the copy is overdue in every case
        // and the switch alone decides whether the reminder appears.
        backup->SetBackupLastExternalStoreDate(Heute - 20.5);
        TTestSteps steps;
        steps.BackupOk = c.backupOk;
        // One answer for each of the three questions that can come up. The expected texts then
        // show which of them were asked, whatever answers were prepared.
        TQuestionAnswers messages(TAnswers {
            { { u"Sind Sie sicher"_s, c.leaveAnswer }, { u"Das letzte Datenbank Backup"_s, c.backupAnswer },
                { u"Die letzte externe Sicherung"_s, c.externalAnswer } } });
        TMainController controller(steps.Make());
        EXPECT_EQ(controller.CloseQuery(c.withoutAsking), c.canClose);
        EXPECT_EQ(steps.Trace, c.trace);
        EXPECT_EQ(texts(messages), c.messages);
        // Without a successful backup the earlier value must survive unchanged, including its time
        // of day.
        EXPECT_EQ(backup->LastBackup(), c.lastBackupSet ? DateOf(Heute) : c.lastBackup);
    }
}

TEST_F(MainControllerDB, RemindersCompareWholeDays)
{
    // interval 7, last backup and last external copy on 05.03.: due on 13.03., not on 12.03.
    const struct
    {
        const char *name;
        // 12.03. 23:59 is almost eight full days after 05.03. 00:00 but still counts as 7, which
        // does not exceed the interval. On 13.03. the count is 8.
        TDateTime now;
        QStringList messages;
    } cases[] = {
        { "12.03. 10:00: not yet", EncodeDateTime(2026, 3, 12, 10, 0), {} },
        { "12.03. 23:59: not yet", EncodeDateTime(2026, 3, 12, 23, 59), {} },
        { "13.03. 08:00: both reminders", EncodeDateTime(2026, 3, 13, 8, 0),
            { u"Das letzte Datenbank Backup liegt schon 8 Tage zurück.\r\n\r\nWollen Sie jetzt das Backup starten?\r\n"_s,
                u"Die letzte externe Sicherung einer Backup-Datei liegt schon 8 Tage zurück.\r\n\r\n"
                "Wollen Sie jetzt die Backup-Verwaltung starten?\r\n"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case gets its own time, replacing the one from the
        // fixture until the end of the round.
        TTestClock clock(c.now);
        LoginAs(nullptr);
        GetOptions().Fragen()->SetAskBeforeFastTerminate(false);
        auto *backup = GetOptions().DatenBackup();
        backup->SetAutoBackup(false);
        backup->SetBackupReminding(true);
        backup->SetBackupRemindInterval(7);
        backup->SetLastBackup(EncodeDate(2026, 3, 5));
        backup->SetBackupExternalStoreReminding(true);
        backup->SetBackupExternalStoreRemindInterval(7);
        backup->SetBackupLastExternalStoreDate(EncodeDate(2026, 3, 5));
        TTestSteps steps;
        TQuestionAnswers messages(TAnswers {
            { { u"Das letzte Datenbank Backup"_s, mrNo }, { u"Die letzte externe Sicherung"_s, mrNo } } });
        TMainController controller(steps.Make());
        // Both reminders are answered No, so closing goes on; the Yes answers are covered by
        // CloseScenarios.
        EXPECT_TRUE(controller.CloseQuery(true));
        EXPECT_EQ(texts(messages), c.messages);
    }
}

TEST_F(MainControllerDB, FailedBackupBeforeCloseDoesNotKeepTheProgramOpen)
{
    BenutzerManager().LoginMasterAdmin();
    GetOptions().Fragen()->SetAskBeforeFastTerminate(false);
    GetOptions().DatenBackup()->SetAutoBackup(true);
    GetOptions().DatenBackup()->SetBackupBeforeClose(true);
    GetOptions().DatenBackup()->SetBackupReminding(false);
    TTestSteps steps;
    steps.BackupRaises = true;
    TQuestionAnswers messages(TAnswers {});
    TMainController controller(steps.Make());
    // The exception must not escape from CloseQuery. Its text is shown as a message and the result
    // stays true, so a wrong backup path cannot lock the user into the program.
    EXPECT_TRUE(controller.CloseQuery(false));
    EXPECT_EQ(texts(messages), QStringList { u"Kein gültiger Backup Dateiname!"_s });
}

TEST_F(MainControllerDB, BackupStoreAfterTheReminder)
{
    TRechte lesen;
    lesen.RechteDatei()->SetBackupVerwaltung(arRead);
    const struct
    {
        const char *name;
        TRechte *rights;
        int answer;
        QStringList trace;
    } cases[] = {
        { "copy, then end", nullptr, mrYes, { u"backup store dialog"_s, u"terminate"_s } },
        { "copy, keep running", nullptr, mrNo, { u"backup store dialog"_s } },
        { "right lost meanwhile", &lesen, mrYes, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoginAs(c.rights);
        TTestSteps steps;
        TQuestionAnswers messages(
            TAnswers { { { u"Wollen Sie das Programm Lenzora jetzt beenden?"_s, c.answer } } });
        TMainController controller(steps.Make());
        // The right is checked again here, since another user may be logged in by the time the
        // posted request arrives. In the last case neither the dialog nor the end of the program
        // follows, although the prepared answer is Yes.
        controller.BackupStore();
        EXPECT_EQ(steps.Trace, c.trace);
    }
}

TEST_F(MainControllerDB, LogoutAsksAndClosesTheModules)
{
    BenutzerManager().LoginMasterAdmin();
    BenutzerManager().SetLoggedIn(true);
    TTestSteps steps;
    TMainController controller(steps.Make());
    {
        // The block ends this presenter before the next one is installed, so the list of texts at
        // the end holds the second question only.
        TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
        controller.LogInOut();
        EXPECT_TRUE(BenutzerManager().LoggedIn());
        EXPECT_TRUE(steps.Trace.isEmpty());
    }
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    controller.LogInOut();
    EXPECT_FALSE(BenutzerManager().LoggedIn());
    EXPECT_TRUE(BenutzerManager().Anmeldename().isEmpty());
    // The change of login is announced before the modules are closed, and the user name is empty
    // afterwards.
    EXPECT_EQ(steps.Trace, (QStringList { u"login changed"_s, u"close modules"_s }));
    EXPECT_EQ(texts(messages), QStringList { u"Wollen Sie sich wirklich abmelden?"_s });
}

TEST(MainController, NewVersionNoticeIsPostedOnce)
{
    TTestSteps steps;
    TMainController controller(steps.Make());
    controller.TimerTick();
    EXPECT_TRUE(steps.Trace.isEmpty());
    controller.SetNewVersionFound(1);
    controller.TimerTick();
    // Posting uses up the found version and marks a notice as pending. Both are needed: the first
    // stops a repeat on the next tick, the second holds back a later find.
    EXPECT_EQ(controller.NewVersionFound(), 0);
    EXPECT_TRUE(controller.MessagePending());
    controller.SetNewVersionFound(1);
    controller.TimerTick(); // a notice is still pending
    // The second find is not lost while the first notice is pending. It stays set, and the tick
    // after NewVersionMessage posts it without another call of SetNewVersionFound.
    EXPECT_EQ(steps.Trace, QStringList { u"post new version"_s });
    controller.NewVersionMessage();
    EXPECT_FALSE(controller.MessagePending());
    controller.TimerTick();
    EXPECT_EQ(
        steps.Trace, (QStringList { u"post new version"_s, u"new version notice"_s, u"post new version"_s }));
}
