// "Prüfungstermine" with an exam whose fee stands on a printed invoice: deleting it asks with
// "Nein" as default; "Ja" to editing and to storing a change that reaches the invoice, when the
// save fails because another workstation holds the exam or has deleted the training, keeps the
// dialog open with the input and stores nothing.
#include "../Stammdaten/StammdatenTestSupport.h"
#include "QuestionDefaults.h"
#include "SaveFailures.h"

#include "Gui/Uebersicht/frm_UebersichtPruefungstermin.h"
#include "Gui/Verwaltung/Pruefungstermin/frm_PruefungsterminList.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_MainBOM.h"

#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// Used both as a plain number for the exam and as a bit position for the training, where 1 << 5
// gives 32.
constexpr int KlasseB = 5;

// Builds the chain the questions depend on: training, exam, fee and printed invoice. Both tests
// open the list from the main window and set Antwort before they click.
class PruefungsterminQuestions : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        // A fixed clock keeps the exam on 23 December, and the dates typed later (21 and 22), in
        // the future on whatever day the test runs.
        SetClock([] { return EncodeDateTime(2026, 12, 14, 9, 0); });
        storeFahrschuleUndArt();
        const QString pruefer = store<TFahrpruefer>([](TFahrpruefer &f) { f.SetNachname(u"Prüfer"_s); });
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Ben"_s);
            f.SetNachname(u"Özdemir"_s);
        });
        // The records are stored in the order of their links: the training needs the pupil's OID,
        // the exam needs the training's.
        Ben = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(schueler);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(1 << KlasseB);
        });
        Exam = store<TPruefungstermin>([&](TPruefungstermin &p) {
            p.SetAusbildungOID(Ben);
            p.SetFahrprueferOID(pruefer);
            p.SetDatum(EncodeDate(2026, 12, 23));
            p.SetKlasse(KlasseB);
            p.SetPruefart(u"P"_s);
            p.SetErgebnis(u"O"_s);
        });
        // The invoice goes in before the fee that refers to its OID. DRUCKDATUM is filled, which
        // marks it as printed.
        Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, RECHNUNGDATUM, DRUCKDATUM) "
             u"values ('R000000000000001', :P1, 'R-2026-1', '2026-12-10', '2026-12-10')"_s,
            { Ben });
        // QUELLLINK_OID ties the fee to the exam and RECHNUNG_OID ties it to the invoice, so a
        // change to the exam reaches the printed invoice through this row.
        Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, QUELLLINK_OID, RECHNUNG_OID, KATEGORIE, "
             u"BUCHTEXT, BETRAG, STEUERSATZ) values ('K000000000000001', :P1, :P2, 'R000000000000001', 'P', "
             u"'Vorstellungsentgeld', 150, 19)"_s,
            { Ben, Exam });
    }
    void TearDown() override
    {
        SetClock({});
        StammdatenFixture::TearDown();
    }
    // Selects the first row and updates the actions before clicking, so that they match the
    // selection. The button is searched in every toolbar of the list, and an action without one
    // fails the check.
    static void clickAction(TfrmPruefungsterminList &list, QAction *action)
    {
        list.vlvList->SelectByOID(list.vlvList->ObjectAt(0)->OID().AsString(), false);
        list.ActionList->UpdateActions();
        QWidget *button = nullptr;
        for (QToolBar *bar : list.findChildren<QToolBar *>())
            if ((button = bar->widgetForAction(action)))
                break;
        ASSERT_TRUE(button) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The first ten characters are the date, such as "23.12.2026"; anything after them is cut off.
    QString datum() { return column(u"PRUEFUNGSTERMIN"_s, u"DATUM"_s, Exam).left(10); }

    QString Ben, Exam;
    int Antwort = mrNo;
    // Gives the answer the test has set if the box offers it, otherwise the first button. That way
    // a refusal without "Ja" is closed too while Antwort is mrYes.
    TQuestionAnswers Messages { [this](const MessageRequest &r) {
        return r.Buttons.contains(Antwort) ? Antwort : r.Buttons.first();
    } };
};

} // namespace

TEST_F(PruefungsterminQuestions, DeletingAnExamOfAPrintedInvoiceDefaultsToNein)
{
    openList<TfrmPruefungsterminList>(
        u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
            ASSERT_EQ(list.vlvList->RowCount(), 1);
            Antwort = mrNo;
            clickAction(list, list.actDeleteItem);
            ASSERT_EQ(Messages.Requests().size(), 1);
            EXPECT_TRUE(
                Messages.Requests().first().Text.endsWith(u"Wollen Sie den Eintrag trotzdem löschen?"_s));
            // Here Escape also means "Nein", whereas the question on saving an edited exam has no
            // Escape button.
            ExpectButtons(Messages.Requests().first(), mrNo, mrNo);
            EXPECT_EQ(list.vlvList->RowCount(), 1);
        });
    // After "Nein" both the exam and its fee must still be there.
    EXPECT_EQ(Scalar(u"select count(*) from PRUEFUNGSTERMIN where OID = :P1"_s, Exam), u"1"_s);
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 1);
}

TEST_F(PruefungsterminQuestions, AFailedSaveAfterJaKeepsTheDialogWithTheInput)
{
    const auto wait = ShortLockWait();
    // The held row has to come first, since the other pass deletes the training with its exam and
    // fee and leaves nothing to edit.
    for (const TSaveFailure failure : { TSaveFailure::RowHeldElsewhere, TSaveFailure::DeletedElsewhere }) {
        SCOPED_TRACE(FailureName(failure));
        const bool held = failure == TSaveFailure::RowHeldElsewhere;
        // The first pass ends with the 22nd stored, so the second needs another day for its input
        // to be a change.
        const int tag = held ? 22 : 21;
        TOtherWorkstation other(DatabaseName());
        openList<TfrmPruefungsterminList>(
            u"btnFahrschueler_Pruefungstermine"_s, [&](TfrmPruefungsterminList &list) {
                ASSERT_EQ(list.vlvList->RowCount(), 1);
                Antwort = mrYes;
                const int shown
                    = withDialog<TfrmUebersichtPruefungstermin>([&] { clickAction(list, list.actEditItem); },
                        [&](TfrmUebersichtPruefungstermin &d) {
                            TypeInto(d.edtDatum, u"%1.12.2026"_s.arg(tag));
                            LeaveEditor(d.edtDatum);
                            // The other workstation steps in only once the dialog is open and the
                            // date typed, so the failure hits the save and not the loading.
                            if (held)
                                other.Hold(u"PRUEFUNGSTERMIN"_s, Exam);
                            else
                                other.DeleteTraining(Ben);
                            // Cuts off earlier messages, such as the question asked on opening the
                            // editor, so that only those of this click are counted: the question,
                            // then the refusal.
                            const qsizetype before = Messages.Requests().size();
                            ClickButton(d.btnOk);
                            const QList<MessageRequest> asked = Messages.Requests().mid(before);
                            ASSERT_EQ(asked.size(), 2) << Texts(Messages).join(u'|').toStdString();
                            EXPECT_TRUE(
                                asked.first().Text.endsWith(u"Wollen Sie wirklich den Eintrag speichern?"_s));
                            ExpectButtons(asked.first(), mrNo, mrNone);
                            ExpectGermanRefusal(asked.last(), failure);
                            EXPECT_TRUE(d.isVisible());
                            EXPECT_EQ(d.edtDatum->Date(), EncodeDate(2026, 12, tag));
                            if (!held) {
                                EXPECT_EQ(Count(u"PRUEFUNGSTERMIN"_s), 0) << "not written back";
                                ClickButton(d.btnCancel);
                                return;
                            }
                            // The table keeps the 23rd while the dialog still shows the 22nd.
                            EXPECT_EQ(datum(), u"23.12.2026"_s);
                            // With the row free, the same OK stores the kept input and closes the
                            // dialog; Antwort is still "Ja".
                            other.Release();
                            ClickButton(d.btnOk);
                            EXPECT_FALSE(d.isVisible());
                        });
                EXPECT_EQ(shown, 1);
            });
        // Checked after the list has closed. In the deleted case the fee went with the training,
        // and a count of 0 shows that the refused save did not create it again.
        if (held)
            EXPECT_EQ(datum(), u"22.12.2026"_s);
        else
            EXPECT_EQ(Count(u"KOSTENPOSTEN"_s), 0);
    }
}
