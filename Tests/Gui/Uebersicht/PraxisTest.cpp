/*
 * Drives the driving-lesson page of a training through its dialogs and checks the outcome in the
 * widgets and in the database. The fixtures store a training with known prices, a vehicle and an
 * instructor, and the derived one adds a lesson with its cost item. A test opens the page,
 * installs a presenter lambda and then executes a page action; the lambda operates the modal
 * dialog while that action is still running, so it has to be in place first. Message boxes go to a
 * separate handler that records their texts and supplies the answers. What was stored is read back
 * with plain SQL, independent of the objects the page holds.
 */
#include "QuestionDefaults.h"
#include "UebersichtTestSupport.h"

#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/fm_UebersichtPraxis.h"
#include "Gui/Uebersicht/frm_SplitPraxisfahrstunde.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Gui/Uebersicht/frm_UebersichtFahrstunde.h"
#include "Gui/frm_Main.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Base data for a training without lessons. The tests compare exact amounts, so changing a price
// here changes the expected cost items further down.
class Praxis : public UebersichtFixture
{
protected:
    // The base fixture has to be set up first, since the builders below store their records
    // through it. Vehicle and instructor are stored before a page opens, so the lesson dialog can
    // offer them for choice.
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        auto *liste = new TPreisliste;
        // A reference into the price list itself: the prices set through it are already in the
        // list when the training is built from it. The lookup result is dereferenced unchecked, so
        // a new list must come with an entry for class B.
        TFahrstundePreis &b = *liste->PreisDaten().FahrstundePreise().FindByKlasse(fskB);
        // The price applies to 45 minutes: a lesson of 90 minutes costs 2 x 55 = 110, one of 45
        // minutes costs 55.
        b.SetUebungsfahrt(Euro(55));
        b.SetUebungsfahrtMwStSatz(19);
        // Differs from the practice price on purpose of the split test: 45 minutes of kind "U"
        // cost 60, so the amount alone tells which kind a cost item was priced for.
        b.SetUeberlandfahrt(Euro(60));
        b.SetUeberlandfahrtMwStSatz(19);
        ausbildungOID = BAusbildung(u"Liam"_s, u"O'Brien"_s, Preisliste(liste));

        fahrzeugOID = BFahrzeug(u"K-LZ 100"_s);
        fahrlehrerOID = BFahrlehrer();
    }

    // Opens the page for the stored training and picks up the main window. The result can be null,
    // which is why the tests assert it before using it.
    TfmUebersichtPraxis *Open()
    {
        TfmUebersichtPraxis *page = OpenPage<TfmUebersichtPraxis>(ausbildungOID, u"Praxis"_s);
        form = MainWindow.get();
        return page;
    }

    // Runs a query whose :P1 is the OID of the fixture's training and returns the single value as
    // text, so counts are compared with strings such as "1".
    QString Scalar1(const QString &sql) { return Scalar(sql, ausbildungOID); }

    QString ausbildungOID, fahrzeugOID, fahrlehrerOID;
    // Borrowed from MainWindow, not owned here, and null until Open() has run.
    TfrmMain *form = nullptr;
};

// A new lesson starts as 90 minutes of kind "F"; saved with the cost item priced for it.
TEST_F(Praxis, AddsALessonWithItsCostItem)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
    QCoreApplication::processEvents(); // the idle-time update: the status bar names the chosen training
    EXPECT_EQ(form->StatusPanels[2]->text(), u"Ausbildung: "_s + page->Ausbildung()->Caption());
    EXPECT_TRUE(form->StatusPanels[2]->text().contains(u"O'Brien"_s));
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // The cast is unchecked: the lambda relies on the add action opening exactly this kind of
    // dialog. The defaults are checked before anything is typed, because typing would hide them.
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtFahrstunde &>(d);
        EXPECT_EQ(dlg.speDauer->Value(), 90);
        EXPECT_EQ(dlg.lcbFahrtart->EditValue().toString(), u"F"_s);
        EXPECT_EQ(dlg.cbKlasse->Text(), u"B"_s); // the only class of the training
        TypeInto(dlg.dedDatum, u"15.03.2024"_s);
        // Leaving the editor completes the date entry the way a user does by moving on to the next
        // field.
        LeaveEditor(dlg.dedDatum);
        dlg.edtStart->SetEditValue(EncodeTime(14, 0, 0, 0));
        Pick(dlg.lcbFahrzeug, u"Golf"_s);
        Pick(dlg.lcbFahrlehrer, u"Lenz"_s);
        dlg.btnOk->click();
    });
    ASSERT_TRUE(page->ListFrame->actAddListItem->Execute());
    // With all fields filled the save raises no question and no warning.
    EXPECT_EQ(Texts(messages), QStringList());
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 1"_s);
    EXPECT_EQ(Scalar1(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s), u"1"_s);
    // Duration and kind are joined into one value, so a single comparison covers both columns: 90
    // and "F" give "90F".
    EXPECT_EQ(
        Scalar1(u"select DAUER || FAHRTART from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :P1"_s), u"90F"_s);
    EXPECT_EQ(Scalar1(u"select BETRAG from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s).toDouble(), 110);
    const TtiVTListView *list = page->ListFrame->vlvList;
    ASSERT_EQ(list->RowCount(), 1);
    // Column 4 shows the length in units of 45 minutes: 90 / 45 = 2. Column 3 is the start time.
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 4), u"2"_s);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 3), u"14:00"_s);
}

// A lesson with empty fields is refused with one line per field and nothing is stored.
TEST_F(Praxis, RefusesALessonWithoutVehicleAndInstructor)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Date and start are filled in and only vehicle and instructor stay empty, so the refusal can
    // be traced to these two fields.
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtFahrstunde &>(d);
        TypeInto(dlg.dedDatum, u"15.03.2024"_s);
        LeaveEditor(dlg.dedDatum);
        dlg.edtStart->SetEditValue(EncodeTime(9, 0, 0, 0));
        dlg.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        // The refused OK left the dialog open; cancelling closes it so that the action can return.
        dlg.btnCancel->click();
    });
    page->ListFrame->actAddListItem->Execute();
    // Both missing fields are reported in one message, not in one box after the other.
    ASSERT_EQ(messages.Requests().size(), 1);
    const QString text = messages.Requests().first().Text;
    EXPECT_TRUE(text.contains(u"Das Eingabefeld \"Fahrzeug\" darf nicht leer sein."_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Das Eingabefeld \"Fahrlehrer\" darf nicht leer sein."_s))
        << text.toStdString();
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 0);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
}

// Adds one stored lesson, 14:00 to 15:30 of kind "F", with its cost item of 110. Tests that
// change, split or delete a lesson start from here.
class PraxisStored : public Praxis
{
protected:
    void SetUp() override
    {
        Praxis::SetUp();
        TAusbildung *a = GelesenAusbildung(ausbildungOID);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with an empty lessonOID.
        ASSERT_TRUE(a);
        lessonOID = BFahrstundeMitPosten(*a, fahrlehrerOID, fahrzeugOID);
    }
    QString lessonOID;
};

// 90 minutes split into 45 "F" + 45 "U": the lesson shrinks, a second one follows at 14:45,
// each with the cost item of its own kind and length.
TEST_F(PraxisStored, SplitsALessonIntoTwoWithTheirCostItems)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    // The split works on the selected lesson, so the selection comes before the check that the
    // action is offered.
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    ASSERT_TRUE(page->actSplitFahrstunde->isVisible());
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmSplitPraxisfahrstunde &>(d);
        EXPECT_EQ(dlg.edtZeitraum->Text(), u"14:00 - 15:30  (90 Min.)"_s);
        EXPECT_EQ(dlg.edtAusbildung->Text().contains(u"O'Brien"_s), true);
        // A single row is the unsplit lesson, so there is nothing to take over yet.
        EXPECT_FALSE(dlg.btnTakeAll->isEnabled());
        dlg.btnAddNextRow->click();
        TSplitManager &m = dlg.SplitManager();
        ASSERT_EQ(m.Count(), 2);
        // A new row starts at 0 minutes and the first keeps its 90; the time moves only when a
        // duration is changed.
        EXPECT_EQ(m.Rows(1).Dauer, 0);
        // The following row takes up the difference: 90 - 45 = 45 minutes. Its start moves along,
        // 14:00 plus 45 minutes being 14:45.
        SpinTo(m.Rows(0).speDauer, 45);
        EXPECT_EQ(m.Rows(1).Dauer, 45);
        EXPECT_EQ(FormatDateTime(u"hh:nn"_s, m.Rows(1).Start), u"14:45"_s);
        // The new row has no kind of its own yet, while the first keeps the "F" of the lesson. The
        // choice must reach the row's value as the code "U", not as the displayed name.
        Pick(m.Rows(1).lcbFahrtart, u"Überland"_s);
        EXPECT_EQ(m.Rows(1).Fahrtart, u"U"_s);
        dlg.btnTakeAll->click();
    });
    ASSERT_TRUE(page->actSplitFahrstunde->Execute());
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 2"_s);
    // The inner select sorts by kind, which puts "F" before "U" and makes the joined text
    // predictable.
    EXPECT_EQ(
        Scalar1(u"select list(DAUER || FAHRTART, ',') from (select DAUER, FAHRTART from PRAXISFAHRSTUNDE "
                u"where AUSBILDUNG_OID = :P1 order by FAHRTART)"_s),
        u"45F,45U"_s);
    // One cost item per part: 45 minutes of "F" at 55 and 45 minutes of "U" at 60. The old amount
    // of 110 must be gone, otherwise it would appear as a third value.
    EXPECT_EQ(Scalar1(u"select list(BETRAG, ',') from (select BETRAG from KOSTENPOSTEN "
                      u"where AUSBILDUNG_OID = :P1 order by BETRAG)"_s),
        u"55.0000,60.0000"_s);
}

// "Weniger" gives the one row left the whole lesson again; one row cannot be taken.
TEST_F(PraxisStored, FewerRowsGiveTheRestBack)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmSplitPraxisfahrstunde &>(d);
        TSplitManager &m = dlg.SplitManager();
        dlg.btnAddNextRow->click();
        dlg.btnAddNextRow->click();
        // The rows go from 90/0/0 to 30/60/0 here, and the next line turns them into 30/30/30.
        SpinTo(m.Rows(0).speDauer, 30);
        SpinTo(m.Rows(1).speDauer, 30);
        EXPECT_EQ(m.Rows(2).Dauer, 30);
        SpinTo(m.Rows(0).speDauer, 20); // only the next row takes it up
        EXPECT_EQ(m.Rows(1).Dauer, 40);
        EXPECT_EQ(m.Rows(2).Dauer, 30);
        // Rows one and two hold 20 + 40 = 60 minutes together, which is the limit named in the
        // message. The third row's 30 minutes are not drawn on, although the whole lesson has 90.
        SpinTo(m.Rows(0).speDauer, 70); // would leave the second row at -10: refused
        EXPECT_EQ(Texts(messages),
            QStringList { u"Teil 1: 70 Min. sind zu lang. Die Fahrstunde dauert 90 Min., "
                          u"dieser Teil darf höchstens 60 Min. dauern."_s });
        // After the refusal both the spin box and the row value are back at 20, so display and
        // data agree. The style sheet that is no longer empty marks the field.
        EXPECT_EQ(m.Rows(0).speDauer->Value(), 20);
        EXPECT_EQ(m.Rows(0).Dauer, 20);
        EXPECT_EQ(m.Rows(1).Dauer, 40);
        EXPECT_FALSE(m.Rows(0).speDauer->SpinBox()->styleSheet().isEmpty());
        // The minutes of a removed row return to the rows before it, so after two removals the
        // first row holds 20 + 40 + 30 = 90 again.
        dlg.btnDeleteLastRow->click();
        dlg.btnDeleteLastRow->click();
        EXPECT_EQ(m.Count(), 1);
        EXPECT_EQ(m.Rows(0).Dauer, 90);
        EXPECT_FALSE(dlg.btnTakeAll->isEnabled());
        EXPECT_FALSE(dlg.btnDeleteLastRow->isEnabled());
        dlg.btnCancel->click();
    });
    page->actSplitFahrstunde->Execute();
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 1);
}

// "Mehr", then "Übernehmen" would store a lesson of 0 minutes without a kind of drive: each
// incomplete part is named, the dialog stays open, and the split is stored once complete.
TEST_F(PraxisStored, APartWithoutDurationOrKindIsRefused)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmSplitPraxisfahrstunde &>(d);
        TSplitManager &m = dlg.SplitManager();
        // Leaves the rows at 90 and 0 minutes, the second without a kind. The first part is
        // complete, so the message must not mention "Teil 1".
        ClickButton(dlg.btnAddNextRow);
        ClickButton(dlg.btnTakeAll);
        ASSERT_EQ(messages.Requests().size(), 1);
        const QString text = messages.Requests().last().Text;
        EXPECT_TRUE(text.contains(u"Teil 2: Das Eingabefeld \"Dauer\" darf nicht leer sein."_s))
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"Teil 2: Das Eingabefeld \"Fahrtart\" darf nicht leer sein."_s))
            << text.toStdString();
        EXPECT_FALSE(text.contains(u"Teil 1"_s)) << text.toStdString();
        EXPECT_TRUE(dlg.isVisible());
        // This gives the second row 45 minutes as well, so the next refusal may complain about the
        // kind only.
        SpinTo(m.Rows(0).speDauer, 45);
        ClickButton(dlg.btnTakeAll);
        ASSERT_EQ(messages.Requests().size(), 2);
        EXPECT_FALSE(messages.Requests().last().Text.contains(u"\"Dauer\""_s));
        EXPECT_TRUE(dlg.isVisible()) << "the kind is still missing";
        Pick(m.Rows(1).lcbFahrtart, u"Überland"_s);
        ClickButton(dlg.btnTakeAll);
        // Still two messages: the completed split was accepted without a further one.
        EXPECT_EQ(messages.Requests().size(), 2);
    });
    ASSERT_TRUE(page->actSplitFahrstunde->Execute());
    EXPECT_EQ(
        Scalar1(u"select list(DAUER || FAHRTART, ',') from (select DAUER, FAHRTART from PRAXISFAHRSTUNDE "
                u"where AUSBILDUNG_OID = :P1 order by FAHRTART)"_s),
        u"45F,45U"_s);
}

// Deleting asks, then removes the lesson and its cost item; a lesson on a booked invoice
// is only shown and cannot be deleted.
TEST_F(PraxisStored, DeletesALessonWithItsCostItemUnlessItsInvoiceIsBooked)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    // The page's own training object is used, so the invoice added below is known to the page
    // without reading it again.
    TAusbildung *a = page->Ausbildung();
    ASSERT_TRUE(a);
    // booked invoice: view only (booked with its items: from then on the database keeps them)
    auto *rechnung = new TRechnung;
    rechnung->SetAusbildungOID(ausbildungOID);
    rechnung->Save();
    a->Rechnungen().Add(rechnung);
    // The cost item is found through its source link, which holds the OID of the lesson.
    TKostenposten *posten = a->FindKostenpostenByQuellLink(lessonOID);
    ASSERT_TRUE(posten);
    posten->SetRechnungOID(rechnung->OIDAsString());
    posten->Save();
    rechnung->SetBuchdatum(EncodeDate(2024, 3, 20));
    rechnung->Save();
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    EXPECT_FALSE(page->EntryEditable());
    EXPECT_FALSE(page->ListFrame->actDeleteListItem->isVisible());
    EXPECT_TRUE(page->ListFrame->actViewListItem->isVisible());
    EXPECT_FALSE(page->actSplitFahrstunde->isVisible());
    // Calls the deletion directly, past the hidden action: the page must refuse by itself and not
    // rely on the action being invisible.
    page->DeleteItem(qobject_cast<TPraxisfahrstunde *>(page->ListFrame->vlvList->FocusedObject()));
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 1);

    // free again: asked and deleted together
    rechnung->SetBuchdatum(0);
    rechnung->Save();
    posten->SetRechnungOID({});
    posten->Save();
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    ASSERT_TRUE(page->ListFrame->actDeleteListItem->isVisible());
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    // No event loop runs between selecting and executing, so the idle-time update of the actions
    // is triggered by hand.
    page->ListFrame->UpdateActions();
    page->ListFrame->actDeleteListItem->Execute();
    EXPECT_EQ(Texts(messages), QStringList { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s });
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 0);
    EXPECT_EQ(Scalar1(u"select count(*) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s), u"0"_s);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
}

} // namespace

namespace {

// Lessons of one day follow their start times, whichever way the day column is sorted.
TEST_F(PraxisStored, LessonsOfOneDayFollowTheirStart)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    TAusbildung *a = page->Ausbildung();
    // The hours lie on either side of the stored lesson at 14:00. The order of creation is 14, 9,
    // 17, so a list that merely kept it would fail the check.
    for (const int stunde : { 9, 17 }) {
        auto *f = new TPraxisfahrstunde;
        f->SetAusbildungOID(ausbildungOID);
        f->SetFahrtart(u"F"_s);
        f->SetKlasse(fskB);
        f->SetDauer(45);
        f->SetDatum(EncodeDate(2024, 3, 15));
        f->SetStart(EncodeTime(stunde, 0, 0, 0));
        a->Praxisfahrstunden().Add(f);
        a->SaveNewFahrstundeWithPosten(f);
    }
    // The lessons were added to the training behind the page's back; the list shows them only
    // after this refresh.
    page->RefreshModule(a);
    TtiVTListView *list = page->ListFrame->vlvList;
    for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
        SCOPED_TRACE(order == Qt::AscendingOrder ? "ascending" : "descending");
        // Column 1 is the day. All three lessons share it, so turning the sort direction around
        // must leave the start times ascending.
        list->Model()->sort(1, order);
        QStringList starts;
        for (int row = 0; row < list->RowCount(); ++row)
            starts << list->Model()->CellText(list->ObjectAt(row), 3);
        EXPECT_EQ(starts, (QStringList { u"09:00"_s, u"14:00"_s, u"17:00"_s }));
    }
}

// An edit whose cost item cannot be written stores nothing: the dialog shows the error and
// keeps the typed input; the lesson keeps its stored values.
TEST_F(PraxisStored, AFailedEditKeepsTheDialogOpenAndTheLessonAsItWas)
{
    // Only the cost item is blocked, not the lesson. Going from 90 to 45 minutes changes the price
    // from 110 to 55, so the save has to update the item and fails there, after which the lesson
    // must not keep 45 either.
    Forbid(u"KOSTENPOSTEN"_s, u"update"_s);
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Counts the dialogs shown. Without it the test would pass its inner checks unnoticed if the
    // dialog never opened.
    int shown = 0;
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtFahrstunde &>(d);
        ++shown;
        SpinTo(dlg.speDauer, 45);
        dlg.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dlg.speDauer->Value(), 45);
        dlg.btnCancel->click();
    });
    page->ListFrame->UpdateActions();
    page->ListFrame->actEditListItem->Execute();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().first().Icon, mtError);
    EXPECT_EQ(Scalar(u"select DAUER from PRAXISFAHRSTUNDE where OID = :P1"_s, lessonOID), u"90"_s);
    EXPECT_EQ(Scalar1(u"select BETRAG from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s).toDouble(), 110);
    // The object in memory has to be back at its stored state too. If it kept 45 minutes or stayed
    // marked as changed, a later save could write the rejected edit.
    const auto *lesson = qobject_cast<TPraxisfahrstunde *>(page->ListFrame->vlvList->FocusedObject());
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->Dauer(), 90);
    EXPECT_EQ(lesson->ObjectState(), posClean);
}

} // namespace

namespace {

// The edit opens on the lesson as stored (another workstation changed it since the page read
// it); a lesson changed there while the dialog is open is not overwritten: the edit is refused
// with the German message and the dialog keeps the typed input.
TEST_F(PraxisStored, AnEditOfALessonChangedElsewhereIsRefused)
{
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    // Written straight to the table, so the page's object still holds 90 minutes when the edit
    // begins.
    Exec(u"update PRAXISFAHRSTUNDE set DAUER = 60 where OID = :P1"_s, { lessonOID });
    page->ListFrame->vlvList->SelectByOID(lessonOID, true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtFahrstunde &>(d);
        // 60 and not 90: the lesson is read again when the dialog opens.
        EXPECT_EQ(dlg.speDauer->Value(), 60);
        Exec(u"update PRAXISFAHRSTUNDE set DAUER = 45 where OID = :P1"_s, { lessonOID });
        // The four durations all differ, so each check shows whose value it sees: 90 from the
        // page, 60 and 45 from the other workstation, 135 typed here.
        SpinTo(dlg.speDauer, 135);
        dlg.btnOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dlg.speDauer->Value(), 135);
        dlg.btnCancel->click();
    });
    page->ListFrame->UpdateActions();
    page->ListFrame->actEditListItem->Execute();
    EXPECT_EQ(Texts(messages), QStringList { ERecordChanged::ChangedMessage() });
    EXPECT_EQ(Scalar(u"select DAUER from PRAXISFAHRSTUNDE where OID = :P1"_s, lessonOID), u"45"_s);
    // The SQL updates touched only the lesson, and the refused edit must not reprice the item: 135
    // minutes would have made it 3 x 55 = 165.
    EXPECT_EQ(Scalar1(u"select BETRAG from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s).toDouble(), 110);
}

} // namespace

namespace {

// "Ja" to a save question of the lesson dialog (a new lesson without start time; a change
// that reaches a printed invoice), and the save fails: the error shows, the dialog stays open
// with the input and nothing is stored; once the database takes it, OK stores the input.
TEST_F(PraxisStored, AFailedSaveAfterJaKeepsTheDialogWithTheInput)
{
    // One entry per way into the dialog. The duration is typed in and also used to find the row
    // afterwards, so it must differ from the 90 minutes of the stored lesson and from the other
    // entry. The questions are listed in the order in which they appear.
    const struct
    {
        const char *name;
        bool add, printed;
        QStringList questions; // their beginnings
        int dauer;
    } cases[] = {
        { "a new lesson without start time", true, false,
            { u"Der Startzeit wurde noch kein gültiger Wert zugewiesen."_s }, 60 },
        { "a change on a printed invoice", false, true,
            { u"Der Eintrag gehört zu einer Rechnung, die schon gedruckt wurde."_s,
                u"Die Änderungen die Sie im Eintrag vorgenommen haben"_s },
            135 },
    };
    TfmUebersichtPraxis *page = Open();
    ASSERT_TRUE(page);
    TAusbildung *a = page->Ausbildung();
    ASSERT_TRUE(a);
    // Questions that offer "Ja" get it; the error message does not offer it and is confirmed with
    // OK.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    const QString stored = u"select count(*) from PRAXISFAHRSTUNDE where DAUER = :P1"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.printed) {
            auto *rechnung = new TRechnung;
            rechnung->SetAusbildungOID(ausbildungOID);
            rechnung->SetRechnungsnummer(u"R-2024-1"_s);
            rechnung->SetRechnungsdatum(EncodeDate(2024, 3, 20));
            // Printed but without a booking date: the lesson can still be edited, but only after
            // the questions.
            rechnung->SetDruckdatum(EncodeDate(2024, 3, 20));
            a->Rechnungen().Add(rechnung);
            rechnung->Save();
            TKostenposten *posten = a->FindKostenpostenByQuellLink(lessonOID);
            ASSERT_TRUE(posten);
            posten->SetRechnungOID(rechnung->OIDAsString());
            posten->Save();
        }
        Forbid(u"PRAXISFAHRSTUNDE"_s, c.add ? u"insert"_s : u"update"_s);
        // The recorder is shared by both cases, so each one counts from the number of messages
        // already there.
        const qsizetype before = messages.Requests().size();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TfrmUebersichtFahrstunde &>(d);
            ++shown;
            // The start time is deliberately left out, which triggers the question expected for
            // this case.
            if (c.add) {
                TypeInto(dlg.dedDatum, u"18.03.2024"_s);
                LeaveEditor(dlg.dedDatum);
                Pick(dlg.lcbFahrzeug, u"Golf"_s);
                Pick(dlg.lcbFahrlehrer, u"Lenz"_s);
            }
            SpinTo(dlg.speDauer, c.dauer);
            dlg.btnOk->click();
            // The questions come first and the error last: for the new lesson 1 + 1 = 2 messages,
            // for the printed invoice 2 + 1 = 3.
            ASSERT_EQ(messages.Requests().size(), before + c.questions.size() + 1)
                << Texts(messages).join(u'|').toStdString();
            for (qsizetype i = 0; i < c.questions.size(); ++i)
                EXPECT_TRUE(messages.Requests().at(before + i).Text.startsWith(c.questions.at(i)))
                    << messages.Requests().at(before + i).Text.toStdString();
            EXPECT_EQ(messages.Requests().last().Icon, mtError);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(dlg.speDauer->Value(), c.dauer);
            EXPECT_EQ(Scalar(stored, QVariantList { c.dauer }), u"0"_s);

            // Lifted while the dialog is still open, so the second OK has to store the input that
            // survived the failure; nothing is typed again.
            Allow(u"PRAXISFAHRSTUNDE"_s);
            dlg.btnOk->click();
            EXPECT_FALSE(d.isVisible());
        });
        if (!c.add)
            page->ListFrame->vlvList->SelectByOID(lessonOID, true);
        page->ListFrame->UpdateActions();
        (c.add ? page->ListFrame->actAddListItem : page->ListFrame->actEditListItem)->Execute();
        EXPECT_EQ(shown, 1);
        // Only errors are counted, as the second OK may put its questions again. The one error is
        // that of the first attempt.
        EXPECT_EQ(std::count_if(messages.Requests().cbegin() + before, messages.Requests().cend(),
                      [](const MessageRequest &r) { return r.Icon == mtError; }),
            1)
            << "the second save succeeded";
        EXPECT_EQ(Scalar(stored, QVariantList { c.dauer }), u"1"_s);
    }
    // The edit changed the existing lesson in place and did not store its 135 minutes as another
    // row.
    EXPECT_EQ(Scalar(u"select DAUER from PRAXISFAHRSTUNDE where OID = :P1"_s, lessonOID), u"135"_s);
}

} // namespace
