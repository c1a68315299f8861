#pragma once
// Asks the download server whether a newer program version exists: interactively from
// the Help menu, or in the background after the start. It only tells the user; getting
// and installing the new version is the user's business.
//
//     // Help menu
//     FWebUpdateManager->CheckForNewVersion();
//     // after the main window is shown
//     StartReminderCheck(*FWebUpdateManager, *GetOptions().WebUpdate(), Today(),
//                        [this](bool found) { if (found) ShowNewVersionNotice(); });
#include "Platform/Rtl/DateTime.h"
#include "Platform/WebUpdate/WebUpdateCheck.h"

#include <QObject>
#include <functional>

class TOptionsWebUpdateSettings;

class TWebUpdateManager : public QObject
{
    Q_OBJECT
public:
    explicit TWebUpdateManager(QObject *parent = nullptr);
    /// A running background check ends without an answer.
    ~TWebUpdateManager() override;

    /// The Help menu's check: waits for the control file, then tells the user what it
    /// found (new version, up to date, no connection, no server, an invalid file). True
    /// when a newer version exists; then the last reminder date of settings becomes today.
    bool CheckForNewVersion();
    /// Starts the background check; onResult runs once on the main thread with true when
    /// a newer version exists, false when none or when the check could not decide
    /// (nothing is shown then). A check still running is replaced.
    void StartNewVersionCheck(std::function<void(bool newVersion)> onResult);
    /// Background checks started and not yet answered (0 or 1).
    int RunningChecks() const { return FRunning; }

    /// The address of the control file on Server, on the beta channel when the command
    /// line asks for it.
    QUrl ControlFileAddress() const;
    /// The version compiled into the program; tests set another.
    QString InstalledVersion;
    /// The download server, "https://host" or "https://host:port"; empty: none. Taken
    /// from UpdateServerSetting when the manager is made.
    QString Server;
    /// The download server's password; taken from UpdateServerPasswordSetting when the
    /// manager is made.
    QString Password;
    /// A PEM file whose certificates the checks trust besides the system's authorities (a
    /// server with a certificate of its own); taken from UpdateServerCertificateSetting.
    QString CertificateFile;
    /// The settings whose reminder date an interactive find sets; the program's own when
    /// unset.
    TOptionsWebUpdateSettings *Settings = nullptr;

private:
    void Configure(WebUpdate::TVersionCheck &check) const;
    WebUpdate::TVersionCheck *FInteractive;
    WebUpdate::TVersionCheck *FBackground;
    int FRunning = 0;
};

/// The key "Server" of the section "Options.WebUpdate" of the settings file: a setting
/// of the deployment that the administrator writes into the file and the program only
/// reads; empty when there is none.
QString UpdateServerSetting();
/// The download server's user.
inline constexpr auto UpdateServerUser = "LzraWebUpdater";
/// The key "Passwort" of the section "Options.WebUpdate": the download server's password,
/// a setting of the deployment as the server is; empty when there is none.
QString UpdateServerPasswordSetting();
/// The key "ServerZertifikat" of the section "Options.WebUpdate": a PEM file with the
/// certificate of a download server that has one of its own; empty when there is none.
QString UpdateServerCertificateSetting();
/// The notice of a new version: its number, date and note, and where to get it.
QString NewVersionNoticeText(const WebUpdate::TControlFile &file, const QString &server);
/// What went wrong in a check that could not decide, and what the user can do about it;
/// certificateFile is the setting's file, empty when none is set.
QString CheckFailureText(
    const WebUpdate::TCheckResult &result, const QString &server, const QString &certificateFile);
/// The first "{LzraAppData}" (exact case) of text replaced by folder without its trailing
/// separator; later ones stay as they are.
QString ExpandAppDataPlaceholder(const QString &text, const QString &folder);
/// Started with "-BetaChannel" or "/BetaChannel": the checks use the beta channel.
bool IsBetaChannel();
/// The information that a new version exists, centred over the main window, with what the
/// last background check found.
void ShowNewVersionNotice();
/// The start-up reminder: when the reminder is on and more than its interval of days
/// passed since the last reminder, starts the background check with onResult and sets
/// the last reminder date to today (whatever the check finds). True when it started.
bool StartReminderCheck(TWebUpdateManager &manager, TOptionsWebUpdateSettings &settings, TDateTime today,
    std::function<void(bool newVersion)> onResult);
