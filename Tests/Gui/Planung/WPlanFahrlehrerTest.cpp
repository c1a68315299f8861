#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Gui/Planung/u_PlanungPickers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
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
        plan.PopupEdit->Button(0)->click();
        ASSERT_TRUE(plan.pnlCalendar->isVisible());
        plan.DCCalendar->setSelectedDate(day);
        Q_EMIT plan.DCCalendar->clicked(day);
        EXPECT_FALSE(plan.pnlCalendar->isVisible());
    }
    static void chooseFahrlehrer(TfrmWPlanFahrlehrer &plan, const QString &oid)
    {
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

// A Sunday chosen in the calendar shows the following Monday to Saturday; an entry moved to
// another day takes that day, and is saved and shown there again.
TEST_F(WochenplanGui, PlansTheWeekOfOneInstructor)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
        chooseWeekOf(plan, QDate(2026, 12, 20)); // a Sunday
        EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 21));
        EXPECT_EQ(plan.PopupEdit->Text(), u"(KW 52)  21.12 - 26.12.2026"_s);
        EXPECT_EQ(plan.Planner->HeaderCaptions(),
            (QStringList { QString(), u"Mo 21.12.2026"_s, u"Di 22.12.2026"_s, u"Mi 23.12.2026"_s,
                u"Do 24.12.2026"_s, u"Fr 25.12.2026"_s, u"Sa 26.12.2026"_s }));
        chooseFahrlehrer(plan, Schaefer);
        EXPECT_EQ(plan.lblHeaderText->text(), u"Wochenplan für "_s + plan.lcbFahrlehrer->Text());

        ASSERT_TRUE(user.dropTraining(Anna, 2, 600)); // Wednesday 10:00
        TPlannerItem *anna = user.itemAt(2, 600);
        ASSERT_TRUE(anna);
        user.move(anna, 4, 540); // Friday 09:00
        EXPECT_EQ(anna->Position(), 4);
        plan.btnTake->click();
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(Count(u"PLANUNG"_s), 1);
    EXPECT_EQ(Scalar(u"select FAHRLEHRER_OID from PLANUNG"_s), Schaefer);
    EXPECT_EQ(Scalar(u"select extract(day from DATUM) from PLANUNG"_s), u"25"_s);

    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
        chooseWeekOf(plan, QDate(2026, 12, 23));
        chooseFahrlehrer(plan, Mueller);
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0) << "another instructor's week";
        chooseFahrlehrer(plan, Schaefer);
        EXPECT_TRUE(user.itemAt(4, 540));
        plan.btnClose->click();
    });
}

// Escape closes the calendar and keeps the week; another branch of the same week is read
// anew, while the Sunday's entries are read with the week but get no column.
TEST_F(WochenplanGui, BranchAndWeekChoice)
{
    const QString filiale = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Filiale Nord"_s); });
    const auto entry = [&](const QString &branch, TDateTime datum, int hour) {
        store<TPlanungFahrstundeItem>([&](TPlanungFahrstundeItem &f) {
            f.SetFahrschuleOID(branch);
            f.SetFahrlehrerOID(Mueller);
            f.SetAusbildungOID(Anna);
            f.SetFahrzeugOID(Golf);
            f.SetFahrtart(u"F"_s);
            f.SetKlasse(KlasseB);
            f.SetDatum(datum);
            f.SetStart(EncodeTime(hour, 0));
            f.SetDauer(90);
        });
    };
    entry(Fahrschule, EncodeDate(2026, 12, 20), 10); // the Sunday
    entry(filiale, EncodeDate(2026, 12, 15), 9);
    FModule->Cached<TFahrschuleList>()->AddBranch(filiale, u"Filiale Nord"_s); // as an import adds it
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
        chooseFahrlehrer(plan, Mueller);
        const QString week = plan.PopupEdit->Text();
        plan.PopupEdit->Button(0)->click();
        plan.DCCalendar->setSelectedDate(QDate(2027, 1, 6));
        QTest::keyClick(plan.DCCalendar, Qt::Key_Escape);
        EXPECT_FALSE(plan.pnlCalendar->isVisible());
        EXPECT_EQ(plan.PopupEdit->Text(), week);
        EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 14));

        EXPECT_EQ(plan.Manager()->PlanungItems()->Count(), 1) << "the Sunday's entry is read";
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0) << "and has no column";
        ASSERT_EQ(plan.lcbFahrschule->ItemCount(), 2);
        SelectPickerValue(plan.lcbFahrschule, filiale);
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
        Exec(u"delete from PLANUNG"_s);
        int answer = mrYes;
        ScopedMessagePresenter messages(AnswerSaveQuestions(answer));
        openWeekPlan([&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
            chooseFahrlehrer(plan, Mueller);
            const QString week = plan.PopupEdit->Text();
            ASSERT_TRUE(user.dropTraining(Anna, 2, 600));
            makeNextSaveFail(plan, user, 2, 600, 480);
            c.act(plan);
            ASSERT_EQ(Texts(messages).size(), 2) << "the question, then the refusal";
            EXPECT_TRUE(plan.isVisible());
            EXPECT_EQ(plan.PlanData()->StartDatum(), EncodeDate(2026, 12, 14));
            EXPECT_EQ(plan.PopupEdit->Text(), week);
            EXPECT_EQ(plan.PlanData()->FahrlehrerOID(), Mueller);
            EXPECT_EQ(PickedKey(plan.lcbFahrlehrer), Mueller);
            EXPECT_EQ(plan.PlanData()->FahrschuleOID(), Fahrschule);
            EXPECT_EQ(PickedKey(plan.lcbFahrschule), Fahrschule);
            EXPECT_TRUE(user.itemAt(2, 480)) << "the moved entry is still shown";
            EXPECT_TRUE(plan.btnTake->isEnabled());
            answer = mrNo;
            ClickButton(plan.btnClose);
        });
        EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG"_s), u"anderer Platz"_s);
    }
}
