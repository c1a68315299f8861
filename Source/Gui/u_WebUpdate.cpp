#include "Gui/u_WebUpdate.h"

#include "Core/u_Options.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QCoreApplication>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace WebUpdate;

bool IsBetaChannel()
{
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
    const qsizetype at = text.indexOf(placeholder);
    if (at < 0)
        return text;
    QString base = folder;
    if (base.endsWith(u'/') || base.endsWith(u'\\'))
        base.chop(1);
    return QString(text).replace(at, placeholder.size(), base);
}

void ShowNewVersionNotice()
{
    MessageDlgCentered(MainForm(),
        u"Eine neue Version des Programms ist verfügbar!\n\n"
        u"Um die neue Version zu installieren, müssen Sie das Programm\n"
        u"beenden und das Programm LzraWebUpdater starten."_s,
        mtInformation, mbOK);
}

TWebUpdateManager::TWebUpdateManager(QObject *parent)
    : QObject(parent)
    , InstalledVersion(QString::fromLatin1(LENZORA_VERSION))
    , Server(UpdateServerSetting())
    , Password(UpdateServerPasswordSetting())
    , FInteractive(new TVersionCheck(this))
    , FBackground(new TVersionCheck(this))
{
}

TWebUpdateManager::~TWebUpdateManager()
{
    FBackground->Abort();
    FInteractive->Abort();
}

QUrl TWebUpdateManager::ControlFileAddress() const
{
    return ControlFileUrl(Server, IsBetaChannel());
}

bool TWebUpdateManager::CheckForNewVersion()
{
    FInteractive->UserName = QString::fromLatin1(UpdateServerUser);
    FInteractive->Password = Password;
    const TCheckResult result = FInteractive->Run(ControlFileAddress(), InstalledVersion);
    switch (result.Status) {
    case TCheckStatus::NewVersion: {
        TOptionsWebUpdateSettings *settings = Settings ? Settings : GetOptions().WebUpdate();
        settings->SetNewLzrModulsLastRemindDate(Today());
        QString notice = u"Eine neue Version des Programms ist verfügbar!"_s;
        notice += u"\n\nVersion %1"_s.arg(result.File.Version);
        if (!result.File.Datum.isEmpty())
            notice += u" vom %1"_s.arg(result.File.Datum);
        if (!result.File.Hinweis.isEmpty())
            notice += u"\n"_s + result.File.Hinweis;
        notice += u"\n\nUm die neue Version zu installieren, müssen Sie das Programm\n"
                  u"beenden und das Programm LzraWebUpdater starten."_s;
        MessageDlgCentered(MainForm(), notice, mtInformation, mbOK);
        return true;
    }
    case TCheckStatus::UpToDate:
        ShowMessageDlg(
            u"Es wurde keine Produktaktualisierung gefunden.\nIhr Programm ist auf dem aktuellen Stand!"_s,
            mtInformation, mbOK);
        return false;
    case TCheckStatus::NoServer:
        ShowMessageDlg(u"Für die Suche nach Programm-Updates ist kein Server eingerichtet.\n"
                       u"Tragen Sie die Adresse des Servers unter \"Server\" im Abschnitt "
                       u"\"Options.WebUpdate\" der Einstellungsdatei ein."_s,
            mtError, mbOK);
        return false;
    case TCheckStatus::NoConnection:
        ShowMessageDlg(u"Es besteht keine Verbindung zum Internet! Um nach einer neuen Version\n"
                       u"zu suchen, müssen Sie zuerst eine Internetverbindung herstellen.\n\n"
                       u"Verbinden Sie sich jetzt mit dem Internet und starten die Suche erneut."_s,
            mtError, mbOK);
        return false;
    case TCheckStatus::InvalidFile:
        ShowMessageDlg(u"Die Versionsangaben des Update-Servers können nicht gelesen werden.\n%1\n\n"
                       u"Bitte versuchen Sie es später noch einmal."_s.arg(result.Error),
            mtError, mbOK);
        return false;
    }
    return false;
}

void TWebUpdateManager::StartNewVersionCheck(std::function<void(bool newVersion)> onResult)
{
    if (FBackground->IsRunning())
        FRunning = std::max(0, FRunning - 1); // the running check is replaced
    ++FRunning;
    FBackground->UserName = QString::fromLatin1(UpdateServerUser);
    FBackground->Password = Password;
    FBackground->Start(ControlFileAddress(), InstalledVersion, [this, onResult](const TCheckResult &result) {
        FRunning = std::max(0, FRunning - 1);
        if (onResult)
            onResult(result.Status == TCheckStatus::NewVersion);
    });
}

bool StartReminderCheck(TWebUpdateManager &manager, TOptionsWebUpdateSettings &settings, TDateTime today,
    std::function<void(bool newVersion)> onResult)
{
    if (!settings.IsNewLzrModulsReminding())
        return false;
    const double due
        = std::floor(settings.NewLzrModulsLastRemindDate()) + settings.NewLzrModulsRemindInterval();
    if (!(std::floor(today) > due))
        return false;
    manager.StartNewVersionCheck(std::move(onResult));
    settings.SetNewLzrModulsLastRemindDate(std::floor(today));
    return true;
}
