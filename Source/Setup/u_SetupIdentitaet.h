#pragma once
// The school's name and address as lenzora-setup takes them: from its command line for
// scripted installations, or asked in the terminal.
#include "Models/u_InstallationBOM.h"

#include <QStringList>

class QTextStream;

/// The command line of lenzora-setup.
struct TSetupBefehlszeile
{
    /// The values of the options given; the others stay empty.
    TFahrschulIdentitaet Werte;
    /// The options given, without their dashes ("name", "strasse", ...).
    QStringList Gegeben;
    bool Hilfe = false;
    /// German problems of the command line; nothing is done when there are any.
    QStringList Fehler;

    /// The stored identity with the values given on the command line.
    TFahrschulIdentitaet AngewandtAuf(const TFahrschulIdentitaet &gespeichert) const;
};

/// Reads "--name WERT" or "--name=WERT" for --name, --strasse, --plz, --ort, --telefon and
/// --email, and --hilfe (also -h, --help). arguments without the program's name.
TSetupBefehlszeile ParseSetupBefehlszeile(const QStringList &arguments);

/// The German help text of lenzora-setup.
QString SetupHilfe();

/// Asks for each value on out (Enter keeps the value in brackets, "-" empties it) and reads
/// the answers from in; values with problems are shown with them and asked again. False when the input ends
/// first, with identitaet as it was.
bool AskFahrschulIdentitaet(QTextStream &in, QTextStream &out, TFahrschulIdentitaet &identitaet);
