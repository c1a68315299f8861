/*
 * Translates property names into German captions through one fixed table. Feldbezeichnung looks
 * the name up and falls back to the name itself, so the table needs entries only for names that
 * would read badly on screen. The table is keyed by the bare property name without its class,
 * which means two classes that publish the same name get the same caption. It is built once and
 * never changed afterwards.
 */
#include "Models/u_Feldbezeichnung.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Property names that are no German caption as they are (umlauts and ß written out, words
// joined, references by OID, abbreviations), with the captions of the dialogs where they
// have one.
const QHash<QString, QString> &captions()
{
    // Being a local static, the table is built on the first call and not at program start, and C++
    // guarantees that this happens once even if several threads call at the same time. Keys must
    // match the property name exactly, including case: "EMail" is found, "Email" is not. Keys
    // should stay unique, but captions may repeat: "AusbildungCaption" and "AusbildungOID" both
    // give "Ausbildung", so a caption cannot be turned back into a property name. The alphabetical
    // order only helps the reader; the hash ignores it.
    static const QHash<QString, QString> table {
        { u"AugenarztZeugnis"_s, u"Augenärztliches Zeugnis"_s },
        { u"AusbildungCaption"_s, u"Ausbildung"_s },
        { u"AusbildungOID"_s, u"Ausbildung"_s },
        { u"AusbildungsartOID"_s, u"Ausbildungsart"_s },
        { u"AusbildungsvertragOID"_s, u"Ausbildungsvertrag"_s },
        { u"BeArMedGutachten"_s, u"Betriebs-/arbeitsmedizinisches Gutachten"_s },
        { u"BeginnDatum"_s, u"Beginnt am"_s },
        { u"BeginnVorlage"_s, u"Vorlegen ab"_s },
        { u"BeginnZeit"_s, u"Beginnt um"_s },
        { u"BenutzerrechtOID"_s, u"Benutzerrecht"_s },
        { u"BerichtAktiv"_s, u"Bericht aktiv"_s },
        { u"BerichtRID"_s, u"Berichtsnummer"_s },
        { u"BerichtSource"_s, u"Berichtsvorlage"_s },
        { u"BerichtVersion"_s, u"Berichtsversion"_s },
        { u"BuchkontoOID"_s, u"Buchkonto"_s },
        { u"DruckDotMatrix"_s, u"Druck für Nadeldrucker"_s },
        { u"DruckausrichtungOID"_s, u"Druckausrichtung"_s },
        { u"EMail"_s, u"E-Mail"_s },
        { u"EndeDatum"_s, u"Endet am"_s },
        { u"EndeZeit"_s, u"Endet um"_s },
        { u"ErsteHilfe"_s, u"Erste Hilfe"_s },
        { u"ErstelltAm"_s, u"Erstellt am"_s },
        { u"ExportOption"_s, u"Austauschoption"_s },
        { u"FaelligkeitAm"_s, u"Fälligkeit"_s },
        { u"FahrgestellNr"_s, u"Fahrgestell-Nr."_s },
        { u"FahrlehrerOID"_s, u"Fahrlehrer"_s },
        { u"FahrprueferOID"_s, u"Fahrprüfer"_s },
        { u"FahrschuelerCaption"_s, u"Fahrschüler"_s },
        { u"FahrschuelerGeburtsdatum"_s, u"Geburtsdatum des Fahrschülers"_s },
        { u"FahrschuelerKonto"_s, u"Konto des Fahrschülers"_s },
        { u"FahrschuelerName"_s, u"Name des Fahrschülers"_s },
        { u"FahrschuelerOID"_s, u"Fahrschüler"_s },
        { u"FahrschuleOID"_s, u"Fahrschule"_s },
        { u"FahrzeugOID"_s, u"Fahrzeug"_s },
        { u"GeaendertAm"_s, u"Geändert am"_s },
        { u"GegenkontoOID"_s, u"Gegenkonto"_s },
        { u"IdxNummer"_s, u"Index-Nummer"_s },
        { u"KK_GueltigBis"_s, u"Kreditkarte gültig bis"_s },
        { u"KK_Inhaber"_s, u"Kreditkarte Inhaber"_s },
        { u"KK_Kartennummer"_s, u"Kreditkarte Kartennummer"_s },
        { u"KK_Kartentyp"_s, u"Kreditkarte Kartentyp"_s },
        { u"KK_Ort"_s, u"Kreditkarte Ort"_s },
        { u"KK_PLZ"_s, u"Kreditkarte PLZ"_s },
        { u"KK_Pruefnummer"_s, u"Kreditkarte Prüfnummer"_s },
        { u"KK_Strasse"_s, u"Kreditkarte Straße"_s },
        { u"KlassenAsString"_s, u"Klassen"_s },
        { u"KlassenBeantragt"_s, u"Beantragte Klassen"_s },
        { u"KlassenVorhanden"_s, u"Vorhandene Klassen"_s },
        { u"LS_BLZ"_s, u"Lastschrift Bankleitzahl"_s },
        { u"LS_Inhaber"_s, u"Lastschrift Inhaber"_s },
        { u"LS_Kontonummer"_s, u"Lastschrift Kontonummer"_s },
        { u"LS_Kreditinstitut"_s, u"Lastschrift Kreditinstitut"_s },
        { u"LS_Ort"_s, u"Lastschrift Ort"_s },
        { u"LS_PLZ"_s, u"Lastschrift PLZ"_s },
        { u"LS_Strasse"_s, u"Lastschrift Straße"_s },
        { u"LayoutSource"_s, u"Layout"_s },
        { u"MandantOID"_s, u"Mandant"_s },
        { u"PasswortHash"_s, u"Passwort (Prüfwert)"_s },
        { u"PosIndex"_s, u"Position"_s },
        { u"Praefix"_s, u"Präfix"_s },
        { u"PreislisteOID"_s, u"Preisliste"_s },
        { u"Pruefart"_s, u"Prüfungsart"_s },
        { u"QuellLinkOID"_s, u"Herkunft"_s },
        { u"RechnungOID"_s, u"Rechnung"_s },
        { u"RechteStream"_s, u"Rechte"_s },
        { u"SchluesselNr"_s, u"Schlüssel-Nr."_s },
        { u"Sofortmassnahmen"_s, u"Sofortmaßnahmen"_s },
        { u"SozialVersNr"_s, u"Sozialversicherungsnummer"_s },
        { u"SpitzName"_s, u"Spitzname"_s },
        { u"Staatsangehoerigkeit"_s, u"Staatsangehörigkeit"_s },
        { u"Strasse"_s, u"Straße"_s },
        { u"StrasseZusatz"_s, u"Straße Zusatz"_s },
        { u"Telefon1"_s, u"Telefon (1)"_s },
        { u"Telefon2"_s, u"Telefon (2)"_s },
        { u"TheoriethemaOID"_s, u"Theoriethema"_s },
        { u"VersatzLinks"_s, u"Versatz links"_s },
        { u"VersatzOben"_s, u"Versatz oben"_s },
        { u"ViewUebersichtPraxis"_s, u"Übersicht Praxis"_s },
        { u"ViewUebersichtPruefung"_s, u"Übersicht Prüfung"_s },
        { u"ViewUebersichtStatus"_s, u"Übersicht Status"_s },
        { u"ViewUebersichtTheorie"_s, u"Übersicht Theorie"_s },
        { u"VorgabenAktiv"_s, u"Vorgaben aktiv"_s },
        { u"Zahlweise"_s, u"Zahlungsweise"_s },
        { u"Zusatzvertrag1OID"_s, u"Zusatzvertrag 1"_s },
        { u"Zusatzvertrag2OID"_s, u"Zusatzvertrag 2"_s },
    };
    // The reference stays valid until the program ends, so callers need no copy of the table.
    return table;
}

} // namespace

// A property without an entry raises no error, so a new name with an umlaut written out or an OID
// suffix appears to the user unchanged until it is added to the table.
QString Feldbezeichnung(const QString &property)
{
    // The second argument is the fallback: "Strasse" gives "Straße", while "Kennzeichen" has no
    // entry and comes back as it is. Unlike operator[] on a modifiable hash, value() adds nothing
    // for an unknown name.
    return captions().value(property, property);
}
