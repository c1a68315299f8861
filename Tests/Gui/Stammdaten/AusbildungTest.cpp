// The training dialog as a user reaches it through the main menu's "Neue Ausbildung...",
// on a real database: the required fields, the classes applied for with what they
// include and require, and the learner's active state following the training's.
#include "AusbildungDialogTestSupport.h"

#include "Core/u_Options.h"
#include "DataModules/dm_Report.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_AusbildungAuswahlKlassen.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Uebersicht/fm_UebersichtDaten.h"
#include "Gui/Uebersicht/frm_SucheFahrschueler.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "LayoutCheck.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KlassenManager.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Widgets/ActionList.h"
#include "Platform/Widgets/ObjectListView.h"
#include "QuestionDefaults.h"

#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Adds to the fixture what these tests share: a learner stored through the model, the training
// dialog opened through the real main menu, and a class applied for through its row. The tests
// work inside the callback given to newTraining and, once it has returned, mostly read the tables
// with SQL, so a result counts as it was written and not as the dialog's own objects show it.
// Learners have to be stored before newTraining runs, because the dialog offers them as it opens.
class AusbildungDialog : public AusbildungDialogFixture
{
protected:
    // Stores a learner and returns its OID. With fskNone the learner holds nothing; otherwise the
    // class goes into the list of held classes first, and that list is turned into text and handed
    // to SetKlassenVorhanden. The order matters: the text is taken from the list as it is at that
    // moment.
    QString fahrschueler(const QString &nachname, int heldKlasse = fskNone)
    {
        return store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Eva"_s);
            f.SetNachname(nachname);
            if (heldKlasse != fskNone) {
                auto *k = new TKlasseVorhanden;
                k->SetKlasse(heldKlasse);
                f.GetKlassenVorhandenList().Add(k);
                QString text;
                f.GetKlassenVorhandenList().SaveToString(text);
                f.SetKlassenVorhanden(text);
            }
        });
    }

    /// Opens "Neue Ausbildung..." and runs drive in the training dialog.
    void newTraining(const std::function<void(TfrmAusbildung &)> &drive)
    {
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        // The presenter has to stand before the menu click, since the click does not return until
        // the modal dialog is done. A dialog of another type fails the cast and leaves drive
        // uncalled and shown at 0.
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto *d = qobject_cast<TfrmAusbildung *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            ++shown;
            drive(*d);
        });
        main.ClickMenuItem(u"btnStammdaten_NeueAusbildung"_s);
        // Exactly one showing is expected, so a dialog that did not come fails here, and so does
        // one that was opened again after a refused save.
        EXPECT_EQ(shown, 1);
    }

    // Sets the check state on the row itself, in column 0, without a mouse click; this works on a
    // disabled row too, so a test that cares about it checks isDisabled() separately.
    static void check(TfrmAusbildung &d, int klasse, bool on = true)
    {
        d.KlassenRow(klasse)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
};

} // namespace

TEST_F(AusbildungDialog, NewTrainingNeedsLearnerTypeAndPriceListAndIsStored)
{
    const QString eva = fahrschueler(u"Engel"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    newTraining([&](TfrmAusbildung &d) {
        EXPECT_TRUE(d.lcbFahrschueler->isEnabled());
        EXPECT_FALSE(d.btnUnlock->isChecked());
        EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
        SaveShot(&d, u"Ausbildung"_s);
        // The first OK comes with nothing filled in: all four empty fields have to be named
        // together in a single message, not one message per field.
        d.btnOk->Click();
        ASSERT_EQ(Texts(messages).size(), 1);
        const QString text = Texts(messages).first();
        for (const QString &field :
            { u"Fahrschüler"_s, u"Ausbildungsart"_s, u"Preisliste"_s, u"Beantragte Klassen"_s })
            EXPECT_TRUE(text.contains(u"Das Eingabefeld \"%1\" darf nicht leer sein."_s.arg(field)))
                << text.toStdString();
        EXPECT_FALSE(text.contains(u"\"Fahrschule\""_s)); // the installation's branch is preset
        fillRequired(d, eva);
        d.btnOk->Click(); // no class applied for: no lesson could be given a class
        ASSERT_EQ(Texts(messages).size(), 2);
        // The whole text is compared line by line, heading and one entry, which proves that the
        // three fields just filled are no longer complained about.
        EXPECT_EQ(Texts(messages).last().trimmed().split(u'\n'),
            (QStringList { u"Bei der Überprüfung der Eingabefelder sind Fehler aufgetreten:"_s,
                u"- Das Eingabefeld \"Beantragte Klassen\" darf nicht leer sein."_s }));
        EXPECT_TRUE(d.isVisible());
        check(d, fskB);
        d.btnOk->Click();
        // The messages are counted over the whole dialog. Still 2 after the third OK means that
        // this one was accepted without a word.
        EXPECT_EQ(Texts(messages).size(), 2) << Texts(messages).join(u"|"_s).toStdString();
    });
    ASSERT_EQ(Count(u"AUSBILDUNG"_s), 1);
    EXPECT_EQ(Scalar(u"select FAHRSCHUELER_OID from AUSBILDUNG"_s), eva);
    // KLASSENBEANTRAGT is a bit mask with one bit for each class, at the position of the class's
    // ordinal. With B alone the value is exactly 1 << fskB; a further class stored by mistake
    // would change the number.
    EXPECT_EQ(Scalar(u"select KLASSENBEANTRAGT from AUSBILDUNG"_s).toInt(), 1 << fskB);
}

// A new school has no price list yet: the dialog says so, and how to make one, as soon as
// it opens, and OK says it again instead of naming the empty field.
TEST_F(AusbildungDialog, WithoutAPriceListTheDialogSaysHowToMakeOne)
{
    // The cases run in this order on the same database. The first needs the fixture's price list
    // still there to set it inactive, the second then deletes it, so swapping them would leave the
    // first without a row to update.
    const struct
    {
        const char *Name;
        const char16_t *Prepare;
        const char16_t *Hint;
    } cases[] = {
        { "only inactive ones", u"update PREIS_PREISLISTE set AKTIV = 'F'",
            u"Es gibt keine aktive Preisliste. Jede Ausbildung braucht eine Preisliste: Setzen Sie unter "
            u"\"Extras\" - \"Preislisten...\" eine Preisliste aktiv oder legen Sie dort eine neue an." },
        { "none at all", u"delete from PREIS_PREISLISTE",
            u"Es gibt noch keine Preisliste. Jede Ausbildung braucht eine Preisliste: Legen Sie zuerst unter "
            u"\"Extras\" - \"Preislisten...\" eine Preisliste an." },
    };
    const QString eva = fahrschueler(u"Engel"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QString::fromUtf16(c.Prepare));
        TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
        newTraining([&](TfrmAusbildung &d) {
            // The hint may come only once the event loop runs after the dialog is shown, so the
            // test waits for it before counting. Without the wait the choices below could run into
            // the message.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.Requests().isEmpty(); }));
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests()[0].Text, QString::fromUtf16(c.Hint));
            EXPECT_EQ(messages.Requests()[0].Icon, mtInformation);
            choose(d.lcbFahrschueler, eva);
            choose(d.lcbAusbildungsart, Art);
            check(d, fskB);
            ClickButton(d.btnOk);
            // Everything but the price list is filled in now, so the second message can only be
            // about that. The first of the two is the hint from the opening.
            ASSERT_EQ(messages.Requests().size(), 2);
            const QString text = messages.Requests()[1].Text;
            EXPECT_TRUE(text.contains(QString::fromUtf16(c.Hint))) << text.toStdString();
            // The field's internal name must not reach the user; the hint stands in place of the
            // usual line about an empty field.
            EXPECT_FALSE(text.contains(u"PreislisteOID"_s)) << text.toStdString();
            EXPECT_TRUE(d.isVisible());
        });
        EXPECT_EQ(Count(u"AUSBILDUNG"_s), 0);
    }
}

TEST_F(AusbildungDialog, TypeAndPriceListPickedByMouseAreSaved)
{
    const QString eva = fahrschueler(u"Engel"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    newTraining([&](TfrmAusbildung &d) {
        ShowActive(&d);
        PickByMouse(d.lcbFahrschueler->Combo(), u"Engel"_s);
        PickByMouse(d.lcbAusbildungsart->Combo(), u"Normal"_s);
        // The price list is picked with the keys and the other two with the mouse, so both ways of
        // input have to end in the stored row, not only in the text the combo shows.
        PickByKeys(d.lcbPreisliste->Combo(), 0);
        EXPECT_EQ(d.lcbAusbildungsart->Text(), u"Normal"_s);
        EXPECT_EQ(d.lcbPreisliste->Text(), u"Preise 2026"_s);
        check(d, fskB);
        ClickButton(d.btnOk);
    });
    EXPECT_TRUE(messages.Requests().isEmpty()) << Texts(messages).join(u"|"_s).toStdString();
    ASSERT_EQ(Count(u"AUSBILDUNG"_s), 1);
    EXPECT_EQ(Scalar(u"select FAHRSCHUELER_OID from AUSBILDUNG"_s), eva);
    EXPECT_EQ(Scalar(u"select AUSBILDUNGSART_OID from AUSBILDUNG"_s), Art);
    EXPECT_EQ(Scalar(u"select PREISLISTE_OID from AUSBILDUNG"_s), Preise);
}

TEST_F(AusbildungDialog, CancelStoresNothing)
{
    const QString eva = fahrschueler(u"Engel"_s);
    newTraining([&](TfrmAusbildung &d) {
        // The required fields are filled before the cancel, so that there is input which could
        // have been stored by mistake.
        fillRequired(d, eva);
        d.btnCancel->Click();
    });
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 0);
}

TEST_F(AusbildungDialog, ApplyingForCEIncludesTheLowerClassesAndStoresOnlyCE)
{
    const QString eva = fahrschueler(u"Engel"_s);
    newTraining([&](TfrmAusbildung &d) {
        fillRequired(d, eva);
        // With the check of prerequisites off, a row can be disabled here only because CE includes
        // its class. Left on, a disabled row would not tell which of the two rules closed it.
        d.SetAbhaengigkeitspruefung(false);
        check(d, fskCE);
        for (int klasse : { fskC, fskC1, fskC1E, fskBE, fskT, fskB, fskAM, fskL }) {
            SCOPED_TRACE(klasse);
            EXPECT_TRUE(d.KlassenRow(klasse)->isDisabled());
            EXPECT_EQ(d.KlassenRow(klasse)->background(0).color(),
                ColorToQColor(GetOptions().Fuehrerscheinklasse()->Farben()->Einschluss()));
        }
        // D is not among the classes CE includes. Its row staying open shows that the loop above
        // did not simply meet a tree disabled as a whole.
        EXPECT_FALSE(d.KlassenRow(fskD)->isDisabled());
        d.btnOk->Click();
    });
    // The included classes are only displayed. The stored mask is the single bit of CE, without
    // those of the eight classes checked above.
    EXPECT_EQ(Scalar(u"select KLASSENBEANTRAGT from AUSBILDUNG"_s).toInt(), 1 << fskCE);
}

TEST_F(AusbildungDialog, APrerequisiteIsMetByAClassAppliedForOrAlreadyHeld)
{
    // Both learners are stored while this array is built, so they exist before the first dialog
    // opens. Only the second holds B, the class that BE requires.
    const struct
    {
        const char *name;
        QString schueler;
        bool beEnabledAtFirst;
    } cases[] = { { "holds nothing", fahrschueler(u"Ohne"_s), false },
        { "holds B", fahrschueler(u"Mit"_s, fskB), true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString &schueler = c.schueler;
        newTraining([&](TfrmAusbildung &d) {
            fillRequired(d, schueler);
            d.SetAbhaengigkeitspruefung(true);
            // A held B opens the row of BE at once. Without it the row is closed until B is ticked
            // in the same dialog, and then it opens immediately, without saving first.
            EXPECT_EQ(!d.KlassenRow(fskBE)->isDisabled(), c.beEnabledAtFirst);
            if (!c.beEnabledAtFirst) {
                check(d, fskB);
                EXPECT_FALSE(d.KlassenRow(fskBE)->isDisabled());
            }
            d.btnCancel->Click();
        });
    }
}

TEST_F(AusbildungDialog, AnInactiveNewTrainingOffersToSetTheLearnerPassive)
{
    const QString eva = fahrschueler(u"Engel"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    newTraining([&](TfrmAusbildung &d) {
        fillRequired(d, eva);
        check(d, fskB);
        // A new training starts as active, so one toggle makes it inactive; the F read from
        // AUSBILDUNG at the end confirms it.
        Toggle(d.chkAktiv);
        d.btnOk->Click();
    });
    EXPECT_TRUE(Texts(messages).contains(
        u"Für den Fahrschüler gibt es keine aktive Ausbildung mehr.\r\nWollen Sie den "
        u"Status des Fahrschülers auf passiv setzen?"_s));
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, eva), u"F"_s);
    EXPECT_EQ(Scalar(u"select AKTIV from AUSBILDUNG"_s), u"F"_s);
}

// "Aktive Ausbildung" clicked in the training dialog, opened from the overview's data page (an
// inactive training under "-- Passive --"), or in a new training: the learner's active state
// follows the learner's trainings as stored, the edited one with its new state. The learner's
// last active training cleared asks to set the learner passive ("Ja" by default); one cleared
// beside another active training asks nothing and leaves the learner active; a training set
// active makes the learner active without asking. The learner's account follows the learner.
TEST_F(AusbildungDialog, TheLearnersActiveStateFollowsTheStoredTrainings)
{
    // The exact text tells this question from other messages below. A changed wording in the
    // program would be answered as a mere notice, and the count of questions would then fail.
    const QString passiv = u"Für den Fahrschüler gibt es keine aktive Ausbildung mehr.\r\nWollen Sie den "
                           u"Status des Fahrschülers auf passiv setzen?"_s;
    // Not an index: a step with Neu goes through the menu and must not reach trainings.at(), which
    // would be out of range for -1.
    constexpr int Neu = -1; // a new inactive training, through "Neue Ausbildung..."
    struct TStep
    {
        int training;
        bool aktiv; // the training's state set by the click
        int answer; // to the question, 0: not asked
        const char *learner; // the learner's AKTIV afterwards, and the account's
    };
    // Each step starts from what the one before it stored. With three trainings, clearing 0 and 1
    // asks nothing because another one is still active. Clearing 2 leaves none, so the question
    // comes and mrYes gives F. Setting 1 active again brings the learner back to T without a
    // question.
    const struct
    {
        const char *name;
        int trainings; // stored active
        QList<TStep> steps;
    } cases[] = {
        { "one training cleared and set again", 1, { { 0, false, mrYes, "F" }, { 0, true, 0, "T" } } },
        { "one training cleared, Nein", 1, { { 0, false, mrNo, "T" } } },
        { "two trainings cleared one by one, one set again", 2,
            { { 0, false, 0, "T" }, { 1, false, mrYes, "F" }, { 0, true, 0, "T" } } },
        { "three trainings cleared one by one, one set again", 3,
            { { 0, false, 0, "T" }, { 1, false, 0, "T" }, { 2, false, mrYes, "F" }, { 1, true, 0, "T" } } },
        { "a new inactive training beside two active ones", 2, { { Neu, false, 0, "T" } } },
    };
    // all stored before the first dialog reads them into the cache
    QList<std::pair<QString, QStringList>> learners;
    for (const auto &c : cases) {
        const QString oid = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(u"Eva"_s);
            f.SetNachname(u"Engel %1"_s.arg(learners.size() + 1));
            f.SetFahrschuleOID(Fahrschule);
        });
        // The account is created from a learner object, so the row just stored is read back into
        // one by its OID. The account gets the same OID as the learner, which is why KONTO is
        // queried below with the learner's.
        TFahrschueler f;
        f.SetOIDAsString(oid);
        f.Read();
        TKontoList konten;
        konten.CreateSchuelerkontoAndSave(&f, false);
        QStringList trainings;
        for (int i = 0; i < c.trainings; ++i)
            trainings << store<TAusbildung>([&](TAusbildung &a) {
                a.SetFahrschuleOID(Fahrschule);
                a.SetFahrschuelerOID(oid);
                a.SetAusbildungsartOID(Art);
                a.SetPreislisteOID(Preise);
                a.SetKlassenBeantragt(1 << fskB);
            });
        learners.append({ oid, trainings });
    }
    // The loop before appended one entry per case, in the order of the cases, so index i names the
    // same case in both.
    for (qsizetype i = 0; i < learners.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        const auto &[eva, trainings] = learners.at(i);
        TfrmMain main;
        main.UpdateActions();
        // The click on the side bar is only signalled, not made with the mouse. Whether entry 1
        // really leads to the overview is proved by the cast of the current module.
        Q_EMIT main.SideBar->itemClicked(main.SideBar->item(1));
        auto *overview = qobject_cast<TfrmUebersicht *>(main.CurrentModule());
        ASSERT_TRUE(overview);
        for (const TStep &step : c.steps) {
            SCOPED_TRACE(step.training);
            int asked = 0;
            // Made anew for each step, together with asked, so that neither messages nor questions
            // of an earlier step are counted again.
            TQuestionAnswers messages([&](const MessageRequest &r) {
                if (r.Text != passiv)
                    return mrOk; // the notice that an inactive training is opened
                ++asked;
                EXPECT_EQ(r.DefaultButton, mrYes);
                EXPECT_EQ(r.Buttons, (QList<int> { mrYes, mrNo }));
                return step.answer;
            });
            // Shared by both ways into the dialog. A new training needs its fields and a class
            // before OK can pass; a stored one brings them along. The state after the toggle is
            // compared with the step's, so a dialog that opened with the wrong state is noticed
            // before anything is saved.
            const auto click = [&](TfrmAusbildung &d) {
                if (step.training == Neu) {
                    fillRequired(d, eva);
                    check(d, fskB);
                }
                Toggle(d.chkAktiv);
                EXPECT_EQ(d.chkAktiv->Checked(), step.aktiv);
                ClickButton(d.btnOk);
                EXPECT_FALSE(d.isVisible()) << Texts(messages).join(u'|').toStdString();
            };
            if (step.training == Neu) {
                EXPECT_EQ(withDialog<TfrmAusbildung>(
                              [&] { main.ClickMenuItem(u"btnStammdaten_NeueAusbildung"_s); }, click),
                    1);
            } else {
                // The filter has to fit the state before the click, which is the opposite of
                // step.aktiv. A training about to be set active is still inactive and listed under
                // "-- Passive --", one about to be cleared is found among all trainings.
                const QString kind = step.aktiv ? u"-- Passive --"_s : u"-- Alle Ausbildungen --"_s;
                Choose(overview->cbAusbildungsart, overview->cbAusbildungsart->Items().indexOf(kind));
                overview->vlvAusbildung->SelectByOID(trainings.at(step.training), false);
                // Return opens the selected training, so the selection has to come first. The data
                // page is then looked up only after its button was clicked.
                QTest::keyClick(overview->vlvAusbildung->Tree(), Qt::Key_Return);
                overview->PageButtons().at(0)->click();
                auto *page = overview->findChild<TfmUebersichtDaten *>();
                ASSERT_TRUE(page);
                EXPECT_EQ(withDialog<TfrmAusbildung>([&] { page->btnAusbildung->Click(); }, click), 1);
                EXPECT_EQ(column(u"AUSBILDUNG"_s, u"AKTIV"_s, trainings.at(step.training)),
                    step.aktiv ? u"T"_s : u"F"_s);
            }
            // An answer of 0 stands for no question at all. If the question came nevertheless,
            // asked would be 1 and fail here, whatever the program made of the 0.
            EXPECT_EQ(asked, step.answer == 0 ? 0 : 1);
            EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, eva), QLatin1String(step.learner));
            EXPECT_EQ(column(u"KONTO"_s, u"AKTIV"_s, eva), QLatin1String(step.learner));
        }
    }
}

TEST_F(AusbildungDialog, TheLearnerSetPassiveIsWrittenInTheTrainingsTransaction)
{
    // Clearing the new training and answering yes writes three rows: the training, the learner and
    // the learner's account, which does not exist yet and is therefore inserted. Each case lets
    // the database refuse another one of them, and none of the other two may remain.
    const struct
    {
        const char *name;
        const char *table;
        const char *event;
    } cases[] = {
        { "the training's row is refused", "AUSBILDUNG", "insert" },
        { "the learner's row is refused", "FAHRSCHUELER", "update" },
        { "the account's row is refused", "KONTO", "insert" },
    };
    Exec(u"create exception E_GESPERRT 'gesperrt'"_s);
    QStringList learners; // all stored before the first dialog reads them into the cache
    for (const auto &c : cases)
        learners << store<TFahrschueler>([&](TFahrschueler &f) {
            // The case's name serves as the surname, so a learner shown in a message or the table
            // points to its case. The limit of 30 characters leaves the longest name, with 29,
            // whole.
            f.SetNachname(QString::fromLatin1(c.name).left(30));
            f.SetFahrschuleOID(Fahrschule); // the installation's own: its account is made here
            f.SetStrasse(u"Lindenstraße 4"_s);
        });
    for (qsizetype i = 0; i < learners.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString &eva = learners.at(i);
        // The trigger has the same name in each round, so it has to be dropped at the end of the
        // round before the next one can be created. The exception it raises was created once,
        // ahead of the loop.
        Exec(u"create trigger SPERRE for %1 before %2 as begin exception E_GESPERRT; end"_s.arg(
            QLatin1String(c.table), QLatin1String(c.event)));
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        TfrmMain main;
        main.UpdateActions();
        int shown = 0;
        ScopedModalPresenter presenter([&](QDialog &dialog) {
            auto &d = static_cast<TfrmAusbildung &>(dialog);
            // The refused save brings the dialog up a second time. The first showing enters the
            // data, the second cancels; pressing OK again would be refused again by the trigger,
            // which is still in place.
            if (++shown == 1) {
                fillRequired(d, eva);
                check(d, fskB);
                Toggle(d.chkAktiv);
                d.btnOk->Click();
                return;
            }
            // A fresh dialog would show the box ticked, so the cleared box proves that the user's
            // input survived the refusal.
            EXPECT_FALSE(d.chkAktiv->Checked()) << "opened again with the input";
            d.btnCancel->Click();
        });
        main.ClickMenuItem(u"btnStammdaten_NeueAusbildung"_s);
        EXPECT_EQ(shown, 2);
        ASSERT_FALSE(Texts(messages).isEmpty());
        // The last message has to carry the text of the database's exception. That shows the
        // refusal came from the trigger and was reported to the user after the question had been
        // answered.
        EXPECT_TRUE(Texts(messages).last().contains(u"gesperrt"_s))
            << Texts(messages).join(u'|').toStdString();
        EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, eva), u"T"_s);
        EXPECT_EQ(Scalar(u"select count(*) from AUSBILDUNG"_s), u"0"_s);
        EXPECT_EQ(Scalar(u"select count(*) from KONTO where OID = :P1"_s, eva), u"0"_s);
        // The rollback restores the rows but not the objects in memory. The cached learner must be
        // active again as well, or later dialogs would show a passive learner whom the database
        // holds as active.
        auto *cachedEva
            = qobject_cast<TFahrschueler *>(FDataBase->FindCached(&TFahrschuelerList::staticMetaObject, eva));
        ASSERT_TRUE(cachedEva);
        EXPECT_TRUE(cachedEva->Aktiv());
        Exec(u"drop trigger SPERRE"_s);
    }
    // without a refusal all three rows are written
    TQuestionAnswers yes([](const MessageRequest &) { return mrYes; });
    // The counterpart without a trigger: the same input on the first learner must now succeed.
    // Otherwise the checks above would also pass for a dialog that stores nothing in any case.
    newTraining([&](TfrmAusbildung &d) {
        fillRequired(d, learners.first());
        check(d, fskB);
        Toggle(d.chkAktiv);
        d.btnOk->Click();
    });
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, learners.first()), u"F"_s);
    EXPECT_EQ(column(u"KONTO"_s, u"AKTIV"_s, learners.first()), u"F"_s);
    // the learner's other columns stay as they were
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"STRASSE"_s, learners.first()), u"Lindenstraße 4"_s);
    // Only the active state was to change. Street and branch would be lost if the learner were
    // written from an object that had not been read completely.
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"FAHRSCHULE_OID"_s, learners.first()), Fahrschule);
    EXPECT_EQ(Scalar(u"select count(*) from AUSBILDUNG"_s), u"1"_s);
}

TEST_F(AusbildungDialog, ALearnerAddedFromTheTrainingIsStoredWithItsAccountAndChosen)
{
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    // Kept outside the callback because it is checked after the training dialog has been closed.
    QString chosen;
    newTraining([&](TfrmAusbildung &d) {
        EXPECT_TRUE(d.btnFahrschuelerHinzufuegen->isEnabled());
        EXPECT_FALSE(d.btnFahrschuelerBearbeiten->isEnabled()) << "no learner chosen yet";
        // the presenter of the training dialog is busy: the learner dialog gets its own
        ScopedModalPresenter learner([](QDialog &dialog) {
            auto *f = qobject_cast<TfrmFahrschueler *>(&dialog);
            ASSERT_TRUE(f) << dialog.metaObject()->className();
            TypeInto(f->edtNachname, u"Neumann"_s);
            f->btnOk->Click();
        });
        // The click returns only when the learner dialog is closed, so its presenter has to be set
        // up before, and the combo can be read right after. By then the new learner is selected
        // without a further choice, and the button for editing is open.
        d.btnFahrschuelerHinzufuegen->Click();
        chosen = d.lcbFahrschueler->Text();
        EXPECT_TRUE(d.btnFahrschuelerBearbeiten->isEnabled());
        choose(d.lcbAusbildungsart, Art);
        choose(d.lcbPreisliste, Preise);
        check(d, fskB);
        d.btnOk->Click();
    });
    const QString oid = Scalar(u"select OID from FAHRSCHUELER where NACHNAME = 'Neumann'"_s);
    ASSERT_FALSE(oid.isEmpty());
    EXPECT_TRUE(chosen.contains(u"Neumann"_s)) << chosen.toStdString();
    // Only the surname was typed; the branch comes from the program, and the account is created
    // along with the learner.
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"FAHRSCHULE_OID"_s, oid), Fahrschule);
    EXPECT_EQ(Scalar(u"select count(*) from KONTO where OID = :P1"_s, oid), u"1"_s);
    EXPECT_EQ(Scalar(u"select FAHRSCHUELER_OID from AUSBILDUNG"_s), oid);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// An account the database refuses keeps the new learner out of the database too: the
// learner dialog opens again with the input, and its next OK stores both.
TEST_F(AusbildungDialog, ALearnerAddedFromTheTrainingIsStoredWithItsAccountOrNotAtAll)
{
    // accounts are refused while the sequence stands at 0
    Exec(u"create sequence G_KONTO_FREI"_s);
    Exec(u"create exception E_KONTO_GESPERRT 'Konto gesperrt'"_s);
    // gen_id with a step of 0 reads the sequence without moving it. A sequence stands outside
    // transactions, so the switch does not depend on whether the save under test is committed or
    // rolled back.
    Exec(u"create trigger KONTO_GESPERRT for KONTO before insert as begin "
         "if (gen_id(G_KONTO_FREI, 0) = 0) then exception E_KONTO_GESPERRT; end"_s);
    // Counted beforehand and compared later, so the test does not depend on whether the school
    // already has accounts of its own.
    const QString konten = Scalar(u"select count(*) from KONTO"_s);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    QStringList shownInput;
    newTraining([&](TfrmAusbildung &d) {
        ScopedModalPresenter learner([&](QDialog &dialog) {
            auto *f = qobject_cast<TfrmFahrschueler *>(&dialog);
            ASSERT_TRUE(f) << dialog.metaObject()->className();
            // Records the surname found at each opening. The list thus shows both how often the
            // dialog came and whether it kept what had been typed.
            shownInput << f->edtNachname->Text();
            if (shownInput.size() == 1) {
                TypeInto(f->edtNachname, u"Neumann"_s);
            } else if (shownInput.size() == 2) {
                // refused: neither row is stored, the input is shown again
                EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHUELER"_s), u"0"_s);
                EXPECT_EQ(Scalar(u"select count(*) from KONTO"_s), konten);
                // This select is run for its effect: it moves the sequence from 0 to 1, so the
                // trigger lets accounts pass from now on. The OK that follows sends the unchanged
                // input a second time.
                Scalar(u"select gen_id(G_KONTO_FREI, 1) from RDB$DATABASE"_s);
            } else { // refused again: no endless loop
                ClickButton(f->btnCancel);
                return;
            }
            ClickButton(f->btnOk);
        });
        ClickButton(d.btnFahrschuelerHinzufuegen);
        EXPECT_TRUE(d.lcbFahrschueler->Text().contains(u"Neumann"_s))
            << d.lcbFahrschueler->Text().toStdString();
        // The training is cancelled on purpose. Learner and account must be in the database all
        // the same, as they are stored by the learner dialog's OK and not by that of the training.
        ClickButton(d.btnCancel);
    });
    EXPECT_EQ(shownInput, (QStringList { QString(), u"Neumann"_s }));
    // One message for one refusal; the second OK has to pass silently.
    ASSERT_EQ(Texts(messages).size(), 1);
    EXPECT_TRUE(Texts(messages).first().contains(u"Konto gesperrt"_s))
        << Texts(messages).first().toStdString();
    const QString oid = Scalar(u"select OID from FAHRSCHUELER where NACHNAME = 'Neumann'"_s);
    ASSERT_FALSE(oid.isEmpty());
    EXPECT_EQ(Scalar(u"select count(*) from KONTO where OID = :P1"_s, oid), u"1"_s);
}

// A former learner is not offered in the combo; "Suchen..." finds and chooses it.
TEST_F(AusbildungDialog, AFormerLearnerFoundBySearchIsChosenAndStored)
{
    const QString anna = store<TFahrschueler>([](TFahrschueler &f) {
        f.SetVorname(u"Anna"_s);
        f.SetNachname(u"Zöllner"_s);
        f.SetAktiv(false);
    });
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    newTraining([&](TfrmAusbildung &d) {
        EXPECT_TRUE(d.btnFahrschuelerSuchen->isEnabled());
        EXPECT_EQ(d.btnFahrschuelerSuchen->toolTip(), u"Fahrschüler in Stammdaten suchen"_s);
        ScopedModalPresenter search([](QDialog &dialog) {
            auto *suche = qobject_cast<TfrmSucheFahrschueler *>(&dialog);
            ASSERT_TRUE(suche) << dialog.metaObject()->className();
            // The fields to search are a bit mask, one bit per field. Only the surname is marked,
            // so the hit cannot come from another column.
            suche->MarkFields(1u << TTrefferList::sfNachname);
            TypeInto(suche->edtSearch, u"zöll"_s);
            // The learner is inactive and would not be found without this box. The search text in
            // small letters also has to match the capital Z of the surname.
            Toggle(suche->chkEhemalige);
            suche->btnSearch->click();
            ASSERT_EQ(suche->vlvList->RowCount(), 1);
            suche->vlvList->SetFocusedObject(suche->vlvList->ObjectAt(0));
            // The order counts: the row gets the focus, the actions are brought up to date with
            // it, and only then comes the click, because Qt's click() does nothing on a disabled
            // button.
            suche->ActionList->UpdateActions();
            suche->btnSelect->click();
        });
        d.btnFahrschuelerSuchen->Click();
        EXPECT_EQ(search.Count(), 1);
        EXPECT_TRUE(d.lcbFahrschueler->Text().contains(u"Zöllner"_s))
            << d.lcbFahrschueler->Text().toStdString();
        // fillRequired is not used here: it would pick the learner from the combo itself and so
        // hide whether the search had chosen one.
        choose(d.lcbAusbildungsart, Art);
        choose(d.lcbPreisliste, Preise);
        check(d, fskB);
        d.btnOk->Click();
    });
    EXPECT_EQ(Scalar(u"select FAHRSCHUELER_OID from AUSBILDUNG"_s), anna);
    // the active training makes the former learner active again
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, anna), u"T"_s);
}

TEST_F(AusbildungDialog, SearchIsClosedWhileTheLearnerChoiceIsLocked)
{
    newTraining([&](TfrmAusbildung &d) {
        EXPECT_TRUE(d.btnFahrschuelerSuchen->isEnabled());
        // Despite its name, the button locks the choice when checked. The search has to close
        // together with the combo, or it would be a second way to change the learner.
        d.btnUnlock->setChecked(true);
        EXPECT_FALSE(d.lcbFahrschueler->isEnabled());
        EXPECT_FALSE(d.btnFahrschuelerSuchen->isEnabled());
        d.btnCancel->Click();
    });
}

namespace {

// The page "&Formulare": the contracts of the training type printed with the learner's
// data and the prices of the classes applied for.
class AusbildungFormulare : public AusbildungDialog
{
protected:
    // The base class has to run first, as it stores the training type that gets the contract here.
    // The reports are installed before the contract's OID is taken. Preise is then replaced by a
    // price list with known amounts, and since fillRequired chooses by this field, the contracts
    // print those.
    void SetUp() override
    {
        AusbildungDialog::SetUp();
        InstallStandardBerichte();
        Vertrag = StandardBerichtOID(30100, 2);
        Exec(u"update AUSBILDUNGSART set AUSBILDUNGSVERTRAG_OID = :P1 where OID = :P2"_s, { Vertrag, Art });
        Preise = store<TPreisliste>([](TPreisliste &p) {
            p.SetName(u"Preise 2027"_s);
            p.SetAktiv(true);
            TPreisDaten &d = p.PreisDaten();
            d.GrundbetragPreis().SetGrundbetrag(Currency::FromDouble(350));
            // Base fee 350 with a divisor of 2: the contract prints 350,00 € and, for a
            // repetition, 175,00 €.
            d.GrundbetragPreis().SetWiederholungDivisor(2);
            TFahrstundePreis &b = *d.FahrstundePreise().FindByKlasse(fskB);
            b.SetUebungsfahrt(Currency::FromDouble(55));
            b.SetUeberlandfahrt(Currency::FromDouble(66));
            b.SetAutobahnfahrt(Currency::FromDouble(67));
            b.SetNachtfahrt(Currency::FromDouble(68));
            b.SetUnterweisung(Currency::FromDouble(61));
            // The amounts of this list all differ, and none is the tail of another, so a printed
            // figure points to one field. The tests rely on 117 for the practical test of B and
            // 143 for that of A; keep both unique when adding prices.
            TPruefungPreis &pb = *d.PruefungPreise().FindByKlasse(fskB);
            pb.SetTheoriepruefung(Currency::FromDouble(25));
            pb.SetPraxispruefung(Currency::FromDouble(117));
            TFahrstundePreis &a = *d.FahrstundePreise().FindByKlasse(fskA);
            a.SetUebungsfahrt(Currency::FromDouble(58));
            a.SetNachtfahrt(Currency::FromDouble(71));
            TPruefungPreis &pa = *d.PruefungPreise().FindByKlasse(fskA);
            pa.SetPraxispruefung(Currency::FromDouble(143));
            pa.SetTeilpruefungPF(Currency::FromDouble(44));
            pa.SetTeilpruefungAH(Currency::FromDouble(45));
            pa.SetTeilpruefungVT(Currency::FromDouble(46));
            // The prices were set in nested objects and not through the price list's own setters,
            // so the list is marked as changed explicitly.
            p.SetDirty(true);
        });
        // Umlauts, the diaeresis, ß and the apostrophe are there to see that they come through the
        // database, the report and the PDF's text unharmed.
        Zoe = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Zoë"_s);
            f.SetNachname(u"O'Brien-Müller"_s);
            f.SetGeburtsname(u"Weiß"_s);
            f.SetStrasse(u"Äußere Bahnhofstraße 7"_s);
            f.SetPLZ(u"89073"_s);
            f.SetOrt(u"Ulm"_s);
            f.SetGeburtsort(u"Göppingen"_s);
            f.SetTelefon1(u"0731 123456"_s);
            f.SetStaatsangehoerigkeit(u"deutsch"_s);
            f.SetSehhilfe(true);
        });
    }

    static QTabWidget *tabs(TfrmAusbildung &d) { return d.findChild<QTabWidget *>(); }

    /// Applies for the classes, shows "&Formulare" and clicks the contract; the PDF text of
    /// the preview, empty when none was shown.
    QString printContract(TfrmAusbildung &d, std::initializer_list<int> klassen)
    {
        fillRequired(d, Zoe);
        for (int klasse : klassen)
            check(d, klasse);
        tabs(d)->setCurrentIndex(1);
        EXPECT_TRUE(d.btnAusbildungsvertrag->isEnabled());
        // The previews shown so far are counted before the click. If the number has not grown,
        // nothing was printed, and the empty string tells the caller so; looking at the last
        // preview would return an older one.
        const qsizetype before = FServices->Shown.size();
        d.btnAusbildungsvertrag->Click();
        if (FServices->Shown.size() == before)
            return {};
        EXPECT_TRUE(FServices->Shown.last().Options.AllowEdit);
        return PdfText(PdfOf(FServices->Shown.last().Report));
    }

    QString Vertrag, Zoe;
};

} // namespace

TEST_F(AusbildungFormulare, ThePageOffersTheTemplatesOfTheTrainingType)
{
    newTraining([&](TfrmAusbildung &d) {
        ASSERT_TRUE(tabs(d));
        ASSERT_EQ(tabs(d)->count(), 2);
        EXPECT_EQ(tabs(d)->tabText(0), u"Allgemeine &Daten"_s);
        EXPECT_EQ(tabs(d)->tabText(1), u"&Formulare"_s);
        tabs(d)->setCurrentIndex(1);
        EXPECT_EQ(d.btnAusbildungsvertrag->text(), u"leer..."_s) << "no training type yet";
        EXPECT_FALSE(d.btnAusbildungsvertrag->isEnabled());
        // Back to the first page, since the training type is picked there with the mouse and a
        // combo on a hidden page cannot be clicked.
        tabs(d)->setCurrentIndex(0);
        choose(d.lcbAusbildungsart, Art);
        tabs(d)->setCurrentIndex(1);
        EXPECT_EQ(d.btnAusbildungsvertrag->text(), u"Ausbildungsvertrag"_s);
        EXPECT_FALSE(d.btnAusbildungsvertrag->isEnabled()) << "no learner yet";
        // The fixture gives the training type only the main contract, so the two additional ones
        // keep the placeholder text and stay closed.
        EXPECT_EQ(d.btnZusatzvertrag1->text(), u"leer..."_s);
        EXPECT_FALSE(d.btnZusatzvertrag1->isEnabled());
        EXPECT_FALSE(d.btnZusatzvertrag2->isEnabled());
        choose(d.lcbFahrschueler, Zoe);
        // The learner was chosen while the forms page was already in front, so no change of page
        // brings the buttons up to date; the update is called directly.
        d.UpdateFormularActions();
        EXPECT_TRUE(d.btnAusbildungsvertrag->isEnabled());
        EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
        SaveShot(&d, u"AusbildungFormulare"_s);
        d.btnCancel->Click();
    });
}

TEST_F(AusbildungFormulare, ATemplateListThatCannotBeReadIsShownAndPrintsNothing)
{
    // Renaming the column makes reading the templates fail in the database itself. The dialog has
    // to report it and go on: the contract button stays closed, but the training can still be
    // saved.
    Exec(u"alter table BERICHT alter column NAME to NAME_ALT"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    newTraining([&](TfrmAusbildung &d) {
        fillRequired(d, Zoe);
        check(d, fskB);
        tabs(d)->setCurrentIndex(1);
        EXPECT_EQ(d.btnAusbildungsvertrag->text(), u"leer..."_s);
        EXPECT_FALSE(d.btnAusbildungsvertrag->isEnabled());
        d.btnOk->Click();
    });
    ASSERT_FALSE(Texts(messages).isEmpty());
    EXPECT_TRUE(Texts(messages).first().contains(u"NAME"_s)) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1) << "the training itself is stored";
}

TEST_F(AusbildungFormulare, TheContractPrintsTheLearnerTheClassesAndTheirFees)
{
    QString text;
    newTraining([&](TfrmAusbildung &d) {
        // B is ticked before A on purpose. The printed order must follow the classes' ordinals and
        // not the order of ticking.
        text = printContract(d, { fskB, fskA });
        d.btnCancel->Click();
    });
    for (const QString &expected : { u"Zoë"_s, u"O'Brien-Müller"_s, u"Weiß"_s, u"Äußere Bahnhofstraße 7"_s,
             u"89073 Ulm"_s, u"Göppingen"_s, u"0731 123456"_s, u"deutsch"_s,
             // class A (the lower ordinal first), then B
             u"Klasse A"_s, u"Klasse B"_s, u"350,00 €"_s, u"175,00 €"_s, u"58,00 €"_s, u"71,00 €"_s,
             u"143,00 €"_s, u"44,00 €"_s, u"45,00 €"_s, u"46,00 €"_s, u"55,00 €"_s, u"66,00 €"_s,
             u"67,00 €"_s, u"68,00 €"_s, u"61,00 €"_s, u"25,00 €"_s, u"117,00 €"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // indexOf gives -1 for a text that is not found, which would also count as smaller. The
    // comparison is sound because the loop above has already checked that both amounts are there.
    EXPECT_LT(text.indexOf(u"143,00 €"_s), text.indexOf(u"117,00 €"_s)) << "A is the first class";
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 0) << "printing stores nothing";
}

// The contract prints the learner as stored at the print: another workstation changes the
// learner's address between two prints of the open dialog.
TEST_F(AusbildungFormulare, TheContractPrintsTheLearnerStoredAtThePrint)
{
    QString first, second;
    newTraining([&](TfrmAusbildung &d) {
        first = printContract(d, { fskB });
        // Written straight to the table, past the objects the open dialog holds. Only a fresh read
        // at the second print can show the new address. The postcode is left alone, so the
        // expected line joins the old 89073 with the new Neu-Ulm.
        Exec(u"update FAHRSCHUELER set STRASSE = 'Neue Gasse 5', ORT = 'Neu-Ulm' where OID = :P1"_s,
            { Zoe }); // the other workstation
        const qsizetype before = FServices->Shown.size();
        d.btnAusbildungsvertrag->Click();
        ASSERT_EQ(FServices->Shown.size(), before + 1);
        second = PdfText(PdfOf(FServices->Shown.last().Report));
        d.btnCancel->Click();
    });
    EXPECT_TRUE(first.contains(u"Äußere Bahnhofstraße 7"_s)) << first.toStdString();
    EXPECT_TRUE(second.contains(u"Neue Gasse 5"_s) && second.contains(u"89073 Neu-Ulm"_s))
        << second.toStdString();
    EXPECT_FALSE(second.contains(u"Bahnhofstraße"_s)) << second.toStdString();
}

TEST_F(AusbildungFormulare, TheLetterheadIsTheBranchOfTheTrainingWithoutStraySeparators)
{
    // The installation's branch "Mitte" has no address; the others are chosen in the dialog.
    const struct
    {
        const char *name;
        const char16_t *strasse, *plz, *ort, *telefon;
        bool ohneFiliale; // the training has no branch: the installation's is printed
        QString letterhead;
    } cases[] = {
        { "full address", u"Hauptstraße 12", u"89073", u"Ulm", u"0731 55 66 77", false,
            u"Fahrschule Süd Hauptstraße 12 · 89073 Ulm Telefon 0731 55 66 77"_s },
        { "street only", u"Hauptstraße 12", u"", u"", u"", false, u"Fahrschule Süd Hauptstraße 12"_s },
        { "town only", u"", u"", u"Ulm", u"", false, u"Fahrschule Süd Ulm"_s },
        { "postcode and town", u"", u"89073", u"Ulm", u"0731 1", false,
            u"Fahrschule Süd 89073 Ulm Telefon 0731 1"_s },
        { "no branch chosen", u"Hauptstraße 12", u"89073", u"Ulm", u"0731 2", true, u"Mitte"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *sued = new TFahrschule;
        sued->SetName(u"Fahrschule Süd"_s);
        sued->SetAktiv(true);
        sued->SetStrasse(QString::fromUtf16(c.strasse));
        sued->SetPLZ(QString::fromUtf16(c.plz));
        sued->SetOrt(QString::fromUtf16(c.ort));
        sued->SetTelefon1(QString::fromUtf16(c.telefon));
        sued->Save();
        // The branch was saved on its own, so it is also added to the cached list the combo draws
        // from. The list is read first, so that a later read does not replace the addition, and
        // marked clean afterwards, as there is nothing left to save.
        auto *filialen = TdmDataBase::Instance()->Cached<TFahrschuleList>(); // as the shell keeps it
        EnsureRead(filialen);
        filialen->Add(sued);
        filialen->SetObjectState(posClean);
        QString text;
        newTraining([&](TfrmAusbildung &d) {
            // Clearing takes away the preset branch. The new branch has a full address in this
            // case, so a letterhead reading only "Mitte" shows that it was not picked up by
            // mistake.
            if (c.ohneFiliale) {
                d.lcbFahrschule->Clear();
                // Chosen by OID: the rounds before have left branches of the same name behind.
                EXPECT_FALSE(d.lcbFahrschule->SelectedObject());
            } else
                choose(d.lcbFahrschule, sued->OIDAsString());
            text = printContract(d, { fskB });
            d.btnCancel->Click();
        });
        // The title has to be there before the text is cut at it: left() with -1 would return the
        // whole contract as the letterhead.
        ASSERT_TRUE(text.contains(u"Ausbildungsvertrag"_s)) << text.toStdString();
        // simplified() turns line breaks and runs of blanks into single spaces, so the letterhead
        // compares as one line. With "street only", a stray "·" or an empty "Telefon" would remain
        // visible in it.
        EXPECT_EQ(text.left(text.indexOf(u"Ausbildungsvertrag"_s)).simplified(), c.letterhead)
            << text.toStdString();
    }
}

TEST_F(AusbildungFormulare, OneClassPrintsNoSecondClassBlock)
{
    QString text;
    newTraining([&](TfrmAusbildung &d) {
        text = printContract(d, { fskB });
        d.btnCancel->Click();
    });
    EXPECT_TRUE(text.contains(u"Klasse B"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"117,00 €"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"2. Klasse"_s)) << text.toStdString();
    // The zero has to stand at the beginning or after a blank. Without that condition the pattern
    // would also match the end of "350,00 €".
    EXPECT_FALSE(text.contains(QRegularExpression(u"(^|\\s)0,00 €"_s))) << text.toStdString();
}

TEST_F(AusbildungFormulare, WithoutClassesTheQuestionDecides)
{
    const struct
    {
        const char *name;
        int answer;
        bool printed;
    } cases[] = { { "No prints nothing", mrNo, false }, { "Yes prints the form", mrYes, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQuestionAnswers messages([&](const MessageRequest &) { return c.answer; });
        QString text;
        newTraining([&](TfrmAusbildung &d) {
            text = printContract(d, {});
            d.btnCancel->Click();
        });
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(
            Texts(messages).first().startsWith(u"Für die Ausbildung wurden keine Klassen beantragt."_s));
        // The empty text from printContract means that no preview was shown, which is what No has
        // to lead to.
        EXPECT_EQ(!text.isEmpty(), c.printed);
        if (c.printed) {
            EXPECT_TRUE(text.contains(u"O'Brien-Müller"_s)) << text.toStdString();
            // Without a class the form carries the learner's data but no amount at all, not even
            // the base fee.
            EXPECT_FALSE(text.contains(u"€"_s)) << text.toStdString();
        }
    }
}

TEST_F(AusbildungFormulare, MoreThanTwoClassesAreChosenInAuswahlKlassen)
{
    const struct
    {
        const char *name;
        std::function<void(TfrmAusbildungAuswahlKlassen &)> drive;
        bool withFees;
    } cases[] = {
        { "cancel prints without class data", [](TfrmAusbildungAuswahlKlassen &k) { k.btnCancel->Click(); },
            false },
        { "B and A chosen",
            [](TfrmAusbildungAuswahlKlassen &k) {
                ASSERT_EQ(k.cbKlasse1->ItemCount(), 3); // A, B and BE applied for
                TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
                // OK with nothing chosen must be refused and leave the dialog open, as the rest of
                // this case goes on in it.
                k.btnOk->Click();
                ASSERT_EQ(Texts(messages).size(), 1);
                EXPECT_TRUE(
                    Texts(messages).first().contains(u"Es muss mindestens eine Klasse angegeben werden."_s));
                // Selects the entry by its class value, because the position depends on what the
                // box offers at the moment. A class that is not offered leaves the box as it was.
                const auto pick = [](TcxImageComboBox *box, int klasse) {
                    for (int i = 0; i < box->ItemCount(); ++i)
                        if (box->ItemAt(i).Value.toInt() == klasse)
                            box->SetItemIndex(i);
                };
                pick(k.cbKlasse1, fskB);
                // Three classes were applied for; with B taken in the first box, A and BE remain
                // for the second.
                EXPECT_EQ(k.cbKlasse2->ItemCount(), 2) << "B is not offered twice";
                pick(k.cbKlasse2, fskA);
                k.btnOk->Click();
            },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        int shown = 0;
        newTraining([&](TfrmAusbildung &d) {
            // Set up before printContract, whose click opens this dialog from within the training
            // dialog.
            ScopedModalPresenter auswahl([&](QDialog &dialog) {
                auto *k = qobject_cast<TfrmAusbildungAuswahlKlassen *>(&dialog);
                ASSERT_TRUE(k) << dialog.metaObject()->className();
                ++shown;
                EXPECT_EQ(k->windowTitle(), u"Auswahl Klassen"_s);
                c.drive(*k);
            });
            text = printContract(d, { fskA, fskB, fskBE });
            d.btnCancel->Click();
        });
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(text.contains(u"O'Brien-Müller"_s)) << text.toStdString();
        // Cancelling the choice does not cancel the print: the contract still comes with the
        // learner's data, only without the fees of a class.
        EXPECT_EQ(text.contains(u"117,00 €"_s), c.withFees) << text.toStdString();
        EXPECT_EQ(text.contains(u"143,00 €"_s), c.withFees) << text.toStdString();
        if (c.withFees) {
            // Here the order of choice counts. With two classes A is printed first by its ordinal;
            // chosen by hand, B comes before A.
            EXPECT_LT(text.indexOf(u"117,00 €"_s), text.indexOf(u"143,00 €"_s)) << "B was chosen first";
        }
    }
}
