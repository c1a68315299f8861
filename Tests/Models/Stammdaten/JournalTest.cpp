/*
 * Checks bookings, clients and ledger accounts: voucher numbers, the next number of a booking
 * circle, reading the journal by filter, and the guards that refuse deletion. Numbering is tested
 * in memory on lists of unsaved bookings, with start numbers taken from a circle list cached in
 * the data module. The database tests first create the rows that bookings refer to, then save
 * bookings and read them through a list whose public filter fields are set before Read. A filled
 * list has to be cleared before a changed filter takes effect.
 */
#include "StammdatenTestSupport.h"

#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_BuchungskreisBOM.h"
#include "Models/u_HelperMandantAnzahlKontobuchungen.h"
#include "Models/u_MandantBOM.h"
#include "Models/u_RegisterVisitors.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {
const QString Mandant1 = u"M000000000000001"_s;
const QString Mandant2 = u"M000000000000002"_s;
const QString Kasse = u"B000000000000001"_s;
const QString Bank = u"B000000000000002"_s;
const QString Gegenkonto = u"K000000000000001"_s;

// Puts an unsaved booking into the list with just circle and number, the two values that the
// numbering tests look at.
TBuchung *booking(TBuchungList &list, const QString &kreis, int nummer)
{
    auto *b = new TBuchung;
    b->SetBuchungskreis(kreis);
    b->SetBuchungsnummer(nummer);
    list.Add(b);
    return b;
}
} // namespace

TEST(Buchung, PropertiesAndVoucherNumber)
{
    EXPECT_EQ(PublishedNamesAfter(TBuchung::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Belegnummer"_s, u"MandantOID"_s, u"BuchkontoOID"_s, u"GegenkontoOID"_s,
            u"AusbildungOID"_s, u"RechnungOID"_s, u"Belegdatum"_s, u"Buchungskreis"_s, u"Buchungsnummer"_s,
            u"Buchungstext"_s, u"Bruttobetrag"_s, u"Nettobetrag"_s, u"Steuersatz"_s }));
    EXPECT_EQ(PublishedNamesAfter(TMandant::staticMetaObject, TCustomDBObject::staticMetaObject),
        QStringList { u"Name"_s });
    EXPECT_EQ(PublishedNamesAfter(TBuchkonto::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"MandantOID"_s, u"Name"_s }));
    TBuchung b;
    b.SetBuchungsnummer(17);
    EXPECT_EQ(b.Belegnummer(), u"17"_s);
    b.SetBuchungskreis(u"RE"_s);
    EXPECT_EQ(b.Belegnummer(), u"RE 17"_s);
}

TEST(Buchung, NextNumberWithinABookingCircle)
{
    // The list takes its booking year from the clock when it is constructed, so the clock is
    // pinned before that line. Resetting it right afterwards keeps the fixed date from reaching
    // later tests.
    SetClock([] { return EncodeDate(2024, 6, 1); });
    TBuchungList list;
    EXPECT_EQ(list.Buchungsjahr, 2024);
    SetClock({});
    booking(list, u"RE"_s, 3);
    booking(list, u"re"_s, 5);
    booking(list, u"KA"_s, 9);
    booking(list, u"KA"_s, -4);
    // RE and re count as one circle, so the highest number is 5 and the next 6. For KA the maximum
    // 9 counts, not the last entry -4, which gives 10 even when a start number of 500 is passed.
    EXPECT_EQ(list.GetNextBuchungsnummer(u"RE"_s), 6);
    EXPECT_EQ(list.GetNextBuchungsnummer(u"BA"_s), 1);
    EXPECT_EQ(list.GetNextBuchungsnummer(u"BA"_s, 500), 500); // a new circle starts at its start number
    EXPECT_EQ(list.GetNextBuchungsnummer(u"KA"_s, 500), 10);
}

TEST(Buchung, NewCircleStartsAtTheStartNumberOfTheCachedCircles)
{
    RegisterAllVisitors(); // the units plug their cached lists in
    TdmDataBase dm;
    ASSERT_NE(dm.Cached<TBuchungskreisList>(), nullptr);
    // Defines RE with start number 1000 and KA with 1. The booking list below is not handed dm; it
    // finds the circles through the cache, so dm must stay alive during the queries.
    dm.Cached<TBuchungskreisList>()->SetAsString(u"1:\"RE\",\"1000\"|1:\"KA\",\"1\""_s);
    TBuchungList list;
    EXPECT_EQ(list.GetNextBuchungsnummer(u"re"_s), 1000);
    booking(list, u"RE"_s, 1000);
    EXPECT_EQ(list.GetNextBuchungsnummer(u"RE"_s), 1001);
    EXPECT_EQ(list.GetNextBuchungsnummer(u"KA"_s), 1);
    EXPECT_EQ(list.GetNextBuchungsnummer(QString()), 1);
}

class JournalDb : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // the rows the bookings name
        InsertRows(u"MANDANT"_s, { Mandant1, Mandant2 });
        InsertRows(u"BUCHKONTO"_s, { Kasse, Bank });
        InsertRows(u"KONTO"_s, { Gegenkonto });
        InsertRows(u"AUSBILDUNG"_s, { u"A000000000000001"_s });
        InsertRows(u"RECHNUNG"_s, { u"R000000000000001"_s });
    }
    // Creates a booking with FOwner as its owner, saves it and returns it for further changes. The
    // contra account is the same for each booking, which the read by contra account further down
    // relies on. Circle and number stay unset.
    TBuchung *save(const QString &mandant, const QString &buchkonto, TDateTime datum, const QString &text,
        Currency brutto = Currency(10))
    {
        auto *b = new TBuchung(&FOwner);
        b->SetMandantOID(mandant);
        b->SetBuchkontoOID(buchkonto);
        b->SetGegenkontoOID(Gegenkonto);
        b->SetBelegdatum(datum);
        b->SetBuchungstext(text);
        b->SetBruttobetrag(brutto);
        b->Save();
        return b;
    }
    // Sorted, so that the comparisons do not depend on the order in which the list reads its rows.
    QStringList texts(const TBuchungList &list)
    {
        QStringList t;
        for (int i = 0; i < list.Count(); ++i)
            t << list.GetItems(i)->Buchungstext();
        t.sort();
        return t;
    }
    TPerObjList FOwner;
};

TEST_F(JournalDb, BookingRoundTripsWithExactAmounts)
{
    TBuchung b;
    b.SetMandantOID(Mandant1);
    b.SetBuchkontoOID(Kasse);
    b.SetGegenkontoOID(Gegenkonto);
    b.SetAusbildungOID(u"A000000000000001"_s);
    b.SetRechnungOID(u"R000000000000001"_s);
    b.SetBelegdatum(EncodeDate(2024, 2, 29));
    b.SetBuchungskreis(u"RE"_s);
    b.SetBuchungsnummer(17);
    b.SetBuchungstext(u"Zahlung Grundbetrag – Müller"_s);
    // Raw values count ten-thousandths: 12345678 is 1234.5678 and -10374520 is -1037.4520.
    // Rounding to two decimals anywhere on the way to the database and back would show here.
    b.SetBruttobetrag(Currency::FromRaw(12345678));
    b.SetNettobetrag(Currency::FromRaw(-10374520));
    b.SetSteuersatz(19);
    b.Save();

    TBuchungList list;
    list.MandantOID = Mandant1;
    list.Buchungsjahr = 2024;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    const TBuchung &g = *list.GetItems(0);
    EXPECT_EQ(g.ObjectState(), posClean);
    for (const char *name : { "MandantOID", "BuchkontoOID", "GegenkontoOID", "AusbildungOID", "RechnungOID",
             "Belegdatum", "Buchungskreis", "Buchungsnummer", "Buchungstext", "Steuersatz" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(g.property(name), b.property(name));
    }
    EXPECT_EQ(g.Bruttobetrag(), Currency::FromRaw(12345678));
    EXPECT_EQ(g.Nettobetrag(), Currency::FromRaw(-10374520));
    EXPECT_EQ(g.Belegnummer(), u"RE 17"_s);
}

TEST_F(JournalDb, JournalOfOneClientAndYear)
{
    // The year runs from midnight on 1 January inclusive up to the next 1 January exclusive. The
    // 23:59 booking would be lost if the upper bound were 31 December at midnight.
    save(Mandant1, Kasse, EncodeDateTime(2024, 1, 1, 0, 0), u"Neujahr 2024"_s);
    save(Mandant1, Kasse, EncodeDateTime(2024, 12, 31, 23, 59), u"Silvester 2024"_s);
    save(Mandant1, Kasse, EncodeDate(2025, 1, 1), u"Neujahr 2025"_s);
    save(Mandant2, Kasse, EncodeDate(2024, 6, 1), u"anderer Mandant"_s);

    TBuchungList list;
    list.MandantOID = Mandant1;
    list.Buchungsjahr = 2024;
    list.Read();
    EXPECT_EQ(texts(list), (QStringList { u"Neujahr 2024"_s, u"Silvester 2024"_s }));

    list.Buchungsjahr = 2025;
    list.Read(); // not posEmpty: nothing new
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    list.Read();
    EXPECT_EQ(texts(list), QStringList { u"Neujahr 2025"_s });

    TBuchungList gegenkonto;
    gegenkonto.GegenkontoOID = Gegenkonto;
    // This group selects by contra account alone: four bookings from two clients and two years
    // come back, though no client is set and the list has a single booking year.
    ExecuteVisitorGroup(u"READ_GEGENKONTO"_s, &gegenkonto);
    EXPECT_EQ(gegenkonto.Count(), 4);
    gegenkonto.Clear();
    gegenkonto.GegenkontoOID = u"K000000000000009"_s;
    ExecuteVisitorGroup(u"READ_GEGENKONTO"_s, &gegenkonto);
    EXPECT_EQ(gegenkonto.Count(), 0);
}

TEST_F(JournalDb, BookingUpdateAndDelete)
{
    TBuchung *b = save(Mandant1, Kasse, EncodeDate(2024, 3, 1), u"alt"_s);
    b->SetBuchungstext(u"neu"_s);
    b->Save();
    EXPECT_EQ(Scalar(u"select BUCHUNGSTEXT from JOURNAL"_s), u"neu"_s);
    EXPECT_EQ(ReadFullReplication(TBuchung::staticMetaObject).size(), 1);
    b->SetDeleted(true);
    b->Save();
    EXPECT_EQ(Count(u"JOURNAL"_s), 0);
}

TEST_F(JournalDb, ClientsAndLedgerAccountsWithTheirGuards)
{
    TMandant m;
    m.SetName(u"Fahrschule Müller GmbH"_s);
    m.Save();
    TBuchkonto k;
    k.SetMandantOID(m.OIDAsString());
    k.SetName(u"Kasse Süd"_s);
    k.Save();
    // Installed before the first refusal. Its requests add up through the test, so the indexes
    // below are 0, 1 and 2 in the order of the calls that present a message.
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // a ledger account names its client
    EXPECT_FALSE(m.CanDelete(true));
    EXPECT_TRUE(k.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Der Mandant kann nicht gelöscht werden!\r\nEs gibt 1 Buchkonten für diesen Mandanten."_s);
    for (int i = 0; i < 3; ++i)
        save(m.OIDAsString(), k.OIDAsString(), EncodeDate(2024, 1, 1 + i), u"Buchung"_s);

    EXPECT_FALSE(m.CanDelete(false));
    EXPECT_FALSE(k.CanDelete(false));
    EXPECT_EQ(messages.Requests().size(), 1);
    EXPECT_FALSE(m.CanDelete(true));
    EXPECT_FALSE(k.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 3);
    EXPECT_EQ(messages.Requests()[1].Text,
        u"Der Mandant kann nicht gelöscht werden!\r\n"
        u"Im Journal gibt es 3 Buchung(en) für diesen Mandanten.\r\n"
        u"Es gibt 1 Buchkonten für diesen Mandanten."_s);
    EXPECT_EQ(messages.Requests()[2].Text,
        u"Das Buchkonto kann nicht gelöscht werden!\r\n"
        u"Im Journal gibt es 3 Buchung(en) für dieses Buchkonto."_s);

    // besides the fixture's two clients and two ledger accounts
    TMandantList mandanten;
    mandanten.Read();
    ASSERT_EQ(mandanten.Count(), 3);
    ASSERT_NE(mandanten.Find(m.OIDAsString()), nullptr);
    EXPECT_EQ(
        static_cast<TMandant *>(mandanten.Find(m.OIDAsString()))->Caption(), u"Fahrschule Müller GmbH"_s);
    TBuchkontoList buchkonten;
    buchkonten.Read();
    ASSERT_EQ(buchkonten.Count(), 3);
    ASSERT_NE(buchkonten.Find(k.OIDAsString()), nullptr);
    // A second object for the row that k was saved to. Moving it to Mandant2 leaves k in memory
    // with the old client, so the rest of the test works with g.
    TBuchkonto &g = *static_cast<TBuchkonto *>(buchkonten.Find(k.OIDAsString()));
    EXPECT_EQ(g.MandantOID(), m.OIDAsString());
    EXPECT_EQ(g.Caption(), u"Kasse Süd"_s);
    g.SetMandantOID(Mandant2);
    g.Save();
    EXPECT_EQ(Scalar(u"select MANDANT_OID from BUCHKONTO where OID = :P1"_s, g.OIDAsString()), Mandant2);
    EXPECT_EQ(ReadFullReplication(TMandant::staticMetaObject).size(), 3);
    EXPECT_EQ(ReadFullReplication(TBuchkonto::staticMetaObject).size(), 3);

    // Bookings name both the account and the client, so they go first. The account has been moved
    // to Mandant2 and no longer holds m back.
    Exec(u"delete from JOURNAL"_s);
    g.SetDeleted(true);
    g.Save();
    m.SetDeleted(true);
    m.Save();
    EXPECT_EQ(Scalar(u"select count(*) from BUCHKONTO where OID = :P1"_s, g.OIDAsString()), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from MANDANT where OID = :P1"_s, m.OIDAsString()), u"0"_s);
}

TEST_F(JournalDb, BookingsOfAClientOnALedgerAccount)
{
    save(Mandant1, Kasse, EncodeDate(2024, 1, 1), u"1"_s);
    save(Mandant1, Kasse, EncodeDate(2023, 1, 1), u"2"_s);
    save(Mandant1, Bank, EncodeDate(2024, 1, 1), u"3"_s);
    save(Mandant2, Kasse, EncodeDate(2024, 1, 1), u"4"_s);
    // Counts the pair across years, here 2024 and 2023. Client and account must match together:
    // Mandant2 and Bank both have bookings, but none in common.
    EXPECT_EQ(THelperMandantAnzahlKontobuchungen::GetAnzahl(Mandant1, Kasse), 2);
    EXPECT_EQ(THelperMandantAnzahlKontobuchungen::GetAnzahl(Mandant2, Bank), 0);

    gTIPerMgr().DisconnectDatabase(); // invalid OIDs are answered without the database
    // Sixteen blanks have the right length and are still invalid. The last call uses valid OIDs
    // and must throw, which proves that the connection is gone and the zeros came without a query.
    EXPECT_EQ(THelperMandantAnzahlKontobuchungen::GetAnzahl(QString(16, u' '), Kasse), 0);
    EXPECT_EQ(THelperMandantAnzahlKontobuchungen::GetAnzahl(Mandant1, QString()), 0);
    EXPECT_EQ(THelperMandantAnzahlKontobuchungen::GetAnzahl(u"M1"_s, Kasse), 0);
    EXPECT_THROW(THelperMandantAnzahlKontobuchungen::GetAnzahl(Mandant1, Kasse), EDatabaseError);
}
