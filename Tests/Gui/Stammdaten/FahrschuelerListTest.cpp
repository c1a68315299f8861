// The learner list and the learner dialog as a user reaches them through the menu, on a
// real database: accounts kept in step, and the deletion of a learner with its trainings
// and account, all or nothing.
#include "StammdatenTestSupport.h"

#include "GlyphCheck.h"
#include "Gui/Customs/u_ControlUtilities.h"
#include "Gui/Stammdaten/frm_Fahrschueler.h"
#include "Gui/Stammdaten/frm_FahrschuelerList.h"
#include "Gui/Stammdaten/frm_KlasseVorhanden.h"
#include "Gui/Verwaltung/frm_LkpPostleitzahl.h"
#include "KeyboardActions.h"
#include "LayoutCheck.h"
#include "Models/u_DynamicLookupsBOM.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_LkpPostleitzahlBOM.h"
#include "Models/u_MainBOM.h"
#include "QuestionDefaults.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The number of the class as a bit position. Masks of classes hold it as 1 << 5 = 32, which is why
// the SQL below writes KLASSE 5 for a single class and KLASSEN 32 for a set of them.
constexpr int KlasseB = 5;

// The helpers that create rows go through the models, and those that act as a user go through the
// menu and the dialogs. Tests combine the two: rows first, then the list, then a look at the
// tables.
class FahrschuelerLists : public StammdatenFixture
{
protected:
    // Stores a learner together with its account and returns the OID, which is the key of both
    // rows. Tests that look into KONTO use the learner's OID for that reason.
    QString fahrschueler(const QString &vorname, const QString &nachname, bool aktiv = true)
    {
        const QString oid = store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
            f.SetAktiv(aktiv);
        });
        // The account is built from a learner read back from the database, since the object that
        // store filled is only reachable inside the lambda. The OID has to be set before Read, as
        // it names the row to read.
        TFahrschueler f;
        f.SetOIDAsString(oid);
        f.Read();
        TKontoList konten;
        konten.CreateSchuelerkontoAndSave(&f, false);
        return oid;
    }
    // klassen is a mask, one bit for each class applied for: 1 << KlasseB asks for that one class,
    // 0 for none. No data is recorded for the training, so it counts as empty when its learner is
    // deleted.
    QString ausbildung(const QString &schueler, int klassen, bool aktiv = true)
    {
        return store<TAusbildung>([&](TAusbildung &a) {
            a.SetFahrschuelerOID(schueler);
            a.SetKlassenBeantragt(klassen);
            a.SetAktiv(aktiv);
        });
    }
    // Reaches the list through its menu button, so whatever the menu does on opening is part of
    // each test. drive runs while the list is shown; anything it needs in the tables has to be
    // stored before.
    void openLearners(const std::function<void(TfrmFahrschuelerList &)> &drive)
    {
        openList<TfrmFahrschuelerList>(u"btnStammdaten_Fahrschueler"_s, drive);
    }
    void postleitzahl(const QString &plz, const QString &ort)
    {
        store<TLkpPostleitzahl>([&](TLkpPostleitzahl &p) {
            p.SetPLZ(plz);
            p.SetOrt(ort);
        });
    }
    /// Adds a learner through the list, running drive on the shown learner dialog; each
    /// "Eintrag Postleitzahl" offered is cancelled and its "PLZ|Ort" kept in offered. The
    /// number of dialogs shown.
    int newLearner(const std::function<void(TfrmFahrschueler &)> &drive, QStringList &offered)
    {
        // Set inside the callback below, because the presenter that counts the dialogs lives only
        // there.
        int shown = 0;
        openLearners([&](TfrmFahrschuelerList &list) {
            // One handler serves both kinds of dialog. "Eintrag Postleitzahl" opens while drive is
            // still working on the learner dialog, so the handler is entered a second time from
            // within its own call.
            ScopedModalPresenter dialogs([&](QDialog &dialog) {
                if (auto *eintrag = qobject_cast<TfrmLkpPostleitzahl *>(&dialog)) {
                    // The separator keeps an empty half visible: a place typed without a postcode
                    // arrives as "|Ulm".
                    offered << eintrag->edtPLZ->Text() + u'|' + eintrag->edtOrt->Text();
                    // Cancelled so that the table of postcodes stays as the test stored it; tests
                    // count its rows afterwards.
                    eintrag->btnCancel->Click();
                    return;
                }
                auto *d = qobject_cast<TfrmFahrschueler *>(&dialog);
                // A failed ASSERT leaves only this lambda, not the test, but it keeps the null
                // pointer from being used in the lines below.
                ASSERT_TRUE(d) << dialog.metaObject()->className();
                // Shown and made active before drive runs, because clicks and keys sent by the
                // tests rely on the keyboard focus, which Qt gives only within an active window.
                ShowActive(d);
                drive(*d);
            });
            list.actAddItem->Execute();
            // Counts the entry dialogs along with the learner dialog: one place offered as a new
            // entry makes 2.
            shown = dialogs.Count();
        });
        return shown;
    }
    // Counts the rows of a table whose field holds the OID. Table and field names cannot be bound
    // as SQL parameters and are put into the text; the OID is bound as :P1.
    qint64 rows(const QString &table, const QString &field, const QString &oid)
    {
        return Scalar(QStringLiteral("select count(*) from %1 where %2 = :P1").arg(table, field), oid)
            .toLongLong();
    }
};

} // namespace

TEST_F(FahrschuelerLists, NewLearnerNeedsALastNameAndGetsItsAccount)
{
    // Answers every message with OK and keeps its text, so that the refusal of the empty last name
    // can be read below instead of blocking the test.
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openLearners([&](TfrmFahrschuelerList &list) {
        EXPECT_EQ(list.windowTitle(), u"Übersicht Fahrschüler"_s);
        // sorted by name from A, and its header's arrow says so
        const TObjectListModel *model = list.vlvList->Model();
        // Model and header each keep a sort state of their own. Both are compared, since rows in
        // the right order with a wrong or missing arrow would pass a look at the model alone.
        const QHeaderView *header = list.vlvList->Tree()->header();
        EXPECT_EQ(
            std::make_pair(model->SortColumn(), model->SortOrder()), std::make_pair(0, Qt::AscendingOrder));
        EXPECT_EQ(std::make_pair(header->sortIndicatorSection(), header->sortIndicatorOrder()),
            std::make_pair(0, Qt::AscendingOrder));
        // withDialog runs the second function on each learner dialog shown and returns how many
        // there were.
        const int shown = withDialog<TfrmFahrschueler>([&] { list.actAddItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                EXPECT_TRUE(LayoutProblems(&d).isEmpty()) << LayoutProblems(&d).join(u"\n"_s).toStdString();
                SaveShot(&d, u"Fahrschueler"_s);
                TypeInto(d.edtVorname, u"Ayşe"_s);
                // The first OK comes with a first name only. It has to bring the message and leave
                // this same dialog open, because the last name is typed into it afterwards.
                d.btnOk->Click();
                ASSERT_EQ(Texts(messages).size(), 1);
                EXPECT_TRUE(Texts(messages).first().contains(
                    u"Das Eingabefeld \"Nachname\" darf nicht leer sein."_s));
                TypeInto(d.edtNachname, u"Öztürk"_s);
                // a card's check number is neither asked for nor kept
                EXPECT_EQ(d.findChild<QWidget *>(u"edtKK_Pruefnummer"_s), nullptr);
                for (const QLabel *label : d.findChildren<QLabel *>())
                    EXPECT_NE(label->text(), u"Prüfnummer:"_s);
                // With the last name given, the second OK closes the dialog. The count of 1 below
                // shows that the refusal did not close it and open another.
                d.btnOk->Click();
            });
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Öztürk, Ayşe"_s }));
    });
    ASSERT_EQ(Count(u"FAHRSCHUELER"_s), 1);
    // The query has no condition, which is sound because the count above has just established that
    // there is exactly one learner.
    const QString oid = Scalar(u"select OID from FAHRSCHUELER"_s);
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"NACHNAME"_s, oid), u"Öztürk"_s);
    EXPECT_EQ(rows(u"KONTO"_s, u"OID"_s, oid), 1);
}

// A learner is stored with the account or not at all: an account the database refuses
// keeps the learner out of the database and the dialog open with the input, for a new
// learner and for a renamed one; the next OK stores both.
TEST_F(FahrschuelerLists, LearnerAndAccountAreStoredTogetherOrNotAtAll)
{
    // Stored before the trigger exists. Created afterwards, her own account would be refused as
    // well, and there would be no learner to rename.
    const QString anna = fahrschueler(u"Anna"_s, u"Adler"_s);
    // accounts are refused while the sequence stands at 0
    Exec(u"create sequence G_KONTO_FREI"_s);
    // Firebird raises the exception with this text, and the text is searched for later in the
    // message the user sees.
    Exec(u"create exception E_KONTO_GESPERRT 'Konto gesperrt'"_s);
    // The trigger covers insert for the new learner, whose account is created, and update for the
    // renamed one, whose account changes its name. gen_id with a step of 0 reads the sequence
    // without moving it.
    Exec(u"create trigger KONTO_GESPERRT for KONTO before insert or update as begin "
         "if (gen_id(G_KONTO_FREI, 0) = 0) then exception E_KONTO_GESPERRT; end"_s);
    // Moves the sequence by step: 1 lets accounts through, -1 refuses them again. A sequence
    // stands outside transactions in Firebird, so the switch holds even when the save around it is
    // rolled back.
    const auto freigeben
        = [&](int step) { Scalar(u"select gen_id(G_KONTO_FREI, %1) from RDB$DATABASE"_s.arg(step)); };
    const struct
    {
        const char *name;
        bool neu;
        QString nachname;
    } cases[] = {
        { "new learner", true, u"Öztürk"_s },
        { "renamed learner", false, u"Zander"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, as the first one leaves a learner behind. Ordering the inner
        // select by OID gives both readings the same order, so plain strings can be compared.
        const QString learners
            = Scalar(u"select list(NACHNAME, '|') from (select NACHNAME from FAHRSCHUELER order by OID)"_s);
        const QString accounts
            = Scalar(u"select list(KONTONAME, '|') from (select KONTONAME from KONTO order by OID)"_s);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        openLearners([&](TfrmFahrschuelerList &list) {
            // The last name found in the dialog at each showing. Entry 0 is what it opens with,
            // entry 1 what it shows after the refusal; the size tells the function below which
            // showing it is in.
            QStringList shownInput;
            const auto act = [&] {
                if (c.neu) {
                    list.actAddItem->Execute();
                    return;
                }
                // The edit action works on the selected row, so the learner has to be selected
                // first. The reopened dialog comes from the same single call of the action.
                list.vlvList->SelectByOID(anna, false);
                list.actEditItem->Execute();
            };
            // Runs once for each showing: the first types the name and is refused, the second
            // checks that nothing was stored, lifts the block and confirms. A regular run
            // therefore counts 2.
            const int shown = withDialog<TfrmFahrschueler>(act, [&](TfrmFahrschueler &d) {
                shownInput << d.edtNachname->Text();
                if (shownInput.size() > 2) { // refused again: no endless loop
                    ClickButton(d.btnCancel);
                    return;
                }
                if (shownInput.size() == 1) {
                    // Typed only at the first showing. The second OK has to store the name that
                    // the dialog itself kept, not one typed again.
                    TypeInto(d.edtNachname, c.nachname);
                    ClickButton(d.btnOk);
                    return;
                }
                // refused: nothing of it is stored, the input is shown again
                EXPECT_EQ(
                    Scalar(
                        u"select list(NACHNAME, '|') from (select NACHNAME from FAHRSCHUELER order by OID)"_s),
                    learners);
                EXPECT_EQ(
                    Scalar(u"select list(KONTONAME, '|') from (select KONTONAME from KONTO order by OID)"_s),
                    accounts);
                // Lifted only after the comparison, so that both tables are read while the account
                // is still refused.
                freigeben(1);
                ClickButton(d.btnOk);
            });
            EXPECT_EQ(shown, 2);
            // value(1) gives an empty string instead of an access out of range if the dialog was
            // not shown again, so the check fails cleanly.
            EXPECT_EQ(shownInput.value(1), c.nachname);
            EXPECT_TRUE(shownNames(list.vlvList).join(u'|').contains(c.nachname));
        });
        // Takes the sequence from 1 back to 0, so that the next case meets refused accounts again.
        freigeben(-1);
        // One message for the refused OK and none for the second, which succeeded.
        ASSERT_EQ(Texts(messages).size(), 1);
        EXPECT_TRUE(Texts(messages).first().contains(u"Konto gesperrt"_s))
            << Texts(messages).first().toStdString();
        // The OID of the new learner is made while saving and has to be looked up by name; the
        // renamed learner keeps the one she had.
        const QString oid
            = c.neu ? Scalar(u"select OID from FAHRSCHUELER where NACHNAME = :P1"_s, c.nachname) : anna;
        EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"NACHNAME"_s, oid), c.nachname);
        // The account's name begins with the last name, so this also shows that renaming the
        // learner reached the account.
        EXPECT_TRUE(column(u"KONTO"_s, u"KONTONAME"_s, oid).startsWith(c.nachname))
            << column(u"KONTO"_s, u"KONTONAME"_s, oid).toStdString();
    }
}

TEST_F(FahrschuelerLists, HeldClassesFollowOkAndCancelOfTheLearnerDialog)
{
    const QString oid = fahrschueler(u"Jan"_s, u"Becker"_s);
    // Adds the class through its own dialog, on top of the learner dialog. The list must hold
    // exactly one row afterwards; a class left over from a cancelled dialog would make it 2.
    auto addHeldClass = [&](TfrmFahrschueler &d) {
        withDialog<TfrmKlasseVorhanden>([&] { d.btnKlasseHinzufuegen->Click(); },
            [&](TfrmKlasseVorhanden &k) {
                // The item is found by the value it carries, not by its position, so the order of
                // the classes in the box does not matter. -1 stands for not found and stops the
                // function before anything is chosen.
                int index = -1;
                for (int i = 0; i < k.cbKlasse->ItemCount(); ++i)
                    if (k.cbKlasse->ItemAt(i).Value.toInt() == KlasseB)
                        index = i;
                ASSERT_GE(index, 0);
                k.cbKlasse->SetItemIndex(index);
                k.btnOk->Click();
            });
        EXPECT_EQ(d.vlvKlassenVorhanden->RowCount(), 1);
    };
    openLearners([&](TfrmFahrschuelerList &list) {
        list.vlvList->SelectByOID(oid, false);
        withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                // The class is already confirmed in its own dialog here, yet cancelling the
                // learner dialog still has to discard it.
                addHeldClass(d);
                d.btnCancel->Click();
            });
        // Compared with the database before the dialog is opened again. A null QString equals an
        // empty one, so both a null column and an empty text pass.
        EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"KLASSENVORHANDEN"_s, oid), QString());
        withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                EXPECT_EQ(d.vlvKlassenVorhanden->RowCount(), 0); // the cancelled class is gone
                addHeldClass(d);
                d.btnOk->Click();
            });
    });
    // Takes the stored text through the model's own parser instead of comparing it literally, so
    // the test does not depend on how the column is written. With class 5 alone the mask is 1 << 5
    // = 32.
    TFahrschueler gelesen;
    gelesen.SetKlassenVorhanden(column(u"FAHRSCHUELER"_s, u"KLASSENVORHANDEN"_s, oid));
    gelesen.LoadKlassenVorhanden();
    EXPECT_EQ(gelesen.GetKlassenVorhandenList().GetKlassen(), 1 << KlasseB);
}

TEST_F(FahrschuelerLists, AKnownPostcodeFillsAnEmptyPlaceOnly)
{
    store<TLkpPostleitzahl>([](TLkpPostleitzahl &p) {
        p.SetPLZ(u"97070"_s);
        p.SetOrt(u"Würzburg"_s);
    });
    // Works on the dialog of a new learner, whose place is empty at first; that is the condition
    // under which typing the postcode may fill it.
    openLearners([&](TfrmFahrschuelerList &list) {
        withDialog<TfrmFahrschueler>([&] { list.actAddItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                TypeInto(d.edtPLZ, u"97070"_s);
                EXPECT_EQ(d.edtOrt->Text(), u"Würzburg"_s);
                TypeInto(d.edtOrt, u"Randersacker"_s);
                TypeInto(d.edtPLZ, u"97236"_s);
                EXPECT_EQ(d.edtOrt->Text(), u"Randersacker"_s); // a given place stays
                // Cancelled, so that filling in fields by itself must not leave a learner behind,
                // as the count at the end confirms.
                d.btnCancel->Click();
            });
    });
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
}

TEST_F(FahrschuelerLists, DeletingAsksEveryQuestionFirstAndTakesTrainingsAndAccountAlong)
{
    // The same learner serves all three cases. This works because the first two must not delete
    // anything; the case that deletes has to stay last.
    const QString anna = fahrschueler(u"Anna"_s, u"Adler"_s);
    const QString leer = ausbildung(anna, 1 << KlasseB); // applied for, nothing recorded
    const struct
    {
        const char *name;
        int answerTrainings;
        int answerLearner;
        // True only where both questions are answered with yes.
        bool deleted;
    } cases[] = {
        { "no to the trainings", mrNo, mrYes, false },
        { "no to the learner", mrYes, mrNo, false },
        { "yes to both", mrYes, mrYes, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The question about empty trainings is known by how its text begins, count included; any
        // other message gets the answer meant for the learner. The messages may thus come in
        // either order.
        TQuestionAnswers messages([&](const MessageRequest &r) {
            return r.Text.startsWith(u"Es wurde(n) 1 Ausbildung(en) ohne Daten gefunden."_s)
                ? c.answerTrainings
                : c.answerLearner;
        });
        openLearners([&](TfrmFahrschuelerList &list) {
            list.vlvList->SelectByOID(anna, false);
            list.actDeleteItem->Execute();
            EXPECT_EQ(list.vlvList->RowCount(), c.deleted ? 0 : 1);
        });
        // In the second case the trainings were agreed to and only the learner refused. That the
        // training is still there shows that no answer is acted upon before all are given.
        EXPECT_EQ(rows(u"FAHRSCHUELER"_s, u"OID"_s, anna), c.deleted ? 0 : 1);
        EXPECT_EQ(rows(u"AUSBILDUNG"_s, u"OID"_s, leer), c.deleted ? 0 : 1);
        EXPECT_EQ(rows(u"KONTO"_s, u"OID"_s, anna), c.deleted ? 0 : 1);
    }
}

// A training holds data when anything was recorded for it, accounting records included: the
// learner is then not deleted, and none of the records goes. Classes applied for are no data.
TEST_F(FahrschuelerLists, ALearnerWithATrainingThatHoldsDataIsNotDeleted)
{
    // Each case records one kind of data for a training. The payment and its refund add up to 100
    // - 100 = 0, so a check of the balance would find nothing; the records themselves have to
    // count. The refund's key gets an X appended to differ from that of the payment.
    const struct
    {
        const char *name;
        QString table;
        QStringList sql; // parameters: the row, the training, the learner
    } cases[] = {
        { "a practical lesson", u"PRAXISFAHRSTUNDE"_s,
            { u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, KLASSE, DAUER) values (:R, :A, 5, 45)"_s } },
        { "a credit", u"KOSTENPOSTEN"_s,
            { u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BUCHTEXT, BETRAG) values (:R, :A, "
              u"'Gutschrift', "
              u"-50)"_s } },
        { "an invoice", u"RECHNUNG"_s,
            { u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values (:R, :A, 'R-7')"_s } },
        { "an application to the authority", u"LANDRATSAMTSANTRAG"_s,
            { u"insert into LANDRATSAMTSANTRAG (OID, AUSBILDUNG_OID, KLASSEN) values (:R, :A, 32)"_s } },
        { "a payment and its refund", u"JOURNAL"_s,
            { u"insert into JOURNAL (OID, AUSBILDUNG_OID, GEGENKONTO_OID, BRUTTOBETRAG) values (:R, :A, :S, 100)"_s,
                u"insert into JOURNAL (OID, AUSBILDUNG_OID, GEGENKONTO_OID, BRUTTOBETRAG) values (:R || 'X', "
                u":A, "
                u":S, -100)"_s } },
    };
    // all stored before the first list reads them into the cache
    QList<std::pair<QString, QString>> learners; // the learner, the training with data
    // Names and row keys come from the number of learners so far: the first case makes "Berg 1"
    // with key ending in DATEN0, the fifth "Berg 5" with DATEN4.
    for (const auto &c : cases) {
        const QString ben = fahrschueler(u"Ben"_s, u"Berg %1"_s.arg(learners.size() + 1));
        const QString mitDaten = ausbildung(ben, 1 << KlasseB);
        // The second training separates the two kinds: the message has to speak of 1 training with
        // data although the learner has 2.
        ausbildung(ben, 1 << KlasseB); // classes alone are no data
        for (const QString &sql : c.sql)
            Exec(sql, { u"000000000DATEN%1"_s.arg(learners.size()), mitDaten, ben });
        learners.append({ ben, mitDaten });
    }
    for (qsizetype i = 0; i < learners.size(); ++i) {
        // learners was filled in the order of cases, so the same index leads to the learner and
        // the case it was made for.
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        const auto &[ben, mitDaten] = learners.at(i);
        // Yes to everything would allow a deletion if it were asked for. The refusal must
        // therefore come from the data, not from an answer.
        TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
        openLearners([&](TfrmFahrschuelerList &list) {
            list.vlvList->SelectByOID(ben, false);
            list.actDeleteItem->Execute();
        });
        // Compares the complete list of messages, which also shows that no question came before or
        // after the refusal.
        EXPECT_EQ(Texts(messages),
            (QStringList {
                u"Der Eintrag kann nicht gelöscht werden!\r\n\r\nEs gibt 1 Ausbildung(en) mit Daten für "
                u"diesen "
                u"Fahrschüler.\r\n\r\nBevor Sie den Fahrschüler löschen können, müssen \r\nSie erst die "
                u"Ausbildung(en) löschen."_s }));
        EXPECT_EQ(rows(u"FAHRSCHUELER"_s, u"OID"_s, ben), 1);
        // Both trainings stay, the empty one too: a refused deletion must not clear away the part
        // that could have gone.
        EXPECT_EQ(rows(u"AUSBILDUNG"_s, u"FAHRSCHUELER_OID"_s, ben), 2);
        // As many rows as the case inserted, which is 2 for the payment with its refund and 1 for
        // the others.
        EXPECT_EQ(rows(c.table, u"AUSBILDUNG_OID"_s, mitDaten), c.sql.size());
    }
}

// Uses a real refusal by the database to show that the deletion is one unit: when the account
// cannot go, whatever was deleted before it has to come back.
TEST_F(FahrschuelerLists, AFailureInTheLastDeleteLeavesLearnerTrainingsAndAccount)
{
    const QString cem = fahrschueler(u"Cem"_s, u"Can"_s);
    const QString leer = ausbildung(cem, 0);
    Exec(u"create exception E_KONTO_GESPERRT 'Konto gesperrt'"_s);
    // Reacts to delete only, so the learner, the training and the account stored above are not
    // affected by it. The block is never lifted in this test.
    Exec(u"create trigger KONTO_GESPERRT for KONTO before delete as begin exception E_KONTO_GESPERRT; end"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrYes; });
    openLearners([&](TfrmFahrschuelerList &list) {
        list.vlvList->SelectByOID(cem, false);
        list.actDeleteItem->Execute();
        // The row has to stay in the open list as well, otherwise the list would show a deletion
        // that the database did not keep.
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Can, Cem"_s }));
    });
    ASSERT_GE(Texts(messages).size(), 3); // two questions, then the error
    EXPECT_EQ(rows(u"FAHRSCHUELER"_s, u"OID"_s, cem), 1);
    EXPECT_EQ(rows(u"AUSBILDUNG"_s, u"OID"_s, leer), 1);
    EXPECT_EQ(rows(u"KONTO"_s, u"OID"_s, cem), 1);
}

// Tab walks the page as it is read: each box from top to bottom, the boxes from left to right
// and top to bottom, then the dialog's buttons; not in the order the fields were made.
TEST_F(FahrschuelerLists, TabWalksTheLearnerDialogInItsVisualOrder)
{
    const QString anna = fahrschueler(u"Anna"_s, u"Adler"_s);
    // Filled inside the dialog and compared after it has closed, so that a difference does not
    // leave the dialog open.
    QStringList chain;
    openLearners([&](TfrmFahrschuelerList &list) {
        list.vlvList->SelectByOID(anna, false);
        withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                // Tab moves the focus only in an active window, so this has to come before the
                // first key.
                MakeActive(&d);
                // Starts the cycle at the first field of the page; the comparison below expects
                // the chain to begin there.
                TabTo(d.cbAnrede);
                // the editor a focused part belongs to, by its name
                for (QWidget *stop : TabCycle()) {
                    // The focus often sits on an inner part of an editor, such as the line edit of
                    // a combo box, which has no name or one starting with "qt_" that Qt gives to
                    // its own parts. Climbing to the first parent with another name finds the
                    // editor itself.
                    QWidget *named = stop;
                    while (
                        named && (named->objectName().isEmpty() || named->objectName().startsWith(u"qt_"_s)))
                        named = named->parentWidget();
                    const QString name = named ? named->objectName() : QString();
                    // An editor with several stops in a row is entered once. A name that comes
                    // back later, after another editor, is entered again and so shows up as a
                    // wrong order.
                    if (chain.isEmpty() || chain.last() != name)
                        chain << name;
                }
                d.btnCancel->Click();
            });
    });
    // The expected order ends with the remark. What follows in the cycle is not compared, since
    // only the first page.size() entries of the chain are taken.
    const QStringList page { u"cbAnrede"_s, u"edtVorname"_s, u"edtNachname"_s, u"edtGeburtsname"_s,
        u"edtSpitzname"_s, u"edtStrasse"_s, u"edtStrasseZusatz"_s, u"edtPLZ"_s, u"edtOrt"_s, u"edtTelefon1"_s,
        u"edtTelefon2"_s, u"edtTelefax"_s, u"edtMobiltelefon"_s, u"edtEMail"_s, u"edtGeburtsdatum"_s,
        u"edtGeburtsort"_s, u"edtStaatsangehoerigkeit"_s, u"edtBeruf"_s, u"lcbFamilienstand"_s,
        u"chkSehhilfe"_s, u"chkAktiv"_s, u"btnAusbildungen"_s, u"memBemerkung"_s };
    ASSERT_GE(chain.size(), page.size());
    EXPECT_EQ(chain.mid(0, page.size()), page) << chain.join(u' ').toStdString();
}

TEST_F(FahrschuelerLists, ALearnerSetInactiveLeavesTheListUntilLoadedInactiveOnesAreShown)
{
    const QString anna = fahrschueler(u"Anna"_s, u"Adler"_s);
    fahrschueler(u"Ben"_s, u"Berg"_s);
    // Inactive from the start and therefore not loaded by the list. He must not turn up later when
    // the box for all items is ticked, which separates him from Anna, who becomes inactive while
    // loaded.
    fahrschueler(u"Old"_s, u"Oldie"_s, false);
    openLearners([&](TfrmFahrschuelerList &list) {
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Adler, Anna"_s, u"Berg, Ben"_s }));
        list.vlvList->SelectByOID(anna, false);
        withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                // Anna was stored as active, so one toggle sets her inactive.
                Toggle(d.chkAktiv);
                d.btnOk->Click();
            });
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Berg, Ben"_s }));
        // the learner is still loaded: shown again on demand, in the colour of inactive rows
        Toggle(list.chkShowAllItems);
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Adler, Anna"_s, u"Berg, Ben"_s }));
    });
    // The flag is stored as a letter, F for inactive, so it is compared as text.
    EXPECT_EQ(column(u"FAHRSCHUELER"_s, u"AKTIV"_s, anna), u"F"_s);
}

TEST_F(FahrschuelerLists, ARenamedLearnerOutsideTheChosenLetterSwitchesToAllLetters)
{
    const QString anna = fahrschueler(u"Anna"_s, u"Adler"_s);
    fahrschueler(u"Ben"_s, u"Berg"_s);
    openLearners([&](TfrmFahrschuelerList &list) {
        // Selecting the letter and applying it are two steps; the check that follows makes sure
        // the filter is really in force before the learner is renamed.
        list.LetterFilter()->SelectLetter(u'A');
        list.LetterFilter()->ApplyFilter();
        ASSERT_EQ(shownNames(list.vlvList), (QStringList { u"Adler, Anna"_s }));
        list.vlvList->SelectByOID(anna, false);
        withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                // Moves the learner from A to Z. Under the letter A the list would now be empty,
                // and the user would lose sight of the row just edited.
                TypeInto(d.edtNachname, u"Zander"_s);
                d.btnOk->Click();
            });
        // Both learners are expected, and neither begins with A. Berg, Ben shows that the filter
        // went to all letters and not merely to Z.
        EXPECT_EQ(shownNames(list.vlvList), (QStringList { u"Berg, Ben"_s, u"Zander, Anna"_s }));
        // The focus has to follow the learner to her new place, as the rename moved her behind
        // Berg.
        EXPECT_EQ(list.vlvList->FocusedOID(), anna);
    });
}

TEST_F(FahrschuelerLists, TheLearnerDialogListsTheLearnersTrainings)
{
    const QString anna = fahrschueler(u"Anna"_s, u"Adler"_s);
    ausbildung(anna, 0);
    openLearners([&](TfrmFahrschuelerList &list) {
        list.vlvList->SelectByOID(anna, false);
        withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
            [&](TfrmFahrschueler &d) {
                QStringList opened;
                // Takes over for dialogs opened from within the learner dialog and only notes
                // their class. The outer presenter, set up for the learner dialog, is back in
                // charge once this one is gone.
                ScopedModalPresenter inner([&](QDialog &dialog) {
                    opened << QString::fromLatin1(dialog.metaObject()->className());
                });
                d.btnAusbildungen->Click();
                EXPECT_EQ(opened, QStringList { u"TfrmFahrschuelerAusbildungen"_s });
                d.btnCancel->Click();
            });
    });
}

// A learner with an active training stays active: " (Aktiv)" is open only while none is.
TEST_F(FahrschuelerLists, OnlyALearnerWithoutAnActiveTrainingCanBeSetInactive)
{
    // aktive and passive are the numbers of trainings stored for the case; offen says whether the
    // box may then be changed.
    const struct
    {
        const char *name;
        int aktive;
        int passive;
        bool offen;
    } cases[] = {
        { "no training", 0, 0, true },
        { "an inactive training only", 0, 1, true },
        { "one active training", 1, 0, false },
        { "two active trainings", 2, 0, false },
        { "three trainings, one of them inactive", 2, 1, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name serves as the last name, which gives each case a learner of its own with
        // no trainings left from the one before.
        const QString oid = fahrschueler(u"Anna"_s, QString::fromLatin1(c.name));
        // The first trainings are active and the rest inactive: with 2 and 1, numbers 0 and 1 are
        // stored as active and number 2 as inactive.
        for (int i = 0; i < c.aktive + c.passive; ++i)
            ausbildung(oid, KlasseB, i < c.aktive);
        openLearners([&](TfrmFahrschuelerList &list) {
            list.vlvList->SelectByOID(oid, false);
            withDialog<TfrmFahrschueler>([&] { list.actEditItem->Execute(); },
                [&](TfrmFahrschueler &d) {
                    EXPECT_EQ(d.chkAktiv->isEnabled(), c.offen);
                    d.btnCancel->Click();
                });
        });
    }
}

TEST_F(FahrschuelerLists, TheListPrintsTheLearnersItShows)
{
    // The print action needs a stored report to work with, so the standard ones are put in place
    // before the list is opened.
    InstallStandardBerichte();
    fahrschueler(u"Anna"_s, u"Adler"_s);
    fahrschueler(u"Old"_s, u"Oldie"_s, false);
    openLearners([&](TfrmFahrschuelerList &list) { list.actPrintPreview->Execute(); });
    // Asserted before the last entry is taken, because last() on an empty list is not allowed.
    ASSERT_EQ(FServices->Shown.size(), 1);
    // The printed text is read back out of the PDF, so what counts is what reaches the paper and
    // not what the list claims to show.
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Adler"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Oldie"_s)) << text.toStdString();
}

TEST_F(FahrschuelerLists, PostcodePlaceNationalityAndOccupationOfferTheirListsAndTakeNewEntries)
{
    // Stored in descending order of postcode on purpose: the box has to offer 97070 before 97236,
    // so its order cannot come from the order of storing.
    postleitzahl(u"97236"_s, u"Randersacker"_s);
    postleitzahl(u"97070"_s, u"Würzburg"_s);
    store<TLkpStaatsangehoerigkeit>([](TLkpStaatsangehoerigkeit &s) { s.SetName(u"deutsch"_s); });
    store<TLkpBeruf>([](TLkpBeruf &b) { b.SetName(u"Schüler"_s); });
    // the answers of "Eintrag Postleitzahl" in turn: OK, then Cancel
    QList<bool> ok { true, false };
    QStringList prefilled;
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    openLearners([&](TfrmFahrschuelerList &list) {
        ScopedModalPresenter dialogs([&](QDialog &dialog) {
            if (auto *eintrag = qobject_cast<TfrmLkpPostleitzahl *>(&dialog)) {
                // Records what the entry dialog was opened with, before either button is pressed.
                // The answer is then taken from the front of ok, which holds exactly two; a third
                // entry dialog would find the list empty.
                prefilled << eintrag->edtPLZ->Text() + u' ' + eintrag->edtOrt->Text();
                (ok.takeFirst() ? eintrag->btnOk : eintrag->btnCancel)->Click();
                return;
            }
            auto *d = qobject_cast<TfrmFahrschueler *>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            // Runs before anything is typed, so the boxes are compared with exactly the entries
            // stored above.
            EXPECT_EQ(d->edtPLZ->Items(), (QStringList { u"97070"_s, u"97236"_s }));
            EXPECT_EQ(d->edtOrt->Items(), (QStringList { u"Randersacker"_s, u"Würzburg"_s }));
            EXPECT_EQ(d->edtGeburtsort->Items(), d->edtOrt->Items());
            EXPECT_EQ(d->edtStaatsangehoerigkeit->Items(), QStringList { u"deutsch"_s });
            EXPECT_EQ(d->edtBeruf->Items(), QStringList { u"Schüler"_s });
            TypeInto(d->edtNachname, u"Neu"_s);
            // The place is typed before the postcode, so that the entry dialogs have a place to
            // take over.
            TypeInto(d->edtOrt, u"Ochsenfurt"_s);
            // Stands in for leaving the box: it emits the signal that the line edit sends when
            // editing ends. Processing events afterwards lets work queued by it finish before the
            // next line checks the result.
            const auto leave = [](TcxComboBox *box) {
                Q_EMIT box->Combo()->lineEdit()->editingFinished();
                QCoreApplication::processEvents();
            };
            // a postcode that is not in the list: the entry is made with the place typed
            TypeInto(d->edtPLZ, u"97199"_s);
            leave(d->edtPLZ);
            // The entry confirmed with OK has to join the box at once, without the learner dialog
            // being opened again.
            EXPECT_TRUE(d->edtPLZ->Items().contains(u"97199"_s));
            // a known postcode asks nothing; a cancelled entry leaves the typed postcode
            TypeInto(d->edtPLZ, u"97070"_s);
            // Were the known postcode to ask, it would use up the second answer and appear in
            // prefilled between the two expected entries.
            leave(d->edtPLZ);
            TypeInto(d->edtPLZ, u"97201"_s);
            leave(d->edtPLZ);
            EXPECT_EQ(d->edtPLZ->Text(), u"97201"_s);
            TypeInto(d->edtStaatsangehoerigkeit, u"österreichisch"_s);
            TypeInto(d->edtBeruf, u"Schüler"_s);
            d->btnOk->Click();
        });
        list.actAddItem->Execute();
        // The learner dialog and two entry dialogs, for 97199 and 97201.
        EXPECT_EQ(dialogs.Count(), 3);
    });
    // The second entry still says Ochsenfurt, although the known postcode 97070 belongs to
    // Würzburg: a place already typed was not replaced on the way.
    EXPECT_EQ(prefilled, (QStringList { u"97199 Ochsenfurt"_s, u"97201 Ochsenfurt"_s }));
    EXPECT_EQ(Scalar(u"select ORT from LKP_POSTLEITZAHL where PLZ = '97199'"_s), u"Ochsenfurt"_s);
    // Two stored at the start and one confirmed entry make 3; the cancelled 97201 adds none.
    EXPECT_EQ(Scalar(u"select count(*) from LKP_POSTLEITZAHL"_s), u"3"_s);
    // The learner keeps the postcode as typed, even though it was not taken into the table of
    // postcodes.
    EXPECT_EQ(Scalar(u"select PLZ from FAHRSCHUELER"_s), u"97201"_s);
    EXPECT_EQ(Scalar(u"select STAATSANGEHOERIGKEIT from FAHRSCHUELER"_s), u"österreichisch"_s);
    EXPECT_EQ(Scalar(u"select count(*) from LKP_STAATSANGEHOERIGKEIT"_s), u"2"_s)
        << "the new nationality joins its list";
    EXPECT_EQ(Scalar(u"select count(*) from LKP_BERUF"_s), u"1"_s) << "a known occupation is not added again";
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// With only "Ulmxyz" listed, "Ulm" typed key by key into "Ort" or "Geburtsort" stays "Ulm":
// leaving the box offers "Eintrag Postleitzahl" for it (cancelled here) and OK stores what was
// typed, never the longer place.
TEST_F(FahrschuelerLists, ATypedPlaceNeverGrowsIntoALongerOne)
{
    store<TLkpPostleitzahl>([](TLkpPostleitzahl &p) {
        p.SetPLZ(u"89999"_s);
        p.SetOrt(u"Ulmxyz"_s);
    });
    const struct
    {
        const char *name;
        QString nachname, column;
    } cases[] = {
        { "Ort", u"Erster"_s, u"ORT"_s },
        { "Geburtsort", u"Zweiter"_s, u"GEBURTSORT"_s },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList prefilled;
        const int shown = newLearner(
            [&](TfrmFahrschueler &d) {
                TypeInto(d.edtNachname, c.nachname);
                // Both boxes share one list of places, so the same steps run on each; the column
                // decides which box is used and where the result is read.
                TcxTIComboBox *box = c.column == u"ORT"_s ? d.edtOrt : d.edtGeburtsort;
                // Works with a real click and single keys instead of setting the text, since
                // completing a word happens in answer to key presses.
                QTest::mouseClick(KeyTarget(box), Qt::LeftButton);
                ASSERT_TRUE(HasFocusIn(box));
                for (const QChar key : u"Ulm"_s) // the list of places opens on the first key
                    Type(QString(key));
                // The screenshots are taken only if the list is open; the checks that follow do
                // not depend on it.
                if (QWidget *liste = QApplication::activePopupWidget()) {
                    SaveShot(&d, u"FahrschuelerOrtGetippt"_s);
                    SaveShot(liste, u"FahrschuelerOrtListe"_s);
                }
                Press(Qt::Key_Tab);
                // The entry dialog may open only after the focus has moved on, so pending events
                // are worked off before the text is read.
                QCoreApplication::processEvents();
                EXPECT_EQ(box->Text(), u"Ulm"_s);
                EXPECT_FALSE(HasFocusIn(box)) << "Tab leaves the box";
                ClickButton(d.btnOk);
            },
            prefilled);
        // The learner dialog and the one entry dialog offered for "Ulm".
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(prefilled, QStringList { u"|Ulm"_s });
        // The column name cannot be a bound parameter and is joined into the text; it comes from
        // the fixed cases above. The learner's name is bound.
        EXPECT_EQ(Scalar(u"select "_s + c.column + u" from FAHRSCHUELER where NACHNAME = :P1"_s, c.nachname),
            u"Ulm"_s);
    }
    EXPECT_EQ(Scalar(u"select count(*) from LKP_POSTLEITZAHL"_s), u"1"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// The places offered while a place is typed, and the drop-down list of places, show the dots
// of capital umlauts: "Bad Ölbach" never reads as "Bad Olbach".
TEST_F(FahrschuelerLists, TheListsOfPlacesShowTheirWholeGlyphs)
{
    // The two names differ in the dots alone, so the difference between their drawn rows is the
    // dots.
    postleitzahl(u"97001"_s, u"Bad Ölbach"_s);
    postleitzahl(u"97002"_s, u"Bad Olbach"_s);
    // Finds the row by its text and takes away the current index, as a highlighted row would be
    // drawn differently from the one it is compared with. A missing text marks the test as failed
    // and returns row 0, so the test runs on and closes its dialog.
    const auto rowOf = [](QAbstractItemView *view, const QString &text) {
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, 0).data().toString() == text) {
                view->setCurrentIndex({});
                return row;
            }
        ADD_FAILURE() << "not offered: " << text.toStdString();
        return 0;
    };
    // The share of the dots that is visible, from the rows with and without them. Above 0.9
    // passes, which leaves room for small differences in drawing.
    const auto wholeDots = [&](QAbstractItemView *view) {
        return ShownShareOfMarks(view, rowOf(view, u"Bad Ölbach"_s), rowOf(view, u"Bad Olbach"_s));
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QStringList offered;
    newLearner(
        [&](TfrmFahrschueler &d) {
            QTest::mouseClick(KeyTarget(d.edtOrt), Qt::LeftButton);
            Type(u"Bad"_s);
            // The list that opens while typing is a popup of its own, not the drop-down list of
            // the box, so both are examined in turn.
            auto *typed = qobject_cast<QAbstractItemView *>(QApplication::activePopupWidget());
            ASSERT_TRUE(typed) << "typing opens the list of places";
            EXPECT_GT(wholeDots(typed), 0.9) << "the dots are cut off";
            // Closes the first list and empties the field, so that the drop-down list is opened
            // from a fresh state.
            Press(Qt::Key_Escape);
            d.edtOrt->Combo()->lineEdit()->clear();
            QAbstractItemView *list = OpenList(d.edtOrt->Combo());
            EXPECT_GT(wholeDots(list), 0.9) << "the dots are cut off";
            QTest::keyClick(list, Qt::Key_Escape);
            ClickButton(d.btnCancel);
        },
        offered);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
}

// "Ulm" typed into "Ort" leaves its list of places open; a click into "Geburtsdatum" closes the
// list and puts the focus there, so that the date typed next is the birth date and "Ort" stays
// "Ulm", a known place that asks for no entry.
TEST_F(FahrschuelerLists, AClickBesideTheOpenListOfPlacesGoesToTheClickedField)
{
    // "Ulm" is an entry itself and also the beginning of "Ulmen", so the list has something to
    // offer and stays open after the third letter.
    postleitzahl(u"89073"_s, u"Ulm"_s);
    postleitzahl(u"56814"_s, u"Ulmen"_s);
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    QStringList offered;
    newLearner(
        [&](TfrmFahrschueler &d) {
            TypeInto(d.edtNachname, u"Neu"_s);
            QTest::mouseClick(KeyTarget(d.edtOrt), Qt::LeftButton);
            Type(u"Ulm"_s);
            QWidget *liste = QApplication::activePopupWidget();
            ASSERT_TRUE(liste) << "typing opens the list of places";
            auto *geburtsdatum = d.findChild<TcxCustomEdit *>(u"edtGeburtsdatum"_s);
            ASSERT_TRUE(geburtsdatum);
            // The click needs the part of the date editor that takes the keys, and its centre in
            // screen coordinates, because the popup is a window of its own and its geometry is
            // given in those.
            QWidget *feld = KeyTarget(geburtsdatum);
            const QPoint ziel = feld->mapToGlobal(feld->rect().center());
            // A condition for the test, not a result: if the list covered the field, the click
            // would pick a place instead of going beside the list.
            ASSERT_FALSE(liste->geometry().contains(ziel)) << "the field lies beside the list";
            ClickThroughWindow(feld);
            EXPECT_FALSE(liste->isVisible());
            EXPECT_TRUE(HasFocusIn(geburtsdatum));
            // Typed without another click. Had the first click only closed the list, these
            // characters would end up in "Ort".
            Type(u"12.03.1975"_s);
            Press(Qt::Key_Tab);
            ClickButton(d.btnOk);
        },
        offered);
    EXPECT_EQ(offered, QStringList()) << "a known place asks for no entry";
    // The postcode was not typed: it comes from the entry for Ulm, and not from Ulmen's 56814.
    EXPECT_EQ(Scalar(u"select ORT || '|' || PLZ from FAHRSCHUELER where NACHNAME = 'Neu'"_s), u"Ulm|89073"_s);
    EXPECT_EQ(
        Scalar(u"select GEBURTSDATUM from FAHRSCHUELER where NACHNAME = 'Neu'"_s), u"12.03.1975 00:00:00"_s);
    EXPECT_EQ(Scalar(u"select count(*) from LKP_POSTLEITZAHL"_s), u"2"_s);
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
}

// A place or birthplace left with digits in it (a date, a postcode typed on) is no place:
// "Eintrag Postleitzahl" is not offered for it; a new place is.
TEST_F(FahrschuelerLists, TextWithDigitsIsNotOfferedAsANewPlace)
{
    // The three texts with digits expect an empty list of offers. The new place is the
    // counter-check: without it, a dialog that no longer offers anything would pass too.
    const struct
    {
        const char *name;
        bool geburtsort;
        QString typed;
        QStringList offered;
    } cases[] = {
        { "a date typed on after the place", false, u"Ulm12.03.1975"_s, {} },
        { "a date as the birthplace", true, u"12.03.1975"_s, {} },
        { "a postcode as the place", false, u"89073"_s, {} },
        { "a new place", false, u"Blaubeuren"_s, { u"|Blaubeuren"_s } },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList offered;
        newLearner(
            [&](TfrmFahrschueler &d) {
                TypeInto(d.edtNachname, u"Neu"_s);
                TcxTIComboBox *box = c.geburtsort ? d.edtGeburtsort : d.edtOrt;
                QTest::mouseClick(KeyTarget(box), Qt::LeftButton);
                Type(c.typed);
                Press(Qt::Key_Tab);
                // Gives an entry dialog that opens late the chance to appear, so that an empty
                // list of offers means none came.
                QCoreApplication::processEvents();
                EXPECT_EQ(box->Text(), c.typed) << "the text stays as typed";
                ClickButton(d.btnOk);
            },
            offered);
        EXPECT_EQ(offered, c.offered);
    }
    EXPECT_EQ(Scalar(u"select count(*) from LKP_POSTLEITZAHL"_s), u"0"_s);
}

// Birth dates sort by the date; equal rows by name (birth-date column) or by birth date
// (other columns), ascending in both directions.
TEST_F(FahrschuelerLists, RowsSortByBirthDateAndBreakTiesByNameOrBirthDate)
{
    // Stores a learner without an account, as only the order of the rows matters here, and returns
    // the OID.
    const auto learner = [&](const QString &vorname, const QString &nachname, TDateTime geburt) {
        return store<TFahrschueler>([&](TFahrschueler &f) {
            f.SetVorname(vorname);
            f.SetNachname(nachname);
            f.SetGeburtsdatum(geburt);
        });
    };
    // Two learners share a birthday and two share a name, and they are stored in none of the
    // expected orders. Each column thus has one tie that only the second criterion can settle.
    const QString zander = learner(u"Anna"_s, u"Zander"_s, EncodeDate(1999, 12, 1));
    const QString abelJung = learner(u"Bernd"_s, u"Abel"_s, EncodeDate(2001, 3, 15));
    const QString meier = learner(u"Carla"_s, u"Meier"_s, EncodeDate(1999, 12, 1));
    const QString abelAlt = learner(u"Bernd"_s, u"Abel"_s, EncodeDate(1990, 1, 2));
    // Each expected order can be followed by hand. With names descending, Zander and Meier come
    // first, then the two named Abel, still 1990 before 2001: the direction turns the names but
    // not the tie.
    const struct
    {
        const char *name;
        int column;
        QStringList expected;
    } cases[] = {
        { "name ascending, the older first", 0, { abelAlt, abelJung, meier, zander } },
        { "name descending, the older still first", 0, { zander, meier, abelAlt, abelJung } },
        { "birth date ascending, same day by name", 1, { abelAlt, meier, zander, abelJung } },
        { "birth date descending, same day still by name", 1, { abelJung, meier, zander, abelAlt } },
    };
    openLearners([&](TfrmFahrschuelerList &list) {
        // Takes away the sorting the list opens with. Otherwise the first click on the name column
        // would turn it to descending instead of starting with ascending.
        list.vlvList->Model()->SetSort(-1, Qt::AscendingOrder);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // The cases depend on their order: the first click on a column sorts ascending, the
            // second on the same one turns it round.
            ClickHeader(list.vlvList->Tree(), c.column);
            // Compared by OID, because the two learners named Abel, Bernd could not be told apart
            // by their names.
            QStringList shown;
            for (int row = 0; row < list.vlvList->RowCount(); ++row)
                shown << list.vlvList->ObjectAt(row)->OID().AsString();
            EXPECT_EQ(shown, c.expected);
        }
    });
}

// A place typed into "Ort" stays as typed when the postcode list holds it, also while the
// list is narrowed to the postcode of a longer place; a beginning completes when the longer
// place is picked from the list that typing opens.
TEST_F(FahrschuelerLists, ATypedPlaceThatIsAnEntryStaysAsTyped)
{
    postleitzahl(u"89073"_s, u"Ulm"_s);
    postleitzahl(u"89999"_s, u"Ulmxyz"_s);
    // An empty plz means that no postcode is typed and the test goes straight to the place. stored
    // is place and postcode, joined as the query below joins them.
    const struct
    {
        const char *name;
        QString nachname, plz, typed;
        bool picked;
        QString stored;
    } cases[] = {
        { "an entry, the list narrowed to a longer place", u"Erster"_s, u"89999"_s, u"Ulm"_s, false,
            u"Ulm|89999"_s },
        { "an entry, no postcode", u"Zweiter"_s, {}, u"Ulm"_s, false, u"Ulm|89073"_s },
        { "a beginning picked from the list", u"Dritter"_s, {}, u"Ulmx"_s, true, u"Ulmxyz|89999"_s },
    };
    TQuestionAnswers messages([](const MessageRequest &) { return mrOk; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openLearners([&](TfrmFahrschuelerList &list) {
            const int shown = withDialog<TfrmFahrschueler>([&] { list.actAddItem->Execute(); },
                [&](TfrmFahrschueler &d) {
                    ShowActive(&d);
                    TypeInto(d.edtNachname, c.nachname);
                    if (!c.plz.isEmpty()) {
                        QTest::mouseClick(KeyTarget(d.edtPLZ), Qt::LeftButton);
                        for (const QChar key : c.plz)
                            Type(QString(key));
                        // Tab does two things here: it leaves the postcode and moves into "Ort",
                        // where both branches have to arrive.
                        Press(Qt::Key_Tab);
                        EXPECT_EQ(d.edtOrt->Text(), u"Ulmxyz"_s) << "the postcode brings its place";
                    } else {
                        QTest::mouseClick(KeyTarget(d.edtOrt), Qt::LeftButton);
                    }
                    ASSERT_TRUE(HasFocusIn(d.edtOrt));
                    // Selects what the postcode brought, so that the keys that follow replace
                    // "Ulmxyz" instead of adding to it.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                    for (const QChar key : c.typed)
                        Type(QString(key));
                    if (c.picked) {
                        ASSERT_TRUE(QApplication::activePopupWidget()) << "typing opens the list";
                        // Only one place begins with "Ulmx", so one step down reaches it and
                        // Return takes it over.
                        Press(Qt::Key_Down);
                        Press(Qt::Key_Return);
                    }
                    Press(Qt::Key_Tab);
                    ClickButton(d.btnOk);
                });
            // No entry dialog came up, as each place that is left in the box is a known one.
            EXPECT_EQ(shown, 1);
        });
        // The first case stores "Ulm|89999": the postcode typed by the user stays, although the
        // entry for Ulm has 89073. Without a typed postcode, the second case gets 89073 from the
        // entry.
        EXPECT_EQ(Scalar(u"select ORT || '|' || PLZ from FAHRSCHUELER where NACHNAME = :P1"_s, c.nachname),
            c.stored);
    }
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u'|').toStdString();
    EXPECT_EQ(Scalar(u"select count(*) from LKP_POSTLEITZAHL"_s), u"2"_s);
}

// The learner list prints the learners stored at the print, under the letter chosen: another
// workstation renames one and makes another inactive while the list is open.
TEST_F(FahrschuelerLists, TheListPrintsTheLearnersStoredAtThePrint)
{
    InstallStandardBerichte();
    const QString adler = fahrschueler(u"Anna"_s, u"Adler"_s);
    const QString albers = fahrschueler(u"Alf"_s, u"Albers"_s);
    fahrschueler(u"Ben"_s, u"Berg"_s);
    openLearners([&](TfrmFahrschuelerList &list) {
        QAction *a = list.LetterFilter()->LetterButton(u'A');
        ASSERT_NE(a, nullptr);
        a->trigger();
        ASSERT_EQ(list.vlvList->RowCount(), 2);
        // Written past the models, directly into the table, so the open list still holds the old
        // name and the old state when the print starts.
        Exec(u"update FAHRSCHUELER set NACHNAME = 'Ahrens' where OID = :P1"_s, { adler });
        Exec(u"update FAHRSCHUELER set AKTIV = 'F' where OID = :P1"_s, { albers });
        list.actPrintPreview->Execute();
        // The print has brought the list up to date too: Ahrens still falls under A, while Albers
        // is inactive and drops out, which leaves 1 of 2 rows.
        EXPECT_EQ(list.vlvList->RowCount(), 1);
    });
    ASSERT_EQ(FServices->Shown.size(), 1);
    const QString text = PdfText(PdfOf(FServices->Shown.last().Report));
    EXPECT_TRUE(text.contains(u"Ahrens"_s)) << text.toStdString();
    // Each name is missing for its own reason: Adler is the name before the change, Albers is
    // inactive by now, and Berg is not under the chosen letter.
    for (const QString &hidden : { u"Adler"_s, u"Albers"_s, u"Berg"_s })
        EXPECT_FALSE(text.contains(hidden)) << hidden.toStdString() << "\n" << text.toStdString();
}
