#pragma once
// What the main window decides at start-up, at closing and on its timer, without any
// widget: the window hands in its steps (dialogs, backup, modules, posting itself a
// message) and only shows what the controller decided. Tests drive it with plain
// functions, the message presenter and the clock.
#include "Platform/Rtl/DateTime.h"

#include <QString>
#include <functional>

/// The steps the main window provides. An empty step does nothing (a question step: false).
struct TMainSteps
{
    /// Frees the splash form.
    std::function<void()> FreeSplash;
    /// Starts the background update check; it reports through SetNewVersionFound.
    std::function<void()> StartUpdateCheck;
    /// The first-run wizard (it shows itself only on an empty database).
    std::function<void()> FirstRunWizard;
    /// Asks for the school's name and address (only while the installation has none).
    std::function<void()> SchoolIdentity;
    /// The login dialog; true when it closed with OK and filled the user manager.
    std::function<bool()> LoginDialog;
    /// One database backup; true only when a backup file was written.
    std::function<bool()> Backup;
    /// The version of the standard reports in the database.
    std::function<int()> InstalledReportVersion;
    /// The version of the standard-report package beside the program; -1 when there is none.
    std::function<int()> AvailableReportVersion;
    /// Imports the standard-report package; true when the import completed.
    std::function<bool()> ImportStandardReports;
    /// Selects and activates the first side-bar module.
    std::function<void()> OpenFirstModule;
    std::function<void()> CloseAllMainModules;
    /// After a login or logout: user panel, login indicator, working-area caption.
    std::function<void()> LoginChanged;
    /// Posts the window the deferred external-copy step (BackupStore).
    std::function<void()> PostBackupStore;
    /// The dialog that copies a backup to external storage.
    std::function<void()> BackupStoreDialog;
    /// Posts the window the new-version notice (NewVersionMessage).
    std::function<void()> PostNewVersion;
    /// The notice of the update check that a new version is available.
    std::function<void()> NewVersionNotice;
    /// Ends the program without further questions.
    std::function<void()> Terminate;
    /// Starts the one-second timer.
    std::function<void()> EnableTimer;
};

class TMainController
{
public:
    explicit TMainController(TMainSteps steps);

    TMainSteps &Steps() { return FSteps; }

    /// The sequence after the window's first show: splash, update reminder, first-run
    /// wizard, the school's name when it still has none, login, then (only when logged in) backup after
    /// start, standard reports and the first module when the right allows it; the timer last, in every case.
    void Startup();

    /// Logged in: asks, then logs out and closes the modules. Logged out: the login dialog.
    void LogInOut();

    /// The questions and reminders of closing; false keeps the program open. Asking is
    /// skipped with closeWithoutAsking (the menu's "Beenden", the end of the session).
    /// After the program was ended from BackupStore it only agrees: the sequence ran.
    bool CloseQuery(bool closeWithoutAsking);
    /// The deferred step of the external-copy reminder; "Ja" to ending the program ends it
    /// without a second closing sequence.
    void BackupStore();

    /// A backup; its date is noted only when a backup file was written.
    void RunBackup();
    /// Offers a newer standard-report package and imports it on "Ja".
    void CheckStandardReports();

    /// Set by the background update check when it ends: non-zero for a new version.
    void SetNewVersionFound(quint8 value) { FNewVersionFound = value; }
    quint8 NewVersionFound() const { return FNewVersionFound; }
    /// The once-a-second part of the timer: posts at most one new-version notice.
    void TimerTick();
    void NewVersionMessage();
    bool MessagePending() const { return FMessagePending; }

    /// " Lenzora 1.0  -  <branch caption>".
    static QString MainCaption(const QString &version, const QString &fahrschuleCaption);
    static QString WorkingAreaCaption(bool loggedIn, bool moduleCurrent);
    /// Whole days from since to now; a date that was never set counts from the
    /// installation date.
    static int DaysSince(TDateTime since, TDateTime now, TDateTime installationsDatum);

private:
    TMainSteps FSteps;
    quint8 FNewVersionFound = 0;
    bool FTerminating = false;
    bool FMessagePending = false;
    bool FTimerBusy = false;
};
