// The report data objects: their fields in declaration order (the templates' contract),
// the computed fields and the invoice lists.
#include "DataModules/dm_DataBase.h"
#include "DataModules/dm_ReportData.h"
#include "Models/u_RDOABBescheinigungKompakt.h"
#include "Models/u_RDOABBescheinigungMofa.h"
#include "Models/u_RDOABBescheinigungPraxis.h"
#include "Models/u_RDOABBescheinigungPraxisBus.h"
#include "Models/u_RDOABBescheinigungTheorie.h"
#include "Models/u_RDOAusbildung.h"
#include "Models/u_RDOAusbildungsnachweis.h"
#include "Models/u_RDOAusbildungsvertrag.h"
#include "Models/u_RDOBestaetigung.h"
#include "Models/u_RDOBuchung.h"
#include "Models/u_RDOCustomABBescheinigung.h"
#include "Models/u_RDOFahrschuelerKontakt.h"
#include "Models/u_RDOFahrschuelerPraxis.h"
#include "Models/u_RDOFahrschuelerPruefung.h"
#include "Models/u_RDOLandratsamtsantrag.h"
#include "Models/u_RDOLeitfaden.h"
#include "Models/u_RDOMisc.h"
#include "Models/u_RDOPlanungItem.h"
#include "Models/u_RDOPruefungstermin.h"
#include "Models/u_RDORechnungMwSteuer.h"
#include "Models/u_RDORechnungsposten.h"
#include "Models/u_RDOTagesnachweis.h"
#include "Models/u_RDOTeilnahmebescheinigungEH.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB196.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB197.h"
#include "Models/u_RDOTeilnahmebescheinigungFSB96.h"
#include "Models/u_RDOTeilnahmebescheinigungLSM.h"
#include "Models/u_RDOTheorieunterricht.h"
#include "Platform/Persistence/ClassRegistry.h"
#include "ReportTestSupport.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// "Name:T" per field, T one of S text, D date or time, F floating point, C money,
// I integer, B Boolean.
QString fieldsOf(const QMetaObject &cls)
{
    QStringList out;
    // propertyCount() takes in inherited properties, and a base class's properties come first, so
    // starting at the count of TPerObjAbs skips just what that class and its own bases declare.
    // Fields from classes in between stay in the list, which is why the rows for the derived AB
    // certificates below begin with the CustomAB fields.
    for (int i = TPerObjAbs::staticMetaObject.propertyCount(); i < cls.propertyCount(); ++i) {
        const QMetaProperty p = cls.property(i);
        // A property whose type matches none of the branches keeps the question mark. No expected
        // list contains one, so a field with an unforeseen type makes the comparison fail instead
        // of being passed over.
        QString type = u"?"_s;
        if (p.metaType() == QMetaType::fromType<QString>())
            type = u"S"_s;
        else if (p.metaType() == QMetaType::fromType<double>())
            type = u"F"_s;
        else if (p.metaType() == QMetaType::fromType<Currency>())
            type = u"C"_s;
        else if (p.metaType() == QMetaType::fromType<int>())
            type = u"I"_s;
        else if (p.metaType() == QMetaType::fromType<bool>())
            type = u"B"_s;
        out.append(QString::fromLatin1(p.name()) + u':' + type);
    }
    // One blank between fields and none at the end is the same shape simplified() gives the
    // expected text, so the two can be compared as whole strings.
    return out.join(u' ');
}

// Dates are day numbers: D reads as F.
QString expected(const char *fields)
{
    // simplified() trims the ends and reduces each run of blanks to one, so the fragments below
    // may end in a blank or be joined loosely. The replacement touches type letters only, since a
    // colon stands nowhere else: "Datum:D Dauer:I" becomes "Datum:F Dauer:I". A mix-up of date and
    // plain floating point therefore goes unnoticed by this test.
    return QString::fromLatin1(fields).simplified().replace(u":D"_s, u":F"_s);
}

// The issuing branch, at the end of the confirmation and the participation certificates.
const char *const Fahrschule = "FahrschuleName:S FahrschuleStrasse:S FahrschulePLZ:S FahrschuleOrt:S "
                               "FahrschuleTelefon:S FahrschuleEMail:S";

// The trailing blank is needed: rows for derived certificates append their own fields directly,
// and without it "SchuelerStrasseKomplett:S" would run into the next name. Used alone, the blank
// is trimmed by expected().
const char *const CustomAB = "FahrschuleName:S FahrschuleStrasse:S FahrschulePLZ:S FahrschuleOrt:S "
                             "FahrschuleTelefon:S FahrschuleEMail:S "
                             "SchuelerVorname:S SchuelerNachname:S "
                             "SchuelerStrasse:S SchuelerStrasseZusatz:S SchuelerPLZ:S SchuelerOrt:S "
                             "SchuelerGeburtsdatum:D VorlageDatum:D "
                             "VorlageOrt:S SchuelerAnschrift:S SchuelerStrasseKomplett:S ";

// Thirteen fields that differ only in their prefix. arg() replaces every %1 in the text at once,
// so kl("KL1") starts with "KL1_Beantragt:I KL1_Grundbetrag:C". A field added here is expected for
// both KL1 and KL2.
QString kl(const QString &p)
{
    return u"%1_Beantragt:I %1_Grundbetrag:C %1_Grundbetrag2:C %1_FahrstundeUB:C %1_FahrstundeUL:C "
           "%1_FahrstundeAB:C %1_FahrstundeNF:C %1_Unterweisung:C %1_VEntgeltTheorie:C "
           "%1_VEntgeltPraxisKomplett:C "
           "%1_VEntgeltTeilPrakFahren:C %1_VEntgeltTeilAbKontr_HandKtn:C %1_VEntgeltTeilVerbindenTrennen:C "_s
               .arg(p);
}

// Seven fields for one prefix, so VKlasse1 gives "VKlasse1_Klasse:S VKlasse1_Erteilt:D" and so on.
// The closing blank lets the next block follow directly.
QString vklasse(const QString &p)
{
    return u"%1_Klasse:S %1_Erteilt:D %1_Behoerde:S %1_ListenNr:S %1_VordruckNr:S %1_FuehrerscheinNr:S "
           "%1_Probezeitende:D "_s.arg(p);
}

// The first field is the bare prefix with no suffix: Klasse1 gives "Klasse1:S Klasse1_StdUL:S".
// The hour fields are text here, while the last field is a date.
QString bus(const QString &p)
{
    return u"%1:S %1_StdUL:S %1_StdAB:S %1_StdNF:S %1_StdMinUB:S %1_Unterweisung:B %1_Abschluss:B "
           "%1_LetztePraxisstunde:D "_s.arg(p);
}

} // namespace

// Each class is reduced to one string of names and types, so a field that is added, removed,
// renamed, moved or given another type letter breaks the comparison. Whoever changes a report data
// object on purpose has to change its row here in the same order, and look at the templates that
// use the field.
TEST(ReportDataObjects, FieldsInDeclarationOrder)
{
    // Thirteen general fields, then the whole KL1 block, then the whole KL2 block: 13 + 13 + 13 =
    // 39 fields. The blocks are not interleaved, so the class must declare all KL1 fields before
    // the first KL2 field.
    const QString ausbildungsvertrag = u"Anmeldedatum:D Vorname:S Nachname:S Geburtsname:S Strasse:S PLZ:S "
                                       u"Ort:S Geburtsdatum:D Geburtsort:S "
                                       "Telefon:S Staatsangehoerigkeit:S KlassenVorhanden:S Sehhilfe:B "_s
        + kl(u"KL1"_s) + kl(u"KL2"_s);
    // Built in pieces because the class flags and the VKlasse fields repeat a pattern. The order
    // of the appends is the expected declaration order.
    QString antrag
        = u"Vorname:S Nachname:S Geburtsname:S Geburtstag:D Geburtsort:S Strasse:S PLZ:S Ort:S Telefon:S "_s;
    // Yields seventeen Boolean fields from "Klasse_M:B" to "Klasse_S:B". The order is that of the
    // declarations and not alphabetical: A1 comes before A, and D1 and D1E before D.
    for (const char *k : { "M", "A1", "A", "A_Direkt", "B", "BE", "C1", "C1E", "C", "CE", "D1", "D1E", "D",
             "DE", "L", "T", "S" })
        antrag += u"Klasse_%1:B "_s.arg(QLatin1StringView(k));
    // The sum on the right is put together first and then appended: seven VKlasse1 fields, seven
    // VKlasse2 fields, then the remaining flags and texts.
    antrag += vklasse(u"VKlasse1"_s) + vklasse(u"VKlasse2"_s)
        + u"Antragsart_Erstmalig:B Antragsart_Erweiterung:B Antragsart_Wiedererteilung:B "
          "Antragsart_Dienstfahrerlaubnis:B Antragsart_AuslandFahrerlaubnis:B DoppelklasseArt_Alle:B "
          "DoppelklasseArt_Gesondert:B DoppelklasseArt_Befristet:B Doppelklasse_Klasse1:S "
          "Doppelklasse_Klasse2:S "
          "Sehhilfe:B KKGMaengel:B KGMaengelText:S PruefungAutomatik:B Pruefungsort:S PruefungsortText:S "
          "IsLichtbild:B IsUnterschrift:B IsSehtestbescheinigung:B IsSehtestzeugnis1:B IsSehtestzeugnis2:B "
          "IsEignungszeugnis:B IsBetriebMedGutachten:B IsSofortmassnahmen:B IsErsteHilfe:B "
          "IsDienstfahrerlaubnis:B IsPass:B IsAusland_Gueltigkeit:B IsAusland_Wohnsitznachweis:B "
          "IsAuslandFuehrerschein_Uebersetzung:B IsAuslandFuehrerschein_Original:B"_s;

    const struct
    {
        const QMetaObject *cls;
        // The type letter can't be inferred from the name: ZeitVon is text in TRDOTagesnachweis
        // but a time in TRDOBestaetigung, and FahrschuelerGeburtsdatum in TRDOPruefungstermin is
        // text as well. Copying a field from one row to another needs a look at the declaration.
        QString fields;
    } cases[] = {
        { &TRDOStringItem::staticMetaObject, u"Name:S"_s },
        { &TRDOBuchung::staticMetaObject,
            u"KasseBank:S Belegdatum:D Belegnummer:S Buchungstext:S Gegenkonto:S MwStSatz:F MwStBetrag:C "
            "Nettobetrag:C Bruttobetrag:C Saldo:C"_s },
        { &TRDOLeitfadenVLItem::staticMetaObject, u"Gruppe:S PunktName:S Bemerkung:S"_s },
        { &TRDOLeitfadenFSItem::staticMetaObject,
            u"Gruppe:S PunktName:S Fahrlehrer:S IsErledigt:B ErledigtDatum:D"_s },
        { &TRDOPruefungstermin::staticMetaObject,
            u"Datum:D FahrschuelerName:S FahrschuelerGeburtsdatum:S FahrschuelerTelefon:S Klasse:S "
            u"Pruefart:S "
            "FahrprueferName:S"_s },
        { &TRDOPlanungItem::staticMetaObject,
            u"Fahrlehrer:S Datum:D ZeitVon:D ZeitBis:D FahrstundeFahrschueler:S FahrstundeFahrzeug:S "
            "FahrstundeFahrtart:S FahrstundeKlasse:S UnterrichtThema:S Bemerkung:S IsFahrstunde:B IsUnterricht:B"_s },
        { &TRDOTagesnachweis::staticMetaObject,
            u"Fahrschueler:S ZeitVon:S ZeitBis:S Taetigkeit:S Klasse:S Dauer:I DauerSonstiges:I"_s },
        { &TRDOTheorieunterricht::staticMetaObject,
            u"Theoriethema:S Fahrlehrer:S Fahrschule:S Datum:D Dauer:I"_s },
        { &TRDORechnungsposten::staticMetaObject, u"Kategorie:S Buchtext:S Betrag:C MwStSatz:F"_s },
        { &TRDOMwSteuer::staticMetaObject, u"Gruppe:I MwStSatz:F MwStBetrag:C Nettobetrag:C"_s },
        { &TRDOAusbildungsvertrag::staticMetaObject, ausbildungsvertrag },
        { &TRDOLandratsamtsantrag::staticMetaObject, antrag },
        { &TRDOFahrschuelerPraxis::staticMetaObject,
            u"Datum:D Start:D Dauer:S Fahrlehrer:S Fahrzeug:S FahrtartName:S FahrtartKurzname:S Klasse:S"_s },
        { &TRDOFahrschuelerPruefung::staticMetaObject,
            u"Datum:D Klasse:S Pruefart:S Fahrpruefer:S Ergebnis:S"_s },
        { &TRDOCustomABBescheinigung::staticMetaObject, QString::fromLatin1(CustomAB) },
        { &TRDOABBescheinigungPraxis::staticMetaObject,
            QString::fromLatin1(CustomAB) + u"KlassenBeantragt:S KlassenVorhanden:S Klasse:S"_s },
        { &TRDOABBescheinigungPraxisBus::staticMetaObject,
            QString::fromLatin1(CustomAB) + u"KlassenBeantragt:S KlassenVorhanden:S "_s + bus(u"Klasse1"_s)
                + bus(u"Klasse2"_s) },
        { &TRDOABBescheinigungTheorie::staticMetaObject,
            QString::fromLatin1(CustomAB) + u"KlassenBeantragt:S KlassenVorhanden:S Klasse:S"_s },
        { &TRDOABBescheinigungKompakt::staticMetaObject,
            QString::fromLatin1(CustomAB)
                + u"Fahrerlaubnisklasse:S PruefungsdatumTheorie:D AusreichendTheorie:B "
                  u"PruefungsdatumPraxis:D "
                  "AusreichendPraxis:B"_s },
        { &TRDOABBescheinigungMofa::staticMetaObject, QString::fromLatin1(CustomAB) },
        { &TRDOTeilnahmebescheinigungEH::staticMetaObject,
            u"SchuelerAnrede:S SchuelerVorname:S SchuelerNachname:S SchuelerGeburtsdatum:D "
            u"Ausbildungsleiter:S "
            "DatumVon:D DatumBis:D Lehrgangsdatum:D Lehrgangsort:S "_s
                + QString::fromLatin1(Fahrschule) },
        { &TRDOTeilnahmebescheinigungLSM::staticMetaObject,
            u"SchuelerAnrede:S SchuelerVorname:S SchuelerNachname:S SchuelerGeburtsdatum:D "
            u"Ausbildungsleiter:S "
            "Lehrgangsdatum:D Lehrgangsort:S "_s
                + QString::fromLatin1(Fahrschule) },
        { &TRDOTeilnahmebescheinigungFSB96::staticMetaObject,
            u"SchuelerName:S SchuelerVorname:S SchuelerNachname:S SchuelerGeburtsdatum:D "
            u"SchuelerGeburtsort:S "
            "DatumVon:D DatumBis:D Aushaendigungsort:S Aushaendigungsdatum:D "_s
                + QString::fromLatin1(Fahrschule) },
        { &TRDOTeilnahmebescheinigungFSB196::staticMetaObject,
            u"SchuelerName:S SchuelerVorname:S SchuelerNachname:S SchuelerGeburtsdatum:D "
            u"SchuelerGeburtsort:S "
            "DatumVon:D DatumBis:D FuehrerscheinNr:S Aushaendigungsort:S Aushaendigungsdatum:D "_s
                + QString::fromLatin1(Fahrschule) },
        { &TRDOTeilnahmebescheinigungFSB197::staticMetaObject,
            u"SchuelerName:S SchuelerVorname:S SchuelerNachname:S SchuelerGeburtsdatum:D "
            u"SchuelerGeburtsort:S "
            "DatumAusbildungVon:D DatumAusbildungBis:D Theoriestunden:I DatumPraxisfahrt:D "
            "Aushaendigungsort:S "
            "Aushaendigungsdatum:D "_s
                + QString::fromLatin1(Fahrschule) },
        { &TRDOAusbildungsnachweis::staticMetaObject,
            u"FahrschuleName:S FahrschuleStrasse:S FahrschulePLZ:S FahrschuleOrt:S FahrschuleTelefon:S "
            "FahrschuleEMail:S SchuelerVorname:S SchuelerNachname:S SchuelerAnschrift:S "
            "SchuelerGeburtsdatum:D SchuelerKlassenBeantragt:S "
            "SchuelerKlassenVorhanden:S IsKooperation:B IsKoopAuftragGebend:B IsKoopAuftragNehmend:B "
            "KoopFahrschuleAnschrift:S VorlageDatum:D VorlageOrt:S"_s },
        { &TRDOABCustomNachweis::staticMetaObject, u"IsDatensatz:B"_s },
        { &TRDOABNachweisTheorie::staticMetaObject,
            u"IsDatensatz:B Datum:D Dauer:I ThemaIdx:I FahrlehrerIdx:I"_s },
        { &TRDOABNachweisPraxis::staticMetaObject,
            u"IsDatensatz:B Datum:D Start:D Dauer:I Fahrtart:S FahrlehrerIdx:I"_s },
        { &TRDOABNachweisFahrlehrer::staticMetaObject, u"IsDatensatz:B Name:S IdxNummer:I"_s },
        { &TRDOFahrschuelerKontakt::staticMetaObject,
            u"SchuelerName:S SchuelerVorname:S SchuelerNachname:S SchuelerAnschrift:S SchuelerGeburtstag:S "
            "SchuelerTelefon:S SchuelerMobiltelefon:S SchuelerKlassenBeantragt:S Anmeldedatum:D Ausbildungsart:S"_s },
        { &TRDOBestaetigung::staticMetaObject,
            u"Anrede:S Vorname:S Nachname:S Geburtsname:S Strasse:S StrasseZusatz:S PLZ:S Ort:S "
            u"Geburtsdatum:D "
            "Datum:D ZeitVon:D ZeitBis:D Klassen:I "_s
                + QString::fromLatin1(Fahrschule) },
        { &TRDOAusbildung::staticMetaObject,
            u"SchuelerAnrede:S SchuelerCaption:S SchuelerVorname:S SchuelerNachname:S SchuelerSpitzname:S "
            "SchuelerGeburtsdatum:D SchuelerTelefon:S SchuelerMobiltelefon:S KlassenBeantragt:I "
            "Ausbildungsart:S "
            "Sehtest:B Lichtbild:B ErsteHilfe:D Sofortmassnahmen:D AugenarztZeugnis:D Anmeldedatum:D "
            "Abschlussdatum:D"_s },
    };
    // Has to come before the loop, which looks each class up by name in the registry.
    RegisterReportDataClasses();
    for (const auto &c : cases) {
        // Names the class in each failure message. The checks are EXPECT and not ASSERT, so one
        // wrong class doesn't hide the results of those after it.
        SCOPED_TRACE(c.cls->className());
        // The temporary byte array lives until the end of the full expression, so the pointer
        // passed to expected() stays valid for the call.
        EXPECT_EQ(fieldsOf(*c.cls), expected(c.fields.toLatin1().constData()));
        // Registered by name, so datasets and exchange code find the class.
        EXPECT_EQ(FindPerObjClass(QString::fromLatin1(c.cls->className())), c.cls);
        // The report's field list: Caption first, as every report data object has it.
        EXPECT_EQ(TdmReportData::FillFieldList(*c.cls).value(0), u"Caption"_s);
    }
}

TEST(ReportDataObjects, ComputedFields)
{
    // The parts are set through plain setters and the two address fields are read back composed:
    // street, addition in parentheses, then a comma, postcode and town.
    TRDOCustomABBescheinigung b;
    b.SetSchuelerStrasse(u"Hauptstraße 1"_s);
    b.SetSchuelerStrasseZusatz(u"Hinterhaus"_s);
    b.SetSchuelerPLZ(u"97070"_s);
    b.SetSchuelerOrt(u"Würzburg"_s);
    EXPECT_EQ(b.SchuelerAnschrift(), u"Hauptstraße 1 (Hinterhaus), 97070 Würzburg"_s);
    EXPECT_EQ(b.SchuelerStrasseKomplett(), u"Hauptstraße 1 (Hinterhaus)"_s);
    // Only the street is cleared; the addition "Hinterhaus" is still set. An addition without a
    // street is left out, and the address starts at the postcode with no stray comma or empty
    // parentheses.
    b.SetSchuelerStrasse({});
    EXPECT_EQ(b.SchuelerAnschrift(), u"97070 Würzburg"_s);
    // An empty and a null QString compare equal, so either result passes.
    EXPECT_EQ(b.SchuelerStrasseKomplett(), QString());

    // Rows of the training record are data rows unless made as filler.
    EXPECT_TRUE(TRDOABNachweisPraxis().IsDatensatz());
    EXPECT_TRUE(TRDOABNachweisFahrlehrer().IsDatensatz());
}

TEST(ReportDataObjects, FahrtartNamesFromTheLookup)
{
    TdmDataBase db; // holds the static lookups
    TRDOFahrschuelerPraxis p;
    QString key;
    // Name and key are taken from the lookup itself, so the test doesn't depend on the wording of
    // an entry. The key comes back through the second parameter.
    db.LkpPraxisFahrtart().GetKeyByName(db.LkpPraxisFahrtart().Items(1)->Name(), key);
    // Only the key is set on the record. Its name and short name are both derived from it, and the
    // record is never handed db.
    p.SetFahrtartKey(key);
    EXPECT_EQ(p.FahrtartName(), db.LkpPraxisFahrtart().Items(1)->Name());
    QString shortName;
    db.LkpPraxisFahrtart().GetShortNameByKey(key, shortName);
    // Guards the next comparison: if the lookup delivered nothing, two empty strings would match
    // and the test would prove nothing.
    EXPECT_FALSE(shortName.isEmpty());
    EXPECT_EQ(p.FahrtartKurzname(), shortName);
    // A key without an entry gives empty names, and nothing remains of the names read for the
    // previous key.
    p.SetFahrtartKey(u"?"_s);
    EXPECT_EQ(p.FahrtartName(), QString());
    EXPECT_EQ(p.FahrtartKurzname(), QString());
}

// The gross sum already contains the tax, so the net is gross / (1 + rate / 100) and the tax is
// the rest. For 119.00 at 19 percent the net is 100.00 and the tax 19.00; taking 19 percent of the
// gross would give 22.61.
TEST(ReportDataObjects, MwStBetragIsTheTaxInTheGrossSum)
{
    const struct
    {
        const char *name;
        Currency brutto;
        // A percentage, so 19 and not 0.19.
        double satz;
        // For 10.00 at 7 percent the net is 10.00 / 1.07 = 9.3458, rounded to 9.35, which leaves
        // 0.65. A credit follows the same path with its sign kept: -119.00 splits into -100.00 and
        // -19.00.
        Currency steuer;
    } cases[] = {
        { "19 percent", Currency::FromDouble(119.00), 19, Currency::FromDouble(19.00) },
        { "0 percent", Currency::FromDouble(119.00), 0, Currency() },
        { "7 percent, rounded net", Currency::FromDouble(10.00), 7, Currency::FromDouble(0.65) },
        { "credit", Currency::FromDouble(-119.00), 19, Currency::FromDouble(-19.00) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new line for each case, so no rate or sum carries over from the one before.
        TRDOMwSteuer line;
        line.SetBruttobetrag(c.brutto);
        line.SetMwStSatz(c.satz);
        EXPECT_EQ(line.MwStBetrag(), c.steuer);
    }
}

TEST(ReportDataObjects, MwStListFindsRatesWithinTheTolerance)
{
    TRDOMwSteuerList list;
    for (double satz : { 7.0, 19.0, 0.0 }) {
        // The list works with pointers, and the checks below compare the pointer found with the
        // one at an index. An object local to the loop body would be gone before those checks.
        auto *line = new TRDOMwSteuer;
        line->SetMwStSatz(satz);
        // Gives gross sums of 107, 119 and 100, each with a net of exactly 100. The rate is set
        // before the gross sum here and after it in the test above; the tax comes out right in
        // both orders.
        line->SetBruttobetrag(Currency::FromDouble(100 + satz));
        list.Add(line);
    }
    // Index 1 is the second line added, so the list keeps the order of insertion.
    EXPECT_EQ(list.FindByMwStSatz(19.0), list.Items(1));
    // These two lines fence in the tolerance: 19.00000095 still counts as 19, while 19.0000038
    // doesn't. Rates that went through floating point arithmetic are found, but truly different
    // rates are not merged.
    EXPECT_EQ(list.FindByMwStSatz(19.0 * (1 + 0.5e-7)), list.Items(1));
    EXPECT_EQ(list.FindByMwStSatz(19.0 * (1 + 2e-7)), nullptr);
    // Zero is the edge case of a relative tolerance, which shrinks to nothing when scaled by zero.
    // The 0 percent line must still be found, and not the first line in its place.
    EXPECT_EQ(list.FindByMwStSatz(0.0), list.Items(2));
    // A rate not in the list gives a null pointer and not the nearest rate, so callers have to
    // check the result.
    EXPECT_EQ(list.FindByMwStSatz(16.0), nullptr);
    // 107 at 7 %: 7.00; 119 at 19 %: 19.00; 100 at 0 %: 0.
    EXPECT_EQ(list.SummeMwStBetrag(), Currency::FromDouble(26.00));
}

TEST(ReportDataObjects, RechnungspostenSortAndSum)
{
    TRDORechnungspostenList list;
    // An empty list adds up to zero.
    EXPECT_EQ(list.SummeBetrag(), Currency());
    const struct
    {
        const char *kategorie;
        // Chosen so that PosIndex alone would give a wrong order: P has the smallest value and K
        // the third smallest, yet both belong at the end, because the category's offset is added
        // to the index.
        int posIndex;
        double betrag;
    } lines[] = {
        { "K", 5, 10.00 },
        { "F", 9000, 45.50 },
        { "Teilzahlung", 150000, -100.00 },
        { "G", 20, 250.00 },
        { "P", 1, 120.00 },
        { "Teilzahlung", 10, -50.00 },
    };
    for (const auto &l : lines) {
        auto *p = new TRDORechnungsposten;
        p->SetKategorie(QString::fromLatin1(l.kategorie));
        p->SetPosIndex(l.posIndex);
        p->SetBetrag(Currency::FromDouble(l.betrag));
        list.Add(p);
    }
    // The lines were added in mixed order, with K first although it belongs last.
    list.Sort();
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order << u"%1/%2"_s.arg(list.Items(i)->Kategorie()).arg(list.Items(i)->PosIndex());
    // A part payment (offset 0) sorts by its PosIndex alone: 150000 lies between F and P.
    EXPECT_EQ(order.join(u' '), u"Teilzahlung/10 G/20 F/9000 Teilzahlung/150000 P/1 K/5"_s);
    // Charges of 10.00 + 45.50 + 250.00 + 120.00 = 425.50, less part payments of 150.00. The
    // payments carry a negative sign themselves, so the sum needs no special case for their
    // category.
    EXPECT_EQ(list.SummeBetrag(), Currency::FromDouble(275.50));
    // Both part payments are still separate lines: neither sorting nor summing merges or drops
    // entries.
    EXPECT_EQ(list.Count(), 6);
}
