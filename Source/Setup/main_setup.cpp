// The set-up companion: creates the user's data folder and, when there is none yet,
// an empty database of the current schema, and gives a new installation its identity.
// Holds the database-updater lock meanwhile, so the program does not start beside it.
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_SingleInstance.h"
#include "Database/u_Schema.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Windows/NamedMutex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TNamedMutex updater(QString::fromLatin1(DatabaseUpdaterMutexName));
    if (!updater.Held()) {
        say(updater.HeldElsewhere() ? QStringLiteral("Die Einrichtung läuft bereits.") : updater.ErrorText());
        return 1;
    }
    const QString folder = UserAppDataFolder();
    const QString databaseFolder = JoinPath(folder, QStringLiteral("Daten"));
    const QString database = JoinPath(databaseFolder, QStringLiteral("Daten.fdb"));
    for (const QString &dir : { folder, databaseFolder, JoinPath(folder, QStringLiteral("Backup")) })
        if (!QDir().mkpath(dir)) {
            say(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(dir));
            return 1;
        }
    const TFbConnectParams params { database, GetDatabaseUserName(), GetDatabasePassword() };
    if (QFileInfo::exists(database)) {
        say(QStringLiteral("Datenbank vorhanden: %1").arg(database));
    } else {
        say(QStringLiteral("Die Datenbank wird angelegt: %1").arg(database));
        try {
            CreateSchemaDatabase(params);
        } catch (const Exception &e) {
            say(QStringLiteral("Die Datenbank konnte nicht angelegt werden: %1").arg(e.Message()));
            return 1;
        }
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        say(QStringLiteral("Die Datenbank ist eingerichtet."));
    }
    try {
        RegisterAllVisitors();
        gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"), params);
        TInstallation installation;
        if (EnsureInstallation(installation))
            say(QStringLiteral("Die Installation ist eingerichtet: %1").arg(installation.HauptOID()));
        gTIPerMgr().DisconnectDatabase();
    } catch (const Exception &e) {
        say(QStringLiteral("Die Installationsdaten konnten nicht angelegt werden: %1").arg(e.Message()));
        return 1;
    }
    return 0;
}
