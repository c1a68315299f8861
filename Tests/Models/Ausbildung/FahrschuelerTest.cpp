/*
 * Checks the learner, the list of driving classes he already holds and the learner search, first
 * in memory and then against a test database. The plain tests fix the order of the published
 * properties, the caption rules and the byte stream of the held classes. The FahrschuelerDB tests
 * save learners through the object layer, read them back through lists, objects or visitor groups,
 * and compare the result with the rows by direct SQL. The object state runs through them all,
 * since it tells what has been loaded and whether Read still has work to do.
 */
#include "AusbildungTestSupport.h"

#include "Models/u_ExportManager.h"
#include "Models/u_HelperFahrschuelerAnzahlAusbildungen.h"
#include "Models/u_KlasseVorhandenBOM.h"
#include "Models/u_MainBOM.h"
#include "Models/u_ViewSucheFahrschueler.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

TEST(Fahrschueler, PublishedPropertiesInExchangeOrder)
{
    // The order matters as much as the names: a property that is moved, added or renamed in the
    // class makes this comparison fail, and with it changes the exchange format.
    EXPECT_EQ(DeclaredProperties(TFahrschueler::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"Anrede"_s, u"Vorname"_s, u"Nachname"_s, u"Geburtsname"_s, u"SpitzName"_s,
            u"Strasse"_s, u"StrasseZusatz"_s, u"PLZ"_s, u"Ort"_s, u"Geburtsdatum"_s, u"Geburtsort"_s,
            u"Geschlecht"_s, u"Familienstand"_s, u"Staatsangehoerigkeit"_s, u"Beruf"_s, u"Telefon1"_s,
            u"Telefon2"_s, u"Mobiltelefon"_s, u"Telefax"_s, u"EMail"_s, u"Sehhilfe"_s, u"ErsteHilfe"_s,
            u"Sofortmassnahmen"_s, u"KK_Kartentyp"_s, u"KK_Kartennummer"_s, u"KK_Pruefnummer"_s,
            u"KK_GueltigBis"_s, u"KK_Inhaber"_s, u"KK_Strasse"_s, u"KK_PLZ"_s, u"KK_Ort"_s, u"LS_Inhaber"_s,
            u"LS_Strasse"_s, u"LS_PLZ"_s, u"LS_Ort"_s, u"LS_Kreditinstitut"_s, u"LS_Kontonummer"_s,
            u"LS_BLZ"_s, u"Anlegedatum"_s, u"FahrschuleOID"_s, u"KlassenVorhanden"_s, u"Bemerkung"_s }));
    EXPECT_EQ(DeclaredProperties(TKlasseVorhanden::staticMetaObject, TPerObjAbs::staticMetaObject),
        (QStringList { u"Klasse"_s, u"Behoerde"_s, u"ErteiltAm"_s, u"ListenNummer"_s, u"ScheinNummer"_s,
            u"ProbezeitEnde"_s }));
    EXPECT_EQ(DeclaredProperties(TTreffer::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList {
            u"Aktiv"_s, u"Vorname"_s, u"Nachname"_s, u"Spitzname"_s, u"Strasse"_s, u"PLZ"_s, u"Ort"_s }));
    // Defaults of a learner nobody has edited yet; the list read and the search for active
    // learners depend on Aktiv starting as true.
    TFahrschueler neu;
    EXPECT_TRUE(neu.Aktiv());
    EXPECT_EQ(neu.Geschlecht(), u"N"_s);
    EXPECT_EQ(neu.Familienstand(), u"L"_s);
}

TEST(Fahrschueler, CaptionAndName)
{
    // The comma appears only when both names are present, so a lone surname or first name stands
    // without it. The nickname goes into the caption in brackets but not into GetName.
    const struct
    {
        const char *name;
        QString vorname, nachname, spitzname, caption, fullName;
    } cases[] = {
        { "both names", u"Max"_s, u"Muster"_s, {}, u"Muster, Max"_s, u"Muster, Max"_s },
        { "with nickname", u"Max"_s, u"Muster"_s, u"Mu"_s, u"Muster, Max (Mu)"_s, u"Muster, Max"_s },
        { "no first name", {}, u"Muster"_s, {}, u"Muster"_s, u"Muster"_s },
        { "no surname", u"Max"_s, {}, {}, u"Max"_s, u"Max"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrschueler f;
        f.SetVorname(c.vorname);
        f.SetNachname(c.nachname);
        f.SetSpitzName(c.spitzname);
        EXPECT_EQ(f.Caption(), c.caption);
        EXPECT_EQ(f.GetName(), c.fullName);
    }
}

TEST(KlasseVorhanden, HeldClassesStreamHasTheDocumentedBytes)
{
    TKlasseVorhandenList list;
    auto *b = new TKlasseVorhanden;
    b->SetKlasse(5);
    b->SetBehoerde(u"LRA Würzburg"_s);
    b->SetErteiltAm(EncodeDate(2020, 5, 15));
    // ListenNummer is left unset on purpose: an empty text must still take its place in the
    // stream, since the values carry no names and are told apart by their order.
    b->SetScheinNummer(u"B123"_s);
    b->SetProbezeitEnde(EncodeDate(2022, 5, 15));
    list.Add(b);
    QByteArray stream;
    list.SaveToStream(stream);
    // fromHex skips the blanks, which serve only to group the bytes by field.
    const QByteArray expected = QByteArray::fromHex("54504630 0201 01"
                                                    "0205" // Klasse 5
                                                    "14 0D000000 4C52412057C3BC727A62757267" // Behoerde
                                                    "11 00000000C077E540" // ErteiltAm
                                                    "0600" // ListenNummer
                                                    "0604 42313233" // ScheinNummer
                                                    "11 0000000000D3E540" // ProbezeitEnde
                                                    "00");
    // Both sides are turned into spaced hex so that a failure shows the differing bytes in
    // readable form.
    EXPECT_EQ(stream.toHex(' '), expected.toHex(' '));

    QString text;
    list.SaveToString(text);
    // The string form is the same stream in Base64 lines, so the two ways of saving cannot drift
    // apart.
    EXPECT_EQ(text, EncodeBase64Lines(expected));
    TKlasseVorhandenList gelesen;
    gelesen.LoadFromString(text);
    ASSERT_EQ(gelesen.Count(), 1);
    EXPECT_EQ(gelesen.Items(0)->Behoerde(), u"LRA Würzburg"_s);
    EXPECT_EQ(gelesen.Items(0)->ProbezeitEnde(), EncodeDate(2022, 5, 15));

    // Cut inside a second entry: the first entry stays, the half-read second is not kept.
    const QByteArray cut = expected.left(expected.size() - 1) + QByteArray::fromHex("0206 0605 4C5241");
    // The list already held one entry from the string. A count of 1 afterwards shows that loading
    // does not append to what was there.
    EXPECT_THROW(gelesen.LoadFromStream(cut), EReadError);
    ASSERT_EQ(gelesen.Count(), 1);
    EXPECT_EQ(gelesen.Items(0)->Klasse(), 5);
}

TEST(KlasseVorhanden, ClassSetsAndEmptyTexts)
{
    // The clock is fixed at 10:30 because a new entry takes its date of issue from it; the time of
    // day has to be cut off for the comparison below to hold.
    SetClock([] { return EncodeDateTime(2024, 3, 15, 10, 30); });
    TKlasseVorhandenList list;
    for (int k : { 5, 6, 24 }) {
        auto *item = new TKlasseVorhanden;
        EXPECT_EQ(item->ErteiltAm(), EncodeDate(2024, 3, 15)); // today, without time
        item->SetKlasse(k);
        list.Add(item);
    }
    // Gives up the fixed clock so that it does not reach into later tests.
    SetClock({});
    // Class numbers are bit positions: 5 gives 32 and 6 gives 64, together 96.
    EXPECT_EQ(list.GetKlassen(), 96); // B and BE; a class above 23 adds nothing
    EXPECT_EQ(list.FindKlasse(6), list.Items(1));
    EXPECT_EQ(list.FindKlasse(7), nullptr);

    QString text = u"unverändert"_s;
    TKlasseVorhandenList leer;
    leer.SaveToString(text);
    EXPECT_EQ(text, u"unverändert"_s); // an empty list leaves the text alone
    list.LoadFromString(QString());
    EXPECT_EQ(list.Count(), 3); // loading the empty text changes nothing

    // Compare with the empty text above, which left three entries. A text that is present but
    // unreadable costs the caller the old content, even though the load fails.
    EXPECT_THROW(list.LoadFromString(u"QUJDRA=="_s), EReadError);
    EXPECT_EQ(list.Count(), 0); // cleared before the signature was read
    EXPECT_EQ(list.ObjectState(), posEmpty);
}

// Owns the learners a test creates. The vector may move its unique_ptrs when it grows, but the
// learners stay where they are, so the plain pointers handed out remain valid until the fixture is
// destroyed.
class FahrschuelerDB : public AusbildungFixture
{
protected:
    // Saves the learner before returning it, so the row exists and has its OID; a later change
    // needs another Save to reach the database.
    TFahrschueler *NeuerSchueler(const QString &vorname, const QString &nachname, bool aktiv = true)
    {
        auto f = std::make_unique<TFahrschueler>();
        f->SetVorname(vorname);
        f->SetNachname(nachname);
        f->SetAktiv(aktiv);
        f->Save();
        FSchueler.push_back(std::move(f));
        return FSchueler.back().get();
    }

private:
    std::vector<std::unique_ptr<TFahrschueler>> FSchueler;
};

TEST_F(FahrschuelerDB, EveryColumnRoundTripsAndTheCardCheckCodeIsNeverStored)
{
    TFahrschueler f;
    f.SetAnrede(u"Frau"_s);
    // Forty letters that take two bytes each in UTF-8, so a length counted in bytes instead of
    // characters would show up here.
    f.SetVorname(QString(40, u'Ä'));
    f.SetNachname(u"Müller-Lüdenscheidt"_s);
    f.SetGeburtsname(u"Öztürk"_s);
    f.SetSpitzName(u"Mü"_s);
    f.SetStrasse(u"Hauptstraße 1"_s);
    f.SetStrasseZusatz(u"Hinterhaus"_s);
    f.SetPLZ(u"97070"_s);
    f.SetOrt(u"Würzburg"_s);
    f.SetGeburtsdatum(EncodeDate(2008, 2, 29));
    f.SetGeburtsort(u"Kitzingen"_s);
    f.SetGeschlecht(u"W"_s);
    f.SetFamilienstand(u"V"_s);
    f.SetStaatsangehoerigkeit(u"deutsch"_s);
    f.SetBeruf(u"Schülerin"_s);
    f.SetTelefon1(u"0931 12345"_s);
    f.SetTelefon2(u"0931 54321"_s);
    f.SetMobiltelefon(u"0171 1234567"_s);
    f.SetTelefax(u"0931 12346"_s);
    f.SetEMail(u"anna@example.de"_s);
    f.SetSehhilfe(true);
    f.SetErsteHilfe(EncodeDate(2024, 1, 13));
    f.SetSofortmassnahmen(EncodeDate(2024, 1, 14));
    f.SetKK_Kartentyp(u"Visa"_s);
    f.SetKK_Kartennummer(u"4111111111111111"_s);
    f.SetKK_Pruefnummer(u"123"_s);
    f.SetKK_GueltigBis(EncodeDate(2027, 12, 31));
    f.SetKK_Inhaber(u"Anna Müller"_s);
    f.SetKK_Strasse(u"Hauptstraße 1"_s);
    f.SetKK_PLZ(u"97070"_s);
    f.SetKK_Ort(u"Würzburg"_s);
    f.SetLS_Inhaber(u"Karl Müller"_s);
    f.SetLS_Strasse(u"Domstraße 2"_s);
    f.SetLS_PLZ(u"97070"_s);
    f.SetLS_Ort(u"Würzburg"_s);
    f.SetLS_Kreditinstitut(u"Sparkasse Mainfranken"_s);
    f.SetLS_Kontonummer(u"DE02120300000000202051"_s);
    f.SetLS_BLZ(u"BYLADEM1SWU"_s);
    f.SetAnlegedatum(EncodeDate(2024, 3, 15));
    // The driving school row is created first so that the OID set on the learner refers to
    // something that exists.
    InsertRows(u"FAHRSCHULE"_s, { u"DEF0000000000001"_s });
    f.SetFahrschuleOID(u"DEF0000000000001"_s);
    f.SetKlassenVorhanden(u"VFBGMAIBAQA="_s);
    f.SetBemerkung(u"Zeile 1\r\nZeile 2"_s);
    f.Save();
    // coalesce turns NULL into 'leer', so the answer shows that the column is NULL and not merely
    // an empty text, although '123' was set before the save.
    EXPECT_EQ(Scalar(u"select coalesce(KK_PRUEFNUMMER, 'leer') from FAHRSCHUELER"_s), u"leer"_s);

    QByteArray record;
    TComponentWriter writer(record);
    // The card number is there to prove that the card fields are written at all; without it the
    // missing check code would say little.
    f.WriteObject(&writer);
    EXPECT_TRUE(record.contains("KK_Kartennummer"));
    EXPECT_FALSE(record.contains("KK_Pruefnummer"));

    // two stages: the list columns, then the rest when the learner is opened
    TFahrschuelerList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    TFahrschueler &g = *list.Items(0);
    // posPK marks an object of which only the list columns are loaded. Its detail fields still
    // have their initial values and must not be taken for stored data until Read has run.
    EXPECT_EQ(g.ObjectState(), posPK);
    EXPECT_EQ(g.Vorname(), f.Vorname());
    EXPECT_EQ(g.Geburtsdatum(), EncodeDate(2008, 2, 29));
    EXPECT_EQ(g.KlassenVorhanden(), f.KlassenVorhanden());
    EXPECT_EQ(g.Ort(), QString()); // a detail column
    g.Read();
    EXPECT_EQ(g.ObjectState(), posClean);
    // Inherited properties come first in the Qt index, so starting at the base's count visits
    // exactly those the learner adds. A property added later is compared without a change here,
    // but the comparison proves something only if f is given a value for it above.
    for (int i = TCustomDBObject::staticMetaObject.propertyCount(); i < g.metaObject()->propertyCount();
         ++i) {
        const QMetaProperty p = g.metaObject()->property(i);
        SCOPED_TRACE(p.name());
        if (QByteArray(p.name()) == "KK_Pruefnummer")
            EXPECT_EQ(p.read(&g).toString(), QString());
        else
            EXPECT_EQ(p.read(&g), p.read(&f));
    }
    // The state is set back to clean by hand after the change. The row still holds Würzburg, so
    // the new value would be lost if Read went to the database.
    g.SetOrt(u"geändert"_s);
    g.SetObjectState(posClean);
    g.Read(); // a clean learner is not read again
    EXPECT_EQ(g.Ort(), u"geändert"_s);

    // The first save inserted, this one updates. The changed phone number proves that the update
    // ran, so the empty check code is not just left over from a save that did nothing.
    f.SetKK_Pruefnummer(u"999"_s);
    f.SetTelefon1(u"0931 99999"_s);
    f.Save();
    EXPECT_EQ(Scalar(u"select coalesce(KK_PRUEFNUMMER, 'leer') || TELEFON1 from FAHRSCHUELER"_s),
        u"leer0931 99999"_s);

    // Reads by OID through the visitor group itself, without a list and without Read; one pass has
    // to deliver both list columns and detail columns.
    TFahrschueler data;
    data.SetOIDAsString(f.OIDAsString());
    ExecuteVisitorGroup(u"READ_FAHRSCHUELER_DATA"_s, &data);
    EXPECT_EQ(data.ObjectState(), posClean);
    EXPECT_EQ(data.LS_BLZ(), u"BYLADEM1SWU"_s);
    EXPECT_EQ(data.Nachname(), f.Nachname());

    // A delete is a save too: the mark alone changes nothing in the table until Save runs.
    f.SetDeleted(true);
    f.Save();
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
}

TEST_F(FahrschuelerDB, TooLongTextRaisesAndKeepsTheLearnerNew)
{
    TFahrschueler f;
    // The setter accepts all 41 characters, and the error comes from the database on Save.
    // TKostenposten::SetBuchtext behaves differently and cuts its text to 80.
    f.SetNachname(QString(41, u'X'));
    EXPECT_THROW(f.Save(), EDatabaseError);
    EXPECT_EQ(f.ObjectState(), posCreate);
    EXPECT_EQ(Count(u"FAHRSCHUELER"_s), 0);
}

TEST_F(FahrschuelerDB, ListReadHoldsActiveLearnersBySurname)
{
    NeuerSchueler(u"Zoe"_s, u"Zimmer"_s);
    NeuerSchueler(u"Ali"_s, u"Özdemir"_s);
    // Saved as active and changed afterwards. As Adler would sort first, a filter that failed
    // would show in both the count and the order.
    TFahrschueler *ehemalig = NeuerSchueler(u"Max"_s, u"Adler"_s);
    ehemalig->SetAktiv(false);
    ehemalig->Save();
    TFahrschuelerList list;
    list.Read();
    ASSERT_EQ(list.Count(), 2);
    // Ö sorts with O here; by plain code points it would come after Z.
    EXPECT_EQ(list.Items(0)->Nachname(), u"Özdemir"_s);
    EXPECT_EQ(list.Items(1)->Nachname(), u"Zimmer"_s);
}

TEST_F(FahrschuelerDB, LearnerSearch)
{
    NeuerSchueler(u"Anna"_s, u"Müller"_s);
    NeuerSchueler(u"Bernd"_s, u"MÜLLER"_s);
    NeuerSchueler(u"Carl"_s, u"Mueller"_s);
    TFahrschueler *ehemalig = NeuerSchueler(u"Dora"_s, u"Sommermüller"_s, false);
    ehemalig->SetPLZ(u"97070"_s);
    ehemalig->Save();

    // Runs one search and returns the first names found. They are sorted because the test does not
    // rest on the order of the hits, and the first names differ for all four learners, so they
    // identify them.
    auto search = [](quint16 felder, const QString &text, bool nurAktive) {
        TTrefferList treffer;
        treffer.SetFeldAuswahl(felder);
        treffer.SetSuchtext(text);
        treffer.SetNurAktive(nurAktive);
        ExecuteVisitorGroup(u"SucheFahrschueler_Read"_s, &treffer);
        QStringList names;
        for (int i = 0; i < treffer.Count(); ++i) {
            EXPECT_EQ(treffer.Items(i)->ObjectState(), posClean);
            names << treffer.Items(i)->Vorname();
        }
        names.sort();
        return names;
    };
    // The sf constants are bit positions, so a set of fields is built by shifting. An empty set or
    // an empty text drops the text condition, and the active filter still applies.
    const quint16 nachname = 1u << TTrefferList::sfNachname;
    const quint16 plz = 1u << TTrefferList::sfPLZ;
    const struct
    {
        const char *name;
        quint16 felder;
        QString text;
        bool nurAktive;
        QStringList expected;
    } cases[] = {
        { "any case of an umlaut", nachname, u"mül"_s, true, { u"Anna"_s, u"Bernd"_s } },
        { "former learners too", nachname, u"mül"_s, false, { u"Anna"_s, u"Bernd"_s, u"Dora"_s } },
        { "postcode field only", plz, u"970"_s, false, { u"Dora"_s } },
        { "a field that is not chosen", plz, u"mül"_s, false, {} },
        { "no text: every learner", nachname, {}, false, { u"Anna"_s, u"Bernd"_s, u"Carl"_s, u"Dora"_s } },
        { "no text, only active", nachname, {}, true, { u"Anna"_s, u"Bernd"_s, u"Carl"_s } },
        { "no field, only active", 0, u"mül"_s, true, { u"Anna"_s, u"Bernd"_s, u"Carl"_s } },
        { "quotes are text, not SQL", nachname, u"x' or '1'='1"_s, false, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search(c.felder, c.text, c.nurAktive), c.expected);
    }
    // NurAktive is not set here, and the former learner is still found: by default the search
    // covers inactive learners as well.
    TTrefferList treffer;
    treffer.AddFeld(TTrefferList::sfVorname);
    treffer.SetSuchtext(u"Dora"_s);
    ExecuteVisitorGroup(u"SucheFahrschueler_Read"_s, &treffer);
    ASSERT_EQ(treffer.Count(), 1);
    EXPECT_EQ(treffer.Items(0)->OIDAsString(), ehemalig->OIDAsString());
    EXPECT_FALSE(treffer.Items(0)->Aktiv());
    EXPECT_EQ(treffer.Items(0)->Caption(), u"Sommermüller, Dora"_s);
}

TEST_F(FahrschuelerDB, TrainingsCountedInDatabaseAndInCache)
{
    TFahrschueler *f = NeuerSchueler(u"Max"_s, u"Muster"_s);
    // The trainings are local objects that are gone after each pass, so the counts below can come
    // only from the database or from a list read later.
    for (bool aktiv : { true, false, true }) {
        TAusbildung a;
        a.SetFahrschuelerOID(f->OIDAsString());
        a.SetAktiv(aktiv);
        a.Save();
    }
    EXPECT_EQ(f->CountAusbildungenInDB(), 3);
    EXPECT_EQ(f->CountAusbildungenInList(), 0); // the cache is not read for it
    Module().Cached<TAusbildungList>()->Read();
    // Two of the three trainings are active, and those are the ones counted through the cache,
    // while the database count takes in the inactive one as well.
    EXPECT_EQ(f->CountAusbildungenInList(), 2);
    EXPECT_EQ(THelperFahrschuelerAnzahlAusbildungen::GetAnzahl(QString(16, u' ')), 0);
}
