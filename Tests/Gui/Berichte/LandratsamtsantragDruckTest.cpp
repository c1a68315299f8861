// The authority-application print as the application dialog opens it, on a real database:
// presets, editor rules and the printed form read back from the PDF.
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Gui/Verwaltung/Landratsamtsantrag/frm_DruckLandratsamtsantrag.h"
#include "Gui/Verwaltung/Landratsamtsantrag/frm_Landratsamtsantrag.h"
#include "Gui/Verwaltung/Landratsamtsantrag/frm_LandratsamtsantragList.h"
#include "Gui/u_ShellFunctions.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_LandratsamtsantragBOM.h"
#include "Models/u_MainBOM.h"

using namespace Qt::StringLiterals;

namespace {

// The fixed day, also used as the application's submission date.
const TDateTime Heute = EncodeDate(2026, 12, 14);

// Builds a learner, a training and an application in the database and reaches the print through
// the two dialogs before it, as a user does.
class LandratsamtsantragDruck : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        // A TDateTime counts in days, so 0.375 is 0.375 * 24 = 9 hours: the clock stands at 09:00.
        SetClock([] { return Heute + 0.375; });
    }
    void TearDown() override
    {
        // The clock outlives the fixture, so it is given back here; otherwise later tests would
        // run on this day.
        SetClock({});
        StammdatenFixture::TearDown();
    }

    /// A learner with the held classes, a training and an application for klassen.
    TLandratsamtsantrag &antrag(int klassen, const QList<int> &held)
    {
        // Comes first, as the training below takes the branch and the training type from the
        // fixture.
        storeFahrschuleUndArt();
        const QString schueler = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Zoë"_s);
            f.SetNachname(u"Müller-O'Neill"_s);
            f.SetOrt(u"Ulm"_s);
            // The dialog is expected to take this over from the learner as a preset.
            f.SetSehhilfe(true);
            for (int klasse : held) {
                auto *k = new TKlasseVorhanden;
                k->SetKlasse(klasse);
                k->SetBehoerde(u"LRA Alb-Donau"_s);
                // The class number serves as the day, which gives each held class a date of its
                // own. It therefore has to be a valid day of July, 1 to 31.
                k->SetErteiltAm(EncodeDate(2019, 7, klasse));
                f.GetKlassenVorhandenList().Add(k);
            }
            QString text;
            // The held classes go into the learner as text as well, so that they are saved with
            // its row and can be read again by the dialogs.
            f.GetKlassenVorhandenList().SaveToString(text);
            f.SetKlassenVorhanden(text);
        });
        const QString ausbildung = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schueler);
            a.SetFahrschuleOID(Fahrschule);
            a.SetAusbildungsartOID(Art);
            a.SetKlassenBeantragt(klassen);
            // Comes back in the print dialog as the ticked photo, IsLichtbild.
            a.SetLichtbild(true);
        });
        // Saved last, when the training it refers to exists. The dialogs find the application by
        // its OID, so it has to be stored and not only filled.
        FAntrag.SetAusbildungOID(ausbildung);
        FAntrag.SetKlassen(klassen);
        FAntrag.SetAbgabedatum(Heute);
        FAntrag.Save();
        return FAntrag;
    }

    /// Opens the print from the application's dialog in the list of applications; drive
    /// acts in it.
    void open(TLandratsamtsantrag &a, const std::function<void(TfrmDruckLandratsamtsantrag &)> &drive)
    {
        // Set from the innermost dialog only. If the list or the application's dialog does not
        // appear, it stays 0 and the check at the end fails.
        int shown = 0;
        openList<TfrmLandratsamtsantragList>(
            u"btnFahrschueler_Landratsamtsantraege"_s, [&](TfrmLandratsamtsantragList &list) {
                list.vlvList->SelectByOID(a.OIDAsString(), false);
                list.ActionList->UpdateActions();
                withDialog<TfrmLandratsamtsantrag>([&] { list.actEditItem->Execute(); },
                    [&](TfrmLandratsamtsantrag &d) {
                        // The click returns once the print dialog is closed; only then is the
                        // application's dialog cancelled, so the dialogs close from the inside
                        // out.
                        shown = withDialog<TfrmDruckLandratsamtsantrag>([&] { d.btnAntrag->Click(); }, drive);
                        d.btnCancel->Click();
                    });
            });
        EXPECT_EQ(shown, 1);
    }

    // The combo lists classes in its own order, so the row is looked up by the class kept in its
    // tag and not computed from the class number. The result is -1 if the class is not offered.
    static int indexOf(const TcxCheckComboBox *combo, int klasse)
    {
        for (int i = 0; i < combo->ItemCount(); ++i)
            if (combo->ItemTag(i).toInt() == klasse)
                return i;
        return -1;
    }

    // A member, because antrag() returns a reference to it that has to stay valid while the
    // dialogs are open. A second call in the same test would change this same application.
    TLandratsamtsantrag FAntrag;
};

} // namespace

TEST_F(LandratsamtsantragDruck, FirstLicenceForBOnly)
{
    InstallStandardBerichte();
    // No class is held, which is what makes the dialog preset a first licence and lock the choice
    // of held classes.
    TLandratsamtsantrag &a = antrag(1 << fskB, {});
    open(a, [&](TfrmDruckLandratsamtsantrag &d) {
        EXPECT_EQ(d.windowTitle(), u"Landratsamtsantrag drucken"_s);
        EXPECT_FALSE(d.btnOk->isVisible());
        ASSERT_GE(d.cbFormular->Items().size(), 1);
        EXPECT_TRUE(d.cbFormular->Items().first().startsWith(u"[Vorgabe]  "_s));
        EXPECT_TRUE(d.Formular());
        EXPECT_EQ(d.Data().Antragsart, u"Erstmalig"_s);
        EXPECT_EQ(d.cbAntragsart->Text(), u"Erstmalig"_s);
        EXPECT_FALSE(d.ccbVKlassen->isEnabled());
        // Classes and training come from the application and cannot be changed in the print.
        EXPECT_FALSE(d.ccbKlassen->isEnabled());
        EXPECT_FALSE(d.edtAusbildung->isEnabled());
        EXPECT_EQ(d.Data().Klassen, 1 << fskB);
        // The enclosures follow from the class: for B the eye test and the immediate measures, but
        // neither the medical certificate nor the first-aid course. The test with C and CE below
        // expects these the other way round.
        EXPECT_TRUE(d.Data().IsSehtestbescheinigung);
        EXPECT_TRUE(d.Data().IsSofortmassnahmen);
        EXPECT_TRUE(d.Data().IsPass);
        EXPECT_TRUE(d.Data().IsLichtbild);
        EXPECT_TRUE(d.Data().Fahrschueler->Sehhilfe());
        EXPECT_TRUE(d.Data().Sehhilfe);
        EXPECT_FALSE(d.Data().IsEignungszeugnis);
        EXPECT_FALSE(d.Data().IsErsteHilfe);
        EXPECT_TRUE(d.chkIsSehtestbescheinigung->Checked());
        EXPECT_FALSE(d.chkIsErsteHilfe->Checked());
        // One class: no double-class choice.
        EXPECT_FALSE(d.cbDoppelklasseArt->isEnabled());
        EXPECT_TRUE(d.Data().DoppelklasseArt.isEmpty());
        // No bodily defects: no text to enter; unchecking lets one be entered.
        EXPECT_FALSE(d.edtKGMaengelText->isEnabled());
        // The ticked box means "no defects", so this click unticks it and opens the text field.
        Toggle(d.chkKGMaengel);
        EXPECT_TRUE(d.edtKGMaengelText->isEnabled());
        TypeInto(d.edtKGMaengelText, u"Hörgerät"_s);
        LeaveEditor(d.edtKGMaengelText);
        Toggle(d.chkKGMaengel);
        EXPECT_FALSE(d.edtKGMaengelText->isEnabled());
        // Ticking the box again has to empty the text too, not only lock the field; a text left in
        // the data could still be printed.
        EXPECT_TRUE(d.Data().KGMaengelText.isEmpty());
        // Unticked once more, with a new text that is looked for in the printed form.
        Toggle(d.chkKGMaengel);
        TypeInto(d.edtKGMaengelText, u"Brille für die Ferne"_s);
        LeaveEditor(d.edtKGMaengelText);

        // A foreign licence enables and ticks its enclosures; an official one ticks its own.
        Choose(d.cbAntragsart, 4);
        EXPECT_TRUE(d.gbAusland->isEnabled());
        EXPECT_TRUE(d.chkIsAusland_Gueltigkeit->isEnabled());
        EXPECT_TRUE(d.chkIsAuslandFuehrerschein_Original->Checked());
        Choose(d.cbAntragsart, 3);
        // Leaving a type of application takes its enclosures back: the foreign ones are locked and
        // also unticked, and the same goes for the official licence when the first entry is chosen
        // again below.
        EXPECT_FALSE(d.gbAuslandFuehrerschein->isEnabled());
        EXPECT_FALSE(d.chkIsAuslandFuehrerschein_Original->Checked());
        EXPECT_TRUE(d.chkIsDienstfahrerlaubnis->Checked());
        Choose(d.cbAntragsart, 0);
        EXPECT_FALSE(d.chkIsDienstfahrerlaubnis->Checked());

        // A place typed by hand, not picked from the list, has to reach the form as well.
        TypeInto(d.cbPruefungsort, u"Neu-Ulm"_s);
        LeaveEditor(d.cbPruefungsort);
        d.btnPreview->Click();
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    for (const QString &expected : { u"Müller-O'Neill"_s, u"Brille für die Ferne"_s, u"Neu-Ulm"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

// The form prints the learner as stored at the print: another workstation changes the
// learner's name and town while the dialog is open.
TEST_F(LandratsamtsantragDruck, TheFormPrintsTheLearnerStoredAtThePrint)
{
    InstallStandardBerichte();
    TLandratsamtsantrag &a = antrag(1 << fskB, {});
    open(a, [&](TfrmDruckLandratsamtsantrag &d) {
        // The learner is found through the application's training. The update goes straight to the
        // table, past the objects the dialog has already read.
        Exec(u"update FAHRSCHUELER set NACHNAME = 'Brandt', ORT = 'Neu-Ulm' where OID = "
             u"(select FAHRSCHUELER_OID from AUSBILDUNG where OID = :P1)"_s,
            { a.AusbildungOID() }); // the other workstation
        d.btnPreview->Click();
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Brandt"_s) && text.contains(u"Neu-Ulm"_s)) << text.toStdString();
    // Without this check a form that mixed old and new data could pass.
    EXPECT_FALSE(text.contains(u"Müller-O'Neill"_s)) << text.toStdString();
}

TEST_F(LandratsamtsantragDruck, ExtensionWithHeldClassesAndTwoClassesApplied)
{
    InstallStandardBerichte();
    // Two classes applied for open the double-class choice, and three held ones are one more than
    // can be checked. Holding any makes the application an extension.
    TLandratsamtsantrag &a = antrag((1 << fskC) | (1 << fskCE), { fskAM, fskB, fskL });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    open(a, [&](TfrmDruckLandratsamtsantrag &d) {
        EXPECT_EQ(d.Data().Antragsart, u"Zur Erweiterung einer vorhandenen Fahrerlaubnis"_s);
        EXPECT_TRUE(d.ccbVKlassen->isEnabled());
        EXPECT_EQ(d.ccbVKlassen->ItemCount(), 3);
        // All three held classes are offered but none is preset; the user has to choose.
        EXPECT_EQ(d.Data().VKlassen, 0);
        EXPECT_TRUE(d.Data().IsEignungszeugnis);
        EXPECT_TRUE(d.Data().IsErsteHilfe);
        EXPECT_FALSE(d.Data().IsBetriebMedGutachten);
        EXPECT_FALSE(d.Data().IsSofortmassnahmen);

        // Two classes: all classes at once, both class editors off.
        EXPECT_TRUE(d.cbDoppelklasseArt->isEnabled());
        EXPECT_EQ(d.Data().DoppelklasseArt, u"Ausstellung für alle Klassen"_s);
        EXPECT_FALSE(d.cbDoppelklasseKlasse1->isEnabled());
        EXPECT_FALSE(d.cbDoppelklasseKlasse2->isEnabled());
        Choose(d.cbDoppelklasseArt, 2);
        EXPECT_FALSE(d.cbDoppelklasseKlasse1->isEnabled());
        // This choice is about the second class alone, so only its editor opens; it offers the
        // classes applied for by name, and entry 1 is CE.
        EXPECT_TRUE(d.cbDoppelklasseKlasse2->isEnabled());
        EXPECT_EQ(d.cbDoppelklasseKlasse2->Items(), QStringList({ u"C"_s, u"CE"_s }));
        Choose(d.cbDoppelklasseKlasse2, 1);

        // A third held class is refused; after unchecking one another can be checked.
        d.ccbVKlassen->SetItemChecked(indexOf(d.ccbVKlassen, fskL), true);
        d.ccbVKlassen->SetItemChecked(indexOf(d.ccbVKlassen, fskAM), true);
        // Two checked classes are still within the limit, so no message has come yet.
        EXPECT_TRUE(messages.Requests().isEmpty());
        d.ccbVKlassen->SetItemChecked(indexOf(d.ccbVKlassen, fskB), true);
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_EQ(Texts(messages).first(), u"Sie können nur 2 Einträge auswählen!"_s);
        // The refusal must undo the check itself, in the box and in the mask, so that both still
        // agree on L and AM.
        EXPECT_FALSE(d.ccbVKlassen->ItemChecked(indexOf(d.ccbVKlassen, fskB)));
        EXPECT_EQ(d.Data().VKlassen, (1 << fskL) | (1 << fskAM));
        d.ccbVKlassen->SetItemChecked(indexOf(d.ccbVKlassen, fskAM), false);
        d.ccbVKlassen->SetItemChecked(indexOf(d.ccbVKlassen, fskB), true);
        EXPECT_EQ(d.Data().VKlassen, (1 << fskL) | (1 << fskB));
        // Still the one message from before: with AM unchecked, B was accepted silently.
        EXPECT_EQ(Texts(messages).size(), 1);

        // Choosing a first licence takes the held-class choice away.
        Choose(d.cbAntragsart, 0);
        EXPECT_FALSE(d.ccbVKlassen->isEnabled());
        // Back from the first licence, so that the held classes count again for the print. The
        // authority looked for below is the one antrag() gives each held class.
        Choose(d.cbAntragsart, 1);
        d.btnPreview->Click();
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"LRA Alb-Donau"_s)) << text.toStdString();
}

TEST_F(LandratsamtsantragDruck, AnApplicationWithoutTrainingDoesNotOpen)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // The application is neither saved nor backed by a training, as this test stores none.
    TLandratsamtsantrag a;
    a.SetAusbildungOID(u"0000000000000000"_s);
    a.SetKlassen(1 << fskB);
    // The exception is caught within the opening step, so withDialog() returns normally and its
    // count can show that no dialog appeared before the failure.
    const int shown = withDialog<TfrmDruckLandratsamtsantrag>(
        [&] { EXPECT_THROW(RunShellFunction(u"TfrmDruckLandratsamtsantrag"_s, &a, false), Exception); },
        [](TfrmDruckLandratsamtsantrag &) {});
    EXPECT_EQ(shown, 0);
}
