// The set-up companion: creates the user's data folder and, when there is none yet,
// an empty database of the current schema with the packaged standard report templates;
// adds to an existing database the columns of a later schema; gives a new installation its
// identity and takes the school's name and address from the options or the terminal; writes
// the organisation's identity for its branches or takes it over, and restores a backup.
// Holds the database-updater lock meanwhile, so the program does not start beside it.
#include "Core/u_DatabasePath.h"
#include "Core/u_FileUtils.h"
#include "Core/u_Options.h"
#include "Core/u_SingleInstance.h"
#include "DataModules/dm_Report.h"
#include "Database/u_Schema.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/NamedMutex.h"
#include "Platform/System/PrivateFiles.h"
#include "Setup/u_SetupIdentitaet.h"
#include "Setup/u_SetupOrganisation.h"
#include "Setup/u_Wiederherstellung.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <QTextStream>

#include <cstdio>
#include <optional>
#include <termios.h>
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
/// One line of standard input without its line break; in a terminal asked with prompt and
/// without echo.
QString readSecretLine(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        std::fprintf(stdout, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stdout);
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QByteArray line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.append(static_cast<char>(c));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stdout, "\n");
    }
    if (line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    SecureClear(line);
    return text;
}

/// The pass phrase of the organisation file; to seal one a terminal asks it twice. Nothing
/// when the two differ.
std::optional<QString> readPassphrase(bool sealing)
{
    QString passphrase = readSecretLine(QStringLiteral("Passphrase: "));
    if (sealing && isatty(STDIN_FILENO)) {
        QString again = readSecretLine(QStringLiteral("Passphrase wiederholen: "));
        const bool same = again == passphrase;
        SecureClear(again);
        if (!same) {
            SecureClear(passphrase);
            say(QStringLiteral("Die beiden Eingaben der Passphrase stimmen nicht überein."));
            return std::nullopt;
        }
    }
    return passphrase;
}

int saveOrganisation(const QString &fileName)
{
    std::optional<QString> asked = readPassphrase(true);
    if (!asked)
        return ExitRefused;
    QString passphrase = *asked;
    SecureClear(*asked);
    try {
        SaveOrganisationFile(fileName, passphrase);
    } catch (const Exception &e) {
        SecureClear(passphrase);
        say(e.Message());
        return ExitRefused;
    }
    SecureClear(passphrase);
    say(QStringLiteral("Die Organisation ist in \"%1\" gespeichert (nur für Sie lesbar). Geben Sie die "
                       "Datei und die Passphrase auf getrennten Wegen an die neue Filiale weiter.")
            .arg(fileName));
    return 0;
}

int joinOrganisation(const QString &fileName, bool olderAllowed)
{
    QString passphrase = readPassphrase(false).value_or(QString());
    TOrganisation organisation;
    bool same = false;
    try {
        organisation = ReadOrganisationFile(fileName, passphrase);
        SecureClear(passphrase);
        same = organisation.HauptOID == ReadOwnOrganisation().HauptOID;
        JoinOrganisation(organisation, olderAllowed);
    } catch (const Exception &e) {
        SecureClear(passphrase);
        say(e.Message());
        say(QStringLiteral("Die Installation bleibt unverändert."));
        return ExitRefused;
    }
    if (same)
        say(QStringLiteral("Die Installation gehört bereits zur Organisation der Fahrschule \"%1\" und hat "
                           "ihr Master-Passwort übernommen.")
                .arg(organisation.Fahrschule));
    else
        say(QStringLiteral("Die Installation gehört jetzt zur Organisation der Fahrschule \"%1\" (%2); "
                           "Filial-Kennung, Name und Anschrift dieser Filiale bleiben.")
                .arg(organisation.Fahrschule, organisation.HauptOID));
    return 0;
}

/// Sets the master password from the terminal (asked twice) or the first line of standard input.
int setMasterPasswort()
{
    if (MutexExists(QString::fromLatin1(MainMutexName))) {
        say(QStringLiteral("Lenzora läuft noch. Bitte beenden Sie das Programm, bevor Sie das "
                           "Master-Passwort setzen."));
        return ExitRefused;
    }
    // only the head office changes it: a branch would cut itself off from the organisation
    try {
        if (ReadInstallationIdentity().Filiale) {
            say(QString::fromUtf16(MsgMasterPasswortNurZentrale)
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            say(QStringLiteral("Das Master-Passwort bleibt unverändert."));
            return ExitRefused;
        }
    } catch (const Exception &e) {
        say(e.Message());
        return 1;
    }
    QString password = readSecretLine(QStringLiteral("Master-Passwort: "));
    QString again
        = isatty(STDIN_FILENO) ? readSecretLine(QStringLiteral("Master-Passwort wiederholen: ")) : password;
    const QStringList problems = MasterPasswortProbleme(password, again);
    SecureClear(again);
    if (!problems.isEmpty()) {
        SecureClear(password);
        for (const QString &problem : problems)
            say(problem);
        say(QStringLiteral("Das Master-Passwort bleibt unverändert."));
        return ExitRefused;
    }
    bool replaced = false;
    try {
        replaced = !ReadInstallationIdentity().MasterPasswortHash.isEmpty();
        SaveMasterPasswort(password);
    } catch (const Exception &e) {
        SecureClear(password);
        say(e.Message());
        say(QStringLiteral("Das Master-Passwort bleibt unverändert."));
        return 1;
    }
    SecureClear(password);
    say(QStringLiteral("Das Master-Passwort ist gesetzt; gespeichert ist nur sein Hash."));
    if (replaced)
        say(QStringLiteral("Mit ihm ändern sich die Schlüssel des Datenaustauschs und die Anmeldung am "
                           "DBE-Server: die Filialen übernehmen es mit einer neuen Organisationsdatei "
                           "(\"--organisation-speichern\"), der DBE-Server mit dem neuen Anmelde-Hash "
                           "(\"--dbe-anmeldung\")."));
    return 0;
}

/// What the operator of the export server registers the school with.
int showDbeAnmeldung()
{
    try {
        const TInstallationIdentity identity = ReadInstallationIdentity();
        const TOrganisationKeys keys(identity.HauptOID, identity.MasterPasswortHash);
        QString hash = keys.ServerLoginHash();
        say(QStringLiteral("Haupt-OID:    %1").arg(identity.HauptOID));
        say(QStringLiteral("Anmelde-Hash: %1").arg(hash));
        SecureClear(hash);
    } catch (const Exception &e) {
        say(QString(e.Message()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return ExitRefused;
    }
    say(QStringLiteral("Mit beiden trägt der Betreiber des DBE-Servers die Fahrschule ein. Geben Sie den "
                       "Anmelde-Hash nur auf sicherem Weg weiter: mit ihm meldet sich jeder als diese "
                       "Fahrschule am DBE-Server an."));
    return 0;
}

/// The names cleared were shown: the next call does not list them again. Should that fail, they
/// are listed once more.
void forgetClearedNames(const TFbConnectParams &params)
{
    try {
        ForgetClearedNames(params);
    } catch (const Exception &e) {
        LogError(e.Message());
    }
}

int restoreBackup(
    const QString &backupFile, const TFbConnectParams &params, bool otherOrganisation, bool otherBranch)
{
    if (MutexExists(QString::fromLatin1(MainMutexName))) {
        say(QStringLiteral("Lenzora läuft noch. Bitte beenden Sie das Programm, bevor Sie ein Backup "
                           "wiederherstellen."));
        return ExitRefused;
    }
    // never a restore into a file that the program does not use
    if (FbServiceTarget(params.DatabaseName).Remote) {
        say(ServerRestoreText(params.DatabaseName).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        say(QStringLiteral("Die Datenbank bleibt unverändert."));
        return ExitRefused;
    }
    say(QStringLiteral("Das Backup \"%1\" wird wiederhergestellt ...").arg(backupFile));
    try {
        const TRestoreResult result = RestoreDatabase(backupFile, params,
            [otherOrganisation, otherBranch](const TDatabaseOwner &backup, const TDatabaseOwner &database) {
                return backup.HauptOID == database.HauptOID ? otherBranch : otherOrganisation;
            });
        say(QStringLiteral("Die Datenbank ist wiederhergestellt: %1").arg(params.DatabaseName));
        if (const QString owner = RestoredOwnerText(result); !owner.isEmpty())
            say(owner);
        if (const QString master = RestoredMasterPasswortText(result); !master.isEmpty())
            say(master);
        if (!result.Kept.isEmpty())
            say(KeptDatabaseText(result));
        if (!result.Cleared.isEmpty()) {
            say(ClearedNamesText(result.Cleared));
            forgetClearedNames(params);
        }
    } catch (const EOtherOrganisation &e) {
        say(e.Message());
        say(QStringLiteral(
            "Die Datenbank bleibt unverändert. Soll das Backup trotzdem an ihre Stelle treten, "
            "rufen Sie die Einrichtung zusätzlich mit --fremde-organisation auf."));
        return ExitRefused;
    } catch (const EOtherBranch &e) {
        say(e.Message());
        say(QStringLiteral(
            "Die Datenbank bleibt unverändert. Soll das Backup trotzdem an ihre Stelle treten, rufen Sie "
            "die Einrichtung zusätzlich mit --andere-filiale auf; die Installation wird dann zu der "
            "Filiale des Backups."));
        return ExitRefused;
    } catch (const Exception &e) {
        say(GermanDatabaseFailure(e));
        say(QStringLiteral("Die Datenbank bleibt unverändert."));
        return ExitRefused;
    }
    return 0;
}

/// Brings the database of an earlier build to the current schema; the exit code of a refusal
/// or failure, 0 when it is current.
int upgradeDatabase(const TFbConnectParams &params)
{
    // the embedded engine of a running program holds the file: the set-up could not even read it
    if (!FbServiceTarget(params.DatabaseName).Remote && DatabaseFileInUse(params.DatabaseName)) {
        const QStringList holders = DatabaseFileHolders(params.DatabaseName);
        say(QStringLiteral(
            "Die Datenbank \"%1\" wird gerade von einem anderen Programm verwendet (%2). Bitte "
            "beenden Sie es und rufen Sie die Einrichtung dann noch einmal auf; die Datenbank "
            "bleibt unverändert.")
                .arg(params.DatabaseName,
                    holders.isEmpty() ? QStringLiteral("läuft Lenzora noch?")
                                      : holders.join(QStringLiteral(", "))));
        return ExitRefused;
    }
    TSchemaUpgradeNotes notes;
    try {
        QStringList cleared;
        const QStringList added = UpgradeSchemaDatabase(params, &cleared, &notes);
        if (!added.isEmpty())
            say(QStringLiteral("Die Datenbank ist ergänzt um: %1").arg(added.join(QStringLiteral(", "))));
        // names of rows that are not there: the keys would refuse them
        if (!cleared.isEmpty()) {
            say(ClearedNamesText(cleared));
            if (notes.StillShutDown.isEmpty())
                forgetClearedNames(params);
        }
        if (notes.BroughtOnline)
            say(QStringLiteral("Die Datenbank war seit einer beendeten oder abgebrochenen Aktualisierung für "
                               "andere Arbeitsplätze gesperrt; sie ist wieder für alle freigegeben."));
        if (!notes.StillShutDown.isEmpty()) {
            say(notes.StillShutDown);
            return 1;
        }
    } catch (const ESchemaUpgradeRefused &e) {
        say(e.Message());
        return ExitRefused;
    } catch (const Exception &e) {
        // what the upgrade left, as it saw it: a server that fell silent is not asked again
        say(QStringLiteral("Die Datenbank konnte nicht ergänzt werden: %1").arg(GermanDatabaseFailure(e)));
        if (!notes.Left.isEmpty())
            say(notes.Left);
        if (!notes.StillShutDown.isEmpty())
            say(notes.StillShutDown);
        return 1;
    }
    return 0;
}
/// Brings the database that the program's settings name (section [Datenbank] of lenzora.ini in
/// the data folder: a server's database, or a file) to the current schema, and nothing else.
int upgradeConfiguredDatabase(const TFbConnectParams &params)
{
    say(QStringLiteral("Datenbank: %1").arg(params.DatabaseName));
    if (const int code = upgradeDatabase(params); code != 0)
        return code;
    say(QStringLiteral("Die Datenbank hat den Stand dieser Version (Datenbankversion %1).")
            .arg(SchemaVersion));
    return 0;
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
    for (const QString &dir : { folder, databaseFolder, JoinPath(folder, QStringLiteral("Backup")) })
        if (!CreatePrivateFolder(dir)) {
            say(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(dir));
            return 1;
        }
    // The database the program uses: the one that the settings (section [Datenbank] of
    // lenzora.ini in the data folder) name, a server's or a file, else the data folder's.
    setOptionsFileName(JoinPath(folder, QStringLiteral("lenzora.ini")));
    SetDatabaseSettingsProvider(DatabaseSettingsFromOptions);
    // the engine's own lines of a failure, which the user is told in German
    TLog::Instance().SetSink(
        [log = JoinPath(folder, QStringLiteral("lenzora-setup.log"))](const QString &line) {
            if (line.section(QLatin1Char(' '), 3, 3) != QLatin1String("Error"))
                return;
            QFile file(log);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
                file.write(line.toUtf8() + '\n');
        });
    const TFbConnectParams params = GetDatabaseConnectParams();
    const QString database = params.DatabaseName;
    const bool remote = FbServiceTarget(database).Remote;
    if (!remote)
        RemoveRestoreLeftover(database);
    if (befehlszeile.Aktion == TSetupBefehlszeile::aDatenbankAktualisieren)
        return upgradeConfiguredDatabase(params);
    if (befehlszeile.Aktion == TSetupBefehlszeile::aWiederherstellen)
        return restoreBackup(
            befehlszeile.Datei, params, befehlszeile.FremdeOrganisation, befehlszeile.AndereFiliale);
    // a server's database is never created here: the server's administrator puts it in place
    const bool created = !remote && !QFileInfo::exists(database);
    if (!created) {
        say(remote ? QStringLiteral("Datenbank auf dem Datenbankserver: %1").arg(database)
                   : QStringLiteral("Datenbank vorhanden: %1").arg(database));
        if (const int code = upgradeDatabase(params); code != 0)
            return code;
    } else {
        say(QStringLiteral("Die Datenbank wird angelegt: %1").arg(database));
        RegisterAllVisitors();
        int reports = 0;
        try {
            // the standard reports are part of a new database: it takes its name only with them (an
            // existing database gets newer ones through the program's update question)
            CreateSchemaDatabase(params, [&reports](const TFbConnectParams &building) {
                gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"), building);
                const auto disconnect = qScopeGuard([] { gTIPerMgr().DisconnectDatabase(); });
                try {
                    reports = InstallStandardBerichte();
                } catch (const Exception &e) {
                    throw Exception(
                        QStringLiteral("Die Standard-Berichte konnten nicht eingerichtet werden: %1")
                            .arg(GermanDatabaseFailure(e)));
                }
            });
        } catch (const Exception &e) {
            say(QStringLiteral("Die Datenbank konnte nicht angelegt werden: %1")
                    .arg(GermanDatabaseFailure(e)));
            return 1;
        }
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        say(QStringLiteral("Die Datenbank ist eingerichtet."));
        say(QStringLiteral("%1 Standard-Berichte sind eingerichtet (Version %2).")
                .arg(reports)
                .arg(StandardBerichteVersion));
    }
    try {
        RegisterAllVisitors();
        gTIPerMgr().ConnectDatabase(QStringLiteral("IBX"), params);
        TInstallation installation;
        if (EnsureInstallation(installation))
            say(QStringLiteral("Die Installation ist eingerichtet: %1").arg(installation.HauptOID()));
    } catch (const Exception &e) {
        say(QStringLiteral("Die Installationsdaten konnten nicht angelegt werden: %1")
                .arg(GermanDatabaseFailure(e)));
        return 1;
    }
    if (befehlszeile.Aktion == TSetupBefehlszeile::aOrganisation) {
        int code = 1;
        try {
            code = joinOrganisation(befehlszeile.Datei, befehlszeile.AeltereOrganisation);
        } catch (const Exception &e) {
            say(QStringLiteral("Die Organisation konnte nicht übernommen werden: %1").arg(e.Message()));
        }
        if (code != 0) {
            gTIPerMgr().DisconnectDatabase();
            return code;
        }
    }
    try {
        const bool mitFahrschule = befehlszeile.Aktion == TSetupBefehlszeile::aEinrichten
            || befehlszeile.Aktion == TSetupBefehlszeile::aOrganisation;
        if (mitFahrschule && !takeFahrschulIdentitaet(befehlszeile)) {
            gTIPerMgr().DisconnectDatabase();
            return ExitRefused;
        }
    } catch (const Exception &e) {
        say(QStringLiteral("Die Fahrschule konnte nicht eingetragen werden: %1").arg(e.Message()));
        return 1;
    }
    int code = 0;
    if (befehlszeile.Aktion == TSetupBefehlszeile::aOrganisationSpeichern)
        code = saveOrganisation(befehlszeile.Datei);
    else if (befehlszeile.Aktion == TSetupBefehlszeile::aMasterPasswort)
        code = setMasterPasswort();
    else if (befehlszeile.Aktion == TSetupBefehlszeile::aDbeAnmeldung)
        code = showDbeAnmeldung();
    gTIPerMgr().DisconnectDatabase();
    return code;
}
