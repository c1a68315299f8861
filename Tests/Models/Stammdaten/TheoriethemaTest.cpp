/*
 * Covers topics of theory lessons from two sources: rows of the THEORIETHEMA table and a
 * curriculum built into the program. One special row of the same table, known by its fixed OID,
 * holds as JSON which part of the curriculum is wanted. Reading a list loads the table's topics,
 * takes the options from that row and appends the matching built-in topics. The first tests work
 * in memory; those on TheoriethemaDb save and read through a database.
 */
#include "StammdatenTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_TheoriethemaBOM.h"

using namespace Qt::StringLiterals;

namespace {
const QString OptionenOID = QString::fromUtf16(TTheoriethema::OptionenOID);

QStringList captions(const TTheoriethemaList &list)
{
    QStringList c;
    for (int i = 0; i < list.Count(); ++i)
        c << list.GetItems(i)->Caption();
    return c;
}

// Reads the row before saving it, so the same call inserts a missing options row and updates an
// existing one. The JSON travels in the Thema field.
void writeOptionen(const TRahmenplanOptionen &options)
{
    TTheoriethema row;
    row.SetOIDAsString(OptionenOID);
    row.Read();
    row.SetThema(RahmenplanOptionsToJson(options));
    row.SetDirty(true);
    row.Save();
}
} // namespace

TEST(Theoriethema, PropertiesDefaultsAndKinds)
{
    EXPECT_EQ(PublishedNamesAfter(TTheoriethema::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList {
            u"Thema"_s, u"Praefix"_s, u"Klassen"_s, u"IdxNummer"_s, u"Bemerkung"_s, u"KlassenAsString"_s }));
    TTheoriethema t;
    EXPECT_EQ(t.IdxNummer(), 1);
    EXPECT_EQ(t.Herkunft(), TTheoriethema::HerkunftTabelle);
    // A new topic has no class bits set, which counts as basic material.
    EXPECT_TRUE(t.IsGrundstoff());
    t.SetThema(u"Ruhender Verkehr"_s);
    EXPECT_EQ(t.Caption(), u"Ruhender Verkehr"_s);
    t.SetPraefix(u"G-10"_s);
    EXPECT_EQ(t.Caption(), u"G-10: Ruhender Verkehr"_s);

    // The kind follows from the OID alone: this one belongs to the built-in curriculum, while the
    // options row's OID must not be taken for a topic of it.
    t.SetOIDAsString(u"DEF000000A001010"_s);
    EXPECT_TRUE(t.IsRahmenplanThema());
    EXPECT_FALSE(t.IsOptionenZeile());
    t.SetOIDAsString(OptionenOID);
    EXPECT_FALSE(t.IsRahmenplanThema());
    EXPECT_TRUE(t.IsOptionenZeile());
}

TEST(Theoriethema, ClassesAsText)
{
    // Klassen is a bit mask: 640 is 512 + 128, bit 9 for C and bit 7 for C1. The order of the
    // names is the catalogue's, not that of the bits, so bit 18 (Mofa) comes before bit 1 (AM). A
    // bit without a catalogue entry gives an empty text, unlike 0, which gives "Grundstoff".
    const struct
    {
        const char *name;
        int klassen;
        QString expected;
    } cases[] = {
        { "basic material", 0, u"Grundstoff"_s },
        { "C1 and C", 640, u"C1, C"_s },
        { "catalogue order puts Mofa first", (1 << 18) | (1 << 5) | (1 << 1), u"Mofa, AM, B"_s },
        { "S is not in the catalogue", 1 << 17, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTheoriethema t;
        t.SetKlassen(c.klassen);
        EXPECT_EQ(t.KlassenAsString(), c.expected);
    }
}

TEST(Theoriethema, OptionsAsCompactJson)
{
    EXPECT_EQ(RahmenplanOptionsToJson({ true, 32 }), u"{\"GS\":true,\"KS\":32}"_s);
    TRahmenplanOptionen o { true, 5 };
    // An empty text leaves the options as they were, so a caller's presets survive a missing
    // value.
    RahmenplanOptionsFromJson(o, QString());
    EXPECT_EQ(o, (TRahmenplanOptionen { true, 5 }));
    RahmenplanOptionsFromJson(o, u"{\"GS\":false,\"KS\":98304}"_s);
    EXPECT_EQ(o, (TRahmenplanOptionen { false, 98304 }));
}

TEST(Theoriethema, TheBuiltInCurriculumIsFilteredByTheOptions)
{
    // GS switches the basic material on, and KS picks each topic whose class mask shares a bit
    // with it. With { true, 32 } that is 12 basic topics plus 2 for B, 14 in all. Bit 9 meets the
    // mask 640 of C/C1 but not the 1024 of CE. The last case sets bits 0 to 18 and so takes the
    // whole curriculum.
    const struct
    {
        const char *name;
        TRahmenplanOptionen options;
        int count;
        QString first, last;
    } cases[] = {
        { "nothing chosen", { false, 0 }, 0, {}, {} },
        { "basic material and B", { true, 32 }, 14, u"G-01: Persönliche Voraussetzungen"_s,
            u"B-02: Fahren mit Solokraftfahrzeugen und Zügen"_s },
        { "C shares the set of C/C1, not CE", { false, 1 << 9 }, 10,
            u"C/C1-01: Persönliche Voraussetzungen und Arbeitsplatz"_s,
            u"C/C1-10: Wirtschaftliches und umweltschonendes Fahren; Straßenkarten, Streckenplanung"_s },
        { "T takes the L/T and the T topics", { false, 1 << 16 }, 6,
            u"L/T-01: Verkehrsbeobachtungen und Verkehrsverhalten, Zusammenstellen von Zügen"_s,
            u"T-06: Bremsanlagen des Anhängers"_s },
        { "Mofa takes the motorcycle topics", { false, 1 << 18 }, 4,
            u"A/A1/A2/AM/M-01: Fahrer/Beifahrer, Fahrzeug"_s,
            u"A/A1/A2/AM/M-04: Fahrtechnik und Fahrphysik"_s },
        { "everything", { true, (1 << 19) - 1 }, 56, u"G-01: Persönliche Voraussetzungen"_s,
            u"T-06: Bremsanlagen des Anhängers"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTheoriethemaList list;
        list.AddRahmenplanThemen(c.options);
        // Has to be an ASSERT, as the captions below are fetched by indexes derived from this
        // count.
        ASSERT_EQ(list.Count(), c.count);
        if (c.count == 0)
            continue;
        EXPECT_EQ(list.GetItems(0)->Caption(), c.first);
        EXPECT_EQ(list.GetItems(c.count - 1)->Caption(), c.last);
        for (int i = 0; i < list.Count(); ++i) {
            const TTheoriethema &t = *list.GetItems(i);
            EXPECT_EQ(t.Herkunft(), TTheoriethema::HerkunftRahmenplan);
            // Built-in topics arrive as clean, not as new rows waiting to be saved.
            EXPECT_EQ(t.ObjectState(), posClean);
            EXPECT_TRUE(t.IsRahmenplanThema());
            EXPECT_TRUE(t.Bemerkung().startsWith(u"Quelle: FahrschAusbO 2012, Anlage "_s));
            // The last two characters of the prefix are the topic's number: "C/C1-10" goes with
            // 10.
            EXPECT_EQ(t.Praefix().right(2).toInt(), t.IdxNummer());
        }
    }
}

TEST(Theoriethema, CurriculumGroupsHaveTheirClassSetsAndSources)
{
    TTheoriethemaList list;
    list.AddRahmenplanThemen({ true, (1 << 19) - 1 });
    // The masks are sums of class bits: 262174 is 262144 + 16 + 8 + 4 + 2, so Mofa shares the
    // motorcycle topics. 98304 is 65536 + 32768, a topic for both L and T that names two sources,
    // while 65536 alone is for T.
    const struct
    {
        const char *oid;
        int klassen;
        const char *quelle;
    } cases[] = {
        { "DEF000000A001012", 0, "Anlage 1" },
        { "DEF000000A001104", 262174, "Anlage 2.1" },
        { "DEF000000A001201", 32, "Anlage 2.2" },
        { "DEF000000A001310", 640, "Anlage 2.3" },
        { "DEF000000A001404", 1024, "Anlage 2.4" },
        { "DEF000000A001518", 10240, "Anlage 2.5" },
        { "DEF000000A001602", 98304, "Anlage 2.6 / Anlage 2.7" },
        { "DEF000000A001603", 65536, "Anlage 2.7" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oid);
        // The cast passes a null pointer through, so the one check below covers both a missing
        // topic and one of another type.
        const auto *t = qobject_cast<TTheoriethema *>(list.Find(QString::fromLatin1(c.oid)));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Klassen(), c.klassen);
        EXPECT_EQ(t->Bemerkung(), u"Quelle: FahrschAusbO 2012, "_s + QString::fromLatin1(c.quelle));
    }
}

class TheoriethemaDb : public DatabaseFixture
{
protected:
    // Without a class mask the topic is saved as basic material.
    void saveThema(const QString &thema, int klassen = 0)
    {
        TTheoriethema t;
        t.SetThema(thema);
        t.SetKlassen(klassen);
        t.Save();
    }
};

TEST_F(TheoriethemaDb, TableTopicsComeFirstAndTheOptionsRowIsNeverListed)
{
    saveThema(u"Zusatzstunde Ladungssicherung"_s, 512);
    saveThema(u"ablenkung im Verkehr"_s);
    saveThema(u"Erste Hilfe"_s);

    TTheoriethemaList ohne;
    ohne.Read();
    // Sorting ignores case; by character code the lower-case "ablenkung" would come last.
    EXPECT_EQ(captions(ohne),
        (QStringList { u"ablenkung im Verkehr"_s, u"Erste Hilfe"_s, u"Zusatzstunde Ladungssicherung"_s }));

    writeOptionen({ true, 32 });
    TTheoriethemaList mit;
    mit.Read();
    // Three rows of the table plus the 14 topics chosen by { true, 32 }.
    ASSERT_EQ(mit.Count(), 3 + 14);
    EXPECT_EQ(mit.ObjectState(), posClean);
    EXPECT_EQ(mit.GetItems(0)->Caption(), u"ablenkung im Verkehr"_s);
    EXPECT_EQ(mit.GetItems(2)->Herkunft(), TTheoriethema::HerkunftTabelle);
    // Table topics stay in front, and the built-in ones behind them are in order of caption: B-01
    // at index 3, G-12 at index 16. AddRahmenplanThemen by itself begins with G-01.
    EXPECT_EQ(mit.GetItems(3)->Caption(),
        u"B-01: Technische Bedingungen, Personen- und Güterbeförderung - "
        u"umweltbewusster Umgang mit Kraftfahrzeugen"_s);
    EXPECT_EQ(mit.GetItems(16)->Caption(), u"G-12: Lebenslanges Lernen"_s);
    // The options row lies in the same table but must not show up as a topic.
    EXPECT_EQ(mit.Find(OptionenOID), nullptr);
}

TEST_F(TheoriethemaDb, OptionsRowIsInsertedOnceAndThenUpdated)
{
    TTheoriethema fehlt;
    fehlt.SetOIDAsString(OptionenOID);
    fehlt.Read();
    EXPECT_EQ(fehlt.ObjectState(), posEmpty); // no row: stays empty

    writeOptionen({ false, 1024 });
    EXPECT_EQ(Scalar(u"select THEMA from THEORIETHEMA where OID = :P1"_s, OptionenOID),
        u"{\"GS\":false,\"KS\":1024}"_s);
    writeOptionen({ true, 0 });
    // Still one row after two writes, so the second one was an update.
    EXPECT_EQ(Count(u"THEORIETHEMA"_s), 1);
    EXPECT_EQ(Scalar(u"select THEMA from THEORIETHEMA"_s), u"{\"GS\":true,\"KS\":0}"_s);

    TTheoriethema da;
    da.SetOIDAsString(OptionenOID);
    da.Read();
    EXPECT_EQ(da.ObjectState(), posClean);

    // The replication does not leave the options row out, although lists do.
    const QList<TExchangeRecord> records = ReadFullReplication(TTheoriethema::staticMetaObject);
    ASSERT_EQ(records.size(), 1); // exported like any row
    EXPECT_EQ(records[0].Values.value(u"ObjectOID"_s).toString(), OptionenOID);
    EXPECT_EQ(records[0].Values.value(u"Thema"_s).toString(), u"{\"GS\":true,\"KS\":0}"_s);
}

TEST_F(TheoriethemaDb, TopicRoundTripUpdateAndDelete)
{
    TTheoriethema t;
    t.SetThema(u"Fahrphysik für Ängstliche"_s);
    t.SetPraefix(u"X-1"_s); // not stored
    t.SetKlassen(640);
    t.SetIdxNummer(4);
    t.SetBemerkung(u"eigener Zusatz"_s);
    t.Save();

    // A second object is read by OID, so the values compared come from the database and not from
    // t.
    TTheoriethema g;
    g.SetOIDAsString(t.OIDAsString());
    g.Read();
    EXPECT_EQ(g.ObjectState(), posClean);
    EXPECT_EQ(g.Thema(), u"Fahrphysik für Ängstliche"_s);
    // The prefix set above is lost on saving: only built-in topics carry one after reading.
    EXPECT_EQ(g.Praefix(), QString());
    EXPECT_EQ(g.KlassenAsString(), u"C1, C"_s);
    EXPECT_EQ(g.IdxNummer(), 4);
    EXPECT_EQ(g.Bemerkung(), u"eigener Zusatz"_s);

    g.SetIdxNummer(5);
    g.Save();
    EXPECT_EQ(Scalar(u"select IDXNUMMER from THEORIETHEMA"_s), u"5"_s);
    // Deleting takes two steps: the mark alone changes nothing in the table until Save runs.
    g.SetDeleted(true);
    g.Save();
    EXPECT_EQ(Count(u"THEORIETHEMA"_s), 0);
}
