// Every editor kind bound to an object in a dialog, driven by mouse clicks and key presses
// as a user drives it, then confirmed with the dialog's OK button.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/cxTIExtEdits.h"
#include "GuiTestSupport.h"
#include "Platform/Persistence/PerObj.h"
#include "QuestionDefaults.h"
#include "UserActions.h"

#include <QDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A dialog as the program's: bound editors in a form, OK posts them and closes.
class EditorDialog : public QDialog
{
public:
    EditorDialog()
    {
        setWindowTitle(u"Eingabe"_s);
        Form = new QFormLayout(this);
        Ok = new QPushButton(u"&Ok"_s, this);
        Ok->setDefault(true);
        // The dialog closes only if PostOwnedEditValues reports no refusing editor; otherwise it
        // stays open and its result stays unset.
        connect(Ok, &QPushButton::clicked, this, [this] {
            if (!PostOwnedEditValues(this))
                accept();
        });
    }
    /// Places a bound editor of the program's and binds it to the property.
    template <class E> E *Add(const QString &caption, const QString &property)
    {
        // The editor is placed before it is bound, and the binding is its own, reached through
        // DataBinding().
        auto *edit = Place(new E(this), caption);
        edit->DataBinding()->Bind(&Kunde, property);
        return edit;
    }
    template <class E> E *Place(E *edit, const QString &caption)
    {
        Form->addRow(caption, edit);
        // A widget has one place in a layout, so adding the button again moves it below the row
        // just added.
        Form->addRow(Ok); // the button stays last
        return edit;
    }
    /// Binds an editor without a bound class of its own to the property.
    template <class E> E *AddBound(const QString &caption, const QString &property)
    {
        auto *edit = Place(new E(this), caption);
        // For editors that bring no binding: one is made for the edit, bound to the property, and
        // then handed over. After the move the editor owns it, and it is reached through
        // DataBinding() like the others.
        auto binding = std::make_unique<TcxTIEditDataBinding>(edit);
        binding->Bind(&Kunde, property);
        edit->SetDataBinding(std::move(binding));
        return edit;
    }
    /// Shows the dialog as the user sees it.
    void Open()
    {
        // The height comes from the size hint at this moment, so the editors have to be added
        // before Open() is called.
        resize(360, sizeHint().height());
        ShowActive(this);
    }

    // The editors are bound to this member, so each dialog starts with an object of its own. Tests
    // set its values before adding an editor and read them after OK.
    TTestKunde Kunde;
    QFormLayout *Form;
    QPushButton *Ok;
};

// Customers to choose from; the key is the OID.
class KundenListe : public TPerObjList
{
public:
    // Rows are counted from 0 in this order: Ahrens 0, Böhm 1, Özdemir 2, Zander 3. The tests rely
    // on it for both the picked row and the expected key.
    KundenListe()
    {
        for (const auto &name : { u"Ahrens"_s, u"Böhm"_s, u"Özdemir"_s, u"Zander"_s }) {
            auto *k = new TTestKunde;
            k->SetName(name);
            // Gives each customer an OID of its own; without it the rows could not be told apart
            // by their key.
            k->OID().GetNextValue();
            Add(k);
        }
    }
    QString Oid(int index) const { return ItemAs<TTestKunde>(index)->OIDAsString(); }
};

// Binds a lookup to Notiz, a text property that here holds the chosen customer's OID as a string.
// The box shows Name but stores OIDAsString.
TcxLookupComboBox *addLookup(EditorDialog &d, const KundenListe &liste)
{
    auto *box = d.AddBound<TcxLookupComboBox>(u"Kunde:"_s, u"Notiz"_s);
    box->Properties().KeyFieldNames = u"OIDAsString"_s;
    box->Properties().ListFieldNames = u"Name"_s;
    box->SetListSource(const_cast<KundenListe *>(&liste));
    // The binding was made before the box knew its key field and its list. Refreshing now lets a
    // key already stored in Notiz be shown as the customer's name.
    box->DataBinding()->RefreshEditor();
    return box;
}

} // namespace

// Checks both sides of a pick: the box shows the name of the row, and after OK the object holds
// its OID. The cases cover mouse and keys, each from an empty field and from one that already
// shows Ahrens, row 0.
TEST(EditorInput, ALookupTakesTheRowPickedInItsOpenList)
{
    KundenListe liste;
    const struct
    {
        const char *name;
        bool startsEmpty;
        bool byKeys;
        int row;
    } cases[] = {
        { "mouse, empty field", true, false, 2 },
        { "mouse, over a value", false, false, 3 },
        { "Down and Return, empty field", true, true, 1 },
        { "Down and Return, over a value", false, true, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditorDialog d;
        if (!c.startsEmpty)
            d.Kunde.SetNotiz(liste.Oid(0));
        auto *box = addLookup(d, liste);
        d.Open();
        if (c.byKeys)
            PickByKeys(box->Combo(), c.row);
        else
            PickByMouse(box->Combo(), c.row);
        EXPECT_EQ(box->Text(), liste.ItemAs<TTestKunde>(c.row)->Name());
        ClickButton(d.Ok);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Kunde.Notiz(), liste.Oid(c.row));
    }
}

TEST(EditorInput, ALookupTakesEveryLaterPickToo)
{
    KundenListe liste;
    EditorDialog d;
    auto *box = addLookup(d, liste);
    d.Open();
    // Ends by returning to row 1, which was picked before, so a pick must also work backwards and
    // on a row used earlier. The edit value has to follow at once, before OK.
    for (const int row : { 0, 1, 2, 3, 1 }) {
        SCOPED_TRACE(row);
        PickByMouse(box->Combo(), row);
        EXPECT_EQ(box->EditValue().toString(), liste.Oid(row));
    }
    ClickButton(d.Ok);
    EXPECT_EQ(d.Kunde.Notiz(), liste.Oid(1));
}

TEST(EditorInput, ALookupTakesTheFirstLettersTypedOnTheClosedField)
{
    KundenListe liste;
    EditorDialog d;
    auto *box = addLookup(d, liste);
    d.Open();
    box->Combo()->setFocus();
    // Z fits only Zander, so the closed box has to select row 3 and OK has to store that
    // customer's OID.
    QTest::keyClicks(box->Combo(), u"Z"_s);
    ClickButton(d.Ok);
    EXPECT_EQ(d.Kunde.Notiz(), liste.Oid(3));
}

// The field starts at 08:00. A click picks the section in which typing begins: 30 typed into the
// minutes keeps the hour and gives 08:30, while 14:45 typed from the hour on fills both. With the
// whole text selected, 1400 without a colon is read as 14:00.
TEST(EditorInput, TimesAreTypedIntoTheClickedSectionOrOverTheWholeText)
{
    const struct
    {
        const char *name;
        std::function<void(TcxTimeEdit *)> type;
        QString expected;
    } cases[] = {
        { "hour clicked, then hour and minutes typed",
            [](TcxTimeEdit *t) {
                ClickIntoTime(t, 1);
                TypeKeys(t->TimeEdit(), u"14:45"_s);
            },
            u"14:45"_s },
        { "minutes clicked",
            [](TcxTimeEdit *t) {
                ClickIntoTime(t, 4);
                TypeKeys(t->TimeEdit(), u"30"_s);
            },
            u"08:30"_s },
        { "all selected, with colon", [](TcxTimeEdit *t) { TypeInto(t, u"09:30"_s); }, u"09:30"_s },
        { "all selected, digits only", [](TcxTimeEdit *t) { TypeInto(t, u"1400"_s); }, u"14:00"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EditorDialog d;
        // The property holds date and time in one value; the time editor shows the time part, and
        // after OK that part is read back with hh:nn.
        d.Kunde.SetGeburtsdatum(EncodeDateTime(2026, 12, 15, 8, 0));
        auto *time = d.Add<TcxTITimeEdit>(u"Beginn:"_s, u"Geburtsdatum"_s);
        d.Open();
        c.type(time);
        EXPECT_EQ(time->Text(), c.expected);
        ClickButton(d.Ok);
        EXPECT_EQ(FormatDateTime(u"hh:nn"_s, d.Kunde.Geburtsdatum()), c.expected);
    }
}

TEST(EditorInput, AmountsRefuseLettersAndACorrectedAmountSavesOnTheFirstOk)
{
    // Answers a message that might appear, so the test cannot hang on it; the check for an empty
    // list at the end then proves that none came.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EditorDialog d;
    auto *betrag = d.Add<TcxTICurrencyEdit>(u"Guthaben:"_s, u"Guthaben"_s);
    auto *rabatt = d.Add<TcxTICalcEdit>(u"Rabatt:"_s, u"Rabatt"_s);
    d.Open();
    QTest::mouseClick(betrag->LineEdit(), Qt::LeftButton);
    TypeInto(betrag, u"abc"_s);
    EXPECT_EQ(betrag->Text(), u"0,00"_s); // nothing of it taken
    // Letters are dropped one by one while the rest is kept: 1.234,5x6 becomes 1.234,56, with a
    // dot for thousands and a comma for decimals. In the same way 2,5% becomes 2,5.
    TypeInto(betrag, u"1.234,5x6"_s);
    EXPECT_EQ(betrag->Text(), u"1.234,56"_s);
    TypeInto(rabatt, u"2,5%"_s);
    EXPECT_EQ(rabatt->Text(), u"2,5"_s);
    ClickButton(d.Ok);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Requests().isEmpty());
    // The raw value counts ten-thousandths: 1234.56 times 10000 is 12345600.
    EXPECT_EQ(d.Kunde.Guthaben(), Currency::FromRaw(12345600));
    EXPECT_EQ(d.Kunde.Rabatt(), 2.5);
}

// A money field takes cents; a finer amount, and an emptied one that its property cannot
// hold, are refused with a message that names the field by its label, and nothing is written.
TEST(EditorInput, AnAmountTakesCentsAndAnEmptiedAmountIsNamedByItsLabel)
{
    EditorDialog d;
    auto *betrag = d.Add<TcxTICurrencyEdit>(u"Guthaben:"_s, u"Guthaben"_s);
    // The caption is given as it stands on the label; the message below names the field as
    // Guthaben, without the ampersand and the colon.
    betrag->SetFieldCaption(u"&Guthaben:"_s);
    d.Open();
    // The cases build on each other, since they share one dialog and one object. The first stores
    // 10.01, raw 100100; the three refused ones must leave exactly that value in place, and only
    // the last replaces it.
    const struct
    {
        const char *name;
        QString text;
        QString meldung; // empty: taken
        Currency gespeichert;
    } cases[] = {
        { "cents", u"10,01"_s, {}, Currency::FromRaw(100100) },
        { "half a cent", u"10,005"_s, u"Der Betrag darf höchstens 2 Nachkommastellen haben."_s,
            Currency::FromRaw(100100) },
        { "a tenth of a cent", u"0,001"_s, u"Der Betrag darf höchstens 2 Nachkommastellen haben."_s,
            Currency::FromRaw(100100) },
        { "emptied", QString(), u"Das Eingabefeld \"Guthaben\" darf nicht leer sein."_s,
            Currency::FromRaw(100100) },
        { "whole euros", u"12"_s, {}, Currency(12) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TypeWithFocus(betrag, c.text);
        // PostEditValue returns true just when no message is expected, and ValidationError must be
        // empty again after a good value, so an old error does not linger.
        EXPECT_EQ(betrag->PostEditValue(), c.meldung.isEmpty());
        EXPECT_EQ(betrag->ValidationError(), c.meldung);
        EXPECT_EQ(d.Kunde.Guthaben(), c.gespeichert);
    }
    // With four decimals allowed, the same 10,005 that was refused above is taken, as raw 100050.
    betrag->InputDecimals = 4; // where a finer amount is rounded later
    TypeWithFocus(betrag, u"10,005"_s);
    EXPECT_TRUE(betrag->PostEditValue());
    EXPECT_EQ(d.Kunde.Guthaben(), Currency::FromRaw(100050));
}

// Fills seven kinds of editor in one dialog and posts them with a single OK, so a value lost when
// the focus moves on to the next editor would show up here.
TEST(EditorInput, ListsAndBoxesTakeMouseAndKeys)
{
    EditorDialog d;
    auto *art = d.Add<TcxTIImageComboBox>(u"Art:"_s, u"Art"_s);
    art->AddItem(u"Privat"_s, -1, u"artPrivat"_s);
    art->AddItem(u"Firma"_s, -1, u"artFirma"_s);
    // The items are added after the binding was made, so the editor is refreshed to match its
    // value against them.
    art->DataBinding()->RefreshEditor();
    auto *farbe = d.Add<TcxTIColorComboBox>(u"Farbe:"_s, u"Farbe"_s);
    auto *name = d.Add<TcxTIComboBox>(u"Name:"_s, u"Name"_s);
    name->SetItems({ u"Ahrens"_s, u"Böhm"_s, u"Zander"_s });
    auto *anzahl = d.Add<TcxTISpinEdit>(u"Anzahl:"_s, u"Anzahl"_s);
    auto *aktiv = d.Add<TcxTICheckBox>(u"Aktiv:"_s, u"Aktiv"_s);
    auto *notiz = d.Add<TcxTIMemo>(u"Notiz:"_s, u"Notiz"_s);
    auto *datum = d.Add<TcxTIDateEdit>(u"Geburtsdatum:"_s, u"Geburtsdatum"_s);
    d.Open();

    // Row 1 is the second entry: Firma here, and Böhm in the name list below.
    PickByMouse(art->Combo(), 1);
    PickColor(farbe, clRed);
    PickByMouse(name->Combo(), 1);
    TypeInto(anzahl, u"42"_s);
    Toggle(aktiv);
    TypeInto(notiz, u"Zweite Übung"_s);
    // A leap day that exists, as 2008 is a leap year.
    TypeInto(datum, u"29.02.2008"_s);
    ClickButton(d.Ok);

    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Kunde.Art(), TTestKunde::artFirma);
    EXPECT_EQ(d.Kunde.Farbe(), clRed);
    EXPECT_EQ(d.Kunde.Name(), u"Böhm"_s);
    EXPECT_EQ(d.Kunde.Anzahl(), 42);
    EXPECT_TRUE(d.Kunde.Aktiv());
    EXPECT_EQ(d.Kunde.Notiz(), u"Zweite Übung"_s);
    EXPECT_EQ(d.Kunde.Geburtsdatum(), EncodeDate(2008, 2, 29));
}

// The date editor's words, typed on Wednesday 16.12.2026 at 14:35 and taken by OK; a text
// that is none of them is refused with "Ungültiges Datum" when the field is left, and the
// field shows the stored date again, which OK then keeps.
TEST(EditorInput, DateWordsAreTypedIntoADateField)
{
    // Fixes the current time, so the words have known results. Weekday words look forward and
    // count today: Mittwoch is the 16th itself, montag the 21st. An ordinal counts on from there:
    // the first Friday is the 18th, the second the 25th; the first Thursday is the 17th, and the
    // seventh, six weeks later, 28.01.2027.
    SetClock([] { return EncodeDateTime(2026, 12, 16, 14, 35); });
    const struct
    {
        const char *name;
        QString typed;
        bool withTime;
        // The time matters only for jetzt in a field that shows times: it gives 14:35, while heute
        // in the same field gives the bare date.
        TDateTime expected; // 0: refused
    } cases[] = {
        { "today", u"heute"_s, false, EncodeDate(2026, 12, 16) },
        { "today, capitals", u"HEUTE"_s, false, EncodeDate(2026, 12, 16) },
        { "yesterday", u"Gestern"_s, false, EncodeDate(2026, 12, 15) },
        { "tomorrow", u"morgen"_s, false, EncodeDate(2026, 12, 17) },
        { "today's weekday is today", u"Mittwoch"_s, false, EncodeDate(2026, 12, 16) },
        { "next Monday", u"montag"_s, false, EncodeDate(2026, 12, 21) },
        { "next Sunday", u"SONNTAG"_s, false, EncodeDate(2026, 12, 20) },
        { "second Friday", u"zweiter Freitag"_s, false, EncodeDate(2026, 12, 25) },
        { "seventh Thursday, next year", u"Siebter donnerstag"_s, false, EncodeDate(2027, 1, 28) },
        { "first day of the month", u"adm"_s, false, EncodeDate(2026, 12, 1) },
        { "last day of the month", u"EDM"_s, false, EncodeDate(2026, 12, 31) },
        { "last day plus one", u"edm+1"_s, false, EncodeDate(2027, 1, 1) },
        { "today minus three, blanks", u"heute - 3"_s, false, EncodeDate(2026, 12, 13) },
        { "now without time", u"jetzt"_s, false, EncodeDate(2026, 12, 16) },
        { "now with time", u"Jetzt"_s, true, EncodeDateTime(2026, 12, 16, 14, 35) },
        { "today with time", u"heute"_s, true, EncodeDate(2026, 12, 16) },
        { "unknown word", u"übermorgen"_s, false, 0 },
        { "letters", u"xyz"_s, false, 0 },
        { "no such day", u"31.02.2020"_s, false, 0 },
        { "letters, with time", u"xyz"_s, true, 0 },
        { "eighth is no ordinal", u"achter Montag"_s, false, 0 },
        { "ordinal before a day word", u"erster heute"_s, false, 0 },
    };
    const TDateTime stored = EncodeDate(2008, 2, 29);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        EditorDialog d;
        d.Kunde.SetGeburtsdatum(stored);
        auto *datum = d.Add<TcxTIDateEdit>(u"Geburtsdatum:"_s, u"Geburtsdatum"_s);
        // Both fields are made in each case and withTime chooses the one typed into. datum is
        // bound and ends in the object; termin has no binding and starts without a date, so it is
        // checked through Date().
        auto *termin = d.Place(new TcxDateEdit(&d), u"Termin:"_s);
        termin->ShowTime = true;
        d.Open();
        TcxDateEdit *edit = c.withTime ? termin : datum;
        QTest::mouseClick(KeyTarget(edit), Qt::LeftButton);
        TypeInto(edit, c.typed);
        EXPECT_EQ(edit->Text(), c.typed) << "every letter is taken";
        // Zero can serve as the mark for a refusal because no accepted case expects it.
        if (c.expected == 0) {
            // Tab leaves the field, and that triggers the check and the message.
            QTest::keyClick(KeyTarget(edit), Qt::Key_Tab);
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests()[0].Text, u"Ungültiges Datum"_s);
            EXPECT_EQ(messages.Requests()[0].Icon, mtError);
            EXPECT_EQ(messages.Requests()[0].DefaultButton, mrOk);
            // Each field goes back to what it held before: the stored leap day in datum, nothing
            // in termin.
            EXPECT_EQ(edit->Text(), c.withTime ? QString() : u"29.02.2008"_s) << "back to the last date";
            EXPECT_FALSE(edit->EditModified());
            ClickButton(d.Ok);
            EXPECT_EQ(d.result(), QDialog::Accepted);
            // Still one message after OK: the refused text is gone, so there is nothing left to
            // complain about, and the dialog closes with the stored date unchanged.
            EXPECT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(d.Kunde.Geburtsdatum(), stored);
            EXPECT_DOUBLE_EQ(termin->Date(), NoDate);
            continue;
        }
        ClickButton(d.Ok);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(messages.Requests().isEmpty());
        EXPECT_DOUBLE_EQ(edit->Date(), c.expected);
        if (!c.withTime) {
            EXPECT_EQ(d.Kunde.Geburtsdatum(), c.expected);
        }
    }
    // Takes the fixed clock away again, because the function would otherwise stay in force for
    // later tests, one of which calls Today().
    SetClock({});
}

// Return on a text that is no date is refused in the field: the dialog's default button does
// not get the key, and the field shows the stored date again.
TEST(EditorInput, ReturnOnATextThatIsNoDateStaysInTheField)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    EditorDialog d;
    d.Kunde.SetGeburtsdatum(EncodeDate(2008, 2, 29));
    auto *datum = d.Add<TcxTIDateEdit>(u"Geburtsdatum:"_s, u"Geburtsdatum"_s);
    d.Open();
    QTest::mouseClick(KeyTarget(datum), Qt::LeftButton);
    TypeInto(datum, u"xyz"_s);
    // Return would normally press the default button. Here the field has to use up the key for its
    // own check.
    QTest::keyClick(KeyTarget(datum), Qt::Key_Return);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text, u"Ungültiges Datum"_s);
    EXPECT_EQ(messages.Requests()[0].DefaultButton, mrOk);
    // QDialog::Rejected is 0 as well, so the result alone does not show that the dialog is still
    // open; the visibility check does.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(datum->Text(), u"29.02.2008"_s);
    // a date typed now is taken
    TypeInto(datum, u"heute"_s);
    ClickButton(d.Ok);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The count is still the one from the refused text, so the second entry caused no message.
    EXPECT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(d.Kunde.Geburtsdatum(), Today());
}

TEST(EditorInput, ACheckComboTogglesTheItemsClickedInItsOpenList)
{
    EditorDialog d;
    auto *klassen = d.Place(new TcxCheckComboBox(&d), u"Klassen:"_s);
    for (const auto &k : { u"A"_s, u"B"_s, u"BE"_s })
        klassen->AddItem(k, k);
    d.Open();
    // The list is opened once and stays open for both clicks.
    OpenList(klassen->Combo());
    for (const int row : { 0, 2 }) {
        QAbstractItemView *list = klassen->Combo()->view();
        // visualRect gives viewport coordinates, which is why the mouse events go to the viewport
        // and not to the view.
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_TRUE(klassen->IsDroppedDown()); // a click toggles and keeps the list open
    // Escape closes the list but must not undo the toggles: rows 0 and 2 remain checked, and their
    // texts are joined as A; BE.
    QTest::keyClick(klassen->Combo()->view(), Qt::Key_Escape);
    EXPECT_EQ(klassen->Text(), u"A; BE"_s);
    EXPECT_TRUE(klassen->EditModified());
}
