#include "GuiTestSupport.h"
#include "Platform/Persistence/PerObj.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TTestKunde *addLookupKunde(TPerObjList &list, const QString &name)
{
    auto *k = new TTestKunde;
    k->SetName(name);
    list.Add(k);
    return k;
}

QStringList lookupTexts(const TcxLookupComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.Combo()->count(); ++i)
        texts << box.Combo()->itemText(i);
    return texts;
}

} // namespace

// The kept object is offered besides the list's entries, sorted in, across every reading of
// the list, once only when the list holds its key as well, and no longer once it is replaced
// or gone.
TEST(LookupComboBox, AKeptObjectIsOfferedBesidesTheListUntilReplaced)
{
    TPerObjList liste;
    addLookupKunde(liste, u"Berg"_s);
    addLookupKunde(liste, u"Zimmermann"_s);
    auto kept = std::make_unique<TTestKunde>();
    kept->SetName(u"Öhler"_s);
    TcxLookupComboBox box;
    box.Properties().KeyFieldNames = u"Name"_s;
    box.Properties().ListFieldNames = u"Name"_s;
    box.Properties().Sorted = true;
    box.SetListSource(&liste);
    box.SetEditValue(u"Öhler"_s);
    EXPECT_EQ(box.Text(), QString()); // the list does not hold it
    box.SetKeptObject(kept.get());
    EXPECT_EQ(box.Text(), u"Öhler"_s);
    EXPECT_EQ(box.SelectedObject(), kept.get());
    EXPECT_EQ(lookupTexts(box), (QStringList { u"Berg"_s, u"Öhler"_s, u"Zimmermann"_s }));
    box.SetEditValue(u"Berg"_s);
    box.RefreshList();
    EXPECT_EQ(lookupTexts(box), (QStringList { u"Berg"_s, u"Öhler"_s, u"Zimmermann"_s }));
    TTestKunde *same = addLookupKunde(liste, u"Öhler"_s);
    box.SetEditValue(u"Öhler"_s);
    EXPECT_EQ(lookupTexts(box), (QStringList { u"Berg"_s, u"Öhler"_s, u"Zimmermann"_s }));
    EXPECT_EQ(box.SelectedObject(), same); // the list's own
    liste.Remove(same);
    kept.reset();
    box.RefreshList();
    EXPECT_EQ(lookupTexts(box), (QStringList { u"Berg"_s, u"Zimmermann"_s }));
    auto other = std::make_unique<TTestKunde>();
    other->SetName(u"Übel"_s);
    box.SetKeptObject(other.get());
    box.SetKeptObject(nullptr);
    EXPECT_EQ(lookupTexts(box), (QStringList { u"Berg"_s, u"Zimmermann"_s }));
}
