// Two workstations put the same lesson into the day plan of one day: the second "Übernehmen"
// shows the plan's double-booking message, also when the other's save is still open, and the
// entry stays in the plan, unsaved, to be moved. On the embedded engine and on the Firebird
// server of scripts/ci-firebird-server.sh (Workstations.h).
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"
#include "Workstations.h"

#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Models/u_PlanungBOM.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class PlanWorkstations : public TwoWorkstationsFixture, protected TPlanSchule
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            OpenSchule();
    }
    void TearDown() override
    {
        CloseSchule();
        TwoWorkstationsFixture::TearDown();
    }

    /// The other workstation's plan with Anna's lesson with Müller in the Golf at 10:30.
    std::unique_ptr<TPlanungItemList> otherPlan() const
    {
        auto plan = std::make_unique<TPlanungItemList>();
        auto *lesson = new TPlanungFahrstundeItem;
        lesson->SetFahrschuleOID(Fahrschule);
        lesson->SetFahrlehrerOID(Mueller);
        lesson->SetAusbildungOID(Anna);
        lesson->SetFahrzeugOID(Golf);
        lesson->SetFahrtart(u"U"_s);
        lesson->SetKlasse(KlasseB);
        lesson->SetDatum(EncodeDate(2026, 12, 14));
        lesson->SetStart(EncodeTime(10, 30, 0));
        lesson->SetDauer(90);
        lesson->SetObjectState(posCreate);
        plan->Add(lesson);
        return plan;
    }
};

TEST_P(PlanWorkstations, TheSecondTakeOfTheSameLessonShowsTheDoubleBookingAndKeepsTheEntry)
{
    const QString countMueller = u"select count(*) from PLANUNG where FAHRLEHRER_OID = :OID"_s;
    for (const bool heldOpen : { false, true }) {
        SCOPED_TRACE(heldOpen ? "the other's save still open" : "the other's save committed");
        Other(u"delete from PLANUNG"_s);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        OpenPlan<TfrmTPlanFahrlehrer>(
            u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
                ASSERT_TRUE(user.dropTraining(Anna, 0, 630)); // Müller 10:30, the preset vehicle Golf
                auto other = otherPlan();
                std::atomic<bool> written { false };
                std::thread otherSave;
                if (heldOpen) {
                    otherSave = std::thread([&] {
                        TVisitorBatch transaction;
                        other->Save();
                        written = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        transaction.Commit();
                    });
                    while (!written)
                        std::this_thread::yield();
                } else {
                    other->Save();
                }
                ClickButton(plan.btnTake);
                if (otherSave.joinable())
                    otherSave.join();
                EXPECT_EQ(Texts(messages), QStringList { QString::fromUtf16(MsgDoppelbelegung) });
                EXPECT_EQ(Value(countMueller, Mueller), u"1"_s) << "the other's lesson alone";
                TPlannerItem *entry = user.itemAt(0, 630);
                ASSERT_TRUE(entry) << "the refused entry is still in the plan";
                EXPECT_TRUE(plan.btnTake->isEnabled()) << "and still to be saved";

                // moved after the other's lesson, it is stored
                user.move(entry, 0, 720);
                ASSERT_EQ(entry->StartMinute(), 720);
                ClickButton(plan.btnTake);
                EXPECT_FALSE(plan.btnTake->isEnabled());
                EXPECT_EQ(Texts(messages).size(), 1);
                EXPECT_EQ(Value(countMueller, Mueller), u"2"_s);
                ClickButton(plan.btnClose);
            });
    }
}

INSTANTIATE_TWO_WORKSTATIONS(PlanWorkstations);

} // namespace
