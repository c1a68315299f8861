/*
 * Pins down how an instructor behaves in memory and on its way to and from the FAHRLEHRER table.
 * The plain TEST cases need no database: they fix defaults, display texts and sort order. The
 * TEST_F cases save objects through the DatabaseFixture and then look at the result from the other
 * side, by list read, raw SQL, log text or exchange record. ObjectState is the thread through
 * them: a setter takes posEmpty to posCreate or posClean to posUpdate, Save ends in posClean, and
 * a list read leaves posPK until the object reads its own remaining columns.
 */
#include "StammdatenTestSupport.h"

#include "Core/u_Utilities.h"
#include "Models/u_FahrlehrerBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

namespace {
// The list becomes the new object's QObject parent, so the caller must not delete the returned
// pointer or use it after the list is gone.
TFahrlehrer *makeFahrlehrer(TPerObjList &list, const QString &nachname, const QString &vorname, int idx)
{
    auto *f = new TFahrlehrer;
    f->SetNachname(nachname);
    f->SetVorname(vorname);
    f->SetIdxNummer(idx);
    list.Add(f);
    return f;
}
} // namespace

// The comparison depends on order, so inserting, renaming or moving a published property fails
// here until the expected list is changed as well.
TEST(Fahrlehrer, PublishedPropertiesInDeclarationOrder)
{
    EXPECT_EQ(PublishedNamesAfter(TFahrlehrer::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Name"_s, u"Aktiv"_s, u"Anrede"_s, u"Vorname"_s, u"Nachname"_s, u"Spitzname"_s,
            u"Strasse"_s, u"StrasseZusatz"_s, u"PLZ"_s, u"Ort"_s, u"Geburtsdatum"_s, u"Geburtsort"_s,
            u"Familienstand"_s, u"Telefon1"_s, u"Telefon2"_s, u"Telefax"_s, u"Mobiltelefon"_s, u"EMail"_s,
            u"Kreditinstitut"_s, u"Zweigstelle"_s, u"Bankleitzahl"_s, u"Kontonummer"_s, u"Steuernummer"_s,
            u"SozialVersNr"_s, u"Kinderzahl"_s, u"Klassen"_s, u"IdxNummer"_s, u"Bemerkung"_s }));
}

TEST(Fahrlehrer, DefaultsNameAndCaption)
{
    TFahrlehrer f;
    EXPECT_TRUE(f.Aktiv());
    EXPECT_EQ(f.Anrede(), u"Herr"_s);
    EXPECT_EQ(f.Familienstand(), u"L"_s);
    EXPECT_EQ(f.Geburtsdatum(), 0);
    EXPECT_EQ(f.ObjectState(), posEmpty);

    // Name joins surname and first name with a comma, and Caption appends the nickname in
    // brackets. Muster, Max and Mu give "Muster, Max" and "Muster, Max (Mu)", while Jörg alone
    // gets neither a comma nor empty brackets.
    const struct
    {
        const char *name;
        QString nachname, vorname, spitzname, expectedName, expectedCaption;
    } cases[] = {
        { "surname and nickname", u"Muster"_s, {}, u"Mu"_s, u"Muster"_s, u"Muster (Mu)"_s },
        { "full name and nickname", u"Muster"_s, u"Max"_s, u"Mu"_s, u"Muster, Max"_s, u"Muster, Max (Mu)"_s },
        { "first name only", {}, u"Jörg"_s, {}, u"Jörg"_s, u"Jörg"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrlehrer g;
        g.SetNachname(c.nachname);
        g.SetVorname(c.vorname);
        g.SetSpitzname(c.spitzname);
        EXPECT_EQ(g.Name(), c.expectedName);
        EXPECT_EQ(g.Caption(), c.expectedCaption);
        // Asks again through the meta-object, because code that works with property names must see
        // the same text as a direct call.
        EXPECT_EQ(g.property("Name").toString(), c.expectedName);
    }
}

TEST(Fahrlehrer, SortByIdxNummerPutsInstructorsWithoutNumberLast)
{
    // The numbers go in as 3, 0, 1, 3. Number 1 comes first, the two 3s are ordered by caption,
    // and 0 goes last although it is the smallest value. By character code "Zeller" (Z = 90) would
    // precede "adler" (a = 97).
    TFahrlehrerList list;
    makeFahrlehrer(list, u"Zeller"_s, {}, 3);
    makeFahrlehrer(list, u"Ohne"_s, {}, 0);
    makeFahrlehrer(list, u"Eins"_s, {}, 1);
    makeFahrlehrer(list, u"adler"_s, {}, 3); // captions compared ignoring case
    // Set by hand so that the check after sorting can tell whether SortByIdxNummer marks the list
    // as changed. Sorting must also leave the list as parent of its entries.
    list.SetObjectState(posClean);
    list.SortByIdxNummer();
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order << list.GetItems(i)->Nachname();
    EXPECT_EQ(order, (QStringList { u"Eins"_s, u"adler"_s, u"Zeller"_s, u"Ohne"_s }));
    EXPECT_EQ(list.ObjectState(), posClean);
    EXPECT_EQ(list.GetItems(0)->parent(), &list);
}

class FahrlehrerDb : public DatabaseFixture
{
protected:
    // Sets each writable published property and returns the address of its argument, so nothing is
    // allocated. Aktiv, Anrede and Familienstand get values other than their defaults, which
    // exposes a column that is not stored or not read. Two objects filled here are equal in
    // content, and the tests use one as the yardstick for the other.
    static TFahrlehrer *fillAll(TFahrlehrer &f)
    {
        f.SetAktiv(false);
        f.SetAnrede(u"Frau"_s);
        f.SetVorname(u"Bärbel"_s);
        f.SetNachname(u"Öztürk-Müller"_s);
        f.SetSpitzname(u"Bä"_s);
        f.SetStrasse(u"Hauptstraße 1"_s);
        f.SetStrasseZusatz(u"Hinterhaus"_s);
        f.SetPLZ(u"97070"_s);
        f.SetOrt(u"Würzburg"_s);
        // A leap day, valid because 1980 is a leap year, so it must survive as a real calendar
        // date.
        f.SetGeburtsdatum(EncodeDate(1980, 2, 29));
        f.SetGeburtsort(u"Köln"_s);
        f.SetFamilienstand(u"V"_s);
        f.SetTelefon1(u"0931 1"_s);
        f.SetTelefon2(u"0931 2"_s);
        f.SetTelefax(u"0931 3"_s);
        f.SetMobiltelefon(u"0170 4"_s);
        f.SetEMail(u"b@example.de"_s);
        f.SetKreditinstitut(u"Sparkasse"_s);
        f.SetZweigstelle(u"Mitte"_s);
        f.SetBankleitzahl(u"79050000"_s);
        f.SetKontonummer(u"DE02790500000000123456"_s);
        f.SetSteuernummer(u"257/123/45678"_s);
        f.SetSozialVersNr(u"65170839J003"_s);
        // The largest value of an unsigned byte; held in a signed one it would come back as -1.
        f.SetKinderzahl(255);
        // Two separate bits: 32 + 64 = 96, the number expected after the list read.
        f.SetKlassen(32 | 64);
        f.SetIdxNummer(7);
        // The line break and the dash, which Latin-1 lacks, must both come back unchanged.
        f.SetBemerkung(u"Zeile 1\r\nZeile 2 – mit Gedankenstrich"_s);
        return &f;
    }
};

TEST_F(FahrlehrerDb, ListReadBringsListColumnsAndOwnReadTheRest)
{
    TFahrlehrer neu;
    fillAll(neu);
    EXPECT_EQ(neu.ObjectState(), posCreate);
    neu.Save();
    EXPECT_EQ(neu.ObjectState(), posClean);
    ASSERT_TRUE(IsValidOID(neu.OIDAsString()));

    TFahrlehrerList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ObjectState(), posClean);
    TFahrlehrer &f = *list.GetItems(0);
    // posPK marks an entry that holds its key and the list columns but not yet its details.
    EXPECT_EQ(f.ObjectState(), posPK);
    EXPECT_EQ(f.OIDAsString(), neu.OIDAsString());
    EXPECT_FALSE(f.Aktiv());
    EXPECT_EQ(f.Caption(), u"Öztürk-Müller, Bärbel (Bä)"_s);
    EXPECT_EQ(f.Geburtsdatum(), EncodeDate(1980, 2, 29));
    EXPECT_EQ(f.Telefon1(), u"0931 1"_s);
    EXPECT_EQ(f.Mobiltelefon(), u"0170 4"_s);
    EXPECT_EQ(f.Klassen(), 96);
    EXPECT_EQ(f.IdxNummer(), 7);
    EXPECT_EQ(f.Steuernummer(), QString()); // a detail column: not yet read
    // The row says "Frau"; "Herr" is still the default of a fresh object, since Anrede is a detail
    // column too.
    EXPECT_EQ(f.Anrede(), u"Herr"_s);

    list.Read(); // the list is no longer posEmpty: nothing is read twice
    EXPECT_EQ(list.Count(), 1);
    ExecuteVisitorGroup(u"TFahrlehrerList_Read"_s, &f); // the list's group ignores an instructor
    EXPECT_EQ(f.ObjectState(), posPK);

    EnsureRead(&f);
    EXPECT_EQ(f.ObjectState(), posClean);
    // Filled the same way but never saved, it supplies the expected values. The names in the loop
    // must match published properties exactly, as property() answers an unknown name with an
    // invalid QVariant.
    TFahrlehrer erwartet;
    fillAll(erwartet);
    for (const char *name : { "Anrede", "Strasse", "StrasseZusatz", "PLZ", "Ort", "Geburtsort",
             "Familienstand", "Telefon2", "Telefax", "EMail", "Kreditinstitut", "Zweigstelle", "Bankleitzahl",
             "Kontonummer", "Steuernummer", "SozialVersNr", "Kinderzahl", "Bemerkung" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.property(name), erwartet.property(name));
    }
}

TEST_F(FahrlehrerDb, EmptyBirthDateIsStoredAsZeroAndMaritalStatusReadUpperCase)
{
    TFahrlehrer f;
    f.SetNachname(u"Muster"_s);
    f.SetGeburtsdatum(NoDate); // the date editor left empty
    f.Save();
    // Builds the date as one number, independent of any date format: 1899 * 10000 + 12 * 100 + 30
    // = 18991230. That day is zero in the TDateTime count, which is why the list reads it back as
    // 0.
    EXPECT_EQ(
        Scalar(u"select extract(year from GEBURTSDATUM) * 10000 + extract(month from GEBURTSDATUM) * 100 "
               u"+ extract(day from GEBURTSDATUM) from FAHRLEHRER"_s),
        u"18991230"_s);
    // Plain SQL bypasses the setter and puts a lower-case letter into the row, so the upper case
    // can only come from reading.
    Exec(u"update FAHRLEHRER set FAMILIENSTAND = 'v'"_s);

    TFahrlehrerList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItems(0)->Geburtsdatum(), 0);
    // Familienstand is not among the list columns; without this Read the entry would still show
    // its default "L".
    list.GetItems(0)->Read();
    EXPECT_EQ(list.GetItems(0)->Familienstand(), u"V"_s);
}

TEST_F(FahrlehrerDb, UpdateAndDelete)
{
    TFahrlehrer f;
    fillAll(f);
    f.Save();
    f.SetNachname(u"Neu"_s);
    EXPECT_EQ(f.ObjectState(), posUpdate);
    f.Save();
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRLEHRER where OID = :P1"_s, f.OIDAsString()), u"Neu"_s);
    // A column the change did not touch must keep its value through the update.
    EXPECT_EQ(Scalar(u"select STEUERNUMMER from FAHRLEHRER where OID = :P1"_s, f.OIDAsString()),
        u"257/123/45678"_s);
    EXPECT_EQ(Scalar(u"select AKTIV from FAHRLEHRER"_s), u"F"_s);

    // Deleting takes the mark and then a Save. The object outlives its row and reports posDeleted.
    f.SetDeleted(true);
    f.Save();
    EXPECT_EQ(f.ObjectState(), posDeleted);
    EXPECT_EQ(Count(u"FAHRLEHRER"_s), 0);
}

TEST_F(FahrlehrerDb, FailedSaveRaisesAndKeepsTheObjectDirty)
{
    TFahrlehrer f;
    f.SetNachname(QString(41, u'X')); // longer than the column
    EXPECT_THROW(f.Save(), EDatabaseError);
    // The state must not advance on failure: posCreate still says that there is no row and that
    // the next Save has to insert.
    EXPECT_EQ(f.ObjectState(), posCreate);
    EXPECT_EQ(Count(u"FAHRLEHRER"_s), 0);
}

TEST_F(FahrlehrerDb, NextIndexNumberFollowsTheHighest)
{
    EXPECT_EQ(TFahrlehrer::GetNextIdxNummer(), 1);
    TFahrlehrer a;
    a.SetIdxNummer(5);
    a.Save();
    TFahrlehrer b;
    b.SetIdxNummer(5); // numbers may repeat
    b.Save();
    // True although a holds 5 as well, so this check does not stop a duplicate. The next number is
    // the highest plus one, 5 + 1 = 6, and not the row count plus one, which would be 3.
    EXPECT_TRUE(b.IsIdxNummerUnique());
    EXPECT_EQ(TFahrlehrer::GetNextIdxNummer(), 6);
}

TEST_F(FahrlehrerDb, PersonalAndBankDataNeverReachTheLog)
{
    QString log;
    // The sink holds a reference to the local string, so it has to be removed before the string
    // goes out of scope.
    TLog::Instance().SetSink([&log](const QString &line) { log += line + u'\n'; });
    TFahrlehrer f;
    fillAll(f);
    f.Save();
    TFahrlehrer g;
    fillAll(g);
    g.SetOrt(QString(41, u'X')); // a failed save writes its error to the log
    EXPECT_THROW(g.Save(), EDatabaseError);
    TLog::Instance().SetSink({});

    // Proves that the failed save did reach the sink; with an empty log the checks below would
    // pass without testing anything.
    EXPECT_TRUE(log.contains(u"Error"_s));
    for (const QString &secret : { g.Steuernummer(), g.SozialVersNr(), g.Kontonummer(), g.Bankleitzahl() }) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(log.contains(secret));
    }
}

TEST_F(FahrlehrerDb, ExchangeRecordCarriesListAndDetailColumns)
{
    TFahrlehrer f;
    fillAll(f);
    f.Save();
    const QList<TExchangeRecord> records = ReadFullReplication(TFahrlehrer::staticMetaObject);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].ClassName, u"TFahrlehrer"_s);
    EXPECT_EQ(records[0].Values.value(u"ObjectOID"_s).toString(), f.OIDAsString());
    // Nachname is a list column and Steuernummer a detail column, so the record has to draw on
    // both groups.
    EXPECT_EQ(records[0].Values.value(u"Nachname"_s).toString(), u"Öztürk-Müller"_s);
    EXPECT_EQ(records[0].Values.value(u"Steuernummer"_s).toString(), u"257/123/45678"_s);
    EXPECT_EQ(records[0].Values.value(u"Kinderzahl"_s).toInt(), 255);
    EXPECT_FALSE(records[0].Values.contains(u"Name"_s)); // read-only: not part of the record
}

TEST_F(FahrlehrerDb, DeleteGuardRefusesWhenTheCountFails)
{
    TFahrlehrer f;
    f.SetNachname(u"Muster"_s);
    f.Save();
    // Disconnected after the Save, so the instructor is stored and just the counting fails. A
    // count that cannot be made must block deletion as if entries had been found.
    gTIPerMgr().DisconnectDatabase(); // no database to answer
    ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
    // With false the guard answers silently, with true it also shows the reason. The single
    // request counted below therefore belongs to the second call.
    EXPECT_FALSE(f.CanDelete(false));
    EXPECT_TRUE(messages.Requests().isEmpty());
    EXPECT_FALSE(f.CanDelete(true));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Icon, mtError);
    EXPECT_TRUE(messages.Requests()[0].Text.startsWith(u"Der Fahrlehrer kann nicht gelöscht werden!\r\n"_s));
}

TEST_F(FahrlehrerDb, DeleteGuardCountsLessonsTheoryLessonsAndGuideMarks)
{
    const QString expected = u"Der Fahrlehrer kann nicht gelöscht werden!\r\n"
                             u"Es wurden die Fahrstunden, der Theorieunterricht und Punkte im\r\n"
                             u"Leitfaden überprüft. Für den Fahrlehrer wurden Einträge gefunden!"_s;
    const struct
    {
        const char *name;
        const char *table;
    } cases[] = {
        { "practical lesson", "PRAXISFAHRSTUNDE" },
        { "theory lesson", "THEORIEUNTERRICHT" },
        { "ticked-off guide point", "LEITFADENPUNKT" },
    };
    // Runs on across the cases so that the inserted rows get different OIDs.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh instructor per case, because the previous one stays blocked by its row.
        // CanDelete turning from true to false then depends on the one table just filled.
        TFahrlehrer f;
        f.SetNachname(u"Muster"_s);
        f.Save();
        EXPECT_TRUE(f.CanDelete(true));
        // A table name cannot be bound as a parameter, so it is put into the text, while the
        // values are bound.
        Exec(u"insert into %1 (OID, FAHRLEHRER_OID) values (:P1, :P2)"_s.arg(QLatin1String(c.table)),
            { u"R00000000000000%1"_s.arg(++n), f.OIDAsString() });
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        EXPECT_FALSE(f.CanDelete(false));
        EXPECT_TRUE(messages.Requests().isEmpty());
        EXPECT_FALSE(f.CanDelete(true));
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests()[0].Text, expected);
    }
}
