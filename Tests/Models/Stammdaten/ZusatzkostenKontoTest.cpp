/*
 * Covers price items for extra costs and the accounts kept for learners, from naming an account to
 * deleting it. An account shares its learner's OID, takes over name, state and branch, and is
 * changed only when one of the relevant values differs between two learner objects. A small
 * learner class stands in for the real one, since the account code needs only its published
 * properties and its caption. The database tests run with a fixed clock and a fixed own branch,
 * and catch message boxes to compare their text.
 */
#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_BuchungBOM.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_KontoBOM.h"
#include "Models/u_Preis_ZusatzkostenBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

// A learner as the account code sees one: published names, state and branch, and the caption.
class TTestFahrschueler : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(bool Aktiv MEMBER FAktiv)
    Q_PROPERTY(QString Vorname MEMBER FVorname)
    Q_PROPERTY(QString Nachname MEMBER FNachname)
    Q_PROPERTY(QString SpitzName MEMBER FSpitzName)
    Q_PROPERTY(QString Strasse MEMBER FStrasse)
    Q_PROPERTY(QString FahrschuleOID MEMBER FFahrschuleOID)
public:
    // The OID matters most here: two objects built with the same one stand for the old and new
    // state of one learner.
    TTestFahrschueler(
        const QString &oid, const QString &nachname, const QString &vorname, const QString &spitzname = {})
        : FNachname(nachname)
        , FVorname(vorname)
        , FSpitzName(spitzname)
    {
        SetOIDAsString(oid);
    }
    QString Caption() const override { return FormatNameCaption(FVorname, FNachname, FSpitzName); }

    bool FAktiv = true;
    QString FNachname;
    QString FVorname;
    QString FSpitzName;
    QString FStrasse;
    // The same branch that KontoDb::SetUp enters as the program's own, so a learner is local
    // unless a test changes this.
    QString FFahrschuleOID = u"F000000000000001"_s;
};

TEST(Zusatzkosten, PropertiesDefaultsAndCaption)
{
    EXPECT_EQ(PublishedNamesAfter(TZusatzkosten::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Buchtext"_s, u"Betrag"_s, u"Steuersatz"_s }));
    TZusatzkosten z;
    EXPECT_EQ(z.Steuersatz(), 19.0);
    z.SetBuchtext(u"Erste-Hilfe-Kurs"_s);
    z.SetBetrag(Currency(25));
    EXPECT_EQ(z.Caption(), u"Erste-Hilfe-Kurs (25,00 €)"_s);
    // A raw unit is a ten-thousandth: 12345678 is 1234.5678, which the caption rounds to two
    // decimals.
    z.SetBetrag(Currency::FromRaw(12345678));
    EXPECT_EQ(z.Caption(), u"Erste-Hilfe-Kurs (1.234,57 €)"_s);
}

class ZusatzkostenDb : public DatabaseFixture
{
};

TEST_F(ZusatzkostenDb, AmountsKeepFourDecimals)
{
    // As raw units these are 0.1235 and -9999.9999, which a column with two decimals could not
    // hold; the zero shows that an empty amount is stored as well.
    const Currency amounts[] = { Currency::FromRaw(1235), Currency::FromRaw(-99999999), Currency(0) };
    for (const Currency betrag : amounts) {
        TZusatzkosten z;
        z.SetBuchtext(u"Prüfungsgebühr TÜV"_s);
        z.SetBetrag(betrag);
        z.SetSteuersatz(7.5);
        z.Save();
    }
    TZusatzkostenList list;
    list.Read();
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Relies on the list returning the rows in the order they were saved.
        EXPECT_EQ(list.GetItems(i)->Betrag(), amounts[i]);
        EXPECT_EQ(list.GetItems(i)->Steuersatz(), 7.5);
        EXPECT_EQ(list.GetItems(i)->ObjectState(), posClean);
    }
    TZusatzkosten &z = *list.GetItems(0);
    z.SetBuchtext(u"Sehtest"_s);
    z.Save();
    EXPECT_EQ(
        Scalar(u"select BUCHTEXT from PREIS_ZUSATZKOSTEN where OID = :P1"_s, z.OIDAsString()), u"Sehtest"_s);
    EXPECT_EQ(ReadFullReplication(TZusatzkosten::staticMetaObject).size(), 3);
    z.SetDeleted(true);
    z.Save();
    EXPECT_EQ(Count(u"PREIS_ZUSATZKOSTEN"_s), 2);
}

TEST(Konto, PropertiesAndKinds)
{
    EXPECT_EQ(PublishedNamesAfter(TKonto::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"FahrschuleOID"_s, u"Erstelldatum"_s, u"Kontoname"_s, u"Steuersatz"_s,
            u"Kontotyp"_s }));
    // Each letter answers to exactly one of the four questions. The comparison is case-sensitive,
    // so "s" is no kind at all.
    const struct
    {
        const char *typ;
        bool s, f, e, a;
    } cases[] = { { "S", true, false, false, false }, { "F", false, true, false, false },
        { "E", false, false, true, false }, { "A", false, false, false, true },
        { "s", false, false, false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typ);
        TKonto k;
        k.SetKontotyp(QString::fromLatin1(c.typ));
        EXPECT_EQ(k.IsSchuelerkonto(), c.s);
        EXPECT_EQ(k.IsFinanzkonto(), c.f);
        EXPECT_EQ(k.IsEinnahmenkonto(), c.e);
        EXPECT_EQ(k.IsAusgabenkonto(), c.a);
        EXPECT_EQ(k.GetFahrschueler(), nullptr);
    }
}

TEST(Konto, AccountNamesOfLearnersFitIntoFortyCharacters)
{
    const QString oid = u"S000000000000001"_s;
    // The steps are tried in turn: the full caption, then the nickname shortened to the room left,
    // then the bare name, cut if need be. In the second case 34 characters plus a blank and two
    // brackets leave 3 of 40, hence "Leh". With 38 characters the blank and brackets alone would
    // make 41, so the nickname is dropped. The last name has 41 characters and loses its final
    // "a".
    const struct
    {
        const char *name;
        QString nachname, vorname, spitzname, expected;
    } cases[] = {
        { "caption fits, nickname included", u"Muster"_s, u"Max"_s, u"Mäxchen"_s,
            u"Muster, Max (Mäxchen)"_s },
        { "34 characters and a shortened nickname", u"Müller-Lüdenscheidt"_s, u"Hanna-Lisbeth"_s,
            u"Lehrling"_s, u"Müller-Lüdenscheidt, Hanna-Lisbeth (Leh)"_s },
        { "38 characters without nickname", u"Müller-Lüdenscheidt"_s, u"Hanna-Lisbeth-Mar"_s, u"Li"_s,
            u"Müller-Lüdenscheidt, Hanna-Lisbeth-Mar"_s },
        { "41 characters cut to 40", u"Mustermann-Schmidt"_s, u"Maximiliane-Alexandra"_s, {},
            u"Mustermann-Schmidt, Maximiliane-Alexandr"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestFahrschueler f(oid, c.nachname, c.vorname, c.spitzname);
        QString name;
        TKontoList::BuildKontoname(&f, false, name);
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.size(), 40);
    }
    QString name = u"alt"_s;
    // Without a learner the name is emptied rather than left at its old value, and asking for the
    // dialog makes no difference.
    TKontoList::BuildKontoname(nullptr, true, name);
    EXPECT_EQ(name, QString());
}

TEST(Konto, InteractiveNamingTakesTheDialogsName)
{
    TTestFahrschueler f(u"S000000000000001"_s, u"Müller-Lüdenscheidt"_s, u"Hanna-Lisbeth"_s, u"Lehrling"_s);
    int shown = 0;
    bool take = true;
    // The dialog is held by the class, not by a list, and returns whether its name is to be taken.
    // It captures this test's locals by reference, so it has to be removed again before they go
    // out of scope.
    TKontoList::SetKontonameDialog([&](const TPerObjAbs *learner, QString &name) {
        ++shown;
        EXPECT_EQ(learner, &f);
        name = u"Müller-L., Hanna (Lehrling)"_s;
        return take;
    });
    QString name;
    TKontoList::BuildKontoname(&f, true, name);
    EXPECT_EQ(name, u"Müller-L., Hanna (Lehrling)"_s);
    // The dialog still writes its own name into the parameter, but a false result discards it and
    // the automatic shortening applies.
    take = false; // cancelled: as without the dialog
    TKontoList::BuildKontoname(&f, true, name);
    EXPECT_EQ(name, u"Müller-Lüdenscheidt, Hanna-Lisbeth (Leh)"_s);
    // A call that is not interactive leaves the dialog alone, so the counter stays at 2.
    TKontoList::BuildKontoname(&f, false, name);
    EXPECT_EQ(shown, 2);
    TTestFahrschueler kurz(u"S000000000000002"_s, u"Kurz"_s, u"Ka"_s);
    TKontoList::BuildKontoname(&kurz, true, name); // fits: no dialog
    EXPECT_EQ(shown, 2);
    TKontoList::SetKontonameDialog({});
}

class KontoDb : public DatabaseFixture
{
protected:
    // The base class comes first, as inserting the two branches needs its database. The clock is
    // fixed so that the creation date of an account can be compared, and the first branch becomes
    // the program's own.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        SetClock([] { return EncodeDateTime(2024, 2, 29, 10, 30); });
        GetOptions().SetFahrschuleOID(u"F000000000000001"_s);
        InsertRows(u"FAHRSCHULE"_s, { u"F000000000000001"_s, u"F000000000000002"_s });
    }
    // Clock and options outlive a single test, so they are reset here, before the base class takes
    // its part down.
    void TearDown() override
    {
        SetClock({});
        freeOptions();
        DatabaseFixture::TearDown();
    }
    // The booking names the account only as its contra account, which is enough to block deletion.
    void insertBooking(const QString &oid, const QString &gegenkonto)
    {
        Exec(u"insert into JOURNAL (OID, GEGENKONTO_OID) values (:P1, :P2)"_s, { oid, gegenkonto });
    }
};

TEST_F(KontoDb, LearnerAccountIsCreatedAndSaved)
{
    TKontoList list;
    TTestFahrschueler f(u"S000000000000001"_s, u"Öztürk"_s, u"Ayşe"_s);
    // Set to inactive so that the check below can tell a copied state from the default.
    f.FAktiv = false;
    list.CreateSchuelerkontoAndSave(&f, false);
    ASSERT_EQ(list.Count(), 1);
    TKonto &k = *list.GetItems(0);
    EXPECT_EQ(k.ObjectState(), posClean);
    EXPECT_EQ(k.OIDAsString(), f.OIDAsString());

    // Read into a second list, so the values compared have been through the database.
    TKontoList gelesen;
    gelesen.Read();
    ASSERT_EQ(gelesen.Count(), 1);
    const TKonto &g = *gelesen.GetItems(0);
    EXPECT_EQ(g.OIDAsString(), u"S000000000000001"_s);
    EXPECT_EQ(g.FahrschuleOID(), u"F000000000000001"_s);
    // Only the date is kept; the 10:30 of the fixed clock is dropped.
    EXPECT_EQ(g.Erstelldatum(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(g.Kontoname(), u"Öztürk, Ayşe"_s);
    EXPECT_EQ(g.Caption(), u"Öztürk, Ayşe"_s);
    EXPECT_EQ(g.Steuersatz(), 19.0);
    EXPECT_EQ(g.Kontotyp(), u"S"_s);
    EXPECT_FALSE(g.Aktiv());
    // Without a learner no account is made, and the caller gets a null pointer.
    EXPECT_EQ(list.CreateSchuelerkonto(nullptr, false), nullptr);
    EXPECT_EQ(ReadFullReplication(TKonto::staticMetaObject).size(), 1);
}

TEST_F(KontoDb, LearnerAccountFollowsNameAndState)
{
    TKontoList list;
    TTestFahrschueler alt(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    list.CreateSchuelerkontoAndSave(&alt, false);

    TKontoList cached; // as the data module holds it: read on demand
    TTestFahrschueler strasse(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    strasse.FStrasse = u"Neue Straße 1"_s;
    // Only the street differs, which an account does not hold. The comparison of old and new comes
    // before any database access, so the list stays unread.
    EXPECT_EQ(cached.UpdateSchuelerkonto(&strasse, &alt, false), nullptr);
    EXPECT_EQ(cached.ObjectState(), posEmpty); // nothing was read

    TTestFahrschueler neu(u"S000000000000001"_s, u"Muster"_s, u"Max"_s, u"Maxi"_s);
    neu.FAktiv = false;
    // Nickname and state both differ now, so the list reads itself, changes the account and saves
    // it.
    cached.UpdateSchuelerkontoAndSave(&neu, &alt, false);
    EXPECT_EQ(cached.ObjectState(), posClean);
    EXPECT_EQ(Scalar(u"select KONTONAME || '/' || AKTIV from KONTO"_s), u"Muster, Max (Maxi)/F"_s);

    TTestFahrschueler nameGleich(u"S000000000000001"_s, u"Muster"_s, u"Max"_s, u"Maxi"_s);
    // Name and nickname are equal and only the state goes back to active. This variant does not
    // save, hence the state posUpdate.
    TKonto *k = cached.UpdateSchuelerkonto(&nameGleich, &neu, false); // only the state changed
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->Aktiv());
    EXPECT_EQ(k->Kontoname(), u"Muster, Max (Maxi)"_s);
    EXPECT_EQ(k->ObjectState(), posUpdate);
}

TEST_F(KontoDb, MissingAccountIsMadeOnlyOnTheLearnersOwnBranch)
{
    // The data module's cached branch list supplies the name, postcode and town that the message
    // further down quotes.
    TdmDataBase dm;
    TFahrschule *fremd = dm.Cached<TFahrschuleList>()->AddBranch(u"F000000000000002"_s, u"Filiale Süd"_s);
    fremd->SetPLZ(u"12345"_s);
    fremd->SetOrt(u"Musterstadt"_s);
    TKontoList list;
    TTestFahrschueler alt(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    TTestFahrschueler neu(u"S000000000000001"_s, u"Muster"_s, u"Moritz"_s);
    // Answers each message box with OK and records it, so the test can go on and compare the text.
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });

    // There is no account to update, but the learner belongs to this branch, so one is created
    // under the new name. It is only in the list so far, not saved.
    TKonto *k = list.UpdateSchuelerkonto(&neu, &alt, false); // own branch: created
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->ObjectState(), posCreate);
    EXPECT_EQ(k->Kontoname(), u"Muster, Moritz"_s);
    EXPECT_TRUE(messages.Requests().isEmpty());

    TTestFahrschueler altSued(u"S000000000000002"_s, u"Sued"_s, u"Max"_s);
    altSued.FFahrschuleOID = u"F000000000000002"_s;
    TTestFahrschueler neuSued(u"S000000000000002"_s, u"Süd"_s, u"Max"_s);
    neuSued.FFahrschuleOID = u"F000000000000002"_s;
    // The same situation for a learner of the other branch: no account, but an error telling the
    // user where to create it.
    EXPECT_EQ(list.UpdateSchuelerkonto(&neuSued, &altSued, false), nullptr);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Es wurde kein Konto für diesen Fahrschüler gefunden!\r\n"
        u"Ein Konto kann nur auf dem Rechner (Filiale) erzeugt werden,\r\n"
        u"auf dem der Fahrschüler angelegt wurde. Sie müssen es hier\r\n"
        u"Filiale Süd (12345 Musterstadt) anlegen."_s);
    // Only the account of the first learner; the refused call added nothing.
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(KontoDb, DeleteGuardOfOtherAccountsCountsBookings)
{
    TKonto kasse;
    kasse.SetKontotyp(u"F"_s);
    kasse.SetKontoname(u"Kasse"_s);
    kasse.Save();
    EXPECT_TRUE(kasse.CanDelete(true));
    insertBooking(u"J000000000000001"_s, kasse.OIDAsString());
    insertBooking(u"J000000000000002"_s, kasse.OIDAsString());
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // The argument decides whether the user is told: with false the answer is the same but no
    // message appears.
    EXPECT_FALSE(kasse.CanDelete(false));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(kasse.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Das Konto kann nicht gelöscht werden!\r\n"
        u"Im Journal gibt es 2 Buchung(en) mit diesem Konto."_s);
}

TEST_F(KontoDb, LearnerAccountIsDeletedOnlyWhenItsLearnerIsGoneAndNoBookingNamesIt)
{
    TKontoList list;
    TTestFahrschueler f(u"S000000000000001"_s, u"Muster"_s, u"Max"_s);
    list.CreateSchuelerkontoAndSave(&f, false);
    // CanDelete looks for the learner in the table, so the row has to exist there; the object
    // above is not enough.
    Exec(u"insert into FAHRSCHUELER (OID) values ('S000000000000001')"_s);
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(list.GetItems(0)->CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Das Konto kann nicht gelöscht werden!\r\n"
        u"Schülerkonten werden vom Programm automatisch verwaltet."_s);
    // Does nothing and gives no message while the learner exists, as the unchanged message count
    // further down confirms.
    list.DeleteSchuelerkonto(u"S000000000000001"_s);
    EXPECT_EQ(Count(u"KONTO"_s), 1); // the learner still exists

    Exec(u"delete from FAHRSCHUELER"_s);
    // With the learner gone the booking is now the only obstacle, so this step tests that
    // condition by itself.
    insertBooking(u"J000000000000001"_s, u"S000000000000001"_s);
    list.DeleteSchuelerkonto(u"S000000000000001"_s);
    EXPECT_EQ(Count(u"KONTO"_s), 1); // a booking names it
    EXPECT_EQ(messages.Requests().size(), 1);

    Exec(u"delete from JOURNAL"_s);
    // An OID of sixteen blanks matches no account and must come back without an exception.
    list.DeleteSchuelerkonto(QString(16, u' '));
    list.DeleteSchuelerkonto(u"S000000000000001"_s);
    EXPECT_EQ(Count(u"KONTO"_s), 0);
    // The account is gone from the list in memory as well as from the table.
    EXPECT_EQ(list.Count(), 0);
}

#include "ZusatzkostenKontoTest.moc"
