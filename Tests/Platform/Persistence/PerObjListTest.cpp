#include "Platform/Persistence/PerObj.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// An object whose published property holds a detail it owns, and one without such a property.
class THolder : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(TPerObjAbs *Detail READ Detail)
public:
    TPerObjAbs *Detail() const { return FDetail; }

private:
    TPerObjAbs *FDetail = new TPerObjAbs(this);
};

class TPlain : public TPerObjAbs
{
    Q_OBJECT
};

namespace {

QString oidOf(int i)
{
    return u"%1"_s.arg(i, 16, 10, QChar(u'0'));
}

TPerObjAbs *item(TPerObjList &list, const QString &oid)
{
    auto *obj = new TPerObjAbs;
    obj->OID().SetAsString(oid);
    list.Add(obj);
    return obj;
}

} // namespace

// A long list finds by OID through its index, also after items were added, removed,
// extracted or given another OID; the first item with an OID wins.
TEST(PerObjList, FindStaysRightThroughEveryChange)
{
    TPerObjList list;
    QList<TPerObjAbs *> items;
    for (int i = 0; i < 200; ++i)
        items << item(list, oidOf(i));
    EXPECT_EQ(list.Find(oidOf(0)), items.at(0));
    EXPECT_EQ(list.Find(oidOf(199)), items.at(199));
    EXPECT_EQ(list.Find(oidOf(200)), nullptr);

    TPerObjAbs *added = item(list, oidOf(200));
    EXPECT_EQ(list.Find(oidOf(200)), added);
    TPerObjAbs *twin = item(list, oidOf(5));
    EXPECT_EQ(list.Find(oidOf(5)), items.at(5));

    list.Remove(items.at(5));
    EXPECT_EQ(list.Find(oidOf(5)), twin);
    EXPECT_EQ(list.Extract(items.at(7)), items.at(7));
    EXPECT_EQ(list.Find(oidOf(7)), nullptr);
    delete items.at(7);

    // a new item gets its OID once it is in the list
    TPerObjAbs *neu = item(list, QString());
    EXPECT_EQ(list.Find(oidOf(300)), nullptr);
    neu->OID().SetAsString(oidOf(300));
    EXPECT_EQ(list.Find(oidOf(300)), neu);
    items.at(9)->OID().SetAsString(oidOf(301));
    EXPECT_EQ(list.Find(oidOf(9)), nullptr);
    EXPECT_EQ(list.Find(oidOf(301)), items.at(9));

    list.Truncate(10);
    EXPECT_EQ(list.Find(oidOf(150)), nullptr);
    EXPECT_EQ(list.Find(oidOf(3)), items.at(3));
}

// An owning list frees its items with itself, also one that another object took as its child
// meanwhile, and the objects its items own; a list that owns nothing leaves its items alone.
TEST(PerObjList, FreesWhatItOwnsWithItself)
{
    QObject other;
    QList<QPointer<TPerObjAbs>> owned;
    QPointer<TPerObjAbs> detail, kept;
    {
        TPerObjList list;
        for (int i = 0; i < 3; ++i)
            owned << item(list, oidOf(i));
        detail = new TPerObjAbs(owned.at(0));
        owned.at(1)->setParent(&other);
        TPerObjList borrowing;
        borrowing.SetOwnsObjects(false);
        kept = new TPerObjAbs;
        borrowing.Add(kept);
        borrowing.Add(owned.at(2));
    }
    for (const QPointer<TPerObjAbs> &o : std::as_const(owned))
        EXPECT_TRUE(o.isNull());
    EXPECT_TRUE(detail.isNull());
    EXPECT_TRUE(other.children().isEmpty());
    ASSERT_FALSE(kept.isNull());
    delete kept.data();
}

// Items of different classes side by side: each is asked for the details its own class holds.
TEST(PerObjList, DirtyFollowsTheDetailsOfEachItemsClass)
{
    TPerObjList list;
    QList<TPerObjAbs *> items { new THolder, new TPlain, new THolder, new TPlain };
    for (TPerObjAbs *obj : items) {
        obj->SetObjectState(posClean);
        list.Add(obj);
    }
    list.SetObjectState(posClean);
    EXPECT_FALSE(list.Dirty());
    static_cast<THolder *>(items.at(2))->Detail()->SetObjectState(posUpdate);
    const bool expected[] = { false, false, true, false };
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items.at(i)->Dirty(), expected[i]);
    }
    EXPECT_TRUE(list.Dirty());
}

#include "PerObjListTest.moc"
