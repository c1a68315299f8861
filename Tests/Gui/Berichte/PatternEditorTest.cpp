/*
 * Drives the editors for file-name and folder patterns with mouse and keyboard and compares the
 * resulting pattern with what the editor shows. The fixture opens an editor with a starting
 * pattern and finds the label of a variable by its name. A click on a label or a typed text
 * extends the pattern, and the pattern in turn decides which labels and buttons are enabled, so
 * the tests check both after each step. No database is involved; the clock is the state shared
 * beyond a single form, and the one test that sets it also puts it back.
 */
#include "Gui/Berichte/frm_FileNamePatternBerichte.h"
#include "Gui/Berichte/frm_FilePathPatternAusbildungsnachweis.h"
#include "Gui/Berichte/frm_FilePathPatternRechnung.h"
#include "KeyboardActions.h"
#include "LayoutCheck.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "QuestionDefaults.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An editor shown as the settings page shows it, with its labels built.
class PatternEditor : public ::testing::Test
{
protected:
    // The pattern is set before the form is shown, so the editor opens with it in place. The
    // caller owns the form and closes it by letting the pointer go.
    template <class F> std::unique_ptr<F> Shown(const QString &pattern = {})
    {
        auto form = F::CreateEditor();
        form->SetPattern(pattern);
        form->show();
        return form;
    }

    // Returns null for a name the form does not offer. The tests that use the result directly rely
    // on the name being there.
    static TEnvVariableLabel *Label(TCustomEnvPatternForm &form, const QString &name)
    {
        for (const TEnvVariableItem &item : form.Variables()) {
            if (item.Name == name)
                return item.LabelControl;
        }
        return nullptr;
    }

    static void ClickLabel(TCustomEnvPatternForm &form, const QString &name)
    {
        TEnvVariableLabel *label = Label(form, name);
        // Stops only this helper if the label is missing; the calling test goes on and fails at
        // its next check.
        ASSERT_NE(label, nullptr) << qPrintable(name);
        QTest::mouseClick(label, Qt::LeftButton);
    }
};

TEST_F(PatternEditor, DeletingTheLastEntryTakesAWholePlaceholder)
{
    // The first row, traced: the end is a placeholder and goes as a whole, then the "_" as a
    // single character, then the other placeholder. In "abc>" the close sign has no open sign to
    // go back to, and one press clears everything.
    const struct
    {
        const char *name;
        QString pattern;
        QStringList after; // the pattern after each press
    } cases[] = {
        { "placeholders and text", u"<FSNachname>_<FSVorname>"_s,
            { u"<FSNachname>_"_s, u"<FSNachname>"_s, QString() } },
        { "close sign without open sign", u"abc>"_s, { QString() } },
        { "plain text", u"ab"_s, { u"a"_s, QString() } },
        { "empty", QString(), { QString() } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = Shown<TfrmFileNamePatternBerichte>(c.pattern);
        EXPECT_EQ(form->edtPattern->Text(), c.pattern);
        for (const QString &expected : c.after) {
            form->btnDeleteLast->Click();
            EXPECT_EQ(form->Pattern(), expected);
            EXPECT_EQ(form->edtPattern->Text(), expected);
        }
        // Every row ends with an empty pattern, where there is nothing left to delete. The row
        // "empty" also presses the button on a pattern that was empty from the start.
        EXPECT_FALSE(form->btnDeleteLast->isEnabled());
        EXPECT_FALSE(form->btnClear->isEnabled());
    }
}

TEST_F(PatternEditor, ClickedVariablesAreAppendedAndDisabledWhileUsed)
{
    auto form = Shown<TfrmFileNamePatternBerichte>();
    EXPECT_EQ(form->windowTitle(), u"Vorlage Dateiname"_s);
    EXPECT_TRUE(form->edtPattern->LineEdit()->isReadOnly());
    ClickLabel(*form, u"FSNachname"_s);
    EXPECT_EQ(form->Pattern(), u"<FSNachname>"_s);
    EXPECT_FALSE(Label(*form, u"FSNachname"_s)->isEnabled());
    QTest::mouseClick(Label(*form, u"FSNachname"_s), Qt::LeftButton); // disabled: nothing happens
    EXPECT_EQ(form->Pattern(), u"<FSNachname>"_s);

    // Alternatives of one group go together.
    ClickLabel(*form, u"FSGeburtJahrFmt2"_s);
    // The two-digit and the four-digit year of birth exclude each other, so using one locks both.
    // The year of the date belongs to another group and stays free.
    EXPECT_FALSE(Label(*form, u"FSGeburtJahrFmt2"_s)->isEnabled());
    EXPECT_FALSE(Label(*form, u"FSGeburtJahrFmt4"_s)->isEnabled());
    EXPECT_TRUE(Label(*form, u"DatumJahrFmt4"_s)->isEnabled());
    // Removes the whole placeholder, and with it the lock on both alternatives.
    form->btnDeleteLast->Click();
    EXPECT_TRUE(Label(*form, u"FSGeburtJahrFmt2"_s)->isEnabled());
    EXPECT_TRUE(Label(*form, u"FSGeburtJahrFmt4"_s)->isEnabled());

    // Free text typed by hand counts as well.
    EXPECT_FALSE(form->btnAdd->isEnabled());
    // The placeholder is typed here, not clicked. Its label still has to lock, so the state must
    // come from the pattern's text and not from the clicks.
    QTest::keyClicks(form->edtFreeText->LineEdit(), u"_<FSVorname>"_s);
    EXPECT_TRUE(form->btnAdd->isEnabled());
    form->btnAdd->Click();
    EXPECT_EQ(form->Pattern(), u"<FSNachname>_<FSVorname>"_s);
    EXPECT_EQ(form->edtFreeText->Text(), QString());
    EXPECT_FALSE(Label(*form, u"FSVorname"_s)->isEnabled());

    form->btnClear->Click();
    EXPECT_EQ(form->Pattern(), QString());
    EXPECT_TRUE(Label(*form, u"FSVorname"_s)->isEnabled());
    form->btnDefault->Click();
    EXPECT_EQ(form->Pattern(), u"<FSNachname>_<FSVorname>_G<FSGeburtsdatum>_<DatumZeit>"_s);
    EXPECT_FALSE(Label(*form, u"DatumZeit"_s)->isEnabled());
    // The default contains <DatumZeit> but not <Datum>: a name counts as used only as a whole
    // placeholder, not as the start of a longer one.
    EXPECT_TRUE(Label(*form, u"Datum"_s)->isEnabled());
}

// Return in the free-text field adds the text like "Hinzufügen" and leaves the editor open;
// it never reaches "&Ok", the default button.
TEST_F(PatternEditor, ReturnInTheFreeTextAddsItAndKeepsTheEditorOpen)
{
    auto form = Shown<TfrmFileNamePatternBerichte>(u"<FSNachname>"_s);
    // Typed keys go to the window with the focus, so the editor is made active and its field
    // clicked before anything is typed.
    MakeActive(form.get());
    QTest::mouseClick(form->edtFreeText->LineEdit(), Qt::LeftButton);
    ASSERT_TRUE(HasFocusIn(form->edtFreeText));
    Type(u"_Kopie"_s);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->Pattern(), u"<FSNachname>_Kopie"_s);
    EXPECT_TRUE(form->edtFreeText->Text().isEmpty());
    EXPECT_TRUE(form->isVisible());
    // An accepted dialog would have the result 1, so 0 shows that Return did not trigger "&Ok".
    EXPECT_EQ(form->result(), 0);
    // Qt has two keys here, Return and the keypad's Enter; both must be kept from the default
    // button.
    Press(Qt::Key_Enter); // an empty field adds nothing and still closes nothing
    EXPECT_EQ(form->Pattern(), u"<FSNachname>_Kopie"_s);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PatternEditor, TestButtonsShowTheExpansion)
{
    SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 30); });
    // The guard resets the clock on every way out, also when an ASSERT below ends the test early.
    const auto resetClock = qScopeGuard([] { SetClock({}); });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });

    auto rechnung = Shown<TfrmFilePathPatternRechnung>(u"<BerichtUVZRechnungen>"_s);
    EXPECT_EQ(rechnung->windowTitle(), u"Vorlage Verzeichnis Rechnung"_s);
    rechnung->btnTest->Click();
    auto nachweis = Shown<TfrmFilePathPatternAusbildungsnachweis>(u"<BerichtUVZAusbildungsnachweise>"_s);
    EXPECT_EQ(nachweis->windowTitle(), u"Vorlage Verzeichnis Ausbildungsnachweis"_s);
    nachweis->btnTest->Click();
    // The learner's variables are filled with a sample name, the date with the clock's day:
    // <Datum> becomes 2024-03-05.
    auto name = Shown<TfrmFileNamePatternBerichte>(u"<FSNachname>_<FSVorname>_<Datum>"_s);
    name->btnTest->Click();

    // An ASSERT, because the requests are accessed by index below. They stand in the order of the
    // clicks, one for each test button.
    ASSERT_EQ(messages.Requests().size(), 3);
    EXPECT_EQ(messages.Requests()[0].Text, u"Rechnungen"_s);
    EXPECT_EQ(messages.Requests()[0].Icon, mtInformation);
    EXPECT_EQ(messages.Requests()[1].Text, u"Ausbildungsnachweise"_s);
    EXPECT_EQ(messages.Requests()[2].Text, u"Mustermann_Emma_2024-03-05"_s);
}

TEST_F(PatternEditor, ButtonsOnlyForADefaultAndATest)
{
    // Without a default pattern and without a test the form leaves both buttons out, so their
    // pointers are null and code using them has to check first.
    TCustomEnvPatternForm bare(nullptr, {}, {});
    EXPECT_EQ(bare.btnDefault, nullptr);
    EXPECT_EQ(bare.btnTest, nullptr);
    // A default pattern alone brings its own button, but not the one for the test.
    TCustomEnvPatternForm withDefault(nullptr, u"<A>"_s, {});
    EXPECT_NE(withDefault.btnDefault, nullptr);
    EXPECT_EQ(withDefault.btnTest, nullptr);
}

TEST_F(PatternEditor, EveryEditorShowsAllOfItself)
{
    // Held by their common base, so that one loop can check all three editors.
    std::vector<std::unique_ptr<TCustomEnvPatternForm>> forms;
    forms.push_back(Shown<TfrmFileNamePatternBerichte>(u"<FSNachname>"_s));
    forms.push_back(Shown<TfrmFilePathPatternRechnung>());
    forms.push_back(Shown<TfrmFilePathPatternAusbildungsnachweis>());
    for (const auto &form : forms) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        const QStringList problems = LayoutProblems(form.get());
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u"\n"_s).toStdString();
        for (const TEnvVariableItem &item : form->Variables())
            EXPECT_EQ(item.LabelControl->text(), u"* "_s + item.Name);
        // Named after the class, so each editor gets a picture of its own.
        SaveShot(form.get(), QString::fromLatin1(form->metaObject()->className()));
    }
}

} // namespace
