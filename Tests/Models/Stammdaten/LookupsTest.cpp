/*
 * Checks the lookup lists for postcodes, occupations and nationalities: searching in memory,
 * saving, exporting and caching. Occupations and nationalities share one item base class and one
 * set of save visitors, and the class of the item decides the table. Their cached lists are read
 * once and then served from memory until the data module closes them.
 */
#include "StammdatenTestSupport.h"

#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Platform/Persistence/PerMgr.h"

using namespace Qt::StringLiterals;

TEST(Lookups, PropertiesTablesAndItemClasses)
{
    EXPECT_EQ(PublishedNamesAfter(TLkpPostleitzahl::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"PLZ"_s, u"Ort"_s }));
    EXPECT_EQ(PublishedNamesAfter(TLkpBeruf::staticMetaObject, TCustomDBObject::staticMetaObject),
        QStringList { u"Name"_s });
    // The shared base class has no table of its own; the tables belong to the derived item
    // classes.
    EXPECT_EQ(TLkpCustomDynamicItem::GetTableName(&TLkpCustomDynamicItem::staticMetaObject), QString());
    TLkpBerufList berufe;
    TLkpStaatsangehoerigkeitList nationen;
    EXPECT_EQ(berufe.GetVersionName(), u"LKP_BERUF"_s);
    EXPECT_EQ(nationen.GetVersionName(), u"LKP_STAATSANGEHOERIGKEIT"_s);
    // The caller owns the item that CreateItem returns, hence the unique_ptr. Its meta-object must
    // be that of the nationality class, as saving depends on it.
    std::unique_ptr<TLkpCustomDynamicItem> item(nationen.CreateItem());
    EXPECT_EQ(item->metaObject(), &TLkpStaatsangehoerigkeit::staticMetaObject);
}

TEST(Lookups, PostcodeAndTownFindEachOther)
{
    TLkpPostleitzahlList list;
    const struct
    {
        const char *plz, *ort;
    } entries[] = { { "97070", "Würzburg" }, { "97072", "Würzburg" }, { "97070", "Wuerzburg alt" },
        { "12345", "Musterstadt" } };
    // 97070 and Würzburg both occur twice, so the order of insertion decides the hits: 97070 leads
    // to Würzburg and not to the later Wuerzburg alt.
    for (const auto &e : entries) {
        auto *p = new TLkpPostleitzahl;
        p->SetPLZ(QString::fromUtf8(e.plz));
        p->SetOrt(QString::fromUtf8(e.ort));
        list.Add(p);
    }
    EXPECT_EQ(list.FindOrtByPLZ(u"97070"_s), u"Würzburg"_s); // the entry read first
    EXPECT_EQ(list.FindOrtByPLZ(u"99999"_s), QString());
    // Towns are found regardless of case, and Würzburg gives 97070, the first of its two
    // postcodes.
    EXPECT_EQ(list.FindPLZByOrt(u"MUSTERSTADT"_s), u"12345"_s);
    EXPECT_EQ(list.FindPLZByOrt(u"würzburg"_s), u"97070"_s);
}

class LookupsDb : public DatabaseFixture
{
};

TEST_F(LookupsDb, PostcodesReadSaveAndExport)
{
    TLkpPostleitzahl p;
    p.SetPLZ(u"97070"_s);
    p.SetOrt(u"Würzburg"_s);
    p.Save();
    TLkpPostleitzahlList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItems(0)->ObjectState(), posClean);
    EXPECT_EQ(list.FindOrtByPLZ(u"97070"_s), u"Würzburg"_s);
    TLkpPostleitzahl &g = *list.GetItems(0);
    g.SetOrt(u"Würzburg-Zellerau"_s);
    g.Save();
    EXPECT_EQ(Scalar(u"select ORT from LKP_POSTLEITZAHL"_s), u"Würzburg-Zellerau"_s);
    const QList<TExchangeRecord> records = ReadFullReplication(TLkpPostleitzahl::staticMetaObject);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].ClassName, u"TLkpPostleitzahl"_s);
    EXPECT_EQ(records[0].Values.value(u"PLZ"_s).toString(), u"97070"_s);
    g.SetDeleted(true);
    g.Save();
    EXPECT_EQ(Count(u"LKP_POSTLEITZAHL"_s), 0);
}

TEST_F(LookupsDb, OneImplementationWritesEachItemClassIntoItsTable)
{
    // Both save groups hold the same visitor classes, so a change to that code affects both
    // tables.
    EXPECT_EQ(gTIPerMgr().VisMgr().VisitorClasses(u"TLkpBeruf_Save"_s),
        gTIPerMgr().VisMgr().VisitorClasses(u"TLkpStaatsangehoerigkeit_Save"_s));
    TLkpStaatsangehoerigkeit nation;
    nation.SetName(u"türkisch"_s);
    nation.Save();
    TLkpBeruf beruf;
    beruf.SetName(u"Straßenbauer"_s);
    beruf.Save();
    EXPECT_EQ(Scalar(u"select NAME from LKP_STAATSANGEHOERIGKEIT"_s), u"türkisch"_s);
    EXPECT_EQ(Scalar(u"select NAME from LKP_BERUF"_s), u"Straßenbauer"_s);

    beruf.SetName(u"Tiefbauer"_s);
    beruf.Save();
    EXPECT_EQ(Scalar(u"select NAME from LKP_BERUF"_s), u"Tiefbauer"_s);
    const QList<TExchangeRecord> records = ReadFullReplication(TLkpBeruf::staticMetaObject);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].ClassName, u"TLkpBeruf"_s);
    EXPECT_EQ(records[0].Values.value(u"Name"_s).toString(), u"Tiefbauer"_s);
    EXPECT_EQ(ReadFullReplication(TLkpStaatsangehoerigkeit::staticMetaObject).size(), 1);
    nation.SetDeleted(true);
    nation.Save();
    // Deleting the nationality leaves the occupation as the one remaining row, which shows that
    // the delete picks its table by class as well.
    EXPECT_EQ(Count(u"LKP_STAATSANGEHOERIGKEIT"_s) + Count(u"LKP_BERUF"_s), 1);
}

TEST_F(LookupsDb, DynamicListsAreReadOnceUntilClosed)
{
    TdmDataBase dm;
    auto *berufe = dm.Cached<TLkpBerufList>();
    ASSERT_NE(berufe, nullptr);
    Exec(u"insert into LKP_BERUF (OID, NAME) values ('B000000000000001', 'Maurer')"_s);
    dm.ExecuteVisitor(u"READ_LOOKUP_DYNAMIC"_s, berufe);
    ASSERT_EQ(berufe->Count(), 1);
    EXPECT_EQ(berufe->GetItems(0)->metaObject(), &TLkpBeruf::staticMetaObject);
    EXPECT_EQ(berufe->GetItems(0)->Name(), u"Maurer"_s);
    EXPECT_EQ(berufe->GetItems(0)->ObjectState(), posClean);

    Exec(u"insert into LKP_BERUF (OID, NAME) values ('B000000000000002', 'Bäcker')"_s);
    dm.ExecuteVisitor(u"READ_LOOKUP_DYNAMIC"_s, berufe); // posClean: nothing read
    EXPECT_EQ(berufe->Count(), 1);
    // The second row was inserted while the list was already clean. Closing empties the list, and
    // only then does EnsureRead fetch both rows.
    dm.CloseDynamicLookups();
    EXPECT_EQ(berufe->Count(), 0);
    EnsureRead(berufe);
    EXPECT_EQ(berufe->Count(), 2);
    // Filling one cached list leaves the other untouched.
    EXPECT_EQ(dm.Cached<TLkpStaatsangehoerigkeitList>()->Count(), 0);
    // Two inserts must have raised the table counter at least twice; the exact value is left open.
    EXPECT_GE(berufe->GetTableVersion(), 2);
}
