// The set-up companion: creates the user's data folder and, when there is none yet,
// an empty database of the current schema. Holds the database-updater lock meanwhile,
// so the program does not start beside it.
#include "Database/u_Schema.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Windows/NamedMutex.h"
#include "u_DatabasePath.h"
#include "u_FileUtils.h"
#include "u_SingleInstance.h"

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
        say(QStringLiteral("Die Einrichtung läuft bereits."));
        return 1;
    }
    const QString folder = UserAppDataFolder();
    const QString databaseFolder = JoinPath(folder, QStringLiteral("Daten"));
    const QString database = JoinPath(databaseFolder, QStringLiteral("Daten.fdb"));
    for (const QString &dir : {folder, databaseFolder, JoinPath(folder, QStringLiteral("Backup"))})
        if (!QDir().mkpath(dir)) {
            say(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(dir));
            return 1;
        }
    if (QFileInfo::exists(database)) {
        say(QStringLiteral("Datenbank vorhanden: %1").arg(database));
        return 0;
    }
    say(QStringLiteral("Die Datenbank wird angelegt: %1").arg(database));
    try {
        CreateSchemaDatabase({database, GetDatabaseUserName(), GetDatabasePassword()});
    } catch (const Exception &e) {
        say(QStringLiteral("Die Datenbank konnte nicht angelegt werden: %1").arg(e.Message()));
        return 1;
    }
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    say(QStringLiteral("Die Datenbank ist eingerichtet."));
    return 0;
}
