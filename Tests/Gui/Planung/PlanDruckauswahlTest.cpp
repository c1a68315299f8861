/*
 * Drives the print selection of the day and week plans through real mouse clicks and checks the
 * text of the resulting report. A test opens a plan, changes entries in it or directly in the
 * database, and previews from the modal selection dialog; the shown report is collected by the
 * fixture's report services and turned into text through a PDF. The tests hold three things
 * together: what is printed, what the plan shows afterwards and what the PLANUNG table contains.
 * Anna's entries are recognised on paper by the name Beispiel, Ben's by Özdemir.
 */
#include "PlanungTestSupport.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"

#include "Gui/Planung/frm_CustomPlanFahrlehrerauswahl.h"
#include "Gui/Planung/frm_TPlanFahrlehrer.h"
#include "Gui/Planung/frm_WPlanFahrlehrer.h"
#include "Gui/Planung/u_PlanungPickers.h"

using namespace Qt::StringLiterals;

namespace {

// Compared as a whole with the recorded messages, so the line break and the wording must match the
// program's text exactly. The tests expect a list holding just this one entry, which also proves
// that closing the plan asks nothing further.
const QString SaveQuestion
    = u"Es wurden noch nicht alle Einträge gespeichert!\r\nWollen Sie die Einträge speichern?"_s;

class DruckauswahlGui : public PlanungFixture
{
protected:
    void SetUp() override
    {
        PlanungFixture::SetUp();
        InstallStandardBerichte();
    }
    void TearDown() override
    {
        // The report was built on a raw pointer to the report data, so it goes first, and both go
        // before the base fixture is torn down.
        FReport.reset();
        FReportData.reset();
        PlanungFixture::TearDown();
    }
    /// Clears the check mark of the instructor's row with a mouse click on it.
    static void uncheck(TtiVTListView *list, const QString &oid)
    {
        // Relies on the rows being top-level in the tree and in the same order as ObjectAt, since
        // the row number serves as index for both. An instructor who is not listed is a test
        // failure, not a silent no-op.
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->ObjectAt(row)->OID().AsString() == oid)
                return ClickCheckOf(list->Tree(), list->Tree()->model()->index(row, 0));
        ADD_FAILURE() << "no row of " << oid.toStdString();
    }
    /// Opens the print selection of the plan, leaves out one instructor and previews; the
    /// text of the printed pages.
    QString printWithout(TfrmCustomPlanung &plan, const QString &leftOut)
    {
        // Written inside the dialog handler and checked only after the dialog has closed.
        bool enabled = false;
        // Must exist before the button is clicked: the click runs the modal dialog and returns
        // only once the handler has closed it.
        ScopedModalPresenter dialogs([&](QDialog &d) {
            auto &auswahl = dynamic_cast<TfrmCustomPlanFahrlehrerauswahl &>(d);
            ShowActive(&auswahl);
            // The dialog is expected to open with every instructor checked, so one click leaves
            // exactly one out.
            EXPECT_EQ(auswahl.vlvList->CheckedObjects().size(), auswahl.vlvList->RowCount());
            uncheck(auswahl.vlvList, leftOut);
            EXPECT_EQ(auswahl.vlvList->CheckedObjects().size(), auswahl.vlvList->RowCount() - 1);
            // The state of the preview button is read only after this refresh, so that it reflects
            // the changed check marks.
            auswahl.ActionList->UpdateActions();
            enabled = auswahl.btnPreview->isEnabled();
            ClickButton(auswahl.btnPreview);
            // Previewing leaves the dialog open; cancelling ends it without losing the report
            // already shown.
            ClickButton(auswahl.btnCancel);
        });
        plan.btnDruckauswahl->click();
        EXPECT_EQ(dialogs.Count(), 1);
        EXPECT_TRUE(enabled);
        // With no report shown the result is an empty text. Checks that a name is absent would
        // pass on it, so the tests pair them with checks for a text that must be present.
        if (FServices->Shown.isEmpty())
            return {};
        return PdfText(PdfOf(FServices->Shown.last().Report));
    }

    /// A stored practical entry of the training with the instructor on the day, from hour:minute.
    QString planned(
        const QString &fahrlehrer, const QString &training, TDateTime day, int hour, int minute, int dauer)
    {
        // The key returned here lets a test change or delete the row later by its OID. Vehicle,
        // lesson type and class are the same for all such entries; an entry from 10:00 with 90
        // minutes lies in the plan from minute 600 to 690.
        return store<TPlanungFahrstundeItem>([&](TPlanungFahrstundeItem &f) {
            f.SetFahrschuleOID(Fahrschule);
            f.SetFahrlehrerOID(fahrlehrer);
            f.SetAusbildungOID(training);
            f.SetFahrzeugOID(Golf);
            f.SetFahrtart(u"F"_s);
            f.SetKlasse(KlasseB);
            f.SetDatum(day);
            f.SetStart(EncodeTime(hour, minute));
            f.SetDauer(dauer);
        });
    }

    TScopedReportServices FServices;
    // Declared before FReport, whose initialiser takes the pointer from here; the reverse order
    // would hand over an unset one.
    std::unique_ptr<TdmReportData> FReportData = std::make_unique<TdmReportData>();
    std::unique_ptr<TdmReport> FReport = std::make_unique<TdmReport>(FReportData.get());
};

} // namespace

TEST_F(DruckauswahlGui, DayPlanPrintsTheChosenInstructors)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    QString text;
    OpenPlan<TfrmTPlanFahrlehrer>(
        u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            // Column 0 is Müller and column 1 Schäfer; the last number is the minute of the day,
            // so 600 is 10:00 and 720 is 12:00. A failing ASSERT leaves only this lambda, and the
            // checks after OpenPlan still run.
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            ASSERT_TRUE(user.dropTraining(Ben, 1, 720));
            text = printWithout(plan, Schaefer);
            EXPECT_FALSE(plan.btnTake->isEnabled()) << "saved before the print";
            plan.btnClose->click();
        });
    EXPECT_EQ(Texts(messages), QStringList { SaveQuestion });
    // Both entries are stored, also the one of the instructor left out: the selection limits the
    // paper, not the saving.
    EXPECT_EQ(Count(u"PLANUNG"_s), 2);
    EXPECT_TRUE(text.contains(u"Beispiel"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Müller"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Özdemir"_s)) << "Schäfer's entries are left out";
    EXPECT_TRUE(text.contains(u"14.12.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Fahrschule Mitte"_s)) << "the branch of the plan";
}

TEST_F(DruckauswahlGui, WeekPlanPrintsTheCheckedInstructors)
{
    // An entry of the Sunday is read with the week and printed, though it has no column.
    store<TPlanungFahrstundeItem>([&](TPlanungFahrstundeItem &f) {
        // This is Ben's only entry in the test, so his name on the paper can come from nowhere
        // else.
        f.SetFahrschuleOID(Fahrschule);
        f.SetFahrlehrerOID(Schaefer);
        f.SetAusbildungOID(Ben);
        f.SetDatum(EncodeDate(2026, 12, 20));
        f.SetStart(EncodeTime(10, 0));
        f.SetDauer(90);
    });
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    QString text;
    OpenPlan<TfrmWPlanFahrlehrer>(
        u"btnWochenplan_Fahrlehrer"_s, [&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 3, 600)); // Thursday, the first instructor
            // The instructor left out has none of the entries checked below. Anna's column 3
            // counts from Monday the 14th and gives the 17th.
            text = printWithout(plan, Alt);
            EXPECT_FALSE(plan.btnTake->isEnabled()) << "saved before the print";
            plan.btnClose->click();
        });
    EXPECT_EQ(Texts(messages), QStringList { SaveQuestion });
    EXPECT_TRUE(text.contains(u"Beispiel"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"17.12.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"20.12.2026"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Özdemir"_s)) << text.toStdString();
}

// The day plan prints its entries as stored: while it stood open another workstation moved one
// entry, deleted another and renamed the learner and the instructor. The plan then shows them so.
TEST_F(DruckauswahlGui, TheDayPlanPrintsTheEntriesAsStored)
{
    const TDateTime montag = EncodeDate(2026, 12, 14);
    const QString anna = planned(Mueller, Anna, montag, 10, 0, 90);
    const QString ben = planned(Schaefer, Ben, montag, 8, 0, 45);
    QString text;
    OpenPlan<TfrmTPlanFahrlehrer>(
        u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            // Both entries must be in the open plan before the rows change, otherwise the later
            // checks would not show a refresh.
            ASSERT_NE(user.itemAt(0, 600), nullptr);
            ASSERT_NE(user.itemAt(1, 480), nullptr);
            // Moves the start from 10:00 to 12:30, minute 600 to 750. With 90 minutes the entry
            // ends at 14:00, and both times are expected on the paper.
            Exec(u"update PLANUNG set \"START\" = dateadd(150 minute to \"START\") where OID = :P1"_s,
                { anna });
            Exec(u"delete from PLANUNG where OID = :P1"_s, { ben });
            Exec(u"update FAHRSCHUELER set NACHNAME = 'Beispielhaft' where NACHNAME = 'Beispiel'"_s);
            Exec(u"update FAHRLEHRER set NACHNAME = 'Müller-Lang' where OID = :P1"_s, { Mueller });
            text = printWithout(plan, Alt);
            EXPECT_EQ(user.itemAt(0, 600), nullptr) << "the plan shows what was printed";
            EXPECT_NE(user.itemAt(0, 750), nullptr);
            EXPECT_EQ(user.itemAt(1, 480), nullptr);
            EXPECT_TRUE(plan.Planner->HeaderCaptions().join(u'|').contains(u"Müller-Lang"_s))
                << plan.Planner->HeaderCaptions().join(u'|').toStdString();
            plan.btnClose->click();
        });
    for (const QString &expected : { u"Beispielhaft"_s, u"Müller-Lang"_s, u"12:30"_s, u"14:00"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Ben's only entry was deleted, so his name must be gone, as must the old start time.
    EXPECT_FALSE(text.contains(u"Özdemir"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"10:00"_s)) << text.toStdString();
}

// The week plan prints an entry that another workstation stored in the shown week while the plan
// stood open, and then shows it.
TEST_F(DruckauswahlGui, TheWeekPlanPrintsAnEntryStoredElsewhere)
{
    QString text;
    OpenPlan<TfrmWPlanFahrlehrer>(
        u"btnWochenplan_Fahrlehrer"_s, [&](TfrmWPlanFahrlehrer &plan, TPlanUser &user) {
            // The row is inserted for whichever instructor the week plan opened with. It must not
            // be the one left out of the print, or the entry would be missing on the paper.
            const QString shown = PickedKey(plan.lcbFahrlehrer);
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(user.itemAt(3, 600), nullptr);
            // Written by plain SQL so that the open plan learns nothing of it. Thursday the 17th
            // at 10:00 is column 3, minute 600, the slot just found empty.
            Exec(u"insert into PLANUNG (OID, FAHRSCHULE_OID, FAHRLEHRER_OID, QUELLLINK_OID, FAHRZEUG_OID, "
                 u"FAHRTART, KLASSE, DATUM, \"START\", DAUER, ITEMSTATUS, ITEMTYP) values "
                 u"('P000000000000001', :P1, :P2, :P3, :P4, 'F', 5, '2026-12-17', '2026-12-17 10:00', 90, "
                 u"'O', 'F')"_s,
                { Fahrschule, shown, Ben, Golf });
            text = printWithout(plan, Alt);
            EXPECT_NE(user.itemAt(3, 600), nullptr) << "the plan shows what was printed";
            plan.btnClose->click();
        });
    for (const QString &expected : { u"Özdemir"_s, u"17.12.2026"_s, u"10:00"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// An unsaved entry is offered for saving before the print; without the save the paper shows the
// stored entries only, and the entry stays in the plan, unsaved, to be saved later.
TEST_F(DruckauswahlGui, AnEntryNotSavedBeforeThePrintIsNotOnThePaper)
{
    planned(Schaefer, Ben, EncodeDate(2026, 12, 14), 8, 0, 45);
    // Declining the save must not cancel the print: the stored entry of Ben is still expected on
    // the paper.
    TQuestionAnswers messages([](const MessageRequest &) { return mrNo; });
    QString text;
    OpenPlan<TfrmTPlanFahrlehrer>(
        u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &user) {
            ASSERT_TRUE(user.dropTraining(Anna, 0, 600));
            text = printWithout(plan, Alt);
            EXPECT_TRUE(plan.btnTake->isEnabled()) << "the entry stays unsaved";
            EXPECT_NE(user.itemAt(0, 600), nullptr);
            // Saving here leaves nothing open when the plan closes, so the question stays at one,
            // and the table ends with two rows: the prepared one and this one.
            ClickButton(plan.btnTake);
            plan.btnClose->click();
        });
    EXPECT_EQ(Texts(messages), QStringList { SaveQuestion });
    EXPECT_TRUE(text.contains(u"Özdemir"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Beispiel"_s)) << text.toStdString();
    EXPECT_EQ(Count(u"PLANUNG"_s), 2);
}

// With the database out of reach the preview tells the failure and shows no paper; the dialog
// stays, and its next preview, the database back, prints the stored entries.
TEST_F(DruckauswahlGui, APreviewWithoutTheDatabaseShowsNoPaperAndTheNextOnePrints)
{
    planned(Schaefer, Ben, EncodeDate(2026, 12, 14), 8, 0, 45);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    OpenPlan<TfrmTPlanFahrlehrer>(u"btnTagesplan_Fahrlehrer"_s, [&](TfrmTPlanFahrlehrer &plan, TPlanUser &) {
        // The dialog is handled here directly, as two previews are needed in one opening, with all
        // instructors left checked.
        ScopedModalPresenter dialogs([&](QDialog &d) {
            auto &auswahl = dynamic_cast<TfrmCustomPlanFahrlehrerauswahl &>(d);
            ShowActive(&auswahl);
            auswahl.ActionList->UpdateActions();
            ASSERT_TRUE(auswahl.btnPreview->isEnabled());
            {
                TDatabaseOutOfReach server(DatabaseName());
                server.Cut();
                ClickButton(auswahl.btnPreview);
                EXPECT_TRUE(FServices->Shown.isEmpty());
                // Guards the call of last() below, which needs a non-empty list.
                ASSERT_FALSE(Texts(messages).isEmpty());
                EXPECT_EQ(Texts(messages).last(), u"Die Verbindung zur Datenbank ist fehlgeschlagen."_s);
                EXPECT_TRUE(auswahl.isVisible());
                // The connection has to be back before the second preview, which runs in the same
                // dialog.
                server.Restore();
            }
            ClickButton(auswahl.btnPreview);
            ClickButton(auswahl.btnCancel);
        });
        plan.btnDruckauswahl->click();
        EXPECT_EQ(dialogs.Count(), 1);
        plan.btnClose->click();
    });
    // Exactly one report: the failed preview contributed none and the repeated one did.
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Özdemir"_s)) << text.toStdString();
}
