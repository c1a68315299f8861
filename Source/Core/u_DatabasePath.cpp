/*
 * Answers where the database is and how to connect to it, from settings that are resolved once and
 * then cached. Each getter goes through settings(), which asks the installed provider on first use
 * and fills the gaps with defaults. Installing another provider drops the cache. The remaining
 * functions derive the backup and export folders from the data folder, restrict their access and
 * find free backup file names.
 */
#include "Core/u_DatabasePath.h"

#include "Core/u_FileUtils.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/System/PrivateFiles.h"

#include <QDir>

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {
// A local static is built on first use, so a provider can be installed at any point of start-up.
std::function<TDatabaseSettings()> &provider()
{
    static std::function<TDatabaseSettings()> p;
    return p;
}

// The answer of the provider, asked once: connecting and disconnecting must name the
// same database. Installing a provider asks again.
std::optional<TDatabaseSettings> &cachedSettings()
{
    static std::optional<TDatabaseSettings> s;
    return s;
}

// The reference points into the cache and holds only until SetDatabaseSettingsProvider resets it.
const TDatabaseSettings &settings()
{
    auto &cached = cachedSettings();
    if (!cached) {
        // Without a provider the struct is empty, and each default below applies.
        TDatabaseSettings v = provider() ? provider()() : TDatabaseSettings {};
        if (v.DatabaseName.isEmpty())
            v.DatabaseName = JoinPath(
                JoinPath(GetAppDataFolder(), QStringLiteral("Daten")), QStringLiteral("Daten.fdb"));
        if (v.UserName.isEmpty())
            v.UserName = QString::fromLatin1(DefaultDatabaseUserName);
        if (v.Password.isEmpty())
            v.Password = QString::fromLatin1(DefaultDatabasePassword);
        if (v.ConnectTimeout <= 0)
            v.ConnectTimeout = DefaultConnectTimeout;
        // With the limit of 600, a setting of 900 becomes 600, 45 stays 45, and 0 or a negative
        // number gives the default.
        v.ResponseTimeout = v.ResponseTimeout <= 0 ? DefaultResponseTimeout
                                                   : std::min(v.ResponseTimeout, MaxResponseTimeout);
        cached = std::move(v);
    }
    return *cached;
}
} // namespace

void SetDatabaseSettingsProvider(std::function<TDatabaseSettings()> p)
{
    provider() = std::move(p);
    cachedSettings().reset();
}

QString GetDatabaseFileName()
{
    return settings().DatabaseName;
}

QString GetDatabaseUserName()
{
    return settings().UserName;
}

QString GetDatabasePassword()
{
    return settings().Password;
}

int GetDatabaseConnectTimeout()
{
    return settings().ConnectTimeout;
}

int GetDatabaseResponseTimeout()
{
    return settings().ResponseTimeout;
}

TFbConnectParams GetDatabaseConnectParams()
{
    // One lookup serves all the fields, so they come from the same answer of the provider.
    const TDatabaseSettings &s = settings();
    TFbConnectParams params;
    params.DatabaseName = s.DatabaseName;
    params.UserName = s.UserName;
    params.Password = s.Password;
    params.ConnectTimeout = s.ConnectTimeout;
    params.ResponseTimeout = s.ResponseTimeout;
    return params;
}

QString GetBackupFolder()
{
    return IncludeTrailingSeparator(JoinPath(GetAppDataFolder(), QStringLiteral("Backup")));
}

QString GetExportFolder()
{
    return JoinPath(GetAppDataFolder(), QStringLiteral("Export"));
}

void RestrictDataFolders()
{
    const QString folder = GetAppDataFolder();
    // The folders are compared as QDir because GetAppDataFolder ends with a separator and
    // UserAppDataFolder does not; as strings they would differ.
    if (QDir(folder) != QDir(UserAppDataFolder()) || FbServiceTarget(GetDatabaseFileName()).Remote)
        return;
    // Folders that do not exist yet are skipped, so a later call is needed to cover them. A
    // failure is logged and the loop goes on with the next folder.
    for (const QString &dir :
        { folder, JoinPath(folder, QStringLiteral("Daten")), GetBackupFolder(), GetExportFolder() })
        if (QFileInfo::exists(dir) && !RestrictFolder(dir))
            LogError(QStringLiteral("The folder %1 keeps its mode: it belongs to another user.").arg(dir));
}

QString BuildBackupFileName(const QString &folder, const QString &name)
{
    if (name.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QString base
        = JoinPath(folder, name + u'_' + ToQDate(Today()).toString(QStringLiteral("ddMMyyyy")));
    QString candidate = base + QStringLiteral(".fdk");
    // The first free number wins: if the plain name and "_1" exist, the result ends in "_2". A
    // number freed by deleting a file is used again.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + u'_' + QString::number(n) + QStringLiteral(".fdk");
    return candidate;
}

QString GetDefaultBackupFileName(const QString &name)
{
    // The result is empty while the backup folder does not exist; it is not created here.
    return BuildBackupFileName(GetBackupFolder(), name);
}
