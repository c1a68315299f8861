// The set-up companion: creates the user's data folder and, when there is none yet,
// an empty database of the current schema with the packaged standard report templates;
// adds to an existing database the columns of a later schema; gives a new installation its
// identity and takes the school's name and address from the options or the terminal.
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
#include "Platform/System/NamedMutex.h"
#include "Platform/System/PrivateFiles.h"
#include "Setup/u_SetupIdentitaet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {
void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The exit code of a refused command line or identity.
constexpr int ExitRefused = 2;

/// The school's name and address from the options, else asked in a terminal while it has no
/// name. False when the values given are refused.
bool takeFahrschulIdentitaet(const TSetupBefehlszeile &befehlszeile)
{
    const TFahrschulIdentitaet gespeichert = ReadFahrschulIdentitaet();
    TFahrschulIdentitaet neu = befehlszeile.AngewandtAuf(gespeichert);
    if (befehlszeile.Gegeben.isEmpty()) {
        if (!gespeichert.Name.trimmed().isEmpty())
            return true;
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            say(QStringLiteral("Name und Anschrift der Fahrschule fragt die Ersteinrichtung beim ersten "
                               "Start des Programms."));
            return true;
        }
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        QTextStream out(stdout);
        out << QStringLiteral("Bitte geben Sie Name und Anschrift der Fahrschule ein (Enter übernimmt den "
                              "Wert in Klammern, \"-\" leert ihn).\n");
        if (!AskFahrschulIdentitaet(in, out, neu)) {
            out << Qt::endl;
            say(QStringLiteral(
                "Keine Eingabe: Name und Anschrift der Fahrschule fragt die Ersteinrichtung."));
            return true;
        }
    }
    if (const QStringList problems = neu.Probleme(); !problems.isEmpty()) {
        say(QStringLiteral("Die Fahrschule kann so nicht eingetragen werden:"));
        for (const QString &problem : problems)
            say(QStringLiteral("- ") + problem);
        return false;
    }
    SaveFahrschulIdentitaet(neu);
    say(QStringLiteral("Die Fahrschule ist eingetragen: %1").arg(neu.Trimmed().Caption()));
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // the bytes as given: arguments() would have replaced those that are not UTF-8
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const TSetupBefehlszeile befehlszeile = ParseSetupBefehlszeile(arguments);
    if (befehlszeile.Hilfe) {
        std::fprintf(stdout, "%s", SetupHilfe().toLocal8Bit().constData());
        return 0;
    }
    if (!befehlszeile.Fehler.isEmpty()) {
        for (const QString &fehler : befehlszeile.Fehler)
            say(fehler);
        say(QStringLiteral("Aufruf: lenzora-setup --hilfe"));
        return ExitRefused;
    }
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
    const TFbConnectParams params { database, GetDatabaseUserName(), GetDatabasePassword(),
        GetDatabaseConnectTimeout() };
    const bool created = !QFileInfo::exists(database);
    if (!created) {
        say(QStringLiteral("Datenbank vorhanden: %1").arg(database));
        try {
            const QStringList added = UpgradeSchemaDatabase(params);
            if (!added.isEmpty())
                say(QStringLiteral("Die Datenbank ist ergänzt um: %1").arg(added.join(QStringLiteral(", "))));
        } catch (const Exception &e) {
            say(QStringLiteral("Die Datenbank konnte nicht ergänzt werden: %1").arg(e.Message()));
            return 1;
        }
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
    try {
        if (!takeFahrschulIdentitaet(befehlszeile)) {
            gTIPerMgr().DisconnectDatabase();
            return ExitRefused;
        }
    } catch (const Exception &e) {
        say(QStringLiteral("Die Fahrschule konnte nicht eingetragen werden: %1").arg(e.Message()));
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
