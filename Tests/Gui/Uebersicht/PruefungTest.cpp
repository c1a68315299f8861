/*
 * Drives the exam page of the overview and its modal dialog through the same widgets a user
 * operates, then checks the outcome in the list, the info label and the tables PRUEFUNGSTERMIN and
 * KOSTENPOSTEN. The fixture supplies one training for class B with exam prices and one examiner;
 * the tests open the page on that training and run the add, edit and delete actions of its list.
 * An action blocks while its dialog is up, so the message recorder and the modal presenter have to
 * be in place before Execute() is called. The presenter's callback plays the user and must leave
 * the dialog closed.
 */
#include "QuestionDefaults.h"
#include "UebersichtTestSupport.h"

#include "Gui/Customs/fm_CustomListFrame.h"
#include "Gui/Uebersicht/fm_UebersichtPruefung.h"
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/Edits.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

#include <QComboBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Shared ground for the exam tests: a training whose price list holds fees for class B, so that
// storing an exam can also write a fee.
class Pruefung : public UebersichtFixture
{
protected:
    void SetUp() override
    {
        UebersichtFixture::SetUp();
        auto *liste = new TPreisliste;
        // Currency::FromRaw takes the amount with four implied decimals: 85 * 10000 = 850000
        // stands for 85.0000, which is the text RecordsAnExamWithItsFee later reads from
        // KOSTENPOSTEN. Theory and practice have different prices, so a fee taken from the wrong
        // one would show.
        TPruefungPreis &b = *liste->PreisDaten().PruefungPreise().FindByKlasse(fskB);
        b.SetTheoriepruefung(Currency::FromRaw(qint64(85) * 10000));
        b.SetTheoriepruefungMwStSatz(19);
        b.SetPraxispruefung(Currency::FromRaw(qint64(150) * 10000));
        b.SetPraxispruefungMwStSatz(19);
        // the learner was born on 29 February 2008
        ausbildungOID = BAusbildung(u"Liam"_s, u"O'Brien"_s, Preisliste(liste));

        // The examiner is saved before a test opens the page, so that the dialog can offer
        // "Strenger" in its examiner box.
        TFahrpruefer pruefer;
        pruefer.SetVorname(u"Jörg"_s);
        pruefer.SetNachname(u"Strenger"_s);
        pruefer.Save();
    }

    TfmUebersichtPruefung *Open() { return OpenPage<TfmUebersichtPruefung>(ausbildungOID, u"Prüfung"_s); }

    /// Fills the dialog as a user would and clicks OK.
    static void Fill(TfrmUebersichtPruefungstermin &dlg, const QString &datum, const QString &art,
        const QString &ergebnis = u"offen"_s)
    {
        // The date is typed and the editor left before the rest is filled in, as leaving is the
        // moment at which the field accepts or rejects its text. OK comes last, so after this call
        // a visible dialog means that the input was refused.
        TypeInto(dlg.edtDatum, datum);
        LeaveEditor(dlg.edtDatum);
        Pick(dlg.lcbPruefart, art);
        Pick(dlg.lcbErgebnis, ergebnis);
        dlg.btnOk->click();
    }

    /// A stored exam of the training with its fee.
    TPruefungstermin *Stored(TfmUebersichtPruefung *page, const QString &art, const QString &ergebnis)
    {
        // The exam joins the training's own list before it is saved together with its fee, and the
        // refresh then makes the page show it. The caller gets the pointer to that same object and
        // can select or change the exam through it.
        auto *p = new TPruefungstermin;
        p->SetAusbildungOID(ausbildungOID);
        p->SetKlasse(fskB);
        p->SetPruefart(art);
        p->SetErgebnis(ergebnis);
        p->SetDatum(EncodeDate(2026, 5, 2));
        page->Ausbildung()->Pruefungstermine().Add(p);
        page->Ausbildung()->SaveNewPruefungWithPosten(p);
        page->RefreshModule(page->Ausbildung());
        return p;
    }

    // The training's OID fills :P1, so the statement passed in needs exactly that one parameter.
    QString Scalar1(const QString &sql) { return Scalar(sql, ausbildungOID); }

    // Set once in SetUp; Open, Stored and Scalar1 all work on this training.
    QString ausbildungOID;
};

// A theory exam is recorded with its fee; the error points are open only to a theory exam
// that was taken.
TEST_F(Pruefung, RecordsAnExamWithItsFee)
{
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // This runs inside Execute() further down. The checks between the picks follow the state of
    // the error field step by step: open theory exam disabled, failed theory exam enabled,
    // practical exam disabled.
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtPruefungstermin &>(d);
        EXPECT_EQ(dlg.windowTitle(), u"Prüfungstermin"_s);
        EXPECT_EQ(dlg.cbKlasse->Text(), u"B"_s); // the only class of the training
        Pick(dlg.lcbPruefart, u"theoretisch"_s);
        Pick(dlg.lcbErgebnis, u"offen"_s);
        EXPECT_FALSE(dlg.edtFehlerzahl->isEnabled());
        Pick(dlg.lcbErgebnis, u"nicht bestanden"_s);
        EXPECT_TRUE(dlg.edtFehlerzahl->isEnabled());
        // The 12 has to outlast the switch to "praktisch" and back, because the stored row is
        // checked for it below.
        SpinTo(dlg.edtFehlerzahl, 12);
        Pick(dlg.lcbPruefart, u"praktisch"_s);
        EXPECT_FALSE(dlg.edtFehlerzahl->isEnabled());
        Pick(dlg.lcbPruefart, u"theoretisch"_s);
        Pick(dlg.lcbFahrpruefer, u"Strenger"_s);
        // a date after 31.12.2099 is no date here: the field keeps the last one
        TypeInto(dlg.edtDatum, u"02.06.2026"_s);
        LeaveEditor(dlg.edtDatum);
        // One day past the last accepted date. Leaving the editor brings the message "Ungültiges
        // Datum" and puts 02.06.2026 back, so the OK that follows stores a valid date.
        TypeInto(dlg.edtDatum, u"01.01.2100"_s);
        LeaveEditor(dlg.edtDatum);
        EXPECT_EQ(dlg.edtDatum->Date(), EncodeDate(2026, 6, 2));
        dlg.btnOk->click();
    });
    ASSERT_TRUE(page->ListFrame->actAddListItem->Execute());
    EXPECT_EQ(Texts(messages), QStringList { u"Ungültiges Datum"_s });
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 1"_s);
    // The three columns are read as one string: T for the theory exam, D for not passed and 12
    // error points give "TD12".
    EXPECT_EQ(Scalar1(u"select PRUEFART || ERGEBNIS || FEHLERZAHL from PRUEFUNGSTERMIN "
                      u"where AUSBILDUNG_OID = :P1"_s),
        u"TD12"_s);
    // Category P, a blank and the theory price from SetUp; 150.0000 here would mean that the
    // practical price was charged.
    EXPECT_EQ(Scalar1(u"select KATEGORIE || ' ' || BETRAG from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s),
        u"P 85.0000"_s);
    const TtiVTListView *list = page->ListFrame->vlvList;
    // Stops the test on a wrong row count, since the lines below read the object of row 0.
    ASSERT_EQ(list->RowCount(), 1);
    const QStringList cells { list->Model()->CellText(list->ObjectAt(0), 1),
        list->Model()->CellText(list->ObjectAt(0), 2), list->Model()->CellText(list->ObjectAt(0), 3),
        list->Model()->CellText(list->ObjectAt(0), 4), list->Model()->CellText(list->ObjectAt(0), 5),
        list->Model()->CellText(list->ObjectAt(0), 6) };
    EXPECT_EQ(cells,
        (QStringList {
            u"02.06.2026"_s, u"B"_s, u"theoretisch"_s, u"Strenger, Jörg"_s, u"nicht bestanden"_s, u"12"_s }));
}

// A second theory exam for B is refused while the first is open or passed; a practical one
// and one after a failed exam are accepted. The refused dialog stays open.
TEST_F(Pruefung, RefusesADuplicateExam)
{
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    // This one exam stays the first exam for all cases; only its result changes from case to case.
    TPruefungstermin *first = Stored(page, u"T"_s, u"O"_s);
    // The cases build on each other, so their order matters. The table holds 1 exam during the two
    // refusals, 2 after the practical exam and 3 after the last case.
    const struct
    {
        const char *name;
        QString ersteErgebnis;
        QString art;
        bool refused;
    } cases[] = {
        { "open theory exam", u"O"_s, u"theoretisch"_s, true },
        { "passed theory exam", u"B"_s, u"theoretisch"_s, true },
        { "practical exam", u"B"_s, u"praktisch"_s, false },
        { "after a failed one", u"D"_s, u"theoretisch"_s, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The new result goes into a copy, because the save takes the stored exam and its changed
        // version as two separate objects. Assign carries over the other values, so that just the
        // result differs.
        TPruefungstermin changed;
        changed.Assign(*first);
        changed.SetErgebnis(c.ersteErgebnis);
        page->Ausbildung()->SavePruefungWithPosten(first, changed);
        // Counted after the first exam was updated and before the dialog opens, so the difference
        // is what the dialog stored.
        const qint64 before = Count(u"PRUEFUNGSTERMIN"_s);
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        bool stayedOpen = false;
        ScopedModalPresenter presenter([&](QDialog &d) {
            auto &dlg = static_cast<TfrmUebersichtPruefungstermin &>(d);
            Fill(dlg, u"02.06.2026"_s, c.art);
            // Fill has already clicked OK, so visibility now tells refusal from acceptance. A
            // refused dialog has to be cancelled here, or Execute() would not return.
            stayedOpen = d.isVisible();
            if (stayedOpen)
                dlg.btnCancel->click();
        });
        page->ListFrame->actAddListItem->Execute();
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), before + (c.refused ? 0 : 1));
        EXPECT_EQ(Texts(messages),
            c.refused ? QStringList { u"Für die Klasse haben Sie schon eine Prüfung erfolgreich\r\n"
                                      u"abgelegt, oder sind für die Prüfung angemeldet."_s }
                      : QStringList());
    }
    // newest first
    const TtiVTListView *list = page->ListFrame->vlvList;
    // The exam from Stored plus the two accepted ones. Both accepted exams carry 02.06.2026, so
    // only the first and last row are compared and the order of the two equal dates is left open.
    ASSERT_EQ(list->RowCount(), 3);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 1), u"02.06.2026"_s);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(2), 1), u"02.05.2026"_s);
}

// A learner born on 29 February 2008 is too young for a practical exam for B in March 2024:
// the explanation is shown, the dialog stays open and nothing is stored.
TEST_F(Pruefung, RefusesAnExamBeforeTheMinimumAge)
{
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtPruefungstermin &>(d);
        // Born on 29 February 2008, the learner is 16 years and one day old on this date.
        Fill(dlg, u"01.03.2024"_s, u"praktisch"_s);
        EXPECT_TRUE(d.isVisible());
        dlg.btnCancel->click();
    });
    page->ListFrame->actAddListItem->Execute();
    // The size is asserted first because first() needs an entry. The wording is left open; it just
    // has to be an error with some text.
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests().first().Icon, mtError);
    EXPECT_FALSE(messages.Requests().first().Text.isEmpty());
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 0);
    // The fee table is checked as well, since a refused exam must not leave a charge behind.
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
}

// When the fee cannot be written, the exam is not stored either; the dialog shows the error
// and keeps the typed input, and cancelling leaves the list as it was.
TEST_F(Pruefung, AFailedFeeKeepsTheDialogOpenAndStoresNothing)
{
    // Only inserts into KOSTENPOSTEN are blocked, not those into PRUEFUNGSTERMIN. An empty exam
    // table at the end therefore shows that exam and fee are stored together or not at all.
    Forbid(u"KOSTENPOSTEN"_s, u"insert"_s);
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtPruefungstermin &>(d);
        Fill(dlg, u"02.06.2026"_s, u"theoretisch"_s);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dlg.edtDatum->Text(), u"02.06.2026"_s);
        EXPECT_EQ(dlg.lcbPruefart->Text(), u"theoretisch"_s);
        dlg.btnCancel->click();
    });
    // Execute() stands on the left of && and so runs in any case. The expectation rules out an
    // action that reports success and also leaves a row in the list.
    EXPECT_FALSE(page->ListFrame->actAddListItem->Execute() && page->ListFrame->vlvList->RowCount() > 0);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests().first().Text.contains(u"GESPERRT"_s, Qt::CaseInsensitive))
        << messages.Requests().first().Text.toStdString();
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 0);
    EXPECT_EQ(page->ListFrame->vlvList->RowCount(), 0);
    // The training's list in memory must be empty too; an exam left there would come back with the
    // next refresh of the page.
    EXPECT_EQ(page->Ausbildung()->Pruefungstermine().Count(), 0);
}

// Editing a date moves the fee's text along; deleting asks and takes the fee with the exam.
TEST_F(Pruefung, EditsAndDeletesAnExamWithItsFee)
{
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    TPruefungstermin *p = Stored(page, u"T"_s, u"O"_s);
    // Edit and delete work on the selected row, so the stored exam is selected first.
    page->ListFrame->vlvList->SelectByOID(p->OIDAsString(), true);
    // The same recorder serves both actions. Yes is the answer to the question before deleting;
    // the edit is expected to ask nothing.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtPruefungstermin &>(d);
        TypeInto(dlg.edtDatum, u"09.05.2026"_s);
        LeaveEditor(dlg.edtDatum);
        dlg.btnOk->click();
    });
    // The actions are updated after the selection changed, so that their state fits the selected
    // row when they are executed.
    page->ListFrame->UpdateActions();
    ASSERT_TRUE(page->ListFrame->actEditListItem->Execute());
    // The exam was stored with 02.05.2026; the booking text must now end with the new date.
    EXPECT_TRUE(
        Scalar1(u"select BUCHTEXT from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s).endsWith(u"09.05.2026"_s));
    EXPECT_EQ(Texts(messages), QStringList());

    // The row is not selected again, so this also relies on the edited exam still being the
    // selected one.
    page->ListFrame->UpdateActions();
    page->ListFrame->actDeleteListItem->Execute();
    EXPECT_EQ(Texts(messages), QStringList { u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s });
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 0);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
}

// An exam that another workstation deleted is said to be gone when it is to be edited or
// deleted here, and leaves the page; no question is asked about it.
TEST_F(Pruefung, AnExamDeletedElsewhereIsSaidToBeGone)
{
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    const struct
    {
        const char *name;
        TAction *action;
    } cases[] = {
        { "Bearbeiten", page->ListFrame->actEditListItem },
        { "Löschen", page->ListFrame->actDeleteListItem },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a new exam, because the round before removed all of them from the table
        // and the page.
        TPruefungstermin *p = Stored(page, u"T"_s, u"O"_s);
        page->ListFrame->vlvList->SelectByOID(p->OIDAsString(), true);
        // Plain SQL bypasses the page: the rows are gone while the exam is still in memory and
        // selected in the list, as after a deletion at another workstation.
        Exec(u"delete from KOSTENPOSTEN"_s);
        Exec(u"delete from PRUEFUNGSTERMIN"_s);
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        int opened = 0;
        // No dialog is expected. Should one open, it is closed at once, so the test fails on the
        // counter instead of waiting for input.
        ScopedModalPresenter presenter([&](QDialog &d) {
            ++opened;
            d.reject();
        });
        page->ListFrame->UpdateActions();
        c.action->Execute();
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(Texts(messages),
            QStringList { u"Der Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht."_s });
        EXPECT_EQ(page->ListFrame->vlvList->RowCount(), 0);
        EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 0"_s);
    }
}

// An exam that another workstation stored shows when the page is shown again, and while the
// page is open its registration made a duplicate is refused with the exam on the page.
TEST_F(Pruefung, AnExamStoredElsewhereShowsOnThePage)
{
    TfmUebersichtPruefung *page = Open();
    ASSERT_TRUE(page);
    const TtiVTListView *list = page->ListFrame->vlvList;
    ASSERT_EQ(list->RowCount(), 0);
    // Inserts an open theory exam for class B straight into the table, without a fee and without
    // telling the page. The caller gives the OID, which has to differ for rows that exist
    // together.
    const auto storeElsewhere = [&](const QString &oid, const QString &datum) {
        Exec(u"insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, DATUM, KLASSE, PRUEFART, ERGEBNIS) "
             u"values (:P1, :P2, :P3, :P4, 'T', 'O')"_s,
            { oid, ausbildungOID, datum, int(fskB) });
    };
    storeElsewhere(u"P000000000000001"_s, u"2026-05-02"_s);
    // Leaving for another page and coming back is what makes the page read its exams again.
    ShowPage(u"Theorie"_s);
    ShowPage(u"Prüfung"_s);
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 1), u"02.05.2026"_s);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 1"_s);

    // the page shown again with the overview, after another module of the side bar
    storeElsewhere(u"P000000000000003"_s, u"2026-05-16"_s);
    constexpr int NotizenTag = 5;
    MainWindow->SideBarItemClick(NotizenTag);
    // The signal is emitted by hand, which calls the connected slots just as a click on the item
    // would.
    Q_EMIT MainWindow->SideBar->itemClicked(MainWindow->SideBar->item(1));
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 2"_s);

    // The page still lists the exams of 2 and 16 May while the table now holds just the one of 9
    // May. A single row dated 09.05.2026 at the end can thus come only from reading the table
    // again during the refusal.
    Exec(u"delete from PRUEFUNGSTERMIN"_s);
    storeElsewhere(u"P000000000000002"_s, u"2026-05-09"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    ScopedModalPresenter presenter([&](QDialog &d) {
        auto &dlg = static_cast<TfrmUebersichtPruefungstermin &>(d);
        Fill(dlg, u"02.06.2026"_s, u"theoretisch"_s);
        if (d.isVisible())
            dlg.btnCancel->click();
    });
    page->ListFrame->actAddListItem->Execute();
    EXPECT_EQ(Texts(messages).size(), 1);
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->Model()->CellText(list->ObjectAt(0), 1), u"09.05.2026"_s);
    EXPECT_EQ(page->lblInfoText->text(), u"Anzahl der Einträge: 1"_s);
}

} // namespace
