// The rules the database holds whatever a workstation still shows (Source/Database/RULES.md),
// tried through the program's own save paths while the other workstation's save is committed
// before, still open during or started after: a booked invoice's items stay as booked, an invoice
// is booked exactly while a booking names it, a learner is never passive with an active
// training, saves that name a learner and a training never wait on each other, and a delete
// compares the rows it was decided on. On the embedded engine and on the Firebird server of
// scripts/ci-firebird-server.sh (Workstations.h).
#include "Workstations.h"

#include "Core/u_Utilities.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_FahrschuelerLoeschen.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_MasterRowUses.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

#include <barrier>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Schueler = u"SSSSSSSSSSSS0001"_s;
const QString Ausbildung1 = u"BBBBBBBBBBBB0001"_s;
const QString Ausbildung2 = u"BBBBBBBBBBBB0002"_s;
const QString Rechnung = u"RRRRRRRRRRRR0001"_s;
const QString Grundbetrag = u"KKKKKKKKKKKK0001"_s; // on the invoice
const QString Zusatzkosten = u"KKKKKKKKKKKK0002"_s; // on the invoice
const QString Offen = u"KKKKKKKKKKKK0003"_s; // on no invoice
const QString Gebucht = u"Sie können keinen Posten aus einer gebuchten Rechnung bearbeiten!"_s;
const QString HatAktiveAusbildung
    = u"Der Fahrschüler hat eine aktive Ausbildung: Er kann nicht passiv gesetzt "
      u"werden. Es wurde nichts gespeichert."_s;
const QString SchuelerPassiv = u"Der Fahrschüler der Ausbildung ist passiv: Die Ausbildung kann nicht aktiv "
                               u"gespeichert werden. Es wurde nichts gespeichert."_s;
const QString BuchungBleibt
    = u"Die Buchung einer Rechnung gehört zur Ausbildung der Rechnung: Sie kann keiner "
      u"anderen Ausbildung zugeordnet werden. Es wurde nichts gespeichert."_s;
const TDateTime Buchungstag = EncodeDate(2026, 12, 14);

class Rules : public TwoWorkstationsFixture
{
protected:
    void SetUp() override
    {
        TwoWorkstationsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Other(u"insert into FAHRSCHUELER (OID, NACHNAME) values (:OID, 'Öztürk')"_s, Schueler);
        Other(u"insert into KONTO (OID, KONTOTYP, KONTONAME) values (:OID, 'S', 'Öztürk')"_s, Schueler);
        Other(
            u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, AKTIV) values (:OID, '%1', 'T')"_s.arg(Schueler),
            Ausbildung1);
        Other(
            u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, AKTIV) values (:OID, '%1', 'F')"_s.arg(Schueler),
            Ausbildung2);
        Other(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, RECHNUNGNUMMER, BUCHDATUM) "
              u"values (:OID, '%1', '2612001-01', '1899-12-30')"_s.arg(Ausbildung1),
            Rechnung);
        storeItems();
    }

    /// The base fee (119,00) and an extra cost (25,00) on the invoice, a lesson (40,00) on none.
    void storeItems()
    {
        const QString item
            = u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, RECHNUNG_OID, KATEGORIE, BUCHTEXT, "
              u"BETRAG, STEUERSATZ) values (:OID, '%1', %2, '%3', '%4', %5, 19)"_s;
        Other(
            item.arg(Ausbildung1, u"'%1'"_s.arg(Rechnung), u"A"_s, u"Grundbetrag"_s, u"119"_s), Grundbetrag);
        Other(
            item.arg(Ausbildung1, u"'%1'"_s.arg(Rechnung), u"K"_s, u"Zusatzkosten"_s, u"25"_s), Zusatzkosten);
        Other(item.arg(Ausbildung1, u"null"_s, u"P"_s, u"Fahrstunde"_s, u"40"_s), Offen);
    }

    /// The invoice open again and its items as SetUp stored them.
    void reset()
    {
        Other(u"delete from JOURNAL"_s);
        Other(u"update RECHNUNG set BUCHDATUM = '1899-12-30'"_s);
        Other(u"delete from KOSTENPOSTEN"_s);
        storeItems();
    }

    /// A booking of the invoice as the open invoices' "Verbuchen" saves it.
    static void bookInvoice()
    {
        TBuchung b;
        b.SetGegenkontoOID(Schueler);
        b.SetAusbildungOID(Ausbildung1);
        b.SetRechnungOID(Rechnung);
        b.SetBuchungstext(u"Rech. 2612001-01"_s);
        b.SetBelegdatum(Buchungstag);
        b.SetBruttobetrag(Currency(144));
        b.Save();
    }

    /// The training with its cost items and invoices, as the page "Konto" reads it.
    static void readTraining(TAusbildung &a, const QString &oid = Ausbildung1)
    {
        a.SetOIDAsString(oid);
        a.Read();
        EnsureRead(&a.Kostenposten());
        EnsureRead(&a.Rechnungen());
    }

    /// The learner as the learner dialog holds it: every column read.
    static void readLearner(TFahrschueler &f)
    {
        f.SetOIDAsString(Schueler);
        ExecuteVisitorGroup(u"READ_FAHRSCHUELER_DATA"_s, &f);
        ASSERT_EQ(f.ObjectState(), posClean);
    }

    static TKostenposten *item(TAusbildung &a, const QString &oid)
    {
        for (int i = 0; i < a.Kostenposten().Count(); ++i)
            if (a.Kostenposten().Items(i)->OIDAsString() == oid)
                return a.Kostenposten().Items(i);
        ADD_FAILURE() << "no item " << oid.toStdString();
        return nullptr;
    }

    /// The items on the invoice as stored: their number and sum.
    QString itemsOnInvoice()
    {
        return Value(u"select count(*) || ' / ' || cast(coalesce(sum(BETRAG), 0) as numeric(18,2)) "
                     u"from KOSTENPOSTEN where RECHNUNG_OID = :OID"_s,
            Rechnung);
    }

    /// The day of the invoice's booking date as stored; 0 while it is open.
    QString bookingDay()
    {
        return Value(u"select datediff(day from date '1899-12-30' to cast(BUCHDATUM as date)) from RECHNUNG "
                     u"where OID = :OID"_s,
            Rechnung);
    }
};

// The page "Konto" shows the training's items; meanwhile the invoice is booked (or ignored) at
// the other workstation. Every change of the invoice's items is refused with the German text,
// whatever the page still shows, and the stored items stay as booked.
TEST_P(Rules, ABookedInvoicesItemsAreRefusedFromEveryPath)
{
    const struct
    {
        const char *name;
        std::function<void(TAusbildung &)> change;
    } cases[] = {
        { "base fee edited",
            [](TAusbildung &a) {
                TKostenposten *k = item(a, Grundbetrag);
                k->SetBetrag(Currency(200));
                k->Save();
            } },
        { "extra cost deleted",
            [](TAusbildung &a) {
                TKostenposten *k = item(a, Zusatzkosten);
                k->SetDeleted(true);
                k->Save();
            } },
        { "extra cost added to it",
            [](TAusbildung &a) {
                auto k = std::make_unique<TKostenposten>();
                k->SetObjectState(posCreate);
                k->SetAusbildungOID(a.OIDAsString());
                k->SetRechnungOID(Rechnung);
                k->SetKategorie(u"K"_s);
                k->SetBuchtext(u"Lehrmaterial"_s);
                k->SetBetrag(Currency(31));
                k->Save();
            } },
        { "open item put on it",
            [](TAusbildung &a) {
                TKostenposten *k = item(a, Offen);
                k->SetRechnungOID(Rechnung);
                k->SetDirty(true);
                k->Save();
            } },
        { "item taken off it",
            [](TAusbildung &a) {
                TKostenposten *k = item(a, Grundbetrag);
                k->SetRechnungOID(QString());
                k->SetDirty(true);
                k->Save();
            } },
    };
    for (const bool ignored : { false, true }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ignored ? ", ignored" : ", booked"));
            reset();
            TAusbildung mine;
            readTraining(mine);
            if (ignored)
                Other(
                    u"update RECHNUNG set BUCHDATUM = dateadd(500000 day to timestamp '1899-12-30 00:00:00')"_s);
            else
                bookInvoice();
            EXPECT_EQ(MessageOf([&] { c.change(mine); }), Gebucht);
            EXPECT_EQ(itemsOnInvoice(), u"2 / 144.00"_s);
            EXPECT_EQ(Value(u"select count(*) from KOSTENPOSTEN"_s), u"3"_s);
        }
    }
    // an item written back unchanged is no change
    reset();
    bookInvoice();
    TAusbildung mine;
    readTraining(mine);
    item(mine, Grundbetrag)->SetDirty(true);
    EXPECT_EQ(MessageOf([&] { item(mine, Grundbetrag)->Save(); }), QString());
}

// The base fee is edited while the other workstation books the invoice: a booking committed
// before or still open refuses the edit (the edit waits for it); an edit committed first is
// booked with the invoice.
TEST_P(Rules, AnItemsEditAndTheBookingOfItsInvoiceNeverPassEachOther)
{
    for (const bool stillOpen : { false, true }) {
        SCOPED_TRACE(stillOpen ? "booking still open" : "booked before");
        reset();
        TAusbildung mine;
        readTraining(mine);
        QString otherMessage;
        std::thread other = SaveMeanwhile(
            stillOpen, [] { bookInvoice(); }, otherMessage);
        TKostenposten *k = item(mine, Grundbetrag);
        k->SetBetrag(Currency(200));
        EXPECT_EQ(MessageOf([&] { k->Save(); }), Gebucht);
        other.join();
        EXPECT_EQ(otherMessage, QString());
        EXPECT_EQ(itemsOnInvoice(), u"2 / 144.00"_s);
        EXPECT_EQ(k->ObjectState(), posUpdate) << "the edit stays to be saved";
    }
    SCOPED_TRACE("booked after");
    reset();
    TAusbildung mine;
    readTraining(mine);
    TKostenposten *k = item(mine, Grundbetrag);
    k->SetBetrag(Currency(200));
    k->Save();
    bookInvoice();
    EXPECT_EQ(itemsOnInvoice(), u"2 / 225.00"_s);
    EXPECT_EQ(bookingDay(), QString::number(static_cast<int>(Buchungstag)));
}

// A training's delete takes its booked invoice with its items; the booking stays in the journal.
TEST_P(Rules, ATrainingsDeleteTakesItsBookedInvoiceWithItsItems)
{
    bookInvoice();
    TAusbildung mine;
    readTraining(mine);
    EXPECT_EQ(MessageOf([&] { mine.DeleteWithDetails(); }), QString());
    EXPECT_EQ(Value(u"select count(*) from KOSTENPOSTEN"_s), u"0"_s);
    EXPECT_EQ(Value(u"select count(*) from RECHNUNG"_s), u"0"_s);
    EXPECT_EQ(Value(u"select count(*) from JOURNAL where RECHNUNG_OID is null and AUSBILDUNG_OID is null"_s),
        u"1"_s);
}

// The booking of an invoice books it with its date and keeps its training; its delete, found by
// the booking's key whatever training the journal shows, opens the invoice again. An ignored
// invoice stays ignored.
TEST_P(Rules, AnInvoiceIsBookedExactlyWhileABookingNamesIt)
{
    bookInvoice();
    EXPECT_EQ(bookingDay(), QString::number(static_cast<int>(Buchungstag)));
    const QString buchung = Value(u"select OID from JOURNAL where RECHNUNG_OID = :OID"_s, Rechnung);

    TBuchung b;
    b.SetOIDAsString(buchung.trimmed());
    b.SetObjectState(posUpdate);
    b.SetGegenkontoOID(Schueler);
    b.SetRechnungOID(Rechnung);
    b.SetBelegdatum(Buchungstag);
    b.SetBruttobetrag(Currency(144));
    b.SetAusbildungOID(Ausbildung2);
    EXPECT_EQ(MessageOf([&] { b.Save(); }), BuchungBleibt);
    EXPECT_EQ(Value(u"select AUSBILDUNG_OID from JOURNAL"_s), Ausbildung1);

    b.SetAusbildungOID(Ausbildung1);
    b.SetDeleted(true);
    EXPECT_EQ(MessageOf([&] { b.Save(); }), QString());
    EXPECT_EQ(bookingDay(), u"0"_s) << "open again";

    Other(u"update RECHNUNG set BUCHDATUM = dateadd(500000 day to timestamp '1899-12-30 00:00:00')"_s);
    bookInvoice();
    Other(u"delete from JOURNAL"_s);
    EXPECT_EQ(bookingDay(), u"500000"_s) << "still ignored";
}

// Two bookings name the invoice; the other workstation deletes one of them (or puts a new one on
// the invoice) while this one deletes the other, the other's save committed before or still open.
// Whichever is refused, the invoice is booked exactly while a booking names it.
TEST_P(Rules, BookingsOfOneInvoiceWrittenAtOnceLeaveItBookedExactlyWhileOneNamesIt)
{
    const auto deleteBooking = [](const QString &oid) {
        TBuchung b;
        b.SetOIDAsString(oid.trimmed());
        b.SetObjectState(posUpdate);
        b.SetGegenkontoOID(Schueler);
        b.SetRechnungOID(Rechnung);
        b.SetBelegdatum(Buchungstag);
        b.SetBruttobetrag(Currency(144));
        b.SetAusbildungOID(Ausbildung1);
        b.SetDeleted(true);
        b.Save();
    };
    const struct
    {
        const char *name;
        bool otherBooks; // the other puts a new booking on the invoice instead of deleting one
    } cases[] = { { "both delete", false }, { "one books, one deletes", true } };
    for (const auto &c : cases)
        for (const bool stillOpen : { false, true }) {
            SCOPED_TRACE(
                std::string(c.name) + (stillOpen ? ", the other still open" : ", the other committed"));
            reset();
            bookInvoice();
            if (!c.otherBooks)
                bookInvoice();
            const QString first = Value(u"select min(OID) from JOURNAL"_s);
            const QString last = Value(u"select max(OID) from JOURNAL"_s);
            QString otherMessage;
            std::thread other = SaveMeanwhile(
                stillOpen,
                [&] {
                    if (c.otherBooks)
                        bookInvoice();
                    else
                        deleteBooking(first);
                },
                otherMessage);
            const QString mine = MessageOf([&] { deleteBooking(last); });
            other.join();
            const bool named
                = Value(u"select count(*) from JOURNAL where RECHNUNG_OID = :OID"_s, Rechnung) != u"0"_s;
            EXPECT_EQ(bookingDay() != u"0"_s, named)
                << "mine: " << mine.toStdString() << " / other: " << otherMessage.toStdString();
        }
}

// The learner dialog sets the learner passive, or a training of a passive learner is set active,
// while the stored rows say otherwise: the save is refused, whatever the screen showed.
TEST_P(Rules, ALearnerIsNeverPassiveWithAnActiveTraining)
{
    TFahrschueler learner;
    readLearner(learner);
    learner.SetAktiv(false);
    EXPECT_EQ(MessageOf([&] { learner.Save(); }), HatAktiveAusbildung);
    EXPECT_EQ(Value(u"select AKTIV from FAHRSCHUELER where OID = :OID"_s, Schueler), u"T"_s);

    Other(u"update AUSBILDUNG set AKTIV = 'F'"_s);
    Other(u"update FAHRSCHUELER set AKTIV = 'F'"_s);
    TAusbildung training;
    training.SetOIDAsString(Ausbildung2);
    training.Read();
    training.SetAktiv(true);
    EXPECT_EQ(MessageOf([&] { training.Save(); }), SchuelerPassiv);
    EXPECT_EQ(Value(u"select AKTIV from AUSBILDUNG where OID = :OID"_s, Ausbildung2), u"F"_s);

    // as the training dialog does: the passive learner is set active along
    TFahrschueler stored;
    readLearner(stored);
    stored.SetAktiv(true);
    training.SaveAlong({ &stored }, [&] { stored.SetAktiv(false); }, {});
    const QString along = MessageOf([&] { training.Save(); });
    EXPECT_EQ(along, QString()) << along.toStdString();
    EXPECT_EQ(Value(u"select AKTIV from AUSBILDUNG where OID = :OID"_s, Ausbildung2), u"T"_s);
    EXPECT_EQ(Value(u"select AKTIV from FAHRSCHUELER where OID = :OID"_s, Schueler), u"T"_s);
}

// Round after round, one workstation clears the learner's last active training and answers "Ja"
// (the learner passive), while the other sets another training of the learner active. One of
// them wins; never is the learner passive with an active training, and neither waits for the
// bound.
TEST_P(Rules, ClearingTheLastTrainingAndActivatingAnotherAtOnceLeaveNoPassiveLearnerWithAnActiveTraining)
{
    const QString lockConflict = EDatabaseLockConflict().Message();
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Other(u"update FAHRSCHUELER set AKTIV = 'T'"_s);
        Other(u"update AUSBILDUNG set AKTIV = iif(OID = :OID, 'T', 'F')"_s, Ausbildung1);
        TAusbildung mine;
        mine.SetOIDAsString(Ausbildung1);
        mine.Read();
        TFahrschueler learner;
        readLearner(learner);
        mine.SetAktiv(false);
        mine.SaveDecidedOnAndereAktive(false);
        learner.SetAktiv(false);
        mine.SaveAlong({ &learner }, [&] { learner.SetAktiv(true); }, {});

        std::barrier start(2);
        QString otherMessage;
        std::thread other = TestThread([&] {
            TAusbildung theirs;
            theirs.SetOIDAsString(Ausbildung2);
            theirs.Read();
            theirs.SetAktiv(true);
            start.arrive_and_wait();
            otherMessage = MessageOf([&] { theirs.Save(); });
        });
        start.arrive_and_wait();
        const QString myMessage = MessageOf([&] { mine.Save(); });
        other.join();
        EXPECT_NE(myMessage, lockConflict);
        EXPECT_NE(otherMessage, lockConflict);
        EXPECT_TRUE(myMessage.isEmpty() || otherMessage.isEmpty()) << myMessage.toStdString();
        refused += !myMessage.isEmpty() || !otherMessage.isEmpty();
        EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER f where f.AKTIV <> 'T' and exists "
                        u"(select 1 from AUSBILDUNG a where a.FAHRSCHUELER_OID = f.OID and a.AKTIV = 'T')"_s),
            u"0"_s);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(refused, 200) << "the two saves exclude each other";
}

// Round after round, one workstation sets a training inactive beside the learner's other active
// training (its save holds the learner, then the training) while the other books a payment on
// that training and the learner's account (which holds both as well): both are stored, and
// neither waits for the bound.
TEST_P(Rules, ATrainingsSaveAndABookingOfItNeverWaitOnEachOther)
{
    Other(u"update AUSBILDUNG set AKTIV = 'T'"_s);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Other(u"update AUSBILDUNG set AKTIV = 'T' where OID = :OID"_s, Ausbildung1);
        TAusbildung mine;
        mine.SetOIDAsString(Ausbildung1);
        mine.Read();
        mine.SetAktiv(false);
        mine.SaveDecidedOnAndereAktive(true);

        std::barrier start(2);
        QString otherMessage;
        std::thread other = TestThread([&] {
            TBuchung b;
            b.SetGegenkontoOID(Schueler);
            b.SetAusbildungOID(Ausbildung1);
            b.SetBelegdatum(Buchungstag);
            b.SetBruttobetrag(Currency(50));
            start.arrive_and_wait();
            otherMessage = MessageOf([&] { b.Save(); });
        });
        start.arrive_and_wait();
        const QString myMessage = MessageOf([&] { mine.Save(); });
        other.join();
        EXPECT_EQ(myMessage, QString());
        EXPECT_EQ(otherMessage, QString());
        if (HasFailure())
            break;
    }
    EXPECT_EQ(Value(u"select count(*) from JOURNAL"_s), u"200"_s);
}

// A delete decided on one row naming the training or the learner's account: meanwhile the other
// workstation deletes that row and stores another. The delete compares the rows, not their
// number: it deletes nothing and says so, and the new row keeps its training and account.
TEST_P(Rules, ADeleteDecidedOnOneRowIsRefusedWhenAnotherTookItsPlace)
{
    const QString booking
        = u"insert into JOURNAL (OID, GEGENKONTO_OID, AUSBILDUNG_OID, BELEGDATUM, BRUTTOBETRAG) "
          u"values (:OID, '%1', %2, '2026-12-14', 10)"_s;
    const struct
    {
        const char *name;
        bool learner;
    } cases[] = { { "the training's delete", false }, { "the learner's delete", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Other(u"delete from JOURNAL"_s);
        if (c.learner) { // a learner without trainings, whose account a booking names
            Other(u"delete from KOSTENPOSTEN"_s);
            Other(u"delete from RECHNUNG"_s);
            Other(u"delete from AUSBILDUNG"_s);
        }
        const QString naming = c.learner ? u"null"_s : u"'%1'"_s.arg(Ausbildung2);
        Other(booking.arg(Schueler, naming), u"JJJJJJJJJJJJ0001"_s);
        TAusbildung training;
        training.SetOIDAsString(Ausbildung2);
        training.Read();
        TFahrschueler learner;
        readLearner(learner);
        TKonto konto;
        konto.SetOIDAsString(Schueler);
        konto.SetObjectState(posClean);
        training.HoldsData(); // decided on the booking it names
        const TDecidedRows verweise = KontoVerweise(Schueler);

        Other(u"delete from JOURNAL"_s);
        Other(booking.arg(Schueler, naming), u"JJJJJJJJJJJJ0002"_s);
        const QString message = MessageOf([&] {
            if (c.learner)
                DeleteFahrschuelerTogether({}, &learner, &konto, verweise);
            else
                training.DeleteWithDetails();
        });
        EXPECT_EQ(message,
            c.learner ? KontoDatenGespeichertMessage({ RowsCaption(u"JOURNAL"_s) })
                      : AusbildungDetailsStoredMessage({ RowsCaption(u"JOURNAL"_s) }));
        EXPECT_EQ(Value(u"select count(*) from AUSBILDUNG where OID = :OID"_s, Ausbildung2),
            c.learner ? u"0"_s : u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from FAHRSCHUELER where OID = :OID"_s, Schueler), u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from KONTO where OID = :OID"_s, Schueler), u"1"_s);
        EXPECT_EQ(Value(u"select count(*) from JOURNAL where GEGENKONTO_OID = :OID"_s, Schueler), u"1"_s);
    }
}

INSTANTIATE_TWO_WORKSTATIONS(Rules);

} // namespace
