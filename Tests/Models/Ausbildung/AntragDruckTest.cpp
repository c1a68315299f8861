// The presets of the authority-application print and its report data, as tables.
#include "Models/u_DruckLandratsamtsantragData.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_MainBOM.h"
#include "Models/u_RDOLandratsamtsantrag.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace LandratsamtsantragDruck;

namespace {

// A set of classes is an int mask with one bit per class ordinal. fskB is 5, as the expected "L-5"
// further down shows, so bit(fskB) is 32.
constexpr int bit(int klasse)
{
    return 1 << klasse;
}

// Gives the learner one held class whose values can be worked out from its ordinal, so a test can
// tell which entry a report field came from. Only the authority is passed in by hand. The new
// object is handed to the learner's list and not deleted here; the returned pointer is for callers
// that want to change the entry.
TKlasseVorhanden *held(TFahrschueler &f, int klasse, const QString &behoerde)
{
    auto *k = new TKlasseVorhanden;
    k->SetKlasse(klasse);
    k->SetBehoerde(behoerde);
    // The ordinal doubles as the day of the month, so it has to be a valid March day, 1 to 31. For
    // fskB this gives 5 March 2020, and the probation end below falls on the same day two years
    // later.
    k->SetErteiltAm(EncodeDate(2020, 3, klasse));
    k->SetListenNummer(u"L-%1"_s.arg(klasse));
    k->SetScheinNummer(u"S-%1"_s.arg(klasse));
    k->SetProbezeitEnde(EncodeDate(2022, 3, klasse));
    f.GetKlassenVorhandenList().Add(k);
    return k;
}

} // namespace

// Each row is a mask of applied classes with the enclosures it should preselect. Presets add up
// over the classes: B alone asks for the eye test certificate and Sofortmassnahmen, D alone for
// the medical papers and Erste Hilfe, and B with D for both sets. The eye test switch adds the
// certificate even where the classes don't ask for it, as the CE and Mofa rows show.
TEST(AntragDruck, PresetsFollowTheAppliedClasses)
{
    const struct
    {
        const char *name;
        int klassen;
        bool sehtest;
        bool sehtestbescheinigung, sehtestzeugnisse, betriebMed, sofortmassnahmen, ersteHilfe;
    } cases[] = {
        { "B only", bit(fskB), false, true, false, false, true, false },
        { "B and BE", bit(fskB) | bit(fskBE), false, true, false, false, true, false },
        { "AM", bit(fskAM), false, true, false, false, true, false },
        { "tractor T", bit(fskT), false, true, false, false, true, false },
        { "C", bit(fskC), false, false, true, false, false, true },
        { "CE with an eye test", bit(fskCE), true, true, true, false, false, true },
        { "D", bit(fskD), false, false, true, true, false, true },
        { "D1E", bit(fskD1E), false, false, true, true, false, true },
        { "B and D", bit(fskB) | bit(fskD), false, true, true, true, true, true },
        { "Mofa only", bit(fskMofa), false, false, false, false, false, false },
        { "Mofa with an eye test", bit(fskMofa), true, true, false, false, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDruckLandratsamtsantragData d;
        // The last three arguments, photo, visual aid and held classes, stay fixed here because
        // the next test varies them.
        SetPresets(d, c.klassen, c.sehtest, true, false, false);
        EXPECT_EQ(d.Klassen, c.klassen);
        EXPECT_EQ(d.IsSehtestbescheinigung, c.sehtestbescheinigung);
        // One column covers these three flags because they are expected to switch together: set as
        // soon as a C or D type class is in the mask, clear otherwise.
        EXPECT_EQ(d.IsSehtestzeugnis1, c.sehtestzeugnisse);
        EXPECT_EQ(d.IsSehtestzeugnis2, c.sehtestzeugnisse);
        EXPECT_EQ(d.IsEignungszeugnis, c.sehtestzeugnisse);
        EXPECT_EQ(d.IsBetriebMedGutachten, c.betriebMed);
        EXPECT_EQ(d.IsSofortmassnahmen, c.sofortmassnahmen);
        EXPECT_EQ(d.IsErsteHilfe, c.ersteHilfe);
        // Always preset, whatever the classes.
        EXPECT_TRUE(d.KKGMaengel);
        EXPECT_TRUE(d.IsUnterschrift);
        EXPECT_TRUE(d.IsPass);
        EXPECT_FALSE(d.IsDienstfahrerlaubnis);
    }
}

// With the class fixed to B, this covers the presets that come from the learner and the training.
// Photo and visual aid are passed straight through, while the held classes switch picks the text
// of the application kind: "Erstmalig" without any, the extension text with some.
TEST(AntragDruck, PresetsTakeLearnerAndTraining)
{
    const struct
    {
        const char *name;
        bool lichtbild, sehhilfe, heldClasses;
        QString antragsart;
    } cases[] = {
        { "first licence", false, false, false, u"Erstmalig"_s },
        { "extension", true, true, true, u"Zur Erweiterung einer vorhandenen Fahrerlaubnis"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDruckLandratsamtsantragData d;
        SetPresets(d, bit(fskB), false, c.lichtbild, c.sehhilfe, c.heldClasses);
        EXPECT_EQ(d.Antragsart, c.antragsart);
        EXPECT_EQ(d.IsLichtbild, c.lichtbild);
        EXPECT_EQ(d.Sehhilfe, c.sehhilfe);
    }
}

// AntragsartRegel turns the selected kind into the state of the dependent editors. Only the
// extension opens the held classes, only the foreign licence opens the foreign fields, and -1, no
// selection, leaves everything off.
TEST(AntragDruck, KindOfApplicationEnablesItsEditors)
{
    const struct
    {
        int antragsart;
        bool vklassen, ausland, dienst;
    } cases[] = {
        { -1, false, false, false },
        { AntragErstmalig, false, false, false },
        { AntragErweiterung, true, false, false },
        { AntragWiedererteilung, false, false, false },
        { AntragDienst, false, false, true },
        { AntragAusland, false, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.antragsart);
        const TAntragsartRegel r = AntragsartRegel(c.antragsart);
        EXPECT_EQ(r.VKlassenEnabled, c.vklassen);
        EXPECT_EQ(r.AuslandEnabled, c.ausland);
        // Choosing the foreign kind sets the value as well as enabling its editor, so both share
        // one column.
        EXPECT_EQ(r.Ausland, c.ausland);
        EXPECT_EQ(r.Dienstfahrerlaubnis, c.dienst);
    }
    EXPECT_EQ(Antragsarten().size(), 5);
    // The constants double as indexes into the list of texts, so reordering one without the other
    // would put the wrong wording on the form.
    EXPECT_EQ(Antragsarten()[AntragAusland], u"Aufgrund einer ausländischen Fahrerlaubnis"_s);
}

// The kind of double class issue can be chosen only with at least two classes in the mask. Within
// that, DoppelGesondert opens the first class editor and DoppelBefristet the second. With one
// class a kind left over from an earlier choice has no effect: B with DoppelGesondert keeps all
// three editors disabled.
TEST(AntragDruck, DoubleClassEditorsNeedTwoClasses)
{
    const struct
    {
        const char *name;
        int klassen, art;
        bool artEnabled, klasse1, klasse2;
    } cases[] = {
        { "one class", bit(fskB), DoppelAlle, false, false, false },
        { "one class, separate issue asked", bit(fskB), DoppelGesondert, false, false, false },
        { "no class", 0, -1, false, false, false },
        { "B and BE, all classes", bit(fskB) | bit(fskBE), DoppelAlle, true, false, false },
        { "B and BE, separate issue", bit(fskB) | bit(fskBE), DoppelGesondert, true, true, false },
        { "B and C, temporary certificate", bit(fskB) | bit(fskC), DoppelBefristet, true, false, true },
        { "two classes, no kind", bit(fskA) | bit(fskB), -1, true, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TDoppelklasseRegel r = DoppelklasseRegel(c.klassen, c.art);
        EXPECT_EQ(r.ArtEnabled, c.artEnabled);
        EXPECT_EQ(r.Klasse1Enabled, c.klasse1);
        EXPECT_EQ(r.Klasse2Enabled, c.klasse2);
    }
}

// The argument is the mask of classes already checked, and the answer says whether one more may be
// added. The limit matches the report, which has just the two slots VKlasse1 and VKlasse2.
TEST(AntragDruck, AtMostTwoHeldClassesAreChecked)
{
    EXPECT_TRUE(KannVKlasseAnhaken(0));
    EXPECT_TRUE(KannVKlasseAnhaken(bit(fskB)));
    EXPECT_FALSE(KannVKlasseAnhaken(bit(fskB) | bit(fskAM)));
    EXPECT_FALSE(KannVKlasseAnhaken(bit(fskB) | bit(fskAM) | bit(fskL)));
}

TEST(AntragDruck, ReportDataCarriesClassesHeldClassesAndChoices)
{
    TFahrschueler schueler;
    schueler.SetVorname(u"Zoë"_s);
    schueler.SetNachname(u"O'Neill"_s);
    schueler.SetTelefon1(u"0731 1234"_s);
    // Held out of order: the form prints the lowest ordinals first.
    held(schueler, fskL, u"LRA Neu-Ulm"_s);
    held(schueler, fskB, u"Stadt Ulm"_s);
    held(schueler, fskAM, u"LRA Alb-Donau"_s);

    // VKlassen picks from the classes the learner holds, and FillReportData puts the picks into
    // the two slots by rising ordinal. With L, AM and B checked, AM and B are printed and L is
    // dropped. C is checked in the last row but not held, so it yields no entry and the second
    // slot stays blank.
    const struct
    {
        const char *name;
        int vklassen;
        QString klasse1, behoerde1, klasse2, behoerde2;
    } cases[] = {
        { "none checked", 0, {}, {}, {}, {} },
        { "one", bit(fskB), u"B"_s, u"Stadt Ulm"_s, {}, {} },
        { "two, ascending", bit(fskL) | bit(fskAM), u"AM"_s, u"LRA Alb-Donau"_s, u"L"_s, u"LRA Neu-Ulm"_s },
        { "three: the third is ignored", bit(fskL) | bit(fskAM) | bit(fskB), u"AM"_s, u"LRA Alb-Donau"_s,
            u"B"_s, u"Stadt Ulm"_s },
        { "a class not in the list", bit(fskC) | bit(fskB), u"B"_s, u"Stadt Ulm"_s, {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDruckLandratsamtsantragData d;
        d.VKlassen = c.vklassen;
        // A new report object per case keeps a filled second slot from showing up in a later case
        // that expects it empty.
        TRDOLandratsamtsantrag rdo;
        FillReportData(rdo, d, schueler);
        EXPECT_EQ(rdo.VKlasse1_Klasse(), c.klasse1);
        EXPECT_EQ(rdo.VKlasse1_Behoerde(), c.behoerde1);
        EXPECT_EQ(rdo.VKlasse2_Klasse(), c.klasse2);
        EXPECT_EQ(rdo.VKlasse2_Behoerde(), c.behoerde2);
        EXPECT_TRUE(rdo.VKlasse1_VordruckNr().isEmpty());
    }

    TDruckLandratsamtsantragData d;
    d.VKlassen = bit(fskB);
    d.Klassen = bit(fskA2) | bit(fskA) | bit(fskCE) | bit(fskS) | bit(fskMofa);
    // The print data holds the chosen kind as display text, while the report has one flag per
    // kind. FillReportData therefore has to match the text, and taking it from the list keeps the
    // test in step with the wording.
    d.Antragsart = Antragsarten()[AntragDienst];
    d.DoppelklasseArt = DoppelklasseArten()[DoppelBefristet];
    d.DoppelklasseKlasse2 = u"CE"_s;
    d.KGMaengelText = u"Hörgerät"_s;
    d.IsErsteHilfe = true;
    TRDOLandratsamtsantrag rdo;
    FillReportData(rdo, d, schueler);
    EXPECT_EQ(rdo.Vorname(), u"Zoë"_s);
    EXPECT_EQ(rdo.Telefon(), u"0731 1234"_s);
    // These values trace back to held(): ordinal 5 gives 5 March 2020, "L-5", "S-5" and 5 March
    // 2022.
    EXPECT_EQ(rdo.VKlasse1_Erteilt(), EncodeDate(2020, 3, fskB));
    EXPECT_EQ(rdo.VKlasse1_ListenNr(), u"L-5"_s);
    EXPECT_EQ(rdo.VKlasse1_FuehrerscheinNr(), u"S-5"_s);
    EXPECT_EQ(rdo.VKlasse1_Probezeitende(), EncodeDate(2022, 3, fskB));
    // A2 prints as "A", A as "A direct"; Mofa is not on the form.
    EXPECT_TRUE(rdo.Klasse_A());
    EXPECT_TRUE(rdo.Klasse_A_Direkt());
    EXPECT_TRUE(rdo.Klasse_CE());
    EXPECT_TRUE(rdo.Klasse_S());
    EXPECT_FALSE(rdo.Klasse_A1());
    // B is held but not applied for, so it fills a VKlasse slot and leaves the applied class box
    // empty. In the same way CE does not tick C.
    EXPECT_FALSE(rdo.Klasse_B());
    EXPECT_FALSE(rdo.Klasse_C());
    EXPECT_FALSE(rdo.Klasse_M());
    EXPECT_TRUE(rdo.Antragsart_Dienstfahrerlaubnis());
    EXPECT_FALSE(rdo.Antragsart_Erstmalig());
    EXPECT_TRUE(rdo.DoppelklasseArt_Befristet());
    EXPECT_FALSE(rdo.DoppelklasseArt_Alle());
    EXPECT_EQ(rdo.Doppelklasse_Klasse2(), u"CE"_s);
    EXPECT_EQ(rdo.KGMaengelText(), u"Hörgerät"_s);
    EXPECT_TRUE(rdo.IsErsteHilfe());
    // SetPresets was not called on this data, so the passport flag that it would switch on keeps
    // its initial false.
    EXPECT_FALSE(rdo.IsPass());
}
