/*
 * Checks the fixed key and name lists: lookups by key and by name, what happens when nothing
 * matches, and the keys of several lists in their order. A list is filled with FillItems before it
 * is queried.
 */
#include "Core/u_StaticLookups.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StaticLookups, KeysAndNames)
{
    TLkpPraxisFahrtartList kinds;
    kinds.FillItems();
    ASSERT_EQ(kinds.Count(), 6);
    ASSERT_NE(kinds.FindByKey(u"f"_s), nullptr);
    EXPECT_EQ(kinds.FindByKey(u"f"_s)->Name(), u"Übungsstunde"_s);
    EXPECT_EQ(kinds.FindByKey(u""_s), nullptr);
    // The last entry of six gives 6, so this index counts from 1, whereas Items counts from 0. An
    // unknown key gives -1.
    EXPECT_EQ(kinds.GetItemIndexByKey(u"P"_s), 6);
    EXPECT_EQ(kinds.GetItemIndexByKey(u"X"_s), -1);
    // The preset text proves that an unknown key leaves the output variable alone, so a caller can
    // put a fallback there first.
    QString shortName = u"unverändert"_s;
    kinds.GetShortNameByKey(u"X"_s, shortName);
    EXPECT_EQ(shortName, u"unverändert"_s);
    kinds.GetShortNameByKey(u"u"_s, shortName);
    EXPECT_EQ(shortName, u"ÜL"_s);

    TLkpFahrzeugtypList vehicles;
    vehicles.FillItems();
    QString name = u"vorher"_s;
    vehicles.GetNameByKey(u"Q"_s, name);
    EXPECT_EQ(name, u"vorher"_s);
    // Keys are found regardless of case: "z" reaches the entry whose key is "Z".
    vehicles.GetNameByKey(u"z"_s, name);
    EXPECT_EQ(name, u"Zweirad"_s);

    TLkpPruefergebnisList results;
    results.FillItems();
    QString key;
    results.GetKeyByName(u"BESTANDEN"_s, key);
    EXPECT_EQ(key, u"B"_s);
    // Needed because a failed search leaves the variable as it was and "B" would remain. "nicht"
    // finds nothing although "nicht angetreten" begins with it, so the whole name must match.
    key.clear();
    results.GetKeyByName(u"nicht"_s, key);
    EXPECT_EQ(key, QString());
    EXPECT_EQ(results.Items(3)->Name(), u"nicht angetreten"_s);
}

TEST(StaticLookups, EveryListHasItsEntries)
{
    const struct
    {
        const char *name;
        // The pointer makes the struct impossible to copy, so the loop has to take the cases by
        // reference.
        std::unique_ptr<TLkpCustomItems> list;
        QStringList keys;
    } cases[] = {
        { "vehicle", std::make_unique<TLkpFahrzeugtypList>(), { u"P"_s, u"L"_s, u"B"_s, u"Z"_s } },
        { "marital", std::make_unique<TLkpFamilienstandList>(), { u"L"_s, u"V"_s, u"G"_s, u"W"_s } },
        { "exam kind", std::make_unique<TLkpPruefartList>(), { u"T"_s, u"P"_s } },
        { "payment", std::make_unique<TLkpZahlweiseList>(), { u"B"_s, u"R"_s, u"K"_s, u"L"_s } },
        { "account", std::make_unique<TLkpKontotypList>(), { u"F"_s, u"E"_s, u"A"_s, u"S"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.list->FillItems();
        QStringList keys;
        for (int i = 0; i < c.list->Count(); ++i)
            keys << c.list->Items(i)->InternalKey();
        // Comparing whole lists checks the order of the entries as well as their presence.
        EXPECT_EQ(keys, c.keys);
    }
}
