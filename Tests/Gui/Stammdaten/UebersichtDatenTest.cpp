// The learner overview's page "Allgemeine Daten" as the user reaches it through the side
// bar, on a real database: what it shows, the training and learner dialogs it opens, and
// the deletion of a training with its details.
#include "KeyboardActions.h"
#include "QuestionDefaults.h"
#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Gui/Stammdaten/frm_Ausbildung.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Uebersicht/fm_UebersichtDaten.h"
#include "Gui/Uebersicht/frm_Uebersicht.h"
#include "Models/u_AusbildungsartBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class UebersichtDaten : public StammdatenFixture
{
protected:
    void SetUp() override
    {
        StammdatenFixture::SetUp();
        storeFahrschuleUndArt();
        Preise = store<TPreisliste>([](TPreisliste &p) {
            p.SetName(u"Preise"_s);
            p.SetAktiv(true);
        });
        Schueler = store<TFahrschueler>([](TFahrschueler &f) {
            f.SetVorname(u"Eva"_s);
            f.SetNachname(u"Engel"_s);
            f.SetStrasse(u"Hauptstraße 1"_s);
            f.SetPLZ(u"97070"_s);
            f.SetOrt(u"Würzburg"_s);
        });
        Ausbildung = store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(Schueler);
            a.SetAusbildungsartOID(Art);
            a.SetPreislisteOID(Preise);
            a.SetKlassenBeantragt(1 << 5);
        });
    }

    /// Opens the overview through the side bar, picks the training and runs drive on the
    /// data page.
    void openPage(const std::function<void(TfmUebersichtDaten &)> &drive)
    {
        TfrmMain main;
        Q_EMIT main.SideBar->itemClicked(main.SideBar->item(1));
        auto *overview = qobject_cast<TfrmUebersicht *>(main.CurrentModule());
        ASSERT_TRUE(overview);
        overview->vlvAusbildung->SelectByOID(Ausbildung, false);
        QTest::keyClick(overview->vlvAusbildung->Tree(), Qt::Key_Return);
        overview->PageButtons().at(0)->click();
        auto *page = overview->findChild<TfmUebersichtDaten *>();
        ASSERT_TRUE(page);
        drive(*page);
    }

    QString Preise, Schueler, Ausbildung;
};

} // namespace

TEST_F(UebersichtDaten, ShowsTheLearnerAndEditsTrainingAndLearnerThroughTheirDialogs)
{
    openPage([&](TfmUebersichtDaten &page) {
        EXPECT_EQ(page.lblDVName->text(), u"Engel, Eva"_s);
        EXPECT_EQ(page.lblDVOrt->text(), u"97070 Würzburg"_s);
        EXPECT_EQ(page.lblDVBeantragt->text(), u"B"_s);
        EXPECT_TRUE(page.btnDeleteAusbildung->isEnabled());
        withDialog<TfrmAusbildung>([&] { page.btnAusbildung->Click(); },
            [&](TfrmAusbildung &d) {
                d.KlassenRow(6)->setCheckState(0, Qt::Checked); // BE
                d.btnOk->Click();
            });
        withDialog<TfrmFahrschueler>([&] { page.btnStammdaten->Click(); },
            [&](TfrmFahrschueler &d) {
                TypeInto(d.edtOrt, u"Randersacker"_s);
                d.btnOk->Click();
            });
        EXPECT_EQ(page.lblDVOrt->text(), u"97070 Randersacker"_s);
    });
    EXPECT_EQ(column(u"AUSBILDUNG"_s, u"KLASSENBEANTRAGT"_s, Ausbildung).toInt(), (1 << 5) | (1 << 6));
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"ORT"_s, Schueler), u"Randersacker"_s);
}

// Right after a start no screen has read the branches yet: the page's caption reads them.
TEST_F(UebersichtDaten, TheFirstLearnerOpenedAfterAStartShowsItsBranch)
{
    Exec(u"update FAHRSCHULE set PLZ = '89073', ORT = 'Ulm' where OID = :P1"_s, { Fahrschule });
    ASSERT_EQ(FDataBase->Cached<TFahrschuleList>()->ObjectState(), posEmpty);
    openPage(
        [&](TfmUebersichtDaten &page) { EXPECT_EQ(page.lblDVFahrschule->text(), u"Mitte (89073 Ulm)"_s); });
}

TEST_F(UebersichtDaten, DeletingATrainingWithDataWarnsAndTakesItsDetailsAlong)
{
    Exec(
        u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, KLASSE, DAUER) values ('00000000000000P1', :P1, 5, 45)"_s,
        { Ausbildung });
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openPage([&](TfmUebersichtDaten &page) { page.btnDeleteAusbildung->Click(); });
    ASSERT_EQ(Texts(messages).size(), 2);
    EXPECT_TRUE(Texts(messages).at(1).startsWith(u"Die Ausbildung hat Daten."_s));
    EXPECT_EQ(Count(u"AUSBILDUNG"_s), 0);
    EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 0);
}

// Enter on either question of "Ausbildung löschen", in a real message box, answers "Nein":
// the training and its lessons stay.
TEST_F(UebersichtDaten, EnterOnTheDeleteQuestionsDeletesNothing)
{
    Exec(
        u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, KLASSE, DAUER) values ('00000000000000P1', :P1, 5, 45)"_s,
        { Ausbildung });
    const struct
    {
        const char *name;
        bool confirmation; // the general question comes first
        QString asked;
    } cases[] = {
        { "confirmation", true, u"Sind Sie sicher, dass Sie den Eintrag löschen wollen?"_s },
        { "warning with the data", false, u"Die Ausbildung hat Daten."_s },
    };
    TfrmMain main;
    ShowStartedMainWindow(main);
    TabTo(main.SideBar); // the overview, second entry of the side bar
    Press(Qt::Key_Home);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    auto *overview = qobject_cast<TfrmUebersicht *>(main.CurrentModule());
    ASSERT_TRUE(overview);
    overview->vlvAusbildung->SelectByOID(Ausbildung, false);
    TabTo(overview->vlvAusbildung);
    Press(Qt::Key_Return);
    TabTo(overview->PageButtons().at(0));
    Press(Qt::Key_Space);
    auto *page = overview->findChild<TfmUebersichtDaten *>();
    ASSERT_TRUE(page);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GetOptions().Confirmation().AskBeforeDelete = c.confirmation;
        TMessageBoxKeys enter(Qt::Key_Return);
        MakeActive(&main); // back from the last box, as the window manager does
        TabTo(page->btnDeleteAusbildung);
        Press(Qt::Key_Space);
        ASSERT_EQ(enter.Texts.size(), 1);
        EXPECT_TRUE(enter.Texts.first().startsWith(c.asked)) << enter.Texts.first().toStdString();
        EXPECT_EQ(Count(u"AUSBILDUNG"_s), 1);
        EXPECT_EQ(Count(u"PRAXISFAHRSTUNDE"_s), 1);
    }
    GetOptions().Confirmation().AskBeforeDelete = true;
}

// What "Ausbildung löschen" warns about, each warning with "Nein" preselected: a training with
// its classes alone asks only the usual question; recorded data warns of its loss, payments
// warn that their bookings lose the training.
TEST_F(UebersichtDaten, DeletingWarnsOfWhatTheTrainingHolds)
{
    const struct
    {
        const char *name;
        QString sql; // parameters: the training, the learner
        QString warning; // the start of the warning; empty: none
    } cases[] = {
        { "classes applied for only", {}, {} },
        { "a credit",
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BUCHTEXT, BETRAG) values ('000000GUTSCHRIFT', "
            u":A, "
            u"'Gutschrift', -50)"_s,
            u"Die Ausbildung hat Daten."_s },
        { "an application to the authority",
            u"insert into LANDRATSAMTSANTRAG (OID, AUSBILDUNG_OID, KLASSEN) values ('0000000000ANTRAG', :A, 32)"_s,
            u"Die Ausbildung hat Daten."_s },
        { "a payment",
            u"insert into JOURNAL (OID, AUSBILDUNG_OID, GEGENKONTO_OID, BRUTTOBETRAG) values "
            u"('00000000ZAHLUNG', :A, "
            u":S, 150)"_s,
            u"Für diese Ausbildung sind Zahlungen in der Buchhaltung\r\ngebucht (150,00 €)."_s },
    };
    // all stored before the first overview reads them into the cache
    InsertRows(u"KONTO"_s, { Schueler }); // the learner's account, which the payment names
    QStringList trainings;
    for (const auto &c : cases) {
        trainings << (trainings.isEmpty() ? Ausbildung : store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuleOID(Fahrschule);
            a.SetFahrschuelerOID(Schueler);
            a.SetAusbildungsartOID(Art);
            a.SetPreislisteOID(Preise);
            a.SetKlassenBeantragt(1 << 5);
        }));
        if (!c.sql.isEmpty())
            Exec(c.sql, { trainings.last(), Schueler });
    }
    for (qsizetype i = 0; i < trainings.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        Ausbildung = trainings.at(i);
        TQuestionAnswers messages([](const MessageRequest &r) {
            if (r.Icon == mtWarning) {
                EXPECT_EQ(r.DefaultButton, mrNo) << r.Text.toStdString();
            }
            return int(mrYes);
        });
        openPage([&](TfmUebersichtDaten &page) { page.btnDeleteAusbildung->Click(); });
        const QStringList texts = Texts(messages);
        ASSERT_EQ(texts.size(), c.warning.isEmpty() ? 1 : 2) << texts.join(u'|').toStdString();
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(texts.at(1).startsWith(c.warning)) << texts.at(1).toStdString();
            EXPECT_TRUE(texts.at(1).endsWith(u"Wollen Sie die Ausbildung wirklich löschen?"_s));
        }
        EXPECT_EQ(Count(u"AUSBILDUNG"_s), trainings.size() - i - 1);
    }
    EXPECT_EQ(Count(u"JOURNAL"_s), 1) << "bookings stay in the journal";
    EXPECT_EQ(Count(u"KOSTENPOSTEN"_s) + Count(u"LANDRATSAMTSANTRAG"_s), 0)
        << "they went with their training";
}
