/*
 * Pins down how price lists behave: which fee a set of licence classes costs, how lesson and exam
 * prices are looked up, and how the price data survive as bytes, as encoded text and in the
 * database. Most tests fill a TPreisDaten, ask it for an amount or a TPreisWert (amount plus VAT
 * rate) and compare exactly. The byte tests fix the stream layout from both sides, writing it out
 * and reading a hand-built stream back. The database tests at the end save a TPreisliste and fetch
 * its prices through the module's cached list, which loads itself on the first price query.
 */
#include "AusbildungTestSupport.h"

#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Rtl/Exception.h"

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A set of classes is an int with the bit at each class's ordinal. B has ordinal 5, so its bit is
// 1 << 5 = 32, and B with BE is 32 | 64 = 96. The entry lookups such as FindByKlasse take the bare
// ordinal 5 instead, so the two forms must not be mixed.
constexpr int KlasseA = 1 << 4, KlasseB = 1 << 5, KlasseBE = 1 << 6, KlasseMofa = 1 << 18;

// Amounts are held as whole ten-thousandths: Euro(500) has the raw value 5000000. Cases that
// depend on the last raw digit use Currency::FromRaw, since a double cannot carry every 64-bit
// amount.
Currency Euro(double value)
{
    return Currency::FromDouble(value);
}

// The spaces in the literals group the bytes by field and are dropped before decoding, so they may
// be placed freely.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
} // namespace

// DeclaredProperties gets the class and its base, and the result is compared as an ordered list,
// so moving a property fails just like adding or renaming one. TPreisDaten is expected to declare
// none, and TAusnahmePreis declares its fee but not its set of classes.
TEST(Preisliste, PublishedPropertiesInDeclarationOrder)
{
    const struct
    {
        const char *name;
        const QMetaObject *cls;
        const QMetaObject *base;
        QStringList expected;
    } cases[] = {
        { "TPreisliste", &TPreisliste::staticMetaObject, &TCustomDBObject::staticMetaObject,
            { u"Aktiv"_s, u"Name"_s, u"Bemerkung"_s } },
        { "TGrundbetragPreis", &TGrundbetragPreis::staticMetaObject,
            &TCustomBinStreamableObject::staticMetaObject,
            { u"Grundbetrag"_s, u"Mehrfachaufschlag"_s, u"WiederholungDivisor"_s, u"WiederholungFestpreis"_s,
                u"WiederholungFestpreisAktiv"_s, u"MwStSatz"_s } },
        { "TAusnahmePreis", &TAusnahmePreis::staticMetaObject, &TCustomBinStreamableObject::staticMetaObject,
            { u"Grundbetrag"_s } },
        { "TFahrstundePreis", &TFahrstundePreis::staticMetaObject,
            &TCustomBinStreamableObject::staticMetaObject,
            { u"Klasse"_s, u"Unterweisung"_s, u"UnterweisungMwStSatz"_s, u"Uebungsfahrt"_s,
                u"UebungsfahrtMwStSatz"_s, u"Autobahnfahrt"_s, u"AutobahnfahrtMwStSatz"_s,
                u"Ueberlandfahrt"_s, u"UeberlandfahrtMwStSatz"_s, u"Nachtfahrt"_s,
                u"NachtfahrtMwStSatz"_s } },
        { "TPruefungPreis", &TPruefungPreis::staticMetaObject, &TCustomBinStreamableObject::staticMetaObject,
            { u"Klasse"_s, u"Theoriepruefung"_s, u"TheoriepruefungMwStSatz"_s, u"Praxispruefung"_s,
                u"PraxispruefungMwStSatz"_s, u"TeilpruefungPF"_s, u"TeilpruefungPFMwStSatz"_s,
                u"TeilpruefungAH"_s, u"TeilpruefungAHMwStSatz"_s, u"TeilpruefungVT"_s,
                u"TeilpruefungVTMwStSatz"_s } },
        { "TPreisDaten", &TPreisDaten::staticMetaObject, &TCustomBinStreamableObject::staticMetaObject, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeclaredProperties(*c.cls, *c.base), c.expected);
    }
}

// The catalogue starts with class 18 and then runs from 1 to 16, leaving out 17, which makes 17
// entries in each list. Stored data are written in this order, so the byte offsets tested further
// down depend on it.
TEST(Preisliste, NewListHasOneZeroEntryPerCatalogueClass)
{
    TPreisliste liste;
    EXPECT_TRUE(liste.Aktiv());
    const TPreisDaten &d = liste.PreisDaten();
    // Both counts are asserted, not just expected, because the loop below dereferences Items(0) to
    // Items(16).
    ASSERT_EQ(d.FahrstundePreise().Count(), 17);
    ASSERT_EQ(d.PruefungPreise().Count(), 17);
    const QList<int> order { 18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(d.FahrstundePreise().Items(i)->Klasse(), order.at(i));
        EXPECT_EQ(d.PruefungPreise().Items(i)->Klasse(), order.at(i));
    }
    EXPECT_EQ(d.FahrstundePreise().FindByKlasse(17), nullptr); // S has no entry
    EXPECT_EQ(d.GrundbetragPreis().Ausnahmen().Count(), 0);
}

// The fee is the basic fee plus one surcharge for each class after the first: B and BE cost 500 +
// 1 * 100 = 600. An empty set still costs the 500 and does not lose a surcharge for having fewer
// than one class. Bit 0 is left out of the count, so 1 | KlasseB is a single class.
TEST(Preisliste, BasicFeeRules)
{
    TPreisDaten d;
    TGrundbetragPreis &g = d.GrundbetragPreis();
    g.SetGrundbetrag(Euro(500));
    g.SetMehrfachaufschlag(Euro(100));
    g.SetMwStSatz(19);
    TPreisWert preis;

    const struct
    {
        const char *name;
        int klassen;
        Currency expected;
    } plain[] = {
        { "B and BE: one surcharge", KlasseB | KlasseBE, Euro(600) },
        { "B alone", KlasseB, Euro(500) },
        { "empty set", 0, Euro(500) },
        { "Mofa counts as a class", KlasseMofa | KlasseB, Euro(600) },
        { "ordinal 0 does not count", 1 | KlasseB, Euro(500) },
    };
    for (const auto &c : plain) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(d.GetGrundbetragPreis(c.klassen, false, preis));
        EXPECT_EQ(preis.Betrag, c.expected);
        EXPECT_EQ(preis.MwStSatz, 19.0f);
    }

    // The exceptions are added only after the first table has run, because its case with B and BE
    // expects the plain fee of 500 as the base, while BE has an exception from here on. For A and
    // B the base becomes A's 700, and the second class adds 100, giving 800.
    auto *a = new TAusnahmePreis;
    a->SetKlassen(KlasseA);
    a->SetGrundbetrag(Euro(700));
    g.Ausnahmen().Add(a);
    auto *be = new TAusnahmePreis;
    be->SetKlassen(KlasseBE);
    be->SetGrundbetrag(Euro(200));
    g.Ausnahmen().Add(be);
    const struct
    {
        const char *name;
        int klassen;
        Currency expected;
    } ausnahmen[] = {
        { "A and B: the exception plus one surcharge, no plain fee", KlasseA | KlasseB, Euro(800) },
        { "BE alone", KlasseBE, Euro(200) },
        { "no class with an exception", KlasseB, Euro(500) },
    };
    for (const auto &c : ausnahmen) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(d.GetGrundbetrag(c.klassen, false), c.expected);
    }
    d.GetGrundbetragPreis(KlasseBE, false, preis);
    EXPECT_EQ(preis.MwStSatz, 19.0f); // exceptions carry the rule's rate
}

// A repeated training costs the basic fee divided by the size of the divisor, rounded to a
// ten-thousandth with ties going to the even digit. 1000001 / 2 = 500000.5 becomes 500000, while
// 1000003 / 2 = 500001.5 becomes 500002. The flag WiederholungFestpreisAktiv is not set here: a
// divisor of 0 is enough to select the fixed price.
TEST(Preisliste, RepeatedTrainings)
{
    TPreisDaten d;
    TGrundbetragPreis &g = d.GrundbetragPreis();
    const struct
    {
        const char *name;
        Currency fee;
        float divisor;
        Currency fest;
        int klassen;
        Currency expected;
    } cases[] = {
        { "divisor 3", Euro(100), 3, {}, KlasseB, Currency::FromRaw(333333) },
        { "negative divisor counts by its size", Euro(100), -4, {}, KlasseB, Euro(25) },
        { "half of a ten-thousandth goes to even, down", Currency::FromRaw(1000001), 2, {}, KlasseB,
            Currency::FromRaw(500000) },
        { "half of a ten-thousandth goes to even, up", Currency::FromRaw(1000003), 2, {}, KlasseB,
            Currency::FromRaw(500002) },
        { "divisor 0: the fixed price whatever the classes", Euro(100), 0, Euro(250), KlasseB | KlasseBE,
            Euro(250) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one object, so each sets the fee, the divisor and the fixed price anew
        // and nothing carries over from the case before.
        g.SetGrundbetrag(c.fee);
        g.SetWiederholungDivisor(c.divisor);
        g.SetWiederholungFestpreis(c.fest);
        EXPECT_EQ(d.GetGrundbetrag(c.klassen, true), c.expected);
    }
}

// Fees read back from stored price data: a sum or product at the edge of the money range is
// exact, one beyond it is refused with the German message and leaves the price as it was.
TEST(Preisliste, AFeeBeyondTheMoneyRangeIsRefused)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    constexpr int drei = KlasseA | KlasseB | KlasseBE; // two surcharges
    // Amounts are raw ten-thousandths. With three classes the surcharge counts twice: max -
    // 2000000 + 2 * 1000000 is exactly max, and one more is refused. max / 2 + 1 is 2^62, so
    // doubling it gives 2^63, one above the limit. Dividing by 0.5 also doubles: max / 2 gives max
    // - 1, because max is odd, and that must come out to the last digit, which arithmetic in
    // double with its 53 bits could not deliver.
    const struct
    {
        const char *name;
        int64_t grundbetrag, aufschlag;
        int klassen;
        float divisor; ///< repeated training when not 0
        std::optional<int64_t> expected; ///< none: refused
    } cases[] = {
        { "sum at the edge", max - 2000000, 1000000, drei, 0, max },
        { "sum just over", max - 1999999, 1000000, drei, 0, std::nullopt },
        { "surcharges alone just over", 0, max / 2 + 1, drei, 0, std::nullopt },
        { "one class: no surcharge", max, max, KlasseB, 0, max },
        { "negative surcharges at the edge", 0, min / 2, drei, 0, min },
        { "negative surcharges just under", -1, min / 2, drei, 0, std::nullopt },
        { "negative surcharges alone just under", 0, min / 2 - 1, drei, 0, std::nullopt },
        { "a repeat by a divisor of one half at the edge", max / 2, 0, KlasseB, 0.5f, max / 2 * 2 },
        { "a repeat by a divisor of one half, just over", max / 2 + 1, 0, KlasseB, 0.5f, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The prices are set on one object and read into another through the encoded text, so the
        // extreme amounts also have to pass through the stream unchanged.
        TPreisDaten gespeichert;
        TGrundbetragPreis &g = gespeichert.GrundbetragPreis();
        g.SetGrundbetrag(Currency::FromRaw(c.grundbetrag));
        g.SetMehrfachaufschlag(Currency::FromRaw(c.aufschlag));
        g.SetWiederholungDivisor(c.divisor);
        g.SetMwStSatz(19);
        TPreisDaten d;
        d.SetAsEncodedString(gespeichert.GetAsEncodedString());
        // The result starts with values no case expects, so the handler can tell that a refused
        // calculation wrote neither the amount nor the rate.
        TPreisWert preis { Euro(12.34), 7 };
        try {
            d.GetGrundbetragPreis(c.klassen, c.divisor != 0, preis);
            // Reaching this line means the fee was accepted. The assertion comes before
            // *c.expected because reading an empty optional is undefined, and a failure here
            // leaves the whole test, not just this case.
            ASSERT_TRUE(c.expected.has_value()) << "not refused: " << preis.Betrag.Raw();
            EXPECT_EQ(preis.Betrag.Raw(), *c.expected);
            EXPECT_EQ(preis.MwStSatz, 19.0f);
        } catch (const Exception &e) {
            EXPECT_FALSE(c.expected.has_value()) << "refused";
            EXPECT_EQ(e.Message(), u"Der Betrag ist zu groß."_s);
            EXPECT_EQ(preis.Betrag, Euro(12.34));
            EXPECT_EQ(preis.MwStSatz, 7.0f);
        }
    }
}

// Each code selects one amount and rate pair of the class entry: F the practice drive, N the night
// drive, V the partial exam VT. The Preis methods report a missing class or an unknown code by
// returning false. The Betrag methods return zero for that, which cannot be told apart from a
// price that was never set.
TEST(Preisliste, LessonAndExamLookupsByExactCode)
{
    TPreisDaten d;
    TFahrstundePreis &b = *d.FahrstundePreise().FindByKlasse(5);
    b.SetUebungsfahrt(Euro(55));
    b.SetUebungsfahrtMwStSatz(19);
    b.SetNachtfahrt(Euro(65));
    TPruefungPreis &pb = *d.PruefungPreise().FindByKlasse(5);
    pb.SetTeilpruefungVT(Euro(40));
    pb.SetTeilpruefungVTMwStSatz(7);
    TPreisWert preis;
    EXPECT_TRUE(d.GetFahrstundePreis(5, u"F"_s, preis));
    EXPECT_EQ(preis.Betrag, Euro(55));
    EXPECT_EQ(preis.MwStSatz, 19.0f);
    EXPECT_EQ(d.GetFahrstundeBetrag(5, u"N"_s), Euro(65));
    EXPECT_FALSE(d.GetFahrstundePreis(5, u"f"_s, preis)); // codes are case-sensitive
    EXPECT_FALSE(d.GetFahrstundePreis(5, u"P"_s, preis)); // an exam drive has no lesson price
    EXPECT_FALSE(d.GetFahrstundePreis(17, u"F"_s, preis)); // S has no entry
    EXPECT_EQ(d.GetFahrstundeBetrag(17, u"F"_s), Currency());
    EXPECT_TRUE(d.GetPruefungPreis(5, u"V"_s, preis));
    EXPECT_EQ(preis.Betrag, Euro(40));
    EXPECT_EQ(preis.MwStSatz, 7.0f);
    EXPECT_FALSE(d.GetPruefungPreis(5, u"X"_s, preis));
    EXPECT_EQ(d.GetPruefungBetrag(5, u"W"_s), Currency());
}

// The expected bytes are spelled out by hand, so a change to the layout shows up even if writer
// and reader change together and still understand each other. Existing stored data rely on this
// layout.
TEST(Preisliste, StoredPriceDataHasTheDocumentedBytes)
{
    TPreisDaten d;
    TGrundbetragPreis &g = d.GrundbetragPreis();
    g.SetGrundbetrag(Euro(500));
    g.SetMehrfachaufschlag(Euro(100));
    g.SetMwStSatz(19);
    auto *a = new TAusnahmePreis;
    a->SetKlassen(KlasseA);
    a->SetGrundbetrag(Euro(700));
    g.Ausnahmen().Add(a);
    d.FahrstundePreise().FindByKlasse(5)->SetUeberlandfahrt(Euro(60));

    const QByteArray bytes = d.GetAsBinString();
    // Each value is a type byte followed by its little-endian content. 500,00 is 5000000 =
    // 0x4C4B40, hence 10 40 4B 4C and five zero bytes. A list opens with 01 and closes with 00.
    // The exception holds a version, then its class set 0x10, which is the bit 1 << 4 for A, then
    // its fee.
    const QByteArray head = hex("54504630 0201 0201"
                                " 10 404B4C0000000000" // Grundbetrag 500,00
                                " 10 40420F0000000000" // Mehrfachaufschlag 100,00
                                " 0F 00000000" // WiederholungDivisor 0 (single)
                                " 10 0000000000000000" // WiederholungFestpreis
                                " 08" // WiederholungFestpreisAktiv False
                                " 0F 00009841" // MwStSatz 19 (single)
                                " 01 0201 0210 10 C0CF6A0000000000 00" // exception A: 700,00
                                " 01 0201 0212"); // lesson prices, first entry Mofa (18)
    EXPECT_EQ(bytes.left(head.size()).toHex(' '), head.toHex(' '));
    // 17 entries of version, class and five amount/rate pairs, in two lists
    constexpr int entry = 2 + 2 + 5 * (9 + 5);
    // 61 bytes run up to the end of the exception list. Each price list then adds its opening and
    // closing byte and 17 * 74 bytes, so the total is 61 + 2 * 1260 = 2581.
    EXPECT_EQ(bytes.size(), 61 + 2 * (2 + 17 * entry));
    // The first lesson entry starts at 62, after the list's opening byte. B is at index 5 because
    // class 18 comes first, so its entry starts at 62 + 5 * 74 = 432.
    const qsizetype b = 62 + 5 * entry; // the sixth lesson entry is class B
    // a new entry's rates are the settings' default rate, 19 %
    EXPECT_EQ(bytes.mid(b, 4 + 3 * 14 + 9).toHex(' '),
        hex("0201 0205"
            " 10 0000000000000000 0F 00009841 10 0000000000000000 0F 00009841"
            " 10 0000000000000000 0F 00009841 10 C027090000000000")
            .toHex(' '));
    // The last byte closes the exam price list; nothing follows it.
    EXPECT_EQ(bytes.right(1), QByteArray(1, '\0'));
    EXPECT_TRUE(d.GetAsEncodedString().startsWith(u"VFBGMA"_s));
}

// Reading keeps the catalogue fixed and fills it by class. Entries missing from the stream are
// reset to zero, an entry for a class outside the catalogue is read past and dropped, and the
// count stays at 17 even when a streamed list is empty.
TEST(Preisliste, ReadingMergesStreamedEntriesIntoTheCatalogue)
{
    QByteArray data;
    TComponentWriter w(data);
    w.WriteSignature();
    w.WriteInteger(7); // any version is read the same way
    w.WriteInteger(3);
    w.WriteCurrency(Euro(450));
    w.WriteCurrency(Euro(90));
    w.WriteSingle(2);
    w.WriteCurrency(Euro(300));
    w.WriteBoolean(true);
    w.WriteSingle(19);
    w.WriteListBegin();
    w.WriteListEnd();
    // Writes one entry in stream order: version, class, five amount and rate pairs. Index 1 is the
    // practice drive, the second pair. The class goes in as raw bytes so that the test can choose
    // the integer width, which the reader must accept in 8, 16 and 32 bits.
    auto lessonEntry = [&](const QByteArray &klasse, Currency uebungsfahrt) {
        w.WriteInteger(1);
        w.WriteRaw(klasse);
        for (int i = 0; i < 5; ++i) {
            w.WriteCurrency(i == 1 ? uebungsfahrt : Currency());
            w.WriteSingle(i == 1 ? 19.0f : 0.0f);
        }
    };
    w.WriteListBegin();
    lessonEntry(hex("03 0500"), Euro(50)); // B, as a 16-bit integer
    lessonEntry(hex("04 11000000"), Euro(99)); // S, as a 32-bit integer: not in the catalogue
    lessonEntry(hex("02 05"), Euro(55)); // B again: the later values win
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteListEnd();

    TPreisDaten d;
    // Class 6 is absent from the stream, so this price of 1 must be gone afterwards. If the read
    // only overlaid the streamed entries, it would survive.
    d.FahrstundePreise().FindByKlasse(6)->SetUebungsfahrt(Euro(1)); // cleared by the read
    d.SetAsBinString(data);
    EXPECT_EQ(d.GrundbetragPreis().Grundbetrag(), Euro(450));
    EXPECT_EQ(d.GrundbetragPreis().WiederholungDivisor(), 2.0f);
    EXPECT_TRUE(d.GrundbetragPreis().WiederholungFestpreisAktiv());
    ASSERT_EQ(d.FahrstundePreise().Count(), 17);
    EXPECT_EQ(d.GetFahrstundeBetrag(5, u"F"_s), Euro(55));
    EXPECT_EQ(d.GetFahrstundeBetrag(6, u"F"_s), Currency());
    EXPECT_EQ(d.FahrstundePreise().FindByKlasse(17), nullptr);
    EXPECT_EQ(d.PruefungPreise().Count(), 17);
}

TEST(Preisliste, BrokenPriceDataRaisesTheStreamError)
{
    TPreisDaten d;
    EXPECT_THROW(d.SetAsEncodedString(u"AAAAAAAA"_s), EReadError);
    // 40 bytes end exactly after the fixed repeat price: 8 for signature and versions, then 9 + 9
    // + 5 + 9. The reader meets the end of the data where the next value should begin, not inside
    // one.
    const QString truncated = EncodeBase64Lines(TPreisDaten().GetAsBinString().left(40));
    EXPECT_THROW(d.SetAsEncodedString(truncated), EReadError);
    d.SetAsEncodedString(QString()); // an empty text leaves the defaults
    EXPECT_EQ(d.FahrstundePreise().Count(), 17);
}

// Comparing the streamed bytes covers the basic fee, the exceptions and both price lists at once.
// The name is not part of those bytes and is checked separately.
TEST(Preisliste, AssignCopiesEveryPrice)
{
    TPreisliste quelle;
    quelle.SetName(u"Standard 2024"_s);
    quelle.PreisDaten().GrundbetragPreis().SetGrundbetrag(Euro(390));
    auto *a = new TAusnahmePreis;
    a->SetKlassen(KlasseMofa);
    a->SetGrundbetrag(Euro(120));
    quelle.PreisDaten().GrundbetragPreis().Ausnahmen().Add(a);
    quelle.PreisDaten().PruefungPreise().FindByKlasse(5)->SetPraxispruefung(Euro(150.5));
    TPreisliste kopie;
    kopie.Assign(quelle);
    EXPECT_EQ(kopie.Name(), u"Standard 2024"_s);
    EXPECT_EQ(kopie.PreisDaten().GetAsBinString(), quelle.PreisDaten().GetAsBinString());
    ASSERT_EQ(kopie.PreisDaten().GrundbetragPreis().Ausnahmen().Count(), 1);
    EXPECT_TRUE(kopie.PreisDaten().GrundbetragPreis().Ausnahmen().Items(0)->Equals(a));
}

// Adds nothing to the fixture but gives the database tests their own suite name, since GoogleTest
// does not let TEST and TEST_F share one suite.
class PreislisteDB : public AusbildungFixture
{
};

TEST_F(PreislisteDB, PricesTravelInTheTextColumnAndTheExchangeRecord)
{
    TPreisliste liste;
    liste.SetName(u"Preise Würzburg"_s);
    liste.SetBemerkung(u"gültig ab März"_s);
    liste.PreisDaten().GrundbetragPreis().SetGrundbetrag(Euro(500));
    liste.PreisDaten().FahrstundePreise().FindByKlasse(5)->SetUeberlandfahrt(Euro(60));
    liste.Save();
    // The column holds the encoded text, whose first characters come from the stream signature.
    EXPECT_TRUE(Scalar(u"select PREISDATEN from PREIS_PREISLISTE"_s).startsWith(u"VFBGMA"_s));
    EXPECT_EQ(Scalar(u"select AKTIV from PREIS_PREISLISTE"_s), u"T"_s);

    auto *cached = Module().Cached<TPreislisteList>();
    ASSERT_NE(cached, nullptr);
    TPreisWert preis;
    // Checked before any price is requested, because the next query loads the list and changes
    // this state.
    EXPECT_EQ(cached->ObjectState(), posEmpty);
    EXPECT_TRUE(Module().GetFahrstundePreis(liste.OIDAsString(), 5, u"U"_s, preis)); // read on first use
    ASSERT_EQ(cached->Count(), 1);
    EXPECT_EQ(cached->Items(0)->Bemerkung(), u"gültig ab März"_s);
    EXPECT_TRUE(Module().GetFahrstundePreis(liste.OIDAsString(), 5, u"U"_s, preis));
    EXPECT_EQ(preis.Betrag, Euro(60));
    EXPECT_EQ(Module().GetGrundbetrag(liste.OIDAsString(), KlasseB, false), Euro(500));
    // An OID that matches no list yields a zero amount, or false from the method that returns a
    // TPreisWert, and does not raise an error.
    EXPECT_EQ(Module().GetGrundbetrag(u"FFFFFFFFFFFFFFFF"_s, KlasseB, false), Currency());
    EXPECT_FALSE(Module().GetGrundbetragPreis(u"FFFFFFFFFFFFFFFF"_s, KlasseB, false, preis));
    EXPECT_EQ(Module().GetPruefungBetrag(liste.OIDAsString(), 5, u"P"_s), Currency());

    QByteArray record;
    TComponentWriter writer(record);
    cached->Items(0)->WriteObject(&writer);
    // indexOf returns -1 for a missing name, so the two comparisons below also prove that both
    // names are in the record.
    const qsizetype objectOID = record.indexOf("ObjectOID");
    const qsizetype preisDaten = record.indexOf("PreisDaten");
    EXPECT_GT(objectOID, 0);
    EXPECT_GT(preisDaten, objectOID); // the price data follow the OID

    liste.SetName(u"Preise 2025"_s);
    liste.PreisDaten().FahrstundePreise().FindByKlasse(5)->SetUeberlandfahrt(Euro(64.5));
    liste.Save();
    // A fresh list reads the table itself, so the new values cannot come from the cached one. A
    // count of 1 shows that the second Save updated the row and did not insert another.
    TPreislisteList wieder;
    wieder.Read();
    ASSERT_EQ(wieder.Count(), 1);
    EXPECT_EQ(wieder.Items(0)->Name(), u"Preise 2025"_s);
    EXPECT_EQ(wieder.Items(0)->PreisDaten().GetFahrstundeBetrag(5, u"U"_s), Euro(64.5));

    // Deleting takes two steps: the mark alone is set on the object, and the following Save
    // removes the row.
    liste.SetDeleted(true);
    liste.Save();
    EXPECT_EQ(Count(u"PREIS_PREISLISTE"_s), 0);
}

// The empty text in the first row is valid and stands for default prices; only the second row
// fails. The list must nevertheless end up empty and in state posEmpty, so that callers never see
// a partial set of price lists. The failure arrives as EDatabaseError, whereas decoding directly
// raises EReadError.
TEST_F(PreislisteDB, ABrokenPriceColumnFailsTheListRead)
{
    Exec(u"insert into PREIS_PREISLISTE (OID, NAME, PREISDATEN) values ('A000000000000001', 'gut', '')"_s);
    Exec(
        u"insert into PREIS_PREISLISTE (OID, NAME, PREISDATEN) values ('A000000000000002', 'kaputt', 'QUJD')"_s);
    TPreislisteList list;
    EXPECT_THROW(list.Read(), EDatabaseError);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ObjectState(), posEmpty);
}
