/*
 * Plays a user at the weekly plan window of one instructor and compares what the controls show
 * with the plan data behind them and, where something is saved, with the PLANUNG table. A test
 * prepares rows and a stand-by answer for message boxes, then passes openWeekPlan a callback that
 * picks a week, instructor or branch, works on the planner and finally closes the window. Table
 * checks come after that callback, once the window is done with. The expected dates rest on the
 * window opening in the week of Monday 14.12.2026, which some tests use without choosing it.
 */
#include "LayoutCheck.h"
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Gui/Planung/u_PlanungPickers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class WochenplanGui : public PlanungFixture
{
protected:
    void openWeekPlan(const std::function<void(TfrmWPlanFahrlehrer &, TPlanUser &)> &drive)
    {
        OpenPlan<TfrmWPlanFahrlehrer>(u"btnWochenplan_Fahrlehrer"_s, drive);
    }
    /// Opens the calendar popup and clicks a day.
    static void chooseWeekOf(TfrmWPlanFahrlehrer &plan, const QDate &day)
    {
        // The popup has to be open first; setSelectedDate on its own does not emit clicked, so the
        // signal is raised by hand to stand for the mouse click that takes the day and closes the
        // popup.
        plan.PopupEdit->Button(0)->click();
        ASSERT_TRUE(plan.pnlCalendar->isVisible());
        plan.DCCalendar->setSelectedDate(day);
        Q_EMIT plan.DCCalendar->clicked(day);
        EXPECT_FALSE(plan.pnlCalendar->isVisible());
    }
    static void chooseFahrlehrer(TfrmWPlanFahrlehrer &plan, const QString &oid)
    {
        // The picker is searched by key, not by name or position. The index stays -1 if the key is
        // not offered, and the assertion then ends the helper before anything is picked.
        int index = -1;
        for (int i = 0; i < plan.lcbFahrlehrer->ItemCount(); ++i)
            if (plan.lcbFahrlehrer->ItemAt(i).Value.toString() == oid)
                index = i;
        ASSERT_GE(index, 0);
        QComboBox *combo = plan.lcbFahrlehrer->Combo();
        PickByMouse(combo, index);
    }
};

} // namespace

// A Sunday chosen in the calendar shows the Monday to Saturday of its week; an entry moved to
// another day takes that day, and is saved and shown there again.
TEST_F(WochenplanGui, PlansTheWeekOfOneInstructor)
{
    // Should a question appear it is answered with No, but the test also expects the list of
    // messages to be empty, so a run that needed this answer fails.
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
        // Sunday 20.12.2026 closes ISO week 51, so the plan must go back six days to Monday 14.12.
        // and not on to the 21st.
        chooseWeekOf(plan, QDate(2026, 12, 20)); // a Sunday
        EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 14));
        EXPECT_EQ(plan.PopupEdit->Text(), u"(KW 51)  14.12 - 19.12.2026"_s);
        // The first caption is empty, so captions run one ahead of the planner's day positions:
        // Wednesday is position 2 but caption 3.
        EXPECT_EQ(plan.Planner->HeaderCaptions(),
            (QStringList { QString(), u"Mo 14.12.2026"_s, u"Di 15.12.2026"_s, u"Mi 16.12.2026"_s,
                u"Do 17.12.2026"_s, u"Fr 18.12.2026"_s, u"Sa 19.12.2026"_s }));
        chooseFahrlehrer(plan, Schaefer);
        EXPECT_EQ(plan.lblHeaderText->text(), u"Wochenplan für "_s + plan.lcbFahrlehrer->Text());

        // Places are given as day position from Monday = 0 and minutes since midnight, so 2 and
        // 600 mean Wednesday 10:00, and 4 and 540 mean Friday 09:00.
        ASSERT_TRUE(user.dropTraining(Anna, 2, 600)); // Wednesday 10:00
        TPlannerItem *anna = user.itemAt(2, 600);
        ASSERT_TRUE(anna);
        user.move(anna, 4, 540); // Friday 09:00
        EXPECT_EQ(anna->Position(), 4);
        // Taking the changes over before closing leaves nothing unsaved, so closing must not raise
        // a question.
        plan.btnTake->click();
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
    // The entry was moved before it was saved, so one row is expected, dated Monday the 14th plus
    // position 4, which is the 18th.
    EXPECT_EQ(Count(u"PLANUNG"_s), 1);
    EXPECT_EQ(Scalar(u"select FAHRLEHRER_OID from PLANUNG"_s), Schaefer);
    EXPECT_EQ(Scalar(u"select extract(day from DATUM) from PLANUNG"_s), u"18"_s);

    // A second window has to get the entry from the database. Looking at the other instructor
    // first shows that the week is filtered and not merely reloaded.
    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
        chooseWeekOf(plan, QDate(2026, 12, 16));
        chooseFahrlehrer(plan, Mueller);
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0) << "another instructor's week";
        chooseFahrlehrer(plan, Schaefer);
        EXPECT_TRUE(user.itemAt(4, 540));
        plan.btnClose->click();
    });
}

// The calendar counts weeks as Germany does: Monday first, the ISO week number beside each
// row; a day chosen with the keys shows its calendar week, a Sunday the week it ends.
TEST_F(WochenplanGui, TheCalendarCountsWeeksFromMonday)
{
    // The days must ascend, because the test walks forward with the right arrow key only. The last
    // case crosses the year: Monday 28.12.2026 plus six days is 03.01.2027, still week 53, while
    // the label ends on Saturday 02.01.2027.
    const struct
    {
        const char *name;
        QDate day;
        TDateTime monday;
        int week;
        QString shown;
    } cases[] = {
        { "a Sunday", QDate(2026, 12, 20), EncodeDate(2026, 12, 14), 51, u"(KW 51)  14.12 - 19.12.2026"_s },
        { "a Monday", QDate(2026, 12, 21), EncodeDate(2026, 12, 21), 52, u"(KW 52)  21.12 - 26.12.2026"_s },
        { "the Sunday of week 53", QDate(2027, 1, 3), EncodeDate(2026, 12, 28), 53,
            u"(KW 53)  28.12 - 02.01.2027"_s },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            plan.PopupEdit->Button(0)->click();
            ASSERT_TRUE(plan.pnlCalendar->isVisible());
            // QCalendarWidget offers no access to its grid, so the inner table view is looked up
            // as a child; it takes the keys and holds the week numbers.
            auto *view = plan.DCCalendar->findChild<QTableView *>();
            ASSERT_TRUE(view);
            // the days of the month, walked with the arrow keys from the week shown
            const qint64 days = plan.DCCalendar->selectedDate().daysTo(c.day);
            // A day before the selected one gives a negative distance and no key presses; the
            // assertion below then stops the test.
            for (qint64 i = 0; i < days; ++i)
                QTest::keyClick(view, Qt::Key_Right);
            ASSERT_EQ(plan.DCCalendar->selectedDate(), c.day);
            const QModelIndex cell = view->currentIndex();
            // Column 0 of the grid holds the week numbers and row 0 the day names, so the first
            // weekday stands at row 0, column 1.
            EXPECT_EQ(view->model()->index(cell.row(), 0).data().toInt(), c.week) << "beside the row";
            EXPECT_EQ(view->model()->index(0, 1).data().toString(), u"Mo."_s) << "the first column";
            SaveShot(plan.pnlCalendar, u"WochenplanKalender"_s);
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_FALSE(plan.pnlCalendar->isVisible());
            EXPECT_EQ(plan.PlanData()->StartDatum(), c.monday);
            EXPECT_EQ(plan.PopupEdit->Text(), c.shown);
        }
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty());
}

// Escape closes the calendar and keeps the week; another branch of the same week is read
// anew, while the Sunday's entries are read with the week but get no column.
TEST_F(WochenplanGui, BranchAndWeekChoice)
{
    const QString filiale = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Filiale Nord"_s); });
    const auto entry = [&](const QString &branch, TDateTime datum, int hour) {
        PlanFahrstunde(branch, Anna, datum, EncodeTime(hour, 0), 90);
    };
    // Both entries fall in the week on show but differ in branch, so each can be seen only under
    // its own.
    entry(Fahrschule, EncodeDate(2026, 12, 20), 10); // the Sunday
    entry(filiale, EncodeDate(2026, 12, 15), 9);
    FModule->Cached<TFahrschuleList>()->AddBranch(filiale, u"Filiale Nord"_s); // as an import adds it
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
        chooseFahrlehrer(plan, Mueller);
        const QString week = plan.PopupEdit->Text();
        plan.PopupEdit->Button(0)->click();
        // The selection moves to another week without a click or Return, so Escape has a pending
        // choice to drop.
        plan.DCCalendar->setSelectedDate(QDate(2027, 1, 6));
        QTest::keyClick(plan.DCCalendar, Qt::Key_Escape);
        EXPECT_FALSE(plan.pnlCalendar->isVisible());
        EXPECT_EQ(plan.PopupEdit->Text(), week);
        EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 14));

        // The count of 1 also shows that the other branch's Tuesday entry was not read.
        EXPECT_EQ(plan.Manager()->PlanungItems()->Count(), 1) << "the Sunday's entry is read";
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0) << "and has no column";
        ASSERT_EQ(plan.lcbFahrschule->ItemCount(), 2);
        SelectPickerValue(plan.lcbFahrschule, filiale);
        // The change signal is raised by hand after the value is set, so that the plan reacts as
        // it does to a user's choice.
        Q_EMIT plan.lcbFahrschule->EditValueChanged();
        EXPECT_EQ(plan.PlanData()->FahrschuleOID(), filiale);
        EXPECT_TRUE(user.itemAt(1, 540)) << "Tuesday 09:00 of the other branch";
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty());
}

// "Ja" to the save question before another week, instructor or branch, and the save fails:
// the plan keeps its entries and shows what it showed.
TEST_F(WochenplanGui, AFailedSaveAfterJaKeepsTheWeek)
{
    const QString filiale = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Filiale Nord"_s); });
    FModule->Cached<TFahrschuleList>()->AddBranch(filiale, u"Filiale Nord"_s);
    const struct
    {
        const char *name;
        std::function<void(TfrmWPlanFahrlehrer &)> act;
    } cases[] = {
        { "another week", [](TfrmWPlanFahrlehrer &plan) { chooseWeekOf(plan, QDate(2026, 12, 23)); } },
        { "another instructor", [this](TfrmWPlanFahrlehrer &plan) { chooseFahrlehrer(plan, Schaefer); } },
        { "another branch",
            [](TfrmWPlanFahrlehrer &plan) { PickByMouse(plan.lcbFahrschule->Combo(), u"Filiale Nord"_s); } },
        { "Schließen", [](TfrmWPlanFahrlehrer &plan) { ClickButton(plan.btnClose); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty table, since the row left by the one before would spoil
        // the single-row check at the end.
        Exec(u"delete from PLANUNG"_s);
        int answer = mrYes;
        ScopedMessagePresenter messages(AnswerSaveQuestions(answer));
        openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
            chooseFahrlehrer(plan, Mueller);
            const QString week = plan.PopupEdit->Text();
            ASSERT_TRUE(user.dropTraining(Anna, 2, 600));
            // This needs the dropped entry at Wednesday 10:00 and leaves it at 480, which is
            // 08:00, with the change unsaved.
            makeNextSaveFail(plan, user, 2, 600, 480);
            c.act(plan);
            ASSERT_EQ(Texts(messages).size(), 2) << "the question, then the refusal";
            EXPECT_TRUE(plan.isVisible());
            // Plan data and pickers are checked separately: the user's pick has already changed
            // the control when the save is refused, so it must be set back to match the data.
            EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 14));
            EXPECT_EQ(plan.PopupEdit->Text(), week);
            EXPECT_EQ(plan.PlanData()->FahrlehrerOID(), Mueller);
            EXPECT_EQ(PickedKey(plan.lcbFahrlehrer), Mueller);
            EXPECT_EQ(plan.PlanData()->FahrschuleOID(), Fahrschule);
            EXPECT_EQ(PickedKey(plan.lcbFahrschule), Fahrschule);
            EXPECT_TRUE(user.itemAt(2, 480)) << "the moved entry is still shown";
            EXPECT_TRUE(plan.btnTake->isEnabled());
            // With Yes the close would try to save again; No lets the window go and gives up the
            // change.
            answer = mrNo;
            ClickButton(plan.btnClose);
        });
        // The test itself never enters this remark in the plan, so finding it shows that the
        // refused save did not overwrite the stored row.
        EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG"_s), u"anderer Platz"_s);
    }
}
