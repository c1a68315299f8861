/*
 * Checks free helper routines that fill, read and switch controls, from action tags and drop-down
 * lengths to list rows found by OID and a read-only switch for whole forms. Sets of licence
 * classes travel as bit masks with one bit per class number: the fill routines turn a mask and a
 * catalogue into combo items, and the reading routines turn the selection back into a number or a
 * mask. The small classes at the top publish as Qt properties the values the routines work with.
 * Because they declare Q_OBJECT in a source file, its moc output is included at the end.
 */
#include "Gui/Customs/fm_CustomModule.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "GuiTestSupport.h"
#include "Models/u_KlassenManager.h"
#include "Platform/Widgets/ObjectDataSet.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QComboBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A class rule of the licence-class catalogue, as the routines read it.
class TTestKlasse : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv READ Aktiv)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(int KlasseTyp READ KlasseTyp)
public:
    TTestKlasse(int typ, const QString &name, bool aktiv = true)
        : FTyp(typ)
        , FName(name)
        , FAktiv(aktiv)
    {
    }
    bool Aktiv() const { return FAktiv; }
    const QString &Name() const { return FName; }
    int KlasseTyp() const { return FTyp; }

private:
    int FTyp;
    QString FName;
    bool FAktiv;
};

// A rate made of a single number. Caption builds the text the combo is expected to show: 7 gives
// "7 %", since QString::number adds no trailing zeros.
class TTestMwStSatz : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(double MwStSatz READ MwStSatz)
public:
    explicit TTestMwStSatz(double satz)
        : FSatz(satz)
    {
    }
    double MwStSatz() const { return FSatz; }
    QString Caption() const override { return QString::number(FSatz) + u" %"_s; }

private:
    double FSatz;
};

namespace {

// Mofa (18), AM (1), B (5), BE (6), C1 (7, inactive), T (16).
void fillCatalogue(TPerObjList &catalogue)
{
    // The numbers don't rise: Mofa with 18 comes first, so catalogue order can be told from
    // numeric order. Only C1 is inactive, which is why five of the six classes are offered when
    // all are asked for.
    catalogue.Add(new TTestKlasse(18, u"Mofa"_s));
    catalogue.Add(new TTestKlasse(1, u"AM"_s));
    catalogue.Add(new TTestKlasse(5, u"B"_s));
    catalogue.Add(new TTestKlasse(6, u"BE"_s));
    catalogue.Add(new TTestKlasse(7, u"C1"_s, false));
    catalogue.Add(new TTestKlasse(16, u"T"_s));
}

// Gives the mask with just this class number set: bit(5) is 32, and bit(5) | bit(6) is 96. The
// number has to lie between 0 and 30 to give a positive int; the highest used here is 18.
constexpr int bit(int ordinal)
{
    return 1 << ordinal;
}

} // namespace

TEST(ControlUtilities, ActionTagsKeepTheLowByteOnly)
{
    TAction action;
    // Whatever lies above the low byte is dropped. 0x100 leaves 0, and making the action available
    // adds 4. 0x1FF leaves 0xFF, and taking the 4 away gives 0xFB.
    action.Tag = 0x100;
    SetActionAvailable(&action, true);
    EXPECT_EQ(action.Tag, 4);
    EXPECT_TRUE(IsActionAvailable(&action));
    action.Tag = 0x1FF;
    SetActionAvailable(&action, false);
    EXPECT_EQ(action.Tag, 0xFB);
    EXPECT_FALSE(IsActionAvailable(nullptr));
    // There is no result to compare; the call only has to return when given no action.
    SetActionAvailable(nullptr, true);
}

TEST(ControlUtilities, DropDownRowsAreLimitedByTheSettings)
{
    // 0 and 100 both end at 15, while 8 and 15 are taken as given. Both kinds of combo follow the
    // same rule.
    const struct
    {
        int rows;
        int expected;
    } cases[] = { { 0, 15 }, { 100, 15 }, { 8, 8 }, { 15, 15 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        TcxComboBox combo;
        SetComboDropDownRows(&combo, c.rows);
        EXPECT_EQ(combo.DropDownRows(), c.expected);
        TcxCheckComboBox check;
        SetCheckComboDropDownRows(&check, c.rows);
        EXPECT_EQ(check.DropDownRows(), c.expected);
    }
}

TEST(ControlUtilities, LicenceClassCombos)
{
    TPerObjList catalogue;
    fillCatalogue(catalogue);

    TcxImageComboBox combo;
    FillKlassenComboBox(&combo, bit(5) | bit(6) | bit(7), &catalogue);
    ASSERT_EQ(combo.ItemCount(), 2); // C1 is not active
    EXPECT_EQ(combo.ItemAt(0).Description, u"B"_s);
    // Nothing is selected yet, and that reads as 0, so 0 can't stand for a class. With row 1
    // selected the answer is 6, the class number of BE and not its row.
    EXPECT_EQ(GetSelectedKlasse(&combo), 0);
    combo.SetItemIndex(1);
    EXPECT_EQ(GetSelectedKlasse(&combo), 6);
    FillAllKlassenComboBox(&combo, &catalogue);
    EXPECT_EQ(combo.ItemCount(), 5);
    EXPECT_EQ(combo.ItemAt(0).Description, u"Mofa"_s); // catalogue order

    TcxCheckComboBox check;
    // The third argument names the classes that are listed but disabled, here T in row 2.
    FillKlassenCheckComboBox(&check, bit(1) | bit(5) | bit(16), bit(16), &catalogue);
    ASSERT_EQ(check.ItemCount(), 3);
    EXPECT_FALSE(check.ItemEnabled(2));
    // T is checked although its item is disabled, while Mofa (18) has no item here and is passed
    // over. With true, GetCheckedKlassen skips disabled items, so only B is left; the count below
    // includes T and gives 2.
    SetCheckedKlassen(&check, bit(5) | bit(16) | bit(18));
    EXPECT_EQ(GetCheckedKlassen(&check, false), bit(5) | bit(16));
    EXPECT_EQ(GetCheckedKlassen(&check, true), bit(5));
    EXPECT_EQ(CountCheckedComboItems(&check), 2);

    FillKlassenCheckComboBox(&check, 0, 0, &catalogue); // an empty set leaves the items
    EXPECT_EQ(check.ItemCount(), 3);
    FillAllKlassenCheckComboBox(&check, &catalogue);
    EXPECT_EQ(check.ItemCount(), 5);
    CheckAllCheckComboItems(&check);
    EXPECT_EQ(CountCheckedComboItems(&check), 5);
    UncheckAllCheckComboItems(&check);
    EXPECT_EQ(GetCheckedKlassen(&check, false), 0);
    EXPECT_EQ(GetCheckedKlassen(nullptr, false), 0);
}

TEST(ControlUtilities, LicenceClassCombosOfTheProgramsCatalogue)
{
    // Without a catalogue argument the routines take the program's own.
    TcxImageComboBox combo;
    // The bits are joined as BE, B and Mofa, but a mask has no order of its own, so the items
    // follow the catalogue.
    FillKlassenComboBox(&combo, KlasseBit(fskBE) | KlasseBit(fskB) | KlasseBit(fskMofa));
    ASSERT_EQ(combo.ItemCount(), 3);
    const QStringList names
        = { combo.ItemAt(0).Description, combo.ItemAt(1).Description, combo.ItemAt(2).Description };
    // The expected names come from the same manager, so the test fixes their order and not their
    // spelling.
    EXPECT_EQ(names,
        (QStringList { KlassenManager().GetKlasseName(fskMofa), KlassenManager().GetKlasseName(fskB),
            KlassenManager().GetKlasseName(fskBE) })); // catalogue order
    combo.SetItemIndex(1);
    EXPECT_EQ(GetSelectedKlasse(&combo), int(fskB));
    FillAllKlassenComboBox(&combo);
    // Holds as long as the program's catalogue has no inactive class, because the fill routine
    // leaves those out.
    EXPECT_EQ(combo.ItemCount(), KlassenManager().Klassen()->Count());

    TcxCheckComboBox check;
    FillKlassenCheckComboBox(&check, KlasseBit(fskA) | KlasseBit(fskT), KlasseBit(fskT));
    ASSERT_EQ(check.ItemCount(), 2);
    EXPECT_TRUE(check.ItemEnabled(0));
    EXPECT_FALSE(check.ItemEnabled(1));
    FillAllKlassenCheckComboBox(&check);
    ASSERT_EQ(check.ItemCount(), KlassenManager().Klassen()->Count());
    SetCheckedKlassen(&check, KlasseBit(fskC) | KlasseBit(fskCE));
    EXPECT_EQ(GetCheckedKlassen(&check, true), KlasseBit(fskC) | KlasseBit(fskCE));
}

TEST(ControlUtilities, ListsAndRatesInCombos)
{
    TPerObjList kunden;
    for (const auto &name : { u"Berger"_s, u"Çelik"_s }) {
        auto *k = new TTestKunde;
        k->SetName(name);
        kunden.Add(k);
    }
    TcxCheckComboBox check;
    FillCheckComboBoxFromList(&check, &kunden, true);
    ASSERT_EQ(check.ItemCount(), 2);
    EXPECT_EQ(check.ItemDescription(1), u"Çelik"_s);
    // The tag leads from a row back to its object. It is a plain pointer, so the list has to
    // outlive the use of the items.
    EXPECT_EQ(check.ItemTag(1).value<QObject *>(), kunden.Items(1));
    EXPECT_EQ(CountCheckedComboItems(&check), 2);
    int clicked = -1;
    const int button = AddMarkItemsButton(&check, [&](int index) { clicked = index; });
    EXPECT_GE(button, 0);

    TPerObjList rates;
    rates.Add(new TTestMwStSatz(19));
    rates.Add(new TTestMwStSatz(7));
    TcxImageComboBox rate;
    FillMwStSatzImageComboBox(&rate, &rates);
    ASSERT_EQ(rate.ItemCount(), 2);
    EXPECT_EQ(rate.ItemAt(1).Description, u"7 %"_s);
    EXPECT_DOUBLE_EQ(rate.ItemAt(1).Value.toDouble(), 7.0);
    // The item is found by its numeric value and not by its text: 19.0 selects row 0.
    rate.SetEditValue(19.0);
    EXPECT_EQ(rate.ItemIndex(), 0);
}

TEST(ControlUtilities, LookupCombosKeepFieldsSetBefore)
{
    TPerObjList list;
    TcxLookupComboBox combo;
    // Set before the setup call, which must keep it and fill in only the key field that is still
    // empty.
    combo.Properties().ListFieldNames = u"Name"_s;
    SetupLookupComboBox(&combo, &list);
    EXPECT_EQ(combo.Properties().ListFieldNames, u"Name"_s);
    EXPECT_EQ(combo.Properties().KeyFieldNames, u"OIDAsString"_s);
    EXPECT_EQ(combo.Properties().ListSource, &list);

    TcxLookupComboBox staticLookup;
    // The static variant gets no fields beforehand and supplies Name and InternalKey itself.
    SetupStaticLookupComboBox(&staticLookup, &list);
    EXPECT_EQ(staticLookup.Properties().ListFieldNames, u"Name"_s);
    EXPECT_EQ(staticLookup.Properties().KeyFieldNames, u"InternalKey"_s);

    TcxEditRepositoryLookupComboBoxItem item;
    item.Properties.ListFieldNames = u"Caption"_s;
    // Without a repository item the call has to throw. With one, the key field and the list are
    // read through ActiveProperties.
    EXPECT_THROW(SetupRepositoryLookupComboBox(&combo, &list, nullptr), Exception);
    SetupRepositoryLookupComboBox(&combo, &list, &item);
    EXPECT_EQ(combo.ActiveProperties().KeyFieldNames, u"OIDAsString"_s);
    EXPECT_EQ(combo.ActiveProperties().ListSource, &list);
}

TEST(ControlUtilities, LookupValueGoesThroughTheRecord)
{
    TPerObjList list;
    auto *k = new TTestKunde;
    k->SetName(u"Yıldız"_s);
    k->OID().GetNextValue();
    list.Add(k);
    // This is the record being edited, not an entry of the list: the combo shows the name of the
    // listed object and puts that object's OID into Notiz of the record.
    TTestKunde edited;
    TtiRecordDataSet dataSet;
    dataSet.SetObject(&edited);
    dataSet.Open();
    TDataSource source;
    source.SetDataSet(&dataSet);
    TcxLookupComboBox combo;
    SetupLookupComboBoxFields(&combo, &list, u"Name"_s, u"OIDAsString"_s);
    BindDBEdit(&combo, &source, u"Notiz"_s);
    SetDBLookupComboValue(&combo, k->OIDAsString());
    EXPECT_EQ(combo.Text(), u"Yıldız"_s);
    EXPECT_EQ(dataSet.FieldValue(u"Notiz"_s).toString(), k->OIDAsString());
    // Setting the value switched the record to edit state, and it is still there because nothing
    // has been posted.
    EXPECT_EQ(dataSet.State(), TtiRecordDataSet::dsEdit);
}

TEST(ControlUtilities, ListViewRowsByOID)
{
    TPerObjList list;
    for (const auto &name : { u"Adam"_s, u"Bea"_s, u"Cem"_s }) {
        auto *k = new TTestKunde;
        k->SetName(name);
        k->OID().GetNextValue();
        list.Add(k);
    }
    TtiVTListView view;
    view.AddColumn(u"Name"_s, u"Name"_s, 100);
    view.SetData(&list);
    // No row has this OID and the fallback is off, so nothing gets the focus: the row is -1 and
    // the focused OID empty.
    SelectNodeByOID(&view, u"0000000000000000"_s, false, true);
    EXPECT_EQ(view.FocusedRow(), -1);
    EXPECT_EQ(GetFocusedNodeOID(&view), QString());
    SelectNodeByOID(&view, list.ItemAs<TTestKunde>(2)->OIDAsString(), false, true);
    EXPECT_EQ(GetFocusedNodeOID(&view), list.ItemAs<TTestKunde>(2)->OIDAsString());
    SelectNodeByOID(&view, QString(16, u' '), true, true); // a null OID with fallback: the first row
    EXPECT_EQ(view.FocusedRow(), 0);
    view.resize(200, 200);
    view.show();
    // The focus is moved to the last row first, so SelectTopNode has to bring it back to row 0 and
    // leave just that row selected.
    view.SetFocusedObject(list.Items(2));
    SelectTopNode(&view);
    EXPECT_EQ(view.FocusedRow(), 0);
    EXPECT_EQ(view.SelectedCount(), 1);
    EXPECT_EQ(GetNodeDataObject(&view, 1), list.Items(1));
    view.SetCheckBoxes(true);
    view.SetChecked(list.Items(0), true);
    EXPECT_EQ(CountCheckedNodes(&view), 1);
}

TEST(ControlUtilities, ReadOnlySwitchStopsAtFrames)
{
    // Lives on the stack and becomes the parent of the widgets added to its layout, so it deletes
    // them and nothing is freed by hand.
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new TcxTextEdit;
    auto *radio = new QRadioButton(u"Einnahme"_s);
    auto *checks = new TcxCheckListBox;
    auto *frame = new TfmCustomModule;
    auto *inFrame = new TcxTextEdit(frame);
    layout->addWidget(edit);
    layout->addWidget(radio);
    layout->addWidget(checks);
    layout->addWidget(frame);
    // Editors and the check list have a read-only state of their own and get that; a radio button
    // has none in Qt and is disabled instead. Switching back enables it again.
    SetComponentsReadOnly(&form, true);
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_FALSE(radio->isEnabled());
    EXPECT_TRUE(checks->ReadOnly());
    EXPECT_FALSE(inFrame->ReadOnly()); // the frame switches its own editors
    SetComponentsReadOnly(&form, false);
    EXPECT_TRUE(radio->isEnabled());
}

#include "ControlUtilitiesTest.moc"
