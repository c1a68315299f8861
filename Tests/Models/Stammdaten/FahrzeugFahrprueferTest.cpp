/*
 * Checks vehicles and driving examiners, from published properties and captions up to storage,
 * delete guards and change detection. The plain tests work on objects in memory, while the
 * database tests fill an object through its setters, call Save, read it back and compare the rows
 * with raw SQL. A vehicle list delivers part of the fields and needs a Read on the single object
 * for the rest, whereas an examiner list delivers complete objects. The delete guards count
 * referring rows that the tests insert by hand, and a recording presenter captures the message.
 */
#include "StammdatenTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_FahrprueferBOM.h"
#include "Models/u_FahrzeugBOM.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

TEST(Fahrzeug, PublishedPropertiesDefaultsAndCaption)
{
    EXPECT_EQ(PublishedNamesAfter(TFahrzeug::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"Bezeichnung"_s, u"Hersteller"_s, u"Fahrzeugtyp"_s, u"Kennzeichen"_s,
            u"SchluesselNr"_s, u"FahrgestellNr"_s, u"Erstzulassung"_s, u"Klassen"_s, u"IdxNummer"_s }));
    TFahrzeug f;
    EXPECT_TRUE(f.Aktiv());
    EXPECT_EQ(f.Fahrzeugtyp(), u"P"_s);
    f.SetBezeichnung(u"VW Golf"_s);
    EXPECT_EQ(f.Caption(), u"VW Golf"_s);
    // The plate joins the caption in parentheses once it is set; without it the designation stands
    // alone.
    f.SetKennzeichen(u"AB-C 123"_s);
    EXPECT_EQ(f.Caption(), u"VW Golf (AB-C 123)"_s);
}

TEST(Fahrzeug, SortByIdxNummerThenDesignation)
{
    TFahrzeugList list;
    const struct
    {
        const char *bezeichnung;
        int idx;
    } items[]
        = { { "ohne Nummer", 0 }, { "zeta", 5 }, { "Letzte Nummer", 999999 }, { "Alpha", 5 }, { "beta", 5 } };
    // The rows go in unsorted. Number 0 counts as no number and must land behind 999999, and the
    // three vehicles that share 5 fall back to the designation: Alpha, beta, zeta.
    for (const auto &i : items) {
        auto *f = new TFahrzeug;
        f->SetBezeichnung(QString::fromUtf8(i.bezeichnung));
        f->SetKennzeichen(u"ZZ-A 1"_s); // the caption is not the sort key
        f->SetIdxNummer(i.idx);
        list.Add(f);
    }
    list.SortByIdxNummer();
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order << list.GetItems(i)->Bezeichnung();
    EXPECT_EQ(
        order, (QStringList { u"Alpha"_s, u"beta"_s, u"zeta"_s, u"Letzte Nummer"_s, u"ohne Nummer"_s }));
}

TEST(Fahrpruefer, PublishedPropertiesAndCaption)
{
    EXPECT_EQ(PublishedNamesAfter(TFahrpruefer::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Vorname"_s, u"Nachname"_s, u"Geburtsdatum"_s, u"Telefon"_s, u"Mobiltelefon"_s,
            u"Telefax"_s, u"EMail"_s, u"Klassen"_s, u"Bemerkung"_s }));
    TFahrpruefer p;
    p.SetNachname(u"Weber"_s);
    EXPECT_EQ(p.Caption(), u"Weber"_s);
    // The comma belongs to the first name: a surname alone shows no trailing separator.
    p.SetVorname(u"Anna"_s);
    EXPECT_EQ(p.Caption(), u"Weber, Anna"_s);
}

class FahrzeugDb : public DatabaseFixture
{
};

TEST_F(FahrzeugDb, TwoStageReadUpdateAndDelete)
{
    TFahrzeug neu;
    neu.SetBezeichnung(u"MAN TGX – Sattelzug"_s);
    neu.SetHersteller(u"MAN"_s);
    neu.SetFahrzeugtyp(u"L"_s);
    neu.SetKennzeichen(u"WÜ-LZ 99"_s);
    neu.SetSchluesselNr(u"0817/ABC"_s);
    neu.SetFahrgestellNr(u"WMA06XZZ0123456"_s);
    neu.SetErstzulassung(EncodeDate(2020, 2, 29));
    // Two separate bits, 512 and 1024, which read back as the combined mask 1536.
    neu.SetKlassen(512 | 1024);
    neu.SetIdxNummer(4);
    neu.Save();

    TFahrzeugList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    TFahrzeug &f = *list.GetItems(0);
    // posPK marks an object of which the list has loaded the key and a part of the fields.
    // Hersteller and Erstzulassung still hold their empty values below although the row contains
    // them, so code that takes a vehicle from a list must call Read before it uses them.
    EXPECT_EQ(f.ObjectState(), posPK);
    EXPECT_EQ(f.Caption(), u"MAN TGX – Sattelzug (WÜ-LZ 99)"_s);
    EXPECT_EQ(f.Klassen(), 1536);
    EXPECT_EQ(f.IdxNummer(), 4);
    EXPECT_EQ(f.Hersteller(), QString());
    EXPECT_EQ(f.Erstzulassung(), 0);
    f.Read();
    EXPECT_EQ(f.ObjectState(), posClean);
    EXPECT_EQ(f.Hersteller(), u"MAN"_s);
    EXPECT_EQ(f.Fahrzeugtyp(), u"L"_s);
    EXPECT_EQ(f.SchluesselNr(), u"0817/ABC"_s);
    EXPECT_EQ(f.FahrgestellNr(), u"WMA06XZZ0123456"_s);
    EXPECT_EQ(f.Erstzulassung(), EncodeDate(2020, 2, 29));

    // Saving after the full Read must keep the untouched columns, which the HERSTELLER check
    // confirms; the cleared flag is stored as the text F.
    f.SetAktiv(false);
    f.Save();
    EXPECT_EQ(Scalar(u"select AKTIV from FAHRZEUG"_s), u"F"_s);
    EXPECT_EQ(Scalar(u"select HERSTELLER from FAHRZEUG"_s), u"MAN"_s);
    f.SetDeleted(true);
    f.Save();
    EXPECT_EQ(Count(u"FAHRZEUG"_s), 0);
    // The deleted vehicle had number 4. With the table empty the numbering starts over at 1, so it
    // follows the rows present.
    EXPECT_EQ(TFahrzeug::GetNextIdxNummer(), 1);
}

TEST_F(FahrzeugDb, EmptyFirstRegistrationIsStoredAsNoDate)
{
    TFahrzeug f;
    f.SetBezeichnung(u"Roller"_s);
    f.SetErstzulassung(NoDate); // the date editor left empty
    f.Save();
    const QList<TExchangeRecord> records = ReadFullReplication(TFahrzeug::staticMetaObject);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].Values.value(u"ObjectOID"_s).toString(), f.OIDAsString());
    EXPECT_EQ(records[0].Values.value(u"Bezeichnung"_s).toString(), u"Roller"_s);
    // Not set above: the default type P of a new vehicle is written too.
    EXPECT_EQ(records[0].Values.value(u"Fahrzeugtyp"_s).toString(), u"P"_s);
    EXPECT_FALSE(records[0].Values.contains(u"Erstzulassung"_s)); // zero dates are not written
}

TEST_F(FahrzeugDb, DeleteGuardNamesTheNumberOfLessons)
{
    TFahrzeug f;
    f.SetBezeichnung(u"VW Golf"_s);
    f.Save();
    EXPECT_TRUE(f.CanDelete(true));
    for (int i = 1; i <= 3; ++i)
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, FAHRZEUG_OID) values (:P1, :P2)"_s,
            { u"P00000000000000%1"_s.arg(i), f.OIDAsString() });
    // Answers a message with mrOk in place of a user and records the request, so that the text and
    // the number of messages can be checked.
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(f.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Das Fahrzeug kann nicht gelöscht werden!\r\n"
        u"In den Fahrstunden gibt es 3 Einträge für dieses Fahrzeug."_s);
}

// Lessons and planned lessons both keep a vehicle; the message names everything at once.
TEST_F(FahrzeugDb, DeleteGuardNamesLessonsAndPlannedLessonsTogether)
{
    TFahrzeug f;
    f.SetBezeichnung(u"VW Golf"_s);
    f.Save();
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, FAHRZEUG_OID) values ('P000000000000001', :P1)"_s,
        { f.OIDAsString() });
    for (int i = 1; i <= 2; ++i)
        Exec(u"insert into PLANUNG (OID, FAHRZEUG_OID, ITEMTYP) values (:P1, :P2, 'F')"_s,
            { u"L00000000000000%1"_s.arg(i), f.OIDAsString() });
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // With false the guard gives the same refusal but stays silent, as the empty request list
    // proves; the call with true presents the message.
    EXPECT_FALSE(f.CanDelete(false));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(f.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    // One request carries both reasons, with a line for each referring table: 1 lesson, then 2
    // planning rows.
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Das Fahrzeug kann nicht gelöscht werden!\r\n"
        u"In den Fahrstunden gibt es 1 Einträge für dieses Fahrzeug.\r\n"
        u"In der Planung gibt es 2 Einträge für dieses Fahrzeug."_s);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
}

class FahrprueferDb : public DatabaseFixture
{
};

TEST_F(FahrprueferDb, ListIsSortedByNameAndComplete)
{
    const struct
    {
        QString nachname, vorname;
    } names[] = { { u"Weber"_s, u"Zoe"_s }, { u"Adam"_s, u"Ute"_s }, { u"Weber"_s, u"Anna"_s } };
    // Saved out of order: the list has to sort by surname and then by first name, which puts Anna
    // before Zoe among the two Weber rows.
    for (const auto &n : names) {
        TFahrpruefer p;
        p.SetNachname(n.nachname);
        p.SetVorname(n.vorname);
        p.SetGeburtsdatum(NoDate);
        p.SetBemerkung(u"Prüft freitags"_s);
        p.SetKlassen(32);
        p.Save();
    }
    TFahrprueferList list;
    list.Read();
    QStringList order;
    for (int i = 0; i < list.Count(); ++i) {
        // A single Read of the list suffices for examiners: the objects are posClean at once and
        // even the remark is there, unlike the vehicles above.
        EXPECT_EQ(list.GetItems(i)->ObjectState(), posClean);
        EXPECT_EQ(list.GetItems(i)->Bemerkung(), u"Prüft freitags"_s);
        EXPECT_EQ(list.GetItems(i)->Geburtsdatum(), 0);
        order << list.GetItems(i)->Caption();
    }
    EXPECT_EQ(order, (QStringList { u"Adam, Ute"_s, u"Weber, Anna"_s, u"Weber, Zoe"_s }));

    TFahrpruefer &p = *list.GetItems(0);
    p.SetTelefon(u"0931 5"_s);
    p.Save();
    EXPECT_EQ(Scalar(u"select TELEFON from FAHRPRUEFER where OID = :P1"_s, p.OIDAsString()), u"0931 5"_s);
    p.SetDeleted(true);
    p.Save();
    EXPECT_EQ(Count(u"FAHRPRUEFER"_s), 2);
    EXPECT_EQ(ReadFullReplication(TFahrpruefer::staticMetaObject).size(), 2);
}

TEST_F(FahrprueferDb, DeleteGuardCountsExams)
{
    TFahrpruefer p;
    p.SetNachname(u"Weber"_s);
    p.Save();
    EXPECT_TRUE(p.CanDelete(true));
    Exec(u"insert into PRUEFUNGSTERMIN (OID, FAHRPRUEFER_OID) values ('E000000000000001', :P1)"_s,
        { p.OIDAsString() });
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    EXPECT_FALSE(p.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text,
        u"Der Fahrprüfer kann nicht gelöscht werden!\r\n"
        u"In den Prüfungsterminen gibt es 1 Einträge für diesen Fahrprüfer."_s);
}

TEST_F(FahrzeugDb, TheListNoticesStoresOfAnotherWorkstationByTheTableCounter)
{
    TFahrzeugList list;
    EXPECT_FALSE(list.TableChangedSinceRead()); // never read
    // From here the list has a counter value to compare with; a change is judged against the
    // moment of this Read.
    list.Read();
    EXPECT_FALSE(list.TableChangedSinceRead());
    // The fixture's statements run on a connection of their own, like a second workstation.
    const struct
    {
        const char *name;
        QString sql;
    } stores[] = {
        { "insert", u"insert into FAHRZEUG (OID, BEZEICHNUNG) values ('DEF0000000000A01', 'Golf')"_s },
        { "update", u"update FAHRZEUG set BEZEICHNUNG = 'Polo'"_s },
        { "delete", u"delete from FAHRZEUG"_s },
    };
    // The order matters: the insert supplies the row that the update changes and the delete
    // removes.
    for (const auto &c : stores) {
        SCOPED_TRACE(c.name);
        Exec(c.sql);
        EXPECT_TRUE(list.TableChangedSinceRead());
        // Clear comes first because a filled list is not read again; the new Read then takes the
        // current counter and the change is settled.
        list.Clear();
        list.Read();
        EXPECT_FALSE(list.TableChangedSinceRead());
    }
    Exec(u"update FAHRPRUEFER set NACHNAME = 'X'"_s); // another table
    EXPECT_FALSE(list.TableChangedSinceRead());
    list.Clear();
    EXPECT_FALSE(list.TableChangedSinceRead()); // empty: read anyway when used
}
