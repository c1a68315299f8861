#include "StammdatenTestSupport.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_FahrschuleBOM.h"

using namespace Qt::StringLiterals;

namespace {
constexpr auto Nord = u"F000000000000001";
constexpr auto Sued = u"F000000000000002";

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
    EXPECT_EQ(f.Caption(), u" ( )"_s);
    f.SetName(u"Filiale Nord"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord"_s);
    f.SetStrasse(u"Hauptstr. 1"_s);
    EXPECT_EQ(f.GetNameMitAnschrift(), u"Filiale Nord, Hauptstr. 1"_s);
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
    EXPECT_EQ(list.AddBranch(QString::fromUtf16(Nord), u"doppelt"_s), nord); // one entry per branch

    EnsureRead(&list);
    EXPECT_EQ(nord->ObjectState(), posEmpty); // no row yet
    EnsureRead(nord);
    EXPECT_EQ(nord->ObjectState(), posEmpty);

    nord->SetTelefon1(u"0931 1"_s);
    nord->SetHomepage(u"https://example.de/nord"_s);
    nord->SetZentrale(true);
    EXPECT_EQ(nord->ObjectState(), posCreate);
    nord->Save();
    EXPECT_EQ(Count(u"FAHRSCHULE"_s), 1);
    EXPECT_EQ(Scalar(u"select ZENTRALE || AKTIV from FAHRSCHULE"_s), u"TT"_s);

    nord->SetKontonummer(u"DE02790500000000123456"_s);
    EXPECT_EQ(nord->ObjectState(), posUpdate);
    nord->Save();
    EXPECT_EQ(Count(u"FAHRSCHULE"_s), 1);
    EXPECT_EQ(Scalar(u"select KONTONUMMER from FAHRSCHULE"_s), u"DE02790500000000123456"_s);
}

TEST_F(FahrschuleDb, ListReadCompletesKnownEntriesOnly)
{
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1, MOBILTELEFON, TELEFON2, EMAIL, KONTONUMMER) "
         u"values (:P1, '0931 1', '0170 1', '0931 2', 'nord@example.de', '123')"_s,
        { QString::fromUtf16(Nord) });
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1) values ('F000000000000009', 'fremd')"_s);
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1) values ('                ', 'leer')"_s);

    TFahrschuleList list;
    TFahrschule *nord = addBranch(list, QString::fromUtf16(Nord), u"Filiale Nord"_s);
    TFahrschule *sued = addBranch(list, QString::fromUtf16(Sued), u"Filiale Süd"_s);
    list.Read();
    EXPECT_EQ(list.Count(), 2); // rows without an entry make none
    EXPECT_EQ(nord->ObjectState(), posPK);
    EXPECT_EQ(nord->Telefon1(), u"0931 1"_s);
    EXPECT_EQ(nord->Mobiltelefon(), u"0170 1"_s);
    EXPECT_EQ(nord->EMail(), QString());
    EXPECT_EQ(nord->Name(), u"Filiale Nord"_s);
    EXPECT_EQ(sued->ObjectState(), posEmpty);

    nord->Read();
    EXPECT_EQ(nord->ObjectState(), posClean);
    EXPECT_EQ(nord->Telefon2(), u"0931 2"_s);
    EXPECT_EQ(nord->EMail(), u"nord@example.de"_s);
    EXPECT_EQ(nord->Kontonummer(), u"123"_s);
}

TEST_F(FahrschuleDb, ClearingKeepsEntriesAndState)
{
    TdmDataBase dm;
    auto *list = dm.Cached<TFahrschuleList>();
    ASSERT_NE(list, nullptr);
    TFahrschule *nord = addBranch(*list, QString::fromUtf16(Nord), u"Filiale Nord"_s);
    list->Read();
    EXPECT_EQ(list->ObjectState(), posClean);

    dm.CloseStammdaten();
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->ObjectState(), posClean);
    EXPECT_EQ(dm.FindFahrschule(QString::fromUtf16(Nord)), nord);
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1) values (:P1, 'neu')"_s, { QString::fromUtf16(Nord) });
    EnsureRead(list); // not read again
    EXPECT_EQ(nord->Telefon1(), QString());
    EXPECT_EQ(dm.FindFahrschule(QString(16, u' ')), nullptr);
}

TEST_F(FahrschuleDb, TheInstallationsOwnBranchIsTakenIntoTheList)
{
    GetOptions().SetFahrschuleOID(QString::fromUtf16(Sued));
    GetOptions().SetFahrschuleName(u"Fahrschule Süd"_s);
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1) values (:P1, '0931 7')"_s, { QString::fromUtf16(Sued) });
    TFahrschuleList list;
    list.Read();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItems(0)->OIDAsString(), QString::fromUtf16(Sued));
    EXPECT_EQ(list.GetItems(0)->Name(), u"Fahrschule Süd"_s);
    EXPECT_EQ(list.GetItems(0)->Telefon1(), u"0931 7"_s);
    EXPECT_EQ(list.GetItems(0)->ObjectState(), posPK);
}

TEST_F(FahrschuleDb, ExchangeRecordCarriesTheStoredColumns)
{
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1, MOBILTELEFON, HOMEPAGE, ZENTRALE, AKTIV) "
         u"values (:P1, '0931 1', '0170 1', 'https://example.de', 'T', 'F')"_s,
        { QString::fromUtf16(Nord) });
    const QList<TExchangeRecord> records = ReadFullReplication(TFahrschule::staticMetaObject);
    ASSERT_EQ(records.size(), 1);
    const auto &v = records[0].Values;
    EXPECT_EQ(records[0].ClassName, u"TFahrschule"_s);
    EXPECT_EQ(v.value(u"ObjectOID"_s).toString(), QString::fromUtf16(Nord));
    EXPECT_EQ(v.value(u"Telefon1"_s).toString(), u"0931 1"_s);
    EXPECT_EQ(v.value(u"Mobiltelefon"_s).toString(), u"0170 1"_s);
    EXPECT_EQ(v.value(u"Homepage"_s).toString(), u"https://example.de"_s);
    EXPECT_FALSE(v.contains(u"Name"_s));
    EXPECT_TRUE(v.value(u"Aktiv"_s).toBool()); // as a new entry has them: not read from the row
    EXPECT_FALSE(v.value(u"Zentrale"_s).toBool());
}
