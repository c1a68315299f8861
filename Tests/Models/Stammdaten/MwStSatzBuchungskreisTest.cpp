/*
 * Takes a rate, a named start number and the lists of both through their text form: read with
 * SetAsString, written with AsString or GetAsString, and read again. No database is involved.
 * Texts come both as typed by hand and as the program writes them, with a bar between the items of
 * a list. For refused texts the tests also pin what is left in the object, the list or the output
 * string once the exception has been thrown.
 */
#include "StammdatenTestSupport.h"

#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_MwStSatzBOM.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

namespace {
QStringList captions(const TMwStSatzList &list)
{
    QStringList c;
    for (int i = 0; i < list.Count(); ++i)
        c << list.GetItems(i)->Caption();
    return c;
}
} // namespace

TEST(MwStSatz, PublishedPropertiesAndDefault)
{
    EXPECT_EQ(PublishedNamesAfter(TMwStSatz::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"MwStSatz"_s, u"MwStSatzAsString"_s }));
    TMwStSatz m;
    EXPECT_EQ(m.MwStSatz(), 19.0);
    EXPECT_EQ(m.MwStSatzAsString(), u"19"_s);
    m.SetMwStSatz(7.5);
    // The caption shows a decimal comma and a percent sign, while MwStSatzAsString gives the bare
    // number.
    EXPECT_EQ(m.Caption(), u"7,5 %"_s);
}

TEST(MwStSatz, TypedAndWrittenListsReadBack)
{
    // An empty piece still makes an item: "19 || 7" yields three, and the middle one keeps the 19
    // a new object starts with. Typed numbers may use a comma or a point, quoted or not.
    const struct
    {
        const char *name;
        QString text;
        QStringList expected;
    } cases[] = {
        { "typed default", u"19 | 7 | 0"_s, { u"19 %"_s, u"7 %"_s, u"0 %"_s } },
        { "two bars in a row: the default rate", u"19 || 7"_s, { u"19 %"_s, u"19 %"_s, u"7 %"_s } },
        { "written form", u"\"16\"|\"7,5\""_s, { u"16 %"_s, u"7,5 %"_s } },
        { "decimal point as typed", u"5.5"_s, { u"5,5 %"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMwStSatzList list;
        list.SetAsString(c.text);
        EXPECT_EQ(captions(list), c.expected);
    }
}

TEST(MwStSatz, WrittenTextAndLookUp)
{
    TMwStSatzList list;
    list.SetAsString(u"19 | 7,5 | 0"_s);
    EXPECT_EQ(list.AsString(), u"\"19\"|\"7,5\"|\"0\""_s);
    EXPECT_EQ(list.FindByMwStSatz(16), nullptr);
    // Compares pointers: the look-up hands out the list's own item, not a copy.
    EXPECT_EQ(list.FindByMwStSatz(7.5), list.GetItems(1));

    list.SetAsString(QString()); // an empty value leaves the list alone
    EXPECT_EQ(list.Count(), 3);
}

TEST(MwStSatz, ATextThatIsNoNumberIsRefused)
{
    TMwStSatzList list;
    EXPECT_THROW(list.SetAsString(u"19 | sieben | 0"_s), EConvertError);
    // Reading stops at "sieben", so the 0 behind it is not reached and the 19 stays; a failed read
    // does not restore an empty list.
    EXPECT_EQ(captions(list), QStringList { u"19 %"_s }); // the items read before the bad one only
}

TEST(Buchungskreis, TextFormReadsBack)
{
    EXPECT_EQ(PublishedNamesAfter(TBuchungskreis::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Name"_s, u"Startnummer"_s }));
    TBuchungskreis k;
    EXPECT_EQ(k.Startnummer(), 1);
    k.SetName(u"RE"_s);
    k.SetStartnummer(1000);
    // The leading "1:" is the format number, and the start number is quoted just like the name.
    EXPECT_EQ(k.GetAsString(), u"1:\"RE\",\"1000\""_s);

    const struct
    {
        const char *name;
        QString text;
        QString name_;
        int start;
    } cases[] = {
        { "written form", u"1:\"RE\",\"1000\""_s, u"RE"_s, 1000 },
        { "comma after the last value", u"1:\"KA\",\"7\","_s, u"KA"_s, 7 },
        { "blanks and single quotes", u"1: 'Bank' , 12 "_s, u"Bank"_s, 12 },
        { "umlauts", u"1:\"Kasse Süd\",\"1\""_s, u"Kasse Süd"_s, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBuchungskreis r;
        r.SetAsString(c.text);
        EXPECT_EQ(r.Name(), c.name_);
        EXPECT_EQ(r.Startnummer(), c.start);
    }
}

TEST(Buchungskreis, BadTextsAreRefused)
{
    TBuchungskreis k;
    // Written as try and catch because the message is compared as well as the exception's type.
    try {
        k.SetAsString(u"2:\"RE\",\"1000\""_s);
        ADD_FAILURE() << "no exception";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), u"Unbekanntes Speicherformat!"_s);
    }
    EXPECT_THROW(k.SetAsString(u"1:\"RE\""_s), EConvertError);
    EXPECT_THROW(k.SetAsString(u"1:\"RE\",\"zehn\""_s), EConvertError);
    // Both texts before this carry a readable "RE", yet the name is still empty: nothing is
    // assigned until the start number has been converted too.
    EXPECT_EQ(k.Name(), QString());

    TBuchungskreisList list;
    EXPECT_THROW(list.SetAsString(u"1:\"RE\",\"1\"|2:\"KA\",\"1\""_s), EReadError);
    ASSERT_EQ(list.Count(), 1); // the one read before the bad one, no half-read item
    EXPECT_EQ(list.GetItems(0)->Name(), u"RE"_s);
}

TEST(Buchungskreis, NamesThatCannotBeReadBackAreNeverWritten)
{
    for (const QString &name : { u"RE,KA"_s, u"RE|KA"_s }) {
        SCOPED_TRACE(name.toStdString());
        // CheckName returns an empty string for a usable name. The comma separates the values of
        // an item and the bar separates items, so a name holding either would be split on reading.
        EXPECT_FALSE(TBuchungskreis::CheckName(name).isEmpty());
        TBuchungskreisList list;
        auto *k = new TBuchungskreis;
        k->SetName(name);
        list.Add(k);
        // The preset value shows that the output parameter is left untouched when writing fails.
        QString text = u"alt"_s;
        EXPECT_THROW(list.GetAsString(text), EConvertError);
        EXPECT_EQ(text, u"alt"_s);
    }
}

TEST(Buchungskreis, EveryNameReadIsWrittenAndReadBackUnchanged)
{
    // Only one outer pair of double quotes is taken off: ""RE"" is read as "RE" with its quotes,
    // and three quotes in a row leave one. Blanks within the quotes belong to the name.
    const struct
    {
        const char *name;
        QString text;
        QString read;
    } cases[] = {
        { "quote inside", u"1:\"RE\"KA\",\"1\""_s, u"RE\"KA"_s },
        { "quote inside, unquoted piece", u"1:RE\"KA,1"_s, u"RE\"KA"_s },
        { "in double quotes", u"1:\"\"RE\"\",\"1\""_s, u"\"RE\""_s },
        { "in apostrophes", u"1:\"'RE'\",\"1\""_s, u"'RE'"_s },
        { "a lone quote", u"1:\"\"\",\"1\""_s, u"\""_s },
        { "apostrophe inside", u"1:\"Rechnung's\",\"1\""_s, u"Rechnung's"_s },
        { "blanks inside the quotes", u"1:\" RE \",\"1\""_s, u" RE "_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBuchungskreisList list;
        list.SetAsString(c.text);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetItems(0)->Name(), c.read);
        // A name that can be read must also pass CheckName, or a list loaded from text could not
        // be written again.
        EXPECT_TRUE(TBuchungskreis::CheckName(c.read).isEmpty());
        QString written;
        list.GetAsString(written);
        TBuchungskreisList again;
        again.SetAsString(written);
        ASSERT_EQ(again.Count(), 1);
        EXPECT_EQ(again.GetItems(0)->Name(), c.read) << written.toStdString();
    }
}

TEST(Buchungskreis, ListTextAndLookUpByName)
{
    TBuchungskreisList list;
    list.SetAsString(u"1:\"RE\",\"1000\"|1:\"KA\",\"1\""_s);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AsString(), u"1:\"RE\",\"1000\"|1:\"KA\",\"1\""_s);
    // The look-up ignores case: "re" finds "RE".
    EXPECT_EQ(list.FindByName(u"re"_s), list.GetItems(0));
    EXPECT_EQ(list.FindByName(u"BA"_s), nullptr);
}
