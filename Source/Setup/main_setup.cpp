// The set-up companion: creates the user's data folder and, when there is none yet,
// an empty database of the current schema with the packaged standard report templates,
// and gives a new installation its identity.
// Holds the database-updater lock meanwhile, so the program does not start beside it.
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_SingleInstance.h"
#include "DataModules/dm_Report.h"
#include "Database/u_Schema.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Windows/NamedMutex.h"
#include "Platform/Windows/PrivateFiles.h"

#include <QCoreApplication>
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
        if (!CreatePrivateFolder(dir)) {
            say(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(dir));
            return 1;
        }
    const TFbConnectParams params { database, GetDatabaseUserName(), GetDatabasePassword() };
    const bool created = !QFileInfo::exists(database);
    if (!created) {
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
    } catch (const Exception &e) {
        say(QStringLiteral("Die Installationsdaten konnten nicht angelegt werden: %1").arg(e.Message()));
        return 1;
    }
    // An existing database gets newer templates through the program's update question.
    if (created) {
        try {
            const int count = InstallStandardBerichte();
            say(QStringLiteral("%1 Standard-Berichte sind eingerichtet (Version %2).")
                    .arg(count)
                    .arg(StandardBerichteVersion));
        } catch (const Exception &e) {
            say(QStringLiteral("Die Standard-Berichte konnten nicht eingerichtet werden: %1")
                    .arg(e.Message()));
            return 1;
        }
    }
    gTIPerMgr().DisconnectDatabase();
    return 0;
}
