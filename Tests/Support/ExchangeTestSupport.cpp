/*
 * Plays both ends of an exchange in one process. Filled rows go into branch A, ExportFrom packs
 * chosen type codes into bytes, and after a switch Import reads them as branch B. Which branch is
 * current is shared state held in two places, the open database and FahrschuleOID in the global
 * options, so a switch has to change both.
 */
#include "ExchangeTestSupport.h"

#include <QFile>

#include "Models/u_CustomObjects.h"
#include "Platform/Rtl/ComponentStream.h"

using namespace Qt::StringLiterals;

void ExchangeFixture::SetUp()
{
    DatabaseFixture::SetUp();
    freeOptions();
    setOptionsFileName(TempDir().filePath(u"Lenzora.ini"_s));
    GetOptions().SetHauptOID(MainOID);
    GetOptions().SetMasterPasswort(Master);
    GetOptions().SetFahrschuleOID(BranchA);
    FPathA = DatabaseName();
    // Copied before a test calls FillBranchA, so branch B starts without the rows that an import
    // is to bring.
    FPathB = CreateDatabaseCopy(u"Filiale-B.fdb"_s);
}

void ExchangeFixture::TearDown()
{
    DatabaseFixture::TearDown();
    freeOptions();
}

void ExchangeFixture::FillBranchA()
{
    Exec(u"insert into FAHRSCHUELER (OID, VORNAME, NACHNAME, ORT, GEBURTSDATUM) values "
         "('A0000000000000D1', 'Ayşe', 'Öztürk-Müller', 'Trägersdorf', '2008-02-29')"_s);
    // Parents come first: the training names the learner above, and the lessons and the cost item
    // name this training.
    Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, KLASSENBEANTRAGT) values "
         "('A0000000000000D2', 'A0000000000000D1', 32)"_s);
    // 1899-12-30 is day zero of a TDateTime, so START carries only a time of day: 08:15 is
    // 0.34375.
    for (const char *oid : { "A0000000000000D3", "A0000000000000D4" })
        Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, DATUM, \"START\", DAUER) values "
             "(:P1, 'A0000000000000D2', '2026-12-01', '1899-12-30 08:15:00', 45)"_s,
            { QString::fromLatin1(oid) });
    Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BUCHTEXT, BETRAG, STEUERSATZ) values "
         "('A0000000000000D5', 'A0000000000000D2', 'Grundgebühr', 133.33, 19)"_s);
    Exec(u"insert into FAHRLEHRER (OID, VORNAME, NACHNAME) values ('A0000000000000C1', 'Jörg', 'Träger')"_s);
}

void ExchangeFixture::SwitchToBranchB()
{
    SwitchDatabase(FPathB);
    GetOptions().SetFahrschuleOID(BranchB);
}

void ExchangeFixture::SwitchToBranchA()
{
    SwitchDatabase(FPathA);
    GetOptions().SetFahrschuleOID(BranchA);
}

QByteArray ExchangeFixture::ExportFrom(TExportManager &manager, std::initializer_list<int> codes)
{
    manager.HomeOID = GetOptions().FahrschuleOID();
    // Every code must be one that the manager knows, since the result of FindItem is used
    // unchecked.
    for (int code : codes)
        manager.FindItem(code)->IncSelectCount();
    // The hook stays on the manager after the call. It names branch B as recipient whichever
    // database is current.
    manager.OnBeforeExport = [](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { BranchB };
    };
    return manager.ExportToString();
}

int ExchangeFixture::Import(TExportManager &manager, const QByteArray &file)
{
    // Sets only the manager's home. The database stays the current one, so SwitchToBranchB has to
    // come first.
    manager.HomeOID = BranchB;
    return manager.ImportFromString(file);
}

void ExchangeFixture::MakeOwnPackage(TExportManager &manager, const QByteArray &package)
{
    const QString fileName = TempDir().filePath(QStringLiteral("lenzora.rep"));
    QFile file(fileName);
    // A failed assertion leaves the function before OwnPackageFileName is set.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(package), package.size());
    file.close();
    manager.OwnPackageFileName = fileName;
}

void ExchangeFixture::SelectAll(TExportManager &manager)
{
    for (const TExportItem &item : manager.Items())
        manager.FindItem(item.TypeCode())->IncSelectCount();
}

QByteArray ExchangeFixture::FullEntry(int code)
{
    TExportManager manager;
    const QMetaObject *cls = FindPerObjClass(manager.FindItem(code)->ClassName());
    QByteArray data;
    TComponentWriter writer(data);
    writer.WriteSignature();
    writer.WriteListBegin();
    TFullReplicationHelper helper;
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(FullReplicationVisitorName(cls), &helper);
    writer.WriteListEnd();
    return data;
}
