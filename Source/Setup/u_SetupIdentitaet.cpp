/*
 * Reads the set-up's command line into a TSetupBefehlszeile and asks for the school's name and
 * address in a dialogue. Both ways send a school's value through wertProblem, and the name through
 * nameProblem as well, and reach the fields through the table Felder. The parser collects its
 * complaints in Fehler instead of stopping, so the caller has to look there before it acts on the
 * result. AngewandtAuf then lays the options given over the stored identity; the dialogue starts
 * from such an identity and changes it only when it succeeds.
 */
#include "Setup/u_SetupIdentitaet.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

/// An option of the identity: its name, the prompt and its field.
struct TFeld
{
    const char16_t *Option;
    const char16_t *Frage;
    // A pointer to member, so that one table entry reaches the same field in whichever identity is
    // at hand: the parsed values, the stored ones or the dialogue's copy.
    QString TFahrschulIdentitaet::*Wert;
};

// The order is that of the dialogue's questions. Option names stand without their leading "--", as
// the parser cuts it off before it looks them up.
constexpr TFeld Felder[] = {
    { u"name", u"Name der Fahrschule", &TFahrschulIdentitaet::Name },
    { u"strasse", u"Straße", &TFahrschulIdentitaet::Strasse },
    { u"plz", u"PLZ", &TFahrschulIdentitaet::PLZ },
    { u"ort", u"Ort", &TFahrschulIdentitaet::Ort },
    { u"telefon", u"Telefon", &TFahrschulIdentitaet::Telefon },
    { u"email", u"E-Mail", &TFahrschulIdentitaet::EMail },
};

/// The options of the actions: the action, whether a file follows, and whether the school's
/// values may come with it.
constexpr struct
{
    const char16_t *Option;
    TSetupBefehlszeile::TAktion Aktion;
    bool Datei;
    bool MitFahrschule;
} Aktionen[] = {
    { u"organisation-speichern", TSetupBefehlszeile::aOrganisationSpeichern, true, false },
    { u"organisation", TSetupBefehlszeile::aOrganisation, true, true },
    { u"wiederherstellen", TSetupBefehlszeile::aWiederherstellen, true, false },
    { u"master-passwort", TSetupBefehlszeile::aMasterPasswort, false, false },
    { u"dbe-anmeldung", TSetupBefehlszeile::aDbeAnmeldung, false, false },
    { u"datenbank-aktualisieren", TSetupBefehlszeile::aDatenbankAktualisieren, false, false },
};

/// The options of the actions that pass the test, as "\"--a\", \"--b\" und \"--c\"".
template <class Test> QString aktionenListe(Test test)
{
    QStringList namen;
    for (const auto &a : Aktionen)
        if (test(a))
            namen << u"\"--%1\""_s.arg(QString::fromUtf16(a.Option));
    // At least two actions must pass the test: takeLast needs a name to take, and a single one
    // would leave nothing before " und ". The two callers get six names and five.
    const QString last = namen.takeLast();
    return namen.join(u", "_s) + u" und "_s + last;
}

// Compares the whole name, case included, and returns an entry of the static table, or null for an
// unknown option.
const TFeld *feld(const QString &option)
{
    for (const TFeld &f : Felder)
        if (option == QString::fromUtf16(f.Option))
            return &f;
    return nullptr;
}

/// Noncharacters (U+FFFE, U+FFFF and the like): kept for a program's own use, never text.
bool istNichtzeichen(char32_t c)
{
    // The mask drops the lowest bit and the plane, so the last two code points of each plane
    // match: U+1FFFF gives 0xFFFE just as U+FFFE does. The range adds the 32 noncharacters from
    // U+FDD0 to U+FDEF.
    return (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF);
}

/// Whether c shows something: not a space, control, format character or combining mark alone,
/// nor a character of private use (no font agrees on it), nor a letter or symbol that is blank
/// by design (Hangul fillers, the blank Braille pattern, the musical null notehead).
bool istSichtbar(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_PrivateUse:
        return false;
    default:
        break;
    }
    // Unicode files these under letters and symbols, so the categories above let them through and
    // they have to be named one by one.
    constexpr char32_t leer[] = { U'\u115F', U'\u1160', U'\u3164', U'\uFFA0', U'\u2800', U'\U0001D159' };
    return std::find(std::begin(leer), std::end(leer), c) == std::end(leer);
}

/// The German reason why a school's name cannot be stored although it is not empty.
QString nameProblem(const QString &name)
{
    const QList<uint> zeichen = name.toUcs4();
    // One visible character is enough. An empty name or one of mere spaces gets no complaint here,
    // because the dialogue takes a blank line as "keep the value"; a name made up of U+200B alone
    // is not removed by trimmed() and is refused.
    if (!name.trimmed().isEmpty() && std::none_of(zeichen.cbegin(), zeichen.cend(), istSichtbar))
        return u"enthält kein sichtbares Zeichen"_s;
    return {};
}

/// Decodes a value as UTF-8 into text; the German reason when it cannot be stored as it is:
/// bytes that are not UTF-8, control characters (line breaks, tabs, escape sequences and
/// the like), which would break the caption and reach the terminal raw, or noncharacters.
QString wertProblem(const QByteArray &bytes, QString &text)
{
    // a byte order mark is kept, so that it is refused like any other zero-width character
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // text is written even when a reason is returned, so a caller must drop it then. Stateless
    // makes a sequence cut off at the end of the bytes an error instead of a remainder kept for a
    // further call.
    text = utf8(bytes);
    if (utf8.hasError())
        return u"ist kein gültiger UTF-8-Text"_s;
    // Whole code points, since a character above U+FFFF would otherwise be tested as two
    // surrogates.
    const QList<uint> zeichen = text.toUcs4();
    if (std::any_of(zeichen.cbegin(), zeichen.cend(), IstSteuerzeichen))
        return u"enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)"_s;
    if (const auto nicht = std::find_if(zeichen.cbegin(), zeichen.cend(), istNichtzeichen);
        nicht != zeichen.cend())
        return u"enthält das Nichtzeichen U+%1"_s.arg(
            QString::number(*nicht, 16).toUpper().rightJustified(4, u'0'));
    return {};
}

/// An argument for a message: control characters shown as "?", never sent to the terminal.
QString lesbar(const QByteArray &bytes)
{
    QString text;
    // Bytes that are not UTF-8 come out as the replacement character, so this text serves for
    // messages and for looking up option names, not for values to be stored.
    for (const uint c : QString::fromUtf8(bytes).toUcs4())
        text.append(QChar::fromUcs4(IstSteuerzeichen(c) ? U'?' : char32_t(c)));
    return text;
}

} // namespace

TFahrschulIdentitaet TSetupBefehlszeile::AngewandtAuf(const TFahrschulIdentitaet &gespeichert) const
{
    TFahrschulIdentitaet result = gespeichert;
    // What counts is that an option was given, not that it has content: "--strasse=" empties a
    // stored street, while a street without its option stays as it was.
    for (const QString &option : Gegeben)
        if (const TFeld *f = feld(option))
            result.*(f->Wert) = Werte.*(f->Wert);
    return result;
}

TSetupBefehlszeile ParseSetupBefehlszeile(const QByteArrayList &arguments)
{
    TSetupBefehlszeile b;
    // i also moves on inside the loop where an option takes the next argument as its value, so
    // that this value is not read as an option itself.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        if (argument == "--hilfe" || argument == "--help" || argument == "-h") {
            b.Hilfe = true;
            continue;
        }
        if (argument == "--fremde-organisation") {
            b.FremdeOrganisation = true;
            continue;
        }
        if (argument == "--andere-filiale") {
            b.AndereFiliale = true;
            continue;
        }
        if (argument == "--aeltere-organisation") {
            b.AeltereOrganisation = true;
            continue;
        }
        // A value with spaces that was not quoted ends up here too: in "--name Fahrschule Nord"
        // the name is "Fahrschule", and "Nord" is reported.
        if (!argument.startsWith("--")) {
            b.Fehler << u"Unbekanntes Argument \"%1\"."_s.arg(lesbar(argument));
            continue;
        }
        const qsizetype equals = argument.indexOf('=');
        // The first "=" ends the name, so a value may contain more of them. For "--plz=12345"
        // equals is 5 and three characters from position 2 give "plz"; without "=" the length -1
        // takes the rest.
        const QString option = lesbar(argument.mid(2, equals < 0 ? -1 : equals - 2));
        const auto aktion = std::find_if(std::begin(Aktionen), std::end(Aktionen),
            [&](const auto &a) { return option == QString::fromUtf16(a.Option); });
        if (aktion != std::end(Aktionen)) {
            QByteArray wert;
            // The next argument is taken whatever it looks like, even with a leading "--". After
            // an "=" with nothing behind it the next argument is left alone, and the empty value
            // is reported below.
            if (aktion->Datei)
                wert = equals >= 0             ? argument.mid(equals + 1)
                    : i + 1 < arguments.size() ? arguments.at(++i)
                                               : QByteArray();
            if (aktion->Datei && wert.isEmpty())
                b.Fehler << u"Der Option \"--%1\" fehlt ihr Wert."_s.arg(option);
            else if (!aktion->Datei && equals >= 0)
                b.Fehler << u"Die Option \"--%1\" hat keinen Wert."_s.arg(option);
            else if (b.Aktion != TSetupBefehlszeile::aEinrichten)
                b.Fehler << u"Die Optionen %1 schließen einander aus."_s.arg(
                    aktionenListe([](const auto &) { return true; }));
            else {
                // Reached while Aktion is still aEinrichten, which stands for no action chosen.
                // The first action therefore stays, and a second one is refused even when it
                // repeats the first.
                b.Aktion = aktion->Aktion;
                // A path is decoded as a file name and skips wertProblem, whose rules are meant
                // for text that is stored and shown.
                b.Datei = QFile::decodeName(wert);
            }
            continue;
        }
        const TFeld *f = feld(option);
        if (!f) {
            b.Fehler << u"Unbekannte Option \"--%1\"."_s.arg(option);
            continue;
        }
        // Gegeben holds accepted options, so one whose value was refused before may come again
        // without being called a duplicate.
        if (b.Gegeben.contains(option)) {
            b.Fehler << u"Die Option \"--%1\" ist mehrfach angegeben."_s.arg(option);
            continue;
        }
        QByteArray wert;
        if (equals >= 0) {
            wert = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            wert = arguments.at(++i);
        } else {
            b.Fehler << u"Der Option \"--%1\" fehlt ihr Wert."_s.arg(option);
            continue;
        }
        // Decodes straight into the field of b.Werte, which is why a refusal has to empty that
        // field again.
        QString problem = wertProblem(wert, b.Werte.*(f->Wert));
        if (problem.isEmpty() && f->Wert == &TFahrschulIdentitaet::Name)
            problem = nameProblem(b.Werte.Name);
        if (!problem.isEmpty()) {
            b.Werte.*(f->Wert) = QString();
            b.Fehler << u"Der Wert der Option \"--%1\" %2."_s.arg(option, problem);
            continue;
        }
        b.Gegeben << option;
    }
    // The remaining checks wait until the loop is done because options may come in any order.
    // Aktionen has no entry for aEinrichten, so without an action the search ends at std::end and
    // the school's values are welcome.
    const auto gewaehlt = std::find_if(
        std::begin(Aktionen), std::end(Aktionen), [&](const auto &a) { return a.Aktion == b.Aktion; });
    if (!b.Gegeben.isEmpty() && gewaehlt != std::end(Aktionen) && !gewaehlt->MitFahrschule)
        b.Fehler << u"Die Optionen der Fahrschule gehören nicht zu %1."_s.arg(
            aktionenListe([](const auto &a) { return !a.MitFahrschule; }));
    if (b.FremdeOrganisation && b.Aktion != TSetupBefehlszeile::aWiederherstellen)
        b.Fehler << u"Die Option \"--fremde-organisation\" gehört zu \"--wiederherstellen\"."_s;
    if (b.AndereFiliale && b.Aktion != TSetupBefehlszeile::aWiederherstellen)
        b.Fehler << u"Die Option \"--andere-filiale\" gehört zu \"--wiederherstellen\"."_s;
    if (b.AeltereOrganisation && b.Aktion != TSetupBefehlszeile::aOrganisation)
        b.Fehler << u"Die Option \"--aeltere-organisation\" gehört zu \"--organisation\"."_s;
    return b;
}

// The option names are written out here by hand, so a change to Felder, Aktionen or the switches
// in ParseSetupBefehlszeile needs one here as well. The text ends with its own line break because
// main prints it without adding one.
QString SetupHilfe()
{
    return u"Aufruf: lenzora-setup [Optionen]\n"
           "\n"
           "Legt den Datenordner und, wenn es noch keine gibt, die Datenbank mit den Standard-Berichten an\n"
           "und gibt einer neuen Installation ihre Kennung. Name und Anschrift der Fahrschule werden aus\n"
           "den Optionen übernommen; ohne Optionen fragt das Programm im Terminal danach, solange die\n"
           "Fahrschule keinen Namen hat, sonst die Ersteinrichtung beim ersten Start des Programms.\n"
           "\n"
           "Optionen (Werte mit Leerzeichen in Anführungszeichen):\n"
           "  --name WERT       Name der Fahrschule (Pflicht, höchstens 60 Zeichen)\n"
           "  --strasse WERT    Straße und Hausnummer\n"
           "  --plz WERT        Postleitzahl\n"
           "  --ort WERT        Ort\n"
           "  --telefon WERT    Telefon\n"
           "  --email WERT      E-Mail-Adresse\n"
           "  --hilfe           diese Hilfe\n"
           "\n"
           "Optionen ändern auch eine schon eingetragene Fahrschule; nicht angegebene Werte bleiben.\n"
           "\n"
           "Filialen und Datensicherung (die Passphrase wird im Terminal gefragt oder als erste Zeile\n"
           "der Standardeingabe gelesen):\n"
           "  --organisation-speichern DATEI\n"
           "                    schreibt die Kennung der Organisation (Haupt-OID, Hash des "
           "Master-Passworts)\n"
           "                    mit einer Passphrase verschlüsselt in DATEI, für die Filialen\n"
           "  --organisation DATEI\n"
           "                    eine neue Filiale übernimmt die Organisation aus DATEI; sie behält\n"
           "                    ihre eigene Filial-Kennung, Name und Anschrift. Eine Filiale derselben\n"
           "                    Organisation übernimmt so ein geändertes Master-Passwort\n"
           "  --aeltere-organisation\n"
           "                    mit --organisation: auch eine Organisationsdatei übernehmen, die älter\n"
           "                    ist als die schon übernommene (ein früheres Master-Passwort), oder\n"
           "                    eine, deren Stand die Filiale so schon einmal verlassen hat\n"
           "  --wiederherstellen BACKUPDATEI\n"
           "                    stellt ein Backup des Programms als Datenbank des Datenordners wieder\n"
           "                    her; die bisherige Datenbank bleibt mit Datum im Namen daneben\n"
           "  --fremde-organisation\n"
           "                    mit --wiederherstellen: auch das Backup einer anderen Organisation\n"
           "                    (Haupt-OID) wiederherstellen\n"
           "  --andere-filiale  mit --wiederherstellen: auch das Backup einer anderen Filiale der\n"
           "                    Organisation wiederherstellen; die Installation wird zu dieser Filiale\n"
           "  --datenbank-aktualisieren\n"
           "                    bringt die Datenbank der Einstellungen (Abschnitt [Datenbank] von\n"
           "                    lenzora.ini, auch auf einem Datenbankserver) auf den Stand dieser\n"
           "                    Version, solange kein anderer Arbeitsplatz sie geöffnet hat\n"
           "\n"
           "Master-Passwort der Organisation (im Terminal zweimal gefragt oder als erste Zeile der\n"
           "Standardeingabe gelesen; gespeichert wird nur ein Hash):\n"
           "  --master-passwort setzt das Master-Passwort der Zentrale: die Anmeldung des Master-\n"
           "                    Administrators und der Schlüssel des Datenaustauschs der Filialen;\n"
           "                    an einer Filiale abgelehnt (sie übernimmt es mit --organisation)\n"
           "  --dbe-anmeldung   zeigt Haupt-OID und Anmelde-Hash, mit denen der Betreiber des\n"
           "                    DBE-Servers die Fahrschule einträgt\n"_s;
}

bool AskFahrschulIdentitaet(QIODevice &in, QTextStream &out, TFahrschulIdentitaet &identitaet)
{
    // Answers go into a copy, so that input ending halfway leaves the caller's identity untouched.
    TFahrschulIdentitaet antwort = identitaet;
    for (;;) {
        QStringList problems;
        for (const TFeld &f : Felder) {
            // A reference into the copy: an accepted answer survives a failed round and is offered
            // in brackets in the next one.
            QString &wert = antwort.*(f.Wert);
            out << QString::fromUtf16(f.Frage);
            if (!wert.isEmpty())
                out << u" ["_s << wert << u']';
            out << u": "_s;
            // The stream buffers, so without this the question could still be unseen while
            // readLine waits for the answer.
            out.flush();
            QByteArray bytes = in.readLine();
            if (bytes.isEmpty())
                return false; // a blank line still holds its line break
            // Removes one line break of either kind; a last line that ends without one is still
            // taken as an answer.
            if (bytes.endsWith('\n'))
                bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
            QString line;
            QString problem = wertProblem(bytes, line);
            if (problem.isEmpty() && f.Wert == &TFahrschulIdentitaet::Name)
                problem = nameProblem(line);
            // A refused answer leaves the field at its former value. Otherwise "-" empties it, a
            // blank line keeps it, and other text replaces it without its outer spaces: "  Nord "
            // becomes "Nord".
            if (!problem.isEmpty())
                problems << u"Die Eingabe für \"%1\" %2."_s.arg(QString::fromUtf16(f.Frage), problem);
            else if (line.trimmed() == u"-"_s)
                wert.clear();
            else if (!line.trimmed().isEmpty())
                wert = line.trimmed();
        }
        // Judged after the last question, so that one round reports the refused answers together
        // with what is wrong with the identity as a whole. A single problem makes the dialogue go
        // through the six fields again.
        problems << antwort.Probleme();
        if (problems.isEmpty())
            break;
        for (const QString &problem : problems)
            out << problem << u'\n';
        out << u"Bitte geben Sie die Werte noch einmal ein.\n"_s;
    }
    // Trimmed once more because a value kept by a blank line came from the caller and has not been
    // trimmed here.
    identitaet = antwort.Trimmed();
    return true;
}
