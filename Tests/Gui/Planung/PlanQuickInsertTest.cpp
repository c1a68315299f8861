/*
 * Tests the dialog that opens when a training in the plan's list is double-clicked after a click
 * on a free cell. The cell gives instructor or day and start, the dialog changes them, and OK
 * either puts an entry into the plan or shows a message. Each case installs its dialog handler
 * first, since the double-click opens the dialog modally, and checks messages and grid afterwards.
 * Cases within a test share one open plan, so entries taken by earlier cases stay and their order
 * matters. Rows are written to the database only by btnTake.
 */
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/frm_TPlanFahrlehrerQuickInsert.h"
#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Gui/Planung/frm_WPlanFahrlehrerQuickInsert.h"
#include "Gui/Planung/u_PlanungPickers.h"

#include <QCalendarWidget>
#include <QDoubleSpinBox>
#include <QTimeEdit>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The helpers take the common base classes of plans and dialogs, so that the day plan and the week
// plan can share them.
class QuickInsertGui : public PlanungFixture
{
protected:
    /// Clicks the free cell, then double-clicks the training in the list.
    static void doubleClickTraining(
        TfrmCustomPlanung &plan, TPlanUser &user, int position, int minute, const QString &ausbildung)
    {
        // The cell has to be chosen before the list is used: the dialog takes its position and
        // start from the selection in the grid.
        QTest::mouseClick(user.view(), Qt::LeftButton, {}, user.at(position, minute));
        TtiVTListView *list = plan.vlvAusbildung;
        // The row is searched by OID, so the order of the list does not matter; -1 remains if the
        // training is not listed.
        int row = -1;
        for (int i = 0; i < list->RowCount(); ++i)
            if (list->ObjectAt(i)->OID().AsString() == ausbildung)
                row = i;
        // A failed assertion leaves only this helper. The caller goes on, and its check of the
        // dialog count then fails as well.
        ASSERT_GE(row, 0);
        const QRect rect = list->Tree()->visualRect(list->Model()->index(row, 0));
        // The single click selects the row before the double-click acts on it.
        QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    /// Start and length typed into the dialog; the start's minutes stepped by 5 from the full hour.
    static void enter(TfrmCustomPlanQuickInsert &dialog, QTime hour, int steps, int dauer)
    {
        // The hour is typed in full, which replaces the start preset from the cell and gives the
        // steps a known base.
        TypeInto(dialog.edtStart, hour.toString(u"HH:mm"_s));
        // Index 3 in "HH:mm" is the first digit of the minutes, so the Up key then steps the
        // minutes and not the hour. Nine steps from 10:00 give 10:45.
        ClickIntoTime(dialog.edtStart, 3); // the minutes
        for (int i = 0; i < steps; ++i)
            PressKey(dialog.edtStart, Qt::Key_Up);
        SpinTo(dialog.speDauer, dauer);
    }
    /// The messages shown since the first, without trailing line breaks.
    static QStringList shownSince(const ScopedMessagePresenter &messages, int first)
    {
        // first is the number of messages before the case began, so what earlier cases caused is
        // left out.
        QStringList texts;
        for (const QString &text : Texts(messages).mid(first))
            texts << text.trimmed();
        return texts;
    }
    static bool isYellow(const TfrmCustomPlanQuickInsert &dialog)
    {
        // The base colour of the palette is the background of the input field.
        return dialog.speDauer->SpinBox()->palette().color(QPalette::Base)
            == ColorToQColor(GetOptions().Farben()->InfoFarbeGelb());
    }
};

} // namespace

// The cases build on each other: the first entry, 10:45 to 11:45 in the Golf, is the one the third
// collides with and the fourth follows directly.
TEST_F(QuickInsertGui, DayPlanTakesTheConfirmedEntryUnlessItDoubleBooks)
{
    // An instructor with a column in the plan who cannot teach class B, so the dialog must leave
    // him out. His column moves Müller to position 1 and Schäfer to 2.
    const QString krad = store<TFahrlehrer>([](TFahrlehrer &f) {
        f.SetNachname(u"Kradmann"_s);
        f.SetKlassen(1 << 4); // class A only
    });
    // Kradmann's column comes first: the cached instructors are sorted by name.
    struct
    {
        const char *name;
        QString ausbildung;
        int position;
        int steps;
        int dauer;
        bool yellow;
        QStringList messages;
        // The number of entries in the plan after the case, counting those of earlier cases; a
        // refused case leaves it unchanged.
        int items;
    } const cases[] = {
        { "five-minute steps, 60 minutes in yellow", Anna, 1, 9, 60, true, {}, 1 },
        { "length 0 is refused", Ben, 2, 0, 0, false,
            { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:\n- Das Eingabefeld \"Dauer\" "
              u"muß "
              u"einen gültigen Wert haben."_s },
            1 },
        { "the vehicle is taken at 10:30", Ben, 2, 6, 45, false, { QString::fromUtf16(MsgDoppelbelegung) },
            1 },
        { "free from 11:45", Ben, 2, 0, 90, false, {}, 2 },
    };
    // Answers the error messages, which would otherwise wait for a click.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenPlan<
        TfrmTPlanFahrlehrer>(u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // Marks where this case's messages begin, as the recorder runs on through all cases.
            const int before = int(messages.Requests().size());
            // Only the last case has no steps and 90 minutes, and it starts at 11:45. The third
            // starts at 10:00 plus 6 times 5 minutes, 10:30, and runs until 11:15 into Anna's
            // drive.
            const QTime hour = c.steps == 0 && c.dauer == 90 ? QTime(11, 45) : QTime(10, 0);
            // Filled while the dialog is open and compared after it has closed, when its fields
            // can no longer be read.
            QStringList offered;
            bool yellow = false;
            ScopedModalPresenter dialogs([&](QDialog &d) {
                auto &dialog = dynamic_cast<TfrmTPlanFahrlehrerQuickInsert &>(d);
                for (int i = 0; i < dialog.lcbFahrlehrer->ItemCount(); ++i)
                    offered << dialog.lcbFahrlehrer->ItemAt(i).Value.toString();
                enter(dialog, hour, c.steps, c.dauer);
                yellow = isYellow(dialog);
                dialog.btnOk->click();
                // A refused entry leaves the dialog open. It has to be cancelled, or the
                // double-click would not return and the next case could not start.
                if (dialog.isVisible())
                    dialog.btnCancel->click();
            });
            // The click is at 10:00 in every case; the start that counts is the one typed into the
            // dialog.
            doubleClickTraining(plan, user, c.position, 600, c.ausbildung);
            EXPECT_EQ(dialogs.Count(), 1);
            // The list leaves out Altmann, who is inactive, and Kradmann, who has no class B.
            EXPECT_EQ(offered, (QStringList { Mueller, Schaefer })) << "active, with a class of the training";
            EXPECT_FALSE(offered.contains(krad));
            EXPECT_EQ(yellow, c.yellow);
            EXPECT_EQ(shownSince(messages, before), c.messages);
            EXPECT_EQ(plan.Planner->Layout().ItemCount(), c.items);
        }
        // Caption 1 belongs to position 0: the captions are counted one further than the
        // instructor columns.
        EXPECT_TRUE(plan.Planner->HeaderCaptions().value(1).startsWith(u"Kradmann"_s));
        TPlannerItem *anna = user.itemAt(1, 645);
        ASSERT_TRUE(anna) << "10:00 and nine steps of five minutes";
        // 645 plus the 60 minutes typed gives 705, 11:45.
        EXPECT_EQ(anna->EndMinute(), 705);
        EXPECT_EQ(plan.Planner->SelectedPosition(), 2);
        // After an entry is taken, the selection moves to its end, ready for the next one. The
        // last starts at 705 and lasts 90 minutes: 795 is 13:15, row 53.
        EXPECT_EQ(plan.Planner->SelectedRow(), plan.Planner->Layout().RowOfMinute(705 + 90))
            << "the cell where the last entry ends, 13:15";
        plan.btnTake->click();
        plan.btnClose->click();
    });
    // Only the two accepted cases reach the database.
    EXPECT_EQ(Count(u"PLANUNG"_s), 2);
}

// The quick insert takes only an entry the plan can show: within its hours (06:00 - 20:00),
// so never past midnight; a refused one keeps the dialog open.
TEST_F(QuickInsertGui, AnEntryOutsideThePlansHoursIsRefused)
{
    const QString refused = u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:\n- Der Eintrag "
                            u"muss innerhalb der Einteilung des Plans von 06:00 bis 20:00 Uhr liegen!"_s;
    const struct
    {
        const char *name;
        QTime hour;
        int steps, dauer;
        bool taken;
    } cases[] = {
        { "past midnight", QTime(23, 0), 6, 90, false },
        { "before the hours", QTime(5, 0), 6, 45, false },
        { "ends after the hours", QTime(19, 0), 0, 90, false },
        { "ends with the hours", QTime(18, 0), 6, 90, true },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenPlan<TfrmTPlanFahrlehrer>(
        u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            for (const auto &c : cases) {
                SCOPED_TRACE(c.name);
                const int before = int(messages.Requests().size());
                // Noted before the dialog is cancelled: whether it is still open after OK is what
                // separates a refusal from an entry taken.
                bool open = false;
                ScopedModalPresenter dialogs([&](QDialog &d) {
                    auto &dialog = dynamic_cast<TfrmTPlanFahrlehrerQuickInsert &>(d);
                    enter(dialog, c.hour, c.steps, c.dauer);
                    dialog.btnOk->click();
                    open = dialog.isVisible();
                    if (open)
                        dialog.btnCancel->click();
                });
                doubleClickTraining(plan, user, 0, 600, Anna);
                EXPECT_EQ(dialogs.Count(), 1);
                EXPECT_EQ(open, !c.taken);
                EXPECT_EQ(shownSince(messages, before), c.taken ? QStringList {} : QStringList { refused });
                // The accepted case stands last, so the plan is still empty for each refused one
                // and the count needs no running total.
                EXPECT_EQ(plan.Planner->Layout().ItemCount(), c.taken ? 1 : 0);
            }
            // 1110 is 18:30, the hour typed plus six steps of five minutes.
            EXPECT_TRUE(user.itemAt(0, 1110));
            plan.btnTake->click();
            plan.btnClose->click();
        });
    EXPECT_EQ(Count(u"PLANUNG"_s), 1);
}

// A length typed and confirmed is the entry's length however OK is given: the length's entry
// ends before OK takes it, also by Enter and by Alt+O, which leave the focus in the field.
TEST_F(QuickInsertGui, ATypedLengthIsTakenHoweverOkIsGiven)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenPlan<TfrmTPlanFahrlehrer>(
        u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            const struct
            {
                TOkWay way;
                // The starts lie two hours apart, so three entries of 75 minutes with the same
                // instructor, learner and vehicle do not collide: the first ends at 09:15 and the
                // next begins at 10:00.
                int minute;
            } cases[] = { { TOkWay::Mouse, 480 }, { TOkWay::Enter, 600 }, { TOkWay::Accelerator, 720 } };
            for (const auto &c : cases) {
                SCOPED_TRACE(OkWayName(c.way));
                ScopedModalPresenter dialogs([&](QDialog &d) {
                    auto &dialog = dynamic_cast<TfrmTPlanFahrlehrerQuickInsert &>(d);
                    // Key presses reach the field only if the dialog is the active window, and the
                    // keyboard ways of giving OK depend on that.
                    ShowActive(&dialog);
                    // The field is deliberately not left after typing, so the value is still being
                    // edited when OK is given.
                    TypeWithFocus(dialog.speDauer, u"75"_s);
                    GiveOk(dialog, dialog.btnOk, c.way);
                });
                doubleClickTraining(plan, user, 1, c.minute, Anna);
                EXPECT_EQ(dialogs.Count(), 1);
                // No start was typed, so the entry must begin at the clicked cell.
                const TPlannerItem *item = user.itemAt(1, c.minute);
                ASSERT_TRUE(item);
                // The preset length of a lesson is 90, so a typed value that was not taken over
                // would show here.
                EXPECT_EQ(item->EndMinute() - item->StartMinute(), 75);
            }
            plan.btnTake->click();
            plan.btnClose->click();
        });
    // Also covers the closing of the plan: everything was saved, so no question about open entries
    // may appear.
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(Count(u"PLANUNG"_s), 3);
}

// In the week plan a position is a day, counted from Monday 0. The plan opens on the week of the
// fixture's clock, 14.12. to 20.12.2026.
TEST_F(QuickInsertGui, WeekPlanKeepsTheEntryInItsCalendarWeek)
{
    struct
    {
        const char *name;
        QString datum;
        QString refused;
        // It stays 1 throughout: the Wednesday entry is the only one to appear in the grid, and
        // the Sunday one is accepted without a message but not shown.
        int items;
    } const cases[] = {
        { "Wednesday", u"16.12.2026"_s, {}, 1 },
        { "the Sunday of the week passes and is dropped", u"20.12.2026"_s, {}, 1 },
        { "the next week is refused", u"21.12.2026"_s, u"Das Datum muss in der Kalenderwoche liegen!"_s, 1 },
        { "an emptied day is refused", QString(), u"Das Eingabefeld \"Datum\" darf nicht leer sein."_s, 1 },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenPlan<TfrmWPlanFahrlehrer>(
        u"btnWochenplan_Fahrlehrer"_s, [&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
            EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 14));
            for (const auto &c : cases) {
                SCOPED_TRACE(c.name);
                const int before = int(messages.Requests().size());
                ScopedModalPresenter dialogs([&](QDialog &d) {
                    auto &dialog = dynamic_cast<TfrmWPlanFahrlehrerQuickInsert &>(d);
                    // The clicked column presets the date: position 1 is Tuesday the 15th. Each
                    // case then overwrites it.
                    EXPECT_EQ(dialog.edtDatum->Date(), EncodeDate(2026, 12, 15));
                    TypeInto(dialog.edtDatum, c.datum);
                    // Leaving the field ends the date entry before start and length are typed,
                    // also when the date was emptied.
                    LeaveEditor(dialog.edtDatum);
                    enter(dialog, QTime(8, 0), 0, 90);
                    dialog.btnOk->click();
                    if (dialog.isVisible())
                        dialog.btnCancel->click();
                });
                doubleClickTraining(plan, user, 1, 480, Anna); // Tuesday 08:00
                EXPECT_EQ(dialogs.Count(), 1);
                // A refusal is the common heading followed by the case's own line; an empty text
                // stands for a case without any message.
                EXPECT_EQ(shownSince(messages, before),
                    c.refused.isEmpty() ? QStringList {}
                                        : QStringList { u"Bei der Überprüfung der Eingabefelder sind "
                                                        u"Fehler aufgetreten:\n- "_s
                                            + c.refused });
                EXPECT_EQ(plan.Planner->Layout().ItemCount(), c.items);
            }
            // The entry follows the date typed, the 16th, and not the clicked Tuesday: it stands
            // at position 2.
            EXPECT_TRUE(user.itemAt(2, 480)) << "Wednesday 08:00";
            // The Wednesday entry is still unsaved. Whatever closing asks is answered by the
            // handler and is not compared, since the messages are read inside the loop.
            plan.btnClose->click();
        });
}

// The fast buttons of the length: a third of the default length in the day plan (90 gives
// 30, an exam's 30 gives 10), 45 in the week plan.
TEST_F(QuickInsertGui, FastButtonsOfTheLength)
{
    const struct
    {
        const char *name;
        const char *menu;
        QString fahrtart;
        int dauer, large;
    } cases[] = {
        { "day plan, lesson", "btnTagesplan_Fahrlehrer", u"F"_s, 90, 30 },
        { "day plan, exam", "btnTagesplan_Fahrlehrer", u"P"_s, 30, 10 },
        { "week plan", "btnWochenplan_Fahrlehrer", u"F"_s, 90, 45 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the base class of both plans, so the same steps run on either; the typed OpenPlan
        // calls below only pass their plan on.
        const auto drive = [&](TfrmCustomPlanung &plan, TPlanUser &user) {
            // Chosen before the dialog opens, because the kind of drive decides the preset length.
            SelectPickerValue(plan.lcbFahrtart, c.fahrtart);
            ScopedModalPresenter dialogs([&](QDialog &d) {
                auto &dialog = dynamic_cast<TfrmCustomPlanQuickInsert &>(d);
                EXPECT_EQ(dialog.speDauer->Value(), c.dauer);
                // Button 1 adds and button 0 subtracts. For a lesson in the day plan the length
                // goes from 90 to 120, then with two clicks down to 60, and Page Up brings it back
                // to 90.
                dialog.speDauer->Button(1)->click();
                EXPECT_EQ(dialog.speDauer->Value(), c.dauer + c.large);
                dialog.speDauer->Button(0)->click();
                dialog.speDauer->Button(0)->click();
                EXPECT_EQ(dialog.speDauer->Value(), c.dauer - c.large);
                QTest::keyClick(dialog.speDauer->SpinBox(), Qt::Key_PageUp);
                EXPECT_EQ(dialog.speDauer->Value(), c.dauer) << "Page Up steps as the fast buttons";
                dialog.btnCancel->click();
            });
            doubleClickTraining(plan, user, 1, 600, Anna);
            EXPECT_EQ(dialogs.Count(), 1);
            // The plan has no changes after the cancel, so closing it asks nothing and the test
            // needs no prepared answers.
            EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0) << "cancelled";
            plan.btnClose->click();
        };
        // The view compares the characters; == on the two char pointers would compare addresses.
        // The branch is needed because the form class is a template argument and must be fixed at
        // compile time.
        if (QByteArrayView(c.menu) == "btnTagesplan_Fahrlehrer")
            OpenPlan<TfrmTPlanFahrlehrer>(
                QString::fromLatin1(c.menu), [&](auto &plan, auto &user) { drive(plan, user); });
        else
            OpenPlan<TfrmWPlanFahrlehrer>(
                QString::fromLatin1(c.menu), [&](auto &plan, auto &user) { drive(plan, user); });
    }
}
