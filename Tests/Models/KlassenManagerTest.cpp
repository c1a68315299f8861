/*
 * Checks the driving class rules, the class set functions and the evaluation of one training
 * against tables of fixed expected values. The enumeration, catalogue, set and exam age tests work
 * on rule objects or plain integers. The evaluation tests share a fixture that fixes the current
 * day and runs reset, held classes, applied-for classes, inclusions and reductions in that order.
 * The order matters because inclusions and reductions depend on what is marked as held or applied
 * for, and reductions change the rule objects in place. Class sets travel through all of this as
 * integers with one bit per enumeration ordinal.
 */
#include "Models/u_KlassenManager.h"

#include "Platform/Persistence/ClassRegistry.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds a class set by OR-ing one bit per class, so order and duplicates in the list make no
// difference and an empty list gives 0. For example fskB (ordinal 5) and fskMofa (ordinal 18) give
// 32 + 262144 = 262176.
int klassen(std::initializer_list<TFSKlasse> list)
{
    int set = 0;
    for (TFSKlasse k : list)
        set |= KlasseBit(k);
    return set;
}

// The expected texts contain umlauts as UTF-8 bytes, so they have to be decoded as UTF-8; a
// Latin-1 conversion would turn each umlaut into two characters and the comparisons would fail.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// --- the catalogue ----------------------------------------------------------------------------

TEST(KlassenEnum, OrdinalsAndNamesAreFixed)
{
    // Class sets are stored with one bit per ordinal: neither order nor names may change.
    const char *names[] = { "fskNone", "fskAM", "fskA1", "fskA2", "fskA", "fskB", "fskBE", "fskC1", "fskC1E",
        "fskC", "fskCE", "fskD1", "fskD1E", "fskD", "fskDE", "fskL", "fskT", "fskS", "fskMofa" };
    const QMetaEnum e = QMetaEnum::fromType<TFSKlasse>();
    // Stops the test when a class is added or removed, because the loop and the array of names
    // both rely on exactly 19 entries.
    ASSERT_EQ(e.keyCount(), 19);
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(names[i]);
        // Name and value are checked at the same index, so swapping two enumerators fails even
        // when both names still exist.
        EXPECT_STREQ(e.key(i), names[i]);
        EXPECT_EQ(e.value(i), i);
    }
}

// One expected rule of the catalogue. The rows are filled by position, so a new or moved field
// shifts the meaning of every number after it unless all rows are changed with it.
struct CatalogueRow
{
    const char *name;
    TFSKlasse klasse;
    // Class that must be held first, or fskNone. Prerequisites form chains: CE needs C, and C
    // needs B.
    TFSKlasse vorbesitz;
    // Bit set of the directly included classes only. 32770 is 32768 + 2, bits 15 and 1, so B
    // includes L and AM; 65856 is 65536 + 256 + 64, so CE includes T, C1E and BE. Classes reached
    // through a prerequisite, such as C for CE, are not in this number but are added by the
    // evaluation.
    int einschluss;
    int alter;
    bool theoriepruefung;
    bool praxispruefung;
    // Rows with a prerequisite class have 0 in both "erster" values, since somebody who needs
    // another class first cannot be acquiring a first one.
    int ersterGrund, ersterKlasse, erweitertGrund, erweitertKlasse, theorieVorlauf;
    int grund, ueberland, autobahn, nacht, praxisVorlauf;
};

// In catalogue order, with the stored integers of the inclusions.
const CatalogueRow Catalogue[] = {
    { "Mofa", fskMofa, fskNone, 0, 15, true, false, 540, 0, 0, 0, 3, 90, 0, 0, 0, 1 },
    { "AM", fskAM, fskNone, 0, 16, true, true, 1080, 180, 540, 180, 3, 0, 0, 0, 0, 1 },
    { "A1", fskA1, fskNone, 2, 16, true, true, 1080, 360, 540, 360, 3, 0, 225, 180, 135, 1 },
    { "A2", fskA2, fskNone, 6, 18, true, true, 1080, 360, 540, 360, 3, 0, 225, 180, 135, 1 },
    { "A", fskA, fskNone, 14, 24, true, true, 1080, 360, 540, 360, 3, 0, 225, 180, 135, 1 },
    { "B", fskB, fskNone, 32770, 18, true, true, 1080, 180, 540, 180, 3, 0, 225, 180, 135, 1 },
    { "BE", fskBE, fskB, 0, 18, false, true, 0, 0, 0, 0, 0, 0, 135, 45, 45, 1 },
    { "C1", fskC1, fskB, 0, 18, true, true, 0, 0, 540, 540, 3, 0, 135, 45, 45, 1 },
    { "C1E", fskC1E, fskC1, 64, 18, false, true, 0, 0, 0, 0, 0, 0, 135, 45, 45, 1 },
    { "C", fskC, fskB, 128, 21, true, true, 0, 0, 540, 900, 3, 0, 225, 90, 135, 1 },
    { "CE", fskCE, fskC, 65856, 21, true, true, 0, 0, 540, 360, 3, 0, 225, 90, 135, 1 },
    { "D1", fskD1, fskB, 0, 21, true, true, 0, 0, 540, 900, 3, 1845, 855, 540, 315, 1 },
    { "D1E", fskD1E, fskD1, 64, 21, true, true, 0, 0, 0, 0, 0, 180, 135, 45, 45, 1 },
    { "D", fskD, fskB, 2048, 24, true, true, 0, 0, 540, 1620, 3, 2025, 990, 630, 360, 1 },
    { "DE", fskDE, fskD, 4160, 24, false, true, 0, 0, 0, 0, 3, 180, 135, 45, 45, 1 },
    { "L", fskL, fskNone, 0, 16, true, false, 1080, 180, 540, 180, 3, 0, 0, 0, 0, 0 },
    { "T", fskT, fskNone, 32770, 16, true, true, 1080, 540, 540, 540, 3, 0, 0, 0, 0, 1 },
};

// An unknown property name yields an invalid QVariant, and toInt() would turn that into 0. Many
// expected values are 0, so without the validity check a misspelled or removed property would pass
// unnoticed.
int intProperty(const QObject *o, const char *name)
{
    const QVariant v = o->property(name);
    EXPECT_TRUE(v.isValid()) << name;
    return v.toInt();
}

// Same guard as in intProperty: an invalid QVariant converts to false, which is a legitimate
// expected value here.
bool boolProperty(const QObject *o, const char *name)
{
    const QVariant v = o->property(name);
    EXPECT_TRUE(v.isValid()) << name;
    return v.toBool();
}

TEST(KlassenCatalogue, HoldsEveryRuleWithItsValuesInCatalogueOrder)
{
    TKlassenManager m;
    const TKlasseList *list = m.Klassen();
    // Has to be fatal: the loop runs to the list's count and uses the same index for the expected
    // rows, so a longer list would read past the end of the array.
    ASSERT_EQ(list->Count(), static_cast<int>(std::size(Catalogue)));
    for (int i = 0; i < list->Count(); ++i) {
        const CatalogueRow &row = Catalogue[i];
        SCOPED_TRACE(row.name);
        const TKlasse *k = list->GetKlasse(i);
        ASSERT_NE(k, nullptr);
        // Each rule must point back to its list, because that is how it reaches the other classes
        // when its requirements are reduced.
        EXPECT_EQ(k->GetKlasseList(), list);
        // Read by published name: list columns and report fields do the same.
        EXPECT_EQ(k->property("Name").toString(), QLatin1StringView(row.name));
        EXPECT_EQ(intProperty(k, "KlasseTyp"), row.klasse);
        EXPECT_EQ(intProperty(k, "Vorbesitz"), row.vorbesitz);
        EXPECT_EQ(k->EinschlussKlassen(), row.einschluss);
        EXPECT_EQ(intProperty(k, "Mindestalter"), row.alter);
        EXPECT_EQ(boolProperty(k, "Theoriepruefung"), row.theoriepruefung);
        EXPECT_EQ(boolProperty(k, "Praxispruefung"), row.praxispruefung);
        EXPECT_EQ(intProperty(k, "TheorieErsterGrund"), row.ersterGrund);
        EXPECT_EQ(intProperty(k, "TheorieErsterKlasse"), row.ersterKlasse);
        EXPECT_EQ(intProperty(k, "TheorieErweitertGrund"), row.erweitertGrund);
        EXPECT_EQ(intProperty(k, "TheorieErweitertKlasse"), row.erweitertKlasse);
        EXPECT_EQ(intProperty(k, "TheoriePruefungsvorlauf"), row.theorieVorlauf);
        EXPECT_EQ(intProperty(k, "PraxisGrundausbildung"), row.grund);
        EXPECT_EQ(intProperty(k, "PraxisUeberlandfahrt"), row.ueberland);
        EXPECT_EQ(intProperty(k, "PraxisAutobahnfahrt"), row.autobahn);
        EXPECT_EQ(intProperty(k, "PraxisNachtfahrt"), row.nacht);
        EXPECT_EQ(intProperty(k, "PraxisPruefungsvorlauf"), row.praxisVorlauf);
        // From here on the state of a fresh rule is checked: active, neither applied for nor held,
        // and 0.0 as the date for "not held".
        EXPECT_TRUE(k->Aktiv());
        EXPECT_FALSE(k->Beantragt());
        EXPECT_FALSE(k->Vorhanden());
        EXPECT_EQ(k->VorhandenSeit(), 0.0);
        // Lookup by class must return the very same object as access by index, otherwise flags set
        // through one would not be seen through the other.
        EXPECT_EQ(m.Klassen()->FindKlasse(row.klasse), k);
    }
}

// The position of each property is part of the contract, not just its name. The test therefore
// fails when a property is inserted in the middle, even if nothing else changes.
TEST(KlassenCatalogue, PublishesPropertiesInDeclaredOrder)
{
    const char *expected[] = { "Aktiv", "Name", "KlasseTyp", "Vorbesitz", "Mindestalter", "Theoriepruefung",
        "TheorieErsterGrund", "TheorieErsterKlasse", "TheorieErweitertGrund", "TheorieErweitertKlasse",
        "TheoriePruefungsvorlauf", "Praxispruefung", "PraxisGrundausbildung", "PraxisUeberlandfahrt",
        "PraxisAutobahnfahrt", "PraxisNachtfahrt", "PraxisPruefungsvorlauf", "Beantragt", "Vorhanden",
        "VorhandenSeit", "Bemerkung" };
    // Only these five may be set through the property system. The requirement values stay
    // read-only there and change through reductions and reset instead.
    const char *writable[] = { "Aktiv", "Beantragt", "Vorhanden", "VorhandenSeit", "Bemerkung" };
    const QMetaObject &mo = TKlasse::staticMetaObject;
    // propertyOffset() skips what the base classes declare, so only the properties of TKlasse
    // itself are counted and compared.
    ASSERT_EQ(mo.propertyCount() - mo.propertyOffset(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        SCOPED_TRACE(expected[i]);
        const QMetaProperty p = mo.property(mo.propertyOffset() + i);
        EXPECT_STREQ(p.name(), expected[i]);
        const bool shouldWrite = std::any_of(std::begin(writable), std::end(writable),
            [&](const char *w) { return qstrcmp(w, expected[i]) == 0; });
        EXPECT_EQ(p.isWritable(), shouldWrite);
    }

    // The class values are published as the enumeration, readable by element name.
    const QMetaProperty typ = mo.property(mo.indexOfProperty("KlasseTyp"));
    // Without a registered enumeration the enumerator below would be invalid, so the test stops
    // here.
    ASSERT_TRUE(typ.isEnumType());
    TKlasseCE ce;
    EXPECT_STREQ(typ.enumerator().valueToKey(typ.read(&ce).toInt()), "fskCE");
    // CE shows that the prerequisite is also published as a typed enumeration value and not merely
    // as an integer.
    EXPECT_EQ(ce.property("Vorbesitz").value<TFSKlasse>(), fskC);
}

TEST(KlassenCatalogue, DescribesTheVehiclesOfEachClass)
{
    const struct
    {
        TFSKlasse klasse;
        const char *bemerkung;
    } cases[] = {
        { fskMofa, "Max. 25 km/h, einsitzig, Elektro- oder Verbrennungsmotor bis 50 ccm Hubraum" },
        { fskAM, "Kleinkrafträder, Fahrräder mit Hilfsmotor, Lastendreiräder bis 150 kg Leermasse" },
        { fskA1, "Leichtkrafträder" },
        { fskA2, "Krafträder, auch mit Beiwagen" },
        { fskA, "Krafträder, auch mit Beiwagen" },
        { fskB, "Kraftfahrzeuge - außer Krafträder - bis 3500 kg zul. Gesamtmasse" },
        { fskBE, "Kombinationen aus Zugfahrzeug der Klasse B und einem Anhänger" },
        { fskC1,
            "Kraftfahrzeuge - außer Krafträder - mit mehr als 3500 kg aber weniger als 7500 kg zul. "
            "Gesamtmasse" },
        { fskC1E, "Kombination aus Zugfahrzeug der Klasse C1 und Anhänger über 750 kg zul. Gesamtmasse" },
        { fskC, "Kraftfahrzeuge - außer Krafträder - mit mehr als 3500 kg zul. Gesamtmasse" },
        { fskCE, "Lastzüge mit Sattelkraftfahrzeugen" },
        { fskD1, "Kraftfahrzeuge - außer Krafträder - zur Personenbeförderung" },
        { fskD1E,
            "Kombinationen aus einem Zugfahrzeug der Klasse D1 und einem Anhänger über 750 kg zul. "
            "Gesamtmasse" },
        { fskD, "Kraftfahrzeuge - außer Krafträder - zur Personenbeförderung" },
        { fskDE,
            "Kombinationen aus einem Zugfahrzeug der Klasse D und einem Anhänger über 750 kg zul. "
            "Gesamtmasse" },
        { fskL,
            "Zugmaschinen für land- oder forstwirtschaftliche sowie gartenbauliche Zwecke, selbstfahrende "
            "Arbeitsmachinen, Stapler" },
        { fskT, "Zugmaschinen für land- oder forstwirtschaftliche Zwecke" },
    };
    TKlassenManager m;
    for (const auto &c : cases) {
        SCOPED_TRACE(m.GetKlasseName(c.klasse).toStdString());
        const TKlasse *k = m.Klassen()->FindKlasse(c.klasse);
        // Fatal, because the pointer is dereferenced on the next line and a class outside the
        // catalogue is reported as nullptr.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Bemerkung(), text(c.bemerkung));
    }
    // S cannot be part of the table above, since it has no catalogue entry to look up; its text is
    // read from an object created directly.
    EXPECT_EQ(
        TKlasseS().Bemerkung(), text("Dreirädrige Kleinkrafträder und vierrädrige Leichtkraftfahrzeuge"));
}

// S keeps its ordinal and its rule class, but the manager does not offer it. Lookup gives nullptr
// and the name is empty, exactly as for fskNone, so callers have to expect both results for a
// valid enumeration value.
TEST(KlassenCatalogue, ClassSHasANameButNoRequirementsAndStaysOutOfTheList)
{
    TKlasseS s;
    EXPECT_EQ(s.Name(), u"S"_s);
    EXPECT_EQ(s.KlasseTyp(), fskS);
    EXPECT_EQ(s.Vorbesitz(), fskNone);
    EXPECT_EQ(s.EinschlussKlassen(), 0);
    EXPECT_EQ(s.Mindestalter(), 0);
    const TKlasse::TAnforderungen &a = s.Anforderungen();
    for (int value : { a.TheorieErsterGrund, a.TheorieErsterKlasse, a.TheorieErweitertGrund,
             a.TheorieErweitertKlasse, a.TheoriePruefungsvorlauf, a.PraxisGrundausbildung,
             a.PraxisUeberlandfahrt, a.PraxisAutobahnfahrt, a.PraxisNachtfahrt, a.PraxisPruefungsvorlauf })
        EXPECT_EQ(value, 0);
    EXPECT_TRUE(s.Aktiv());

    TKlassenManager m;
    EXPECT_EQ(m.Klassen()->FindKlasse(fskS), nullptr);
    EXPECT_EQ(m.Klassen()->FindKlasse(fskNone), nullptr);
    EXPECT_EQ(m.GetKlasseName(fskS), QString());
    EXPECT_EQ(m.GetKlasseName(fskNone), QString());
}

TEST(KlassenCatalogue, NamesClassesByValue)
{
    TKlassenManager m;
    for (const CatalogueRow &row : Catalogue) {
        SCOPED_TRACE(row.name);
        // Starts with a non-empty text to prove that the output parameter is replaced rather than
        // appended to, and further down that it is cleared for a class without a name.
        QString name = u"vorher"_s;
        m.GetKlasseName(row.klasse, name);
        EXPECT_EQ(name, QLatin1StringView(row.name));
    }
    QString name = u"vorher"_s;
    m.GetKlasseName(fskS, name);
    EXPECT_TRUE(name.isEmpty());
}

// The other tests create their own manager, because flags and reduced values live in the rule
// objects and the global instance would carry them from one test into the next.
TEST(KlassenCatalogue, GlobalCatalogueIsOneInstance)
{
    TKlassenManager &first = KlassenManager();
    EXPECT_EQ(&first, &KlassenManager());
    EXPECT_EQ(first.Klassen()->Count(), 17);
}

TEST(KlassenCatalogue, RuleClassesAreRegisteredByName)
{
    RegisterKlassenClasses();
    const char *names[] = { "TKlasse", "TKlasseMofa", "TKlasseAM", "TKlasseA1", "TKlasseA2", "TKlasseA",
        "TKlasseB", "TKlasseBE", "TKlasseC1", "TKlasseC1E", "TKlasseC", "TKlasseCE", "TKlasseD1",
        "TKlasseD1E", "TKlasseD", "TKlasseDE", "TKlasseL", "TKlasseT", "TKlasseS" };
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // The created object belongs to the caller, hence the unique_ptr.
        std::unique_ptr<TPerObjAbs> obj(CreatePerObj(QLatin1StringView(name)));
        ASSERT_NE(qobject_cast<TKlasse *>(obj.get()), nullptr);
        // The cast above would also accept a different subclass registered under this name, so the
        // exact class name is compared as well.
        EXPECT_STREQ(obj->metaObject()->className(), name);
    }
    std::unique_ptr<TPerObjAbs> a(CreatePerObj(u"TKlasseA"_s));
    // TKlasseA derives from TKlasseA2 and takes over its description, but has its own name and
    // minimum age. Changes to A2 can therefore reach A too.
    auto *asA2 = qobject_cast<TKlasseA2 *>(a.get());
    ASSERT_NE(asA2, nullptr);
    EXPECT_EQ(asA2->Name(), u"A"_s);
    EXPECT_EQ(asA2->Mindestalter(), 24);
    EXPECT_EQ(asA2->Bemerkung(), TKlasseA2().Bemerkung());
    std::unique_ptr<TPerObjAbs> plain(CreatePerObj(u"TKlasse"_s));
    // The cast needs no check of its own: the loop above has already proved that this name creates
    // a TKlasse.
    EXPECT_EQ(static_cast<TKlasse *>(plain.get())->KlasseTyp(), fskNone);
}

// --- class sets ------------------------------------------------------------------------------

TEST(KlassenSets, CountAndOverlapLookAtOrdinalsZeroToEighteen)
{
    const struct
    {
        const char *name;
        int a, b;
        int count;
        bool overlap;
    } cases[] = {
        { "both empty", 0, 0, 0, false },
        { "A empty", 0, -1, 0, false },
        { "B empty", klassen({ fskB }), 0, 0, false },
        { "one shared", klassen({ fskB, fskMofa }), klassen({ fskB }), 1, true },
        { "none shared", klassen({ fskA, fskAM }), klassen({ fskC, fskCE }), 0, false },
        { "three shared", klassen({ fskB, fskBE, fskC1, fskD }), klassen({ fskB, fskC1, fskD, fskT }), 3,
            true },
        { "Mofa is bit 18", klassen({ fskMofa }), klassen({ fskMofa }), 1, true },
        { "bit 0 counts", 1, 1, 1, true },
        { "bits above 18 ignored", (1 << 19) | (1 << 25), (1 << 19) | (1 << 25), 0, false },
        { "all bits, sign bit included", -1, -1, 19, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountCommonKlassen(c.a, c.b), c.count);
        EXPECT_EQ(CountSharedKlassen(c.a, c.b), c.count);
        EXPECT_EQ(KlassenOverlap(c.a, c.b), c.overlap);
        // Overlap must not depend on the order of the arguments.
        EXPECT_EQ(KlassenOverlap(c.b, c.a), c.overlap);
    }
}

TEST(KlassenSets, MembershipTestsTheOneBit)
{
    EXPECT_TRUE(KlasseInKlassen(fskB, klassen({ fskB })));
    EXPECT_FALSE(KlasseInKlassen(fskB, klassen({ fskBE, fskA })));
    EXPECT_FALSE(KlasseInKlassen(fskB, 0));
    EXPECT_TRUE(KlasseInKlassen(fskMofa, 1 << 18));
    EXPECT_TRUE(KlasseInKlassen(fskNone, 1));
    // Every bit except that of S is set, so a test for "any bit" instead of the one bit would fail
    // here.
    EXPECT_FALSE(KlasseInKlassen(fskS, -1 & ~KlasseBit(fskS)));
    // An ordinal of 40 lies outside a 32-bit set. Shifting by it would be undefined in C++, so
    // such a value must be answered with false even when all bits are set.
    EXPECT_FALSE(KlasseInKlassen(static_cast<TFSKlasse>(40), -1));
}

TEST(KlassenSets, ArrayListsTheSetAscending)
{
    const struct
    {
        const char *name;
        int set;
        TKlasseArray expected;
    } cases[] = {
        { "empty", 0, {} },
        { "unordered input", klassen({ fskMofa, fskB, fskAM }), { fskAM, fskB, fskMofa } },
        { "bits above 18 dropped", klassen({ fskT }) | (1 << 22), { fskT } },
        { "all", -1,
            { fskNone, fskAM, fskA1, fskA2, fskA, fskB, fskBE, fskC1, fskC1E, fskC, fskCE, fskD1, fskD1E,
                fskD, fskDE, fskL, fskT, fskS, fskMofa } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that old entries are dropped, which matters most for the empty
        // set, where nothing new is written.
        TKlasseArray arr { fskCE, fskCE };
        KlassenToArray(c.set, arr);
        EXPECT_EQ(arr, c.expected);
    }
}

// The order comes from the catalogue and not from the bits: Mofa has the highest ordinal but is
// named first, so B and Mofa give "Mofa, B". Bits without a catalogue entry, such as 0 and S,
// leave neither a name nor a stray separator.
TEST(KlassenSets, TextNamesCatalogueClassesInCatalogueOrder)
{
    const struct
    {
        const char *name;
        int set;
        const char *expected;
    } cases[] = {
        { "empty", 0, "" },
        { "Mofa comes first", klassen({ fskB, fskMofa }), "Mofa, B" },
        { "S is not in the catalogue", klassen({ fskS, fskB }), "B" },
        { "S alone", klassen({ fskS }), "" },
        { "bit 0 has no name", 1, "" },
        { "all", -1, "Mofa, AM, A1, A2, A, B, BE, C1, C1E, C, CE, D1, D1E, D, DE, L, T" },
    };
    TKlassenManager m;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString t = u"vorher"_s;
        m.KlassenAsText(c.set, t);
        // Both forms, output parameter and return value, must give the same text.
        EXPECT_EQ(t, text(c.expected));
        EXPECT_EQ(m.GetKlassenText(c.set), text(c.expected));
    }
}

TEST(KlassenSets, AppliedForClassesRoundTrip)
{
    TKlassenManager m;
    // The set is stored as flags on the catalogue rules, so S and bit 25 have nowhere to go and
    // are missing when it is read back.
    m.SetBeantragteKlassen(klassen({ fskB, fskBE, fskS }) | (1 << 25));
    EXPECT_EQ(m.GetBeantragteKlassen(), klassen({ fskB, fskBE }));
    EXPECT_TRUE(m.Klassen()->FindKlasse(fskBE)->Beantragt());
    EXPECT_FALSE(m.Klassen()->FindKlasse(fskC)->Beantragt());
    // Setting replaces the whole selection: B and BE from the first call must be cleared, not
    // joined with C.
    m.SetBeantragteKlassen(klassen({ fskC }));
    EXPECT_EQ(m.GetBeantragteKlassen(), klassen({ fskC }));
    m.SetBeantragteKlassen(0);
    EXPECT_EQ(m.GetBeantragteKlassen(), 0);
}

// --- evaluation of one training ----------------------------------------------------------------

struct Held
{
    // Must be a catalogue class, because evaluate() uses the looked-up rule without a check.
    TFSKlasse klasse;
    TDateTime seit;
};

// A fixed "today", so that "held for more than two years" is reproducible.
const TDateTime Heute = EncodeDate(2024, 6, 15);
// The latest day that counts as held for more than two years, one day before the limit.
const TDateTime MehrAlsZweiJahre = EncodeDate(2022, 6, 14);
// Exactly on the limit and therefore not "more than two years"; the reduction cases use it to tell
// a strict comparison from one that includes the limit.
const TDateTime GenauZweiJahre = EncodeDate(2022, 6, 15);
const TDateTime EinJahr = EncodeDate(2023, 6, 15);

class KlassenEvaluation : public ::testing::Test
{
protected:
    void SetUp() override { fixToday(Heute); }
    // The clock is set through a free function and outlives the fixture object, so it is given up
    // here; otherwise later tests would run on the fixed day.
    void TearDown() override { SetClock({}); }

    // With the time included, two years before 15 June 2024 23:59 would be 15 June 2022 23:59, and
    // a class held since 15 June 2022 at midnight would wrongly count as held for longer.
    static void fixToday(TDateTime day)
    {
        // Late in the day: the comparison must go by the date alone.
        SetClock([day] { return day + EncodeTime(23, 59); });
    }

    // The calling order of every evaluation of one training.
    void evaluate(const std::vector<Held> &held, int applied)
    {
        // The table tests call this repeatedly on one manager. Without the reset, flags and
        // already lowered requirements of the previous case would leak into the next.
        m.ResetKlassen();
        for (const Held &h : held) {
            TKlasse *k = m.Klassen()->FindKlasse(h.klasse);
            k->SetVorhanden(true);
            k->SetVorhandenSeit(h.seit);
        }
        // Held and applied-for classes must both be complete before anything is calculated, since
        // a rule's reductions depend on other classes of the list: C gets lower values when CE is
        // applied for as well.
        m.SetBeantragteKlassen(applied);
        m.CalcIncludedKlassen();
        for (int i = 0; i < m.Klassen()->Count(); ++i)
            if (m.Klassen()->GetKlasse(i)->Beantragt())
                m.ApplyReductions(m.Klassen()->GetKlasse(i));
    }

    // Only for classes in the catalogue; the lookup result is dereferenced unchecked, so S or
    // fskNone must not be passed.
    const TKlasse &rule(TFSKlasse klasse) const { return *m.Klassen()->FindKlasse(klasse); }

    TKlassenManager m;
};

// A class brings in its direct inclusions and those of its prerequisites, but not itself. Trailer
// classes also follow from combinations: with D1 held and CE applied for, D1E is added. That step
// is not expanded further: CE and D give DE, yet not D1E, although DE on its own includes it.
TEST_F(KlassenEvaluation, IncludedClassesFollowPrerequisitesAndDependentClasses)
{
    // CE includes BE, C1E and T; its prerequisite C includes C1; the prerequisite of C is B, which
    // includes AM and L. CE itself is missing because it is the held class.
    const int ceHeld = klassen({ fskBE, fskC1E, fskT, fskC, fskC1, fskB, fskAM, fskL });
    const struct
    {
        const char *name;
        std::vector<Held> held;
        int applied;
        int expected;
    } cases[] = {
        { "nothing held or applied for", {}, 0, 0 },
        { "own class is not included", {}, klassen({ fskB }), klassen({ fskAM, fskL }) },
        { "CE held", { { fskCE, MehrAlsZweiJahre } }, 0, ceHeld },
        { "CE applied for, D1 held", { { fskD1, EinJahr } }, klassen({ fskCE }),
            ceHeld | klassen({ fskD1E }) },
        { "CE and D applied for", {}, klassen({ fskCE, fskD }), ceHeld | klassen({ fskDE, fskD1 }) },
        { "C1E applied for, D1 held", { { fskD1, EinJahr } }, klassen({ fskC1E }),
            klassen({ fskBE, fskC1, fskD1E, fskB, fskAM, fskL }) },
        { "D1E and C1 applied for", {}, klassen({ fskD1E, fskC1 }),
            klassen({ fskBE, fskD1, fskC1E, fskB, fskAM, fskL }) },
        { "DE applied for, C1 held", { { fskC1, EinJahr } }, klassen({ fskDE }),
            klassen({ fskBE, fskD1E, fskD, fskC1E, fskD1, fskB, fskAM, fskL }) },
        { "A held", { { fskA, EinJahr } }, 0, klassen({ fskAM, fskA1, fskA2 }) },
        { "Mofa applied for", {}, klassen({ fskMofa }), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        evaluate(c.held, c.applied);
        // The text comparison makes a failure readable by class name. The integer comparison after
        // it is still needed, because the text leaves out bits without a catalogue entry.
        EXPECT_EQ(m.GetKlassenText(m.EingeschlosseneKlassen()), m.GetKlassenText(c.expected));
        EXPECT_EQ(m.EingeschlosseneKlassen(), c.expected);
    }
}

// The values that reductions can change, in the order used by the table below: four practical
// values, two theory values and whether a theory exam is required.
struct Requirements
{
    int grund, ueberland, autobahn, nacht;
    int erweitertGrund, erweitertKlasse;
    bool theoriepruefung;
};

void expectRequirements(const TKlasse &k, const Requirements &r)
{
    EXPECT_EQ(k.PraxisGrundausbildung(), r.grund);
    EXPECT_EQ(k.PraxisUeberlandfahrt(), r.ueberland);
    EXPECT_EQ(k.PraxisAutobahnfahrt(), r.autobahn);
    EXPECT_EQ(k.PraxisNachtfahrt(), r.nacht);
    EXPECT_EQ(k.TheorieErweitertGrund(), r.erweitertGrund);
    EXPECT_EQ(k.TheorieErweitertKlasse(), r.erweitertKlasse);
    EXPECT_EQ(k.Theoriepruefung(), r.theoriepruefung);
}

// What is lowered depends on which classes are held, for how long, and what else is applied for.
// A2 drops to nothing when A1 has been held for more than two years, but only to 135, 90 and 45 on
// the exact limit. Effects can combine: for C, held C1 lowers the practical values to 135, 45 and
// 45 while held D lowers the theory to 180. They can also exclude each other: for D, held C
// decides and an additionally held D1 changes nothing.
TEST_F(KlassenEvaluation, ReductionsLowerTheRequirementsOfAnAppliedForClass)
{
    // C1 and C1E applied for together shift values between the two rules: the night value of C1
    // goes from 45 to 0 and that of C1E from 45 to 90, so the sum of 90 stays the same.
    const struct
    {
        const char *name;
        TFSKlasse klasse;
        int applied; // besides the class itself
        std::vector<Held> held;
        Requirements expected;
    } cases[] = {
        { "A2 alone", fskA2, 0, {}, { 0, 225, 180, 135, 540, 360, true } },
        { "A2, A1 held more than two years", fskA2, 0, { { fskA1, MehrAlsZweiJahre } },
            { 0, 0, 0, 0, 0, 0, false } },
        { "A2, A1 held exactly two years", fskA2, 0, { { fskA1, GenauZweiJahre } },
            { 0, 135, 90, 45, 540, 360, true } },
        { "A2, A1 held one year", fskA2, 0, { { fskA1, EinJahr } }, { 0, 135, 90, 45, 540, 360, true } },
        { "A, A2 held more than two years", fskA, 0, { { fskA2, MehrAlsZweiJahre } },
            { 0, 0, 0, 0, 0, 0, false } },
        { "A, A2 held one year", fskA, 0, { { fskA2, EinJahr } }, { 0, 135, 90, 45, 540, 360, true } },
        { "A, only A1 held long", fskA, 0, { { fskA1, MehrAlsZweiJahre } },
            { 0, 135, 90, 45, 540, 360, true } },
        { "A, A1 held and A2 held long", fskA, 0,
            { { fskA1, MehrAlsZweiJahre }, { fskA2, MehrAlsZweiJahre } }, { 0, 0, 0, 0, 0, 0, false } },
        { "C1, D held", fskC1, 0, { { fskD, EinJahr } }, { 0, 135, 45, 45, 540, 180, true } },
        { "C1, D1 held", fskC1, 0, { { fskD1, EinJahr } }, { 0, 135, 45, 45, 540, 180, true } },
        { "C1 with C1E applied for", fskC1, klassen({ fskC1E }), {}, { 0, 45, 45, 0, 540, 540, true } },
        { "C1E with C1 applied for", fskC1E, klassen({ fskC1 }), {}, { 0, 135, 45, 90, 0, 0, false } },
        { "C1E, C1 held", fskC1E, 0, { { fskC1, EinJahr } }, { 0, 135, 45, 45, 0, 0, false } },
        { "C alone", fskC, 0, {}, { 0, 225, 90, 135, 540, 900, true } },
        { "C, D held", fskC, 0, { { fskD, EinJahr } }, { 0, 225, 90, 135, 540, 180, true } },
        { "C, C1 held", fskC, 0, { { fskC1, EinJahr } }, { 0, 135, 45, 45, 540, 360, true } },
        { "C, D1 held", fskC, 0, { { fskD1, EinJahr } }, { 0, 225, 90, 135, 540, 360, true } },
        { "C, D and C1 held", fskC, 0, { { fskD, EinJahr }, { fskC1, EinJahr } },
            { 0, 135, 45, 45, 540, 180, true } },
        { "C, CE applied for", fskC, klassen({ fskCE }), {}, { 0, 135, 45, 0, 540, 900, true } },
        { "C, C1 held and CE applied for", fskC, klassen({ fskCE }), { { fskC1, EinJahr } },
            { 0, 135, 45, 0, 540, 360, true } },
        { "D1 alone", fskD1, 0, {}, { 1845, 855, 540, 315, 540, 900, true } },
        { "D1, C held long", fskD1, 0, { { fskC, MehrAlsZweiJahre } }, { 270, 180, 90, 90, 540, 360, true } },
        { "D1, C held exactly two years", fskD1, 0, { { fskC, GenauZweiJahre } },
            { 360, 360, 180, 180, 540, 360, true } },
        { "D1, C1 held long", fskD1, 0, { { fskC1, MehrAlsZweiJahre } },
            { 720, 360, 180, 180, 540, 360, true } },
        { "D1, B held three years and C1 one year", fskD1, 0,
            { { fskB, EncodeDate(2021, 6, 15) }, { fskC1, EinJahr } },
            { 720, 360, 180, 180, 540, 360, true } },
        { "D1, B held one year", fskD1, 0, { { fskB, EinJahr } }, { 1845, 855, 540, 315, 540, 900, true } },
        { "D1, C and C1 held long", fskD1, 0, { { fskC, MehrAlsZweiJahre }, { fskC1, MehrAlsZweiJahre } },
            { 270, 180, 90, 90, 540, 360, true } },
        { "D alone", fskD, 0, {}, { 2025, 990, 630, 360, 540, 1620, true } },
        { "D, C held long", fskD, 0, { { fskC, MehrAlsZweiJahre } }, { 315, 360, 180, 135, 540, 720, true } },
        { "D, C held one year", fskD, 0, { { fskC, EinJahr } }, { 630, 720, 360, 270, 540, 720, true } },
        { "D, C held one year and D1 held", fskD, 0, { { fskC, EinJahr }, { fskD1, MehrAlsZweiJahre } },
            { 630, 720, 360, 270, 540, 720, true } },
        { "D, D1 held", fskD, 0, { { fskD1, EinJahr } }, { 900, 225, 225, 225, 540, 720, true } },
        { "D, C1 held long", fskD, 0, { { fskC1, MehrAlsZweiJahre } },
            { 1485, 540, 360, 225, 540, 1080, true } },
        { "D, C1 held one year", fskD, 0, { { fskC1, EinJahr } }, { 2025, 990, 630, 360, 540, 1080, true } },
        { "D, B held long", fskD, 0, { { fskB, MehrAlsZweiJahre } },
            { 1485, 540, 360, 225, 540, 1620, true } },
        { "B is never reduced", fskB, 0,
            { { fskA, MehrAlsZweiJahre }, { fskC, MehrAlsZweiJahre }, { fskT, MehrAlsZweiJahre } },
            { 0, 225, 180, 135, 540, 180, true } },
        { "DE keeps its values", fskDE, 0, { { fskC1, MehrAlsZweiJahre } },
            { 180, 135, 45, 45, 0, 0, false } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The class under test is added to the set because evaluate() applies reductions just to
        // applied-for classes; without it the defaults would be compared.
        evaluate(c.held, c.applied | KlasseBit(c.klasse));
        expectRequirements(rule(c.klasse), c.expected);
    }
}

TEST_F(KlassenEvaluation, TwoYearsAreCalendarYearsAlsoFromALeapDay)
{
    // Two years before 29 February 2024 is 28 February 2022.
    fixToday(EncodeDate(2024, 2, 29));
    // Exactly on the limit after clamping, so only the smaller reduction applies.
    evaluate({ { fskA1, EncodeDate(2022, 2, 28) } }, klassen({ fskA2 }));
    expectRequirements(rule(fskA2), { 0, 135, 90, 45, 540, 360, true });
    // One day earlier is enough for more than two years, and all requirements are dropped.
    evaluate({ { fskA1, EncodeDate(2022, 2, 27) } }, klassen({ fskA2 }));
    expectRequirements(rule(fskA2), { 0, 0, 0, 0, 0, 0, false });
}

TEST_F(KlassenEvaluation, ResetRestoresEveryDefaultAfterAnEvaluation)
{
    evaluate({ { fskA1, MehrAlsZweiJahre }, { fskC, MehrAlsZweiJahre } }, klassen({ fskA2, fskD1 }));
    // Makes sure that the evaluation really changed something. A1 held for long removes the theory
    // exam of A2; if it did not, the checks after the reset would prove nothing.
    ASSERT_FALSE(rule(fskA2).Theoriepruefung());

    m.ResetKlassen();
    for (const CatalogueRow &row : Catalogue) {
        SCOPED_TRACE(row.name);
        // All rules are checked, not just A2 and D1, because the reset must also clear the held
        // flags of A1 and C.
        const TKlasse &k = rule(row.klasse);
        EXPECT_FALSE(k.Beantragt());
        EXPECT_FALSE(k.Vorhanden());
        EXPECT_EQ(k.VorhandenSeit(), 0.0);
        EXPECT_EQ(k.Theoriepruefung(), row.theoriepruefung);
        EXPECT_EQ(k.TheorieErweitertGrund(), row.erweitertGrund);
        EXPECT_EQ(k.TheorieErweitertKlasse(), row.erweitertKlasse);
        EXPECT_EQ(k.PraxisGrundausbildung(), row.grund);
        EXPECT_EQ(k.PraxisUeberlandfahrt(), row.ueberland);
        EXPECT_EQ(k.PraxisAutobahnfahrt(), row.autobahn);
        EXPECT_EQ(k.PraxisNachtfahrt(), row.nacht);
    }
}

TEST_F(KlassenEvaluation, RulesOutsideTheCatalogueAndNilAreLeftAlone)
{
    TKlasseA2 frei;
    m.ApplyReductions(&frei); // no list: no other classes to look at
    // The values stay at the defaults of A2, as for a training in which no other class is held.
    expectRequirements(frei, { 0, 225, 180, 135, 540, 360, true });
    // Passes when the call simply returns; there is nothing to compare.
    m.ApplyReductions(nullptr);
}

// --- exam ages -------------------------------------------------------------------------------

TEST(KlassenPruefungsalter, MinimumAgeLessLeadTimeInCalendarMonths)
{
    const struct
    {
        const char *name;
        TFSKlasse klasse;
        // Selects the practical or the theory check, which differ in their lead time: for B one
        // month against three.
        bool praxis;
        TDateTime geburt;
        TDateTime pruefung;
        bool allowed;
    } cases[] = {
        { "B practical, born on a leap day, day before", fskB, true, EncodeDate(2000, 2, 29),
            EncodeDate(2018, 1, 27), false },
        { "B practical, born on a leap day, first day", fskB, true, EncodeDate(2000, 2, 29),
            EncodeDate(2018, 1, 28), true },
        { "B practical, first day with a time", fskB, true, EncodeDate(2000, 2, 29),
            EncodeDateTime(2018, 1, 28, 8, 0), true },
        { "B theory, born on a leap day, day before", fskB, false, EncodeDate(2000, 2, 29),
            EncodeDate(2017, 11, 27), false },
        { "B theory, born on a leap day, first day", fskB, false, EncodeDate(2000, 2, 29),
            EncodeDate(2017, 11, 28), true },
        { "month end clamps to February", fskB, true, EncodeDate(2000, 3, 31), EncodeDate(2018, 2, 27),
            false },
        { "month end clamps to February, first day", fskB, true, EncodeDate(2000, 3, 31),
            EncodeDate(2018, 2, 28), true },
        { "clamps to a leap day", fskB, false, EncodeDate(2002, 5, 31), EncodeDate(2020, 2, 28), false },
        { "clamps to a leap day, first day", fskB, false, EncodeDate(2002, 5, 31), EncodeDate(2020, 2, 29),
            true },
        { "lead crosses the year", fskA, true, EncodeDate(2000, 1, 15), EncodeDate(2023, 12, 14), false },
        { "lead crosses the year, first day", fskA, true, EncodeDate(2000, 1, 15), EncodeDate(2023, 12, 15),
            true },
        { "L without practical lead", fskL, true, EncodeDate(2008, 5, 10), EncodeDate(2024, 5, 9), false },
        { "L without practical lead, birthday", fskL, true, EncodeDate(2008, 5, 10), EncodeDate(2024, 5, 10),
            true },
        { "Mofa theory", fskMofa, false, EncodeDate(2009, 8, 31), EncodeDate(2024, 5, 31), true },
        { "Mofa theory, day before", fskMofa, false, EncodeDate(2009, 8, 31), EncodeDate(2024, 5, 30),
            false },
        { "S has no rule", fskS, true, EncodeDate(1970, 1, 1), EncodeDate(2024, 1, 1), false },
        { "S has no rule, theory", fskS, false, EncodeDate(1970, 1, 1), EncodeDate(2024, 1, 1), false },
        { "no class", fskNone, true, EncodeDate(1970, 1, 1), EncodeDate(2024, 1, 1), false },
    };
    TKlassenManager m;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only age and lead time decide here. L is allowed from the 16th birthday although its
        // rule has no practical exam, so callers must ask separately whether an exam exists.
        // Classes without a catalogue rule are refused at any age.
        const bool allowed = c.praxis ? m.IsPraxisPruefungAllowed(c.klasse, c.pruefung, c.geburt)
                                      : m.IsTheoriePruefungAllowed(c.klasse, c.pruefung, c.geburt);
        EXPECT_EQ(allowed, c.allowed);
    }
}

} // namespace
