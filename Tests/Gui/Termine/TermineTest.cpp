// The appointment and task modules as a user reaches them through the side bar, with
// their dialogs, on a real database.
#include "LayoutCheck.h"
#include "QuestionDefaults.h"
#include "ReportTestSupport.h"
#include "ReportsTestSupport.h"
#include "ShellTestSupport.h"
#include "UserActions.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Termine/frm_Aufgabe.h"
#include "Gui/Termine/frm_Aufgaben.h"
#include "Gui/Termine/frm_Termin.h"
#include "Gui/Termine/frm_Termine.h"
#include "Gui/Termine/frm_Terminuebersicht.h"
#include "Gui/Termine/u_AufgabenListe.h"
#include "Gui/frm_Main.h"
#include "Models/u_AufgabeBOM.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_TerminBOM.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/Forms.h"

#include <QHeaderView>
#include <QTimeEdit>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The side bar tags the tests pass to open(). UebersichtTag is also compared with the form's
// CurrentModuleTag() after the login.
constexpr int UebersichtTag = 0;
constexpr int TermineTag = 3;
constexpr int AufgabenTag = 4;

// Runs action of the list frame with drive acting on the dialog D it opens.
template <class D>
int runDialog(TfmCustomListFrame *frame, TAction *action, const std::function<void(D &)> &drive)
{
    // The presenter has to exist before Execute, because a modal dialog holds that call until it
    // is closed. The cast is to a reference, so a dialog of another type than D throws
    // std::bad_cast instead of passing unnoticed. Holding drive by reference is enough, as the
    // presenter ends with this function.
    ScopedModalPresenter presenter([&drive](QDialog &d) { drive(dynamic_cast<D &>(d)); });
    // Visibility and enabling of the action are brought up to date first, so the check below
    // judges the current focus and rights and not an earlier state.
    frame->UpdateActions();
    EXPECT_TRUE(action->isVisible() && action->isEnabled()) << action->objectName().toStdString();
    action->Execute();
    // The count lets a caller prove that a dialog was presented more than once: a save that is
    // refused and shown again gives 2.
    return presenter.Count();
}

/// Types the time over the whole field, as the user does after Ctrl+A.
void setTime(TcxTimeEdit *edit, int hour, int minute)
{
    // HH pads the hour, so 9 and 0 are typed as "09:00" and the text covers both sections of the
    // field.
    TypeInto(edit, QTime(hour, minute).toString(u"HH:mm"_s));
}

// Stores an appointment through the business object alone, past dialogs and lists, so a module
// that is already open does not know of it. Without von and bis both times stay 0, which the
// dialog reads as 00:00 to 00:00, a whole day. Returns the OID for later SQL on the same row.
QString storeTermin(
    const QString &betreff, TDateTime beginn, TDateTime ende, TDateTime von = 0, TDateTime bis = 0)
{
    TTermin t;
    t.SetBetreff(betreff);
    t.SetBeginnDatum(beginn);
    t.SetEndeDatum(ende);
    t.SetBeginnZeit(von);
    t.SetEndeZeit(bis);
    // The state posCreate makes Save insert a new row, so it has to be set before the call.
    t.SetObjectState(posCreate);
    t.Save();
    return t.OIDAsString();
}

// Counterpart of storeTermin for tasks. Creation and change time both take the start date and not
// the clock, so a later change time that equals the test clock proves that the dialog wrote it.
QString storeAufgabe(const QString &betreff, TDateTime vorlage, TDateTime faellig, bool erledigt = false)
{
    TAufgabe a;
    a.SetBetreff(betreff);
    a.SetBeginnVorlage(vorlage);
    a.SetFaelligkeitAm(faellig);
    a.SetErstelltAm(vorlage);
    a.SetGeaendertAm(vorlage);
    a.SetErledigt(erledigt);
    a.SetObjectState(posCreate);
    a.Save();
    return a.OIDAsString();
}

// Reads the subjects in the order of the rows shown, so comparisons check sorting as well as
// content. The Qt property "Betreff" is read by name, which lets one function serve appointments
// and tasks; an object without it would add an empty string and not fail here.
QStringList subjects(const TtiVTListView *list)
{
    QStringList result;
    for (int r = 0; r < list->RowCount(); ++r)
        result << list->ObjectAt(r)->property("Betreff").toString();
    return result;
}

// The edit and view actions need a focused row, so this runs before runDialog. The row must exist,
// which is why several tests assert the row count or the subjects first.
void focusRow(TtiVTListView *list, int row)
{
    list->SetFocusedObject(list->ObjectAt(row), true);
}

// Checks the box of a row as the user does.
void clickCheck(TtiVTListView *list, int row, bool checked)
{
    // The change goes through the model's setData with the check state role, as a click of the
    // view's delegate does. The model may refuse it, so callers check the state afterwards.
    list->Model()->setData(
        list->Model()->index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// The day all tests count from, a Monday. Adding whole numbers to a TDateTime moves by days, so
// Heute + 2 is 03.07.2024. The expected texts spell out dates such as "01.07.2024", so another day
// here would break them.
const TDateTime Heute = EncodeDate(2024, 7, 1);

// Stores a learner or an instructor, whichever type P names. The returned caption is the text the
// overview puts into its birthday rows, so tests build their expectation from it. A geboren of 0
// stands for a person without a birth date.
template <class P>
QString storePerson(const QString &vorname, const QString &nachname, TDateTime geboren, bool aktiv)
{
    P p;
    p.SetVorname(vorname);
    p.SetNachname(nachname);
    p.SetGeburtsdatum(geboren);
    p.SetAktiv(aktiv);
    p.SetObjectState(posCreate);
    p.Save();
    return p.Caption();
}

// The overview's rows as "date | from | to | subject".
QStringList rows(const QTreeWidget *tree)
{
    // Columns 1 to 4 are joined and column 0 is left out. Empty cells keep their separators, so a
    // row without times reads "03.07.2024 |  |  | subject" with two blanks between the bars.
    QStringList result;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        result << QStringList { item->text(1), item->text(2), item->text(3), item->text(4) }.join(u" | "_s);
    }
    return result;
}

} // namespace

// Holds the main form with its modules on a test database and at a fixed time. The form is not
// built in SetUp but by the first open(), so a test can store rows or choose rights before any
// module reads them.
class TermineDB : public ReportModuleFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the data module is built on top of it; TearDown goes
        // the opposite way.
        ReportModuleFixture::SetUp();
        dm = std::make_unique<TdmDataBase>();
    }
    void TearDown() override
    {
        // The form goes before the data module, because its modules were opened while that
        // existed, and both go before the base fixture takes its own part down.
        form.reset();
        dm.reset();
        ReportModuleFixture::TearDown();
    }

    // Logs in at the first call and switches modules at each call. The result is null when the
    // current module is not an M, which the callers catch with ASSERT_NE. A module opened twice is
    // the same object, so tests keep using the first pointer after switching away and back.
    template <class M> M *open(int tag, TRechte *rights = nullptr)
    {
        // Rights count at the first call alone. A later call without them stays with the user
        // already logged in, which the read-only test relies on for its second module.
        if (!form) {
            form = std::make_unique<TfrmMain>();
            LoginAs(rights);
            form->UpdateActions();
        }
        form->SideBarItemClick(tag);
        return qobject_cast<M *>(form->CurrentModule());
    }

    TTestSettings Settings;
    // Being a member, the clock is set before SetUp runs, so data module, form and dialogs all
    // start at 01.07.2024 09:30. New entries take their preset dates from that day.
    TTestClock Clock { Heute + EncodeTime(9, 30) };
    std::unique_ptr<TdmDataBase> dm;
    std::unique_ptr<TfrmMain> form;
};

// One appointment goes through three dialogs: added with times over two days, edited into a whole
// day, and opened once more to see that the whole day is recognised from the stored times. Each
// step needs the row the step before has left.
TEST_F(TermineDB, AnAppointmentIsCheckedAddedAndEditedAsAWholeDay)
{
    auto *module = open<TfrmTermine>(TermineTag);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->cbZeitraum->Text(), u"nächste Woche"_s);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 0"_s);
    TfmCustomListFrame *frame = module->fmTermine;
    // Answers each message box with OK and records it. It has to live before the dialog opens,
    // since the refused input raises a box while the dialog is still being driven.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });

    runDialog<TfrmTermin>(frame, frame->actAddListItem, [&messages](TfrmTermin &d) {
        EXPECT_EQ(d.windowTitle(), u"Termin"_s);
        EXPECT_TRUE(d.chkGanztaegig->Checked()) << "a new appointment has no times";
        EXPECT_FALSE(d.edtBeginnZeit->isVisibleTo(&d));
        // Unchecking the whole day brings up the time fields, which start at 00:00 and not at the
        // clock's 09:30.
        Toggle(d.chkGanztaegig);
        EXPECT_TRUE(d.edtBeginnZeit->isVisibleTo(&d));
        EXPECT_EQ(d.edtBeginnZeit->Text(), u"00:00"_s);
        TypeInto(d.edtBetreff, u"Prüfung Müller"_s);
        setTime(d.edtBeginnZeit, 14, 0);
        // Both dates are still the preset 01.07.2024, so 14:00 to 13:00 runs backwards and the
        // first OK is refused.
        setTime(d.edtEndeZeit, 13, 0);
        d.btnOk->click();
        EXPECT_TRUE(d.isVisible()) << "the end lies before the begin";
        // An ASSERT in the lambda leaves the lambda alone, not the test; the checks after
        // runDialog still run.
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().last().Text.trimmed().split(u'\n'),
            (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                u"- Zeit \"Ende\" darf hier nicht kleiner als Zeit \"Beginn\" sein!"_s }));
        // the same times over two days are fine
        TypeInto(d.edtEndeDatum, u"02.07.2024"_s);
        // With the end on 02.07.2024 the range is 01.07. 14:00 to 02.07. 13:00. The times are
        // compared only when both dates are equal, so the second OK closes the dialog.
        LeaveEditor(d.edtEndeDatum);
        d.btnOk->click();
    });
    // Still the one message of the first OK, so the second OK raised none.
    EXPECT_EQ(messages.Requests().size(), 1);
    ASSERT_EQ(Count(u"TERMIN"_s), 1);
    EXPECT_EQ(Scalar(u"select BETREFF from TERMIN"_s), u"Prüfung Müller"_s);
    // The database text also carries a time part; the first ten characters are the date.
    EXPECT_EQ(Scalar(u"select ENDE_DATUM from TERMIN"_s).left(10), u"02.07.2024"_s);
    TtiVTListView *list = frame->vlvList;
    ASSERT_EQ(list->RowCount(), 1);
    // Column 2 of the appointment list holds the begin time. It is read again below, where a whole
    // day must leave it empty.
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 2), u"14:00"_s);
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 1"_s);

    // A begin after the end moves the end; "Ganztägig" empties both times.
    focusRow(list, 0);
    runDialog<TfrmTermin>(frame, frame->actEditListItem, [](TfrmTermin &d) {
        EXPECT_FALSE(d.chkGanztaegig->Checked());
        // The stored end is 02.07.2024, so a begin on 05.07.2024 passes it, and leaving the field
        // pulls the end to the same day.
        TypeInto(d.edtBeginnDatum, u"05.07.2024"_s);
        LeaveEditor(d.edtBeginnDatum);
        EXPECT_EQ(d.edtEndeDatum->Text(), u"05.07.2024"_s);
        Toggle(d.chkGanztaegig);
        EXPECT_FALSE(d.edtEndeZeit->isVisibleTo(&d));
        // Checking and unchecking again drops the stored 14:00 and 13:00, so both fields are back
        // at 00:00. The dialog is then confirmed with the box unchecked, which shows that the two
        // zero times alone make the whole day.
        Toggle(d.chkGanztaegig);
        EXPECT_EQ(d.edtBeginnZeit->Text(), u"00:00"_s);
        d.btnOk->click();
    });
    EXPECT_EQ(Scalar(u"select BEGINN_DATUM from TERMIN"_s).left(10), u"05.07.2024"_s);
    EXPECT_EQ(Scalar(u"select ENDE_DATUM from TERMIN"_s).left(10), u"05.07.2024"_s);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 2), QString()) << "a whole day shows no times";
    runDialog<TfrmTermin>(frame, frame->actEditListItem, [](TfrmTermin &d) {
        EXPECT_TRUE(d.chkGanztaegig->Checked()) << "00:00 to 00:00 is a whole day";
        d.btnCancel->click();
    });
}

// Sends single keys where the other tests set the whole text, and so covers how the time editor
// moves between hours and minutes: once with a typed colon after a click into the hours, once as
// four digits over a selected field.
TEST_F(TermineDB, AnAppointmentTypedWithTheKeyboardIsStoredWithItsTimes)
{
    auto *module = open<TfrmTermine>(TermineTag);
    ASSERT_NE(module, nullptr);
    TfmCustomListFrame *frame = module->fmTermine;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    runDialog<TfrmTermin>(frame, frame->actAddListItem, [](TfrmTermin &d) {
        // The dialog has to be the active window, or the focus change to the end time further down
        // would not take effect at once.
        ShowActive(&d);
        TypeInto(d.edtBetreff, u"Fahrstunde Öztürk"_s);
        Toggle(d.chkGanztaegig);
        ClickIntoTime(d.edtBeginnZeit, 0); // the hours
        TypeKeys(d.edtBeginnZeit->TimeEdit(), u"14:00"_s);
        d.edtEndeZeit->setFocus();
        // Ctrl+A selects the whole time, so "1530" without a colon replaces hours and minutes in
        // turn and gives 15:30.
        QTest::keyClick(d.edtEndeZeit->TimeEdit(), Qt::Key_A, Qt::ControlModifier);
        TypeKeys(d.edtEndeZeit->TimeEdit(), u"1530"_s);
        ClickButton(d.btnOk);
    });
    EXPECT_TRUE(messages.Requests().isEmpty()) << Texts(messages).join(u"|"_s).toStdString();
    ASSERT_EQ(Count(u"TERMIN"_s), 1);
    EXPECT_EQ(Scalar(u"select BETREFF from TERMIN"_s), u"Fahrstunde Öztürk"_s);
    // The last eight characters are the time part with seconds, so 14:00 is compared as
    // "14:00:00".
    EXPECT_EQ(Scalar(u"select BEGINN_ZEIT from TERMIN"_s).right(8), u"14:00:00"_s);
    EXPECT_EQ(Scalar(u"select ENDE_ZEIT from TERMIN"_s).right(8), u"15:30:00"_s);
}

// The subject is left empty and the end, 30.06.2024, lies a day before the preset begin. Both
// faults must come in a single message, the empty field first, and after the cancel neither
// database nor list holds a row.
TEST_F(TermineDB, AppointmentErrorsAreListedTogether)
{
    auto *module = open<TfrmTermine>(TermineTag);
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    runDialog<TfrmTermin>(module->fmTermine, module->fmTermine->actAddListItem, [&messages](TfrmTermin &d) {
        TypeInto(d.edtEndeDatum, u"30.06.2024"_s);
        LeaveEditor(d.edtEndeDatum);
        d.btnOk->click();
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().last().Icon, mtError);
        EXPECT_EQ(messages.Requests().last().Text.trimmed().split(u'\n'),
            (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                u"- Das Eingabefeld \"Betreff\" darf nicht leer sein."_s,
                u"- Datum \"Ende\" darf nicht kleiner als Datum \"Beginn\" sein!"_s }));
        d.btnCancel->click();
    });
    EXPECT_EQ(Count(u"TERMIN"_s), 0);
    EXPECT_EQ(module->fmTermine->vlvList->RowCount(), 0);
}

// A date emptied in the appointment dialog is refused with its field named, never stored as
// an appointment on no day.
TEST_F(TermineDB, AnAppointmentWithAnEmptiedDateIsRefused)
{
    auto *module = open<TfrmTermine>(TermineTag);
    ASSERT_NE(module, nullptr);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // The pointer to member picks the date field to empty, so both fields run through the same
    // steps and differ only in the line the message must contain.
    const struct
    {
        const char *name;
        TcxTIDateEdit *TfrmTermin::*field;
        QString refused;
    } cases[] = {
        { "begin emptied", &TfrmTermin::edtBeginnDatum,
            u"- Das Eingabefeld \"Beginnt um\" darf nicht leer sein."_s },
        { "end emptied", &TfrmTermin::edtEndeDatum,
            u"- Das Eingabefeld \"Endet um\" darf nicht leer sein."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives over both cases, so the number is taken before each dialog: the first
        // goes from 0 to 1, the second from 1 to 2.
        const qsizetype before = messages.Requests().size();
        runDialog<TfrmTermin>(module->fmTermine, module->fmTermine->actAddListItem, [&](TfrmTermin &d) {
            ShowActive(&d);
            TypeInto(d.edtBetreff, u"Prüfung"_s);
            TypeInto(d.*c.field, QString());
            LeaveEditor(d.*c.field);
            ClickButton(d.btnOk);
            ASSERT_EQ(messages.Requests().size(), before + 1);
            EXPECT_EQ(messages.Requests().last().Text.trimmed().split(u'\n'),
                (QStringList {
                    u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s, c.refused }));
            // The refusal leaves the dialog open, and the cancel is what lets runDialog return.
            EXPECT_TRUE(d.isVisible());
            ClickButton(d.btnCancel);
        });
    }
    EXPECT_EQ(Count(u"TERMIN"_s), 0);
}

// Tells reading from filtering by a row stored behind the module's back: while the row is missing
// the module has used what it holds, and once it appears the database has been read again.
TEST_F(TermineDB, APeriodInsideTheLoadedRangeIsNotReadAgain)
{
    // With the preset week from 01.07.2024, "Theorie" on 03.07. is loaded and "Gestern" on 30.06.
    // is not.
    storeTermin(u"Theorie"_s, Heute + 2, Heute + 2);
    storeTermin(u"Gestern"_s, Heute - 1, Heute - 1);
    auto *module = open<TfrmTermine>(TermineTag);
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmTermine->vlvList;
    EXPECT_EQ(subjects(list), QStringList { u"Theorie"_s });

    // stored elsewhere meanwhile
    storeTermin(u"Von nebenan"_s, Heute, Heute);
    Choose(module->cbZeitraum, 0); // "Am Startdatum": inside what is loaded
    // "Theorie" is two days off the start date, and "Von nebenan" on the start date itself is not
    // in memory. An empty list therefore proves that nothing was read.
    EXPECT_EQ(subjects(list), QStringList());
    EXPECT_EQ(module->edtStartdatum->isEnabled(), true);

    TypeInto(module->edtStartdatum, u"20.07.2024"_s); // beyond the loaded range: read
    LeaveEditor(module->edtStartdatum);
    Choose(module->cbZeitraum, 2);
    // The button sets the period to the start date alone and the date back to today. The loaded
    // range had moved to 20.07.2024 in between, so 01.07. is read anew and the row stored
    // elsewhere shows.
    module->tbtnHeute->click();
    EXPECT_EQ(module->cbZeitraum->Text(), u"Am Startdatum"_s);
    EXPECT_EQ(subjects(list), QStringList { u"Von nebenan"_s });

    // Entry 7 has no limits, so the start date is disabled and "Gestern" shows too. The rows come
    // by date: 30.06., 01.07., 03.07.
    Choose(module->cbZeitraum, 7);
    EXPECT_FALSE(module->edtStartdatum->isEnabled());
    EXPECT_EQ(subjects(list), (QStringList { u"Gestern"_s, u"Von nebenan"_s, u"Theorie"_s }));
}

// Appointments and tasks stored elsewhere show when their module is shown again; another
// length of the task period from the same start date shows the tasks held, unread.
TEST_F(TermineDB, TheModulesShowWhatWasStoredElsewhereWhenShownAgain)
{
    auto *termine = open<TfrmTermine>(TermineTag);
    ASSERT_NE(termine, nullptr);
    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(aufgaben, nullptr);
    EXPECT_EQ(subjects(aufgaben->fmAufgaben->vlvList), QStringList());

    // Stored while the task module is already open and has read its still empty period.
    storeAufgabe(u"Von nebenan"_s, Heute, Heute + 3);
    Choose(aufgaben->cbZeitraum, 2); // "Fälligkeit nächste Woche": the same start
    EXPECT_EQ(subjects(aufgaben->fmAufgaben->vlvList), QStringList());

    storeTermin(u"Von nebenan"_s, Heute + 1, Heute + 1);
    // The return value is not needed: the form keeps its modules, and the pointer from the first
    // opening shows the refreshed list.
    open<TfrmTermine>(TermineTag);
    EXPECT_EQ(subjects(termine->fmTermine->vlvList), QStringList { u"Von nebenan"_s });
    open<TfrmAufgaben>(AufgabenTag);
    EXPECT_EQ(subjects(aufgaben->fmAufgaben->vlvList), QStringList { u"Von nebenan"_s });
}

// A task already done is edited with each of the three answers to the question, and then once more
// by unchecking its box alone, which must not ask.
TEST_F(TermineDB, ADoneTaskAsksBeforeItsChangesAreStored)
{
    const QString oid = storeAufgabe(u"Rechnung schreiben"_s, Heute - 3, Heute + 1, true);
    auto *module = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->cbZeitraum->Text(), u"Aktuelle ab Startdatum"_s);
    TfmCustomListFrame *frame = module->fmAufgaben;
    TtiVTListView *list = frame->vlvList;
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_TRUE(list->IsChecked(list->ObjectAt(0)));
    focusRow(list, 0);

    // The order of the cases matters: the two that must leave the stored subject alone come first,
    // and the one that changes it comes last. The field stored is the subject expected in the
    // database after each case.
    const struct
    {
        const char *name;
        int answer;
        bool open;
        QString stored;
    } cases[] = {
        { "cancel keeps the dialog open", mrCancel, true, u"Rechnung schreiben"_s },
        { "no closes without storing", mrNo, false, u"Rechnung schreiben"_s },
        { "yes stores", mrYes, false, u"Rechnung schreiben!"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so each counts its own single question and gives its own
        // answer.
        TQuestionAnswers messages([&c](const MessageRequest &) { return c.answer; });
        runDialog<TfrmAufgabe>(frame, frame->actEditListItem, [&](TfrmAufgabe &d) {
            TypeInto(d.edtBetreff, u"Rechnung schreiben!"_s);
            d.btnOk->click();
            ASSERT_EQ(messages.Requests().size(), 1);
            const MessageRequest &q = messages.Requests().first();
            EXPECT_EQ(q.Text,
                u"Sie haben eine \"erledigte\" Aufgabe bearbeitet.\r\nWollen Sie die Änderungen speichern?"_s);
            EXPECT_EQ(q.Buttons, (QList<int> { mrYes, mrNo, mrCancel }));
            EXPECT_EQ(q.DefaultButton, mrCancel);
            EXPECT_EQ(d.isVisible(), c.open);
            // After the answer mrCancel the dialog is still open and must be closed here, or
            // Execute would not return.
            if (d.isVisible())
                d.btnCancel->click();
        });
        EXPECT_EQ(Scalar(u"select BETREFF from AUFGABE"_s), c.stored);
    }
    // The task was stored with a change time of 28.06.2024, so the clock's 01.07.2024 09:30 shows
    // that the save after "yes" set it. Sixteen characters cover date, hour and minute.
    EXPECT_EQ(Scalar(u"select GEAENDERT_AM from AUFGABE"_s).left(16), u"01.07.2024 09:30"_s);

    // Only unchecking "Erledigt" asks nothing.
    TQuestionAnswers none([](const MessageRequest &) { return mrCancel; });
    runDialog<TfrmAufgabe>(frame, frame->actEditListItem, [](TfrmAufgabe &d) {
        Toggle(d.chkErledigt);
        d.btnOk->click();
    });
    EXPECT_TRUE(none.Requests().isEmpty());
    EXPECT_EQ(Scalar(u"select ERLEDIGT from AUFGABE where OID = :OID"_s, oid), u"F"_s);
    EXPECT_FALSE(list->IsChecked(list->ObjectAt(0)));
}

// The first OK meets two faults, an empty subject and a start after the due date. After both are
// put right in the same dialog the task is stored with equal creation and change times.
TEST_F(TermineDB, ANewTaskIsCheckedAndKeepsItsChangeTime)
{
    auto *module = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(module, nullptr);
    TfmCustomListFrame *frame = module->fmAufgaben;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    runDialog<TfrmAufgabe>(frame, frame->actAddListItem, [&messages](TfrmAufgabe &d) {
        EXPECT_EQ(d.windowTitle(), u"Aufgabe"_s);
        EXPECT_EQ(d.lblInfo->text(), u"Erstellt am: 01.07.2024"_s);
        // The preset due date lies before 03.07.2024, so moving the start there makes the task due
        // before it begins.
        TypeInto(d.edtBeginnVorlage, u"03.07.2024"_s);
        LeaveEditor(d.edtBeginnVorlage);
        d.btnOk->click();
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests().last().Text.trimmed().split(u'\n'),
            (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                u"- Das Eingabefeld \"Betreff\" darf nicht leer sein."_s,
                u"- Beginn der Vorlage muß vor der Fälligkeit sein."_s }));
        TypeInto(d.edtBetreff, u"Fahrzeug zum TÜV"_s);
        // Start and due date are now both 03.07.2024. Equal days pass, although the message asks
        // for a start before the due date.
        TypeInto(d.edtFaelligkeitAm, u"03.07.2024"_s); // the same day is fine
        LeaveEditor(d.edtFaelligkeitAm);
        d.btnOk->click();
    });
    ASSERT_EQ(Count(u"AUFGABE"_s), 1);
    EXPECT_EQ(Scalar(u"select GEAENDERT_AM from AUFGABE"_s), Scalar(u"select ERSTELLT_AM from AUFGABE"_s));
    EXPECT_EQ(Scalar(u"select FAELLIGKEIT_AM from AUFGABE"_s).left(10), u"03.07.2024"_s);
    EXPECT_EQ(subjects(module->fmAufgaben->vlvList), QStringList { u"Fahrzeug zum TÜV"_s });
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 1"_s);
}

// Row 0, due 30.06.2024, is overdue on the test day, and row 1, due 04.07.2024, is not. Checking
// the first only marks it, and checking the second after the option is switched on deletes it.
TEST_F(TermineDB, CheckingATaskMarksItDoneOrDeletesIt)
{
    storeAufgabe(u"Offen"_s, Heute - 5, Heute - 1);
    storeAufgabe(u"Später"_s, Heute, Heute + 3);
    auto *module = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(module, nullptr);
    TtiVTListView *list = module->fmAufgaben->vlvList;
    // Entry 7 lifts the limits of the period, so both tasks are listed whatever their dates; the
    // row numbers below depend on the order asserted next.
    Choose(module->cbZeitraum, 7);
    ASSERT_EQ(subjects(list), (QStringList { u"Offen"_s, u"Später"_s }));
    const QColor rot = ColorToQColor(GetOptions().Farben()->InfoFarbeRot());
    // the subject's cell: the due date's may carry the sort column's tint, which a program
    // started before installs for every list
    EXPECT_EQ(list->Model()->data(list->Model()->index(0, 2), Qt::BackgroundRole).value<QColor>(), rot)
        << "overdue";
    EXPECT_NE(list->Model()->data(list->Model()->index(1, 2), Qt::BackgroundRole).value<QColor>(), rot);

    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    clickCheck(list, 0, true); // the option is off: only done
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_EQ(Scalar(u"select ERLEDIGT from AUFGABE where BETREFF = 'Offen'"_s), u"T"_s);
    EXPECT_NE(list->Model()->data(list->Model()->index(0, 1), Qt::BackgroundRole).value<QColor>(), rot)
        << "done is not overdue";

    // From here on, checking a task asks whether to delete it. The answer is yes, so "Später"
    // leaves the database and the list, while "Offen", checked before, stays.
    GetOptions().Fragen()->SetAskAufgabeLoeschenWennErledigt(true);
    clickCheck(list, 1, true);
    EXPECT_EQ(Texts(messages), QStringList { u"Wollen Sie die erledigte Aufgabe löschen?"_s });
    EXPECT_EQ(Count(u"AUFGABE"_s), 1);
    EXPECT_EQ(subjects(list), QStringList { u"Offen"_s });
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 1"_s);

    clickCheck(list, 0, false); // unchecking asks nothing
    // The count is still the one question from the deletion, so unchecking asked nothing even with
    // the option on.
    EXPECT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(Scalar(u"select ERLEDIGT from AUFGABE"_s), u"F"_s);
}

// With read rights on both modules, adding and deleting are hidden, the view action opens a dialog
// that cannot store, and the check box of a task does not react.
TEST_F(TermineDB, AReadOnlyUserOnlyViews)
{
    storeTermin(u"Nur ansehen"_s, Heute, Heute, EncodeTime(8, 0), EncodeTime(9, 0));
    storeAufgabe(u"Nicht abhaken"_s, Heute, Heute);
    TRechte rechte;
    rechte.RechteHauptpunkte()->SetTermine(arRead);
    rechte.RechteHauptpunkte()->SetAufgaben(arRead);
    auto *termine = open<TfrmTermine>(TermineTag, &rechte);
    ASSERT_NE(termine, nullptr);
    TfmCustomListFrame *frame = termine->fmTermine;
    frame->UpdateActions();
    EXPECT_FALSE(frame->actAddListItem->isVisible());
    EXPECT_FALSE(frame->actDeleteListItem->isVisible());
    // The view action works on the focused row.
    focusRow(frame->vlvList, 0);
    runDialog<TfrmTermin>(frame, frame->actViewListItem, [](TfrmTermin &d) {
        // isHidden reports that the button itself was hidden, whatever the state of its dialog; a
        // plain look at the visibility could also be false because a parent is not shown.
        EXPECT_TRUE(d.btnOk->isHidden());
        EXPECT_TRUE(d.edtBetreff->ReadOnly());
        EXPECT_TRUE(d.edtBeginnZeit->ReadOnly());
        d.btnCancel->click();
    });

    // No rights are passed here: the form exists already, so the user logged in above stays.
    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(aufgaben, nullptr);
    TtiVTListView *list = aufgaben->fmAufgaben->vlvList;
    ASSERT_EQ(list->RowCount(), 1);
    // The model refuses the change, so both the shown box and the stored value must stay
    // unchecked.
    clickCheck(list, 0, true);
    EXPECT_FALSE(list->IsChecked(list->ObjectAt(0)));
    EXPECT_EQ(Scalar(u"select ERLEDIGT from AUFGABE"_s), u"F"_s);
    focusRow(list, 0);
    runDialog<TfrmAufgabe>(aufgaben->fmAufgaben, aufgaben->fmAufgaben->actViewListItem, [](TfrmAufgabe &d) {
        EXPECT_TRUE(d.btnOk->isHidden());
        EXPECT_TRUE(d.chkErledigt->ReadOnly());
        d.btnCancel->click();
    });
}

// Follows a printed list down to the text of its PDF. The appointment 60 days ahead, on
// 30.08.2024, lies outside the preset week and must not reach the paper.
TEST_F(TermineDB, TheListsPrintTheShownRows)
{
    // The reports have to be in the database before the preview action can find one.
    InstallStandardBerichte();
    storeTermin(u"Elternabend"_s, Heute + 1, Heute + 1, EncodeTime(19, 0), EncodeTime(21, 0));
    storeTermin(u"Weit weg"_s, Heute + 60, Heute + 60);
    storeAufgabe(u"Prüfbögen bestellen"_s, Heute, Heute + 2);
    auto *termine = open<TfrmTermine>(TermineTag);
    ASSERT_NE(termine, nullptr);
    termine->fmTermine->UpdateActions();
    termine->fmTermine->actPrintPreview->Execute();
    // Previews are collected in Shown instead of being opened. The size is asserted first because
    // last() on an empty list is undefined.
    ASSERT_EQ(FServices->Shown.size(), 1);
    QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    // The header names the period: the start date and the day a week later.
    EXPECT_TRUE(text.contains(u"01.07.2024 bis 08.07.2024"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Elternabend"_s));
    EXPECT_TRUE(text.contains(u"19:00"_s));
    EXPECT_FALSE(text.contains(u"Weit weg"_s));

    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(aufgaben, nullptr);
    aufgaben->fmAufgaben->UpdateActions();
    aufgaben->fmAufgaben->actPrintPreview->Execute();
    // Shown keeps the appointment list from above, so the task list is the second entry.
    ASSERT_EQ(FServices->Shown.size(), 2);
    text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Prüfbögen bestellen"_s)) << text.toStdString();
}

// The lists print the appointments and tasks as stored: another workstation changed, deleted
// and added rows while the module stood open. The paper keeps the module's period, and the
// module then shows what was printed.
TEST_F(TermineDB, TheListsPrintTheRowsAsStored)
{
    InstallStandardBerichte();
    const QString elternabend
        = storeTermin(u"Elternabend"_s, Heute + 1, Heute + 1, EncodeTime(19, 0), EncodeTime(21, 0));
    const QString pruefungstag = storeTermin(u"Prüfungstag"_s, Heute + 2, Heute + 2);
    const QString boegen = storeAufgabe(u"Prüfbögen bestellen"_s, Heute, Heute + 2);
    const QString tanken = storeAufgabe(u"Tanken"_s, Heute, Heute + 3);

    auto *termine = open<TfrmTermine>(TermineTag);
    ASSERT_NE(termine, nullptr);
    EXPECT_EQ(subjects(termine->fmTermine->vlvList), (QStringList { u"Elternabend"_s, u"Prüfungstag"_s }));
    // Plain SQL goes past the business objects, so the open module still holds the old subjects
    // until the print reads anew.
    Exec(u"update TERMIN set BETREFF = 'Elternabend verlegt' where OID = :P1"_s, { elternabend });
    Exec(u"delete from TERMIN where OID = :P1"_s, { pruefungstag });
    Exec(u"insert into TERMIN (OID, BEGINN_DATUM, ENDE_DATUM, BETREFF) values "
         u"('T000000000000001', '2024-07-03', '2024-07-03', 'Erste Hilfe')"_s);
    // This row is new like the one before but lies on 03.09.2024, outside the module's period. It
    // guards against a print that reads the whole table.
    Exec(u"insert into TERMIN (OID, BEGINN_DATUM, ENDE_DATUM, BETREFF) values "
         u"('T000000000000002', '2024-09-03', '2024-09-03', 'Weit weg')"_s);
    termine->fmTermine->UpdateActions();
    termine->fmTermine->actPrintPreview->Execute();
    ASSERT_EQ(FServices->Shown.size(), 1);
    QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"01.07.2024 bis 08.07.2024"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Elternabend verlegt"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Erste Hilfe"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Prüfungstag"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Weit weg"_s)) << text.toStdString();
    // The changed row is on 02.07.2024 and the added one on 03.07.2024, so the position in the
    // text shows the order by date.
    EXPECT_LT(text.indexOf(u"Elternabend verlegt"_s), text.indexOf(u"Erste Hilfe"_s)) << "by date";
    EXPECT_EQ(
        subjects(termine->fmTermine->vlvList), (QStringList { u"Elternabend verlegt"_s, u"Erste Hilfe"_s }));
    EXPECT_EQ(termine->lblFooterText->text(), u"Anzahl der Einträge: 2"_s);

    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(aufgaben, nullptr);
    EXPECT_EQ(
        subjects(aufgaben->fmAufgaben->vlvList), (QStringList { u"Prüfbögen bestellen"_s, u"Tanken"_s }));
    Exec(u"update AUFGABE set BETREFF = 'Prüfbögen nachbestellen' where OID = :P1"_s, { boegen });
    Exec(u"delete from AUFGABE where OID = :P1"_s, { tanken });
    // Due on 02.07.2024, a day before the changed task, so the added task has to come first in the
    // list compared below.
    Exec(u"insert into AUFGABE (OID, BETREFF, ERSTELLT_AM, GEAENDERT_AM, FAELLIGKEIT_AM, BEGINN_VORLAGE) "
         u"values ('A000000000000001', 'Kasse zählen', '2024-07-01', '2024-07-01', '2024-07-02', "
         u"'2024-07-01')"_s);
    aufgaben->fmAufgaben->UpdateActions();
    aufgaben->fmAufgaben->actPrintPreview->Execute();
    ASSERT_EQ(FServices->Shown.size(), 2);
    text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Prüfbögen nachbestellen"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Kasse zählen"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Tanken"_s)) << text.toStdString();
    EXPECT_EQ(subjects(aufgaben->fmAufgaben->vlvList),
        (QStringList { u"Kasse zählen"_s, u"Prüfbögen nachbestellen"_s }));
}

// With the database out of reach the print tells the failure and prints nothing; the module
// lists the rows again once the database is back.
TEST_F(TermineDB, APrintWithoutTheDatabaseTellsTheFailureAndTheListComesBack)
{
    InstallStandardBerichte();
    storeTermin(u"Elternabend"_s, Heute + 1, Heute + 1);
    auto *termine = open<TfrmTermine>(TermineTag);
    ASSERT_NE(termine, nullptr);
    TtiVTListView *list = termine->fmTermine->vlvList;
    EXPECT_EQ(subjects(list), QStringList { u"Elternabend"_s });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    {
        // The block keeps the outage short: the connection is cut for the print alone and restored
        // before the period is changed below.
        TDatabaseOutOfReach server(DatabaseName());
        server.Cut();
        termine->fmTermine->UpdateActions();
        termine->fmTermine->actPrintPreview->Execute();
        // No preview at all, not even an empty one, and exactly one message.
        EXPECT_TRUE(FServices->Shown.isEmpty());
        EXPECT_EQ(Texts(messages), QStringList { u"Die Verbindung zur Datenbank ist fehlgeschlagen."_s });
        server.Restore();
    }
    // Changing to the unlimited period makes the module read again, which works only on a
    // connection that has recovered.
    Choose(termine->cbZeitraum, 7); // all appointments
    EXPECT_EQ(subjects(list), QStringList { u"Elternabend"_s });
    EXPECT_EQ(termine->lblFooterText->text(), u"Anzahl der Einträge: 1"_s);
}

// Puts rows into the lists and dialogs before looking for layout problems, among them a long
// subject and a name with umlauts, since empty views would hardly show clipped text.
TEST_F(TermineDB, ModulesAndDialogsAreWholeOnScreen)
{
    storeTermin(u"Elternabend mit Vorstellung der neuen Fahrlehrer"_s, Heute + 1, Heute + 1,
        EncodeTime(19, 0), EncodeTime(21, 0));
    storeAufgabe(u"Prüfbögen bestellen"_s, Heute - 2, Heute + 1);
    storeTermin(u"Ferienkurs"_s, Heute, Heute + 2, EncodeTime(8, 0), EncodeTime(16, 0));
    storePerson<TFahrschueler>(u"Lea"_s, u"Öztürk"_s, EncodeDate(2000, 7, 3), true);
    auto *termine = open<TfrmTermine>(TermineTag);
    focusRow(termine->fmTermine->vlvList, 0);
    runDialog<TfrmTermin>(termine->fmTermine, termine->fmTermine->actEditListItem, [](TfrmTermin &d) {
        // Lets Qt handle the pending events, layout among them, before positions and sizes are
        // measured.
        QTest::qWait(0);
        EXPECT_EQ(LayoutProblems(&d), QStringList());
        SaveShot(&d, u"Termin"_s);
        d.btnCancel->click();
    });
    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    focusRow(aufgaben->fmAufgaben->vlvList, 0);
    runDialog<TfrmAufgabe>(aufgaben->fmAufgaben, aufgaben->fmAufgaben->actEditListItem, [](TfrmAufgabe &d) {
        QTest::qWait(0);
        EXPECT_EQ(LayoutProblems(&d), QStringList());
        SaveShot(&d, u"Aufgabe"_s);
        d.btnCancel->click();
    });
    for (int tag : { UebersichtTag, TermineTag, AufgabenTag }) {
        // The three modules are taken by their common base class, as only the widget itself is
        // looked at here.
        auto *module = open<TfrmCustomZeitraumModule>(tag);
        ASSERT_NE(module, nullptr);
        // Without a parent the module becomes a window of its own and can take the fixed size,
        // independent of the form around it.
        module->setParent(nullptr);
        module->resize(900, 600);
        module->show();
        QTest::qWait(0);
        EXPECT_EQ(LayoutProblems(module), QStringList());
        SaveShot(module, module->objectName());
        module->hide();
        // Back under the working area the form owns the module again and removes it together with
        // its other children.
        module->setParent(form->pnlWorkingArea);
    }
}

// Covers what the overview gathers from several tables: appointments split into days, birthdays of
// learners and instructors, and tasks. Rows that must stay out are stored beside those that must
// show.
TEST_F(TermineDB, TheOverviewShowsEachDayBirthdaysAndTasksOfThePeriod)
{
    // Runs from 30.06. to 02.07.2024. The first day lies before the period, so two rows are
    // expected, each with the times 22:00 and 08:00 of the whole appointment.
    storeTermin(u"Ferienkurs"_s, Heute - 1, Heute + 1, EncodeTime(22, 0), EncodeTime(8, 0));
    storeTermin(u"Vorbei"_s, Heute - 3, Heute - 2);
    storeTermin(u"Später"_s, Heute + 20, Heute + 20);
    const QString lea = storePerson<TFahrschueler>(u"Lea"_s, u"Öztürk"_s, EncodeDate(2000, 7, 3), true);
    // The birthday falls on 04.07., inside the week, so only the inactive state keeps this learner
    // out. The next one is active but has no birth date.
    storePerson<TFahrschueler>(u"Ina"_s, u"Inaktiv"_s, EncodeDate(1990, 7, 4), false);
    storePerson<TFahrschueler>(u"Ohne"_s, u"Datum"_s, 0, true);
    const QString max = storePerson<TFahrlehrer>(u"Max"_s, u"Lehrer"_s, EncodeDate(1980, 7, 5), true);
    // Begins on 03.07.2024 and so belongs to the week; "Im August" begins on 10.08.2024 and shows
    // only with a longer period.
    storeAufgabe(u"Prüfbögen bestellen"_s, Heute + 2, Heute + 3);
    storeAufgabe(u"Im August"_s, Heute + 40, Heute + 41);

    auto *module = open<TfrmTerminuebersicht>(UebersichtTag);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->cbZeitraum->Text(), u"nächste Woche"_s);
    // The age is the one reached in the period: 2024 less 2000 gives 24, and 2024 less 1980 gives
    // 44.
    EXPECT_EQ(rows(module->vstTermine),
        (QStringList { u"01.07.2024 | 22:00 | 08:00 | Ferienkurs"_s,
            u"02.07.2024 | 22:00 | 08:00 | Ferienkurs"_s,
            u"03.07.2024 |  |  | Geburtstag von %1 (wird 24)"_s.arg(lea),
            u"05.07.2024 |  |  | Geburtstag von %1 (wird 44)"_s.arg(max) }));
    // The entries stand in the same order as the tree's rows, so index 2 is the learner's
    // birthday. It carries an appointment object of its own, whose remark holds the
    // congratulation.
    EXPECT_TRUE(module->Eintraege()[2].IsGeburtstag);
    EXPECT_EQ(module->Eintraege()[2].Termin->Bemerkung(), u"Herzlichen Glückwunsch zum 24. Geburtstag!"_s);
    EXPECT_EQ(subjects(module->vlvAufgaben), QStringList { u"Prüfbögen bestellen"_s });
    EXPECT_EQ(module->lblFooterText->text(), u"Anzahl der Einträge: 4"_s);
    EXPECT_EQ(module->lblAufgabenFooter->text(), u"Anzahl der Einträge: 1"_s);

    // Rows of one day share their band colour.
    const auto &e = module->Eintraege();
    const QColor band1 = ColorToQColor(GetOptions().Farben()->BandFarbe1());
    const QColor band2 = ColorToQColor(GetOptions().Farben()->BandFarbe2());
    // The colour changes with the date: 01.07. takes the first, 02.07. the second and 03.07. the
    // first again.
    EXPECT_EQ(e[0].Bandfarbe, band1);
    EXPECT_EQ(e[1].Bandfarbe, band2);
    EXPECT_EQ(e[2].Bandfarbe, band1);

    module->tbtnHeute->click();
    EXPECT_EQ(module->cbZeitraum->Text(), u"Am Startdatum"_s);
    // With 01.07.2024 alone one day of "Ferienkurs" is left, and the task beginning on 03.07.
    // drops out.
    EXPECT_EQ(rows(module->vstTermine), QStringList { u"01.07.2024 | 22:00 | 08:00 | Ferienkurs"_s });
    EXPECT_EQ(subjects(module->vlvAufgaben), QStringList());
    Choose(module->cbZeitraum, 6); // "nächsten 4 Monate"
    // Two days of "Ferienkurs", two birthdays and "Später" on 21.07.2024 make five rows.
    EXPECT_EQ(module->vstTermine->topLevelItemCount(), 5);
    EXPECT_EQ(subjects(module->vlvAufgaben), (QStringList { u"Prüfbögen bestellen"_s, u"Im August"_s }));

    // The date column toggles its direction; another column keeps the order.
    module->vstTermineHeaderClick(1);
    EXPECT_EQ(module->vstTermine->topLevelItem(0)->text(4), u"Später"_s);
    module->vstTermineHeaderClick(4);
    EXPECT_EQ(module->vstTermine->topLevelItem(0)->text(4), u"Später"_s);
    // The click on the subject leaves the rows alone but tints that header, which marks a column
    // the list is not sorted by. The next click on the date clears the tint.
    EXPECT_EQ(module->vstTermine->headerItem()->background(4).color(),
        ColorToQColor(GetOptions().Farben()->DifferentSortColumnColor()));
    module->vstTermineHeaderClick(1);
    EXPECT_EQ(module->vstTermine->topLevelItem(0)->text(4), u"Ferienkurs"_s);
    EXPECT_EQ(module->vstTermine->headerItem()->background(4).style(), Qt::NoBrush);

    // Opened read-only, never changed.
    {
        // Each of the two blocks has its own presenter, which ends before the next is made, so
        // each count covers one dialog of one type.
        ScopedModalPresenter presenter([](QDialog &d) {
            auto &a = dynamic_cast<TfrmAufgabe &>(d);
            EXPECT_TRUE(a.btnOk->isHidden());
            EXPECT_EQ(a.edtBetreff->Text(), u"Prüfbögen bestellen"_s);
            a.btnCancel->click();
        });
        focusRow(module->vlvAufgaben, 0);
        module->vlvAufgaben->DoEdit();
        EXPECT_EQ(presenter.Count(), 1);
    }
    // The second row is the later day of "Ferienkurs". It opens the one appointment behind both
    // rows.
    module->vstTermine->setCurrentItem(module->vstTermine->topLevelItem(1));
    {
        ScopedModalPresenter presenter([](QDialog &d) {
            auto &t = dynamic_cast<TfrmTermin &>(d);
            EXPECT_TRUE(t.btnOk->isHidden());
            EXPECT_EQ(t.edtBetreff->Text(), u"Ferienkurs"_s);
            t.btnCancel->click();
        });
        module->vstTermineDblClick();
        EXPECT_EQ(presenter.Count(), 1);
    }
}

// A birthday on 29 February is kept on 1 March of a year without it, also when the period is
// that day alone: "Am Startdatum" and "Und nächster Tag" on 1 March 2023 show it, 28 February
// shows nothing.
TEST_F(TermineDB, ABirthdayOn29FebruaryShowsOn1MarchAlone)
{
    const QString lea = storePerson<TFahrschueler>(u"Lea"_s, u"Schaltjahr"_s, EncodeDate(2000, 2, 29), true);
    auto *module = open<TfrmTerminuebersicht>(UebersichtTag);
    ASSERT_NE(module, nullptr);
    const QString geburtstag = u"01.03.2023 |  |  | Geburtstag von %1 (wird 23)"_s.arg(lea);
    // Entry 0 is the start date alone and entry 1 adds the next day. From 28.02.2023 the next day
    // is 01.03.2023, so there the birthday shows with entry 1 but not with entry 0. The age is
    // 2023 less 2000, though the test clock stands in 2024.
    const struct
    {
        const char *name;
        QString start;
        int zeitraum;
        QStringList rows;
    } cases[] = {
        { "1 March alone", u"01.03.2023"_s, 0, { geburtstag } },
        { "1 March and the next day", u"01.03.2023"_s, 1, { geburtstag } },
        { "28 February alone", u"28.02.2023"_s, 0, {} },
        { "28 February and the next day", u"28.02.2023"_s, 1, { geburtstag } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TypeInto(module->edtStartdatum, c.start);
        // Return hands the typed date over before the period is chosen, so each case starts from
        // its own date and not from that of the case before.
        PressKey(module->edtStartdatum, Qt::Key_Return);
        Choose(module->cbZeitraum, c.zeitraum);
        EXPECT_EQ(rows(module->vstTermine), c.rows);
    }
}

// The overview is opened first and empty. Entries made in the other modules must then show when it
// is opened again, changes told through the observer must show at once, and a deletion in the
// overview must reach the task module.
TEST_F(TermineDB, TheOverviewFollowsChangesOfTheModules)
{
    auto *uebersicht = open<TfrmTerminuebersicht>(UebersichtTag);
    ASSERT_NE(uebersicht, nullptr);
    EXPECT_EQ(uebersicht->vstTermine->topLevelItemCount(), 0);

    auto *termine = open<TfrmTermine>(TermineTag);
    runDialog<TfrmTermin>(termine->fmTermine, termine->fmTermine->actAddListItem, [](TfrmTermin &d) {
        // Only the subject is typed: the preset day is 01.07.2024 and a new appointment has no
        // times, which gives the row with two empty cells expected below.
        TypeInto(d.edtBetreff, u"Neu im Modul"_s);
        d.btnOk->click();
    });
    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    runDialog<TfrmAufgabe>(aufgaben->fmAufgaben, aufgaben->fmAufgaben->actAddListItem, [](TfrmAufgabe &d) {
        TypeInto(d.edtBetreff, u"Heute erledigen"_s);
        d.btnOk->click();
    });
    ASSERT_EQ(subjects(aufgaben->fmAufgaben->vlvList), QStringList { u"Heute erledigen"_s });

    open<TfrmTerminuebersicht>(UebersichtTag);
    EXPECT_EQ(rows(uebersicht->vstTermine), QStringList { u"01.07.2024 |  |  | Neu im Modul"_s });
    ASSERT_EQ(subjects(uebersicht->vlvAufgaben), QStringList { u"Heute erledigen"_s });

    // A learner stored elsewhere shows at once while the overview is shown.
    const QString tim = storePerson<TFahrschueler>(u"Tim"_s, u"Neu"_s, EncodeDate(2006, 7, 2), true);
    // The learner was stored past the cached list, so that is emptied first; the notification
    // after it would otherwise let the overview work with the old learners.
    if (TdmDataBase *d = TdmDataBase::Instance())
        d->Cached<TFahrschuelerList>()->Clear();
    ObserverManager().SubjectFahrschueler()->Notify();
    // The birthday on 02.07. sorts behind the appointment on 01.07., so it is the last row.
    EXPECT_EQ(
        rows(uebersicht->vstTermine).last(), u"02.07.2024 |  |  | Geburtstag von %1 (wird 18)"_s.arg(tim));

    // Ticked off and deleted in the overview: gone in the tasks module as well.
    GetOptions().Fragen()->SetAskAufgabeLoeschenWennErledigt(true);
    TQuestionAnswers yes([](const MessageRequest &) { return mrYes; });
    clickCheck(uebersicht->vlvAufgaben, 0, true);
    EXPECT_EQ(Count(u"AUFGABE"_s), 0);
    EXPECT_EQ(uebersicht->vlvAufgaben->RowCount(), 0);
    open<TfrmAufgaben>(AufgabenTag);
    EXPECT_EQ(aufgaben->fmAufgaben->vlvList->RowCount(), 0);
}

TEST_F(TermineDB, TheOverviewOpensFirstAfterLogin)
{
    // The form is built here and not by open(), since open() would choose a module itself and hide
    // which one the login step picks.
    form = std::make_unique<TfrmMain>();
    LoginAs(nullptr);
    form->Controller().Steps().OpenFirstModule();
    EXPECT_EQ(form->CurrentModuleTag(), UebersichtTag);
    EXPECT_NE(qobject_cast<TfrmTerminuebersicht *>(form->CurrentModule()), nullptr);
}

// A refused save of a new appointment or task shows why and opens the dialog again with the
// input: cancelled, nothing is listed or stored; confirmed once the database takes it, it is
// stored and listed once.
TEST_F(TermineDB, AFailedSaveOfANewEntryOpensItsDialogAgainWithTheInput)
{
    // The text of this database exception has to turn up in the message the user sees, which is
    // checked below.
    Exec(u"create exception E_GESPERRT 'Gerade gesperrt'"_s);
    // Blocks or frees inserts into both tables with one call, by a trigger that raises the
    // exception for each new row.
    const auto sperren = [this](bool gesperrt) {
        for (const QString &table : { u"TERMIN"_s, u"AUFGABE"_s })
            Exec(gesperrt ? u"create trigger TR_%1_GESPERRT for %1 before insert as begin exception "
                            u"E_GESPERRT; end"_s.arg(table)
                          : u"drop trigger TR_%1_GESPERRT"_s.arg(table));
        // The connection is closed and opened again after each switch, so the next save runs on
        // one that was made after the trigger was created or dropped.
        gTIPerMgr().DisconnectDatabase();
        gTIPerMgr().ConnectDatabase(u"IBX"_s, { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s });
    };
    sperren(true);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    auto *termine = open<TfrmTermine>(TermineTag);
    ASSERT_NE(termine, nullptr);
    auto *aufgaben = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(aufgaben, nullptr);
    // Each module's add: the subject typed first, and how the dialog shown again ends.
    const auto add = [&](const QString &betreff, bool retry) {
        // Called once for each showing of the dialog, with shown counting them: the first types
        // the subject and is refused, the second finds the input again and either cancels or
        // retries. The generic parameter lets both dialog types share it.
        const auto drive = [&](auto &d, int &shown) {
            if (++shown == 1) {
                TypeInto(d.edtBetreff, betreff);
                d.btnOk->click();
                return;
            }
            EXPECT_EQ(d.edtBetreff->Text(), betreff) << "the input is shown again";
            if (retry) {
                // The block is lifted while the dialog is open, so the same input is confirmed
                // again without being typed anew.
                sperren(false);
                d.btnOk->click();
            } else {
                d.btnCancel->click();
            }
        };
        int shownTermin = 0, shownAufgabe = 0;
        open<TfrmTermine>(TermineTag);
        // Two showings: the first try and the dialog opened again after the refusal.
        EXPECT_EQ(runDialog<TfrmTermin>(termine->fmTermine, termine->fmTermine->actAddListItem,
                      [&](TfrmTermin &d) { drive(d, shownTermin); }),
            2);
        // The retry in the appointment dialog has freed both tables, so they are blocked again
        // before the task is tried. Without a retry the block is still in place.
        if (retry)
            sperren(true);
        open<TfrmAufgaben>(AufgabenTag);
        EXPECT_EQ(runDialog<TfrmAufgabe>(aufgaben->fmAufgaben, aufgaben->fmAufgaben->actAddListItem,
                      [&](TfrmAufgabe &d) { drive(d, shownAufgabe); }),
            2);
    };

    add(u"Geht verloren?"_s, false);
    // One message for each module, as the cancelled second showing raises none.
    ASSERT_EQ(messages.Requests().size(), 2);
    for (const MessageRequest &r : messages.Requests()) {
        EXPECT_EQ(r.Icon, mtError);
        EXPECT_TRUE(r.Text.contains(u"Gerade gesperrt"_s)) << r.Text.toStdString();
    }
    EXPECT_EQ(Count(u"TERMIN"_s) + Count(u"AUFGABE"_s), 0);
    EXPECT_EQ(termine->fmTermine->vlvList->RowCount(), 0) << "nothing that looks stored";
    EXPECT_EQ(aufgaben->fmAufgaben->vlvList->RowCount(), 0);

    // The cancelled round never lifted the block, so the first try here is refused again.
    add(u"Zweiter Versuch"_s, true);
    // The two messages of the first round and one more refusal in each module; the saves that went
    // through added none.
    EXPECT_EQ(messages.Requests().size(), 4);
    EXPECT_EQ(Scalar(u"select BETREFF from TERMIN"_s), u"Zweiter Versuch"_s);
    EXPECT_EQ(Scalar(u"select BETREFF from AUFGABE"_s), u"Zweiter Versuch"_s);
    EXPECT_EQ(subjects(termine->fmTermine->vlvList), QStringList { u"Zweiter Versuch"_s });
    EXPECT_EQ(subjects(aufgaben->fmAufgaben->vlvList), QStringList { u"Zweiter Versuch"_s });
}

// An edit of an appointment changed at another workstation is refused with the offer to reload
// (default "Nein"); "Nein" opens the dialog again with the input, and a cancel there leaves the
// stored appointment, which the list then shows.
TEST_F(TermineDB, AnAppointmentChangedElsewhereIsRefusedAndKeepsTheInput)
{
    const QString oid = storeTermin(u"Theorie"_s, Heute, Heute);
    auto *module = open<TfrmTermine>(TermineTag);
    ASSERT_NE(module, nullptr);
    // A box that offers "Nein" is answered with it, and a plain message with OK. Declining the
    // reload is what brings the dialog back with the input.
    TQuestionAnswers messages([](const MessageRequest &r) { return r.Buttons.contains(mrNo) ? mrNo : mrOk; });
    TtiVTListView *list = module->fmTermine->vlvList;
    focusRow(list, 0);
    int shown = 0;
    runDialog<TfrmTermin>(module->fmTermine, module->fmTermine->actEditListItem, [&](TfrmTermin &d) {
        if (++shown == 1) {
            // another workstation, while the dialog is open
            Exec(u"update TERMIN set BETREFF = 'Anderswo' where OID = :P1"_s, { oid });
            TypeInto(d.edtBetreff, u"Meins"_s);
            d.btnOk->click();
            return;
        }
        EXPECT_EQ(d.edtBetreff->Text(), u"Meins"_s) << "the input stays";
        d.btnCancel->click();
    });
    // The second showing follows the refusal, and its cancel ends the edit without another
    // question.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(messages.Requests().size(), 1);
    const MessageRequest &asked = messages.Requests().first();
    EXPECT_TRUE(
        asked.Text.startsWith(u"Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert"_s))
        << asked.Text.toStdString();
    EXPECT_EQ(asked.DefaultButton, mrNo);
    EXPECT_EQ(Scalar(u"select BETREFF from TERMIN"_s), u"Anderswo"_s);
    EXPECT_EQ(subjects(list), QStringList { u"Anderswo"_s }) << "what is stored, never the unsaved input";
}

// "Ja" to storing the changes of a done task, and the save fails: the error shows and the
// dialog opens again with the input; once the database takes it, OK stores it.
TEST_F(TermineDB, AFailedSaveOfADoneTaskAfterJaOpensItsDialogAgain)
{
    storeAufgabe(u"Rechnung schreiben"_s, Heute - 3, Heute + 1, true);
    // Updates are forbidden after the task is stored and before its dialog opens, so the list
    // loads normally and only the save fails.
    Forbid(u"AUFGABE"_s, u"update"_s);
    auto *module = open<TfrmAufgaben>(AufgabenTag);
    ASSERT_NE(module, nullptr);
    TfmCustomListFrame *frame = module->fmAufgaben;
    focusRow(frame->vlvList, 0);
    // Says "Ja" to the question about the done task and OK to the error that follows it.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    int round = 0;
    EXPECT_EQ(runDialog<TfrmAufgabe>(frame, frame->actEditListItem,
                  [&](TfrmAufgabe &d) {
                      if (round++ == 0) {
                          TypeInto(d.edtBetreff, u"Rechnung schreiben!"_s);
                          d.btnOk->click();
                          return;
                      }
                      // The first OK has led to two messages in order: the question, then the
                      // error of the failed save.
                      ASSERT_EQ(messages.Requests().size(), 2) << Texts(messages).join(u'|').toStdString();
                      EXPECT_TRUE(messages.Requests().first().Text.startsWith(
                          u"Sie haben eine \"erledigte\" Aufgabe bearbeitet."_s));
                      EXPECT_EQ(messages.Requests().last().Icon, mtError);
                      EXPECT_EQ(d.edtBetreff->Text(), u"Rechnung schreiben!"_s) << "the input is shown again";
                      EXPECT_EQ(Scalar(u"select BETREFF from AUFGABE"_s), u"Rechnung schreiben"_s);
                      // Updates are allowed while the dialog is open again, so the second OK
                      // stores the input shown without retyping.
                      Allow(u"AUFGABE"_s);
                      d.btnOk->click();
                  }),
        2);
    EXPECT_EQ(Scalar(u"select BETREFF from AUFGABE"_s), u"Rechnung schreiben!"_s);
    // In the task list column 2 is the subject. The list has to show the text as stored after the
    // second try.
    EXPECT_EQ(frame->vlvList->Model()->CellText(frame->vlvList->ObjectAt(0), 2), u"Rechnung schreiben!"_s);
}
