/*
 * Covers the branch class, its list and the cached copy of that list in TdmDataBase, from display
 * texts to exchange records. Rows are mostly written with plain SQL, so what a list shows must
 * come from reading and not from objects set up earlier. A list can also hold branches that have
 * no row: those added with AddBranch and the installation's own branch from the options. Such
 * entries stay posEmpty, and several tests check that reading or refreshing neither drops nor
 * duplicates them.
 */
#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrschuleBOM.h"

using namespace Qt::StringLiterals;

namespace {
// Plain UTF-16 literals need no construction at program start; each use turns them into a QString
// with fromUtf16.
constexpr auto Nord = u"F000000000000001";
constexpr auto Sued = u"F000000000000002";

// The setters move the state on, so it is put back to posEmpty at the end. The branch then has an
// address but counts as one that was never read or stored.
TFahrschule *addBranch(TFahrschuleList &list, const QString &oid, const QString &name)
{
    TFahrschule *f = list.AddBranch(oid, name);
    f->SetPLZ(u"12345"_s);
    f->SetOrt(u"Musterstadt"_s);
    f->SetObjectState(posEmpty);
    return f;
}
} // namespace

TEST(Fahrschule, PublishedPropertiesCaptionAndAddress)
{
    EXPECT_EQ(PublishedNamesAfter(TFahrschule::staticMetaObject, TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"Name"_s, u"Strasse"_s, u"StrasseZusatz"_s, u"PLZ"_s, u"Ort"_s,
            u"Telefon1"_s, u"Telefon2"_s, u"Mobiltelefon"_s, u"Telefax"_s, u"EMail"_s, u"Homepage"_s,
            u"Kreditinstitut"_s, u"Zweigstelle"_s, u"Bankleitzahl"_s, u"Kontonummer"_s, u"Zentrale"_s }));
    TFahrschule f;
    EXPECT_TRUE(f.Aktiv());
    EXPECT_FALSE(f.Zentrale());
    // Caption keeps its fixed pattern of name, then postcode and town in brackets, even when all
    // three are empty, which leaves " ( )". GetNameMitAnschrift instead drops the separators of
    // missing parts.
    EXPECT_EQ(f.Caption(), u" ( )"_s);
    f.SetName(u"Filiale Nord"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord"_s);
    f.SetStrasse(u"Hauptstr. 1"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord, Hauptstr. 1"_s);
    // The street is cleared so that the town stands alone: without a postcode there must be no
    // stray space before it. The later steps add one part at a time up to the full address.
    f.SetStrasse(QString());
    f.SetOrt(u"Musterstadt"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord, Musterstadt"_s);
    f.SetPLZ(u"12345"_s);
    f.SetOrt(u"Musterstadt"_s);
    EXPECT_EQ(f.Caption(), u"Filiale Nord (12345 Musterstadt)"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord, 12345 Musterstadt"_s);
    f.SetStrasse(u"Hauptstr. 1"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord, Hauptstr. 1, 12345 Musterstadt"_s);
    f.SetStrasseZusatz(u"Hof"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord, Hauptstr. 1 (Hof), 12345 Musterstadt"_s);
}

class FahrschuleDb : public DatabaseFixture
{
protected:
    // Drops the options before the base class cleans up. An own branch set by one test would
    // otherwise turn up as an extra entry in the lists of the next.
    void TearDown() override
    {
        freeOptions();
        DatabaseFixture::TearDown();
    }
};

TEST_F(FahrschuleDb, FirstSaveInsertsLaterSavesUpdate)
{
    TFahrschuleList list;
    TFahrschule *nord = addBranch(list, QString::fromUtf16(Nord), u"Filiale Nord"_s);
    EXPECT_EQ(list.Count(), 1);
    // A known OID returns the existing entry and ignores the new name; the row saved below still
    // says "Filiale Nord".
    EXPECT_EQ(list.AddBranch(QString::fromUtf16(Nord), u"doppelt"_s), nord); // one entry per branch

    EnsureRead(&list);
    EXPECT_EQ(nord->ObjectState(), posEmpty); // no row yet
    // Reading a branch without a row must leave it posEmpty and not posClean, because the next
    // change then leads to posCreate and so to an insert.
    EnsureRead(nord);
    EXPECT_EQ(nord->ObjectState(), posEmpty);

    nord->SetStrasse(u"Hauptstraße 1"_s);
    nord->SetTelefon1(u"0931 1"_s);
    nord->SetHomepage(u"https://example.de/nord"_s);
    nord->SetZentrale(true);
    EXPECT_EQ(nord->ObjectState(), posCreate);
    nord->Save();
    EXPECT_EQ(Count(u"FAHRSCHULE"_s), 1);
    // The leading "TT" is ZENTRALE followed by AKTIV, stored as letters. Postcode and town were
    // set before addBranch reset the state, so the insert has to write them too and not just the
    // later changes.
    EXPECT_EQ(Scalar(u"select ZENTRALE || AKTIV || NAME || ', ' || STRASSE || ', ' || PLZ || ' ' || ORT "
                     "from FAHRSCHULE"_s),
        u"TTFiliale Nord, Hauptstraße 1, 12345 Musterstadt"_s);

    nord->SetKontonummer(u"DE02790500000000123456"_s);
    // After a successful Save the same kind of setter call leads to posUpdate. The row count
    // staying at 1 and the unchanged name show that the second Save updated the row.
    EXPECT_EQ(nord->ObjectState(), posUpdate);
    nord->Save();
    EXPECT_EQ(Count(u"FAHRSCHULE"_s), 1);
    EXPECT_EQ(
        Scalar(u"select KONTONUMMER || NAME from FAHRSCHULE"_s), u"DE02790500000000123456Filiale Nord"_s);
}

TEST_F(FahrschuleDb, ListReadTakesEveryRowWithItsAddress)
{
    Exec(u"insert into FAHRSCHULE (OID, NAME, STRASSE, STRASSEZUSATZ, PLZ, ORT, TELEFON1, MOBILTELEFON, "
         u"TELEFON2, EMAIL, KONTONUMMER, ZENTRALE) values (:P1, 'Filiale Nord', 'Hauptstr. 1', 'Hof', "
         u"'12345', "
         u"'Musterstadt', '0931 1', '0170 1', '0931 2', 'nord@example.de', '123', 'T')"_s,
        { QString::fromUtf16(Nord) });
    // a branch of the school that arrived with another branch's data
    Exec(u"insert into FAHRSCHULE (OID, NAME, PLZ, ORT, TELEFON1, AKTIV) "
         u"values ('F000000000000009', 'Filiale Süd', '97070', 'Würzburg', '0931 9', 'F')"_s);
    // An OID of nothing but blanks identifies no branch, so this row must be skipped.
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1) values ('                ', 'leer')"_s);

    TFahrschuleList list;
    // Its OID matches none of the rows. The expected three entries are this one, Filiale Nord and
    // Filiale Süd.
    TFahrschule *ohneZeile = addBranch(list, QString::fromUtf16(Sued), u"Neue Filiale"_s);
    list.Read();
    ASSERT_EQ(list.Count(), 3) << "a row with a blank OID makes no entry";
    EXPECT_EQ(ohneZeile->ObjectState(), posEmpty);
    auto *nord = qobject_cast<TFahrschule *>(list.Find(QString::fromUtf16(Nord)));
    auto *sued = qobject_cast<TFahrschule *>(list.Find(u"F000000000000009"_s));
    // qobject_cast passes on a null pointer, so a branch that was not found stops the test here,
    // before it is dereferenced.
    ASSERT_TRUE(nord && sued);
    // Still posPK although the list read already fills the contact and bank columns; the entry's
    // own Read is what makes it posClean.
    EXPECT_EQ(nord->ObjectState(), posPK);
    EXPECT_EQ(nord->Caption(), u"Filiale Nord (12345 Musterstadt)"_s);
    EXPECT_EQ(nord->GetNameMitAnschrift(), u"Filiale Nord, Hauptstr. 1 (Hof), 12345 Musterstadt"_s);
    EXPECT_EQ(nord->Telefon1(), u"0931 1"_s);
    EXPECT_EQ(nord->Mobiltelefon(), u"0170 1"_s);
    // letterheads print the cached entry: it holds every column
    EXPECT_EQ(nord->EMail(), u"nord@example.de"_s);
    EXPECT_EQ(nord->Telefon2(), u"0931 2"_s);
    EXPECT_EQ(nord->Kontonummer(), u"123"_s);
    EXPECT_TRUE(nord->Zentrale());
    // The insert names no AKTIV, and the branch must count as active all the same. Likewise
    // Filiale Süd has no ZENTRALE and must read as false.
    EXPECT_TRUE(nord->Aktiv());
    EXPECT_EQ(sued->Caption(), u"Filiale Süd (97070 Würzburg)"_s);
    EXPECT_FALSE(sued->Aktiv());
    EXPECT_FALSE(sued->Zentrale());

    // Reading the entry again by itself must not blank what the list read had brought.
    nord->Read();
    EXPECT_EQ(nord->ObjectState(), posClean);
    EXPECT_EQ(nord->Telefon2(), u"0931 2"_s);
    EXPECT_EQ(nord->EMail(), u"nord@example.de"_s);
    EXPECT_EQ(nord->Kontonummer(), u"123"_s);
    EXPECT_EQ(nord->Name(), u"Filiale Nord"_s);
}

TEST_F(FahrschuleDb, ClearedListIsReadAgainWithTheRowsOfAnImport)
{
    TdmDataBase dm;
    auto *list = dm.Cached<TFahrschuleList>();
    ASSERT_NE(list, nullptr);
    // An empty result counts as read too. The row inserted next would stay unseen if the list were
    // not closed in between.
    EnsureRead(list);
    EXPECT_EQ(list->Count(), 0);

    // as the import does: rows written, then the master lists closed
    Exec(
        u"insert into FAHRSCHULE (OID, NAME, PLZ, ORT) values (:P1, 'Filiale Nord', '12345', 'Musterstadt')"_s,
        { QString::fromUtf16(Nord) });
    // Empties the list and sets it back to posEmpty, so that EnsureRead queries again. The list
    // object itself survives, which keeps the pointer from Cached valid.
    dm.CloseStammdaten();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->ObjectState(), posEmpty);
    EnsureRead(list);
    ASSERT_NE(dm.FindFahrschule(QString::fromUtf16(Nord)), nullptr);
    QString caption;
    dm.GetFahrschuleCaption(QString::fromUtf16(Nord), caption);
    EXPECT_EQ(caption, u"Filiale Nord (12345 Musterstadt)"_s);
    // A blank OID, as a field without a branch may hold, must find nothing.
    EXPECT_EQ(dm.FindFahrschule(QString(16, u' ')), nullptr);
}

TEST_F(FahrschuleDb, TheInstallationsOwnBranchIsInTheListAlsoBeforeItHasARow)
{
    // The options have to be set before Read, since the list takes the OID and name of the own
    // branch from there.
    GetOptions().SetFahrschuleOID(QString::fromUtf16(Sued));
    GetOptions().SetFahrschuleName(u"Fahrschule Süd"_s);
    TFahrschuleList ohneZeile;
    ohneZeile.Read();
    ASSERT_EQ(ohneZeile.Count(), 1);
    EXPECT_EQ(ohneZeile.GetItems(0)->Name(), u"Fahrschule Süd"_s);
    EXPECT_EQ(ohneZeile.GetItems(0)->ObjectState(), posEmpty);

    Exec(u"insert into FAHRSCHULE (OID, NAME, TELEFON1) values (:P1, 'Fahrschule Süd', '0931 7')"_s,
        { QString::fromUtf16(Sued) });
    // Now the own branch is known from the options and from its row. Both carry the same OID and
    // must merge into one entry, which has the row's phone number and is posPK instead of
    // posEmpty.
    TFahrschuleList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItems(0)->OIDAsString(), QString::fromUtf16(Sued));
    EXPECT_EQ(list.GetItems(0)->Name(), u"Fahrschule Süd"_s);
    EXPECT_EQ(list.GetItems(0)->Telefon1(), u"0931 7"_s);
    EXPECT_EQ(list.GetItems(0)->ObjectState(), posPK);
}

// The cached branch list follows what other workstations store, as the other master lists do;
// the installation's own branch, which has no row yet, stays in it.
TEST_F(FahrschuleDb, TheCachedListFollowsBranchesStoredElsewhereAndKeepsTheOwnBranchWithoutRow)
{
    GetOptions().SetFahrschuleOID(QString::fromUtf16(Sued));
    GetOptions().SetFahrschuleName(u"Fahrschule Süd"_s);
    Exec(
        u"insert into FAHRSCHULE (OID, NAME, PLZ, ORT) values (:P1, 'Filiale Nord', '12345', 'Musterstadt')"_s,
        { QString::fromUtf16(Nord) });
    TdmDataBase dm;
    auto *list = dm.Cached<TFahrschuleList>();
    ASSERT_NE(list, nullptr);
    EnsureRead(list);
    // One entry from the row and one from the options.
    ASSERT_EQ(list->Count(), 2);
    TFahrschule *nord = dm.FindFahrschule(QString::fromUtf16(Nord));
    TFahrschule *sued = dm.FindFahrschule(QString::fromUtf16(Sued));
    ASSERT_TRUE(nord && sued);

    // Written past the objects, as another workstation would do it, so the cached entry still has
    // the old name until the refresh.
    Exec(u"update FAHRSCHULE set NAME = 'Filiale Nord-Ost' where OID = :P1"_s, { QString::fromUtf16(Nord) });
    EXPECT_TRUE(list->TableChangedSinceRead());
    dm.RefreshCachedLists();
    // The refresh must update the existing object, not replace it, because other code may hold the
    // pointer.
    EXPECT_EQ(dm.FindFahrschule(QString::fromUtf16(Nord)), nord); // taken in place
    EXPECT_EQ(nord->Name(), u"Filiale Nord-Ost"_s);
    // This branch has no row to be matched with, so a refresh that removed entries missing from
    // the table would lose it.
    EXPECT_EQ(dm.FindFahrschule(QString::fromUtf16(Sued)), sued);
    EXPECT_EQ(sued->Name(), u"Fahrschule Süd"_s);
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(FahrschuleDb, ExchangeRecordCarriesTheRowWithNameAndAddress)
{
    Exec(u"insert into FAHRSCHULE (OID, NAME, STRASSE, PLZ, ORT, TELEFON1, MOBILTELEFON, HOMEPAGE, ZENTRALE, "
         u"AKTIV) values (:P1, 'Filiale Nord', 'Hauptstr. 1', '12345', 'Musterstadt', '0931 1', '0170 1', "
         u"'https://example.de', 'T', 'F')"_s,
        { QString::fromUtf16(Nord) });
    // Works from the class description and the table; no branch object is created here. Unlike the
    // instructor's composed name, Name is a stored column and belongs to the record.
    const QList<TExchangeRecord> records = ReadFullReplication(TFahrschule::staticMetaObject);
    ASSERT_EQ(records.size(), 1);
    const auto &v = records[0].Values;
    EXPECT_EQ(records[0].ClassName, u"TFahrschule"_s);
    EXPECT_EQ(v.value(u"ObjectOID"_s).toString(), QString::fromUtf16(Nord));
    EXPECT_EQ(v.value(u"Name"_s).toString(), u"Filiale Nord"_s);
    EXPECT_EQ(v.value(u"Strasse"_s).toString(), u"Hauptstr. 1"_s);
    EXPECT_EQ(v.value(u"PLZ"_s).toString(), u"12345"_s);
    EXPECT_EQ(v.value(u"Ort"_s).toString(), u"Musterstadt"_s);
    EXPECT_EQ(v.value(u"Telefon1"_s).toString(), u"0931 1"_s);
    EXPECT_EQ(v.value(u"Mobiltelefon"_s).toString(), u"0170 1"_s);
    EXPECT_EQ(v.value(u"Homepage"_s).toString(), u"https://example.de"_s);
    // The letters 'F' and 'T' must arrive as booleans. Both values are the opposite of a new
    // branch's defaults, active and not head office, so they have to come from the row.
    EXPECT_FALSE(v.value(u"Aktiv"_s).toBool());
    EXPECT_TRUE(v.value(u"Zentrale"_s).toBool());
}
