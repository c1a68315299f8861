/*
 * Drives the instructors' day plan through its widgets and checks both what the planner shows and
 * what reaches table PLANUNG. Each test opens the plan with a callback that gets the form and a
 * TPlanUser, which drops, moves and resizes entries by column and minute of the day, so 600 is
 * 10:00. A message presenter set up before the plan opens answers its questions and collects them,
 * so the tests can count and compare what was asked. Other workstations are played by SQL sent
 * past the open plan. The tests then read rows back to tell a saved change from one that is only
 * on screen.
 */
#include "LayoutCheck.h"
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"

#include "Core/u_LetterFilterManager.h"
#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"
#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/frm_TPlanFahrlehrerQuickInsert.h"
#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Platform/Widgets/PageControl.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Anna and Ben, used throughout, are OIDs of trainings and not of learners: row() compares them
// with QUELLLINK_OID, and some tests delete or look them up in AUSBILDUNG.
class TagesplanGui : public PlanungFixture
{
protected:
    /// Opens the day plan through its menu item and runs drive on it; the plan is closed after.
    void openDayPlan(const std::function<void(TfrmTPlanFahrlehrer &, TPlanUser &)> &drive)
    {
        OpenPlan<TfrmTPlanFahrlehrer>(u"btnTagesplan_Fahrlehrer"_s, drive);
    }
    // Reads one column of the entry planned for a training. The column name is pasted into the
    // statement because an identifier cannot be bound, so pass literals; the training is bound.
    // The query names no order, so the result is only meaningful while the training has a single
    // entry.
    QString row(const QString &column, const QString &ausbildung)
    {
        return Scalar(u"select %1 from PLANUNG where QUELLLINK_OID = :P1"_s.arg(column), ausbildung);
    }
};

} // namespace

// Drop, refuse a double booking of the vehicle, move, resize, save and read back.
TEST_F(TagesplanGui, PlansLessonsByDragAndDropAndSavesThem)
{
    // No question is expected here, as the refused drops are silent. A stray one would be answered
    // No and show up in the texts checked after the plan has closed.
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        // The first caption belongs to no instructor, so mid(1) skips it before counting.
        EXPECT_EQ(plan.Planner->HeaderCaptions().mid(1).size(), 2) << "the inactive instructor has no column";
        EXPECT_EQ(plan.vlvAusbildung->RowCount(), 2);
        EXPECT_FALSE(plan.btnTake->isEnabled());

        // Columns count from 0 without that first caption: 0 is Müller, 1 is Schäfer. The dropped
        // lesson lasts 90 minutes and so covers 600 to 690.
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600)); // Müller 10:00 - 11:30
        EXPECT_TRUE(plan.btnTake->isEnabled());
        // 630 lies inside 600 to 690. The column differs, but both lessons would need the same
        // vehicle, so the overlap counts across columns.
        EXPECT_FALSE(user.dropTraining(Ben, 1, 630)) << "the same vehicle at 10:30 in another column";
        EXPECT_FALSE(user.dropTraining(Ben, 0, 630)) << "a cell covered by an item";
        // The end of an entry is exclusive: Ben starts at 690, the very minute Anna's entry ends,
        // and touching is no overlap.
        ASSERT_TRUE(user.dropTraining(Ben, 1, 690)) << "the vehicle is free again at 11:30";
        ASSERT_EQ(plan.Planner->Layout().ItemCount(), 2);

        // The pointer is used across the move and both resizes, so the planner has to change the
        // item in place; replacing it would leave the pointer dangling.
        TPlannerItem *anna = user.itemAt(0, 600);
        ASSERT_TRUE(anna);
        EXPECT_TRUE(anna->Text.value(0).contains(u"Beispiel"_s)) << anna->Text.join(u'|').toStdString();
        EXPECT_TRUE(anna->Text.value(1).endsWith(u"(Kl. B)"_s)) << anna->Text.join(u'|').toStdString();
        // The entry keeps its 90 minutes and covers 480 to 570 in column 1, clear of Ben's lesson,
        // which starts there at 690.
        user.move(anna, 1, 480); // to Schäfer at 08:00
        EXPECT_EQ(anna->Position(), 1);
        EXPECT_EQ(anna->StartMinute(), 480);
        user.resizeTo(anna, 615); // 08:00 - 10:15: 135 minutes, three normal lessons
        EXPECT_EQ(anna->EndMinute(), 615);
        user.resizeTo(anna, 630); // 150 minutes is no multiple of 45: refused
        EXPECT_EQ(anna->EndMinute(), 615);

        // Saves without closing the plan. The button goes back to disabled, so the close that
        // follows has nothing to ask about.
        plan.btnTake->click();
        EXPECT_FALSE(plan.btnTake->isEnabled());
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(Count(u"PLANUNG"_s), 2);
    // The row holds the state after the moves: the instructor of column 1 and 135 minutes, not
    // Müller and the 90 minutes of the drop.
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
    // The last case answers No although no question should come: the entry has to go all the same,
    // which shows that the answer plays no part when the setting is off.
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
        // The cases share one database, and "asked, no" leaves its row behind, so each case starts
        // by clearing the table.
        Exec(u"delete from PLANUNG"_s);
        GetOptions().Planung()->SetAskLoescheFahrstunde(c.ask);
        TQuestionAnswers messages([&](const MessageRequest &) { return c.answer; });
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            // A failed ASSERT leaves only this callback, not the test: the checks after
            // openDayPlan and the next cases still run.
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            // Saved first so that there is a row to delete. With an unsaved entry the count would
            // be 0 whatever the answer.
            plan.btnTake->click();
            ASSERT_EQ(Count(u"PLANUNG"_s), 1);
            user.popup(user.itemAt(0, 600), plan.pmDeletePlannerItem);
            // Read while the plan is open and before another click on btnTake, so a deletion that
            // merely waited for the next save would still count 1 here.
            EXPECT_EQ(Count(u"PLANUNG"_s), c.deleted ? 0 : 1) << "before any save";
            EXPECT_EQ(plan.Planner->Layout().ItemCount(), c.deleted ? 0 : 1);
            // After Yes the deletion is already written, after No nothing has changed; either way
            // there is nothing left to save.
            EXPECT_FALSE(plan.btnTake->isEnabled());
            plan.btnClose->click();
        });
        // Compares the whole list, so a further question on closing would fail the case too.
        EXPECT_EQ(
            Texts(messages), c.ask ? QStringList { u"Wollen Sie den Eintrag löschen?"_s } : QStringList {});
    }
}

// Another day with unsaved entries asks first; No drops them.
TEST_F(TagesplanGui, AnotherDayAsksToSaveUnsavedEntries)
{
    // Both answers lead to the new day with an empty planner. Only the stored rows tell them
    // apart: one after Yes, none after No.
    for (const int answer : { mrNo, mrYes }) {
        SCOPED_TRACE(answer);
        Exec(u"delete from PLANUNG"_s);
        TQuestionAnswers messages([&](const MessageRequest &) { return answer; });
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            TypeInto(plan.edtDatum, u"15.12.2026"_s);
            LeaveEditor(plan.edtDatum);
            EXPECT_EQ(plan.PlanData()->Datum(), EncodeDate(2026, 12, 15));
            // The entry was planned for the 14th, so the 15th is empty whether the entry was saved
            // or dropped.
            EXPECT_EQ(plan.Planner->Layout().ItemCount(), 0);
            EXPECT_FALSE(plan.btnTake->isEnabled());
            plan.btnClose->click();
        });
        // The change of day asks once; the close afterwards finds nothing unsaved and adds no
        // second question.
        EXPECT_EQ(Texts(messages).size(), 1);
        EXPECT_EQ(Count(u"PLANUNG"_s), answer == mrYes ? 1 : 0);
    }
}

// A row changed at another workstation since it was read: the save is refused with a German
// message, nothing of it is written and the plan stays unsaved.
TEST_F(TagesplanGui, ARefusedSaveKeepsThePlanUnsaved)
{
    // The answer matters at the close, where No drops the refused changes. The refusal itself gets
    // the same answer, which has no effect on the outcome checked here.
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        ASSERT_TRUE(user.dropTraining(Ben, 1, 720));
        plan.btnTake->click();
        // Only the remark changes, not the time, instructor or vehicle. The refusal therefore
        // comes from the row having changed at all, not from a clash of two lessons.
        Exec(u"update PLANUNG set BEMERKUNG = 'anderer Platz' where QUELLLINK_OID = :P1"_s, { Anna });
        // Both entries are moved so that the save holds one outdated row and one that could be
        // written. Ben's must not go through on its own.
        user.move(user.itemAt(0, 600), 0, 480);
        user.move(user.itemAt(1, 720), 1, 840);
        plan.btnTake->click();
        EXPECT_TRUE(plan.btnTake->isEnabled());
        EXPECT_EQ(Texts(messages).size(), 1);
        plan.btnClose->click();
    });
    EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG where QUELLLINK_OID = :P1"_s, Anna), u"anderer Platz"_s);
    // Ben's row was not touched elsewhere, yet it keeps hour 12 (minute 720) instead of 14 (minute
    // 840).
    EXPECT_EQ(
        Scalar(u"select extract(hour from \"START\") from PLANUNG where QUELLLINK_OID = :P1"_s, Ben), u"12"_s)
        << "nothing of the refused save is written";
    EXPECT_EQ(Texts(messages).size(), 2) << "and closing asks to save";
}

// "Ja" to the save question and the save fails (the entry was changed at another
// workstation): the plan keeps its entries, its day and its branch, and stays open.
TEST_F(TagesplanGui, AFailedSaveAfterJaKeepsThePlanWhereItWas)
{
    // The second branch is stored as a row and also added to the cached branch list, so that the
    // plan's box has something else to pick in the case "another branch".
    const QString filiale = store<TFahrschule>([](TFahrschule &f) { f.SetName(u"Filiale Nord"_s); });
    FModule->Cached<TFahrschuleList>()->AddBranch(filiale, u"Filiale Nord"_s);
    // Each action would lead away from the unsaved plan or print it. They all have to end in the
    // same state, which is why one set of checks serves every case.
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
        { "Druckauswahl...",
            [](TfrmTPlanFahrlehrer &plan) {
                // If the selection dialog opened after all, it would be cancelled and counted, so
                // the case fails by its count instead of waiting on a modal dialog.
                ScopedModalPresenter dialogs([](QDialog &d) {
                    ClickButton(dynamic_cast<TfrmCustomPlanFahrlehrerauswahl &>(d).btnCancel);
                });
                ClickButton(plan.btnDruckauswahl);
                EXPECT_EQ(dialogs.Count(), 0) << "no print of a plan whose save was refused";
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(u"delete from PLANUNG"_s);
        // The answer is a variable because it changes to No while the presenter is still
        // installed. It is declared before the presenter so that it outlives it.
        int answer = mrYes;
        ScopedMessagePresenter messages(AnswerSaveQuestions(answer));
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            // Afterwards the entry stands at 480 instead of 600 and its stored row carries another
            // workstation's remark, so the next save is refused.
            makeNextSaveFail(plan, user, 0, 600, 480);
            c.act(plan);
            ASSERT_EQ(Texts(messages).size(), 2) << "the question, then the refusal";
            EXPECT_TRUE(Texts(messages).at(1).contains(u"anderen Arbeitsplatz"_s));
            EXPECT_TRUE(plan.isVisible());
            // Data and input fields are checked separately. A refused change has to put the date
            // box and the branch box back as well, or they would name a day or branch other than
            // the one shown.
            EXPECT_EQ(plan.PlanData()->Datum(), EncodeDate(2026, 12, 14));
            EXPECT_EQ(plan.edtDatum->Date(), EncodeDate(2026, 12, 14));
            EXPECT_EQ(plan.PlanData()->FahrschuleOID(), Fahrschule);
            EXPECT_EQ(PickedKey(plan.lcbFahrschule), Fahrschule);
            EXPECT_TRUE(user.itemAt(0, 480)) << "the moved entry is still shown";
            EXPECT_TRUE(plan.btnTake->isEnabled()) << "and still to be saved";
            // With Yes still in force the close would try to save again, be refused again and
            // leave the plan open.
            answer = mrNo;
            ClickButton(plan.btnClose);
        });
        // Needs no condition, as each case leaves exactly one row. The other workstation's remark
        // must have survived the refused save.
        EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG"_s), u"anderer Platz"_s);
    }
}

// Closing the window by its frame asks to save as "Schließen" does.
TEST_F(TagesplanGui, ClosingTheWindowAsksToSave)
{
    // Yes makes the result visible: the count of 1 can only come from a save started by the close,
    // while No would leave 0 just like a close that asks nothing.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        plan.close();
    });
    EXPECT_EQ(Texts(messages).size(), 1);
    EXPECT_EQ(Count(u"PLANUNG"_s), 1);
}

// Stored entries outside the plan's hours (06:00 - 20:00): the rows widen to show them, one
// that runs past midnight shows up to midnight and stays where it is; each can be deleted,
// moved back into the hours, but not placed outside them.
TEST_F(TagesplanGui, StoredEntriesOutsideTheHoursAreShownAndReached)
{
    // Both rows are stored directly, since the plan itself would refuse to place them. Anna's
    // lesson runs from 23:30 for 90 minutes to 01:00 the next day, Ben's from 05:00 to 05:45.
    const QString spaet = PlanFahrstunde(Fahrschule, Anna, EncodeDate(2026, 12, 14), EncodeTime(23, 30), 90);
    const QString frueh = PlanFahrstunde(Fahrschule, Ben, EncodeDate(2026, 12, 14), EncodeTime(5, 0), 45);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        const TPlannerLayout &layout = plan.Planner->Layout();
        EXPECT_EQ(layout.RowStartMinute(layout.DisplayStart()), 300) << "from 05:00";
        EXPECT_EQ(layout.RowStartMinute(layout.DisplayEnd()), 1440) << "to midnight";
        TPlannerItem *nacht = user.itemAt(0, 1410);
        ASSERT_TRUE(nacht);
        EXPECT_EQ(nacht->EndMinute(), 1440);
        // The item is cut off at 1440 while the lesson runs 60 minutes longer. Storing the shown
        // span after a move or resize would turn 90 minutes into 30, so both are locked; the time
        // text still gives the real end.
        EXPECT_TRUE(nacht->FixedPosition && nacht->FixedSize) << "a move would shorten it";
        EXPECT_EQ(nacht->TimeText, u"23:30 - 01:00"_s);

        // The user acts at points of the view, so the rows in question are scrolled into sight
        // before each group of drops and moves.
        plan.Planner->SetTopRow(layout.RowOfMinute(300));
        TPlannerItem *morgen = user.itemAt(0, 300);
        ASSERT_TRUE(morgen);
        EXPECT_FALSE(user.dropTraining(Anna, 1, 300)) << "a new entry before the hours";
        // What counts is the target: 330 is 05:30 and still before 06:00 (360), so the entry stays
        // at 300, while 480 lies inside the hours and is taken.
        user.move(morgen, 0, 330);
        EXPECT_EQ(morgen->StartMinute(), 300) << "still before the hours: refused";
        user.move(morgen, 0, 480);
        EXPECT_EQ(morgen->StartMinute(), 480);

        plan.Planner->SetTopRow(layout.RowOfMinute(1140));
        // The hours end at minute 1200. 1140 + 90 = 1230 goes beyond, 1110 + 90 = 1200 just meets
        // the end and is allowed.
        EXPECT_FALSE(user.dropTraining(Anna, 1, 1140)) << "19:00 for 90 minutes ends after the hours";
        ASSERT_TRUE(user.dropTraining(Anna, 1, 1110)) << "18:30 ends with the hours";
        plan.Planner->SetTopRow(layout.RowOfMinute(1380));
        SaveShot(&plan, u"TagesplanBisMitternacht"_s);
        // Minute 1420 is 23:40, inside the shown part of the night lesson from 1410 to 1440.
        const QPoint point = user.at(0, 1420);
        // sendEvent delivers the event before it returns, so the menu has been asked for this
        // entry by the time its action is triggered.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, user.view()->mapToGlobal(point));
        QApplication::sendEvent(user.view(), &event);
        plan.pmDeletePlannerItem->trigger();
        // An action triggered from code does not close an open menu as a click on it would, so the
        // menu is hidden by hand.
        plan.pmPlannerItem->hide();
        // Asked by the row's own OID, because Anna now has a second entry in the plan. The moved
        // and the new entry are still unsaved at this point and wait for btnTake.
        EXPECT_EQ(Scalar(u"select count(*) from PLANUNG where OID = :P1"_s, spaet), u"0"_s)
            << "deleted at once";
        plan.btnTake->click();
        plan.btnClose->click();
    });
    EXPECT_EQ(Scalar(u"select extract(hour from \"START\") from PLANUNG where OID = :P1"_s, frueh), u"8"_s);
    // What remains is Ben's lesson, moved to 08:00, and Anna's new one at 18:30.
    EXPECT_EQ(Count(u"PLANUNG"_s), 2);
}

// A training deleted at another workstation: saving a planned lesson for it is refused in German
// and writes no row. "Ja" to the question of "Schließen" then keeps the plan open with the entry.
TEST_F(TagesplanGui, AnEntryForATrainingDeletedElsewhereIsRefusedAndStays)
{
    const QString gone = u"Die Ausbildung wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                         u"Der Eintrag kann nicht mehr gespeichert werden."_s;
    // Keeps the whole requests and not just their texts, since the default button is checked too.
    // Declared before the presenter, whose callback writes to it.
    QList<MessageRequest> asked;
    TQuestionAnswers messages([&](const MessageRequest &r) {
        asked << r;
        return r.Buttons.contains(mrYes) ? mrYes : mrOk;
    });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        Exec(u"delete from AUSBILDUNG where OID = :P1"_s, { Anna });
        QTest::mouseClick(plan.btnTake, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).Text, gone);
        EXPECT_TRUE(plan.btnTake->isEnabled());

        QTest::mouseClick(plan.btnClose, Qt::LeftButton);
        // The close adds two messages to the first refusal: the question whether to save at index
        // 1 and, after Yes, the second refusal at index 2.
        ASSERT_EQ(asked.size(), 3);
        EXPECT_EQ(asked.at(1).DefaultButton, mrYes);
        EXPECT_EQ(asked.at(2).Text, gone);
        EXPECT_TRUE(plan.isVisible());
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 1);
        EXPECT_TRUE(plan.btnTake->isEnabled());
    });
    // The callback ends with the entry still unsaved; the count is taken once the plan is gone and
    // shows that no row was written on the way out either.
    EXPECT_EQ(Count(u"PLANUNG"_s), 0);
}

// A training applied for BE also trains B, which its applied-for set then does not hold: with
// the preset class B it is offered beside the B training, and its learner's letter is in the bar.
TEST_F(TagesplanGui, TheTrainingListOffersTrainingsThatIncludeTheChosenClass)
{
    // Borrows the kind of Anna's training, so the new trainings differ from hers in learner and
    // classes only.
    const QString art = Scalar(u"select AUSBILDUNGSART_OID from AUSBILDUNG where OID = :P1"_s, Anna);
    // klassen is a set with one bit per class number. 1 << 6 is 64, BE alone; the bit of B, 1 << 5
    // = 32, is not in it.
    auto training = [&](const QString &nachname, int klassen) {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) { f.SetNachname(nachname); });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(art);
            a.SetKlassenBeantragt(klassen);
        });
    };
    const QString anhaenger = training(u"Zander"_s, 1 << 6); // BE
    training(u"Krad"_s, 1 << 4); // A
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &) {
        ASSERT_EQ(plan.cbKlasse->Text(), u"B"_s);
        QStringList offered;
        for (int row = 0; row < plan.vlvAusbildung->RowCount(); ++row)
            offered << plan.vlvAusbildung->ObjectAt(row)->OID().AsString();
        // Both sides are sorted because the order of the rows is not what is tested here.
        offered.sort();
        QStringList expected { Anna, Ben, anhaenger };
        expected.sort();
        EXPECT_EQ(offered, expected);
        SaveShot(&plan, u"TagesplanKlasseB"_s);
        EXPECT_TRUE(plan.tbLetters->isVisible());
        // The letters follow the filtered list: Z stands for Zander, who is offered, while Krad is
        // filtered out and so leaves no K.
        EXPECT_TRUE(plan.LetterFilter->LetterPresent(u'Z'));
        EXPECT_FALSE(plan.LetterFilter->LetterPresent(u'K'));
        plan.btnClose->click();
    });
}

// Entries that another workstation saves show in the open plan without reopening it, once it
// looks again (its timer); while entries of its own are unsaved it does not read the plan again.
TEST_F(TagesplanGui, EntriesSavedElsewhereShowInTheOpenPlan)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_EQ(plan.Planner->Layout().ItemCount(), 0);
        // Inserted after the plan was read, so only a new read can show it. It runs from 12:00
        // (720) with Schäfer in the same vehicle as Anna's lesson, which ends at 690, so the two
        // do not clash when Anna's is saved.
        Exec(u"insert into PLANUNG (OID, FAHRSCHULE_OID, FAHRLEHRER_OID, QUELLLINK_OID, FAHRZEUG_OID, "
             u"FAHRTART, KLASSE, DATUM, \"START\", DAUER, ITEMSTATUS, ITEMTYP) values ('P000000000000001', "
             u":P1, :P2, :P3, :P4, 'F', 5, '2026-12-14', '2026-12-14 12:00', 90, 'O', 'F')"_s,
            { Fahrschule, Schaefer, Ben, Golf });
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        // At 1 ms the timer has ample time to fire within the 50 ms wait, so a missing entry is
        // due to the unsaved one and not to a timer still running.
        plan.FollowTimer->setInterval(1);
        QTest::qWait(50);
        EXPECT_EQ(user.itemAt(1, 720), nullptr) << "not while an entry of its own is unsaved";
        QTest::mouseClick(plan.btnTake, Qt::LeftButton);
        // The save lifts the hold but does not have to show the entry at once; a later tick may do
        // so, hence the wait on the condition.
        EXPECT_TRUE(QTest::qWaitFor([&] { return user.itemAt(1, 720) != nullptr; }));
        EXPECT_NE(user.itemAt(0, 600), nullptr);
        plan.btnClose->click();
    });
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// The branch box of the day and the week plan shows its longest entry whole, postcode and
// town included; the lists fill their tabs; the quick insert shows its title.
TEST_F(TagesplanGui, TheBranchBoxShowsItsLongestEntryAndTheTopicsFillTheirTab)
{
    Exec(u"update FAHRSCHULE set NAME = 'Fahrschule Sonnenschein Mitte', PLZ = '89073', "
         u"ORT = 'Neu-Ulm an der Donau' where OID = :P1"_s,
        { Fahrschule });
    const auto check = [](TfrmCustomPlanung &plan, const QString &name) {
        QComboBox *combo = plan.lcbFahrschule->Combo();
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->itemText(0), u"Fahrschule Sonnenschein Mitte (89073 Neu-Ulm an der Donau)"_s);
        // The text does not get the whole width of the box, as frame and arrow take their share.
        // The style is asked for the edit field, and the entry has to fit into that.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.rect = combo->rect();
        const QRect field = combo->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->itemText(0)));
        // The box's position is converted to coordinates of the pane, as contains() compares
        // rectangles in one coordinate system only.
        const QRect box(plan.lcbFahrschule->mapTo(plan.pnlProperties, QPoint()), plan.lcbFahrschule->size());
        EXPECT_TRUE(plan.pnlProperties->rect().contains(box)) << "inside its pane";
        // the lists below their fields take the height that is left
        EXPECT_GT(plan.vlvAusbildung->height(), 200);
        ASSERT_TRUE(plan.pgcPlanung->SetActivePageIndex(1));
        QWidget *page = plan.pgcPlanung->currentWidget();
        // Handling a layout event can post further ones, so a single round might measure the tab
        // before it has its final size.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        SaveShot(&plan, name);
        // At least 80 percent of the tab in whole pixels: a page 500 high needs a list of 400.
        EXPECT_GE(plan.vlvTheoriethema->height(), page->height() * 8 / 10)
            << plan.vlvTheoriethema->height() << " of " << page->height();
    };
    OpenPlan<TfrmTPlanFahrlehrer>(u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &) {
        SCOPED_TRACE("day plan");
        check(plan, u"Tagesplan Unterricht"_s);
        plan.btnClose->click();
    });
    OpenPlan<TfrmWPlanFahrlehrer>(u"btnWochenplan_Fahrlehrer"_s, [&](TfrmWPlanFahrlehrer &plan, TPlanUser &) {
        SCOPED_TRACE("week plan");
        check(plan, u"Wochenplan Unterricht"_s);
        plan.btnClose->click();
    });
    // Created directly and shown without a modal loop, so the test goes on while the dialog is
    // visible; the unique_ptr deletes it at the end.
    std::unique_ptr<TfrmTPlanFahrlehrerQuickInsert> quick(
        TfrmCustomDialog::Create<TfrmTPlanFahrlehrerQuickInsert>());
    quick->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quick.get()));
    SaveShot(quick.get(), u"QuickInsert"_s);
    // The title bar is drawn by the window system and cannot be measured here, so the dialog's own
    // font in bold stands in for it, with 72 pixels added for icon and buttons.
    QFont bold = quick->font();
    bold.setBold(true);
    EXPECT_EQ(quick->windowTitle(), u"Tagesplanung - Eintrag eingeben"_s);
    // beside the title: the icon and three buttons of a title bar
    EXPECT_GE(quick->width(), QFontMetrics(bold).horizontalAdvance(quick->windowTitle()) + 3 * 24);
}
