/*
 * Checks editors that are tied by name to a property of an object, and beside them input masks, a
 * lookup combo and a check combo. Bind connects an editor and loads the value; typing then changes
 * only the editor, until leaving it or calling PostEditValue validates, converts and writes the
 * value. In the other direction a change in the object shows after RefreshEditor or another Bind.
 * The tests type and press keys through helpers or act on the inner Qt widget, then compare the
 * editor with the object.
 */
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/cxTIExtEdits.h"
#include "GuiTestSupport.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/Glyphs.h"
#include "Platform/Widgets/PublishedProperties.h"
#include "QuestionDefaults.h"
#include "UserActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(BoundEditors, TextEditShowsAndWritesThePropertyByName)
{
    TTestKunde kunde;
    kunde.SetName(u"Müller"_s);
    // Declared after the object it is bound to, so it is destroyed first and holds no connection
    // to an object already gone.
    TcxTITextEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Name"_s);
    EXPECT_EQ(edit.Text(), u"Müller"_s);

    TypeInto(&edit, u"Weiß-Öztürk"_s);
    EXPECT_EQ(kunde.Name(), u"Müller"_s); // written when the editor is left
    LeaveEditor(&edit);
    EXPECT_EQ(kunde.Name(), u"Weiß-Öztürk"_s);
}

TEST(BoundEditors, DatesUseZeroForNoDate)
{
    TTestKunde kunde;
    TcxTIDateEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Geburtsdatum"_s);
    EXPECT_EQ(edit.Date(), NoDate); // the property's 0 is an empty editor
    EXPECT_EQ(edit.Text(), QString());

    // The year typed as 07 is read as 2007, and day and month may come without leading zeros. An
    // emptied editor is stored as 0.
    const struct
    {
        const char *name;
        QString typed;
        TDateTime stored;
    } cases[] = {
        { "leap day", u"29.02.2008"_s, EncodeDate(2008, 2, 29) },
        { "two-digit year", u"1.3.07"_s, EncodeDate(2007, 3, 1) },
        { "cleared", QString(), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same old date, so an editor that wrote nothing would be
        // noticed, also where 0 is expected.
        kunde.SetGeburtsdatum(EncodeDate(1990, 12, 31));
        // The setter alone doesn't reach the editor, which would otherwise still show the result
        // of the case before.
        edit.DataBinding()->RefreshEditor();
        TypeInto(&edit, c.typed);
        if (c.typed.isEmpty())
            edit.Clear();
        LeaveEditor(&edit);
        EXPECT_EQ(kunde.Geburtsdatum(), c.stored);
    }

    // The values the editor uses for no date are both stored as 0.
    for (const double empty : { NoDate, NoDate + 1.0 }) {
        // A real date is put back in each round, so the 0 checked below can come only from
        // SetStoredValue.
        kunde.SetGeburtsdatum(EncodeDate(2000, 1, 1));
        edit.DataBinding()->SetStoredValue(empty);
        EXPECT_EQ(kunde.Geburtsdatum(), 0);
    }
}

TEST(BoundEditors, AnInvalidDateIsNotWrittenAndTheTextStays)
{
    TTestKunde kunde;
    kunde.SetGeburtsdatum(EncodeDate(1990, 5, 17));
    TcxTIDateEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Geburtsdatum"_s);
    TypeInto(&edit, u"31.02.2020"_s);
    // 31 February can't be converted. The failure comes back as false with its text in
    // ValidationError, while the object keeps its old date and the editor the typed text, so that
    // it can be corrected.
    EXPECT_FALSE(edit.PostEditValue());
    EXPECT_EQ(edit.ValidationError(), u"Ungültiges Datum"_s);
    EXPECT_EQ(kunde.Geburtsdatum(), EncodeDate(1990, 5, 17));
    EXPECT_EQ(edit.Text(), u"31.02.2020"_s);

    // the editors of the booking dialogs turn it into today, and say so
    edit.DateOnError = deToday;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // A fixed clock makes today predictable. It says 10:00 on 3 June 2024, yet the date is
    // expected without the time of day.
    SetClock([] { return EncodeDateTime(2024, 6, 3, 10, 0); });
    LeaveEditor(&edit);
    // Takes the fixed time away again; it was set through a free function and would otherwise
    // outlast this test.
    SetClock({});
    EXPECT_EQ(kunde.Geburtsdatum(), EncodeDate(2024, 6, 3));
    EXPECT_EQ(Texts(messages),
        QStringList {
            u"\"31.02.2020\" ist kein gültiges Datum und wurde durch das heutige Datum (03.06.2024) "
            u"ersetzt."_s });
}

TEST(BoundEditors, CheckBoxWritesTrueOrFalseAndFollowsTheProperty)
{
    TTestKunde kunde;
    TcxTICheckBox check(u"Aktiv"_s);
    check.DataBinding()->Bind(&kunde, u"Aktiv"_s);
    EXPECT_FALSE(check.Checked());

    check.CheckBox()->click();
    LeaveEditor(&check);
    EXPECT_TRUE(kunde.Aktiv());

    kunde.SetAktiv(false);
    check.DataBinding()->RefreshEditor();
    EXPECT_FALSE(check.Checked());

    // The binding writes the names of the Boolean values, which a text property keeps.
    TTestKunde other;
    TcxTICheckBox onText;
    onText.DataBinding()->Bind(&other, u"Notiz"_s);
    onText.CheckBox()->click();
    onText.PostEditValue();
    // The stored words are English and differ from Wahr and Falsch, which a check box gives as its
    // display text.
    EXPECT_EQ(other.Notiz(), u"True"_s);
    onText.CheckBox()->click();
    onText.PostEditValue();
    EXPECT_EQ(other.Notiz(), u"False"_s);
}

TEST(BoundEditors, CheckBoxPropertiesOfABoundCheckBox)
{
    TcxTICheckBox check(u"Aktiv"_s);
    const TcxTICheckBoxProperties &p = check.Properties();
    EXPECT_FALSE(p.AllowGrayed());
    EXPECT_EQ(p.NullStyle(), nssInactive);
    EXPECT_FALSE(check.CheckBox()->isTristate());

    // Not connected: no value, shown as an unchecked box with the grayed display text.
    EXPECT_FALSE(check.EditValue().isValid());
    // In the box itself, no value and false look the same with this null style. EditValue and
    // DisplayText tell them apart: without a value the one is invalid and the other empty, while a
    // bound false reads Falsch.
    EXPECT_EQ(check.CheckBox()->checkState(), Qt::Unchecked);
    EXPECT_EQ(check.DisplayText(), QString());
    TTestKunde kunde;
    kunde.SetAktiv(true);
    check.DataBinding()->Bind(&kunde, u"Aktiv"_s);
    EXPECT_EQ(check.DisplayText(), u"Wahr"_s);
    kunde.SetAktiv(false);
    check.DataBinding()->RefreshEditor();
    EXPECT_EQ(check.DisplayText(), u"Falsch"_s);
}

TEST(BoundEditors, AssigningCheckBoxPropertiesCopiesEverythingInOneUpdate)
{
    TcxCheckBoxProperties source;
    source.SetAllowGrayed(true);
    source.SetDisplayChecked(u"ja"_s);
    source.SetDisplayGrayed(u"weiß nicht"_s);
    source.SetDisplayUnchecked(u"nein"_s);
    source.SetFullFocusRect(true);
    source.SetGlyph(LoadResourceBitmap(u"IDS_FLATCHECK"_s));
    source.SetGlyphCount(3);
    source.SetMultiLine(true);
    source.SetNullStyle(nssGrayedChecked);

    TcxTICheckBoxProperties target;
    int changes = 0;
    // Counts the notifications. Nine values are set on the source, but Assign has to gather them
    // into a single report, and a second Assign of the same values into none.
    target.OnChanged = [&] { ++changes; };
    target.Assign(source);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(target.AllowGrayed());
    EXPECT_EQ(target.DisplayChecked(), u"ja"_s);
    EXPECT_EQ(target.DisplayGrayed(), u"weiß nicht"_s);
    EXPECT_EQ(target.DisplayUnchecked(), u"nein"_s);
    EXPECT_TRUE(target.FullFocusRect());
    // Qt's cacheKey identifies the image data, so equal keys show that both hold the same picture
    // without comparing pixels.
    EXPECT_EQ(target.Glyph().cacheKey(), source.Glyph().cacheKey());
    EXPECT_EQ(target.GlyphCount(), 3);
    EXPECT_TRUE(target.MultiLine());
    EXPECT_EQ(target.NullStyle(), nssGrayedChecked);
    target.Assign(source);
    EXPECT_EQ(changes, 1); // nothing changed, nothing reported

    // On an editor the copied values take effect: the grayed state becomes clickable
    // and stands for no value.
    TcxTICheckBox check(u"Aktiv"_s);
    check.Properties().Assign(source);
    EXPECT_TRUE(check.CheckBox()->isTristate());
    // An invalid QVariant means no value. With the copied null style it appears as partially
    // checked, where the style checked in the test before shows an unchecked box.
    check.SetEditValue(QVariant());
    EXPECT_EQ(check.CheckBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(check.DisplayText(), u"weiß nicht"_s);
    // Gives the clicks a known start: Qt steps a box with three states from unchecked to partially
    // checked and on to checked.
    check.SetChecked(false);
    check.CheckBox()->click(); // unchecked -> grayed
    EXPECT_FALSE(check.EditValue().isValid());
    check.CheckBox()->click(); // grayed -> checked
    EXPECT_EQ(check.EditValue(), QVariant(true));
    EXPECT_EQ(check.DisplayText(), u"ja"_s);
}

TEST(BoundEditors, CurrencyAndNumbersConvertToThePropertyType)
{
    TTestKunde kunde;
    kunde.SetGuthaben(Currency::FromDouble(1234.5));
    TcxTICurrencyEdit betrag;
    betrag.DataBinding()->Bind(&kunde, u"Guthaben"_s);
    EXPECT_EQ(betrag.Text(), u"1.234,50 €"_s);

    TypeInto(&betrag, u"-2.500,75"_s);
    LeaveEditor(&betrag);
    // The raw form counts ten-thousandths, so -2500.75 becomes -25007500 and the comparison is
    // exact, with no floating-point rounding.
    EXPECT_EQ(kunde.Guthaben(), Currency::FromRaw(-25007500));
    // Leaving the editor also formats the text anew: the euro sign appears although it wasn't
    // typed.
    EXPECT_EQ(betrag.Text(), u"-2.500,75 €"_s);

    TcxTICurrencyEdit rabatt; // a money editor on a floating-point property
    rabatt.DataBinding()->Bind(&kunde, u"Rabatt"_s);
    TypeInto(&rabatt, u"12,5"_s);
    LeaveEditor(&rabatt);
    EXPECT_DOUBLE_EQ(kunde.Rabatt(), 12.5);

    TcxTISpinEdit anzahl;
    anzahl.DataBinding()->Bind(&kunde, u"Anzahl"_s);
    anzahl.SpinBox()->setValue(7);
    anzahl.PostEditValue();
    EXPECT_EQ(kunde.Anzahl(), 7);

    TcxTICalcEdit calc;
    calc.DataBinding()->Bind(&kunde, u"Rabatt"_s);
    // Shows the 12.5 that the money editor wrote to the same property above, so this part depends
    // on that one.
    EXPECT_EQ(calc.Text(), u"12,5"_s);
    TypeInto(&calc, u"12,5x"_s); // the letter is refused as typed
    EXPECT_EQ(calc.Text(), u"12,5"_s);
    // A lone minus is let through while typing because a number can begin with it; only posting
    // finds that no number followed.
    TypeInto(&calc, u"-"_s);
    EXPECT_FALSE(calc.PostEditValue());
    EXPECT_EQ(calc.ValidationError(), u"Kann nicht zu einem numerischen Wert konvertieren"_s);
}

TEST(BoundEditors, ColourAndEnumerationProperties)
{
    TTestKunde kunde;
    kunde.SetFarbe(0x00F7F7F7);
    TcxTIColorComboBox farbe;
    farbe.DataBinding()->Bind(&kunde, u"Farbe"_s);
    // All three channels are equal, so the expected text #F7F7F7 says nothing about the order in
    // which red, green and blue are stored.
    EXPECT_EQ(farbe.ColorValue(), 0x00F7F7F7); // a colour without a name is added to the list
    EXPECT_EQ(farbe.Text(), u"Eigene Farbe #F7F7F7"_s);
    kunde.SetFarbe(clBtnFace); // a colour of the desktop by its German name
    farbe.DataBinding()->RefreshEditor();
    EXPECT_EQ(farbe.Text(), u"Schaltflächenfarbe"_s);

    const int red = farbe.Combo()->findText(u"Rot"_s);
    ASSERT_GE(red, 0);
    farbe.Combo()->setCurrentIndex(red);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to have the change treated as such a choice.
    Q_EMIT farbe.Combo()->activated(red);
    farbe.PostEditValue();
    EXPECT_EQ(kunde.Farbe(), clRed);

    // Enumerations come back as their element names and are written by name.
    kunde.SetArt(TTestKunde::artFirma);
    TcxTIComboBox art;
    // Index 0 further down means artPrivat because of this order. The texts have to be the element
    // names, since those are what the binding reads and writes.
    art.SetItems({ u"artPrivat"_s, u"artFirma"_s });
    art.SetDropDownListStyle(lsFixedList);
    art.DataBinding()->Bind(&kunde, u"Art"_s);
    EXPECT_EQ(art.Text(), u"artFirma"_s);
    art.Combo()->setCurrentIndex(0);
    Q_EMIT art.Combo()->activated(0);
    art.PostEditValue();
    EXPECT_EQ(kunde.Art(), TTestKunde::artPrivat);
}

TEST(BoundEditors, BindingWithoutFieldNameDisconnectsAndEmptiesTheEditor)
{
    TTestKunde kunde;
    kunde.SetName(u"Schulz"_s);
    TcxTITextEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Name"_s);
    ASSERT_EQ(edit.Text(), u"Schulz"_s);

    // An empty field name drops the object as well as the name. The editor is emptied, but the
    // property keeps its value.
    edit.DataBinding()->SetFieldName(QString());
    EXPECT_FALSE(edit.DataBinding()->IsConnected());
    EXPECT_EQ(edit.DataBinding()->DataObject(), nullptr);
    EXPECT_EQ(edit.Text(), QString());

    TypeInto(&edit, u"Meier"_s);
    LeaveEditor(&edit);
    EXPECT_EQ(kunde.Name(), u"Schulz"_s); // nothing is written without a connection
}

TEST(BoundEditors, AnUnknownPropertyRaisesOnTheFirstRefresh)
{
    TTestKunde kunde;
    TcxTITextEdit edit;
    // Bind loads the value at once and therefore throws here already. The connection is kept all
    // the same, as the refresh below raises the error again instead of doing nothing.
    EXPECT_THROW(edit.DataBinding()->Bind(&kunde, u"Nachname"_s), EPropertyError);
    try {
        edit.DataBinding()->RefreshEditor();
        FAIL() << "no error";
    } catch (const EPropertyError &e) {
        EXPECT_EQ(e.Message(), u"Die Eigenschaft \"Nachname\" existiert nicht."_s);
    }
}

TEST(BoundEditors, SameObjectDoesNotRefreshButBindDoes)
{
    TTestKunde kunde;
    kunde.SetName(u"Alt"_s);
    TcxTITextEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Name"_s);
    kunde.SetName(u"Neu"_s);

    // Setting the object or the field name that is already set loads nothing, so the editor still
    // shows Alt while the property holds Neu. Bind loads even when both are the same; code that
    // changed the object has to use it or RefreshEditor.
    edit.DataBinding()->SetDataObject(&kunde);
    EXPECT_EQ(edit.Text(), u"Alt"_s);
    edit.DataBinding()->SetFieldName(u"Name"_s);
    EXPECT_EQ(edit.Text(), u"Alt"_s);
    edit.DataBinding()->Bind(&kunde, u"Name"_s);
    EXPECT_EQ(edit.Text(), u"Neu"_s);
}

TEST(BoundEditors, EscapeReturnsToThePropertyValue)
{
    TTestKunde kunde;
    kunde.SetName(u"Bauer"_s);
    TcxTITextEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Name"_s);
    TypeInto(&edit, u"Becker"_s);
    EXPECT_TRUE(edit.DataBinding()->Modified());
    // Escape drops the typed text, shows the property's value again and clears the modified mark.
    // All of the text is selected afterwards, so the next key typed replaces it.
    PressKey(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.Text(), u"Bauer"_s);
    EXPECT_FALSE(edit.EditModified());
    EXPECT_EQ(edit.LineEdit()->selectedText(), u"Bauer"_s);
}

TEST(BoundEditors, RefreshesWhileWritingAreIgnored)
{
    // Writing the property notifies an observer that refreshes the editor; the refresh
    // must not replace the value being posted.
    TTestKunde kunde;
    TcxTITextEdit name;
    TcxTITextEdit notiz;
    name.DataBinding()->Bind(&kunde, u"Name"_s);
    notiz.DataBinding()->Bind(&kunde, u"Notiz"_s);
    int refreshes = 0;
    // Runs for both posts but refreshes only the name editor. During the first the value is just
    // being written; during the second the property already holds Krause, so the refresh changes
    // nothing.
    kunde.OnChange = [&] {
        ++refreshes;
        name.DataBinding()->RefreshEditor();
    };
    TypeInto(&name, u"Krause"_s);
    TypeInto(&notiz, u"Rückruf"_s);
    name.PostEditValue();
    notiz.PostEditValue();
    // Two posts give two notifications. A refresh that wrote its value back would notify again and
    // raise the count.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(kunde.Name(), u"Krause"_s);
    EXPECT_EQ(kunde.Notiz(), u"Rückruf"_s);
    EXPECT_EQ(name.Text(), u"Krause"_s);
}

TEST(BoundEditors, TheClearKeyEmptiesAnEditor)
{
    TTestKunde kunde;
    kunde.SetGeburtsdatum(EncodeDate(2001, 9, 11));
    TcxTIDateEdit edit;
    edit.DataBinding()->Bind(&kunde, u"Geburtsdatum"_s);
    // Ctrl+Alt+X empties the editor only; the 0 reaches the property with the post that follows.
    PressKey(&edit, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    edit.PostEditValue();
    EXPECT_EQ(kunde.Geburtsdatum(), 0);
}

TEST(BoundEditors, MemoAndSpinAndTimeEditors)
{
    TTestKunde kunde;
    kunde.SetNotiz(u"Zeile 1\nZeile 2"_s);
    TcxTIMemo memo;
    memo.MaxLength = 20;
    memo.DataBinding()->Bind(&kunde, u"Notiz"_s);
    EXPECT_EQ(memo.Memo()->toPlainText(), u"Zeile 1\nZeile 2"_s);
    // Of 25 characters 20 remain. The limit counts characters as QString does, where ä is one, and
    // not the two bytes it takes in UTF-8.
    memo.Memo()->setPlainText(QString(25, u'ä')); // as pasted: cut to the limit
    memo.PostEditValue();
    EXPECT_EQ(kunde.Notiz(), QString(20, u'ä'));

    // The property holds date and time in one value, of which the time editor shows only the
    // 13:45.
    kunde.SetGeburtsdatum(EncodeDateTime(2020, 1, 1, 13, 45));
    TcxTITimeEdit time;
    time.DataBinding()->Bind(&kunde, u"Geburtsdatum"_s);
    EXPECT_EQ(time.Text(), u"13:45"_s);
}

// --- masks -----------------------------------------------------------------------------------

TEST(MaskEdit, RegularExpressionMasksAcceptUmlautsAndRefuseOtherKeys)
{
    TcxTIMaskEdit edit;
    edit.SetMaskKind(emkRegExprEx);
    // The \w has to match ü, ö and ß too, not just ASCII letters. The other signs of the sample,
    // such as & and the colon, are listed in the class one by one.
    edit.SetEditMask(u"[\\w\\s\\-@#&+,:]+"_s);
    TypeInto(&edit, u"Müller & Söhne: Straße!"_s);
    EXPECT_EQ(edit.Text(), u"Müller & Söhne: Straße"_s); // the "!" was refused
}

TEST(MaskEdit, PostcodeMaskRefusesLettersAndASixthDigit)
{
    TcxTIMaskEdit edit;
    edit.SetMaskKind(emkRegExprEx);
    // The fifth digit is optional, so four digits are complete and three are not. From 97a0821 the
    // letter is refused and then the final 1 as a sixth digit, which leaves 97082.
    edit.SetEditMask(u"\\d\\d\\d\\d\\d?"_s);
    edit.SetBeepOnError(true);
    TypeInto(&edit, u"97a0821"_s);
    EXPECT_EQ(edit.Text(), u"97082"_s);

    TTestKunde kunde;
    edit.DataBinding()->Bind(&kunde, u"Name"_s);
    TypeInto(&edit, u"970"_s); // incomplete: not written
    EXPECT_FALSE(edit.PostEditValue());
    EXPECT_EQ(edit.ValidationError(),
        u"Ungültiger Eingabewert. Benutzen Sie die Escape Taste, um die Änderungen zu verwerfen"_s);
    TypeInto(&edit, u"9708"_s);
    EXPECT_TRUE(edit.PostEditValue());
    EXPECT_EQ(kunde.Name(), u"9708"_s);
}

TEST(MaskEdit, MasksTranslateToRegularExpressions)
{
    // In the first mask the quoted blank and the escaped bar are literals, so "7 | 19|" is two
    // rounds of the group: "7 | " and "19|". In 09:00 the 9 may stay empty, which lets 7:30 pass.
    // The backslash in \A00 makes A a fixed letter, so B12 fails.
    const struct
    {
        const char *name;
        TcxEditMaskKind kind;
        QString mask;
        QString accepted;
        QString refused;
    } cases[] = {
        { "quoted literal blank", emkRegExpr, u"(\\d\\d?' '?\\|' '?)+"_s, u"7 | 19|"_s, u"7 x"_s },
        { "standard letters take umlauts", emkStandard, u">LL-0000;1;_"_s, u"ÄÖ-1234"_s, u"A1-1234"_s },
        { "standard optional digit", emkStandard, u"09:00"_s, u"7:30"_s, u"7:3x"_s },
        { "escaped literal", emkStandard, u"\\A00"_s, u"A12"_s, u"B12"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TcxMaskValidator validator(c.kind, c.mask);
        // validate takes its text by reference and can rewrite it, so it gets copies and the table
        // stays as it is.
        QString accepted = c.accepted;
        QString refused = c.refused;
        int pos = 0;
        EXPECT_EQ(validator.validate(accepted, pos), QValidator::Acceptable);
        EXPECT_EQ(validator.validate(refused, pos), QValidator::Invalid);
    }
    TcxMaskValidator upper(emkStandard, u">LL;0;_"_s);
    // The > in the mask turns letters into capitals, and the result comes back in this same
    // variable.
    QString lower = u"äb"_s;
    int pos = 0;
    EXPECT_EQ(upper.validate(lower, pos), QValidator::Acceptable);
    EXPECT_EQ(lower, u"ÄB"_s);
}

TEST(LookupComboBox, ShowsTheListFieldAndHoldsTheKey)
{
    TPerObjList list;
    for (const auto &name : { u"Zander"_s, u"Ahrens"_s, u"Özdemir"_s }) {
        auto *k = new TTestKunde;
        k->SetName(name);
        // The OID serves as the key of the lookup, so every entry needs one of its own.
        k->OID().GetNextValue();
        list.Add(k);
    }
    TcxLookupComboBox box;
    box.Properties().KeyFieldNames = u"OIDAsString"_s;
    box.Properties().ListFieldNames = u"Name"_s;
    box.Properties().Sorted = true;
    box.SetListSource(&list);
    QStringList shown;
    for (int i = 0; i < box.Combo()->count(); ++i)
        shown << box.Combo()->itemText(i);
    // Sorting puts Ö with O, where plain code point order would put it after Z. It affects only
    // the rows shown: the list itself keeps Zander at 0 and Ahrens at 1, on which the indexes
    // below rely.
    EXPECT_EQ(shown, (QStringList { u"Ahrens"_s, u"Özdemir"_s, u"Zander"_s }));

    const QString oid = list.ItemAs<TTestKunde>(0)->OIDAsString();
    box.SetEditValue(oid);
    EXPECT_EQ(box.Text(), u"Zander"_s);
    EXPECT_EQ(box.SelectedObject(), list.Items(0));

    // Row 0 of the box is Ahrens, which is item 1 of the list, so the key has to come from the
    // object behind the row and not from the same index.
    Q_EMIT box.Combo()->activated(0);
    EXPECT_EQ(box.EditValue().toString(), list.ItemAs<TTestKunde>(1)->OIDAsString());
    EXPECT_TRUE(box.EditModified());
}

TEST(CheckComboBox, ListsTheCheckedItems)
{
    TcxCheckComboBox box;
    box.AddItem(u"B"_s, 5);
    box.AddItem(u"BE"_s, 6, false);
    box.AddItem(u"C1"_s, 7);
    EXPECT_EQ(box.Text(), u"[keine Auswahl]"_s);
    box.SetItemChecked(0, true);
    box.SetItemChecked(2, true);
    EXPECT_EQ(box.Text(), u"B; C1"_s);
    // The value holds the rows of the checked items, 0 and 2, and not the numbers 5 and 7 passed
    // to AddItem.
    EXPECT_EQ(box.EditValue().toList(), (QVariantList { 0, 2 }));
    box.SetAllChecked(false);
    EXPECT_EQ(box.Text(), u"[keine Auswahl]"_s);
    EXPECT_FALSE(box.ItemEnabled(1));
}
