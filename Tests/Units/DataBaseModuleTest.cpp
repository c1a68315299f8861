/*
 * Checks how the data module finds, captions and closes its cached lists, and that its fixed
 * lookups have their entries. The first test registers two list classes in different groups,
 * creates the module and then closes one group after the other. The second reads lookups from a
 * new module without connecting a database.
 */
#include "dm_DataBase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class TModulTestItem : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
    // Contains the OID, so the caption expected below also shows which item was found.
    QString Caption() const override { return u"Eintrag "_s + OIDAsString(); }
};

class TModulTestList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
};

// Same as the list above but a class of its own, because lists are looked up by class or class
// name.
class TModulTestLookupList : public TCustomDBObjectList
{
    Q_OBJECT
public:
    using TCustomDBObjectList::TCustomDBObjectList;
};

TEST(DataBaseModule, CachedListsPlugInAndAreFoundByOID)
{
    TdmDataBase::RegisterCachedList<TModulTestList>();
    TdmDataBase::RegisterCachedList<TModulTestLookupList>(TCachedListGroup::DynamicLookup);
    TdmDataBase dm;
    EXPECT_EQ(TdmDataBase::Instance(), &dm);
    auto *list = dm.Cached<TModulTestList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dm.CachedList(u"TModulTestList"_s), list);
    auto *item = new TModulTestItem;
    item->SetOIDAsString(u"A000000000000001"_s);
    list->Add(item);
    // Set away from posEmpty, so that the check after closing proves a reset.
    list->SetObjectState(posClean);
    dm.Cached<TModulTestLookupList>()->Add(new TModulTestItem);

    EXPECT_EQ(dm.FindCached(&TModulTestList::staticMetaObject, u"A000000000000001"_s), item);
    EXPECT_EQ(dm.FindCached(u"TModulTestList"_s, QString(16, u' ')), nullptr);
    EXPECT_EQ(dm.FindCached(u"TModulTestList"_s, u"B000000000000001"_s), nullptr);
    EXPECT_EQ(dm.CachedCaption(u"TModulTestList"_s, u"A000000000000001"_s), u"Eintrag A000000000000001"_s);
    EXPECT_EQ(dm.CachedCaption(u"TModulTestList"_s, u"B000000000000001"_s), QString());
    EXPECT_EQ(dm.CachedList(u"TGibtEsNicht"_s), nullptr);

    dm.CloseStammdaten();   // master lists only
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->ObjectState(), posEmpty);
    EXPECT_EQ(dm.FindCached(&TModulTestList::staticMetaObject, u"A000000000000001"_s), nullptr);
    // The lookup list keeps its item until its own group is closed.
    EXPECT_EQ(dm.Cached<TModulTestLookupList>()->Count(), 1);
    dm.CloseDynamicLookups();
    EXPECT_EQ(dm.Cached<TModulTestLookupList>()->Count(), 0);
}

TEST(DataBaseModule, StaticLookupsAreFilled)
{
    TdmDataBase dm;
    EXPECT_EQ(dm.LkpPraxisFahrtart().Count(), 6);
    EXPECT_EQ(dm.LkpKontotyp().Count(), 4);
    QString name;
    dm.GetPraxisFahrtartName(u"n"_s, name);
    EXPECT_EQ(name, u"Nachtfahrt"_s);
    // Preset to tell an untouched result from a cleared one: Q has no entry, so x stays.
    QString shortName = u"x"_s;
    dm.GetPraxisFahrtartShortName(u"Q"_s, shortName);
    EXPECT_EQ(shortName, u"x"_s);
}

#include "DataBaseModuleTest.moc"
