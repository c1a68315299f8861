/*
 * Compares the installed version with the one an update server announces, and words the German
 * messages about the outcome. The manager reads server, password and certificate file from the
 * settings file once, when it is made, and hands them to one of two checks: an interactive one
 * that blocks and reports by dialog, and a background one that answers through a callback. A
 * background find is kept in a function-level static, from which the notice is built later, so the
 * notice belongs after that callback. The start-up reminder only decides by date whether the
 * background check runs.
 */
#include "Gui/u_WebUpdate.h"

#include "Core/u_Options.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace WebUpdate;

bool IsBetaChannel()
{
    // Evaluated at the first call and then kept for the life of the process, so the application
    // object must exist before anything asks for the channel.
    static const bool beta = HasBetaChannelSwitch(QCoreApplication::arguments());
    return beta;
}

QString UpdateServerSetting()
{
    return ReadUnlistedSetting(u"Options.WebUpdate"_s, u"Server"_s);
}

QString UpdateServerPasswordSetting()
{
    return ReadUnlistedSetting(u"Options.WebUpdate"_s, u"Passwort"_s);
}

QString ExpandAppDataPlaceholder(const QString &text, const QString &folder)
{
    static const QString placeholder = u"{LzraAppData}"_s;
    // Text without the placeholder comes back unchanged. With folder "C:/Data/",
    // "{LzraAppData}/ca.pem" becomes "C:/Data/ca.pem"; the trailing separator is cut first because
    // the text normally brings its own.
    const qsizetype at = text.indexOf(placeholder);
    if (at < 0)
        return text;
    QString base = folder;
    if (base.endsWith(u'/') || base.endsWith(u'\\'))
        base.chop(1);
    return QString(text).replace(at, placeholder.size(), base);
}

QString UpdateServerCertificateSetting()
{
    return ReadUnlistedSetting(u"Options.WebUpdate"_s, u"ServerZertifikat"_s);
}

namespace {

/// Where the administrator changes a setting of the update check.
QString SettingPlace(const QString &key)
{
    return u"unter \"%1\" im Abschnitt \"Options.WebUpdate\" der Einstellungsdatei"_s.arg(key);
}

/// The last version that the background check found, for the notice that follows it.
struct TFoundVersion
{
    TControlFile File;
    QString Server;
};
// Shared by StartNewVersionCheck, which writes it, and ShowNewVersionNotice, which reads it. Until
// a background check has found something, it holds empty values.
TFoundVersion &LastFound()
{
    static TFoundVersion found;
    return found;
}

} // namespace

QString NewVersionNoticeText(const TControlFile &file, const QString &server)
{
    QString notice = u"Eine neue Version des Programms ist verfügbar!"_s;
    // Date and note are shown only together with a version number. Version 2.1, date 01.02. and
    // note "Korrekturen" give "Version 2.1 vom 01.02.: Korrekturen"; without a version the line is
    // left out entirely.
    if (!file.Version.isEmpty()) {
        notice += u"\n\nVersion %1"_s.arg(file.Version);
        if (!file.Datum.isEmpty())
            notice += u" vom %1"_s.arg(file.Datum);
        if (!file.Hinweis.isEmpty())
            notice += u": "_s + file.Hinweis;
    }
    notice += server.trimmed().isEmpty()
        ? u"\n\nBeenden Sie das Programm, bevor Sie die neue Version installieren."_s
        : u"\n\nSie erhalten die neue Version über den Update-Server %1. Beenden Sie das Programm, "
          u"bevor Sie sie installieren."_s.arg(server.trimmed());
    return notice;
}

// Gives an empty text for the two outcomes that are no failure, so callers need to handle those
// before showing anything. Advice that concerns a setting names its key through SettingPlace.
QString CheckFailureText(const TCheckResult &result, const QString &server, const QString &certificateFile)
{
    const QString address = server.trimmed();
    switch (result.Status) {
    case TCheckStatus::NewVersion:
    case TCheckStatus::UpToDate:
        return {};
    case TCheckStatus::NoServer:
        return u"Für die Suche nach Programm-Updates ist kein Server eingerichtet. "
               u"Tragen Sie die Adresse des Servers %1 ein."_s.arg(SettingPlace(u"Server"_s));
    case TCheckStatus::ServerNotFound:
        // One arg call with several values fills the places in a single pass, so a "%2" inside the
        // address or the error text is not taken for a place of its own.
        return u"Der Update-Server %1 wurde nicht gefunden: %2\n\nPrüfen Sie die Adresse %3 und die "
               u"Verbindung zum Internet."_s.arg(address, result.Error, SettingPlace(u"Server"_s));
    case TCheckStatus::NoConnection:
        return u"Es besteht keine Verbindung zum Update-Server %1: %2\n\n"
               u"Um nach einer neuen Version zu suchen, muss eine Verbindung zum Internet bestehen. "
               u"Prüfen Sie die Verbindung und starten Sie die Suche erneut."_s.arg(address, result.Error);
    case TCheckStatus::CertificateNotTrusted: {
        QString text
            = u"Die Verbindung zum Update-Server %1 ist nicht sicher: %2\n\n"_s.arg(address, result.Error);
        // Three causes are told apart: no certificate file is set, the file yields no PEM
        // certificate (a missing file counts here too), or it is readable but does not match this
        // server.
        if (certificateFile.isEmpty())
            text += u"Hat Ihr Update-Server ein eigenes Zertifikat, "
                    u"tragen Sie die PEM-Datei dieses Zertifikats %1 ein."_s.arg(
                        SettingPlace(u"ServerZertifikat"_s));
        else if (QSslCertificate::fromPath(certificateFile, QSsl::Pem).isEmpty())
            text += u"Die Datei \"%1\" (%2) enthält kein lesbares Zertifikat."_s.arg(
                certificateFile, SettingPlace(u"ServerZertifikat"_s));
        else
            text += u"Das Zertifikat in \"%1\" (%2) ist nicht das Zertifikat dieses Servers."_s.arg(
                certificateFile, SettingPlace(u"ServerZertifikat"_s));
        return text;
    }
    case TCheckStatus::HttpsRequired:
        return u"Der Update-Server %1 verlangt Benutzer und Passwort. "
               u"Diese werden nur über eine verschlüsselte Verbindung (HTTPS) gesendet.\n\n"
               u"Tragen Sie die Adresse des Servers mit \"https://\" %2 ein."_s.arg(
                   address, SettingPlace(u"Server"_s));
    case TCheckStatus::ServerError: {
        QString text
            = u"Der Update-Server %1 meldet den Fehler %2.\n\n"_s.arg(address).arg(result.HttpStatus);
        // The order matters only for the last two branches: 401 and 403 point to the password, 404
        // to the address, 503 asks for patience, and a remaining status such as 400 sends the user
        // to the operator.
        if (result.HttpStatus == 401 || result.HttpStatus == 403)
            text += u"Der Server nimmt die Anmeldung nicht an. Prüfen Sie das Passwort %1."_s.arg(
                SettingPlace(u"Passwort"_s));
        else if (result.HttpStatus == 404)
            text += u"Die Versionsangaben liegen dort nicht. Prüfen Sie die Adresse %1."_s.arg(
                SettingPlace(u"Server"_s));
        else if (result.HttpStatus >= 500)
            text += u"Bitte versuchen Sie es später noch einmal."_s;
        else
            text += u"Wenden Sie sich an den Betreiber des Update-Servers."_s;
        return text;
    }
    case TCheckStatus::InvalidFile:
        return u"Die Versionsangaben des Update-Servers %1 können nicht gelesen werden: %2\n\n"
               u"Bitte versuchen Sie es später noch einmal."_s.arg(address, result.Error);
    }
    return {};
}

void ShowNewVersionNotice()
{
    const TFoundVersion &found = LastFound();
    // The server stored with the find takes precedence, since the manager's Server may differ from
    // the settings file; the setting serves when none was stored.
    MessageDlgCentered(MainForm(),
        NewVersionNoticeText(found.File, found.Server.isEmpty() ? UpdateServerSetting() : found.Server),
        mtInformation, mbOK);
}

TWebUpdateManager::TWebUpdateManager(QObject *parent)
    : QObject(parent)
    , InstalledVersion(QString::fromLatin1(LENZORA_VERSION))
    , Server(UpdateServerSetting())
    , Password(UpdateServerPasswordSetting())
    , CertificateFile(UpdateServerCertificateSetting())
    , FInteractive(new TVersionCheck(this))
    , FBackground(new TVersionCheck(this))
{
}

TWebUpdateManager::~TWebUpdateManager()
{
    // The background callback captures this. The checks are child objects, deleted only by the
    // QObject destructor when this class's members are already gone, so they are stopped here
    // while the members still exist.
    FBackground->Abort();
    FInteractive->Abort();
}

QUrl TWebUpdateManager::ControlFileAddress() const
{
    return ControlFileUrl(Server, IsBetaChannel());
}

// Called before each start of either check, so a changed Password or CertificateFile of the
// manager reaches the next check.
void TWebUpdateManager::Configure(TVersionCheck &check) const
{
    // Without a password there is nothing to protect and no user to name.
    check.UserName = Password.isEmpty() ? QString() : QString::fromLatin1(UpdateServerUser);
    check.Password = Password;
    if (!CertificateFile.isEmpty())
        check.SetTrustedCertificateFile(CertificateFile);
}

bool TWebUpdateManager::CheckForNewVersion()
{
    Configure(*FInteractive);
    const TCheckResult result = FInteractive->Run(ControlFileAddress(), InstalledVersion);
    switch (result.Status) {
    case TCheckStatus::NewVersion: {
        // An interactive find counts as a reminder: with today as the last date,
        // StartReminderCheck stays quiet until the interval has passed again.
        TOptionsWebUpdateSettings *settings = Settings ? Settings : GetOptions().WebUpdate();
        settings->SetNewLzrModulsLastRemindDate(Today());
        MessageDlgCentered(MainForm(), NewVersionNoticeText(result.File, Server), mtInformation, mbOK);
        return true;
    }
    case TCheckStatus::UpToDate:
        ShowMessageDlg(
            u"Es wurde keine Produktaktualisierung gefunden.\nIhr Programm ist auf dem aktuellen Stand!"_s,
            mtInformation, mbOK);
        return false;
    default:
        ShowMessageDlg(CheckFailureText(result, Server, CertificateFile), mtError, mbOK);
        return false;
    }
}

void TWebUpdateManager::StartNewVersionCheck(std::function<void(bool newVersion)> onResult)
{
    // A replaced check gives no answer and so never lowers the count itself. Taking it off here
    // keeps the count at 1 (1, 0, 1) instead of letting it climb to 2.
    if (FBackground->IsRunning())
        FRunning = std::max(0, FRunning - 1); // the running check is replaced
    ++FRunning;
    Configure(*FBackground);
    FBackground->Start(ControlFileAddress(), InstalledVersion, [this, onResult](const TCheckResult &result) {
        FRunning = std::max(0, FRunning - 1);
        // Stored before onResult runs, because that callback may call ShowNewVersionNotice at
        // once. A check without a find leaves the earlier one in place.
        if (result.Status == TCheckStatus::NewVersion)
            LastFound() = { result.File, Server };
        if (onResult)
            onResult(result.Status == TCheckStatus::NewVersion);
    });
}

bool StartReminderCheck(TWebUpdateManager &manager, TOptionsWebUpdateSettings &settings, TDateTime today,
    std::function<void(bool newVersion)> onResult)
{
    if (!settings.IsNewLzrModulsReminding())
        return false;
    // Whole days are compared, so the time of day plays no part. Last reminder 45000.6 and
    // interval 7 give due 45007; today 45007.9 counts as 45007 and does not start a check, 45008
    // does.
    const double due
        = std::floor(settings.NewLzrModulsLastRemindDate()) + settings.NewLzrModulsRemindInterval();
    if (!(std::floor(today) > due))
        return false;
    manager.StartNewVersionCheck(std::move(onResult));
    // Set without waiting for the answer, so a check that fails is not repeated at the next start
    // but only after the interval.
    settings.SetNewLzrModulsLastRemindDate(std::floor(today));
    return true;
}
