/*
 * Turns start-up, login, backup, closing and the timer into sequences of calls on FSteps, going on
 * from the yes or no that question steps return. Startup and CloseQuery share RunBackup, whose
 * noted date decides whether the closing reminder appears. Two tasks are split by a posted
 * message: CloseQuery posts and BackupStore carries on, TimerTick posts and NewVersionMessage
 * carries on. FTerminating and FMessagePending carry the state between the halves.
 */
#include "Gui/u_MainController.h"

#include "Core/u_Options.h"
#include "Models/u_BenutzerManager.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The test matters because calling an empty std::function throws std::bad_function_call.
template <class F> void run(const F &step)
{
    if (step)
        step();
}

// An unset question step counts as "no", so RunBackup without a Backup step notes no date.
template <class F> bool ask(const F &step)
{
    return step && step();
}

// Anything but mrYes counts as "no", however the dialog was closed.
bool yes(const QString &text, TMsgDlgType kind)
{
    return ShowMessageDlg(text, kind, TMsgDlgButtons(mbYes) | mbNo) == mrYes;
}

// A date of 0 means "never" and is replaced by the installation date, so a new installation is not
// reminded on its first day.
bool isDue(TDateTime last, int intervalDays, TDateTime installationsDatum)
{
    // whole days: a backup made on the 5th with the interval 7 is due on the 13th, not on the 12th
    const TDateTime since = std::trunc(last == 0 ? installationsDatum : last);
    return Today() > since + intervalDays;
}

} // namespace

TMainController::TMainController(TMainSteps steps)
    : FSteps(std::move(steps))
{
}

QString TMainController::MainCaption(const QString &version, const QString &fahrschuleCaption)
{
    const QStringList parts = version.split(u'.');
    const QString majorMinor = parts.size() >= 2 ? parts.at(0) + u'.' + parts.at(1) : version;
    // Both values go into one arg call, so a "%1" inside the school's caption is not taken for a
    // placeholder.
    return u" Lenzora %1  -  %2"_s.arg(majorMinor, fahrschuleCaption);
}

QString TMainController::WorkingAreaCaption(bool loggedIn, bool moduleCurrent)
{
    if (!loggedIn)
        return u"Es ist kein Benutzer angemeldet..."_s;
    return moduleCurrent ? u"..."_s : u"<-- Wählen Sie ein Arbeitsblatt aus..."_s;
}

// Counts full 24-hour spans, unlike isDue: from day 10.75 to day 13.5 is 2.75, which gives 2.
int TMainController::DaysSince(TDateTime since, TDateTime now, TDateTime installationsDatum)
{
    if (since == 0)
        since = installationsDatum;
    return static_cast<int>(std::trunc(now - since));
}

void TMainController::Startup()
{
    // The splash goes first, since the steps below may open dialogs that it would cover.
    run(FSteps.FreeSplash);
    auto *webUpdate = GetOptions().WebUpdate();
    // With the last reminder on day 10 and an interval of 7, the check starts from day 18 on.
    if (webUpdate->IsNewLzrModulsReminding()
        && Today() > webUpdate->NewLzrModulsLastRemindDate() + webUpdate->NewLzrModulsRemindInterval()) {
        run(FSteps.StartUpdateCheck);
        // The date is noted whatever the check finds, so the next one waits a full interval.
        webUpdate->SetNewLzrModulsLastRemindDate(Today());
    }
    // A failing step is reported and the sequence goes on, so the timer always starts.
    RunGuarded([this] { run(FSteps.FirstRunWizard); });
    RunGuarded([this] { run(FSteps.SchoolIdentity); });
    RunGuarded([this] { LogInOut(); });
    // The state is read again because the login may have been cancelled or have failed.
    if (BenutzerManager().LoggedIn()) {
        const auto *backup = GetOptions().DatenBackup();
        if (backup->AutoBackup() && backup->BackupAfterStart())
            RunGuarded([this] { RunBackup(); });
        RunGuarded([this] { CheckStandardReports(); });
        if (!IsAccessNone(BenutzerManager().Rechte().RechteHauptpunkte()->Uebersicht()))
            RunGuarded([this] { run(FSteps.OpenFirstModule); });
    }
    run(FSteps.EnableTimer);
}

void TMainController::LogInOut()
{
    if (BenutzerManager().LoggedIn()) {
        if (!yes(u"Wollen Sie sich wirklich abmelden?"_s, mtConfirmation))
            return;
        // The state changes before LoginChanged runs, so whatever that step reads is already the
        // new state.
        BenutzerManager().SetLoggedIn(false);
        run(FSteps.LoginChanged);
        run(FSteps.CloseAllMainModules);
        return;
    }
    if (ask(FSteps.LoginDialog)) {
        BenutzerManager().SetLoggedIn(true);
        run(FSteps.LoginChanged);
    }
}

// Without success LastBackup keeps its old value and the reminder stays due. Exceptions pass
// through; Startup and CloseQuery catch them with RunGuarded.
void TMainController::RunBackup()
{
    if (ask(FSteps.Backup))
        GetOptions().DatenBackup()->SetLastBackup(Today());
}

void TMainController::CheckStandardReports()
{
    // The defaults 0 and -1 make missing steps, like a missing package, end at the comparison
    // below: 0 >= -1 offers nothing.
    const int installed = FSteps.InstalledReportVersion ? FSteps.InstalledReportVersion() : 0;
    const int available = FSteps.AvailableReportVersion ? FSteps.AvailableReportVersion() : -1;
    if (installed >= available)
        return;
    if (!yes(u"Die installierte Version %1 der Standard-Berichte ist veraltet!\r\n"
             "Ein Update auf Version %2 ist auf Ihrem Computer vorhanden.\r\n\r\n"
             "Wollen Sie die neue Version jetzt installieren?\r\n"
             "Dieser Vorgang kann einige Minuten dauern..."_s.arg(installed)
                 .arg(available),
            mtConfirmation))
        return;
    if (ask(FSteps.ImportStandardReports))
        ShowMessageDlg(
            u"Das Update der Standard-Berichte auf Version %1 wurde durchgeführt."_s.arg(available),
            mtInformation, mbOK);
}

bool TMainController::CloseQuery(bool closeWithoutAsking)
{
    // the closing sequence ran before the external copy: no second backup, no reminder again
    if (FTerminating)
        return true;
    if (!closeWithoutAsking && GetOptions().Fragen()->AskBeforeFastTerminate()
        && !yes(u"Sind Sie sicher, dass Sie Lenzora verlassen wollen?"_s, mtConfirmation))
        return false;

    // From here on closeWithoutAsking no longer counts: the backup and the reminders also take
    // place when the first question was skipped.
    const TDateTime installiert = GetOptions().InstallationsDatum();
    auto *backup = GetOptions().DatenBackup();
    // A failed backup is reported; it never keeps the user from closing the program.
    if (backup->AutoBackup() && backup->BackupBeforeClose())
        RunGuarded([this] { RunBackup(); });

    // LastBackup is read after the backup above, so one that just succeeded has set it to today
    // and silences this reminder.
    if (backup->BackupReminding()
        && isDue(backup->LastBackup(), backup->BackupRemindInterval(), installiert)) {
        const int days = DaysSince(backup->LastBackup(), Now(), installiert);
        if (yes(u"Das letzte Datenbank Backup liegt schon %1 Tage zurück.\r\n\r\n"
                "Wollen Sie jetzt das Backup starten?\r\n"_s.arg(days),
                mtInformation))
            RunGuarded([this] { RunBackup(); });
    }

    if (backup->BackupExternalStoreReminding()
        && isDue(backup->BackupLastExternalStoreDate(), backup->BackupExternalStoreRemindInterval(),
            installiert)) {
        const int days = DaysSince(backup->BackupLastExternalStoreDate(), Now(), installiert);
        if (IsAccessReadWrite(BenutzerManager().Rechte().RechteDatei()->BackupVerwaltung())) {
            if (yes(u"Die letzte externe Sicherung einer Backup-Datei liegt schon %1 Tage zurück.\r\n\r\n"
                    "Wollen Sie jetzt die Backup-Verwaltung starten?\r\n"_s.arg(days),
                    mtInformation)) {
                // The close is refused so that the window still exists when the posted message
                // arrives and BackupStore runs.
                run(FSteps.PostBackupStore);
                return false;
            }
        } else {
            // Without the right there is nothing to start, so this only informs and the close goes
            // on.
            ShowMessageDlg(
                u"Die letzte externe Sicherung einer Backup-Datei liegt schon %1 Tage zurück.\r\n"
                "Sie haben kein ausreichendes Benutzerrecht um die Backup-Verwaltung zu starten.\r\n\r\n"
                "Bitte informieren Sie einen Benutzer, der die externe Sicherung vornehmen kann.\r\n"_s.arg(
                    days),
                mtInformation, mbOK);
        }
    }
    return true;
}

void TMainController::BackupStore()
{
    if (!IsAccessReadWrite(BenutzerManager().Rechte().RechteDatei()->BackupVerwaltung()))
        return;
    run(FSteps.BackupStoreDialog);
    if (yes(u"Wollen Sie das Programm Lenzora jetzt beenden?"_s, mtConfirmation)) {
        // Set before Terminate, because ending the program can lead back into CloseQuery.
        FTerminating = true;
        run(FSteps.Terminate);
    }
}

void TMainController::TimerTick()
{
    // Keeps a tick out that arrives while PostNewVersion is still running.
    if (FTimerBusy)
        return;
    FTimerBusy = true;
    // A result that comes in while a notice is pending stays stored and is posted by a later tick.
    if (FNewVersionFound != 0 && !FMessagePending) {
        FMessagePending = true;
        run(FSteps.PostNewVersion);
        FNewVersionFound = 0;
    }
    FTimerBusy = false;
}

void TMainController::NewVersionMessage()
{
    run(FSteps.NewVersionNotice);
    // Cleared only after the notice has returned, so ticks during its display post no second one.
    FMessagePending = false;
}
