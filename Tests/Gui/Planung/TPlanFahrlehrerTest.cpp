#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/u_PlanungPickers.h"

using namespace Qt::StringLiterals;

namespace {

class TagesplanGui : public PlanungFixture
{
protected:
    /// Opens the day plan through its menu item and runs drive on it; the plan is closed after.
    void openDayPlan(const std::function<void(TfrmTPlanFahrlehrer &, TPlanUser &)> &drive)
    {
        OpenPlan<TfrmTPlanFahrlehrer>(u"btnTagesplan_Fahrlehrer"_s, drive);
    }
    QString row(const QString &column, const QString &ausbildung)
    {
        return Scalar(u"select %1 from PLANUNG where QUELLLINK_OID = :P1"_s.arg(column), ausbildung);
    }
};

} // namespace

// Drop, refuse a double booking of the vehicle, move, resize, save and read back.
TEST_F(TagesplanGui, PlansLessonsByDragAndDropAndSavesThem)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        EXPECT_EQ(plan.Planner->HeaderCaptions().mid(1).size(), 2) << "the inactive instructor has no column";
        EXPECT_EQ(plan.vlvAusbildung->RowCount(), 2);
        EXPECT_FALSE(plan.btnTake->isEnabled());

        ASSERT_TRUE(user.dropTraining(Anna, 0, 600)); // Müller 10:00 - 11:30
        EXPECT_TRUE(plan.btnTake->isEnabled());
        EXPECT_FALSE(user.dropTraining(Ben, 1, 630)) << "the same vehicle at 10:30 in another column";
        EXPECT_FALSE(user.dropTraining(Ben, 0, 630)) << "a cell covered by an item";
        ASSERT_TRUE(user.dropTraining(Ben, 1, 690)) << "the vehicle is free again at 11:30";
        ASSERT_EQ(plan.Planner->Layout().ItemCount(), 2);

        TPlannerItem *anna = user.itemAt(0, 600);
        ASSERT_TRUE(anna);
        EXPECT_TRUE(anna->Text.value(0).contains(u"Beispiel"_s)) << anna->Text.join(u'|').toStdString();
        EXPECT_TRUE(anna->Text.value(1).endsWith(u"(Kl. B)"_s)) << anna->Text.join(u'|').toStdString();
        user.move(anna, 1, 480); // to Schäfer at 08:00
        EXPECT_EQ(anna->Position(), 1);
        EXPECT_EQ(anna->StartMinute(), 480);
        user.resizeTo(anna, 615); // 08:00 - 10:15: 135 minutes, three normal lessons
        EXPECT_EQ(anna->EndMinute(), 615);
        user.resizeTo(anna, 630); // 150 minutes is no multiple of 45: refused
        EXPECT_EQ(anna->EndMinute(), 615);

        plan.btnTake->click();
        EXPECT_FALSE(plan.btnTake->isEnabled());
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(Count(u"PLANUNG"_s), 2);
    EXPECT_EQ(row(u"FAHRLEHRER_OID"_s, Anna), Schaefer);
    EXPECT_EQ(row(u"DAUER"_s, Anna), u"135"_s);
    EXPECT_EQ(row(u"FAHRZEUG_OID"_s, Anna), Golf);
    EXPECT_EQ(row(u"FAHRLEHRER_OID"_s, Ben), Schaefer);

    // Reopened, the entries are where they were left.
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 2);
        TPlannerItem *anna = user.itemAt(1, 480);
        ASSERT_TRUE(anna);
        EXPECT_EQ(anna->EndMinute(), 615);
        EXPECT_TRUE(user.itemAt(1, 690));
        plan.btnClose->click();
    });
}

// "Löschen" removes the saved row at once, after the question when the settings ask it.
TEST_F(TagesplanGui, DeletingAnEntryRemovesItsRowAtOnce)
{
    const struct
    {
        const char *name;
        bool ask;
        int answer;
        bool deleted;
    } cases[] = {
        { "asked, yes", true, mrYes, true },
        { "asked, no", true, mrNo, false },
        { "not asked", false, mrNo, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from PLANUNG"_s);
        GetOptions().Planung()->SetAskLoescheFahrstunde(c.ask);
        TQuestionAnswers messages([&](const MessageRequest &) { return c.answer; });
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            plan.btnTake->click();
            ASSERT_EQ(Count(u"PLANUNG"_s), 1);
            user.popup(user.itemAt(0, 600), plan.pmDeletePlannerItem);
            EXPECT_EQ(Count(u"PLANUNG"_s), c.deleted ? 0 : 1) << "before any save";
            EXPECT_EQ(plan.Planner->Layout().ItemCount(), c.deleted ? 0 : 1);
            EXPECT_FALSE(plan.btnTake->isEnabled());
            plan.btnClose->click();
        });
        EXPECT_EQ(
            Texts(messages), c.ask ? QStringList { u"Wollen Sie den Eintrag löschen?"_s } : QStringList {});
    }
}

// Another day with unsaved entries asks first; No drops them.
TEST_F(TagesplanGui, AnotherDayAsksToSaveUnsavedEntries)
{
    for (const int answer : { mrNo, mrYes }) {
        SCOPED_TRACE(answer);
        Exec(u"delete from PLANUNG"_s);
        TQuestionAnswers messages([&](const MessageRequest &) { return answer; });
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            TypeInto(plan.edtDatum, u"15.12.2026"_s);
            LeaveEditor(plan.edtDatum);
            EXPECT_EQ(plan.PlanData()->Datum(), EncodeDate(2026, 12, 15));
            EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0);
            EXPECT_FALSE(plan.btnTake->isEnabled());
            plan.btnClose->click();
        });
        EXPECT_EQ(Texts(messages).size(), 1);
        EXPECT_EQ(Count(u"PLANUNG"_s), answer == mrYes ? 1 : 0);
    }
}

// A row changed at another workstation since it was read: the save is refused with a German
// message, nothing of it is written and the plan stays unsaved.
TEST_F(TagesplanGui, ARefusedSaveKeepsThePlanUnsaved)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        ASSERT_TRUE(user.dropTraining(Ben, 1, 720));
        plan.btnTake->click();
        Exec(u"update PLANUNG set BEMERKUNG = 'anderer Platz' where QUELLLINK_OID = :P1"_s, { Anna });
        user.move(user.itemAt(0, 600), 0, 480);
        user.move(user.itemAt(1, 720), 1, 840);
        plan.btnTake->click();
        EXPECT_TRUE(plan.btnTake->isEnabled());
        EXPECT_EQ(Texts(messages).size(), 1);
        plan.btnClose->click();
    });
    EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG where QUELLLINK_OID = :P1"_s, Anna), u"anderer Platz"_s);
    EXPECT_EQ(
        Scalar(u"select extract(hour from \"START\") from PLANUNG where QUELLLINK_OID = :P1"_s, Ben), u"12"_s)
        << "nothing of the refused save is written";
    EXPECT_EQ(Texts(messages).size(), 2) << "and closing asks to save";
}

// "Ja" to the save question and the save fails (the entry was changed at another
// workstation): the plan keeps its entries, its day and its branch, and stays open.
TEST_F(TagesplanGui, AFailedSaveAfterJaKeepsThePlanWhereItWas)
{
    const QString filiale = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Filiale Nord"_s); });
    FModule->Cached<TFahrschuleList>()->AddBranch(filiale, u"Filiale Nord"_s);
    const struct
    {
        const char *name;
        std::function<void(TfrmTPlanFahrlehrer &)> act;
    } cases[] = {
        { "another day",
            [](TfrmTPlanFahrlehrer &plan) {
                TypeInto(plan.edtDatum, u"15.12.2026"_s);
                LeaveEditor(plan.edtDatum);
            } },
        { "another branch",
            [](TfrmTPlanFahrlehrer &plan) { PickByMouse(plan.lcbFahrschule->Combo(), u"Filiale Nord"_s); } },
        { "Schließen", [](TfrmTPlanFahrlehrer &plan) { ClickButton(plan.btnClose); } },
        { "Escape", [](TfrmTPlanFahrlehrer &plan) { QTest::keyClick(&plan, Qt::Key_Escape); } },
        { "the window's close button", [](TfrmTPlanFahrlehrer &plan) { plan.close(); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from PLANUNG"_s);
        int answer = mrYes;
        ScopedMessagePresenter messages(AnswerSaveQuestions(answer));
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            makeNextSaveFail(plan, user, 0, 600, 480);
            c.act(plan);
            ASSERT_EQ(Texts(messages).size(), 2) << "the question, then the refusal";
            EXPECT_TRUE(Texts(messages).at(1).contains(u"anderen Arbeitsplatz"_s));
            EXPECT_TRUE(plan.isVisible());
            EXPECT_EQ(plan.PlanData()->Datum(), EncodeDate(2026, 12, 14));
            EXPECT_EQ(plan.edtDatum->Date(), EncodeDate(2026, 12, 14));
            EXPECT_EQ(plan.PlanData()->FahrschuleOID(), Fahrschule);
            EXPECT_EQ(PickedKey(plan.lcbFahrschule), Fahrschule);
            EXPECT_TRUE(user.itemAt(0, 480)) << "the moved entry is still shown";
            EXPECT_TRUE(plan.btnTake->isEnabled()) << "and still to be saved";
            answer = mrNo;
            ClickButton(plan.btnClose);
        });
        EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG"_s), u"anderer Platz"_s);
    }
}

// Closing the window by its frame asks to save as "Schließen" does.
TEST_F(TagesplanGui, ClosingTheWindowAsksToSave)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        plan.close();
    });
    EXPECT_EQ(Texts(messages).size(), 1);
    EXPECT_EQ(Count(u"PLANUNG"_s), 1);
}
