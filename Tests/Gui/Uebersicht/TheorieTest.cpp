/*
 * Tests the page that lists a training's theory lessons, together with its edit dialog and its
 * printout. The fixture stores one branch, one training for class B, three instructors and three
 * topics, and each test opens the page on that training. Dialogs are driven by a presenter
 * callback that runs while the action executes, and message boxes are answered by a recorder whose
 * texts are checked afterwards. Direct SQL plays the other workstation: it changes rows behind the
 * page's back, so that what the page holds in memory is out of date. Results are checked in the
 * list, in the database and in the text of the PDF.
 */
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "UebersichtTestSupport.h"

#include "Core/u_Options.h"
#include "DataModules/dm_Report.h"
#include "DataModules/dm_ReportData.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/fm_UebersichtTheorie.h"
#include "Gui/Uebersicht/frm_UebersichtTheorieunterricht.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_TheoriethemaBOM.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// The instructors and topics are chosen so that each one passes or fails a filter for exactly one
// reason. Adding another to SetUp changes the exact lists that
// AddsALessonWithTheTopicDrivenInstructorFilter compares.
class Theorie : public UebersichtFixture
{
protected:
    // The order matters: the branch is stored first because both the options and the training need
    // its OID. The training has class B only. Of the instructors, Lenz is active with B, Ruhestand
    // has B but is inactive, and Brummi is active but has CE only.
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        schuleOID = Fahrschule(u"Fahrschule Lenz"_s);
        GetOptions().SetFahrschuleOID(schuleOID);
        ausbildungOID = Ausbildung(
            Schueler(u"Liam"_s, u"O'Brien"_s), Art(u"Ersterwerb"_s), true, KlasseBit(fskB), schuleOID);
        Lehrer(u"Lenz"_s, true, KlasseBit(fskB));
        Lehrer(u"Ruhestand"_s, false, KlasseBit(fskB));
        Lehrer(u"Brummi"_s, true, KlasseBit(fskCE));
        Thema(u"Grundstoff 1"_s, 0);
        Thema(u"Klassenspezifisch B"_s, KlasseBit(fskB));
        Thema(u"Klassenspezifisch CE"_s, KlasseBit(fskCE));
    }
    // Every instructor gets the first name Eva, so the captions read "Lenz, Eva" and differ by the
    // last name alone. klassen is a bit mask, as KlasseBit gives it.
    void Lehrer(const QString &nachname, bool aktiv, int klassen)
    {
        TFahrlehrer l;
        l.SetVorname(u"Eva"_s);
        l.SetNachname(nachname);
        l.SetAktiv(aktiv);
        l.SetKlassen(klassen);
        l.Save();
    }
    // A mask of 0 binds the topic to no class, which makes it one for all classes. That is why
    // "Grundstoff 1" is offered for a class B training and "Klassenspezifisch CE" is not.
    void Thema(const QString &thema, int klassen)
    {
        TTheoriethema t;
        t.SetThema(thema);
        t.SetKlassen(klassen);
        t.Save();
    }
    TfmUebersichtTheorie *Open() { return OpenPage<TfmUebersichtTheorie>(ausbildungOID, u"Theorie"_s); }

    // Leaves out blank rows, so an empty choice in the box does not have to appear in the expected
    // lists. The order of the box is kept, so comparisons also check the sorting.
    static QStringList Entries(TcxLookupComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->Combo()->count(); ++i)
            if (!box->Combo()->itemText(i).isEmpty())
                texts << box->Combo()->itemText(i);
        return texts;
    }
    /// A 90-minute lesson on 29 February 2024 at the own branch, stored through the page's
    /// training and shown on the page.
    TTheorieunterricht *storedLesson(TfmUebersichtTheorie *page) const
    {
        // Topic and instructor stay unset. A test that needs them sets them through the dialog or
        // by SQL.
        auto *lesson = new TTheorieunterricht;
        lesson->SetAusbildungOID(ausbildungOID);
        lesson->SetFahrschuleOID(schuleOID);
        lesson->SetDatum(EncodeDate(2024, 2, 29));
        lesson->SetDauer(90);
        page->Ausbildung()->Theorieunterricht().Add(lesson);
        lesson->Save();
        page->RefreshModule(page->Ausbildung());
        return lesson;
    }
    /// Opens the page on the stored lesson, lets the other workstation act, and prints the page
    /// with the standard reports; the text of the paper (empty, the test failed, without one) and
    /// the rows the page shows then.
    QString printedAfter(const std::function<void()> &elsewhere, int &rows)
    {
        // Locals are destroyed in reverse order, so reportData outlives the report that holds a
        // pointer to it, and the services outlive both.
        TScopedReportServices services;
        TdmReportData reportData;
        TdmReport report(&reportData);
        report.SetPictureFolders({});
        InstallStandardBerichte();
        TfmUebersichtTheorie *page = Open();
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // QString, so the failure is recorded by hand. rows keeps the caller's value on this path.
        if (!page) {
            ADD_FAILURE() << "the page does not open";
            return {};
        }
        storedLesson(page);
        // Runs after the page has loaded the lesson and before the print action. Run earlier, the
        // page would load the changed rows when it opens and the test would prove nothing about
        // printing.
        elsewhere();
        page->ListFrame->UpdateActions();
        page->ListFrame->actPrintPreview->Execute();
        // Taken before the paper is checked, so the caller gets the row count even when nothing
        // was printed.
        rows = page->ListFrame->vlvList->RowCount();
        if (services->Shown.size() != 1) {
            ADD_FAILURE() << "no paper: " << services->Errors.join(u'\n').toStdString();
            return {};
        }
        return PdfText(PdfOf(services->Shown.last().Report));
    }
    QString schuleOID, ausbildungOID;
};

// A new lesson is today's, 90 minutes at the own branch. A topic for all classes offers every
// instructor, a class-bound topic only the active ones of the training's classes, and an
// instructor that no longer fits is cleared.
TEST_F(Theorie, AddsALessonWithTheTopicDrivenInstructorFilter)
{
    TfmUebersichtTheorie *page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtTheorieunterricht &>(d);
        EXPECT_EQ(dlg.windowTitle(), u"Theorieunterricht"_s);
        EXPECT_EQ(dlg.edtDatum->EditValue().toDouble(), Today());
        EXPECT_EQ(dlg.speDauer->Value(), 90);
        EXPECT_TRUE(dlg.lcbFahrschule->Text().startsWith(u"Fahrschule Lenz"_s));
        // The topic for CE is missing because the training has class B only.
        EXPECT_EQ(Entries(dlg.lcbThema), (QStringList { u"Grundstoff 1"_s, u"Klassenspezifisch B"_s }));
        // Without a topic the instructors are already filtered: Ruhestand drops out as inactive,
        // Brummi for lacking class B.
        EXPECT_EQ(Entries(dlg.lcbFahrlehrer), QStringList { u"Lenz, Eva"_s });

        Pick(dlg.lcbThema, u"Grundstoff"_s);
        EXPECT_FALSE(dlg.FahrlehrerFiltered());
        // All three appear, in alphabetical order and not in the order SetUp stored them.
        EXPECT_EQ(Entries(dlg.lcbFahrlehrer),
            (QStringList { u"Brummi, Eva"_s, u"Lenz, Eva"_s, u"Ruhestand, Eva"_s }));
        // Ruhestand can be picked only while the topic for all classes is set. Going back to a
        // class B topic must then drop both the entry and the choice.
        Pick(dlg.lcbFahrlehrer, u"Ruhestand"_s);
        Pick(dlg.lcbThema, u"Klassenspezifisch B"_s);
        EXPECT_TRUE(dlg.FahrlehrerFiltered());
        EXPECT_EQ(Entries(dlg.lcbFahrlehrer), QStringList { u"Lenz, Eva"_s });
        EXPECT_EQ(dlg.lcbFahrlehrer->Text(), QString()); // the inactive instructor left
        // The first OK meets the empty instructor box, so the dialog reports it and stays open.
        // The second OK, after the instructor and 45 minutes are set, closes it.
        dlg.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        Pick(dlg.lcbFahrlehrer, u"Lenz"_s);
        SpinTo(dlg.speDauer, 60);
        EXPECT_FALSE(dlg.speDauer->SpinBox()->styleSheet().isEmpty()); // not whole units
        SpinTo(dlg.speDauer, 45);
        EXPECT_TRUE(dlg.speDauer->SpinBox()->styleSheet().isEmpty());
        dlg.btnOk->click();
    });
    // Execute returns only after the dialog is done, so the checks below see the finished lesson
    // and all recorded messages.
    ASSERT_TRUE(page->ListFrame->actAddListItem->Execute());
    ASSERT_EQ(messages.Requests().size(), 1); // only the instructor was missing
    const QString text = messages.Requests().first().Text;
    EXPECT_TRUE(text.contains(u"Das Eingabefeld \"Fahrlehrer\" darf nicht leer sein."_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"\"Thema\""_s)) << text.toStdString();
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 1"_s);
    // Read by SQL and not from the page's objects, so it shows that 45 reached the table in place
    // of the default 90.
    EXPECT_EQ(
        Scalar(u"select DAUER from THEORIEUNTERRICHT where AUSBILDUNG_OID = :P1"_s, ausbildungOID), u"45"_s);
    EXPECT_EQ(
        Scalar(u"select FAHRSCHULE_OID from THEORIEUNTERRICHT where AUSBILDUNG_OID = :P1"_s, ausbildungOID),
        schuleOID);
    const TtiVTListView *list = page->ListFrame->vlvList;
    ASSERT_EQ(list->RowCount(), 1);
    // In this list column 1 is the topic, 2 the duration and 3 the instructor.
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 1), u"Klassenspezifisch B"_s);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 3), u"Lenz, Eva"_s);
}

// Editing changes the stored lesson; deleting asks and removes it. An inactive training's
// lessons are only shown.
TEST_F(Theorie, EditsAndDeletesALesson)
{
    TfmUebersichtTheorie *page = Open();
    ASSERT_TRUE(page);
    TTheorieunterricht *lesson = storedLesson(page);
    page->ListFrame->vlvList->SelectByOID(lesson->OIDAsString(), true);

    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtTheorieunterricht &>(d);
        // The topic has to come first: Brummi has class CE only and is offered just because
        // "Grundstoff 1" is for all classes.
        Pick(dlg.lcbThema, u"Grundstoff"_s);
        Pick(dlg.lcbFahrlehrer, u"Brummi"_s);
        dlg.btnOk->click();
    });
    page->ListFrame->UpdateActions();
    ASSERT_TRUE(page->ListFrame->actEditListItem->Execute());
    // Nothing was asked or refused during the edit. The single text expected after the delete is
    // therefore the delete question alone.
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(page->ListFrame->vlvList->Model()->CellText(lesson, 3), u"Brummi, Eva"_s);
    // The edit worked on the same object the list holds, and saving left no unsaved change in it.
    EXPECT_EQ(lesson->ObjectState(), posClean);
    EXPECT_EQ(Scalar(u"select count(*) from THEORIEUNTERRICHT where THEORIETHEMA_OID is not null "
                     u"and FAHRLEHRER_OID = :P1"_s,
                  lesson->FahrlehrerOID()),
        u"1"_s);

    page->ListFrame->UpdateActions();
    page->ListFrame->actDeleteListItem->Execute();
    EXPECT_EQ(Texts(messages), QStringList { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s });
    // From here on the test looks at counts only and no longer uses the lesson pointer, whose row
    // is deleted.
    EXPECT_EQ(Count(u"THEORIEUNTERRICHT"_s), 0);
    EXPECT_EQ(page->ListFrame->vlvList->RowCount(), 0);
}

// "Bearbeiten" opens on the lesson as it is stored: another workstation shortened it to 45
// minutes; a lesson deleted there is said to be gone and leaves the page.
TEST_F(Theorie, EditOpensOnTheStoredLesson)
{
    TfmUebersichtTheorie *page = Open();
    ASSERT_TRUE(page);
    TTheorieunterricht *lesson = storedLesson(page);
    const QString oid = lesson->OIDAsString();
    TtiVTListView *list = page->ListFrame->vlvList;
    list->SelectByOID(oid, true);
    // The page's own object still says 90, so a dialog that shows 45 must have read the row again.
    Exec(u"update THEORIEUNTERRICHT set DAUER = 45 where OID = :P1"_s, { oid });

    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Counts the dialogs. It has to be 1 after the first edit and still 1 after the second, where
    // the lesson is gone and only a message may appear.
    int opened = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtTheorieunterricht &>(d);
        ++opened;
        EXPECT_EQ(dlg.speDauer->Value(), 45.0);
        // The dialog is cancelled, so the 45 in the list below comes from the reload before the
        // dialog and not from saving it.
        dlg.btnCancel->click();
    });
    page->ListFrame->UpdateActions();
    page->ListFrame->actEditListItem->Execute();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 2), u"45"_s);
    EXPECT_EQ(Texts(messages), QStringList());

    Exec(u"delete from THEORIEUNTERRICHT"_s);
    list->SelectByOID(oid, true);
    page->ListFrame->UpdateActions();
    page->ListFrame->actEditListItem->Execute();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Texts(messages).size(), 1);
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
}

// A lesson that another workstation deleted is said to be gone before the question of a delete,
// and leaves the page.
TEST_F(Theorie, ALessonDeletedElsewhereIsSaidToBeGoneBeforeADelete)
{
    TfmUebersichtTheorie *page = Open();
    ASSERT_TRUE(page);
    TTheorieunterricht *lesson = storedLesson(page);
    page->ListFrame->vlvList->SelectByOID(lesson->OIDAsString(), true);
    Exec(u"delete from THEORIEUNTERRICHT"_s);
    // Answering yes would confirm a delete question if one came. The check for exactly one text
    // shows that only the notice appeared.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    page->ListFrame->UpdateActions();
    page->ListFrame->actDeleteListItem->Execute();
    EXPECT_EQ(Texts(messages),
        QStringList { u"Der Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht."_s });
    EXPECT_EQ(page->ListFrame->vlvList->RowCount(), 0);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
}

// The page prints the lessons as they are stored: another workstation shortened the shown lesson
// to 45 minutes and stored a second one.
TEST_F(Theorie, PrintsTheLessonsAsStored)
{
    int rows = 0;
    const QString text = printedAfter(
        [&] {
            // Has no condition and so must run before the insert. In the other order the new
            // lesson would also get 45 minutes and the 120 would be missing on paper.
            Exec(u"update THEORIEUNTERRICHT set DAUER = 45"_s);
            Exec(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, FAHRSCHULE_OID, DATUM, DAUER) "
                 u"values ('T000000000000001', :P1, :P2, '2024-03-07', 120)"_s,
                { ausbildungOID, schuleOID });
        },
        rows);
    for (const QString &expected : { u"29.02.2024"_s, u"45"_s, u"07.03.2024"_s, u"120"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Searches the whole paper, so no date, duration or sum in this test may contain the digits
    // 90. The durations here are 45 and 120, which add up to 165.
    EXPECT_FALSE(text.contains(u"90"_s)) << text.toStdString();
    EXPECT_EQ(rows, 2);
}

// The page prints the names as stored: another workstation gives the shown lesson an instructor
// and renames that instructor.
TEST_F(Theorie, PrintsTheInstructorsNameAsStored)
{
    int rows = 0;
    const QString text = printedAfter(
        [&] {
            // The OID is looked up before the rename, because afterwards no instructor is called
            // Lenz.
            const QString lenz = Scalar(u"select OID from FAHRLEHRER where NACHNAME = 'Lenz'"_s);
            Exec(u"update THEORIEUNTERRICHT set FAHRLEHRER_OID = :P1"_s, { lenz });
            Exec(u"update FAHRLEHRER set NACHNAME = 'Lang' where OID = :P1"_s, { lenz });
        },
        rows);
    EXPECT_TRUE(text.contains(u"Lang, Eva"_s)) << text.toStdString();
    // Covers the whole paper and not just the instructor column. The branch is called "Fahrschule
    // Lenz", so a report that prints the branch name would fail here as well.
    EXPECT_FALSE(text.contains(u"Lenz"_s)) << text.toStdString();
}

// A lesson on a curriculum topic that the curriculum options leave out (here: none taken) keeps
// showing its stored topic in the list, in its dialog, which stores it unchanged, and on paper.
TEST_F(Theorie, ALessonOnACurriculumTopicLeftOutShowsItsTopic)
{
    // Guards the next line, since first() must not be called on an empty list.
    ASSERT_FALSE(RahmenplanThemen().isEmpty());
    const TRahmenplanThema &thema = RahmenplanThemen().first();
    InstallStandardBerichte();
    TScopedReportServices services;
    TdmReportData reportData;
    TdmReport report(&reportData);
    report.SetPictureFolders({});
    TfmUebersichtTheorie *page = Open();
    ASSERT_TRUE(page);
    // Built here and not by storedLesson, because the topic has to be set before the lesson is
    // saved and shown.
    auto *lesson = new TTheorieunterricht;
    lesson->SetAusbildungOID(ausbildungOID);
    lesson->SetFahrschuleOID(schuleOID);
    lesson->SetTheoriethemaOID(thema.OID);
    lesson->SetDatum(EncodeDate(2024, 2, 29));
    lesson->SetDauer(90);
    page->Ausbildung()->Theorieunterricht().Add(lesson);
    lesson->Save();
    page->RefreshModule(page->Ausbildung());
    EXPECT_TRUE(page->ListFrame->vlvList->Model()->CellText(lesson, 1).contains(thema.Thema));

    page->ListFrame->vlvList->SelectByOID(lesson->OIDAsString(), true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtTheorieunterricht &>(d);
        EXPECT_TRUE(dlg.lcbThema->Text().contains(thema.Thema)) << dlg.lcbThema->Text().toStdString();
        // The dialog does not accept an empty instructor, so one is picked. The topic box is left
        // alone, which makes the query below show that saving keeps the stored topic.
        Pick(dlg.lcbFahrlehrer, u"Lenz"_s);
        dlg.btnOk->click();
    });
    page->ListFrame->UpdateActions();
    ASSERT_TRUE(page->ListFrame->actEditListItem->Execute());
    EXPECT_EQ(Scalar(u"select THEORIETHEMA_OID from THEORIEUNTERRICHT"_s), thema.OID);

    page->PrintPreview();
    ASSERT_EQ(services->Shown.size(), 1);
    const QString text = PdfText(PdfOf(services->Shown.last().Report));
    EXPECT_TRUE(text.contains(thema.Thema)) << text.toStdString();
    // Checked last, so it covers both the edit and the print: neither may raise a message about
    // the topic that is left out.
    EXPECT_EQ(Texts(messages), QStringList());
}

} // namespace
