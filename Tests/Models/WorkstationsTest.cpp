// Two workstations on one database: what one saves while the other holds the same rows.
// Every scenario runs on the embedded engine and on a Firebird server (scripts/ci-firebird-server.sh
// starts one and names it in LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA).
#include "Workstations.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_FahrschuelerLoeschen.h"
#include "Models/u_MainBOM.h"
#include "Models/u_PlanungBOM.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/Visitor.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString LockMessage = EDatabaseLockConflict().Message();

class Workstations : public TwoWorkstationsFixture
{
protected:
    /// A learner as a workstation sees it after opening it from the list.
    std::unique_ptr<TFahrschuelerList> OpenLearners()
    {
        auto list = std::make_unique<TFahrschuelerList>();
        list->Read();
        for (int i = 0; i < list->Count(); ++i)
            list->Items(i)->Read();
        return list;
    }

    QString NewLearner(const QString &name)
    {
        TFahrschueler f;
        f.SetNachname(name);
        f.SetOrt(u"0"_s);
        f.Save();
        return f.OIDAsString();
    }

    QString NewTraining()
    {
        TAusbildung a;
        a.SetBemerkung(u"Klasse B"_s);
        a.Save();
        return a.OIDAsString();
    }

    static QString MessageOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }
};

TEST_P(Workstations, TheSecondSaveOfARowChangedSinceItWasReadIsRefused)
{
    const QString oid = NewLearner(u"Müller"_s);
    auto first = OpenLearners();
    auto second = OpenLearners();
    first->Items(0)->SetTelefon1(u"0711 123456"_s);
    first->Items(0)->Save();

    TFahrschueler *mine = second->Items(0);
    mine->SetOrt(u"Esslingen"_s);
    EXPECT_EQ(MessageOf([&] { mine->Save(); }), ERecordChanged::ChangedMessage());
    EXPECT_EQ(mine->ObjectState(), posUpdate);
    EXPECT_EQ(mine->Ort(), u"Esslingen"_s);
    EXPECT_EQ(Value(u"select TELEFON1 || '/' || ORT from FAHRSCHUELER where OID = :OID"_s, oid),
        u"0711 123456/0"_s);

    // read again, the change goes through and keeps the other's
    auto again = OpenLearners();
    again->Items(0)->SetOrt(u"Esslingen"_s);
    again->Items(0)->Save();
    EXPECT_EQ(Value(u"select TELEFON1 || '/' || ORT from FAHRSCHUELER where OID = :OID"_s, oid),
        u"0711 123456/Esslingen"_s);
    // the saving workstation saves again without reading: its own save is no conflict
    again->Items(0)->SetOrt(u"Plochingen"_s);
    again->Items(0)->Save();
    EXPECT_EQ(Value(u"select ORT from FAHRSCHUELER where OID = :OID"_s, oid), u"Plochingen"_s);
}

TEST_P(Workstations, SaveAndDeleteOfARowDeletedElsewhereAreRefused)
{
    const QString oid = NewLearner(u"Schulz"_s);
    auto mine = OpenLearners();
    auto deleting = OpenLearners();
    Other(u"delete from FAHRSCHUELER where OID = :OID"_s, oid);

    const struct
    {
        const char *name;
        TFahrschueler *f;
        std::function<void(TFahrschueler &)> act;
        TPerObjectState state;
    } cases[] = {
        { "changed", mine->Items(0), [](TFahrschueler &f) { f.SetOrt(u"Ulm"_s); }, posUpdate },
        { "deleted", deleting->Items(0), [](TFahrschueler &f) { f.SetDeleted(true); }, posDelete },
    };
    ASSERT_EQ(OpenLearners()->Count(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrschueler *f = c.f;
        c.act(*f);
        EXPECT_EQ(MessageOf([&] { f->Save(); }), ERecordChanged::ChangedMessage());
        EXPECT_EQ(f->ObjectState(), c.state);
    }
    EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER"_s), u"0"_s);
}

TEST_P(Workstations, ADetailReadOfARowDeletedElsewhereRaises)
{
    const QString oid = NewLearner(u"Weber"_s);
    TFahrschuelerList list;
    list.Read();
    Other(u"delete from FAHRSCHUELER where OID = :OID"_s, oid);
    EXPECT_EQ(MessageOf([&] { list.Items(0)->Read(); }), ERecordChanged::DeletedMessage());
    EXPECT_EQ(list.Items(0)->ObjectState(), posPK);
}

TEST_P(Workstations, ARefusedRowLeavesEveryOtherRowOfTheSaveUnwritten)
{
    NewLearner(u"Arnold"_s);
    NewLearner(u"Berger"_s);
    auto list = OpenLearners();
    ASSERT_EQ(list->Count(), 2);
    Other(u"update FAHRSCHUELER set ORT = 'anderswo' where OID = :OID"_s, list->Items(1)->OIDAsString());
    list->Items(0)->SetOrt(u"Aalen"_s);
    list->Items(1)->SetOrt(u"Bopfingen"_s);
    EXPECT_EQ(MessageOf([&] { list->Save(); }), ERecordChanged::ChangedMessage());
    EXPECT_EQ(Value(u"select list(ORT) from FAHRSCHUELER"_s).split(u',').size(), 2);
    EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER where ORT = 'Aalen'"_s), u"0"_s);
    EXPECT_EQ(list->Items(0)->ObjectState(), posUpdate);
}

TEST_P(Workstations, ADetailOfATrainingDeletedElsewhereIsRefused)
{
    const QString training = NewTraining();
    Other(u"delete from AUSBILDUNG where OID = :OID"_s, training);

    TPraxisfahrstunde lesson;
    lesson.SetAusbildungOID(training);
    lesson.SetDauer(45);
    TKostenposten cost;
    cost.SetAusbildungOID(training);
    const struct
    {
        const char *name;
        TPerObjAbs *detail;
        const char *table;
    } cases[] = {
        { "lesson", &lesson, "PRAXISFAHRSTUNDE" },
        { "cost item", &cost, "KOSTENPOSTEN" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = MessageOf([&] { c.detail->Save(); });
        EXPECT_TRUE(
            message.startsWith(u"Die Ausbildung wurde inzwischen an einem anderen Arbeitsplatz gelöscht."_s))
            << message.toStdString();
        EXPECT_EQ(c.detail->ObjectState(), posCreate);
        EXPECT_EQ(Value(u"select count(*) from %1"_s.arg(QLatin1String(c.table))), u"0"_s);
    }
}

TEST_P(Workstations, ATrainingIsDeletedWithEveryDetailOrNotAtAll)
{
    TAusbildung mine;
    mine.SetBemerkung(u"Klasse A"_s);
    mine.Save();
    mine.Praxisfahrstunden().Read();
    mine.Kostenposten().Read();

    // a lesson comes after these lists were read, and the other workstation changes the
    // training: the delete is refused and deletes nothing
    TPraxisfahrstunde lesson;
    lesson.SetAusbildungOID(mine.OIDAsString());
    lesson.Save();
    Other(u"update AUSBILDUNG set BEMERKUNG = 'Klasse A2' where OID = :OID"_s, mine.OIDAsString());
    EXPECT_EQ(MessageOf([&] { mine.DeleteWithDetails(); }), ERecordChanged::ChangedMessage());
    EXPECT_EQ(mine.ObjectState(), posClean);
    EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG"_s), u"1"_s);
    EXPECT_EQ(
        Value(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :OID"_s, mine.OIDAsString()),
        u"1"_s);

    // read again, it goes with its details, also with rows that name the training without
    // being one of its lists
    TAusbildung again;
    again.SetOIDAsString(mine.OIDAsString());
    again.Read();
    again.Praxisfahrstunden().Read();
    again.Kostenposten().Read();
    Other(u"insert into LANDRATSAMTSANTRAG (OID, AUSBILDUNG_OID) values ('L000000000000001', :OID)"_s,
        mine.OIDAsString());
    Other(u"insert into LEITFADENPUNKT (OID, AUSBILDUNG_OID) values ('P000000000000001', :OID)"_s,
        mine.OIDAsString());
    EXPECT_TRUE(again.HoldsData()); // the decision
    // a cost item stored past the program after the decision refuses the delete whole
    Other(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID) values ('K000000000000001', :OID)"_s,
        mine.OIDAsString());
    EXPECT_EQ(
        MessageOf([&] { again.DeleteWithDetails(); }), AusbildungDetailsStoredMessage({ u"Kostenposten"_s }));
    for (const char *table : { "AUSBILDUNG", "KOSTENPOSTEN", "LANDRATSAMTSANTRAG", "LEITFADENPUNKT" })
        EXPECT_EQ(Value(u"select count(*) from %1"_s.arg(QLatin1String(table))), u"1"_s) << table;
    // shown and decided on, it goes as well
    again.Kostenposten().Refresh();
    EXPECT_TRUE(again.HoldsData());
    again.DeleteWithDetails();
    for (const char *table :
        { "AUSBILDUNG", "PRAXISFAHRSTUNDE", "KOSTENPOSTEN", "LANDRATSAMTSANTRAG", "LEITFADENPUNKT" })
        EXPECT_EQ(Value(u"select count(*) from %1"_s.arg(QLatin1String(table))), u"0"_s) << table;
}

// The first lesson locks the training's row, the others find it locked by their transaction.
TEST_P(Workstations, AddingLessonsToTheirOwnTrainingKeepsTheTrainingSavable)
{
    TAusbildung training;
    training.SetBemerkung(u"Klasse B"_s);
    training.Save();
    for (int i = 0; i < 3; ++i) {
        auto *lesson = new TPraxisfahrstunde;
        lesson->SetAusbildungOID(training.OIDAsString());
        training.Praxisfahrstunden().Add(lesson);
    }
    training.Praxisfahrstunden().Save();
    EXPECT_EQ(Value(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"3"_s);
    training.SetBemerkung(u"nach der Fahrstunde"_s);
    training.Save();
    EXPECT_EQ(Value(u"select BEMERKUNG from AUSBILDUNG where OID = :OID"_s, training.OIDAsString()),
        u"nach der Fahrstunde"_s);
}

// The other workstation writes the row in a transaction it holds open while this one saves or
// deletes it: the save waits, and whatever the engine says when the other ends (its update
// conflict, "cannot update erased record") reaches the user as the German message of the case.
TEST_P(Workstations, ARowWrittenElsewhereWhileTheSaveWaitsEndsInTheMessageOfTheCase)
{
    const struct
    {
        const char *name;
        const char *other; // what the other does in its open transaction
        bool otherCommits;
        bool deleting; // this workstation deletes the learner instead of changing it
        QString message; // empty: this save is stored
    } cases[] = {
        { "changed and committed, then saved here",
            "update FAHRSCHUELER set TELEFON1 = 'besetzt' where OID = :OID", true, false,
            ERecordChanged::ChangedMessage() },
        { "deleted and committed, then saved here", "delete from FAHRSCHUELER where OID = :OID", true, false,
            ERecordChanged::ChangedMessage() },
        { "deleted and committed, then deleted here", "delete from FAHRSCHUELER where OID = :OID", true, true,
            ERecordChanged::ChangedMessage() },
        { "changed and committed, then deleted here",
            "update FAHRSCHUELER set TELEFON1 = 'besetzt' where OID = :OID", true, true,
            ERecordChanged::ChangedMessage() },
        { "changed and rolled back", "update FAHRSCHUELER set TELEFON1 = 'besetzt' where OID = :OID", false,
            false, {} },
        { "deleted and rolled back", "delete from FAHRSCHUELER where OID = :OID", false, true, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from FAHRSCHUELER"_s);
        const QString oid = NewLearner(u"Keller"_s);
        auto mine = OpenLearners();
        TFahrschueler *f = mine->Items(0);
        if (c.deleting)
            f->SetDeleted(true);
        else
            f->SetOrt(u"Kaufbeuren"_s);
        TFbTransaction open(OtherConnection());
        {
            TFbQuery q(OtherConnection(), open);
            q.SetSQLText(QString::fromUtf8(c.other));
            q.ParamAsString(u"OID"_s, oid);
            q.ExecSQL();
        }
        std::thread finish = TestThread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (c.otherCommits)
                open.Commit();
            else
                open.Rollback();
        });
        const QString message = MessageOf([&] { f->Save(); });
        finish.join();
        EXPECT_EQ(message, c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f->ObjectState(), c.deleting ? posDelete : posUpdate);
            EXPECT_EQ(f->Ort(), c.deleting ? u"0"_s : u"Kaufbeuren"_s);
        } else if (c.deleting) {
            EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER"_s), u"0"_s);
        } else {
            EXPECT_EQ(Value(u"select ORT from FAHRSCHUELER where OID = :OID"_s, oid), u"Kaufbeuren"_s);
        }
    }
}

// The other workstation holds the row longer than the bound: the save gives up in time with the
// lock message, the input stays, and the waiting was announced and ended; once the other has
// ended, the same save goes through.
TEST_P(Workstations, ASaveWaitingForARowHeldElsewhereGivesUpWithinTheBound)
{
    const QString oid = NewLearner(u"Keller"_s);
    auto mine = OpenLearners();
    TFahrschueler *f = mine->Items(0);
    f->SetOrt(u"Kempten"_s);
    TFbLockWait::SetLimitSeconds(1);
    std::vector<bool> announced;
    const TFbLockWait::Observer before
        = TFbLockWait::SetObserver([&](bool waiting) { announced.push_back(waiting); });
    const auto restore = qScopeGuard([&] {
        TFbLockWait::SetObserver(before);
        TFbLockWait::SetLimitSeconds(TFbLockWait::DefaultLimitSeconds);
    });
    TFbTransaction open(OtherConnection());
    {
        TFbQuery q(OtherConnection(), open);
        q.SetSQLText(u"update FAHRSCHUELER set TELEFON1 = 'besetzt' where OID = :OID"_s);
        q.ParamAsString(u"OID"_s, oid);
        q.ExecSQL();
    }
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(MessageOf([&] { f->Save(); }), LockMessage);
    EXPECT_LT(clock.elapsed(), GivesUpWithinABoundOfOneSecondMs);
    EXPECT_EQ(announced, (std::vector<bool> { true, false }));
    EXPECT_EQ(f->ObjectState(), posUpdate);
    EXPECT_EQ(f->Ort(), u"Kempten"_s);

    open.Rollback();
    f->Save();
    EXPECT_EQ(Value(u"select ORT from FAHRSCHUELER where OID = :OID"_s, oid), u"Kempten"_s);
}

TEST_P(Workstations, EveryIncrementOfTwoWorkstationsIsStoredOrRefusedNoneLost)
{
    const QString oid = NewLearner(u"Zähler"_s);
    constexpr int Rounds = 150;
    std::atomic<int> stored { 0 };
    std::atomic<int> refused { 0 };
    std::atomic<int> unexpected { 0 };
    auto workstation = [&] {
        for (int i = 0; i < Rounds; ++i) {
            try {
                TFahrschuelerList list;
                list.Read();
                TFahrschueler *f = list.Items(0);
                f->Read();
                f->SetOrt(QString::number(f->Ort().toInt() + 1));
                f->Save();
                ++stored;
            } catch (const Exception &e) {
                if (e.Message() == ERecordChanged::ChangedMessage() || e.Message() == LockMessage)
                    ++refused;
                else
                    ++unexpected;
            }
        }
    };
    std::thread a = TestThread(workstation);
    std::thread b = TestThread(workstation);
    a.join();
    b.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(stored + refused, 2 * Rounds);
    EXPECT_GT(stored.load(), 0);
    EXPECT_EQ(Value(u"select ORT from FAHRSCHUELER where OID = :OID"_s, oid).toInt(), stored.load());
}

// Two workstations save an invoice with the same proposed number at once: one is stored with
// its items, the other is refused with the next free number and writes nothing.
TEST_P(Workstations, OfTwoInvoicesWithOneNumberOneIsRefusedAndWritesNothing)
{
    const QString pattern = GetOptions().DefaultRechnungsPattern();
    const QString nummer = FormatRechnungsnummer(pattern, GetOptions().LFDRechnungsnummer() + 1);
    const QString refusal = u"Die Rechnungsnummer \"%1\" ist schon an eine andere Rechnung vergeben.\r\n"
                            u"Die nächste freie Rechnungsnummer ist \"%2\"."_s.arg(nummer,
                                FormatRechnungsnummer(pattern, GetOptions().LFDRechnungsnummer() + 2));
    for (const bool atOnce : { true, false }) {
        SCOPED_TRACE(atOnce ? "at the same moment" : "one after the other");
        Other(u"delete from KOSTENPOSTEN"_s);
        Other(u"delete from RECHNUNG"_s);
        TAusbildung trainings[2];
        for (TAusbildung &a : trainings) {
            a.SetBemerkung(u"Klasse B"_s);
            a.Save();
            auto *k = new TKostenposten;
            k->SetAusbildungOID(a.OIDAsString());
            k->SetKategorie(u"K"_s);
            k->SetBetrag(Currency(10));
            k->Save();
            a.Kostenposten().Add(k);
            a.Rechnungen().SetObjectState(posClean);
        }
        QString messages[2];
        std::unique_ptr<TRechnung> rechnungen[2];
        for (auto &r : rechnungen) {
            r = std::make_unique<TRechnung>();
            r->SetRechnungsnummer(nummer);
        }
        auto save = [&](int i) {
            messages[i] = MessageOf([&] { trainings[i].SaveNewRechnung(std::move(rechnungen[i]), true); });
        };
        if (atOnce) {
            std::thread a = TestThread(save, 0);
            std::thread b = TestThread(save, 1);
            a.join();
            b.join();
        } else {
            save(0);
            save(1);
        }
        const int refused = messages[0].isEmpty() ? 1 : 0;
        EXPECT_EQ(messages[1 - refused], QString()) << messages[1 - refused].toStdString();
        EXPECT_EQ(messages[refused], refusal) << messages[refused].toStdString();
        EXPECT_EQ(trainings[refused].Rechnungen().Count(), 0);
        EXPECT_TRUE(IsNullOID(trainings[refused].Kostenposten().Items(0)->RechnungOID()));
        EXPECT_EQ(Value(u"select count(*) from RECHNUNG"_s), u"1"_s);
        EXPECT_EQ(
            Value(
                u"select count(*) from KOSTENPOSTEN where coalesce(char_length(trim(RECHNUNG_OID)), 0) > 0"_s),
            u"1"_s);
        EXPECT_EQ(
            Value(
                u"select count(*) from KOSTENPOSTEN where AUSBILDUNG_OID = :OID and coalesce(char_length(trim(RECHNUNG_OID)), 0) = 0"_s,
                trainings[refused].OIDAsString()),
            u"1"_s);
    }
}

// The other workstation's save has written an invoice with the number and is still open: this
// save waits for it. Once the other has committed, the number is refused with the next free one;
// once it has rolled back, the number is free and this invoice is stored with it.
TEST_P(Workstations, AnInvoiceNumberAnotherOpenSaveHasJustWrittenIsWaitedFor)
{
    const QString pattern = GetOptions().DefaultRechnungsPattern();
    const QString nummer = FormatRechnungsnummer(pattern, GetOptions().LFDRechnungsnummer() + 1);
    const QString refusal = u"Die Rechnungsnummer \"%1\" ist schon an eine andere Rechnung vergeben.\r\n"
                            u"Die nächste freie Rechnungsnummer ist \"%2\"."_s.arg(nummer,
                                FormatRechnungsnummer(pattern, GetOptions().LFDRechnungsnummer() + 2));
    std::atomic<bool> waiting { false };
    const TFbLockWait::Observer before = TFbLockWait::SetObserver([&](bool w) {
        if (w)
            waiting = true;
    });
    const auto restore = qScopeGuard([&] { TFbLockWait::SetObserver(before); });
    const struct
    {
        const char *name;
        bool otherCommits;
        QString message;
    } cases[] = {
        { "the other commits", true, refusal },
        { "the other rolls back", false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from RECHNUNG"_s);
        waiting = false;
        TAusbildung training;
        training.SetBemerkung(u"Klasse B"_s);
        training.Save();
        training.Rechnungen().SetObjectState(posClean);
        TFbTransaction open(OtherConnection());
        {
            TFbQuery q(OtherConnection(), open);
            q.SetSQLText(
                u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER) values ('ANDERERPLATZ0001', :OID, :NUMMER)"_s);
            q.ParamAsString(u"OID"_s, NewTraining());
            q.ParamAsString(u"NUMMER"_s, nummer);
            q.ExecSQL();
        }
        // the other ends only once this save waits for it (or has given up without waiting)
        std::atomic<bool> saved { false };
        std::thread finish = TestThread([&] {
            while (!waiting && !saved)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (c.otherCommits)
                open.Commit();
            else
                open.Rollback();
        });
        auto rechnung = std::make_unique<TRechnung>();
        rechnung->SetRechnungsnummer(nummer);
        const QString message = MessageOf([&] { training.SaveNewRechnung(std::move(rechnung), true); });
        saved = true;
        finish.join();
        EXPECT_TRUE(waiting);
        EXPECT_EQ(message, c.message) << message.toStdString();
        EXPECT_EQ(
            Value(u"select count(*) from RECHNUNG where AUSBILDUNG_OID = :OID"_s, training.OIDAsString()),
            c.otherCommits ? u"0"_s : u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from RECHNUNG"_s), u"1"_s);
    }
}

TEST_P(Workstations, TextFieldsAreWrittenOnlyWhenTheirValueChanged)
{
    const QString oid = NewLearner(u"Müller"_s);
    Other(u"update FAHRSCHUELER set BEMERKUNG = 'Brille' where OID = :OID"_s, oid);
    const QString stored = u"select TELEFON1 || '/' || BEMERKUNG from FAHRSCHUELER where OID = :OID"_s;
    auto learners = OpenLearners();
    TFahrschueler *mine = learners->Items(0);
    ASSERT_EQ(mine->Bemerkung(), u"Brille"_s);

    struct Step
    {
        const char *Name;
        QString Telefon, Bemerkung;
        qint64 Written;
    };
    const Step steps[] = {
        { "other fields only", u"0711 1"_s, u"Brille"_s, 0 },
        { "remark changed", u"0711 1"_s, u"Brille, Hörgerät"_s, 1 },
        { "changed back after a save", u"0711 1"_s, u"Brille"_s, 1 },
        { "again other fields only", u"0711 2"_s, u"Brille"_s, 0 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        const qint64 before = TFbDatabase::BlobsWritten();
        mine->SetTelefon1(step.Telefon);
        mine->SetBemerkung(step.Bemerkung);
        mine->Save();
        EXPECT_EQ(TFbDatabase::BlobsWritten() - before, step.Written);
        EXPECT_EQ(Value(stored, oid), step.Telefon + u'/' + step.Bemerkung);
    }
}

TEST_P(Workstations, ATextFieldOfAFailedSaveIsWrittenByTheNextSave)
{
    NewLearner(u"Arnold"_s);
    NewLearner(u"Berger"_s);
    auto list = OpenLearners();
    ASSERT_EQ(list->Count(), 2);
    TFahrschueler *mine = list->Items(0);
    const QString oid = mine->OIDAsString();
    Other(u"update FAHRSCHUELER set ORT = 'anderswo' where OID = :OID"_s, list->Items(1)->OIDAsString());
    mine->SetBemerkung(u"Nachtblind"_s);
    list->Items(1)->SetOrt(u"Bopfingen"_s);
    EXPECT_EQ(MessageOf([&] { list->Save(); }), ERecordChanged::ChangedMessage());
    EXPECT_TRUE(Value(u"select BEMERKUNG from FAHRSCHUELER where OID = :OID"_s, oid).isEmpty());

    // the row kept its old text although this save wrote the new one before it failed
    mine->Save();
    EXPECT_EQ(Value(u"select BEMERKUNG from FAHRSCHUELER where OID = :OID"_s, oid), u"Nachtblind"_s);
}

// A planned lesson points at its training like the training's own details: one saved for a
// training that the other workstation deleted is refused, new or moved to it, and no row of the
// plan names a missing training; a training deleted with its details takes its planned lessons.
TEST_P(Workstations, APlannedLessonForATrainingDeletedElsewhereIsRefusedAndLeavesNoRow)
{
    const QString deleted = NewTraining();
    const QString kept = NewTraining();
    const QString gone = u"Die Ausbildung wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                         u"Der Eintrag kann nicht mehr gespeichert werden."_s;
    auto planned = [](const QString &training) {
        auto item = std::make_unique<TPlanungFahrstundeItem>();
        item->SetAusbildungOID(training);
        item->SetDatum(EncodeDate(2024, 3, 18));
        item->SetStart(EncodeTime(9, 0, 0, 0));
        item->SetDauer(45);
        item->SetObjectState(posCreate);
        return item;
    };
    auto moved = planned(kept);
    moved->Save();
    Other(u"delete from AUSBILDUNG where OID = :OID"_s, deleted);

    const struct
    {
        const char *name;
        TPlanungFahrstundeItem *item;
        std::function<void(TPlanungFahrstundeItem &)> act;
        TPerObjectState state;
    } cases[] = {
        { "new", planned(deleted).release(), [](TPlanungFahrstundeItem &) {}, posCreate },
        { "moved", moved.get(), [&](TPlanungFahrstundeItem &i) { i.SetAusbildungOID(deleted); }, posUpdate },
    };
    std::unique_ptr<TPlanungFahrstundeItem> fresh(cases[0].item);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*c.item);
        EXPECT_EQ(MessageOf([&] { c.item->Save(); }), gone);
        EXPECT_EQ(c.item->ObjectState(), c.state);
    }
    const QString orphans = u"select count(*) from PLANUNG p where not exists "
                            u"(select 1 from AUSBILDUNG a where a.OID = p.QUELLLINK_OID)"_s;
    EXPECT_EQ(Value(orphans), u"0"_s);
    EXPECT_EQ(Value(u"select QUELLLINK_OID from PLANUNG where OID = :OID"_s, moved->OIDAsString()), kept);

    TAusbildung training;
    training.SetOIDAsString(kept);
    training.Read();
    training.DeleteWithDetails();
    EXPECT_EQ(Value(u"select count(*) from PLANUNG"_s), u"0"_s);
}

// In one transaction (as an import writes) the lessons of a training new in it need no lock on
// its row; one deleted again in the same transaction is gone for them as for any other, and the
// refused save leaves nothing of the transaction behind.
TEST_P(Workstations, LessonsOfATrainingNewInTheSameTransactionFollowItsRow)
{
    const QString gone = u"Die Ausbildung wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                         u"Der Eintrag kann nicht mehr gespeichert werden."_s;
    auto lessonOf = [](const TAusbildung &training) {
        auto lesson = std::make_unique<TPraxisfahrstunde>();
        lesson->SetAusbildungOID(training.OIDAsString());
        lesson->SetDatum(EncodeDate(2024, 2, 29));
        return lesson;
    };
    TAusbildung kept;
    TAusbildung dropped;
    kept.SetBemerkung(u"Klasse B"_s);
    dropped.SetBemerkung(u"Klasse A"_s);
    {
        TVisitorBatch batch;
        kept.Save();
        const auto first = lessonOf(kept);
        first->Save();
        batch.Commit();
        EXPECT_EQ(first->RecordVersion(), kept.RecordVersion());
    }
    EXPECT_EQ(
        Value(u"select count(*) from PRAXISFAHRSTUNDE where AUSBILDUNG_OID = :OID"_s, kept.OIDAsString()),
        u"1"_s);
    {
        TVisitorBatch batch;
        dropped.Save();
        dropped.SetObjectState(posDelete);
        dropped.Save();
        EXPECT_EQ(MessageOf([&] { lessonOf(dropped)->Save(); }), gone);
    }
    EXPECT_EQ(Value(u"select count(*) from PRAXISFAHRSTUNDE"_s), u"1"_s);
    EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG"_s), u"1"_s);
}

// The lock that another workstation's planned lesson takes on the training gives its row a new
// record version but changes nothing: the copy read before stays savable and deletable. A real
// change elsewhere is still refused.
TEST_P(Workstations, ALockOnATrainingElsewhereLeavesItsCopySavableAndDeletable)
{
    const struct
    {
        const char *name;
        std::function<void(const QString &)> elsewhere;
        bool refused;
    } cases[] = {
        { "a lesson planned", [this](const QString &oid) { OtherPlansLesson(oid); }, false },
        { "its remark changed",
            [this](const QString &oid) {
                Other(u"update AUSBILDUNG set BEMERKUNG = 'B17' where OID = :OID"_s, oid);
            },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString oid = NewTraining();
        TAusbildungList list;
        list.Read();
        auto *mine = qobject_cast<TAusbildung *>(list.Find(oid));
        ASSERT_NE(mine, nullptr);
        c.elsewhere(oid);

        const QString refused = c.refused ? ERecordChanged::ChangedMessage() : QString();
        mine->SetAnmeldedatum(EncodeDate(2024, 2, 29));
        EXPECT_EQ(MessageOf([&] { mine->Save(); }), refused);
        EXPECT_EQ(MessageOf([&] { mine->DeleteWithDetails(); }), refused);
        EXPECT_EQ(
            Value(u"select count(*) from AUSBILDUNG where OID = :OID"_s, oid), c.refused ? u"1"_s : u"0"_s);
        EXPECT_EQ(Value(u"select count(*) from PLANUNG where QUELLLINK_OID = :OID"_s, oid), u"0"_s);
    }
}

// A list reads the change counter before its rows. Rows another workstation writes in a
// transaction still open then are not read; the counter moves when they are committed, so
// that the list reads them at its next use.
TEST_P(Workstations, RowsCommittedAfterAListWasReadMakeItStale)
{
    NewLearner(u"Alpha"_s);
    for (const bool commits : { true, false }) {
        SCOPED_TRACE(commits ? "committed" : "rolled back");
        TFbTransaction open(OtherConnection());
        {
            TFbQuery q(OtherConnection(), open);
            q.SetSQLText(
                u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME) values (:OID, 'Bernd', 'Beta')"_s);
            q.ParamAsString(u"OID"_s, commits ? u"F000000000000B01"_s : u"F000000000000B02"_s);
            q.ExecSQL();
        }
        TFahrschuelerList list;
        list.Read();
        const int before = list.Count();
        EXPECT_FALSE(list.TableChangedSinceRead());
        if (commits)
            open.Commit();
        else
            open.Rollback();
        EXPECT_EQ(list.TableChangedSinceRead(), commits);
        TFahrschuelerList again;
        again.Read();
        EXPECT_EQ(again.Count(), before + (commits ? 1 : 0));
    }
}

// The other workstation sees the learners' counter raised once by a save as soon as the save
// returns: in its commit, together with the row.
TEST_P(Workstations, ASaveRaisesItsCounterInItsCommit)
{
    for (const char *save : { "first", "second" }) {
        SCOPED_TRACE(save);
        THelperTableVersions before({ u"FAHRSCHUELER"_s });
        ASSERT_TRUE(before.Execute());
        NewLearner(u"Gamma"_s);
        THelperTableVersions after({ u"FAHRSCHUELER"_s });
        ASSERT_TRUE(after.Execute());
        EXPECT_EQ(after.Counts().at(0) - before.Counts().at(0), 1);
    }
}

const QString FahrschuelerGone = u"Der Fahrschüler wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                                 u"Die Ausbildung kann nicht mehr gespeichert werden."_s;
const QString Orphans[] = {
    u"select count(*) from AUSBILDUNG a where coalesce(a.FAHRSCHUELER_OID, '') <> '' and not exists "
    u"(select 1 from FAHRSCHUELER f where f.OID = a.FAHRSCHUELER_OID)"_s,
    u"select count(*) from PRAXISFAHRSTUNDE p where not exists "
    u"(select 1 from AUSBILDUNG a where a.OID = p.AUSBILDUNG_OID)"_s,
};

// The other workstation deletes the learner, committed or still deleting, while this one saves a
// new training for it: refused, nothing stored. And the other way round: a learner's delete that
// meets a new training saved for it meanwhile is refused and leaves both.
TEST_P(Workstations, ATrainingForALearnerDeletedElsewhereIsRefusedAndNotStored)
{
    for (const bool committed : { true, false }) {
        SCOPED_TRACE(committed ? "deleted and committed" : "still deleting");
        const QString oid = NewLearner(u"Weber"_s);
        TFbTransaction deleting(OtherConnection());
        {
            TFbQuery q(OtherConnection(), deleting);
            q.SetSQLText(u"delete from FAHRSCHUELER where OID = :OID"_s);
            q.ParamAsString(u"OID"_s, oid);
            q.ExecSQL();
        }
        if (committed)
            deleting.Commit();
        std::thread finish = TestThread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            deleting.Commit();
        });
        TAusbildung training;
        training.SetFahrschuelerOID(oid);
        EXPECT_EQ(MessageOf([&] { training.Save(); }), FahrschuelerGone);
        finish.join();
        EXPECT_EQ(training.ObjectState(), posCreate);
        EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG where FAHRSCHUELER_OID = :OID"_s, oid), u"0"_s);
    }

    const QString oid = NewLearner(u"Wagner"_s);
    auto learners = OpenLearners();
    std::atomic<bool> written { false };
    std::thread other = TestThread([&] {
        const auto announce = qScopeGuard([&] { written = true; });
        TVisitorBatch transaction; // held open while the learner's delete waits
        TAusbildung training;
        training.SetFahrschuelerOID(oid);
        training.Save();
        written = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        transaction.Commit();
    });
    while (!written)
        std::this_thread::yield();
    TFahrschueler *learner = learners->Items(0);
    EXPECT_EQ(MessageOf([&] { DeleteFahrschuelerTogether({}, learner, nullptr, {}); }),
        AusbildungGespeichertMessage());
    other.join();
    EXPECT_EQ(learner->ObjectState(), posClean);
    EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG where FAHRSCHUELER_OID = :OID"_s, oid), u"1"_s);
    for (const QString &orphans : Orphans)
        EXPECT_EQ(Value(orphans), u"0"_s) << orphans.toStdString();
}

// A few workstations for a few seconds: they add learners, trainings and lessons, and delete
// learners with their trainings, each on whatever the others left. Every save is stored or
// refused with the message of its case, and no row outlives its parent.
TEST_P(Workstations, WorkstationsAddingAndDeletingAtOnceLeaveNoRowWithoutItsParent)
{
    constexpr int Threads = 3;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const QString ausbildungGone = u"Die Ausbildung wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                                   u"Der Eintrag kann nicht mehr gespeichert werden."_s;
    // a delete that finds lessons or a training it did not read deletes nothing
    const QStringList known { FahrschuelerGone, ausbildungGone, LockMessage, ERecordChanged::ChangedMessage(),
        ERecordChanged::DeletedMessage(), AusbildungGespeichertMessage(),
        AusbildungDetailsStoredMessage({ u"Fahrstunden"_s }) };
    std::mutex mutex;
    QStringList learners { NewLearner(u"Anfang"_s) };
    QStringList trainings;
    QStringList unexpected;
    std::atomic<int> stored { 0 };
    std::atomic<int> deleted { 0 };
    auto pick = [&](const QStringList &from, int n) {
        const std::lock_guard lock(mutex);
        return from.isEmpty() ? QString() : from.at(n % from.size());
    };
    auto workstation = [&](int t) {
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            try {
                switch ((i + t) % 4) {
                case 0: {
                    const QString oid = NewLearner(u"Lauf"_s);
                    const std::lock_guard lock(mutex);
                    learners << oid;
                    break;
                }
                case 1: {
                    TAusbildung training;
                    training.SetFahrschuelerOID(pick(learners, i * 7 + t));
                    training.Save();
                    const std::lock_guard lock(mutex);
                    trainings << training.OIDAsString();
                    break;
                }
                case 2: {
                    const QString training = pick(trainings, i * 5 + t);
                    if (training.isEmpty())
                        continue;
                    TPraxisfahrstunde lesson;
                    lesson.SetAusbildungOID(training);
                    lesson.SetDauer(45);
                    lesson.Save();
                    break;
                }
                default: {
                    const QString oid = pick(learners, i * 3 + t);
                    TFahrschuelerList list;
                    list.Read();
                    auto *learner = qobject_cast<TFahrschueler *>(list.Find(oid));
                    if (!learner)
                        continue;
                    TAusbildungList all;
                    all.Read();
                    QList<TPerObjAbs *> own;
                    for (int k = 0; k < all.Count(); ++k)
                        if (all.Items(k)->FahrschuelerOID().trimmed() == oid.trimmed())
                            own << all.Items(k);
                    DeleteFahrschuelerTogether(own, learner, nullptr, {});
                    ++deleted;
                    break;
                }
                }
                ++stored;
            } catch (const Exception &e) {
                if (!known.contains(e.Message())) {
                    const std::lock_guard lock(mutex);
                    unexpected << e.Message();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.push_back(TestThread(workstation, t));
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(unexpected, QStringList());
    EXPECT_GT(stored.load(), 0);
    EXPECT_GT(deleted.load(), 0);
    for (const QString &orphans : Orphans)
        EXPECT_EQ(Value(orphans), u"0"_s) << orphans.toStdString();
}

// Two workstations register the learner for the theory exam of B, each on its own copy of the
// training and its exams, read before either stored: the first is stored with its fee, the second
// is refused with the exam dialog's message and stores neither exam nor fee, whichever saves first,
// also while the transaction of the first is still open.
TEST_P(Workstations, OfTwoRegistrationsForOneExamTheSecondIsRefusedWithoutAFee)
{
    constexpr int KlasseB = 5;
    TdmDataBase dm; // the fee is priced from the cached price list
    auto *liste = new TPreisliste;
    TPruefungPreis &preis = *liste->PreisDaten().PruefungPreise().FindByKlasse(KlasseB);
    preis.SetTheoriepruefung(Currency(85));
    preis.SetTheoriepruefungMwStSatz(19);
    liste->SetDirty(true);
    liste->Save();
    dm.Cached<TPreislisteList>()->Add(liste);
    dm.Cached<TPreislisteList>()->SetObjectState(posClean);
    TAusbildung stored;
    stored.SetPreislisteOID(liste->OIDAsString());
    stored.SetKlassenBeantragt(1 << KlasseB);
    stored.Save();
    const struct
    {
        const char *name;
        int first; // the workstation that saves first
        bool stillOpen; // its transaction is still open while the other saves
    } cases[] = {
        { "one after the other", 0, false },
        { "the first still open", 0, true },
        { "the other first and still open", 1, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from KOSTENPOSTEN"_s);
        Other(u"delete from PRUEFUNGSTERMIN"_s);
        TAusbildung copies[2];
        std::unique_ptr<TPruefungstermin> exams[2];
        for (int i = 0; i < 2; ++i) {
            copies[i].SetOIDAsString(stored.OIDAsString());
            copies[i].Read();
            EnsureRead(&copies[i].Pruefungstermine());
            EnsureRead(&copies[i].Kostenposten());
            exams[i] = std::make_unique<TPruefungstermin>();
            exams[i]->SetAusbildungOID(stored.OIDAsString());
            exams[i]->SetDatum(EncodeDate(2026, 12, 16));
            exams[i]->SetKlasse(KlasseB);
            exams[i]->SetPruefart(u"T"_s);
            exams[i]->SetObjectState(posCreate);
        }
        const int second = 1 - c.first;
        QString messages[2];
        std::thread first = SaveMeanwhile(
            c.stillOpen, [&] { copies[c.first].SaveNewPruefungWithPosten(exams[c.first].get()); },
            messages[c.first]);
        messages[second] = MessageOf([&] { copies[second].SaveNewPruefungWithPosten(exams[second].get()); });
        first.join();
        EXPECT_EQ(messages[c.first], QString()) << messages[c.first].toStdString();
        EXPECT_EQ(messages[second], QString::fromUtf16(PruefungSchonAngemeldetMessage))
            << messages[second].toStdString();
        EXPECT_EQ(copies[second].Kostenposten().Count(), 0);
        EXPECT_EQ(exams[second]->ObjectState(), posCreate);
        EXPECT_EQ(Value(u"select count(*) from PRUEFUNGSTERMIN"_s), u"1"_s);
        EXPECT_EQ(
            Value(u"select OID from PRUEFUNGSTERMIN"_s).trimmed(), exams[c.first]->OIDAsString().trimmed());
        EXPECT_EQ(Value(u"select count(*) || '/' || sum(BETRAG) from KOSTENPOSTEN"_s), u"1/85.0000"_s);
    }
}

INSTANTIATE_TWO_WORKSTATIONS(Workstations);

} // namespace
