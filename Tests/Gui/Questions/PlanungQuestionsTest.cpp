// "Fahrstunden verbuchen": a planned lesson that overlaps a lesson already held is taken over
// only after a question whose default is "Nein" (a Windows-style box: no Escape button).
#include "../Planung/PlanungTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Planung/frm_PlanFahrstundeBuchen.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/ObjectListView.h"

using namespace Qt::StringLiterals;

namespace {

// Sets up one overlap for one instructor: the planned lesson runs 90 minutes from 09:30 to 11:00,
// the held one 45 minutes from 10:00 to 10:45, so it lies wholly inside. The two belong to
// different trainings, which lets the test count Anna's booked lessons on their own.
class PlanungQuestions : public PlanungFixture
{
protected:
    /// Müller's planned lesson with Anna, 09:30-11:00, and a lesson held with Ben at 10:00.
    void SetUp() override
    {
        PlanungFixture::SetUp();
        TPlanungItemList plan;
        auto *item = new TPlanungFahrstundeItem;
        item->SetFahrschuleOID(Fahrschule);
        item->SetFahrlehrerOID(Mueller);
        item->SetAusbildungOID(Anna);
        item->SetFahrzeugOID(Golf);
        item->SetFahrtart(u"U"_s);
        item->SetKlasse(KlasseB);
        item->SetDatum(Tag);
        item->SetStart(EncodeTime(9, 30));
        item->SetDauer(90);
        plan.Add(item);
        plan.Save();
        RecordLesson(Ben, Mueller, Tag, EncodeTime(10, 0), 45);
    }

    const TDateTime Tag = EncodeDate(2026, 12, 14);
};

} // namespace

TEST_F(PlanungQuestions, AnOverlappingLessonIsTakenOverOnlyAfterJa)
{
    // Captured by reference, so the loop below can change the answer for the next question.
    int antwort = mrNo;
    TQuestionAnswers messages([&](const MessageRequest &) { return antwort; });
    TPlanFahrstundeBuchenData data;
    data.SetDatum(Tag);
    data.SetFahrlehrerOID(Mueller);
    std::unique_ptr<TfrmPlanFahrstundeBuchen> buchen(TfrmCustomDialog::Create<TfrmPlanFahrstundeBuchen>());
    int shown = 0;
    // Must exist before ShowModal, because the checks run while the dialog is open. The counter
    // proves that they ran at all.
    ScopedModalPresenter presenter([&](QDialog &) {
        ++shown;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(buchen.get()));
        ASSERT_EQ(buchen->vlvPlanung->RowCount(), 1);
        ASSERT_EQ(buchen->vlvKladde->RowCount(), 1);
        // "Nein" comes first because it leaves the list at one row, so "Ja" starts from the same
        // state and brings it to two.
        for (const int answer : { mrNo, mrYes }) {
            SCOPED_TRACE(answer);
            // Taken before the click, so that each pass is held to exactly one new question.
            const qsizetype before = messages.Requests().size();
            antwort = answer;
            ClickCell(buchen->vlvPlanung->Tree(), buchen->vlvPlanung->Model()->index(0, 1));
            buchen->ActionList->UpdateActions();
            ClickButton(buchen->btnCopySelectItem);
            ASSERT_EQ(messages.Requests().size(), before + 1);
            const MessageRequest &asked = messages.Requests().last();
            EXPECT_TRUE(asked.Text.endsWith(u"Wollen Sie den Eintrag trotzdem übernehmen?"_s));
            ExpectButtons(asked, mrNo, mrNone);
            EXPECT_EQ(buchen->vlvKladde->RowCount(), answer == mrYes ? 2 : 1);
        }
        ClickButton(buchen->btnCancel);
    });
    buchen->SetDataObject(&data);
    ShowModal(*buchen);
    EXPECT_EQ(shown, 1);
    // Taking the lesson over filled only the dialog's list; after Cancel the table has no lesson
    // for Anna.
    EXPECT_EQ(Scalar(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s, Anna), u"0"_s)
        << "nothing booked without Verbuchen";
}
