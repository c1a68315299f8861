/*
 * Prepares the data of a printed licence application. SetPresets derives the starting values from
 * the classes applied for, the rule functions tell which inputs an application type or a set of
 * classes allows, and FillReportData copies the finished choices and the student's details into
 * the report object. Classes travel as bit masks in which bit n stands for the class with ordinal
 * n. Application type and double-class type are stored as their display texts and matched against
 * the same lists when the report is filled.
 */
#include "Models/u_DruckLandratsamtsantragData.h"

#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOLandratsamtsantrag.h"

#include <array>
#include <bit>

using namespace Qt::StringLiterals;

namespace LandratsamtsantragDruck {

// The order must match the Antrag constants, which serve as indexes into this list both for the
// presets and for the report's check boxes.
const QStringList &Antragsarten()
{
    static const QStringList texts { u"Erstmalig"_s, u"Zur Erweiterung einer vorhandenen Fahrerlaubnis"_s,
        u"Nach Entziehung, Verzicht oder Versagung"_s, u"Aufgrund einer Dienstfahrerlaubnis"_s,
        u"Aufgrund einer ausländischen Fahrerlaubnis"_s };
    return texts;
}

// Indexed by the Doppel constants in FillReportData, so the order of the texts must follow them.
const QStringList &DoppelklasseArten()
{
    static const QStringList texts { u"Ausstellung für alle Klassen"_s, u"Gesonderte Ausstellung"_s,
        u"Befristete Prüfungsbescheinigung"_s };
    return texts;
}

// Sets the starting values for the given classes. Fields not assigned here, among them VKlassen
// and DoppelklasseArt, keep what they held.
void SetPresets(TDruckLandratsamtsantragData &data, int klassen, bool sehtest, bool lichtbild, bool sehhilfe,
    bool heldClasses)
{
    // The groups do not exclude each other: a mask with classes from both sets the documents of
    // both.
    const bool gruppe1 = KlassenOverlap(klassen, KlassenGruppe1);
    const bool gruppe2 = KlassenOverlap(klassen, KlassenGruppe2);
    data.Klassen = klassen;
    data.Antragsart = Antragsarten().at(heldClasses ? AntragErweiterung : AntragErstmalig);
    data.Sehhilfe = sehhilfe;
    data.KKGMaengel = true;
    data.IsLichtbild = lichtbild;
    data.IsUnterschrift = true;
    // Ticked for group 1 classes even when sehtest is false; for other classes sehtest decides.
    data.IsSehtestbescheinigung = sehtest || gruppe1;
    data.IsSehtestzeugnis1 = gruppe2;
    data.IsSehtestzeugnis2 = gruppe2;
    data.IsEignungszeugnis = gruppe2;
    data.IsBetriebMedGutachten = KlassenOverlap(klassen, KlassenBus);
    data.IsSofortmassnahmen = gruppe1;
    data.IsErsteHilfe = gruppe2;
    data.IsPass = true;
}

// Maps the index of an application type to what it enables and presets. The comparisons exclude
// each other: a first application leaves all four values false, a foreign licence sets both
// AuslandEnabled and Ausland.
TAntragsartRegel AntragsartRegel(int antragsart)
{
    TAntragsartRegel regel;
    regel.VKlassenEnabled = antragsart == AntragErweiterung;
    regel.AuslandEnabled = antragsart == AntragAusland;
    regel.Dienstfahrerlaubnis = antragsart == AntragDienst;
    regel.Ausland = antragsart == AntragAusland;
    return regel;
}

// The choice between joint and separate issue has a meaning just for two or more classes. A mask
// with bits 2 and 5 set has a popcount of 2 and enables the type; with a single bit all three
// values stay false, whatever art says.
TDoppelklasseRegel DoppelklasseRegel(int klassen, int art)
{
    TDoppelklasseRegel regel;
    // std::popcount takes unsigned types only, hence the cast.
    regel.ArtEnabled = std::popcount(static_cast<unsigned>(klassen)) > 1;
    regel.Klasse1Enabled = regel.ArtEnabled && art == DoppelGesondert;
    regel.Klasse2Enabled = regel.ArtEnabled && art == DoppelBefristet;
    return regel;
}

// Takes the mask before the new tick is added: with none or one class ticked another may follow,
// with two it may not. This matches the two blocks for held classes in the report.
bool KannVKlasseAnhaken(int checked)
{
    return std::popcount(static_cast<unsigned>(checked)) < 2;
}

// Picks at most two held classes in ascending ordinal order. A bit without a record in the list is
// skipped and does not use up a place: with bits 2, 5 and 9 set and no record for 5, the result is
// 2 and 9.
QList<int> VKlassenZumDruck(int held, const TKlasseVorhandenList &list)
{
    QList<int> result;
    for (int klasse = 0; klasse <= MaxKlasseOrdinal && result.size() < 2; ++klasse)
        if ((held & (1 << klasse)) && list.FindKlasse(klasse))
            result << klasse;
    return result;
}

// Copies everything into the report object; the student and the data are just read. The two blocks
// of held classes are set only as far as there are classes to print.
void FillReportData(
    TRDOLandratsamtsantrag &rdo, const TDruckLandratsamtsantragData &data, TFahrschueler &schueler)
{
    rdo.SetVorname(schueler.Vorname());
    rdo.SetNachname(schueler.Nachname());
    rdo.SetGeburtsname(schueler.Geburtsname());
    rdo.SetGeburtstag(schueler.Geburtsdatum());
    rdo.SetGeburtsort(schueler.Geburtsort());
    rdo.SetStrasse(schueler.Strasse());
    rdo.SetPLZ(schueler.PLZ());
    rdo.SetOrt(schueler.Ort());
    rdo.SetTelefon(schueler.Telefon1());

    // Bits 1 to 17 in class order; Mofa is not on the form.
    using Setter = void (TRDOLandratsamtsantrag::*)(const bool &);
    // The position in the array decides which bit a setter receives, so a new entry must go where
    // its class ordinal requires.
    static const std::array<Setter, 17> klassen { &TRDOLandratsamtsantrag::SetKlasse_M,
        &TRDOLandratsamtsantrag::SetKlasse_A1, &TRDOLandratsamtsantrag::SetKlasse_A,
        &TRDOLandratsamtsantrag::SetKlasse_A_Direkt, &TRDOLandratsamtsantrag::SetKlasse_B,
        &TRDOLandratsamtsantrag::SetKlasse_BE, &TRDOLandratsamtsantrag::SetKlasse_C1,
        &TRDOLandratsamtsantrag::SetKlasse_C1E, &TRDOLandratsamtsantrag::SetKlasse_C,
        &TRDOLandratsamtsantrag::SetKlasse_CE, &TRDOLandratsamtsantrag::SetKlasse_D1,
        &TRDOLandratsamtsantrag::SetKlasse_D1E, &TRDOLandratsamtsantrag::SetKlasse_D,
        &TRDOLandratsamtsantrag::SetKlasse_DE, &TRDOLandratsamtsantrag::SetKlasse_L,
        &TRDOLandratsamtsantrag::SetKlasse_T, &TRDOLandratsamtsantrag::SetKlasse_S };
    // The offset of 1 skips bit 0. Position 0 tests bit 1 for class M, position 4 tests bit 5 for
    // class B.
    for (int i = 0; i < int(klassen.size()); ++i)
        (rdo.*klassen[i])((data.Klassen & (1 << (i + 1))) != 0);

    const TKlasseVorhandenList &held = schueler.GetKlassenVorhandenList();
    // VKlassenZumDruck returns just classes that FindKlasse finds in this same list, so the
    // lookups below need no null check.
    const QList<int> gedruckt = VKlassenZumDruck(data.VKlassen, held);
    const auto name
        = [](int klasse) { return KlassenManager().GetKlasseName(static_cast<TFSKlasse>(klasse)); };
    if (gedruckt.size() > 0) {
        const TKlasseVorhanden *k = held.FindKlasse(gedruckt[0]);
        rdo.SetVKlasse1_Klasse(name(k->Klasse()));
        rdo.SetVKlasse1_Erteilt(k->ErteiltAm());
        rdo.SetVKlasse1_Behoerde(k->Behoerde());
        rdo.SetVKlasse1_ListenNr(k->ListenNummer());
        rdo.SetVKlasse1_FuehrerscheinNr(k->ScheinNummer());
        rdo.SetVKlasse1_Probezeitende(k->ProbezeitEnde());
    }
    // With a single printed class the setters of the second block are not called, and its fields
    // keep the report object's own values.
    if (gedruckt.size() > 1) {
        const TKlasseVorhanden *k = held.FindKlasse(gedruckt[1]);
        rdo.SetVKlasse2_Klasse(name(k->Klasse()));
        rdo.SetVKlasse2_Erteilt(k->ErteiltAm());
        rdo.SetVKlasse2_Behoerde(k->Behoerde());
        rdo.SetVKlasse2_ListenNr(k->ListenNummer());
        rdo.SetVKlasse2_FuehrerscheinNr(k->ScheinNummer());
        rdo.SetVKlasse2_Probezeitende(k->ProbezeitEnde());
    }

    const QStringList &arten = Antragsarten();
    // The stored text is compared exactly, so at most one of the five boxes is ticked, and none
    // when the text is not in the list.
    rdo.SetAntragsart_Erstmalig(data.Antragsart == arten[AntragErstmalig]);
    rdo.SetAntragsart_Erweiterung(data.Antragsart == arten[AntragErweiterung]);
    rdo.SetAntragsart_Wiedererteilung(data.Antragsart == arten[AntragWiedererteilung]);
    rdo.SetAntragsart_Dienstfahrerlaubnis(data.Antragsart == arten[AntragDienst]);
    rdo.SetAntragsart_AuslandFahrerlaubnis(data.Antragsart == arten[AntragAusland]);
    const QStringList &doppel = DoppelklasseArten();
    // Works like the application type: an empty or unknown text leaves all three boxes unticked.
    rdo.SetDoppelklasseArt_Alle(data.DoppelklasseArt == doppel[DoppelAlle]);
    rdo.SetDoppelklasseArt_Gesondert(data.DoppelklasseArt == doppel[DoppelGesondert]);
    rdo.SetDoppelklasseArt_Befristet(data.DoppelklasseArt == doppel[DoppelBefristet]);
    rdo.SetDoppelklasse_Klasse1(data.DoppelklasseKlasse1);
    rdo.SetDoppelklasse_Klasse2(data.DoppelklasseKlasse2);
    rdo.SetSehhilfe(data.Sehhilfe);
    rdo.SetKKGMaengel(data.KKGMaengel);
    rdo.SetKGMaengelText(data.KGMaengelText);
    rdo.SetPruefungAutomatik(data.PruefungAutomatik);
    rdo.SetPruefungsort(data.Pruefungsort);
    rdo.SetPruefungsortText(data.PruefungsortText);
    rdo.SetIsLichtbild(data.IsLichtbild);
    rdo.SetIsUnterschrift(data.IsUnterschrift);
    rdo.SetIsSehtestbescheinigung(data.IsSehtestbescheinigung);
    rdo.SetIsSehtestzeugnis1(data.IsSehtestzeugnis1);
    rdo.SetIsSehtestzeugnis2(data.IsSehtestzeugnis2);
    rdo.SetIsEignungszeugnis(data.IsEignungszeugnis);
    rdo.SetIsBetriebMedGutachten(data.IsBetriebMedGutachten);
    rdo.SetIsSofortmassnahmen(data.IsSofortmassnahmen);
    rdo.SetIsErsteHilfe(data.IsErsteHilfe);
    rdo.SetIsDienstfahrerlaubnis(data.IsDienstfahrerlaubnis);
    rdo.SetIsPass(data.IsPass);
    rdo.SetIsAusland_Gueltigkeit(data.IsAusland_Gueltigkeit);
    rdo.SetIsAusland_Wohnsitznachweis(data.IsAusland_Wohnsitznachweis);
    rdo.SetIsAuslandFuehrerschein_Uebersetzung(data.IsAuslandFuehrerschein_Uebersetzung);
    rdo.SetIsAuslandFuehrerschein_Original(data.IsAuslandFuehrerschein_Original);
}

} // namespace LandratsamtsantragDruck
