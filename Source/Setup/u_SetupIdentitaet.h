#pragma once
// The school's name and address as lenzora-setup takes them: from its command line for
// scripted installations, or asked in the terminal.
#include "Models/u_InstallationBOM.h"

#include <QStringList>

class QIODevice;
class QTextStream;

/// The command line of lenzora-setup.
struct TSetupBefehlszeile
{
    /// The values of the options given; the others stay empty.
    TFahrschulIdentitaet Werte;
    /// The options given, without their dashes ("name", "strasse", ...).
    QStringList Gegeben;
    bool Hilfe = false;
    /// What the call does besides the identity.
    enum TAktion {
        aEinrichten, ///< set up only
        aOrganisationSpeichern, ///< --organisation-speichern DATEI
        aOrganisation, ///< --organisation DATEI
        aWiederherstellen, ///< --wiederherstellen BACKUPDATEI
        aMasterPasswort, ///< --master-passwort: the password from the terminal or standard input
        aDbeAnmeldung, ///< --dbe-anmeldung: shows what the export server registers
        aDatenbankAktualisieren, ///< --datenbank-aktualisieren: upgrades the database of the settings
    };
    TAktion Aktion = aEinrichten;
    /// The file of the action.
    QString Datei;
    /// --fremde-organisation: a backup of another organisation is restored all the same.
    bool FremdeOrganisation = false;
    /// --andere-filiale: a backup of another branch of the organisation is restored all the same
    /// (the installation becomes that branch).
    bool AndereFiliale = false;
    /// --aeltere-organisation: an organisation file older than the one taken over, or of a state
    /// left so before, is taken all the same.
    bool AeltereOrganisation = false;
    /// German problems of the command line; nothing is done when there are any.
    QStringList Fehler;

    /// The stored identity with the values given on the command line.
    TFahrschulIdentitaet AngewandtAuf(const TFahrschulIdentitaet &gespeichert) const;
};

/// Reads "--name WERT" or "--name=WERT" for --name, --strasse, --plz, --ort, --telefon and
/// --email, one action: --organisation-speichern, --organisation or --wiederherstellen with its
/// file, or --master-passwort, --dbe-anmeldung or --datenbank-aktualisieren (all but
/// --organisation without the school's values), --fremde-organisation with --wiederherstellen,
/// and --hilfe (also -h, --help).
/// arguments: the bytes
/// given, without the program's name; a value that is not UTF-8 or holds control characters is refused.
TSetupBefehlszeile ParseSetupBefehlszeile(const QByteArrayList &arguments);

/// The German help text of lenzora-setup.
QString SetupHilfe();

/// Asks for each value on out (Enter keeps the value in brackets, "-" empties it) and reads
/// the answers from in, a line each; values with problems (also answers that are not UTF-8 or
/// hold control characters) are shown with them and asked again. False when the input ends
/// first, with identitaet as it was.
bool AskFahrschulIdentitaet(QIODevice &in, QTextStream &out, TFahrschulIdentitaet &identitaet);
