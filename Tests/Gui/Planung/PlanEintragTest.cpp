// The entries of a plan beyond placing them: theory lessons, remarks, the edit dialog and
// the read-only plan.
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"

#include "Core/u_LetterFilterManager.h"
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Planung/frm_AttachementEditor.h"
#include "Gui/Planung/frm_PlanEditPlannerItem.h"
#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/u_PlanungPickers.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Widgets/PageControl.h"

#include "Platform/Rtl/Format.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Opens the instructors' day plan for each test. TPlanSchule's clock stands at Monday 14.12.2026,
// 07:30, and in most tests position 0 is Müller's column and position 1 Schäfer's. Minutes count
// from midnight, so 600 is 10:00.
class EintragGui : public PlanungFixture
{
protected:
    // The fixed std::function type lets a test pass a plain lambda, from which OpenPlan could not
    // deduce its form class. drive has to close the plan itself, because the plan runs as a modal
    // dialog.
    void openDayPlan(const std::function<void(TfrmTPlanFahrlehrer &, TPlanUser &)> &drive)
    {
        OpenPlan<TfrmTPlanFahrlehrer>(u"btnTagesplan_Fahrlehrer"_s, drive);
    }
    // Strips white space at both ends, so that a comparison does not depend on line breaks around
    // a message.
    static QStringList trimmed(const ScopedMessagePresenter &messages)
    {
        QStringList texts;
        for (const QString &text : Texts(messages))
            texts << text.trimmed();
        return texts;
    }
};

} // namespace

// A topic dropped on an instructor's column; it blocks the instructor, not the vehicle.
TEST_F(EintragGui, TheoryLessonsBlockTheirInstructor)
{
    // Stored before the plan opens, so that the plan's topic list already holds it; its OID is
    // what the drag carries.
    const QString thema = store<TTheoriethema>([](TTheoriethema &t) { t.SetThema(u"Vorfahrt"_s); });
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        EXPECT_EQ(plan.vlvTheoriethema->RowCount(), 1);
        const QString topic = QString::fromUtf16(PlanDragTheoriethema);
        // The drop gives only the start; the lesson gets 90 minutes, from 600 to 690.
        ASSERT_TRUE(user.dropAt(topic, thema, user.at(0, 600))); // Müller 10:00 - 11:30
        TPlannerItem *unterricht = user.itemAt(0, 600);
        ASSERT_TRUE(unterricht);
        // The entry's text has two lines, a heading and the caption under which the list shows the
        // topic.
        EXPECT_EQ(unterricht->Text,
            (QStringList { u"Unterricht:"_s, plan.vlvTheoriethema->ObjectAt(0)->Caption() }));
        // 630 is 10:30, inside the lesson that runs from 10:00 to 11:30, so the topic is refused
        // in the other instructor's column too.
        EXPECT_FALSE(user.dropAt(topic, thema, user.at(1, 630))) << "the same topic at the same time";
        // The same cell that refused the topic takes a drive: a theory lesson occupies no vehicle,
        // and Schäfer is free at 10:30.
        EXPECT_TRUE(user.dropTraining(Anna, 1, 630)) << "the vehicle is free";
        EXPECT_FALSE(user.dropTraining(Ben, 0, 690)) << "Müller teaches until 11:30";
        plan.btnTake->click();
        plan.btnClose->click();
    });
    // Read after the plan is closed, so it shows what btnTake wrote: the row refers to the topic
    // by its OID and carries the type U.
    EXPECT_EQ(Scalar(u"select ITEMTYP from PLANUNG where QUELLLINK_OID = :P1"_s, thema), u"U"_s);
}

// A remark makes the plan unsaved, shows in the balloon and renames the popup entry.
TEST_F(EintragGui, RemarksShowInTheBalloonAndAreSavedWithThePlan)
{
    const QString bemerkung = u"Abholung am Bahnhof, bitte pünktlich sein - Brille nicht vergessen."_s;
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        // Saving first leaves the plan without open changes, so that btnTake being enabled later
        // can only come from the remark.
        plan.btnTake->click();
        TPlannerItem *anna = user.itemAt(0, 600);
        // The balloon before the remark is kept as the reference: the later text must be this one
        // with the remark appended.
        const QString plain = plan.Planner->BalloonText(anna);
        EXPECT_FALSE(plain.contains(u"Bemerkung:"_s)) << "no remark, no change";
        // Has to stand before the popup call, since choosing the action opens the editor modally
        // and nothing would operate it otherwise.
        ScopedModalPresenter dialogs([&](QDialog &d) {
            auto &editor = dynamic_cast<TfrmAttachementEditor &>(d);
            EXPECT_EQ(editor.windowTitle(), u"Bemerkung"_s);
            TypeInto(editor.memBemerkung, bemerkung);
            LeaveEditor(editor.memBemerkung);
            editor.btnOk->click();
        });
        user.popup(anna, plan.pmAddBemerkung);
        EXPECT_EQ(dialogs.Count(), 1);
        EXPECT_EQ(anna->Attachment, bemerkung);
        EXPECT_TRUE(plan.btnTake->isEnabled());
        const QString balloon = plan.Planner->BalloonText(anna);
        // The remark is wrapped at 40 characters. "Abholung am Bahnhof, bitte pünktlich" has 36,
        // and " sein" would make it 41, so the break falls before "sein".
        EXPECT_EQ(balloon,
            plain
                + u"\n\nBemerkung:\nAbholung am Bahnhof, bitte pünktlich\nsein - Brille nicht vergessen."_s);
        // Checks the lines of the entry's own text as well, not just those of the remark.
        for (const QString &line : balloon.split(u'\n'))
            EXPECT_LE(line.size(), 40) << line.toStdString();
        // The event is sent directly because popup() would also trigger the action and open the
        // editor again; here only the caption of the opened menu matters. 10:30 lies within the
        // entry that starts at 10:00.
        QContextMenuEvent again(
            QContextMenuEvent::Mouse, user.at(0, 630), user.view()->mapToGlobal(user.at(0, 630)));
        QApplication::sendEvent(user.view(), &again);
        EXPECT_EQ(plan.pmAddBemerkung->text(), u"Bemerkung &bearbeiten..."_s);
        plan.pmPlannerItem->hide();
        // The remark is still unsaved, so closing asks; the handler answers mrNo and the plan
        // closes without storing it.
        plan.btnClose->click();
    });
    EXPECT_EQ(trimmed(messages),
        QStringList {
            u"Es wurden noch nicht alle Einträge gespeichert!\r\nWollen Sie die Einträge speichern?"_s });
    // The table holds just Anna's row, so no condition is needed. The row itself was saved before
    // the remark was added.
    EXPECT_EQ(Scalar(u"select BEMERKUNG from PLANUNG"_s), QString()) << "answered No: the remark is lost";
}

// Only open entries that lie ahead can be edited; an edit that double-books is taken back.
TEST_F(EintragGui, EditingAnEntryIsRefusedWhenItDoubleBooks)
{
    // A second class B vehicle, so that the drives of Anna and Ben can overlap without sharing the
    // Golf.
    const QString polo = store<TFahrzeug>([](TFahrzeug &f) {
        f.SetBezeichnung(u"Polo"_s);
        f.SetKennzeichen(u"WÜ-L 200"_s);
        f.SetKlassen(1 << KlasseB);
    });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        // Row 24 is 06:00 at 15 minutes a row. OpenPlan puts 08:00 at the top, and the mouse
        // events need the earlier cell in view.
        plan.Planner->SetTopRow(24);
        ASSERT_TRUE(user.dropTraining(Anna, 0, 360)); // 06:00, before the clock's 07:30
        // popup() opens the menu on the early entry, so that the edit action's state read next
        // belongs to this entry.
        user.popup(user.itemAt(0, 360), plan.pmAddBemerkung);
        EXPECT_FALSE(plan.pmEditPlannerItem->isEnabled()) << "in the past";
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600)); // Golf
        // Changes the preset vehicle for the drops that follow; Anna's entry, already placed,
        // keeps the Golf.
        SelectPickerValue(plan.lcbFahrzeug, polo);
        Q_EMIT plan.lcbFahrzeug->EditValueChanged();
        // Ben drives from 10:30 to 12:00 and Anna until 11:30. The overlap is allowed because
        // instructor, learner and vehicle all differ.
        ASSERT_TRUE(user.dropTraining(Ben, 1, 630)); // Polo
        TPlannerItem *anna = user.itemAt(0, 600);
        // The planning object behind the grid item. The pointer is kept so that the same object
        // can be examined after the refused edit; the cast gives null if the entry is not a
        // driving lesson.
        auto *entry = qobject_cast<TPlanungFahrstundeItem *>(TfrmCustomPlanung::PlanungItemOf(anna));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->FahrzeugOID(), Golf);

        ScopedModalPresenter dialogs([&](QDialog &d) {
            auto &edit = dynamic_cast<TfrmPlanEditPlannerItem &>(d);
            EXPECT_EQ(edit.lcbFahrzeug->Text(), u"Golf (WÜ-L 100)"_s);
            // The Polo is looked up by its OID, so the test does not depend on the order in which
            // the picker lists the vehicles.
            for (int i = 0; i < edit.lcbFahrzeug->ItemCount(); ++i)
                if (edit.lcbFahrzeug->ItemAt(i).Value.toString() == polo) {
                    PickByMouse(edit.lcbFahrzeug->Combo(), i);
                }
            // With the Polo chosen, Anna's drive would collide with Ben's between 10:30 and 11:30,
            // so this OK leads to the double-booking message.
            edit.btnOk->click();
        });
        // Opens the menu on Anna's 10:00 entry without choosing an action, so that the state of
        // the edit action can be checked before it is triggered.
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, user.at(0, 630), user.view()->mapToGlobal(user.at(0, 630)));
        QApplication::sendEvent(user.view(), &event);
        ASSERT_TRUE(plan.pmEditPlannerItem->isEnabled());
        plan.pmEditPlannerItem->trigger();
        plan.pmPlannerItem->hide();
        EXPECT_EQ(dialogs.Count(), 1);
        // The object has its old vehicle back, although the dialog had the Polo selected when OK
        // was given.
        EXPECT_EQ(entry->FahrzeugOID(), Golf) << "Ben drives the Polo at 10:30";
        // The entry was never saved, so after the edit is taken back it must still count as new
        // and not as a change to a stored row.
        EXPECT_EQ(entry->ObjectState(), posCreate);
        plan.btnClose->click();
    });
    // Only the first message is compared, because closing the plan with unsaved entries asks a
    // question of its own. value(0) gives an empty string instead of failing when nothing was
    // shown.
    EXPECT_EQ(Texts(messages).value(0),
        u"Es gibt eine Doppelbelegung!\r\nDie Eingaben können nicht übernommen werden..."_s);
}

// With a read right the plan shows the entries and offers no change; a training or topic
// dragged in from elsewhere is refused.
TEST_F(EintragGui, AReadRightShowsThePlanOnly)
{
    const QString thema = store<TTheoriethema>([](TTheoriethema &t) { t.SetThema(u"Vorfahrt"_s); });
    // Stored directly while the administrator is still logged in, since the restricted user could
    // not place an entry in the plan.
    PlanFahrstunde(Fahrschule, Anna, EncodeDate(2026, 12, 14), EncodeTime(10, 0), 90);
    TRechte rechte;
    rechte.RechtePlanung()->SetTagesplanFahrlehrer(arRead);
    // Replaces the administrator's login before the plan opens, so that the plan is built with the
    // read right.
    LoginWithRights(rechte);
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        TPlannerItem *anna = user.itemAt(0, 600);
        ASSERT_TRUE(anna);
        EXPECT_TRUE(anna->FixedPosition);
        EXPECT_TRUE(anna->FixedSize);
        EXPECT_FALSE(plan.btnTake->isVisible());
        EXPECT_FALSE(plan.pgcPlanung->isVisible());
        EXPECT_EQ(plan.Planner->ItemPopupMenu(), nullptr);
        // Tries to drag the entry into Schäfer's column at 08:00. Both the position here and the
        // instructor in the database at the end must stay as they were.
        user.move(anna, 1, 480);
        EXPECT_EQ(anna->Position(), 0);
        // 11:30 in Schäfer's column is free, as Anna's drive ends then, so no double booking can
        // explain the refusal.
        EXPECT_FALSE(user.dropTraining(Ben, 1, 690));
        EXPECT_FALSE(user.dropAt(QString::fromUtf16(PlanDragTheoriethema), thema, user.at(1, 480)));
        // dropped without a drag move before it
        std::unique_ptr<QMimeData> data(NewPlannerDragData(QString::fromUtf16(PlanDragAusbildung), Ben));
        // dropAt() sends no drop once the move is refused. This event goes straight to the grid,
        // so that the drop handler has to refuse by itself, at 13:00 where the cell is free.
        QDropEvent drop(user.at(1, 780), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(user.view(), &drop);
        EXPECT_FALSE(drop.isAccepted());
        EXPECT_EQ(plan.Planner->Layout().ItemCount(), 1);
        plan.btnClose->click();
    });
    // Read after closing: none of the refused drops has left a row behind.
    EXPECT_EQ(Count(u"PLANUNG"_s), 1);
    EXPECT_EQ(Scalar(u"select FAHRLEHRER_OID from PLANUNG"_s), Mueller);
}

// The header shows sunrise and sunset; the active band follows them, starting at the first
// full row after sunrise, or the fixed hours of the settings.
TEST_F(EintragGui, TheActiveBandFollowsTheSunOrTheSettings)
{
    // The day of the fixture's clock, on which the plan opens; the sun times compared below must
    // belong to the same date.
    const TDateTime tag = EncodeDate(2026, 12, 14);
    // A time is a fraction of a day, so times 1440 gives minutes since midnight. Rounding keeps a
    // tiny floating-point shortfall from losing a whole minute.
    const int sunrise = qRound(TimeOf(TCustomPlannerManager::GetSunRise(tag)) * 1440);
    const int sunset = qRound(TimeOf(TCustomPlannerManager::GetSunSet(tag)) * 1440);
    const struct
    {
        const char *name;
        bool srss;
        int start, end;
    } cases[] = {
        { "sunrise and sunset", true, (sunrise + 14) / 15, sunset / 15 },
        { "fixed hours", false, 32, 68 },
    };
    // The fixed hours are set for both cases, so the first one also shows that they are ignored
    // while the band follows the sun. 480 / 15 is row 32 and 1020 / 15 is row 68.
    GetOptions().Planung()->SetMarkierungAktivBeginn(480);
    GetOptions().Planung()->SetMarkierungAktivEnde(1020);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GetOptions().Planung()->SetMarkierungAktivSRSS(c.srss);
        openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &) {
            // The header text is expected in both cases, whether or not the band follows the sun.
            EXPECT_EQ(plan.lblSunRiseSet->text(),
                u"SA %1  -  SU %2 "_s.arg(FormatDateTime(u"hh:nn"_s, TCustomPlannerManager::GetSunRise(tag)),
                    FormatDateTime(u"hh:nn"_s, TCustomPlannerManager::GetSunSet(tag))));
            EXPECT_EQ(plan.Planner->Layout().ActiveStart(), c.start);
            EXPECT_EQ(plan.Planner->Layout().ActiveEnd(), c.end);
            plan.btnClose->click();
        });
    }
}

// Practical entries of the preset vehicle stand out in the group colour.
TEST_F(EintragGui, EntriesOfThePresetVehicleStandOut)
{
    // This Polo lacks class B, unlike the one in the editing test, so that choosing it also
    // changes the class and empties the training list.
    const QString polo = store<TFahrzeug>([](TFahrzeug &f) {
        f.SetBezeichnung(u"Polo"_s);
        f.SetKlassen(1 << 4); // class A only
    });
    const TPlanungFarbenSettings &farben = *GetOptions().Planung()->Farben();
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
        ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
        TPlannerItem *anna = user.itemAt(0, 600);
        // Anna's drive was placed with the Golf, which is still the preset vehicle here.
        EXPECT_EQ(anna->Color, ColorToQColor(farben.EintragGruppenFarbe()));
        SelectPickerValue(plan.lcbFahrzeug, polo);
        // The entry itself has not changed; the new preset alone must recolour what is already in
        // the grid.
        EXPECT_EQ(anna->Color, ColorToQColor(farben.EintragFarbe()));
        EXPECT_EQ(plan.cbKlasse->Text(), u"A"_s) << "the vehicle's classes";
        // Both trainings of the fixture are applied for with class B.
        EXPECT_EQ(plan.vlvAusbildung->RowCount(), 0) << "no training applied for class A";
        plan.btnClose->click();
    });
}

// The training list offers the trainings of the chosen class, filtered by the first letter
// of the learner (umlauts under their base letter).
TEST_F(EintragGui, TheTrainingListFiltersByFirstLetter)
{
    openDayPlan([&](TfrmTPlanFahrlehrer &plan, TPlanUser &) {
        // Anna Beispiel and Ben Özdemir, the two class B trainings of the fixture.
        EXPECT_EQ(plan.vlvAusbildung->RowCount(), 2);
        EXPECT_TRUE(plan.LetterFilter->LetterPresent(u'B'));
        EXPECT_TRUE(plan.LetterFilter->LetterPresent(u'O'));
        // The filter goes by the surname: Anna's first name would otherwise offer the A. Özdemir
        // is found under O.
        EXPECT_FALSE(plan.LetterFilter->LetterPresent(u'A'));
        plan.LetterFilter->LetterButton(u'O')->trigger();
        ASSERT_EQ(plan.vlvAusbildung->RowCount(), 1);
        // The index counts the filtered rows, so row 0 is now Ben.
        EXPECT_EQ(plan.vlvAusbildung->ObjectAt(0)->OID().AsString(), Ben);
        // Takes the filter back, so that both trainings are listed again.
        plan.LetterFilter->LetterButton(QChar(AllLettersTag))->trigger();
        EXPECT_EQ(plan.vlvAusbildung->RowCount(), 2);
        plan.btnClose->click();
    });
}
