// The school's confirmation as the "Berichte" menu opens it, printed to PDF on a real database.
#include "CertificateTestSupport.h"
#include "QuestionDefaults.h"

#include "Gui/Berichte/frm_DruckBestaetigung.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Models/u_AusbildungKlassen.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

namespace {

// Bit positions, not masks: a set of classes is an int built as 1 << B, or (1 << B) | (1 << BE)
// for both, and both the training and the dialog's data hold it in that form.
constexpr int B = AusbildungKlassen::fskB;
constexpr int BE = AusbildungKlassen::fskBE;

// Puts a learner and a training into the database and drives the dialog through the real menu
// item, so that presets and print come from stored rows and not from objects set up by hand.
class Bestaetigung : public StammdatenFixture
{
protected:
    /// A training at the given branch, else at the installation's.
    QString ausbildung(int klassen, const QString &filiale = {})
    {
        // The learner is stored first because the training refers to it by OID. The apostrophe,
        // the umlaut and the ß are there on purpose: the name has to come through the database and
        // the PDF unchanged.
        const QString schueler = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Jörg"_s);
            f.SetNachname(u"O'Connor-Weiß"_s);
            f.SetStrasse(u"Hauptstr. 1"_s);
            f.SetPLZ(u"89073"_s);
            f.SetOrt(u"Ulm"_s);
        });
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schueler);
            // Fahrschule and Art are the fixture's own, so storeFahrschuleUndArt() is called
            // before this in each test.
            a.SetFahrschuleOID(filiale.isEmpty() ? Fahrschule : filiale);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(klassen);
        });
    }

    /// Opens the dialog from the menu with the training chosen in the overview.
    void open(const QString &aktuell, const std::function<void(TfrmDruckBestaetigung &)> &drive)
    {
        // The dialog gets no training as an argument; this option is the way it learns which one
        // is chosen. It is therefore set before the click, and an empty OID stands for no training
        // at all.
        GetOptions().AktuelleAusbildungOID = aktuell;
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        // The presenter must exist before the click, because a modal dialog holds up the click
        // until it is closed. The callback does its work in between.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmDruckBestaetigung *>(&dialog);
            // ASSERT_TRUE leaves only this callback. For a dialog of another class shown stays 0,
            // and the check after the click fails too.
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            drive(*d);
        });
        main.ClickMenuItem(u"btnBericht_Bestaetigung"_s);
        EXPECT_EQ(shown, 1);
    }
};

} // namespace

TEST_F(Bestaetigung, OneClassIsCheckedAtOnceAndTheConfirmationPrints)
{
    InstallStandardBerichte();
    storeFahrschuleUndArt();
    // The fixed day is what the dialog presets as its date and what the letter prints as
    // 05.03.2024.
    TTestClock clock(EncodeDateTime(2024, 3, 5, 9, 0));
    const QString sued = StoreFiliale(u"Fahrschule Süd"_s, u"Karlstraße 4"_s, u"89231"_s, u"Neu-Ulm"_s);
    // The training belongs to a branch other than the installation's, so the heading of the letter
    // tells which of the two was used.
    const QString nurB = ausbildung(1 << B, sued);
    open(nurB, [&](TfrmDruckBestaetigung &d) {
        EXPECT_EQ(d.windowTitle(), u"Bestätigung Fahrschule"_s);
        EXPECT_EQ(d.btnCancel->text(), u"&Schließen"_s);
        EXPECT_EQ(d.Data().Datum, EncodeDate(2024, 3, 5));
        // A single class applied for is preset in the data and in the check box alike; with two
        // classes nothing is preset, as the next test shows.
        EXPECT_EQ(d.Data().Klassen, 1 << B);
        EXPECT_EQ(GetCheckedKlassen(d.ccbKlassen, false), 1 << B);
        TypeInto(d.edtZeitVon, u"14:00"_s);
        TypeInto(d.edtZeitBis, u"15:30"_s);
        d.btnPreview->Click();
        EXPECT_TRUE(d.isVisible()); // stays open
    });
    // An ASSERT, since last() below needs a report in the list.
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    // The training's branch heads the letter.
    EXPECT_TRUE(text.startsWith(u"Fahrschule Süd\nKarlstraße 4 · 89231 Neu-Ulm\n"_s)) << text.toStdString();
    for (const QString &expected : { u"O'Connor-Weiß"_s, u"Hauptstr. 1"_s, u"89073 Ulm"_s, u"05.03.2024"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(Bestaetigung, InputChecksAndClassChoices)
{
    storeFahrschuleUndArt();
    const QString zweiKlassen = ausbildung((1 << B) | (1 << BE));
    const QString ohneKlassen = ausbildung(0);
    // The answers collect the messages of all three dialogs below, which is why the first dialog
    // looks at first() and the later ones at last().
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Two classes applied for: none checked, the input still passes; an empty date does not.
    open(zweiKlassen, [&](TfrmDruckBestaetigung &d) {
        EXPECT_EQ(d.ccbKlassen->ItemCount(), 2);
        EXPECT_EQ(GetCheckedKlassen(d.ccbKlassen, false), 0);
        EXPECT_TRUE(d.ValidateInput());
        TypeInto(d.edtDatum, {});
        d.btnPreview->Click();
        // Exactly one message also proves that the ValidateInput() call above passed without
        // reporting anything.
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(Texts(messages).first().contains(u"Das Eingabefeld \"Datum\" darf nicht leer sein."_s))
            << Texts(messages).first().toStdString();
    });
    // No training, and a training without classes.
    open(QString(), [&](TfrmDruckBestaetigung &d) {
        EXPECT_FALSE(d.ValidateInput());
        EXPECT_TRUE(
            Texts(messages).last().contains(u"Das Eingabefeld \"Ausbildung\" darf nicht leer sein."_s));
    });
    // With zweiKlassen nothing checked was accepted; a training whose class mask is 0 is refused.
    open(ohneKlassen, [&](TfrmDruckBestaetigung &d) {
        EXPECT_FALSE(d.ValidateInput());
        EXPECT_TRUE(
            Texts(messages).last().contains(u"Das Eingabefeld \"Klasse(n)\" darf nicht leer sein."_s));
    });
    // Holds for all three dialogs, so the preview clicked with the empty date produced no report
    // either.
    EXPECT_TRUE(FServices->Shown.isEmpty());
}

// The confirmation prints the learner as stored when it is printed: the learner was read whole
// (as the overview does), and another workstation moved the learner while the dialog stood open.
TEST_F(Bestaetigung, PrintsTheLearnerAsStoredAtThePrint)
{
    InstallStandardBerichte();
    storeFahrschuleUndArt();
    TTestClock clock(EncodeDateTime(2024, 3, 5, 9, 0));
    const QString a = ausbildung(1 << B);
    // The learner is read in full before the dialog opens. Otherwise the first read could come
    // after the update below, and the new street would prove nothing about stale data.
    TAusbildung *gelesen = FDataBase->FindAusbildung(a);
    ASSERT_TRUE(gelesen && gelesen->GetFahrschueler());
    EnsureRead(gelesen->GetFahrschueler());
    open(a, [&](TfrmDruckBestaetigung &d) {
        // Written by SQL, past the objects already read. It needs no where clause, as the test
        // stores one learner.
        Exec(u"update FAHRSCHUELER set STRASSE = 'Neue Gasse 9'"_s);
        d.btnPreview->Click();
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Neue Gasse 9"_s)) << text.toStdString();
    // Both are checked: the new street has to be there and the one read earlier has to be gone.
    EXPECT_FALSE(text.contains(u"Hauptstr. 1"_s)) << text.toStdString();
}

// 00:00 is a time like any other on paper once either time is typed; both left at 00:00
// print no time at all.
TEST_F(Bestaetigung, MidnightPrintsAsAnyOtherTime)
{
    InstallStandardBerichte();
    storeFahrschuleUndArt();
    TTestClock clock(EncodeDateTime(2024, 3, 5, 9, 0));
    const QString nurB = ausbildung(1 << B);
    const struct
    {
        const char *Name;
        // Printed is the whole phrase expected in the letter; an empty one marks the row that must
        // print no time.
        QString Von, Bis, Printed;
    } cases[] = {
        { "ending at midnight", u"22:00"_s, u"00:00"_s, u"von 22:00 Uhr bis 00:00 Uhr"_s },
        { "starting at midnight", u"00:00"_s, u"01:30"_s, u"von 00:00 Uhr bis 01:30 Uhr"_s },
        { "in the afternoon", u"14:00"_s, u"15:30"_s, u"von 14:00 Uhr bis 15:30 Uhr"_s },
        { "no time", u"00:00"_s, u"00:00"_s, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The dialog is opened afresh for each row and each preview adds a report, so last() below
        // is the report of this row.
        open(nurB, [&](TfrmDruckBestaetigung &d) {
            TypeInto(d.edtZeitVon, c.Von);
            TypeInto(d.edtZeitBis, c.Bis);
            d.btnPreview->Click();
        });
        ASSERT_FALSE(FServices->Shown.isEmpty());
        const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
        // "00 Uhr" is the end of any full hour, so the search finds a printed "00:00 Uhr" whether
        // it follows "von" or "bis".
        if (c.Printed.isEmpty())
            EXPECT_FALSE(text.contains(u"00 Uhr"_s)) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(c.Printed)) << text.toStdString();
    }
}
