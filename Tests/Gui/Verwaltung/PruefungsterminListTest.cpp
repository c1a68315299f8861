/*
 * Drives the list of exam dates and the dialogs opened from it against a real database, through
 * the actions, editors and clicks a user would use. The fixture stores one examiner, two trainings
 * and four exams under a clock fixed at 14.12.2026; each test opens the list, acts in the callback
 * that openList or withDialog runs, and then compares three places: the rows on screen, the table
 * contents and the text of the printed PDF. Changes by another workstation are imitated with plain
 * SQL that goes past the program's objects. The expected rows and counts depend on the seeded
 * dates, so shifting the clock or one exam changes the results of many tests.
 */
#include "../Stammdaten/StammdatenTestSupport.h"

#include "Core/u_FileUtils.h"
#include "Gui/Customs/u_ZeitraumBar.h"
#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_CustomPruefungsPrintSelect.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminList.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminSE.h"
#include "LayoutCheck.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Rtl/IniFile.h"

#include "QuestionDefaults.h"
#include <QApplication>
#include <QHeaderView>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Used in two forms: as a bit position in the classes applied for (1 << 5 = 32) and as the plain
// number in the KLASSE column. The SQL texts below write the 5 out, so they must change together
// with this constant.
constexpr int KlasseB = 5;

// Seeds the same small world for each test. Anna has an open theory and an open practical exam,
// Ben a passed theory and an open practical one. Tests that need more learners add them before
// opening the list.
class PruefungsterminList : public StammdatenFixture
{
protected:
    // The order matters: exam() reads the member Pruefer and takes a training's OID, so the
    // examiner and both trainings must be stored before the first exam.
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        // The periods offered by the list count from this day: one week ends on 21.12.2026, four
        // weeks on 11.01.2027 and eight weeks on 08.02.2027. "Today" in the messages and in new
        // exams is this day too.
        SetClock([] { return EncodeDateTime(2026, 12, 14, 9, 0); });
        storeFahrschuleUndArt();
        Pruefer = store<TFahrpruefer>([](TFahrpruefer &f) {
            f.SetNachname(u"Prüfer"_s);
            f.SetVorname(u"Paul"_s);
        });
        Anna = ausbildung(u"Anna"_s, u"Äbele"_s);
        Ben = ausbildung(u"Ben"_s, u"Özdemir"_s);
        // The three open exams lie 2, 9 and 37 days ahead, so the periods of one, four and eight
        // weeks list one, two and three of them.
        AnnaTheorie = exam(Anna, EncodeDate(2026, 12, 16), u"T"_s, u"O"_s);
        BenPraxis = exam(Ben, EncodeDate(2026, 12, 23), u"P"_s, u"O"_s);
        // Its OID is not kept because no test addresses the row, but it counts: tests that count
        // the table start from 4.
        exam(Ben, EncodeDate(2026, 12, 15), u"T"_s, u"B"_s); // passed: not listed
        AnnaSpaet = exam(Anna, EncodeDate(2027, 1, 20), u"P"_s, u"O"_s);
    }
    void TearDown() override
    {
        // Hands over an empty function in place of the fixed clock, so that 14.12.2026 does not
        // stay set for whatever runs after this test.
        SetClock({});
        StammdatenFixture::TearDown();
    }
    // Stores the learner first, because the training refers to it by OID, and returns the OID of
    // the training, not of the learner. The default birth date makes the learner 26 on the fixed
    // day; tests that need someone too young pass 01.01.2012, which gives 14.
    QString ausbildung(const QString &vorname, const QString &nachname,
        TDateTime geburt = EncodeDate(2000, 2, 29), const QString &preisliste = {})
    {
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
            f.SetGeburtsdatum(geburt);
            f.SetTelefon1(u"0931 4711"_s);
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            // A bit set with one bit per class: only bit 5 is set, so the training is for B alone.
            a.SetKlassenBeantragt(1 << KlasseB);
            a.SetPreislisteOID(preisliste);
        });
    }
    /// A price list whose theory exam of B costs 85,00 €.
    QString preisliste()
    {
        // b is a reference into the list's own entry; with a copy the price would be set on a
        // temporary and the stored list would lack it. The lookup result is dereferenced
        // unchecked, so a new list must already hold an entry for class B.
        return store<TPreisliste>([](TPreisliste &l) {
            l.SetName(u"Standard"_s);
            TPruefungPreis &b = *l.PreisDaten().PruefungPreise().FindByKlasse(KlasseB);
            b.SetTheoriepruefung(Currency(85));
            b.SetTheoriepruefungMwStSatz(19);
        });
    }
    // Takes the codes as they stand in the table: kind T for theory and P for practice; result O
    // for open, B for passed and N for "nicht angetreten". The parameter ausbildung hides the
    // method of that name inside the body.
    QString exam(const QString &ausbildung, TDateTime datum, const QString &art, const QString &ergebnis)
    {
        return store<TPruefungstermin>([&](TPruefungstermin &p) {
            p.SetAusbildungOID(ausbildung);
            p.SetFahrprueferOID(Pruefer);
            p.SetDatum(datum);
            p.SetKlasse(KlasseB);
            p.SetPruefart(art);
            p.SetErgebnis(ergebnis);
        });
    }
    /// The collective entry for class B and kind on the day, opened from the list.
    void sammeleintrag(
        TfrmPruefungsterminList &list, const std::function<void(TfrmPruefungsterminSE &)> &drive)
    {
        // The first callback opens the dialog, the second works in it. The returned count must be
        // checked: if the dialog did not open, drive would not run and its expectations would be
        // skipped without a failure.
        const int shown = withDialog<TfrmPruefungsterminSE>([&] { list.actSammeleintrag->Execute(); },
            [&](TfrmPruefungsterminSE &d) {
                EXPECT_TRUE(d.Nodes().isEmpty()); // no class, no kind yet
                drive(d);
            });
        EXPECT_EQ(shown, 1);
    }
    // The dialog lists learners only once class and kind are chosen, so the kind comes last and
    // completes the entry. With a class already chosen, a second call passes through the steps in
    // between, which is harmless as long as nothing is pending.
    static void setEntry(TfrmPruefungsterminSE &d, TDateTime datum, const QString &klasse, const QString &art)
    {
        d.dedDatum->SetDate(datum);
        Choose(d.cbKlasse, d.cbKlasse->Items().indexOf(klasse));
        ChooseLookup(d.lcbPruefart, art);
    }
    // Gives the captions in list order. The star marks a row that stands for an exam already
    // stored; a row without it would become a new exam when ticked.
    static QStringList names(const TfrmPruefungsterminSE &d)
    {
        QStringList result;
        for (const auto &n : d.Nodes())
            result << n.BaseItem->Caption() + (n.Bestand ? u" *"_s : QString());
        return result;
    }
    // Searches by the OID of the training, so callers pass Anna and not AnnaTheorie. It gives -1
    // for someone not listed. Rows shift when the date or the filter changes, which is why tests
    // ask again before each use instead of keeping a number.
    static int rowOf(const TfrmPruefungsterminSE &d, const QString &ausbildung)
    {
        for (int row = 0; row < d.Nodes().size(); ++row)
            if (d.Nodes().at(row).BaseItem->OIDAsString() == ausbildung)
                return row;
        return -1;
    }
    // Reads the rows in the order shown, so comparing the result checks the sorting as well as the
    // contents.
    static QStringList oids(const TtiVTListView *list)
    {
        QStringList result;
        for (int row = 0; row < list->RowCount(); ++row)
            result << list->ObjectAt(row)->OID().AsString();
        return result;
    }

    /// The toolbar's button of action, which takes no focus from a click.
    static QAbstractButton *toolButton(TfrmPruefungsterminList &list, QAction *action)
    {
        // The result is null if the action has no widget on the toolbar or the widget is no
        // button.
        return qobject_cast<QAbstractButton *>(list.tbToolbar->widgetForAction(action));
    }

    // OIDs written by SetUp: the examiner, the two trainings (not the learners) and the three open
    // exams.
    QString Pruefer, Anna, Ben, AnnaTheorie, BenPraxis, AnnaSpaet;
};

} // namespace

TEST_F(PruefungsterminList, ListsTheOpenExamsOfThePeriodAndPrintsThem)
{
    // Each test that prints calls this first, before the list is opened.
    InstallStandardBerichte();
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            EXPECT_EQ(list.windowTitle(), u"Übersicht Prüfungstermine"_s);
            EXPECT_EQ(list.pnlZeitraum->cbZeitraum->Text(), u"nächsten 4 Wochen"_s);
            EXPECT_TRUE(LayoutProblems(&list).isEmpty()) << LayoutProblems(&list).join(u"\n"_s).toStdString();
            EXPECT_EQ(ToolBarGaps(&list), QStringList());
            SaveShot(&list, u"PruefungsterminList"_s);
            // Both filters show here: AnnaSpaet lies beyond 11.01.2027, and Ben's passed exam of
            // 15.12.2026 is missing although its date is within the period.
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis }));
            const TPerObjAbs *first = list.vlvList->ObjectAt(0);
            const TObjectListModel *m = list.vlvList->Model();
            // Columns 0 to 4 and 6 are compared; column 5 is left out on purpose of the numbering,
            // so the examiner follows the class directly in the expected list.
            EXPECT_EQ((QStringList { m->CellText(first, 0), m->CellText(first, 1), m->CellText(first, 2),
                          m->CellText(first, 3), m->CellText(first, 4), m->CellText(first, 6) }),
                (QStringList { u"16.12.2026"_s, u"Äbele, Anna"_s, u"29.02.2000"_s, u"0931 4711"_s, u"B"_s,
                    u"Prüfer, Paul"_s }));
            // Eight weeks reach to 08.02.2027, which brings in the exam of 20.01.2027.
            Choose(list.pnlZeitraum->cbZeitraum, 3); // nächsten 8 Wochen
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis, AnnaSpaet }));
            // by the learner ascending only, however often its header is clicked; by date both ways
            QHeaderView *header = list.vlvList->Tree()->header();
            const auto clickHeader = [&](int column) { ClickHeader(list.vlvList->Tree(), column); };
            // The second click is the one that matters, since a usual header would turn the order
            // round on it. Anna's two exams stay together, the earlier one first, and Ben follows
            // because Ä sorts before Ö.
            for (int click = 0; click < 2; ++click) {
                clickHeader(1);
                EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, AnnaSpaet, BenPraxis }));
                EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
            }
            // Coming from another column, the first click on the date sorts ascending; the click
            // after it reverses the order.
            clickHeader(0);
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis, AnnaSpaet }));
            clickHeader(0);
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaSpaet, BenPraxis, AnnaTheorie }));
            // Narrows the list to the days up to 21.12.2026, so that the print below can be seen
            // to follow the chosen period: Ben's exam of 23.12.2026 must be missing there too.
            Choose(list.pnlZeitraum->cbZeitraum, 0); // nächste Woche
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie }));

            // Brings the actions' enabled state up to date by hand, so that Execute does not meet
            // a state from before the last change.
            list.ActionList->UpdateActions();
            list.actPrintPreview->Execute();
            // Has to be an ASSERT: last() on an empty list is undefined. It leaves only this
            // callback, not the whole test.
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
            EXPECT_TRUE(text.contains(u"14.12.2026 bis 21.12.2026"_s)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"Äbele, Anna"_s)) << text.toStdString();
            EXPECT_FALSE(text.contains(u"Özdemir"_s)) << text.toStdString();
        });
}

// The list prints the open exams as stored: another workstation entered a result for one of the
// exams the list shows.
TEST_F(PruefungsterminList, PrintsTheOpenExamsAsStored)
{
    InstallStandardBerichte();
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis }));
            // Written straight to the table, so the open list still holds BenPraxis as open when
            // the print starts. D stands here simply for a result other than O.
            Exec(u"update PRUEFUNGSTERMIN set ERGEBNIS = 'D' where OID = :P1"_s, { BenPraxis });
            list.ActionList->UpdateActions();
            list.actPrintPreview->Execute();
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
            EXPECT_TRUE(text.contains(u"Äbele, Anna"_s)) << text.toStdString();
            EXPECT_FALSE(text.contains(u"Özdemir"_s)) << text.toStdString();
            // Printing has refreshed the screen as well: the row of the exam that is no longer
            // open is gone without the list being reopened.
            EXPECT_EQ(oids(list.vlvList), QStringList { AnnaTheorie });
        });
}

TEST_F(PruefungsterminList, AnExamIsEditedAndDeletedThroughTheList)
{
    // Records each message and answers it with Yes. One answer is enough for this test because the
    // only question expected is the one before deleting.
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            // Editing and deleting act on the selected row, so the selection comes first and the
            // actions are updated after it.
            list.vlvList->SelectByOID(BenPraxis, false);
            list.ActionList->UpdateActions();
            const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actEditItem->Execute(); },
                [&](TfrmUebersichtPruefungstermin &d) {
                    // Typed text is taken over when the editor is left; clicking OK without that
                    // step would not test the same path as a user's input.
                    TypeInto(d.edtDatum, u"15.12.2026"_s);
                    LeaveEditor(d.edtDatum);
                    d.btnOk->Click();
                });
            EXPECT_EQ(shown, 1);
            // A plain change of date must go through without any question. The delete question
            // further down is therefore the first message.
            EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u"\n"_s).toStdString();
            EXPECT_TRUE(column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).startsWith(u"15.12.2026"_s))
                << column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).toStdString();
            // The order has turned round: the 15th now comes before Anna's exam on the 16th, so
            // the list was both refreshed and sorted again.
            EXPECT_EQ(oids(list.vlvList), (QStringList { BenPraxis, AnnaTheorie }));

            list.vlvList->SelectByOID(AnnaTheorie, false);
            list.ActionList->UpdateActions();
            list.actDeleteItem->Execute();
            EXPECT_EQ(Texts(messages).last(), u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s);
            EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where OID = :P1"_s, AnnaTheorie), u"0"_s);
            EXPECT_EQ(oids(list.vlvList), (QStringList { BenPraxis }));
        });
}

TEST_F(PruefungsterminList, ANewExamChoosesItsTrainingAndIsCheckedForDuplicatesAndAge)
{
    const QString cem = ausbildung(u"Cem"_s, u"Jung"_s, EncodeDate(2012, 1, 1));
    const QString dora = ausbildung(u"Dora"_s, u"Neu"_s);
    // the window places that earlier cases of this process stored
    QFile::remove(GetWindowStateFileName());
    // Answers with OK, which only acknowledges the refusals. The tests of the dialog therefore
    // depend on ModalResult to tell a refusal from a save.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openList<
        TfrmPruefungsterminList>(u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
        QString neu;
        // One dialog stays open through four clicks on OK: without a learner, with a duplicate,
        // with a learner who is too young, and at last with valid input. Each refusal must leave
        // it usable for the next try.
        const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actAddItem->Execute(); },
            [&](TfrmUebersichtPruefungstermin &d) {
                EXPECT_TRUE(d.lcbAusbildung->isVisible());
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"PruefungsterminNeu"_s);
                d.btnOk->Click();
                ASSERT_FALSE(Texts(messages).isEmpty());
                EXPECT_TRUE(Texts(messages).last().contains(
                    u"Das Eingabefeld \"Fahrschüler\" darf nicht leer sein."_s))
                    << Texts(messages).last().toStdString();

                // Anna is registered for the theory exam of B already.
                ChooseLookup(d.lcbAusbildung, u"Äbele, Anna"_s);
                // Choosing the training also fills in the class, as B is the only one applied for.
                // The kind is left as the dialog proposes it.
                EXPECT_EQ(d.cbKlasse->Text(), u"B"_s);
                d.btnOk->Click();
                EXPECT_TRUE(
                    Texts(messages).last().startsWith(u"Für die Klasse haben Sie schon eine Prüfung"_s))
                    << Texts(messages).last().toStdString();
                // mrNone means that the dialog was not closed by the click.
                EXPECT_EQ(d.ModalResult(), mrNone);

                // Cem is too young for any exam of B.
                const qsizetype before = Texts(messages).size();
                ChooseLookup(d.lcbAusbildung, u"Jung, Cem"_s);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrNone);
                EXPECT_GE(Texts(messages).size(), before);

                // Dora has no exam yet and is old enough, so the same dialog now closes with mrOk.
                ChooseLookup(d.lcbAusbildung, u"Neu, Dora"_s);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1"_s, cem), u"0"_s);
        // The test chose neither kind nor result, so this also pins the values a new exam starts
        // with: theory and open.
        EXPECT_EQ(
            Scalar(
                u"select count(*) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1 and PRUEFART = 'T' and ERGEBNIS = 'O'"_s,
                dora),
            u"1"_s);
        // Anna's and Ben's exams within four weeks plus the new one. Dora comes first because a
        // new exam is dated today, the 14th, two days before Anna's.
        ASSERT_EQ(list.vlvList->RowCount(), 3);
        EXPECT_EQ(list.vlvList->Model()->CellText(list.vlvList->ObjectAt(0), 1), u"Neu, Dora"_s); // today
    });
    // the exam dialog of the list keeps its place apart from the learner overview's
    const TIniFile ini(GetWindowStateFileName());
    // The file was removed at the start of the test, so the sections found here can only come from
    // the windows opened in it.
    EXPECT_TRUE(ini.SectionExists(u"Prueftermin"_s));
    EXPECT_FALSE(ini.SectionExists(u"UbersichtPrueftermin"_s));
}

TEST_F(PruefungsterminList, TheCollectiveEntryListsWhoMayTakeTheExam)
{
    // Cem has no exam at all and is old enough: he is the learner who should be offered whatever
    // the date is.
    ausbildung(u"Cem"_s, u"Neu"_s);
    ausbildung(u"Emil"_s, u"Jung"_s, EncodeDate(2012, 1, 1));
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            sammeleintrag(list, [&](TfrmPruefungsterminSE &d) {
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                // BE has no theory exam.
                setEntry(d, EncodeDate(2026, 12, 16), u"BE"_s, u"theoretisch"_s);
                EXPECT_TRUE(d.Nodes().isEmpty());
                // Anna is registered that day; Ben passed; Emil is too young.
                setEntry(d, EncodeDate(2026, 12, 16), u"B"_s, u"theoretisch"_s);
                SaveShot(&d, u"PruefungsterminSE"_s);
                EXPECT_EQ(names(d), (QStringList { u"Äbele, Anna *"_s, u"Neu, Cem"_s }));
                // Anna drops out, because her open theory exam is on another day: she has no exam
                // to show for the 17th and may not be registered a second time.
                d.dedDatum->SetDate(EncodeDate(2026, 12, 17));
                EXPECT_EQ(names(d), (QStringList { u"Neu, Cem"_s }));
                // With the box ticked, open exams of other days are listed as well. Anna returns
                // with her star, as the row stands for her stored exam of the 16th.
                d.chkAlleTermine->SetChecked(true);
                EXPECT_EQ(names(d), (QStringList { u"Äbele, Anna *"_s, u"Neu, Cem"_s }));
                EXPECT_TRUE(Texts(messages).isEmpty()); // nothing was pending
                d.btnCancel->Click();
            });
        });
    // Looking and cancelling has written nothing; 4 is the number of seeded exams.
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 4);
}

TEST_F(PruefungsterminList, TheCollectiveEntryStoresNewExamsAndResultsTogether)
{
    const QString cem = ausbildung(u"Cem"_s, u"Neu"_s);
    const QString dora = ausbildung(u"Dora"_s, u"Neu"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            sammeleintrag(list, [&](TfrmPruefungsterminSE &d) {
                setEntry(d, EncodeDate(2026, 12, 16), u"B"_s, u"theoretisch"_s);
                // Three kinds of entry in one save: a result for a stored exam (Anna), a new open
                // exam (Cem) and a new exam that gets its result at once (Dora).
                d.SetNodeErgebnis(rowOf(d, Anna), u"N"_s);
                d.SetNodeChecked(rowOf(d, cem), true);
                d.SetNodeChecked(rowOf(d, dora), true);
                d.SetNodeErgebnis(rowOf(d, dora), u"B"_s);
                // Counts ticked rows only: Cem and Dora. Anna's changed result is pending too but
                // adds nothing to the number.
                EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: 2"_s);
                // Another date: the pending entries are saved for the old one first.
                d.dedDatum->SetDate(EncodeDate(2026, 12, 18));
                // Exactly one question for the three pending entries. The size is asserted because
                // the text is read with first().
                ASSERT_EQ(Texts(messages).size(), 1);
                EXPECT_EQ(Texts(messages).first(),
                    u"Es wurden Termineinträge geändert.\r\nWollen Sie die Änderungen speichern?"_s);
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
            EXPECT_EQ(column(u"PRUEFUNGSTERMIN"_s, u"ERGEBNIS"_s, AnnaTheorie), u"N"_s);
            // The date in the condition is the one set before the change: had the entries been
            // saved for the 18th, both queries would find nothing.
            const QString sql
                = u"select ERGEBNIS from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1 and PRUEFART = 'T' "
                  u"and KLASSE = 5 and DATUM = '2026-12-16'"_s;
            EXPECT_EQ(Scalar(sql, cem), u"O"_s);
            EXPECT_EQ(Scalar(sql, dora), u"B"_s);
            // Four seeded exams and the two new ones. Anna's result updated her row instead of
            // adding one.
            EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 6);
            // The list was read again: Anna's exam is no longer open, Cem's is.
            EXPECT_FALSE(oids(list.vlvList).contains(AnnaTheorie));
            // Left are Cem's exam on the 16th and Ben's on the 23rd. Anna's and Dora's have
            // results, and AnnaSpaet lies outside the four weeks.
            EXPECT_EQ(list.vlvList->RowCount(), 2);
        });
}

// "Alle möglichen Einträge anzeigen" ticked and unticked between the ticks and results entered
// with the mouse: they stay (a changed result stays listed until saved), and OK stores them.
// The date is held to the editor's range.
TEST_F(PruefungsterminList, TheWiderListKeepsTicksAndResults)
{
    const QString cem = ausbildung(u"Cem"_s, u"Neu"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    // Both helpers look the row up anew at each call, because toggling the box can change which
    // rows exist. A kept item or combo box could belong to a row that is no longer there.
    const auto item = [](TfrmPruefungsterminSE &d, int row) { return d.tvEintraege->topLevelItem(row); };
    // The result is a combo box set into column 2 of the row; the cast gives null if the cell
    // holds no such widget.
    const auto ergebnis = [&](TfrmPruefungsterminSE &d, int row) {
        return qobject_cast<QComboBox *>(d.tvEintraege->itemWidget(item(d, row), 2));
    };
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            sammeleintrag(list, [&](TfrmPruefungsterminSE &d) {
                // The steps that follow type, toggle and click as a user does, so the window has
                // to be shown and active first.
                ShowActive(&d);
                // The first day past the range is replaced by today, the last day within it is
                // kept. The third date stays in the field and is the one the rest of the test
                // works with, so it must come last.
                for (const auto &[typed, taken] : { std::pair { u"01.01.2100"_s, EncodeDate(2026, 12, 14) },
                         std::pair { u"31.12.2099"_s, EncodeDate(2099, 12, 31) },
                         std::pair { u"17.12.2026"_s, EncodeDate(2026, 12, 17) } }) {
                    TypeInto(d.dedDatum, typed);
                    LeaveEditor(d.dedDatum);
                    EXPECT_EQ(d.dedDatum->Date(), taken) << typed.toStdString();
                }
                Choose(d.cbKlasse, d.cbKlasse->Items().indexOf(u"B"_s));
                ChooseLookup(d.lcbPruefart, u"theoretisch"_s);
                ASSERT_EQ(names(d), (QStringList { u"Neu, Cem"_s })); // Anna's exam is on the 16th
                ClickCheckOf(d.tvEintraege, item(d, rowOf(d, cem)));
                EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: 1"_s);

                Toggle(d.chkAlleTermine);
                ASSERT_EQ(names(d), (QStringList { u"Äbele, Anna *"_s, u"Neu, Cem"_s }));
                EXPECT_EQ(item(d, rowOf(d, cem))->checkState(0), Qt::Checked);
                EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: 1"_s);
                // Changes an exam that is listed only because of the wider view: it is dated the
                // 16th while the entry is for the 17th.
                PickByMouse(ergebnis(d, rowOf(d, Anna)), u"nicht angetreten"_s);

                // By date alone Anna's row would vanish now. Dropping it would lose the pending
                // result without a word, so the row must remain.
                Toggle(d.chkAlleTermine);
                ASSERT_EQ(names(d), (QStringList { u"Äbele, Anna *"_s, u"Neu, Cem"_s }));
                EXPECT_EQ(ergebnis(d, rowOf(d, Anna))->currentText(), u"nicht angetreten"_s);
                EXPECT_EQ(item(d, rowOf(d, cem))->checkState(0), Qt::Checked);
                EXPECT_EQ(ergebnis(d, rowOf(d, cem))->currentText(), u"offen"_s);
                EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: 1"_s);
                ClickButton(d.btnOk);
                EXPECT_EQ(d.ModalResult(), mrOk);
            });
        });
    // the date beyond the last one became today, and the user was told; nothing else to ask:
    // no entry was lost
    EXPECT_EQ(Texts(messages),
        QStringList { u"\"01.01.2100\" im Feld \"Datum\" ist kein gültiges Datum und wurde durch das heutige "
                      u"Datum (14.12.2026) ersetzt."_s });
    EXPECT_EQ(column(u"PRUEFUNGSTERMIN"_s, u"ERGEBNIS"_s, AnnaTheorie), u"N"_s);
    // Joins the four columns into one text, so a single comparison covers result, kind, class and
    // day. It also fails if Cem had no exam.
    EXPECT_EQ(Scalar(u"select ERGEBNIS || '|' || PRUEFART || '|' || KLASSE || '|' || "
                     u"cast(DATUM as date) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1"_s,
                  cem),
        u"O|T|5|2026-12-17"_s);
    // Four seeded exams and Cem's; Anna's result went into her existing row.
    EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 5);
}

// "Ja" to the save question before another date, class or kind, and the save fails (Anna's
// exam was changed at another workstation): the entry and its ticks stay as they were.
TEST_F(PruefungsterminList, AFailedSaveAfterJaKeepsTheEntryAndItsTicks)
{
    const QString cem = ausbildung(u"Cem"_s, u"Neu"_s);
    // Each case changes one of the three fields that decide which learners are listed. The name
    // appears in the output when an expectation fails.
    const struct
    {
        const char *name;
        std::function<void(TfrmPruefungsterminSE &)> change;
    } cases[] = {
        { "another date",
            [](TfrmPruefungsterminSE &d) {
                TypeInto(d.dedDatum, u"18.12.2026"_s);
                LeaveEditor(d.dedDatum);
            } },
        { "another class",
            [](TfrmPruefungsterminSE &d) { Choose(d.cbKlasse, d.cbKlasse->Items().indexOf(u"BE"_s)); } },
        { "another kind", [](TfrmPruefungsterminSE &d) { ChooseLookup(d.lcbPruefart, u"praktisch"_s); } },
    };
    const int ja = mrYes;
    // Lives through the three rounds and keeps collecting, hence the count taken at the start of
    // each round.
    ScopedMessagePresenter messages(AnswerSaveQuestions(ja));
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            for (const auto &c : cases) {
                SCOPED_TRACE(c.name);
                const qsizetype before = messages.Requests().size();
                sammeleintrag(list, [&](TfrmPruefungsterminSE &d) {
                    setEntry(d, EncodeDate(2026, 12, 16), u"B"_s, u"theoretisch"_s);
                    d.SetNodeErgebnis(rowOf(d, Anna), u"N"_s);
                    d.SetNodeChecked(rowOf(d, cem), true);
                    // Must come after setEntry: the dialog has read the exam as open, and only
                    // then does the stored row change underneath it. Done earlier, the dialog
                    // would load the new state and the save would have nothing to clash with.
                    Exec(u"update PRUEFUNGSTERMIN set ERGEBNIS = 'D' where OID = :P1"_s, { AnnaTheorie });
                    c.change(d);
                    // Both messages come from the change itself: the question is answered with
                    // Yes, the save is tried and refused.
                    ASSERT_EQ(messages.Requests().size(), before + 2)
                        << "the question, then the refusal: " << Texts(messages).join(u'|').toStdString();
                    EXPECT_EQ(messages.Requests().last().Icon, mtError);
                    // Whichever field was changed, all three must show the old entry again.
                    // Otherwise the ticks kept below would belong to a different date, class or
                    // kind.
                    EXPECT_EQ(d.dedDatum->Date(), EncodeDate(2026, 12, 16));
                    EXPECT_EQ(d.cbKlasse->Text(), u"B"_s);
                    EXPECT_EQ(d.lcbPruefart->Text(), u"theoretisch"_s);
                    // Asserted because rowOf gives -1 for a missing row, and at(-1) is not
                    // allowed.
                    ASSERT_GE(rowOf(d, cem), 0);
                    EXPECT_TRUE(d.Nodes().at(rowOf(d, cem)).Checked) << "the tick stays";
                    EXPECT_EQ(d.Nodes().at(rowOf(d, Anna)).Ergebnis, u"N"_s);
                    EXPECT_EQ(d.lblAusgewaehlt->text(), u"Ausgewählt: 1"_s);
                    d.btnCancel->Click();
                });
                // Cem's new exam had no conflict of its own, yet it is not stored either: the
                // pending entries are saved as a whole or not at all.
                EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 4) << "nothing of the refused save is written";
                // Puts the exam back to open, so that the next round starts from the same stored
                // state as the first.
                Exec(u"update PRUEFUNGSTERMIN set ERGEBNIS = 'O' where OID = :P1"_s, { AnnaTheorie });
            }
        });
}

TEST_F(PruefungsterminList, TheDateListsPrintTheProposalAndTheCompletionList)
{
    InstallStandardBerichte();
    // It must appear in none of the date lists below. Two years from the fixed day end on
    // 14.12.2028, so 08.01.2029 is just beyond.
    exam(Anna, EncodeDate(2029, 1, 8), u"T"_s, u"O"_s); // more than two years ahead
    // Joins the first two columns of each row, for example "16.12.2026 1". It takes the common
    // base class, so it serves both date dialogs.
    const auto shownDates = [](const TfrmCustomPruefungsPrintSelect &d) {
        QStringList rows;
        for (int row = 0; row < d.vlvList->RowCount(); ++row)
            rows << d.vlvList->Model()->CellText(d.vlvList->ObjectAt(row), 0) + u" "_s
                    + d.vlvList->Model()->CellText(d.vlvList->ObjectAt(row), 1);
        return rows;
    };
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            list.ActionList->UpdateActions();
            ASSERT_TRUE(list.actTUEVListe->isEnabled());
            withDialog<TfrmPruefungsvorschlagList>([&] { list.actTUEVListe->Execute(); },
                [&](TfrmPruefungsvorschlagList &d) {
                    EXPECT_EQ(d.windowTitle(), u"Prüfungsdatum auswählen"_s);
                    EXPECT_EQ(d.FormStorage->IniSection, u"PruefungsvorschlagList"_s);
                    EXPECT_TRUE(LayoutProblems(&d).isEmpty())
                        << LayoutProblems(&d).join(u"\n"_s).toStdString();
                    // Both kinds are listed together, and 20.01.2027 appears although the list
                    // behind shows only four weeks: these dates do not follow its period.
                    EXPECT_EQ(shownDates(d),
                        (QStringList { u"16.12.2026 1"_s, u"23.12.2026 1"_s, u"20.01.2027 1"_s }));
                    d.ActionList->UpdateActions();
                    // No day is chosen here, so the print is for the one selected when the dialog
                    // opens, the first in the list.
                    d.actPrintPreview->Execute();
                });
            ASSERT_EQ(FServices->Shown.size(), 1);
            QString text = PdfText(PdfOf(FServices->Shown.last().Report));
            EXPECT_TRUE(text.contains(u"Prüfungstag 16.12.2026"_s)) << text.toStdString();
            // Ben's exam is a week later, so his name in the text would mean that more than the
            // chosen day was printed.
            EXPECT_TRUE(text.contains(u"Äbele"_s) && !text.contains(u"Özdemir"_s)) << text.toStdString();

            withDialog<TfrmAusbildungsabschlussList>([&] { list.actPMAusbildungsabschlussliste->trigger(); },
                [&](TfrmAusbildungsabschlussList &d) {
                    EXPECT_TRUE(LayoutProblems(&d).isEmpty())
                        << LayoutProblems(&d).join(u"\n"_s).toStdString();
                    SaveShot(&d, u"Ausbildungsabschluss"_s);
                    EXPECT_EQ(d.FormStorage->IniSection, u"AusbildungsabschlussList"_s);
                    EXPECT_EQ(d.cbPruefungsart->Text(), u"theoretisch"_s);
                    // Unlike the proposal, this dialog lists the days of one kind at a time.
                    // Theory leaves only the 16th; the theory exam of 2029 is absent here as well.
                    EXPECT_EQ(shownDates(d), (QStringList { u"16.12.2026 1"_s }));
                    Choose(d.cbPruefungsart, 1);
                    EXPECT_EQ(shownDates(d), (QStringList { u"23.12.2026 1"_s, u"20.01.2027 1"_s }));
                    // The focused row decides which day is printed. It is set explicitly because
                    // the rows have just been replaced by those of the other kind.
                    d.vlvList->SetFocusedObject(d.vlvList->ObjectAt(0));
                    d.ActionList->UpdateActions();
                    d.actPrintPreview->Execute();
                });
            // Shown keeps the earlier proposal too, so the completion list is the second entry.
            ASSERT_EQ(FServices->Shown.size(), 2);
            text = PdfText(PdfOf(FServices->Shown.last().Report));
            EXPECT_TRUE(text.contains(u"praktische Prüfung am 23.12.2026"_s)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"Özdemir"_s) && !text.contains(u"Äbele"_s)) << text.toStdString();
            EXPECT_TRUE(FServices->Shown.last().Options.AllowEdit);
        });
}

TEST_F(PruefungsterminList, AnExamOnABookedInvoiceIsOnlyShownAndNotDeleted)
{
    const QString rechnung = store<TRechnung>([&](TRechnung &r) { r.SetAusbildungOID(Anna); });
    // The cost item links the two sides: QuellLinkOID names the exam and RechnungOID the invoice.
    // Through it the exam counts as belonging to the invoice.
    store<TKostenposten>([&](TKostenposten &k) {
        k.SetAusbildungOID(Anna);
        k.SetKategorie(u"P"_s);
        k.SetQuellLinkOID(AnnaTheorie);
        k.SetRechnungOID(rechnung);
        k.SetBuchtext(u"Theorieprüfung B"_s);
    });
    // booked with its items: from then on the database keeps them
    Exec(u"update RECHNUNG set BUCHDATUM = '2026-12-01' where OID = :P1"_s, { rechnung });
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            list.vlvList->SelectByOID(AnnaTheorie, false);
            list.ActionList->UpdateActions();
            const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actEditItem->Execute(); },
                [&](TfrmUebersichtPruefungstermin &d) {
                    // Without an OK button the dialog can only be left by cancelling, so no change
                    // can be stored from it.
                    EXPECT_FALSE(d.btnOk->isVisible());
                    d.btnCancel->Click();
                });
            EXPECT_EQ(shown, 1);
            list.actDeleteItem->Execute();
            // The Yes given to every question does not help: the refusal is the last message, and
            // the row is still in the table and in the list.
            EXPECT_EQ(Texts(messages).last(),
                u"Der Eintrag gehört zu einer Rechnung, die schon gebucht wurde.\r\n\r\n"
                u"Der Eintrag kann nicht gelöscht werden!"_s);
            EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where OID = :P1"_s, AnnaTheorie), u"1"_s);
            EXPECT_TRUE(oids(list.vlvList).contains(AnnaTheorie));
        });
}

// An exam whose fee stands on a printed invoice: "Ja" to editing and to storing a change that
// reaches the invoice, and the save fails: the error shows, the dialog stays open with the
// input and the exam keeps its stored date; once the database takes it, OK stores the input.
TEST_F(PruefungsterminList, AFailedSaveOfAnExamOnAPrintedInvoiceKeepsTheDialogWithTheInput)
{
    // Sets the print date but no booking date. That makes the difference to the test before: a
    // printed invoice leads to questions, a booked one to a refusal.
    Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM) "
         u"values ('R000000000000001', :P1, 'R-2026-1', '2026-12-10', '2026-12-10')"_s,
        { Ben });
    // QUELLLINK_OID ties this fee to Ben's practical exam; without it the exam would have nothing
    // to do with the invoice and no question would come.
    Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, QUELLLINK_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, "
         u"BETRAG, STEUERSATZ) values ('K000000000000001', :P1, :P2, 'R000000000000001', 'P', "
         u"'Vorstellungsentgeld', 150, 19)"_s,
        { Ben, BenPraxis });
    // Makes the database itself refuse the update, so the save fails only after the dialog has
    // passed its own checks and questions.
    Forbid(u"PRUEFUNGSTERMIN"_s, u"update"_s);
    // Says Yes wherever that button is offered and otherwise OK, so the two questions are agreed
    // to and the error is merely acknowledged.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Buttons.contains(mrYes) ? mrYes : mrOk; });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            list.vlvList->SelectByOID(BenPraxis, false);
            list.ActionList->UpdateActions();
            const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actEditItem->Execute(); },
                [&](TfrmUebersichtPruefungstermin &d) {
                    TypeInto(d.edtDatum, u"22.12.2026"_s);
                    LeaveEditor(d.edtDatum);
                    d.btnOk->Click();
                    // The question on opening, the question on storing and then the error. The
                    // size is asserted since the texts are read by position.
                    ASSERT_EQ(Texts(messages).size(), 3) << Texts(messages).join(u'|').toStdString();
                    EXPECT_TRUE(
                        Texts(messages).at(0).endsWith(u"Wollen Sie den Eintrag trotzdem bearbeiten?"_s));
                    EXPECT_TRUE(
                        Texts(messages).at(1).endsWith(u"Wollen Sie wirklich den Eintrag speichern?"_s));
                    EXPECT_EQ(messages.Requests().last().Icon, mtError);
                    EXPECT_TRUE(d.isVisible());
                    // The input is still in the editor while the table keeps the 23rd, so the user
                    // can try again without typing.
                    EXPECT_EQ(d.edtDatum->Date(), EncodeDate(2026, 12, 22));
                    EXPECT_TRUE(
                        column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).startsWith(u"23.12.2026"_s));

                    // With updates possible again, the second click on OK stores the very input
                    // that failed before; nothing is retyped in between.
                    Allow(u"PRUEFUNGSTERMIN"_s);
                    d.btnOk->Click();
                    EXPECT_FALSE(d.isVisible());
                });
            EXPECT_EQ(shown, 1);
        });
    EXPECT_TRUE(column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).startsWith(u"22.12.2026"_s))
        << column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, BenPraxis).toStdString();
}

// The list was opened once since the start; another workstation then registers Cem for the theory
// exam of B: the list opened again lists the exam, and so does its print.
TEST_F(PruefungsterminList, AnExamRegisteredElsewhereShowsWhenTheListOpensAgainAndInItsPrint)
{
    InstallStandardBerichte();
    const QString cem = ausbildung(u"Cem"_s, u"Neu"_s);
    // The first opening is part of the case: it gives the program the chance to hold on to what it
    // read, which the second opening must not reuse.
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, BenPraxis }));
        });
    const QString elsewhere = u"P0000000000000E1"_s;
    // Inserted by SQL, so no object of the program learns of the new exam.
    Exec(u"insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, FAHRPRUEFER_OID, DATUM, KLASSE, PRUEFART, "
         u"ERGEBNIS) "
         u"values (:P1, :P2, :P3, '2026-12-17', 5, 'T', 'O')"_s,
        { elsewhere, cem, Pruefer });
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            // The 17th falls between Anna's 16th and Ben's 23rd, so the new row has to be sorted
            // in, not just appended.
            EXPECT_EQ(oids(list.vlvList), (QStringList { AnnaTheorie, elsewhere, BenPraxis }));
            list.ActionList->UpdateActions();
            list.actPrintPreview->Execute();
            ASSERT_EQ(FServices->Shown.size(), 1);
            const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
            EXPECT_TRUE(text.contains(u"Neu, Cem"_s)) << text.toStdString();
        });
}

// While the new exam's dialog is open with Cem chosen, another workstation registers Cem for the
// theory exam of B with its fee: OK here is refused with the message and the dialog stays open;
// neither the exam nor its fee of 85,00 € is stored twice.
TEST_F(PruefungsterminList, ARegistrationMadeElsewhereMeanwhileIsRefusedWithoutASecondFee)
{
    // The price list is needed for the case: with a price for the theory exam, storing it here
    // could add a fee of its own.
    const QString cem = ausbildung(u"Cem"_s, u"Neu"_s, EncodeDate(2000, 2, 29), preisliste());
    // Agrees to discarding the input, which cancelling may ask about, and acknowledges anything
    // else with OK.
    TQuestionAnswers messages(
        [](const MessageRequest &r) { return r.Text.contains(u"verwerfen"_s) ? mrYes : mrOk; });
    openList<
        TfrmPruefungsterminList>(u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
        const int shown = withDialog<TfrmUebersichtPruefungstermin>([&] { list.actAddItem->Execute(); },
            [&](TfrmUebersichtPruefungstermin &d) {
                ChooseLookup(d.lcbAusbildung, u"Neu, Cem"_s);
                ChooseLookup(d.lcbPruefart, u"theoretisch"_s);
                // Comes after the learner and the kind are chosen, so what the dialog read at that
                // point is out of date. The refusal therefore needs a look at the stored rows when
                // OK is clicked.
                Exec(u"insert into PRUEFUNGSTERMIN (OID, AUSBILDUNG_OID, DATUM, KLASSE, PRUEFART, ERGEBNIS) "
                     u"values ('P0000000000000E2', :P1, '2026-12-17', 5, 'T', 'O')"_s,
                    { cem });
                Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, QUELLLINK_OID, KATEGORIE, BETRAG) "
                     u"values ('K0000000000000E2', :P1, 'P0000000000000E2', 'P', 85)"_s,
                    { cem });
                // The other registration is for the 17th and the new one for today: the same class
                // and kind are enough for the refusal, the dates need not match.
                d.btnOk->Click();
                EXPECT_EQ(d.ModalResult(), mrNone);
                ASSERT_FALSE(Texts(messages).isEmpty());
                EXPECT_EQ(Texts(messages).last(), QString::fromUtf16(PruefungSchonAngemeldetMessage));
                d.btnCancel->Click();
            });
        EXPECT_EQ(shown, 1);
    });
    EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where AUSBILDUNG_OID = :P1"_s, cem), u"1"_s);
    // Count and sum in one text: one item of 85. A second fee would change both parts.
    EXPECT_EQ(
        Scalar(u"select count(*) || '/' || sum(BETRAG) from KOSTENPOSTEN where AUSBILDUNG_OID = :P1"_s, cem),
        u"1/85.0000"_s);
}

// The toolbar's buttons and the menu of the arrow take no focus from the start date: an
// impossible date typed there becomes today, and the user is told so in place of the print or
// the list that the action would have opened for another period; the focus stays in the field.
// Given again, the action acts on the day the field shows.
TEST_F(PruefungsterminList, AStartDateThatIsNoDateStopsEveryActionThatReadsIt)
{
    InstallStandardBerichte();
    // Two cases click a toolbar button and one triggers the menu's action. Prints tells which
    // result to expect once the date is valid.
    const struct
    {
        const char *Name;
        std::function<void(TfrmPruefungsterminList &)> Act;
        bool Prints; // else it opens the list of the exam dates
    } cases[] = {
        { "Liste drucken", [](TfrmPruefungsterminList &l) { ClickButton(toolButton(l, l.actPrintPreview)); },
            true },
        { "TÜV-Liste", [](TfrmPruefungsterminList &l) { ClickButton(toolButton(l, l.actTUEVListe)); },
            false },
        { "the arrow's completion list",
            [](TfrmPruefungsterminList &l) { l.actPMAusbildungsabschlussliste->trigger(); }, false },
    };
    const QString told = u"\"31.02.2026\" im Feld \"Startdatum\" ist kein gültiges Datum und wurde durch das "
                         u"heutige Datum (14.12.2026) ersetzt."_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Created anew in each round, so the comparisons with a single message hold for each case
        // by itself.
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        // The printed reports add up over the rounds, so each one compares with the count at its
        // start.
        const qsizetype printedBefore = FServices->Shown.size();
        openList<TfrmPruefungsterminList>(
            u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
                ShowActive(&list);
                // A valid date other than today: after the refusal, 14.12.2026 in the field shows
                // that it was replaced and not merely set back to the old value.
                list.pnlZeitraum->dedStartdatum->SetDate(EncodeDate(2026, 11, 2));
                TcxDateEdit *field = list.pnlZeitraum->dedStartdatum;
                // Leaves the focus in the field on purpose. The text has not been checked yet when
                // the action starts, so the action itself has to bring the check about.
                TypeWithFocus(field, u"31.02.2026"_s);
                // Nothing is to be opened here, so the callback is empty and the expected count is
                // 0.
                int opened = withDialog<TfrmCustomPruefungsPrintSelect>(
                    [&] { c.Act(list); }, [](TfrmCustomPruefungsPrintSelect &) {});
                EXPECT_EQ(opened, 0);
                EXPECT_EQ(FServices->Shown.size(), printedBefore);
                EXPECT_EQ(Texts(messages), QStringList { told });
                // The focus sits on a widget inside the date field, so ancestry is tested instead
                // of equality.
                EXPECT_TRUE(field->isAncestorOf(QApplication::focusWidget())) << "the focus left the field";
                EXPECT_EQ(field->Text(), u"14.12.2026"_s);
                // Read while the date dialog is open, to see the day the action works with. It
                // stays 0 if no dialog appears, which is right for the case that prints.
                TDateTime startdatum = 0;
                opened = withDialog<TfrmCustomPruefungsPrintSelect>([&] { c.Act(list); },
                    [&](TfrmCustomPruefungsPrintSelect &) { startdatum = list.pnlZeitraum->Startdatum(); });
                // Still the one message from before: the replaced date is valid, so the second try
                // passes without another.
                EXPECT_EQ(Texts(messages), QStringList { told });
                if (c.Prints) {
                    ASSERT_EQ(FServices->Shown.size(), printedBefore + 1);
                    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
                    EXPECT_TRUE(text.contains(u"14.12.2026 bis"_s)) << text.toStdString();
                } else {
                    EXPECT_EQ(opened, 1);
                    EXPECT_EQ(startdatum, EncodeDate(2026, 12, 14));
                }
            });
    }
}
