/*
 * Tests a list view, its sort keys, the view manager and the letter filter against a small
 * customer class, through real widgets and simulated clicks. Customers are put in a TPerObjList,
 * the view is given columns and the list through SetData, and the tests then sort, filter, resize
 * or free objects and read the result back by shown row. What is expected is written out by hand,
 * except where sort keys are held against QCollator and column widths against what the tree itself
 * measures. Band colours, the sort column's colour, the clear key, the main form and the options
 * are shared by the whole process, so tests that change them put something back before they end.
 * Work the view defers is brought about by processing events before the result is read.
 */
#include "Core/u_FileUtils.h"
#include "Core/u_LetterFilterManager.h"
#include "Core/u_Options.h"
#include "Core/u_ViewManager.h"
#include "GuiTestSupport.h"
#include "LayoutCheck.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/IniFile.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "UserActions.h"

#include <QAction>
#include <QCollator>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Makes a customer with a new OID and the state posClean, as if it were loaded and unchanged, and
// adds it to the list. The returned pointer is for later checks; a caller must not delete it while
// an owning list still holds it.
TTestKunde *addKunde(TPerObjList &list, const QString &name, TDateTime datum = 0, double guthaben = 0)
{
    auto *k = new TTestKunde;
    k->SetName(name);
    k->SetGeburtsdatum(datum);
    k->SetGuthaben(Currency::FromDouble(guthaben));
    k->OID().GetNextValue();
    k->SetObjectState(posClean);
    list.Add(k);
    return k;
}

// A list of customers by name shown in a one-column list view.
struct NameList
{
    // The customers are added before SetData, so the view starts with its rows in the order of the
    // names given.
    explicit NameList(std::initializer_list<QString> names)
    {
        for (const QString &name : names)
            addKunde(list, name);
        view.AddColumn(u"Name"_s, u"Name"_s, 120);
        view.SetData(&list);
    }
    // The index counts in the list, not in the shown rows, so it finds the same customer however
    // the view is sorted or filtered.
    TTestKunde *Item(int index) const { return list.ItemAs<TTestKunde>(index); }
    // Declared before the view so that it is destroyed after it: the view never outlives the list
    // it shows.
    TPerObjList list;
    TtiVTListView view;
};

// Reads the rows from top to bottom as they are shown, after sorting and filtering. Each row must
// still have its object: a row whose object was freed gives null from ObjectAt, so the event loop
// has to turn before this is called.
QStringList shownNames(const TtiVTListView &view)
{
    QStringList names;
    for (int row = 0; row < view.RowCount(); ++row)
        names << qobject_cast<TTestKunde *>(view.ObjectAt(row))->Name();
    return names;
}

} // namespace

TEST(ObjectListView, ColumnsShowPropertiesByName)
{
    TPerObjList list;
    // 2008 is a leap year, so 29 February is a real date and must come out with its day and month
    // unchanged.
    TTestKunde *k = addKunde(list, u"Öztürk"_s, EncodeDate(2008, 2, 29), 1234.5);
    k->SetAktiv(true);
    k->SetArt(TTestKunde::artFirma);
    TTestKunde *leer = addKunde(list, u"Ohne Datum"_s);
    leer->SetGeburtsdatum(0);

    TtiVTListView view;
    view.AddColumn(u"Name"_s, u"Name"_s, 120);
    view.AddColumn(u"Geburtsdatum"_s, u"Geburtsdatum"_s, 90, lckDate);
    view.AddColumn(u"Guthaben"_s, u"Guthaben"_s, 80);
    view.AddColumn(u"Aktiv"_s, u"Aktiv"_s, 50);
    view.AddColumn(u"Art"_s, u"Art"_s, 50);
    // This column has no field name; its text comes from the function alone. The expected <Öztürk>
    // also shows that a customer's caption is its name.
    TListColumn derived;
    derived.Caption = u"Anzeige"_s;
    derived.Derive = [](const TPerObjAbs *obj) { return u"<"_s + obj->Caption() + u">"_s; };
    view.AddColumn(derived);
    view.SetData(&list);

    // CellText takes the object and a column number, so these checks do not depend on the row an
    // object stands in.
    const TObjectListModel *m = view.Model();
    EXPECT_EQ(m->CellText(k, 0), u"Öztürk"_s);
    EXPECT_EQ(m->CellText(k, 1), u"29.02.2008"_s);
    EXPECT_EQ(m->CellText(k, 2), u"1.234,50"_s);
    EXPECT_EQ(m->CellText(k, 3), u"Ja"_s);
    EXPECT_EQ(m->CellText(k, 4), u"artFirma"_s);
    EXPECT_EQ(m->CellText(k, 5), u"<Öztürk>"_s);
    EXPECT_EQ(m->CellText(leer, 1), QString()); // no date
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Geburtsdatum"_s);
}

TEST(ObjectListView, SortsByColumnAndKeepsTheSelection)
{
    TPerObjList list;
    addKunde(list, u"Zimmermann"_s, EncodeDate(1990, 1, 1), 5);
    TTestKunde *aepfel = addKunde(list, u"Äpfelbaum"_s, EncodeDate(1985, 1, 1), -20);
    addKunde(list, u"apel"_s, EncodeDate(2001, 1, 1), 300);
    addKunde(list, u"Berg"_s, EncodeDate(1970, 1, 1), 0.5);
    TtiVTListView view;
    view.AddColumn(u"Name"_s, u"Name"_s, 120);
    view.AddColumn(u"Guthaben"_s, u"Guthaben"_s, 80);
    view.SetData(&list);
    view.SetFocusedObject(aepfel);

    // apel comes before Äpfelbaum because e comes before f in the third letter; the umlaut and the
    // small a would matter only if the base letters were the same.
    view.Model()->SetSort(0, Qt::AscendingOrder);
    EXPECT_EQ(shownNames(view), (QStringList { u"apel"_s, u"Äpfelbaum"_s, u"Berg"_s, u"Zimmermann"_s }));
    // The amounts descend as 300, 5, 0.5, -20. Compared as text, 5 would stand before 300.
    view.Model()->SetSort(1, Qt::DescendingOrder); // money by value, not by text
    EXPECT_EQ(shownNames(view), (QStringList { u"apel"_s, u"Zimmermann"_s, u"Berg"_s, u"Äpfelbaum"_s }));
    // Focus and selection belong to the object, not to the row number: Äpfelbaum moved from row 1
    // in the first sort to row 3 in the second and is still the one selected.
    EXPECT_EQ(view.FocusedObject(), aepfel);
    EXPECT_EQ(view.SelectedObjects(), QList<TPerObjAbs *> { aepfel });
}

TEST(SortKey, OrdersAsTheComparisonsOfTheirValuesDid)
{
    // The integer pair is 2^53 + 1 and 2^53. As doubles both would be 9007199254740992 and compare
    // as equal, so integer keys must be compared as integers. In the chained keys RE/10 follows
    // RE/9 because the first parts tie, while KA/9 precedes RE/1 because the first parts already
    // differ.
    const struct
    {
        const char *name;
        // A default-made TSortKey stands for no value and sorts before even a number as low as
        // -1e300.
        TSortKey a, b;
        // The exact result of comparing a with b, so Compare has to return -1, 0 or 1 and not just
        // some number of the right sign.
        int expected;
    } cases[] = {
        { "numbers by value", TSortKey::Number(9.5), TSortKey::Number(10), -1 },
        { "integers beyond a double's precision", TSortKey::Integer(9007199254740993),
            TSortKey::Integer(9007199254740992), 1 },
        { "an integer and a number by value", TSortKey::Integer(3), TSortKey::Number(2.5), 1 },
        { "text without case", TSortKey::Text(u"miete"_s), TSortKey::Text(u"Miete"_s), 0 },
        { "text with case", TSortKey::Text(u"miete"_s, Qt::CaseSensitive),
            TSortKey::Text(u"Miete"_s, Qt::CaseSensitive), -1 },
        { "umlauts in German order", TSortKey::Text(u"Äpfel"_s), TSortKey::Text(u"Berg"_s), -1 },
        { "digit runs by value", TSortKey::Text(u"Raum 9"_s), TSortKey::Text(u"Raum 10"_s), -1 },
        { "ordinal without case", TSortKey::Ordinal(u"abc"_s), TSortKey::Ordinal(u"ABD"_s), -1 },
        { "no value first", TSortKey(), TSortKey::Number(-1e300), -1 },
        { "the next key decides a tie", TSortKey::Text(u"RE"_s).Then(TSortKey::Integer(10)),
            TSortKey::Text(u"RE"_s).Then(TSortKey::Integer(9)), 1 },
        { "the first key decides before the next", TSortKey::Text(u"KA"_s).Then(TSortKey::Integer(9)),
            TSortKey::Text(u"RE"_s).Then(TSortKey::Integer(1)), -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Compare(c.b), c.expected);
        // Swapping the sides must flip the sign, and a tie must stay 0. Sorting relies on this: an
        // order that contradicts itself could leave rows anywhere.
        EXPECT_EQ(c.b.Compare(c.a), -c.expected);
    }
}

TEST(SortKey, TextKeysOrderAsTheGermanCollator)
{
    // names that share their first bytes, umlauts composed and not, case, digits, signs
    const QStringList texts { QString(), u"a"_s, u"A"_s, u"ä"_s, u"a\u0308"_s, u"ß"_s, u"ss"_s, u"Müller"_s,
        u"Mueller"_s, u"Muller"_s, u"Zimmermann-Schulze, Anna"_s, u"Zimmermann-Schulze, anna"_s,
        u"Zimmermann-Schulze, Anne"_s, u"Zimmermann-Schulze"_s, u"Raum 9"_s, u"Raum 10"_s, u"Raum 010"_s,
        u"O'Brien"_s, u"Öztürk, Mehmet (Memo)"_s, u"Özdemir"_s, u" Berg"_s, u"Berg"_s, u"Łukasz"_s };
    for (const Qt::CaseSensitivity sensitivity : { Qt::CaseInsensitive, Qt::CaseSensitive }) {
        // The collator is set up with German rules and the same case setting as the keys. A
        // different locale or option here would report differences that are not errors of the
        // keys.
        QCollator collator(QLocale(QLocale::German, QLocale::Germany));
        collator.setCaseSensitivity(sensitivity);
        // Numeric mode compares a run of digits by its value, so that Raum 9 comes before Raum 10.
        collator.setNumericMode(true);
        // Each text meets each other one in both orders and also itself, 23 times 23 pairs for
        // each case setting, so ties and reversed pairs are covered too.
        for (const QString &a : texts)
            for (const QString &b : texts) {
                SCOPED_TRACE(qPrintable(u"%1 | %2 | %3"_s.arg(a, b).arg(int(sensitivity))));
                const int expected = collator.compare(a, b);
                // The collator promises only a sign, not a size, so its result is brought to -1, 0
                // or 1 before it is compared: a result of 7 would become 1 - 0 = 1, one of -3
                // would become 0 - 1 = -1.
                EXPECT_EQ(TSortKey::Text(a, sensitivity).Compare(TSortKey::Text(b, sensitivity)),
                    (expected > 0) - (expected < 0));
            }
    }
}

// Texts of letters, umlauts, signs and digit runs that share their beginnings in many ways, and
// characters beyond them: every pair orders as the collator orders it.
TEST(SortKey, TextKeysOfManyLikeTextsOrderAsTheGermanCollator)
{
    // The long digit runs do not fit into 32 bits and differ in length, so they show whether runs
    // are compared by value; 007 adds leading zeros. The a with a combining mark is the decomposed
    // form of ä, and the zero-width space and the tab are characters a collator may treat
    // specially.
    const QStringList pieces { u"a"_s, u"A"_s, u"ä"_s, u"Ä"_s, u"o"_s, u"ö"_s, u"u"_s, u"Ü"_s, u"z"_s,
        u"ss"_s, u"ß"_s, u" "_s, u"-"_s, u","_s, u"."_s, u"'"_s, u"("_s, u")"_s, u"/"_s, u"0"_s, u"7"_s,
        u"12"_s, u"120"_s, u"9999999999"_s, u"10000000000"_s, u"007"_s, u"a\u0308"_s, u"é"_s, u"\t"_s,
        u"\u200b"_s, u"_"_s, u"&"_s, u"Ł"_s };
    // The fixed seed gives the same texts in every run, so a failing pair can be found again.
    std::mt19937 random(20261217);
    QStringList texts;
    for (int i = 0; i < 400; ++i) {
        QString text;
        // Between 0 and 13 pieces, so empty texts occur as well.
        const int length = int(random() % 14);
        for (int k = 0; k < length; ++k)
            text += pieces.at(int(random() % pieces.size()));
        texts << text;
        // a near neighbour: one piece changed, added or dropped
        QString near = text;
        // The position counts UTF-16 units, so an insertion can also fall between a letter and its
        // combining mark.
        const int at = near.isEmpty() ? 0 : int(random() % near.size());
        near.insert(at, pieces.at(int(random() % pieces.size())));
        // Takes out the unit behind the start of the insertion. For abc with z put in at 1, azbc
        // becomes azc, a replaced letter; for the two-digit piece 12, a12bc becomes a1bc, so the
        // piece itself is cut.
        if (random() % 2 && near.size() > at + 1)
            near.remove(at + 1, 1);
        texts << near;
    }
    for (const Qt::CaseSensitivity sensitivity : { Qt::CaseInsensitive, Qt::CaseSensitive }) {
        QCollator collator(QLocale(QLocale::German, QLocale::Germany));
        collator.setCaseSensitivity(sensitivity);
        collator.setNumericMode(true);
        // The keys are built once for each case setting and stand at the same index as their
        // texts. Comparing them later uses only what is stored in the key.
        std::vector<TSortKey> keys;
        for (const QString &text : std::as_const(texts))
            keys.push_back(TSortKey::Text(text, sensitivity));
        int wrong = 0;
        // Each text is compared with itself and up to 39 texts after it, not with the whole list.
        // A text and its near neighbour stand side by side at 2i and 2i + 1, so these pairs are
        // always among those compared.
        for (qsizetype a = 0; a < texts.size(); ++a)
            for (qsizetype b = a; b < texts.size() && b < a + 40; ++b) {
                // QCollator puts the empty text first without asking the library, which finds
                // it equal to a text of ignorable characters alone
                if (texts.at(a).isEmpty() != texts.at(b).isEmpty())
                    continue;
                const int expected = collator.compare(texts.at(a), texts.at(b));
                // The right side of the condition runs only for a mismatch, so wrong counts every
                // one while only the first five are printed. The texts are printed percent-encoded
                // because some of their characters cannot be seen.
                if (keys[a].Compare(keys[b]) != (expected > 0) - (expected < 0) && wrong++ < 5)
                    ADD_FAILURE() << texts.at(a).toUtf8().toPercentEncoding().constData() << " | "
                                  << texts.at(b).toUtf8().toPercentEncoding().constData() << " " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ObjectListView, RowsOfEqualKeysKeepTheListsOrderBothWays)
{
    // equal names next to each other and apart, told apart by their date
    TPerObjList list;
    // The day of the date is the position in the list plus one: Berg is 1, 3 and 4, berg is 6,
    // Adler 2 and 5, Christ 7. The small berg ties with the others because the column sorts
    // without case.
    const QStringList names { u"Berg"_s, u"Adler"_s, u"Berg"_s, u"Berg"_s, u"Adler"_s, u"berg"_s,
        u"Christ"_s };
    for (int i = 0; i < names.size(); ++i)
        addKunde(list, names.at(i), EncodeDate(2000, 1, i + 1));
    TtiVTListView view;
    view.AddColumn(u"Name"_s, u"Name"_s, 120);
    view.SetData(&list);
    // Gives the shown rows as days, which identify the customers where the names cannot.
    const auto shownDays = [&view] {
        QList<int> days;
        for (int row = 0; row < view.RowCount(); ++row) {
            int y, m, d;
            DecodeDate(qobject_cast<TTestKunde *>(view.ObjectAt(row))->Geburtsdatum(), y, m, d);
            days << d;
        }
        return days;
    };
    view.Model()->SetSort(0, Qt::AscendingOrder);
    EXPECT_EQ(shownDays(), (QList<int> { 2, 5, 1, 3, 4, 6, 7 }));
    // Descending turns the groups round but not the rows within them. Simply reversing the
    // ascending rows would give 7, 6, 4, 3, 1, 5, 2.
    view.Model()->SetSort(0, Qt::DescendingOrder);
    EXPECT_EQ(shownDays(), (QList<int> { 7, 1, 3, 4, 6, 2, 5 }));
}

TEST(ObjectListView, AColumnSortsByItsOwnKey)
{
    TPerObjList list;
    addKunde(list, u"Zimmermann"_s, EncodeDate(1990, 1, 2));
    addKunde(list, u"Adler"_s, EncodeDate(1985, 12, 31));
    addKunde(list, u"Berg"_s, EncodeDate(2001, 1, 1));
    TtiVTListView view;
    // the shown date as text would put the 2nd before the 31st
    TListColumn datum = DerivedColumn(u"Geburtsdatum"_s, 80, [](const TPerObjAbs *obj) {
        return FormatDateTime(u"dd.mm.yyyy"_s, qobject_cast<const TTestKunde *>(obj)->Geburtsdatum());
    });
    // The sort key is set apart from the text, so the column shows a formatted date but sorts by
    // the number behind it.
    datum.SortKey = [](const TPerObjAbs *obj) {
        return TSortKey::Number(qobject_cast<const TTestKunde *>(obj)->Geburtsdatum());
    };
    view.Model()->AddColumn(datum);
    view.SetData(&list);
    view.Model()->SetSort(0, Qt::AscendingOrder);
    EXPECT_EQ(shownNames(view), (QStringList { u"Adler"_s, u"Zimmermann"_s, u"Berg"_s }));
    view.Model()->SetSort(0, Qt::DescendingOrder);
    EXPECT_EQ(shownNames(view), (QStringList { u"Berg"_s, u"Zimmermann"_s, u"Adler"_s }));
}

TEST(ObjectListView, RefreshKeepsFocusAndDropsRowsOfDeletedObjects)
{
    NameList shown { u"Adler"_s, u"Bach"_s, u"Christ"_s };
    TtiVTListView &view = shown.view;
    TTestKunde *b = shown.Item(1);
    TTestKunde *c = shown.Item(2);
    view.SetFocusedObject(c);
    // Only the state changes here: the object stays in the list and in memory, and Refresh is what
    // leaves its row out.
    b->SetObjectState(posDeleted);
    view.Refresh();
    EXPECT_EQ(shownNames(view), (QStringList { u"Adler"_s, u"Christ"_s }));
    // Christ moved from row 2 to row 1 when the row before it went, and the focus moved with the
    // object.
    EXPECT_EQ(view.FocusedObject(), c);
    EXPECT_EQ(view.FocusedOID(), c->OIDAsString());

    // The second argument decides what an unknown OID does: false clears the focus, true focuses
    // the first row.
    view.SelectByOID(u"GIBTESNICHT00000"_s, false);
    EXPECT_EQ(view.FocusedObject(), nullptr);
    view.SelectByOID(u"GIBTESNICHT00000"_s, true);
    EXPECT_EQ(view.FocusedRow(), 0);
}

// An object freed after the rows were made is never touched: its row reads as empty, the list
// paints, and the row goes at the next turn of the event loop. An owning list's objects, freed
// or taken out through it, and a list freed as a whole; objects a list only refers to, freed by
// their owner.
TEST(ObjectListView, RowsOfFreedObjectsAreNeverTouched)
{
    using Change = std::function<void(TPerObjList &, TPerObjList &)>;
    // Each case takes the list that is shown and the list that owns the objects; a case uses the
    // one through which its objects are freed.
    const struct
    {
        const char *name;
        bool owning;
        Change change;
        // The names still shown after the next turn of the event loop, in their old order.
        QStringList left;
    } cases[] = {
        { "removed", true, [](TPerObjList &list, TPerObjList &) { list.Remove(list.Items(1)); },
            { u"Adler"_s, u"Christ"_s } },
        { "extracted and freed", true,
            [](TPerObjList &list, TPerObjList &) { delete list.Extract(list.Items(0)); },
            { u"Bach"_s, u"Christ"_s } },
        { "cleared", true, [](TPerObjList &list, TPerObjList &) { list.Clear(); }, {} },
        { "given new items", true,
            [](TPerObjList &list, TPerObjList &) {
                // Taken before the extractions, since each one moves the later items forward. That
                // is also why Items(0) is extracted twice below: the second call gets what was
                // item 1.
                TPerObjAbs *kept = list.Items(2);
                const QList<TPerObjAbs *> gone { list.Extract(list.Items(0)), list.Extract(list.Items(0)) };
                list.SetItemList({ kept });
                qDeleteAll(gone);
            },
            { u"Christ"_s } },
        { "freed by its owner", false,
            [](TPerObjList &, TPerObjList &owner) { owner.Remove(owner.Items(0)); },
            { u"Bach"_s, u"Christ"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first so that it is destroyed last, after the view and the list that only
        // refers to its objects.
        TPerObjList owner;
        auto list = std::make_unique<TPerObjList>();
        // In the last case the list must not own the objects: both lists hold the same pointers,
        // and they would otherwise be freed twice.
        list->SetOwnsObjects(c.owning);
        for (const QString &name : { u"Adler"_s, u"Bach"_s, u"Christ"_s })
            if (c.owning)
                addKunde(*list, name);
            else
                list->Add(addKunde(owner, name));
        TtiVTListView view;
        view.AddColumn(u"Name"_s, u"Name"_s, 120);
        view.SetData(list.get());
        view.resize(200, 120);
        view.show();
        // The window must be on screen before the change, so that the view already holds rows for
        // the objects about to be freed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        c.change(*list, owner);
        // No event has been processed since the change, so all three rows are still there and
        // those of the objects that are gone must give null. With one object removed that is 3 - 2
        // = 1 empty row, with the list cleared 3 - 0 = 3.
        int empty = 0;
        for (int row = 0; row < view.RowCount(); ++row)
            empty += view.ObjectAt(row) ? 0 : 1;
        EXPECT_EQ(empty, 3 - c.left.size());
        // Grabbing paints at once, while the empty rows are still present, so the painting code
        // has to cope with a row that has no object.
        EXPECT_FALSE(view.grab().isNull());
        QCoreApplication::processEvents();
        EXPECT_EQ(shownNames(view), c.left);
    }
    // the list itself freed
    NameList shown { u"Adler"_s, u"Bach"_s };
    // Made with new because it has to be deleted while the view still shows it.
    auto *gone = new TPerObjList;
    addKunde(*gone, u"Christ"_s);
    shown.view.SetData(gone);
    delete gone;
    // The view must notice the list's end at once, before any event is processed; the row itself
    // goes only with the next events.
    EXPECT_EQ(shown.view.ObjectAt(0), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.view.RowCount(), 0);
}

// However a shown list changes, its rows keep their height: each lies under the one before,
// and the rows that fit the list's area are in it. The list has check boxes and more rows
// than it shows, as the participants of a theory lesson.
TEST(ObjectListView, EveryRowIsPaintedAfterTheListChangesWhileShown)
{
    using Change = std::function<void(TtiVTListView &, TPerObjList &)>;
    // Each case starts from a fresh view of twelve customers, so the expected row count is 12 plus
    // or minus what the case itself does.
    const struct
    {
        const char *name;
        Change change;
        // The rows expected after the change. The filter keeps amounts above 5, which from 1 to 12
        // are 6 to 12, so 7 rows.
        int rows;
    } cases[] = {
        { "new data", [](TtiVTListView &view, TPerObjList &other) { view.SetData(&other); }, 3 },
        { "refreshed", [](TtiVTListView &view, TPerObjList &) { view.Refresh(); }, 12 },
        { "a row added",
            [](TtiVTListView &view, TPerObjList &other) { view.AddObject(other.Extract(other.Items(0))); },
            13 },
        { "a row removed", [](TtiVTListView &view, TPerObjList &) { view.RemoveObject(view.ObjectAt(0)); },
            11 },
        { "sorted by a header click", [](TtiVTListView &view, TPerObjList &) { ClickHeader(view.Tree(), 1); },
            12 },
        { "sorted by the program",
            [](TtiVTListView &view, TPerObjList &) { view.Model()->SetSort(0, Qt::DescendingOrder); }, 12 },
        { "filtered",
            [](TtiVTListView &view, TPerObjList &) {
                // Amounts are compared as Currency, and the limit itself is left out: the customer
                // with exactly 5 is not shown.
                view.Model()->SetFilter([](const TPerObjAbs *obj) {
                    return static_cast<const TTestKunde *>(obj)->Guthaben() > Currency::FromDouble(5);
                });
                view.Refresh();
            },
            7 },
        { "a row ticked by mouse",
            [](TtiVTListView &view, TPerObjList &) { ClickCheckOf(view.Tree(), view.Model()->index(1, 0)); },
            12 },
        { "every row ticked", [](TtiVTListView &view, TPerObjList &) { view.SetAllChecked(true); }, 12 },
        { "check boxes hidden", [](TtiVTListView &view, TPerObjList &) { view.SetCheckBoxes(false); }, 12 },
        { "resized", [](TtiVTListView &view, TPerObjList &) { view.resize(view.width() + 40, 200); }, 12 },
    };
    // Handling one event may post another, as when a resize leads to a new layout, so a single
    // turn may not be enough for the view to come to rest.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The second list supplies the replacement data and the row to be added. That row is
        // extracted from it first, so that only one place is responsible for the object.
        TPerObjList list, other;
        // The number is padded to two digits, Kunde 01 to Kunde 12, and is the amount as well, so
        // name and amount give the same order.
        for (int i = 1; i <= 12; ++i)
            addKunde(list, u"Kunde %1"_s.arg(i, 2, 10, QChar(u'0')), EncodeDate(2008, 2, 29), i);
        for (const QString &name : { u"Ärmel"_s, u"Berg"_s, u"Zoll"_s })
            addKunde(other, name);
        TtiVTListView view;
        view.AddColumn(u"Name"_s, u"Name"_s, 120);
        view.AddColumn(u"Guthaben"_s, u"Guthaben"_s, 80);
        view.SetCheckBoxes(true);
        view.SetData(&list);
        view.resize(300, 160);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        settle();
        // Checked before the change too, so that a failure afterwards can be put down to the
        // change and not to how the view was first laid out.
        ASSERT_TRUE(HiddenRows(view.Tree()).isEmpty()) << "before the change";
        c.change(view, other);
        settle();
        EXPECT_EQ(view.RowCount(), c.rows);
        const QStringList hidden = HiddenRows(view.Tree());
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u'\n').toStdString();
    }
}

// The header's arrow shows the rows' order, whoever sorted them: none before a sort, the
// model's column and direction after one; the sorted column makes room for it.
TEST(ObjectListView, TheSortArrowShowsTheOrderOfTheRows)
{
    NameList shown { u"Bach"_s, u"Adler"_s };
    TtiVTListView &view = shown.view;
    // Forty pixels is little for this caption, so room for the arrow has to come from the view and
    // not from a generous width.
    view.AddColumn(u"Rech.Datum"_s, u"Geburtsdatum"_s, 40, lckDate);
    const QHeaderView *header = view.Tree()->header();
    // Reads the header itself and not the model, so a sort that does not reach the header is
    // noticed. A section of -1 means that no arrow is shown.
    const auto arrow
        = [header] { return std::make_pair(header->sortIndicatorSection(), header->sortIndicatorOrder()); };
    EXPECT_EQ(arrow().first, -1) << "an arrow over rows in the list's order";
    // Sorted through the model and not by a click, so the header has to follow the model.
    view.Model()->SetSort(1, Qt::AscendingOrder);
    EXPECT_EQ(arrow(), std::make_pair(1, Qt::AscendingOrder));
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const QStringList problems = LayoutProblems(&view);
    EXPECT_TRUE(problems.isEmpty()) << "the sorted caption beside its arrow:\n"
                                    << problems.join(u'\n').toStdString();
    // A click on the column already sorted reverses its direction, here from ascending to
    // descending; a click on another column starts with ascending.
    ClickHeader(view.Tree(), 1);
    EXPECT_EQ(view.Model()->SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(arrow(), std::make_pair(1, Qt::DescendingOrder));
    ClickHeader(view.Tree(), 0);
    EXPECT_EQ(arrow(), std::make_pair(0, Qt::AscendingOrder));
    EXPECT_EQ(shownNames(view), (QStringList { u"Adler"_s, u"Bach"_s }));
    // Column -1 takes the sorting away, and the arrow has to go with it.
    view.Model()->SetSort(-1, Qt::AscendingOrder);
    EXPECT_EQ(arrow().first, -1);
}

// --- view manager ------------------------------------------------------------------------------

TEST(ViewManager, BandsAlternateAmongTheShownRows)
{
    // Bernd will be filtered out, so the shown row and the place in the list differ from row 1 on:
    // Anna is shown in row 1 but is item 2 of the list.
    NameList shown { u"Anton"_s, u"Bernd"_s, u"Anna"_s, u"Albert"_s };
    TtiVTListView &view = shown.view;
    ViewManager().UseBandColors(&view);
    QToolBar toolbar;
    TVLVLetterFilterManager filter(&toolbar, &view);
    filter.RebuildButtons();
    filter.SelectLetter(u'A');
    // SelectLetter sets the letter and ApplyFilter brings the rows in line with it; Anton, Anna
    // and Albert remain.
    filter.ApplyFilter();
    ASSERT_EQ(view.RowCount(), 3);

    auto background
        = [&](int row) { return view.Model()->data(view.Model()->index(row, 0), Qt::BackgroundRole); };
    EXPECT_EQ(background(0).value<QColor>(), ColorToQColor(clWhite));
    // Bands counted by place in the list would leave Anna, item 2, white and colour Albert, item
    // 3. Counted by shown row it is the other way round.
    EXPECT_EQ(background(1).value<QColor>(), ColorToQColor(0x00F7F7F7));
    EXPECT_EQ(background(2).value<QColor>(), ColorToQColor(clWhite));

    // The first member switches the bands on or off, the other two colour the even and the odd
    // rows. The view was connected before this source was set and still follows it, because the
    // source is asked for each cell. Switched off, the model gives no background at all, not
    // white.
    TViewManager::SetBandColorSource([] { return TBandColors { false, clWhite, clRed }; });
    EXPECT_FALSE(background(1).isValid());
    TViewManager::SetBandColorSource([] { return TBandColors { true, clYellow, clRed }; });
    EXPECT_EQ(background(1).value<QColor>(), ColorToQColor(clRed));
    // The source is static and would otherwise go on colouring the views of later tests.
    TViewManager::SetBandColorSource({});
}

TEST(ViewManager, TheProgramConnectsViewsAndEditorsToTheSettings)
{
    // The options are those of the whole process. The values changed below are read first so that
    // they can be written back at the end.
    TOptionsFarbenSettings &farben = *GetOptions().Farben();
    const TColor band2 = farben.BandFarbe2();
    const QKeySequence clearKey = GetOptions().ClearKey;
    QWidget mainWindow;

    GetOptions().ClearKey = QKeySequence(u"Ctrl+Alt+X"_s);
    // This one call carries the clear key to the edit fields, makes the given window the main form
    // and ties the views' colours to the settings.
    ApplyOptionsToUserInterface(&mainWindow);
    EXPECT_EQ(TcxCustomEdit::ClearKey(), QKeySequence(u"Ctrl+Alt+X"_s));
    EXPECT_EQ(MainForm(), &mainWindow);

    // The band colours are read at every paint: a changed setting shows without a new call.
    NameList shown { u"Anton"_s, u"Bernd"_s };
    ViewManager().UseBandColors(&shown.view);
    auto background = [&](int row) {
        return shown.view.Model()->data(shown.view.Model()->index(row, 0), Qt::BackgroundRole);
    };
    // Nothing is applied again after this change; the next request for the background must already
    // give the new colour.
    farben.SetBandFarbe2(clRed);
    EXPECT_EQ(background(1).value<QColor>(), ColorToQColor(clRed));
    farben.SetBandFarbe(false);
    EXPECT_FALSE(background(1).isValid());

    // The sort column is tinted in the settings' colour of a column with its own order, and
    // the tint follows a click on another column's header.
    const TColor sortColor = farben.DifferentSortColumnColor();
    farben.SetDifferentSortColumnColor(clYellow);
    NameList twoColumns { u"Anton"_s, u"Bernd"_s };
    twoColumns.view.AddColumn(u"Guthaben"_s, u"Guthaben"_s, 80);
    twoColumns.view.Model()->SetSort(0, Qt::AscendingOrder);
    const auto tint = [&](int column) {
        // Asks for row 1, an odd row, where a band colour would show if this view had bands.
        return twoColumns.view.Model()->index(1, column).data(Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(tint(0), ColorToQColor(clYellow));
    // UseBandColors was not called for this view, so a column that is not sorted has no
    // background, and a valid colour here could only be a wrong tint.
    EXPECT_FALSE(tint(1).isValid());
    twoColumns.view.resize(300, 200);
    twoColumns.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&twoColumns.view));
    ClickHeader(twoColumns.view.Tree(), 1);
    EXPECT_EQ(twoColumns.view.Model()->SortColumn(), 1);
    EXPECT_FALSE(tint(0).isValid());
    EXPECT_EQ(tint(1), ColorToQColor(clYellow));

    farben.SetDifferentSortColumnColor(sortColor);
    farben.SetBandFarbe(true);
    farben.SetBandFarbe2(band2);
    GetOptions().ClearKey = clearKey;
    // The edit fields keep their own static clear key, so putting back the option alone would not
    // reset them.
    TcxCustomEdit::SetClearKey(clearKey);
    // Both colour sources are static and would keep later views tied to these settings.
    TViewManager::SetBandColorSource({});
    TtiVTListView::SetSortColumnColorSource({});
    // The main window is a local variable and ends with this test, so the main form must not go on
    // pointing to it.
    SetMainForm(nullptr);
}

// A cell's style gives bold text and its own colour through the model, per column.
TEST(ObjectListView, CellStylesMakeTextBoldAndColoured)
{
    NameList list { u"Anton"_s, u"Bernd"_s };
    // The style is worked out from the object, so it belongs to the customer and not to a row
    // number. Its first value makes the text bold, the second is the colour; an invalid QColor
    // leaves the colour to the view.
    list.view.Model()->CellStyle = [](int, const TPerObjAbs *obj) {
        const bool anton = static_cast<const TTestKunde *>(obj)->Name() == u"Anton"_s;
        return TCellStyle { anton, anton ? QColor(Qt::red) : QColor() };
    };
    const auto cell = [&](int row, int role) { return list.view.Model()->index(row, 0).data(role); };
    EXPECT_TRUE(cell(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // A cell without a style must give no value at all, not a plain font or a black colour, so
    // that the view's own defaults apply.
    EXPECT_FALSE(cell(1, Qt::FontRole).isValid());
    EXPECT_FALSE(cell(1, Qt::ForegroundRole).isValid());
}

// Columns whose captions fit side by side give way until no horizontal scroll bar is left,
// though the header's own size hint would leave room for a sort arrow in every column.
TEST(ObjectListView, ColumnsThatFitShareTheWidthWithoutAScrollBar)
{
    // Brings the name column of 120 pixels. With the seven columns of 160 pixels below the view
    // starts at 1240, and the fit has to bring that down to the width at hand.
    NameList list { u"Anton"_s };
    const QStringList captions { u"Nettobetrag"_s, u"Steuerbetrag"_s, u"Bruttobetrag"_s, u"Gegenkonto"_s,
        u"Buchungstext"_s, u"Kasse/Bank"_s, u"Buchungsnummer"_s };
    for (const QString &caption : captions) {
        TListColumn column;
        column.Caption = caption;
        column.Width = 160;
        column.Derive = [](const TPerObjAbs *) { return u"1,00 €"_s; };
        list.view.AddColumn(column);
    }
    QHeaderView *header = list.view.Tree()->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Adds up the bare text of each caption with the header's margin on both sides, the least the
    // eight columns need without any arrow.
    int captionsWidth = 0;
    for (int c = 0; c < list.view.ColumnCount(); ++c)
        captionsWidth += header->fontMetrics().horizontalAdvance(
                             list.view.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
            + 2 * margin;
    const int arrow = header->sizeHint().height() + margin; // what the size hint adds to every column
    const int width = captionsWidth + 3 * arrow; // the sorted column's arrow and some room
    // Makes sure the case is a real one: the size hint would ask for eight arrows where there is
    // room for three, so a fit that went by the hint would need a scroll bar.
    ASSERT_GT(captionsWidth + list.view.ColumnCount() * arrow, width);
    // The frame on both sides and four pixels of slack are added so that the inside of the tree is
    // at least as wide as worked out above.
    list.view.resize(width + 2 * list.view.Tree()->frameWidth() + 4, 200);
    list.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list.view));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(list.view.Tree()->horizontalScrollBar()->isVisible());
    EXPECT_EQ(LayoutProblems(&list.view), QStringList());
}

// What the tree itself measures of a column: at most its first thousand rows around the
// shown ones.
int measuredNeed(const TtiVTListView &view, int column)
{
    const auto *tree = static_cast<const QAbstractItemView *>(view.Tree());
    return tree->sizeHintForColumn(column);
}

TEST(ObjectListView, ColumnsFitTheTextsTheTreeMeasures)
{
    // More rows than the tree measures: the widest text of the last column lies beyond them.
    TPerObjList list;
    for (int i = 0; i < 1500; ++i)
        addKunde(list, u"Kunde %1"_s.arg(i), 0, i % 7 == 0 ? -1234.5 * i : 17.25 * (i % 300));
    TtiVTListView view;
    const auto text = [](const TPerObjAbs *obj, int column) {
        const QString name = static_cast<const TTestKunde *>(obj)->Name();
        // Gets the customer's number back from its name by skipping the six characters of "Kunde
        // ".
        const int i = name.mid(6).toInt();
        switch (column) {
        case 0:
            // 7919 and 1500 have no common divisor, so each number from 0 to 1499 occurs once, but
            // scattered over the rows: row 1 shows 419, row 2 shows 838. The largest product is
            // below 12 million and fits an int.
            return u"Buchung %1 Fahrstunde Müller"_s.arg((i * 7919) % 1500);
        case 1:
            return Format(u"%m"_s, { QVariant::fromValue(static_cast<const TTestKunde *>(obj)->Guthaben()) });
        default:
            // letters of one count but not one width, the widest row far down
            return i == 1400 ? QString(40, u'W') : i % 2 ? u"iiiiiiii"_s : u"WWWWWWWW"_s;
        }
    };
    // The column number and the text function are captured by value, so each column keeps its own
    // copies after the loop has moved on.
    for (int c = 0; c < 3; ++c)
        view.AddColumn(DerivedColumn(
            QString(QChar(u'A' + c)), 100, [c, text](const TPerObjAbs *obj) { return text(obj, c); }));
    view.SetData(&list);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    // Measured once while the top rows are shown. The cases below are given relative to these
    // needs, so they hold for whatever font and style the test runs with.
    const int need[3] = { measuredNeed(view, 0), measuredNeed(view, 1), measuredNeed(view, 2) };
    // Shows that the row of forty W was not measured. Otherwise its width would be part of the
    // need and the text beyond the measured rows would not be tested.
    ASSERT_LT(need[2], QFontMetrics(view.Tree()->font()).horizontalAdvance(QString(40, u'W')));
    const int needed = need[0] + need[1] + need[2];

    struct Case
    {
        const char *name;
        // Pixels above or below the column's need: 0 is exactly its text, 30 is thirty too wide,
        // -40 cuts forty off.
        int widths[3]; // before the fit, against the needs
        int room; // the viewport's width, against the sum of the needs
        int expected[3];
    };
    // With -40 on the second column and a room of -15, 25 pixels are free and the column grows to
    // -15. With two columns at -30 and a room of -40, 20 are free and the left one takes them all,
    // ending at -10. In the last case the cut column first gets its 20, which makes the sum 60 for
    // a room of 30; the third column then gives up 10 and the first 20, leaving 30, 0, 0.
    const Case cases[] = {
        { "columns at their text, not all fits", { 0, 0, 0 }, -60, { 0, 0, 0 } },
        { "wider columns give way to their text", { 30, 12, 50 }, -60, { 0, 0, 0 } },
        { "a cut column takes the room left", { 0, -40, 0 }, -15, { 0, -15, 0 } },
        { "cut columns share the room from the left", { -30, -30, 0 }, -40, { -10, -30, 0 } },
        { "all fits: cut columns take their text", { 50, -20, 10 }, 200, { 50, 0, 10 } },
        { "all fits: wider columns give way from the right", { 50, -20, 10 }, 30, { 30, 0, 0 } },
    };
    // What the view needs around the viewport, such as the frame and the vertical scroll bar, so
    // that a wanted viewport width can be turned into a width for the view.
    const int chrome = view.width() - view.Tree()->viewport()->width();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.resize(needed + c.room + chrome, 300);
        QCoreApplication::processEvents();
        // The expected widths are worked out for exactly this viewport width, so the case would
        // mean nothing with another.
        ASSERT_EQ(view.Tree()->viewport()->width(), needed + c.room);
        for (int col = 0; col < 3; ++col)
            view.SetColumnWidth(col, need[col] + c.widths[col]); // as stored
        // Called after the widths are set, since resizing the view may already have changed them.
        view.FitColumns();
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(view.ColumnWidth(col), need[col] + c.expected[col]) << "column " << col;
    }
}

// A column whose text is narrower than the header's smallest section takes that width in the
// fit, so that the columns before it give way and the filling column keeps its text whole.
TEST(ObjectListView, AColumnAtTheHeadersMinimumLeavesTheFillingColumnItsText)
{
    NameList shown { u"Özdemir, Ben"_s };
    TtiVTListView &view = shown.view;
    view.AddColumn(
        DerivedColumn(u"Fahrzeug"_s, 150, [](const TPerObjAbs *) { return u"Golf (WÜ-L 100)"_s; }));
    view.AddColumn(DerivedColumn(u"Art"_s, 60, [](const TPerObjAbs *) { return u"ÜL"_s; }));
    // Makes the name column the one that fills the width, so a pixel miscounted in another column
    // shows up here as a cut name.
    view.SetAutoSizeColumn(0);
    view.resize(400, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const QHeaderView *header = view.Tree()->header();
    // The case depends on this: only if the text is narrower than the smallest section do the
    // text's width and the width the column really takes differ.
    ASSERT_LT(measuredNeed(view, 2), header->minimumSectionSize());
    // Exactly enough for two texts and one smallest section. Counting the last column at its text
    // would make the fit believe in room that is not there, and the name would lose it.
    const int room = measuredNeed(view, 0) + measuredNeed(view, 1) + header->minimumSectionSize();
    view.resize(room + view.width() - view.Tree()->viewport()->width(), 150);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.Tree()->viewport()->width(), room);
    view.FitColumns();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.ColumnWidth(0), measuredNeed(view, 0));
    EXPECT_EQ(view.ColumnWidth(2), header->minimumSectionSize());
    const QStringList problems = LayoutProblems(&view);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST(ViewManager, ColumnWidthsGoToTheWindowStateFile)
{
    TtiVTListView view;
    view.AddColumn(u"Name"_s, u"Name"_s, 120);
    view.AddColumn(u"Datum"_s, u"Geburtsdatum"_s, 90);
    // One definition is used for both views below, so the column has the same settings when the
    // widths are saved and when they are loaded.
    TListColumn fixed;
    fixed.Caption = u"Fest"_s;
    fixed.FieldName = u"Aktiv"_s;
    fixed.Width = 40;
    fixed.Resizable = false;
    view.AddColumn(fixed);
    view.AddColumn(u"Notiz"_s, u"Notiz"_s, 150);
    // Neither new width is the one its column was added with, so finding it in the file and in the
    // second view shows that it was really saved and loaded.
    view.SetColumnWidth(0, 133);
    view.SetColumnWidth(3, 171);
    ViewManager().ListView().SaveColumnWidths(&view, u"Fahrzeuge"_s, u"Base"_s);

    // Opened only after the saving, to read what has reached the file and not what the view still
    // holds.
    const TIniFile ini(GetWindowStateFileName());
    EXPECT_EQ(ini.ReadInteger(u"Fahrzeuge"_s, u"Base_WidthC00"_s, 0), 133);
    EXPECT_EQ(ini.ReadInteger(u"Fahrzeuge"_s, u"Base_WidthC01"_s, 0), 90);
    // The column that cannot be resized gets no key but still counts: the next one is saved as
    // C03, not as C02.
    EXPECT_FALSE(ini.ValueExists(u"Fahrzeuge"_s, u"Base_WidthC02"_s)); // not resizable
    EXPECT_EQ(ini.ReadInteger(u"Fahrzeuge"_s, u"Base_WidthC03"_s, 0), 171);

    // Widths are stored by column number, so this view needs the same columns in the same order as
    // the one saved.
    TtiVTListView restored;
    restored.AddColumn(u"Name"_s, u"Name"_s, 120);
    restored.AddColumn(u"Datum"_s, u"Geburtsdatum"_s, 90);
    restored.AddColumn(fixed);
    restored.AddColumn(u"Notiz"_s, u"Notiz"_s, 150);
    ViewManager().ListView().LoadColumnWidths(&restored, u"Fahrzeuge"_s, u"Base"_s);
    EXPECT_EQ(restored.ColumnWidth(0), 133);
    EXPECT_EQ(restored.ColumnWidth(2), 40);
    EXPECT_EQ(restored.ColumnWidth(3), 171);

    // Without a section name there is nowhere to put the widths, so an empty one is refused with
    // an exception.
    EXPECT_THROW(ViewManager().ListView().SaveColumnWidths(&view, QString(), u"Base"_s), Exception);
    // The column number is written with at least two digits, 0 as C00 and 12 as C12. Changing this
    // would lose the widths already saved.
    EXPECT_EQ(ColumnWidthKey(u"BBE"_s, 12), u"BBE_WidthC12"_s);
}

TEST(ViewManager, FocusFirstNodeOnlyWithoutAFocusedRow)
{
    NameList shown { u"Erster"_s, u"Zweiter"_s };
    TtiVTListView &view = shown.view;
    TTestKunde *second = shown.Item(1);
    ViewManager().FocusFirstNode(&view);
    EXPECT_EQ(view.FocusedRow(), 0);
    // The second customer is focused on purpose: a call that always went to the first row would be
    // noticed here.
    view.SetFocusedObject(second);
    ViewManager().FocusFirstNode(&view);
    EXPECT_EQ(view.FocusedObject(), second);
    // A missing view must simply be accepted; the test passes if the call returns.
    ViewManager().FocusFirstNode(nullptr);
}

// --- letter filter -------------------------------------------------------------------------------

TEST(LetterFilter, MatchesUmlautsUnderTheirBaseLetter)
{
    QToolBar toolbar;
    // The base class needs no list view; it judges a text by the selected letter alone.
    TLetterFilterManager filter(&toolbar);
    filter.RebuildButtons();
    const struct
    {
        // The bracket stands for all letters. It accepts even a text that begins with a digit, but
        // not an empty one.
        char16_t letter;
        QString text;
        // Umlauts count under their base letter in either case, while ß does not count under S.
        bool matches;
    } cases[] = {
        { u'A', u"Ärger"_s, true },
        { u'A', u"ärger"_s, true },
        { u'A', u"Anton"_s, true },
        { u'A', u"anton"_s, true },
        { u'A', u"Otto"_s, false },
        { u'O', u"Öztürk"_s, true },
        { u'U', u"über"_s, true },
        { u'U', u"Anna"_s, false },
        { u'A', QString(), false },
        { u'[', u"123"_s, true },
        { u'[', QString(), false },
        { u'S', u"ßler"_s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((QString(QChar(c.letter)) + u" / "_s + c.text).toStdString());
        // MatchesFilter goes by the letter selected last, so each case has to select its own
        // first.
        filter.SelectLetter(QChar(c.letter));
        EXPECT_EQ(filter.MatchesFilter(c.text), c.matches);
    }
}

TEST(LetterFilter, ButtonsFollowThePresentLetters)
{
    NameList shown { u"Ärztehaus"_s, u"Kohl"_s, u"kunz"_s };
    TtiVTListView &view = shown.view;
    QToolBar toolbar;
    TVLVLetterFilterManager filter(&toolbar, &view);
    filter.RebuildButtons();
    // One button for each of the 26 letters and one for all letters.
    ASSERT_EQ(toolbar.actions().size(), 27);
    EXPECT_EQ(toolbar.actions().first()->data().toInt(), int(u'[')); // the all-letters button first

    // Works out from the customers which letters are present and hides the buttons of the others:
    // Ärztehaus gives A, Kohl and kunz both give K.
    filter.Reload();
    EXPECT_TRUE(filter.LetterPresent(u'A'));
    EXPECT_TRUE(filter.LetterPresent(u'K'));
    EXPECT_FALSE(filter.LetterPresent(u'B'));
    EXPECT_TRUE(filter.LetterButton(u'K')->isVisible());
    EXPECT_FALSE(filter.LetterButton(u'B')->isVisible());
    EXPECT_TRUE(filter.LetterButton(u'[')->isVisible());

    // Triggering the button selects the letter and filters the rows in one step, with no call of
    // ApplyFilter.
    filter.LetterButton(u'K')->trigger();
    EXPECT_EQ(filter.SelectedLetter(), QChar(u'K'));
    EXPECT_EQ(shownNames(view), (QStringList { u"Kohl"_s, u"kunz"_s }));
}

TEST(LetterFilter, ReloadAfterTheLastRowOfTheLetterWentFallsBackToAllLetters)
{
    NameList shown { u"Adler"_s, u"Kranich"_s };
    TtiVTListView &view = shown.view;
    TTestKunde *k = shown.Item(1);
    QToolBar toolbar;
    TVLVLetterFilterManager filter(&toolbar, &view);
    filter.RebuildButtons();
    filter.Reload();
    filter.LetterButton(u'K')->trigger();
    ASSERT_EQ(view.RowCount(), 1);

    // Kranich was the only row shown under K, so no row is left, while Adler is still in the list
    // but hidden by the filter.
    view.RemoveObject(k);
    filter.ReloadFilter(0); // mode 0 keeps the letter even without rows
    EXPECT_EQ(filter.SelectedLetter(), QChar(u'K'));
    EXPECT_EQ(view.RowCount(), 0);
    filter.Reload(); // mode 1 falls back to all letters
    EXPECT_EQ(filter.SelectedLetter(), QChar(AllLettersTag));
    EXPECT_EQ(shownNames(view), QStringList { u"Adler"_s });
}

TEST(LetterFilter, DigitsOnlyHideTheToolbar)
{
    NameList shown { u"1. FC"_s, u"04 Schalke"_s };
    TtiVTListView &view = shown.view;
    QToolBar toolbar;
    // Shown first, because a toolbar that was never shown already counts as hidden and the check
    // below would prove nothing.
    toolbar.show();
    TVLVLetterFilterManager filter(&toolbar, &view);
    filter.RebuildButtons();
    filter.Reload();
    EXPECT_TRUE(toolbar.isHidden());
    // Hiding the toolbar must not filter anything: both names begin with a digit and both stay in
    // view.
    EXPECT_EQ(view.RowCount(), 2);
}

TEST(LetterFilter, LetterChangeKeepsTheFocusedRowWhenItStaysVisible)
{
    NameList shown { u"Bäcker"_s, u"Bauer"_s, u"Meier"_s };
    TtiVTListView &view = shown.view;
    TTestKunde *bauer = shown.Item(1);
    QToolBar toolbar;
    TVLVLetterFilterManager filter(&toolbar, &view);
    // Gives the filter the text it goes by, in place of its own way of finding one for the row.
    filter.OnGetText
        = [](const TPerObjAbs *obj, QString &text) { text = qobject_cast<const TTestKunde *>(obj)->Name(); };
    filter.RebuildButtons();
    filter.Reload();
    view.SetFocusedObject(bauer);
    // Bauer stays in view under B and moves to no other object, so the focus is kept; under M its
    // row goes, and the focus goes with it.
    filter.LetterButton(u'B')->trigger();
    EXPECT_EQ(view.FocusedObject(), bauer);
    filter.LetterButton(u'M')->trigger();
    EXPECT_EQ(view.FocusedObject(), nullptr); // no fallback to the first row
    // Both managers refuse to be made without what they work on, the list view for the one and the
    // toolbar for the other.
    EXPECT_THROW(TVLVLetterFilterManager(&toolbar, nullptr), Exception);
    EXPECT_THROW(TLetterFilterManager(nullptr), Exception);
}

TEST(ObjectListView, NoCallbackReachesAViewBeingDestroyed)
{
    // A shown view with row colours and a selection, as in every list dialog.
    struct Calls
    {
        bool destroying = false;
        // Counts the calls that come once destruction has begun: each callback adds the flag,
        // which is 0 before and 1 after.
        int afterwards = 0;
    } calls;
    class TColouredView : public TtiVTListView
    {
    public:
        explicit TColouredView(Calls &calls)
            : FCalls(calls)
        {
            OnBeforeItemErase = [&calls](TtiVTListView *, int row, const TPerObjAbs *) {
                calls.afterwards += calls.destroying;
                return row % 2 ? QColor(Qt::lightGray) : QColor();
            };
            // Connections last until the QObject part is destroyed, so a signal sent while
            // TtiVTListView is being taken down would still reach these functions.
            connect(this, &TtiVTListView::FocusChanged, [&calls] { calls.afterwards += calls.destroying; });
            connect(
                this, &TtiVTListView::SelectionChanged, [&calls] { calls.afterwards += calls.destroying; });
        }
        // A derived destructor runs before those of its base classes, so the flag is set before
        // TtiVTListView begins to take itself down, and whatever that sets off is counted.
        ~TColouredView() override { FCalls.destroying = true; }

    private:
        // Refers to the struct outside the view, which can therefore still be read when the view
        // is gone.
        Calls &FCalls;
    };
    TPerObjList list;
    for (const QString &name : { u"Adam"_s, u"Bea"_s, u"Cem"_s })
        addKunde(list, name);
    {
        // The layout makes the view a child of this window, so the end of the block destroys both
        // while the list and the counter live on.
        QWidget window;
        auto *view = new TColouredView(calls);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        view->AddColumn(u"Name"_s, u"Name"_s, 120);
        view->SetData(&list);
        // Gives the view a focus and a selection, so that there is something it could report as
        // changed while it is taken down.
        view->SetFocusedObject(list.Items(1));
        window.resize(300, 200);
        window.show();
        view->setFocus();
        QCoreApplication::processEvents();
        // Paints the view at least once, so that the row colours have really been asked for before
        // the destruction.
        window.grab();
    }
    // Shows that the destructor ran; without it a count of 0 would say nothing.
    EXPECT_TRUE(calls.destroying);
    EXPECT_EQ(calls.afterwards, 0);
}
