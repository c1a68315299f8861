/*
 * Checks the account status: for each active training with cost items, one row that holds claims,
 * the part not yet invoiced, payments and the balance. The list is filled in two stages that its
 * state controls. The claims group runs on a posEmpty list and creates the rows; the payments
 * group runs on a posPK list, adds the payments and leaves it posClean. Read takes both steps. The
 * fixture's helpers insert the base data with SQL, while payments are saved as bookings.
 */
#include "StammdatenTestSupport.h"

#include "Models/u_BuchungBOM.h"
#include "Models/u_RDOFinanzenKontenstatus.h"
#include "Platform/Persistence/PerMgr.h"

using namespace Qt::StringLiterals;

namespace {
const QString Offen; // a cost item without invoice
const QString Rechnung = u"R000000000000001"_s;
} // namespace

TEST(Kontenstatus, PublishedFieldsAndBalance)
{
    EXPECT_EQ(PublishedNamesAfter(TRDOFinanzenKontenstatus::staticMetaObject, TPerObjAbs::staticMetaObject),
        (QStringList { u"Ausbildungsart"_s, u"FahrschuelerName"_s, u"ForderungSumme"_s, u"ForderungAnzahl"_s,
            u"ForderungSummeOffen"_s, u"ForderungAnzahlOffen"_s, u"ZahlungSumme"_s, u"ZahlungAnzahl"_s,
            u"ZahlungDatumLetzte"_s, u"Saldo"_s }));
    TRDOFinanzenKontenstatus row;
    row.SetForderungSumme(Currency(300));
    row.SetZahlungSumme(Currency::FromRaw(1705000));
    // Balance is payments less claims: 170.50 - 300.00 = -129.50, raw -1295000 in ten-thousandths.
    // A negative balance therefore means that the learner still owes money.
    EXPECT_EQ(row.Saldo(), Currency::FromRaw(-1295000));
}

// Trainings, cost items and bookings.
class KontenstatusDb : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // the client and the invoice that bookings and cost items name
        InsertRows(u"MANDANT"_s, { u"M000000000000001"_s });
        InsertRows(u"RECHNUNG"_s, { Rechnung });
    }
    void art(const QString &oid, const QString &name)
    {
        Exec(u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, :P2)"_s, { oid, name });
    }
    // Takes the surname first, although the statement binds the first name first; the nickname may
    // be left out.
    void schueler(
        const QString &oid, const QString &nachname, const QString &vorname, const QString &spitzname = {})
    {
        Exec(u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME, SPITZNAME) values (:P1, :P2, :P3, :P4)"_s,
            { oid, vorname, nachname, spitzname });
    }
    void ausbildung(const QString &oid, const QString &schueler, const QString &art, bool aktiv = true)
    {
        Exec(
            u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, AUSBILDUNGSART_OID, AKTIV) values (:P1, :P2, :P3, :P4)"_s,
            { oid, schueler, art, aktiv ? u"T"_s : u"F"_s });
    }
    // The counter is padded to 15 digits, so the first item gets K000000000000001. The invoice
    // comes as a QVariant so that a caller can pass a null as well as a string.
    void posten(const QString &ausbildung, Currency betrag, const QVariant &rechnung)
    {
        Exec(
            u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BETRAG, RECHNUNG_OID) values (:P1, :P2, :P3, :P4)"_s,
            { u"K%1"_s.arg(++FPosten, 15, 10, QLatin1Char('0')), ausbildung, QVariant::fromValue(betrag),
                rechnung });
    }
    // Goes through the booking model instead of SQL. It needs the client row from SetUp; the date
    // may carry a time of day.
    void zahlung(const QString &ausbildung, Currency betrag, TDateTime datum)
    {
        TBuchung b;
        b.SetMandantOID(u"M000000000000001"_s);
        b.SetAusbildungOID(ausbildung);
        b.SetBelegdatum(datum);
        b.SetBruttobetrag(betrag);
        b.SetBuchungstext(u"Zahlung"_s);
        b.Save();
    }
    int FPosten = 0;
};

TEST_F(KontenstatusDb, ClaimsPaymentsAndBalancesPerActiveTraining)
{
    art(u"T000000000000001"_s, u"Klasse B"_s);
    art(u"T000000000000002"_s, u"Klasse A"_s);
    schueler(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    schueler(u"S000000000000002"_s, u"Adam"_s, u"Eva"_s, u"Evi"_s);
    // Same name and, further down, same training type: grouping by name would merge the two into
    // one row, so the training has to be the key.
    schueler(u"S000000000000003"_s, u"Schmidt"_s, u"Anna"_s);
    schueler(u"S000000000000004"_s, u"Schmidt"_s, u"Anna"_s);
    schueler(u"S000000000000005"_s, u"Ohne"_s, u"Posten"_s);
    schueler(u"S000000000000006"_s, u"Passiv"_s, u"Paul"_s);

    // invoiced and open items, two payments
    ausbildung(u"A000000000000001"_s, u"S000000000000001"_s, u"T000000000000001"_s);
    posten(u"A000000000000001"_s, Currency(100), Offen);
    posten(u"A000000000000001"_s, Currency(100), Rechnung);
    posten(u"A000000000000001"_s, Currency(100), Offen);
    zahlung(u"A000000000000001"_s, Currency(50), EncodeDate(2024, 3, 1));
    // 120.50, which makes 170.50 together with the first payment. The time of day must survive
    // into the date of the last payment.
    zahlung(u"A000000000000001"_s, Currency::FromRaw(1205000), EncodeDateTime(2024, 5, 15, 14, 30));
    // cost items to four decimals, no payment
    ausbildung(u"A000000000000002"_s, u"S000000000000002"_s, u"T000000000000001"_s);
    // 0.1235 and 99.99 add up to 100.1135; rounding the items to cents would lose the last two
    // decimals.
    posten(u"A000000000000002"_s, Currency::FromRaw(1235), Offen);
    posten(u"A000000000000002"_s, Currency::FromRaw(999900), Offen);
    // two learners of equal name in one training type; the second item has no invoice OID at all
    ausbildung(u"A000000000000003"_s, u"S000000000000003"_s, u"T000000000000002"_s);
    posten(u"A000000000000003"_s, Currency(10), Rechnung);
    ausbildung(u"A000000000000004"_s, u"S000000000000004"_s, u"T000000000000002"_s);
    posten(u"A000000000000004"_s, Currency(20), Rechnung);
    // A null invoice counts as open just like Offen: 20 + 5 gives a claim of 25 with 5 open.
    posten(u"A000000000000004"_s, Currency(5), QVariant());
    zahlung(u"A000000000000004"_s, Currency(25), EncodeDate(2024, 1, 2));
    // payments of a training without cost items are dropped
    ausbildung(u"A000000000000005"_s, u"S000000000000005"_s, u"T000000000000001"_s);
    zahlung(u"A000000000000005"_s, Currency(999), EncodeDate(2024, 1, 3));
    // an inactive training is not listed
    ausbildung(u"A000000000000006"_s, u"S000000000000006"_s, u"T000000000000001"_s, false);
    posten(u"A000000000000006"_s, Currency(70), Offen);
    zahlung(u"A000000000000006"_s, Currency(70), EncodeDate(2024, 1, 4));
    // a booking of no training
    zahlung(QString(), Currency(1), EncodeDate(2024, 1, 5));

    TRDOFinanzenKontenstatusList list;
    list.Read();
    EXPECT_EQ(list.ObjectState(), posClean);

    const struct
    {
        // The table stands in the order the list must deliver: training type by name, then learner
        // by name. Klasse A comes first although it was inserted second, and a nickname follows in
        // parentheses.
        const char *name;
        QString art, schueler;
        Currency forderung;
        int anzahl;
        Currency offen;
        int anzahlOffen;
        Currency zahlung;
        int zahlungen;
        TDateTime letzte;
        Currency saldo;
    } expected[] = {
        { "equal names (1)", u"Klasse A"_s, u"Schmidt, Anna"_s, Currency(10), 1, Currency(0), 0, Currency(0),
            0, 0, Currency(-10) },
        { "equal names (2), item without invoice OID is open", u"Klasse A"_s, u"Schmidt, Anna"_s,
            Currency(25), 2, Currency(5), 1, Currency(25), 1, EncodeDate(2024, 1, 2), Currency(0) },
        { "no payment", u"Klasse B"_s, u"Adam, Eva (Evi)"_s, Currency::FromRaw(1001135), 2,
            Currency::FromRaw(1001135), 2, Currency(0), 0, 0, Currency::FromRaw(-1001135) },
        { "invoiced and open items, two payments", u"Klasse B"_s, u"Muster, Max"_s, Currency(300), 3,
            Currency(200), 2, Currency::FromRaw(1705000), 2, EncodeDateTime(2024, 5, 15, 14, 30),
            Currency::FromRaw(-1295000) },
    };
    // Four of the six trainings remain. The test stops here on a mismatch, since the loop indexes
    // expected by list position.
    ASSERT_EQ(list.Count(), static_cast<int>(std::size(expected)));
    QStringList oids;
    for (int i = 0; i < list.Count(); ++i) {
        const auto &e = expected[i];
        SCOPED_TRACE(e.name);
        const TRDOFinanzenKontenstatus &row = *list.GetItems(i);
        // A row carries the OID of its training, so the collected OIDs show that the two Schmidt
        // rows belong to different trainings.
        oids << row.OID().AsString();
        EXPECT_EQ(row.Ausbildungsart(), e.art);
        EXPECT_EQ(row.FahrschuelerName(), e.schueler);
        EXPECT_EQ(row.ForderungSumme(), e.forderung);
        EXPECT_EQ(row.ForderungAnzahl(), e.anzahl);
        EXPECT_EQ(row.ForderungSummeOffen(), e.offen);
        EXPECT_EQ(row.ForderungAnzahlOffen(), e.anzahlOffen);
        EXPECT_EQ(row.ZahlungSumme(), e.zahlung);
        EXPECT_EQ(row.ZahlungAnzahl(), e.zahlungen);
        EXPECT_EQ(row.ZahlungDatumLetzte(), e.letzte);
        EXPECT_EQ(row.Saldo(), e.saldo);
        // The list ends posClean while its rows stay at posPK, so the list, not a row, tells
        // whether the read is complete.
        EXPECT_EQ(row.ObjectState(), posPK);
    }
    oids.sort();
    EXPECT_EQ(oids,
        (QStringList {
            u"A000000000000001"_s, u"A000000000000002"_s, u"A000000000000003"_s, u"A000000000000004"_s }));
}

TEST_F(KontenstatusDb, EachGroupAcceptsOnlyItsStage)
{
    art(u"T000000000000001"_s, u"Klasse B"_s);
    schueler(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    ausbildung(u"A000000000000001"_s, u"S000000000000001"_s, u"T000000000000001"_s);
    posten(u"A000000000000001"_s, Currency(100), Offen);
    zahlung(u"A000000000000001"_s, Currency(40), EncodeDate(2024, 3, 1));

    TRDOFinanzenKontenstatusList list;
    // Called out of order first: without rows there is nothing to attach payments to, so neither
    // content nor state may change.
    ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusZahlungenGroup), &list);
    EXPECT_EQ(list.Count(), 0); // posEmpty: the payments group does nothing
    EXPECT_EQ(list.ObjectState(), posEmpty);
    ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusForderungenGroup), &list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ObjectState(), posPK);
    ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusForderungenGroup), &list);
    EXPECT_EQ(list.Count(), 1); // posPK: the claims group does nothing
    ExecuteVisitorGroup(QString::fromLatin1(RDOFinanzenKontenstatusZahlungenGroup), &list);
    EXPECT_EQ(list.ObjectState(), posClean);
    EXPECT_EQ(list.GetItems(0)->ZahlungSumme(), Currency(40));
}

TEST_F(KontenstatusDb, AFailedReadRaisesAndLeavesNoRows)
{
    art(u"T000000000000001"_s, u"Klasse B"_s);
    schueler(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    ausbildung(u"A000000000000001"_s, u"S000000000000001"_s, u"T000000000000001"_s);
    posten(u"A000000000000001"_s, Currency(100), Offen);
    // the payments cannot be read (the turnover procedure reads the table too)
    Exec(u"drop procedure GET_TAGESUMSATZ"_s);
    // Claims can still be read at this point, so the failure strikes in the second stage, after
    // rows have been created.
    Exec(u"drop table JOURNAL"_s);
    TRDOFinanzenKontenstatusList list;
    EXPECT_THROW(list.Read(), EDatabaseError);
    // The rows of the first stage must not stay behind with claims but no payments, or their
    // balances would be wrong. Back at posEmpty, the list can be read again from the start.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ObjectState(), posEmpty);
}
