// "Ja" to storing the changes of a done task, and the save fails for real: another workstation
// holds the task (the save waits a second, then gives up) or has deleted it. The refusal is
// German (for the deleted task: the question to reload it, "Nein" by default, which keeps the
// input), the dialog opens again with the input and the stored task is as it was; a held task is
// stored once it is free.
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "SaveFailures.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Termine/frm_Aufgabe.h"
#include "Gui/Termine/frm_Aufgaben.h"
#include "Gui/frm_Main.h"
#include "Models/u_AufgabeBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int AufgabenTag = 4;
const TDateTime Heute = EncodeDate(2024, 7, 1);

class TermineQuestions : public ReportModuleFixture
{
protected:
    void SetUp() override
    {
        ReportModuleFixture::SetUp();
        FModule = std::make_unique<TdmDataBase>();
    }
    void TearDown() override
    {
        FMain.reset();
        FModule.reset();
        ReportModuleFixture::TearDown();
    }

    QString storeDoneTask(const QString &betreff)
    {
        TAufgabe a;
        a.SetBetreff(betreff);
        a.SetBeginnVorlage(Heute - 3);
        a.SetFaelligkeitAm(Heute + 1);
        a.SetErstelltAm(Heute - 3);
        a.SetGeaendertAm(Heute - 3);
        a.SetErledigt(true);
        a.SetObjectState(posCreate);
        a.Save();
        return a.OIDAsString();
    }
    TfrmAufgaben *openTasks()
    {
        FMain = std::make_unique<TfrmMain>();
        LoginAs(nullptr);
        FMain->UpdateActions();
        FMain->SideBarItemClick(AufgabenTag);
        return qobject_cast<TfrmAufgaben *>(FMain->CurrentModule());
    }

    TTestSettings Settings;
    TTestClock Clock { Heute + EncodeTime(9, 30) };
    std::unique_ptr<TdmDataBase> FModule;
    std::unique_ptr<TfrmMain> FMain;
};

} // namespace

TEST_F(TermineQuestions, AFailedSaveOfADoneTaskAfterJaOpensItsDialogAgainWithTheInput)
{
    const auto wait = ShortLockWait();
    const QString betreff = u"select BETREFF from AUFGABE where OID = :P1"_s;
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        Exec(u"delete from AUFGABE"_s);
        const QString oid = storeDoneTask(u"Rechnung schreiben"_s);
        auto *module = openTasks();
        ASSERT_NE(module, nullptr);
        TfmCustomListFrame *frame = module->fmAufgaben;
        frame->vlvList->SetFocusedObject(frame->vlvList->ObjectAt(0), true);
        frame->UpdateActions();
        TOtherWorkstation other(DatabaseName());
        // "Ja" to saving; the question whether to reload a task deleted elsewhere gets its
        // default "Nein", which keeps the input
        TQuestionAnswers messages([](const MessageRequest &r) {
            return r.Buttons.contains(mrYes) && !r.Text.contains(u"neu geladen"_s) ? mrYes : r.DefaultButton;
        });
        int round = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmAufgabe &>(dialog);
            if (round++ == 0) {
                TypeInto(d.edtBetreff, u"Rechnung schreiben!"_s);
                if (held)
                    other.Hold(u"AUFGABE"_s, oid);
                else
                    other.Exec(u"delete from AUFGABE where OID = :OID"_s, oid);
                ClickButton(d.btnOk);
                return;
            }
            ASSERT_EQ(messages.Requests().size(), 2) << Texts(messages).join(u'|').toStdString();
            EXPECT_TRUE(messages.Requests().first().Text.startsWith(
                u"Sie haben eine \"erledigte\" Aufgabe bearbeitet."_s));
            ExpectButtons(messages.Requests().first(), mrCancel, mrCancel);
            EXPECT_EQ(d.edtBetreff->Text(), u"Rechnung schreiben!"_s) << "the input is shown again";
            if (!held) {
                const MessageRequest &reload = messages.Requests().last();
                EXPECT_TRUE(reload.Text.startsWith(
                    u"Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert oder gelöscht."_s));
                ExpectButtons(reload, mrNo, mrNone);
                EXPECT_EQ(Count(u"AUFGABE"_s), 0) << "not written back";
                ClickButton(d.btnCancel);
                return;
            }
            ExpectGermanRefusal(messages.Requests().last(), failure);
            EXPECT_EQ(Scalar(betreff, oid), u"Rechnung schreiben"_s);
            other.Release();
            ClickButton(d.btnOk);
        });
        QWidget *edit = frame->tbToolbar->widgetForAction(frame->actEditListItem);
        ASSERT_TRUE(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(presenter.Count(), 2) << Texts(messages).join(u"|"_s).toStdString();
        if (held)
            EXPECT_EQ(Scalar(betreff, oid), u"Rechnung schreiben!"_s);
        else
            EXPECT_EQ(Count(u"AUFGABE"_s), 0);
        FMain.reset();
    }
}
