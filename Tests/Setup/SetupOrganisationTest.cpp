// The organisation file: sealed with a pass phrase, taken over by a new branch, refused when
// damaged, with a wrong pass phrase or by a branch that holds data of its own; an exchange
// file of the head office arrives at the branch that took its organisation over.
#include "DatabaseFixture.h"
#include "ExchangeTestSupport.h"
#include "TextPrinter.h"

#include "Core/u_Options.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_ExportManager.h"
#include "Models/u_FahrschuleBOM.h"
#include "Models/u_InstallationBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Rest/DBEProtocol.h"
#include "Platform/Rtl/ComponentStream.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Widgets/u_MessageWindow.h"
#include "Setup/u_SetupIdentitaet.h"
#include "Setup/u_SetupOrganisation.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Twenty-one characters, well above the minimum of 8 that SealOrganisation demands. The tests
// below vary it on purpose: another year at its end, or the year left out, must both count as
// wrong.
const QString Passphrase = u"Sonnenschein-Ulm 2026"_s;

/// The German message of the exception f raises; empty when it raises none.
template <class F> QString messageOf(F f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

} // namespace

// Seals one organisation, opens it again and compares field by field, then feeds OpenOrganisation
// five bad inputs. Three kinds of failure have to stay distinguishable for the user: a wrong pass
// phrase, a damaged file and a file of quite another sort.
TEST(SetupOrganisation, SealedFileOpensOnlyWhole)
{
    const TOrganisation zentrale { u"C0FFEE0000000001"_s, u"salz$digest"_s, u"Fahrschule Weiß"_s };
    const QByteArray sealed = SealOrganisation(zentrale, Passphrase);
    // Searches the raw bytes for the identity as plain text: a field written outside the encrypted
    // part would be found here.
    EXPECT_FALSE(sealed.contains("C0FFEE0000000001")) << "the identity travels sealed";
    const TOrganisation opened = OpenOrganisation(sealed, Passphrase);
    EXPECT_EQ(opened.HauptOID, zentrale.HauptOID);
    EXPECT_EQ(opened.MasterPasswortHash, zentrale.MasterPasswortHash);
    EXPECT_EQ(opened.Fahrschule, zentrale.Fahrschule);
    // The same input sealed twice must give different bytes. With a fixed salt and nonce the two
    // results would be equal, and equal files would reveal equal contents.
    EXPECT_NE(SealOrganisation(zentrale, Passphrase), sealed) << "a salt and nonce of its own each time";

    QByteArray flipped = sealed;
    // Exclusive or with 0x01 flips the lowest bit of the middle byte, so the byte differs whatever
    // value it had, while the file keeps its length.
    flipped[sealed.size() / 2] = static_cast<char>(flipped.at(sealed.size() / 2) ^ 0x01);
    const QString damaged = u"Die Organisationsdatei ist beschädigt oder unvollständig."_s;
    // The order of the checks shows in the expected texts. A wrong pass phrase meets a whole file,
    // whose closing checksum still fits, and gets its own message. A changed or shortened file
    // fails the checksum and is called damaged even with the right pass phrase. Its first 21 bytes
    // alone still identify it as an organisation file, so that case is damage too and not "another
    // file".
    const struct
    {
        const char *name;
        QByteArray data;
        // Differs from the constant in the first case only, by one digit of the year.
        QString passphrase;
        QString message;
    } cases[] = {
        { "wrong pass phrase", sealed, u"Sonnenschein-Ulm 2025"_s,
            u"Die Passphrase ist falsch: die Organisationsdatei lässt sich damit nicht öffnen."_s },
        { "one byte changed", flipped, Passphrase, damaged },
        { "cut off", sealed.left(sealed.size() - 1), Passphrase, damaged },
        { "only its first line", sealed.left(21), Passphrase, damaged },
        { "another file", "PK\x03\x04 an archive", Passphrase,
            u"Die Datei ist keine Organisationsdatei von Lenzora."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { OpenOrganisation(c.data, c.passphrase); }), c.message);
    }
    // "kurz" has 4 characters. The length is refused when sealing, before a file exists that a
    // weak pass phrase would have to open.
    EXPECT_EQ(messageOf([&] { SealOrganisation(zentrale, u"kurz"_s); }),
        u"Die Passphrase muss mindestens 8 Zeichen lang sein."_s);
}

// The version byte is believed only in a whole file: each of its single-bit changes is damage, a
// whole file of a version this program does not know is named as such.
TEST(SetupOrganisation, EverySingleBitChangeOfTheVersionIsDamage)
{
    const TOrganisation zentrale { u"C0FFEE0000000001"_s, u"salz$digest"_s, u"Fahrschule Weiß"_s };
    const QByteArray sealed = SealOrganisation(zentrale, Passphrase);
    // The first line has 20 characters and its line break, which take the offsets 0 to 20; the
    // version byte is the next one, at 21.
    constexpr qsizetype VersionAt = 21; // after "LENZORA-ORGANISATION\n"
    // Stops here when the current format moves on from version 2. The bit changes and the unknown
    // version 3 below are both chosen with 2 as the starting point.
    ASSERT_EQ(sealed.at(VersionAt), 2);
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(bit);
        QByteArray flipped = sealed;
        // Bit 0 turns 2 into 3, bit 1 turns it into 0, bit 7 sets the sign bit, hence the cast
        // back to char. Although 3 is also a version the program does not know, the answer has to
        // be damage, because the checksum at the end was left as it was.
        flipped[VersionAt] = static_cast<char>(flipped.at(VersionAt) ^ (1 << bit));
        EXPECT_EQ(messageOf([&] { OpenOrganisation(flipped, Passphrase); }),
            u"Die Organisationsdatei ist beschädigt oder unvollständig."_s);
    }
    // Takes off the 32 bytes of the SHA-256 at the end, sets the version and appends a fresh
    // digest over what is left. Without the fresh digest this would be the bit 0 case of the loop
    // again; with it the file is whole, and only then may the version be named as the reason.
    QByteArray later = sealed.chopped(32);
    later[VersionAt] = 3;
    later += Sha256(later);
    EXPECT_EQ(messageOf([&] { OpenOrganisation(later, Passphrase); }),
        u"Die Organisationsdatei hat eine Version, die dieses Programm nicht kennt."_s);
}

// Runs ParseSetupBefehlszeile over argument lists and compares action, file and errors. No
// database is involved: the parser only reports, and an error does not stop it from filling in the
// action and file it had recognised.
TEST(SetupOrganisation, CommandLineNamesOneFileAction)
{
    // Expected whenever two of the listed actions meet. The text names the options in a fixed
    // order, not in the order in which they were typed.
    const QString exclusive = u"Die Optionen \"--organisation-speichern\", \"--organisation\", "
                              "\"--wiederherstellen\", \"--master-passwort\", \"--dbe-anmeldung\" und "
                              "\"--datenbank-aktualisieren\" schließen einander aus."_s;
    // "--organisation" is absent from this list: a branch that takes an organisation over may give
    // its own name in the same call, as the second case does with "--name=Filiale".
    const QString alone = u"Die Optionen der Fahrschule gehören nicht zu \"--organisation-speichern\", "
                          "\"--wiederherstellen\", \"--master-passwort\", \"--dbe-anmeldung\" und "
                          "\"--datenbank-aktualisieren\"."_s;
    // Values may follow an option after a space or after "=", and the cases use both forms. Where
    // two actions meet, the expected action and file are those of the first one given:
    // "--organisation=a" before "--wiederherstellen=b" yields a. An action option with a missing
    // or an unwanted value counts as not given, so the action remains aEinrichten and the errors
    // explain why.
    const struct
    {
        const char *name;
        QByteArrayList arguments;
        TSetupBefehlszeile::TAktion aktion;
        // Empty for the actions that take no file, also when a second, rejected action brought
        // one: "--organisation-speichern=o.lzo" after "--master-passwort" leaves nothing here.
        QString datei;
        // Compared as a whole list, so an additional message or a message given twice fails the
        // case as well.
        QStringList fehler;
    } cases[] = {
        { "save", { "--organisation-speichern", "/tmp/org.lzo" }, TSetupBefehlszeile::aOrganisationSpeichern,
            u"/tmp/org.lzo"_s, {} },
        { "take over with the branch's name", { "--organisation=Zentrale Ulm.lzo", "--name=Filiale" },
            TSetupBefehlszeile::aOrganisation, u"Zentrale Ulm.lzo"_s, {} },
        { "restore", { "--wiederherstellen", "BE_16122026.fdk" }, TSetupBefehlszeile::aWiederherstellen,
            u"BE_16122026.fdk"_s, {} },
        { "file missing", { "--wiederherstellen" }, TSetupBefehlszeile::aEinrichten, {},
            { u"Der Option \"--wiederherstellen\" fehlt ihr Wert."_s } },
        { "two actions", { "--organisation=a", "--wiederherstellen=b" }, TSetupBefehlszeile::aOrganisation,
            u"a"_s, { exclusive } },
        { "a restore with the school's values", { "--wiederherstellen=b", "--ort=Ulm" },
            TSetupBefehlszeile::aWiederherstellen, u"b"_s, { alone } },
        { "master password", { "--master-passwort" }, TSetupBefehlszeile::aMasterPasswort, {}, {} },
        { "master password on the command line", { "--master-passwort=geheim123" },
            TSetupBefehlszeile::aEinrichten, {}, { u"Die Option \"--master-passwort\" hat keinen Wert."_s } },
        { "master password and a file", { "--master-passwort", "--organisation-speichern=o.lzo" },
            TSetupBefehlszeile::aMasterPasswort, {}, { exclusive } },
        { "the export server's registration", { "--dbe-anmeldung" }, TSetupBefehlszeile::aDbeAnmeldung, {},
            {} },
        { "master password with the school's values", { "--name=Filiale", "--master-passwort" },
            TSetupBefehlszeile::aMasterPasswort, {}, { alone } },
        { "another organisation's backup", { "--fremde-organisation", "--wiederherstellen=b" },
            TSetupBefehlszeile::aWiederherstellen, u"b"_s, {} },
        { "another organisation without a restore", { "--fremde-organisation" },
            TSetupBefehlszeile::aEinrichten, {},
            { u"Die Option \"--fremde-organisation\" gehört zu \"--wiederherstellen\"."_s } },
        { "the settings' database", { "--datenbank-aktualisieren" },
            TSetupBefehlszeile::aDatenbankAktualisieren, {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TSetupBefehlszeile b = ParseSetupBefehlszeile(c.arguments);
        EXPECT_EQ(b.Aktion, c.aktion);
        EXPECT_EQ(b.Datei, c.datei);
        EXPECT_EQ(b.Fehler, c.fehler);
    }
}

// Base of the tests that need installations in a database. Its one helper works on whichever
// database is current, so a test with several databases calls SwitchDatabase first and install
// afterwards.
class OrganisationJoin : public DatabaseFixture
{
protected:
    // Prepares the current database as a new installation, loads it into the options and returns
    // its identity as stored. The returned value is a snapshot: later joins do not alter it, which
    // is why the tests can compare against it afterwards.
    static TInstallationIdentity install()
    {
        TInstallation installation;
        EnsureInstallation(installation);
        LoadInstallationIntoOptions();
        return ReadInstallationIdentity();
    }
};

// Plays head office and branch in one process by switching between two databases, with a third for
// a school that does not belong. Each switch is followed by a load of the installation into the
// options, directly or through install; without it the options would still describe the
// installation of the database just left. The steps build on each other: the exchange files and
// the organisation files made early are used again after the master password has changed.
TEST_F(OrganisationJoin, ABranchTakesOverItsHeadOfficeAndImportsItsFile)
{
    // the head office, with a master password and a learner
    const TInstallationIdentity zentrale = install();
    // without a master password it writes no organisation file: its branches could exchange nothing
    EXPECT_EQ(messageOf([&] { SaveOrganisationFile(TempDir().filePath(u"ohne.lzo"_s), Passphrase); }),
        u"Für diese Installation ist kein Master-Passwort gesetzt. Bitte setzen Sie es zuerst mit "
        "\"lenzora-setup --master-passwort\": die Filialen tauschen ihre Daten unter einem Schlüssel aus, "
        "der aus ihm abgeleitet wird."_s);
    // The refusal has to come before the file is created, so that no empty or partial file is left
    // to be handed to a branch.
    EXPECT_FALSE(QFile::exists(TempDir().filePath(u"ohne.lzo"_s)));
    // Written straight into the table and not through SaveMasterPasswort, so the count of master
    // password changes stays at 0. The checks for 0 and then 1 further down rely on this.
    Exec(u"update INSTALLATION set MASTERPASSWORT = :P1"_s, { ExchangeFixture::Master });
    SaveFahrschulIdentitaet({ u"Fahrschule Sonnenschein"_s, u"Hauptstraße 12"_s, u"89073"_s, u"Ulm"_s,
        u"0731 55 66 77"_s, u"info@sonnenschein.de"_s });
    Exec(u"insert into FAHRSCHUELER (OID, AKTIV, VORNAME, NACHNAME) "
         "values ('C000000000000111', 'T', 'Jürgen', 'Müller-Lüdenscheidt')"_s);
    const QString headOffice = DatabaseName();
    // a new installation beside it
    const QString branchDatabase = CreateDatabaseCopy(u"Filiale.fdb"_s);
    SwitchDatabase(branchDatabase);
    const TInstallationIdentity filiale = install();
    // Guards the whole test: were the copy to carry the head office's identity along, the two
    // would be one organisation from the start and the join would prove nothing.
    ASSERT_NE(filiale.HauptOID, zentrale.HauptOID);

    SwitchDatabase(headOffice);
    LoadInstallationIntoOptions();
    const QString file = TempDir().filePath(u"organisation.lzo"_s);
    SaveOrganisationFile(file, Passphrase);
    // The mask keeps the bits for owner, group and others and leaves out 0x0700, Qt's bits for the
    // current user, which depend on who runs the test. Reading and writing for the owner must be
    // all that remains.
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner) << "the owner's alone";
    // JoinRefusal returns the reason against joining, and an empty text when nothing stands
    // against it.
    EXPECT_FALSE(JoinRefusal().isEmpty()) << "the head office holds data of its own";
    TExportManager exporter;
    // Chooses what goes into the file. The importing side selects the same item 111 before it
    // reads.
    exporter.FindItem(111)->IncSelectCount();
    // The file is addressed to the branch by the OID it has before it joins. That works only
    // because joining leaves FahrschuleOID alone, as is checked further down. The callback stays
    // with the exporter, so the export after the password change is addressed in the same way.
    exporter.OnBeforeExport = [&](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { filiale.FahrschuleOID };
    };
    // These bytes are made once and imported several times below. What changes between the
    // attempts is the state of the receiver, not the file.
    const QByteArray exchange = exporter.ExportToString();
    ASSERT_FALSE(exchange.isEmpty());

    SwitchDatabase(branchDatabase);
    LoadInstallationIntoOptions();
    // Imports the head office's file into the database that is current at the call. The presenter
    // answers each message with OK and records it, so no window waits for a user; shown is
    // replaced on each call and holds the messages of the latest run alone.
    const auto import = [&](QList<MessageRequest> &shown) {
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        const int result = importer.ImportFromString(exchange);
        shown = messages.Requests();
        return result;
    };
    QList<MessageRequest> shown;
    EXPECT_EQ(import(shown), TExportManager::irNothing) << "no master password yet";
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).Text, QString::fromUtf16(MsgNoMasterPasswort));
    // another school, with a master password of its own, reads nothing of the organisation's and
    // joins it no more: its master password is its own
    const QString otherSchool = CreateDatabaseCopy(u"Andere.fdb"_s);
    SwitchDatabase(otherSchool);
    install();
    // Goes through the program's own function here: this school is no branch, so it may set a
    // master password itself.
    SaveMasterPasswort(u"Eigenes Master-Passwort"_s);
    EXPECT_EQ(import(shown), TExportManager::irNothing) << "not of the same organisation";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).Text, QString::fromUtf16(MsgOtherOrganisation));
    // Read after the school is set up and before the attempt, so that the comparison below shows
    // that a refused join left the identity as it was.
    const QString ownOrganisation = ReadInstallationIdentity().HauptOID;
    EXPECT_EQ(messageOf([&] { JoinOrganisation(ReadOrganisationFile(file, Passphrase)); }),
        u"Diese Installation enthält schon eigene Daten (ein Master-Passwort) und kann keiner anderen "
        "Organisation beitreten. Eine Filiale wird auf einer neuen Installation eingerichtet, bevor dort "
        "Daten erfasst werden."_s);
    EXPECT_EQ(ReadInstallationIdentity().HauptOID, ownOrganisation);
    SwitchDatabase(branchDatabase);
    LoadInstallationIntoOptions();

    // The right pass phrase without its year. It is long enough to be tried, so the answer is the
    // one for a wrong pass phrase and not the one about its length.
    EXPECT_EQ(messageOf([&] { ReadOrganisationFile(file, u"Sonnenschein-Ulm"_s); }),
        u"Die Passphrase ist falsch: die Organisationsdatei lässt sich damit nicht öffnen."_s);
    EXPECT_EQ(ReadInstallationIdentity().HauptOID, filiale.HauptOID);
    // The branch has neither a master password nor entered data yet, which is what lets it join an
    // organisation with another HauptOID. The checks that follow separate what it takes over,
    // HauptOID and master password, from what it keeps, its own FahrschuleOID.
    JoinOrganisation(ReadOrganisationFile(file, Passphrase));
    LoadInstallationIntoOptions();
    const TInstallationIdentity beigetreten = ReadInstallationIdentity();
    EXPECT_EQ(beigetreten.HauptOID, zentrale.HauptOID);
    EXPECT_EQ(beigetreten.MasterPasswortHash, ExchangeFixture::Master);
    EXPECT_EQ(beigetreten.FahrschuleOID, filiale.FahrschuleOID) << "the branch keeps its own OID";
    // The join changes the existing row. A second INSTALLATION row would leave it open which
    // identity counts.
    EXPECT_EQ(Count(u"INSTALLATION"_s), 1);
    // the head office's branch came with the file: the branch's export can address it
    EXPECT_EQ(Scalar(u"select NAME || '|' || STRASSE || '|' || PLZ || '|' || ORT || '|' || ZENTRALE from "
                     "FAHRSCHULE where OID = :P1"_s,
                  zentrale.FahrschuleOID),
        u"Fahrschule Sonnenschein|Hauptstraße 12|89073|Ulm|T"_s);

    // The same bytes that gave irNothing before the join are now accepted, without any message.
    EXPECT_EQ(import(shown), TExportManager::irDone);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER where OID = 'C000000000000111'"_s),
        u"Müller-Lüdenscheidt"_s);
    EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHULE where OID = :P1"_s, zentrale.FahrschuleOID), u"1"_s)
        << "the head office's branch once";

    // the branch answers: its learner and, with the file, its own branch arrive at the head office
    SaveFahrschulIdentitaet({ u"Fahrschule Sonnenschein Neu-Ulm"_s, {}, u"89231"_s, u"Neu-Ulm"_s, {}, {} });
    Exec(u"insert into FAHRSCHUELER (OID, AKTIV, VORNAME, NACHNAME) "
         "values ('C000000000000222', 'T', 'Ayşe', 'Öztürk')"_s);
    // Kept for the rest of the test: it exports again just before the password change and once
    // more after the branch has the new password, each time from the database that is current
    // then.
    TExportManager answer;
    answer.FindItem(111)->IncSelectCount();
    answer.OnBeforeExport = [&](TExportFileHeader &header, bool &) {
        header.Expiry = Today() + 7;
        header.Recipients = { zentrale.FahrschuleOID };
    };
    const QByteArray answered = answer.ExportToString();
    SwitchDatabase(headOffice);
    LoadInstallationIntoOptions();
    // The second run brings the same file again. It must be done without complaint and store
    // nothing new, so StoredCount goes from 1 to 0; the sender's branch arrives with the file but
    // is not counted in either run.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        EXPECT_EQ(importer.ImportFromString(answered), TExportManager::irDone);
        EXPECT_TRUE(messages.Requests().isEmpty());
        EXPECT_EQ(importer.StoredCount(), run == 0 ? 1 : 0) << "the learner, not the sender's branch";
    }
    // The head office now has a row for the branch, with F because only the head office itself
    // carries the mark.
    EXPECT_EQ(
        Scalar(
            u"select NAME || '|' || PLZ || '|' || ORT || '|' || ZENTRALE from FAHRSCHULE where OID = :P1"_s,
            filiale.FahrschuleOID),
        u"Fahrschule Sonnenschein Neu-Ulm|89231|Neu-Ulm|F"_s);
    EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHULE where OID = :P1"_s, filiale.FahrschuleOID), u"1"_s);
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRSCHUELER where OID = 'C000000000000222'"_s), u"Öztürk"_s);
    SwitchDatabase(branchDatabase);
    LoadInstallationIntoOptions();

    // with data of its own the branch takes no other organisation over
    EXPECT_EQ(messageOf([&] {
        JoinOrganisation({ u"D000000000000001"_s, ExchangeFixture::Master, u"Andere"_s });
    }),
        u"Diese Installation enthält schon eigene Daten (ein Master-Passwort, die übernommene Organisation "
        "einer Zentrale, Fahrschulen: 1, Fahrschüler: 2) und kann keiner anderen "
        "Organisation beitreten. Eine Filiale wird auf einer neuen Installation eingerichtet, bevor dort "
        "Daten erfasst werden."_s);
    EXPECT_EQ(ReadInstallationIdentity().HauptOID, zentrale.HauptOID);

    // a master password changed at the head office reaches the branch with a new file, whatever
    // the branch holds; a file without a valid master password changes nothing
    const QString oldFile = TempDir().filePath(u"organisation-2026.lzo"_s);
    // Has to happen before the head office saves to the same path again, since that replaces the
    // only file with count 0. The copy is needed at the end to show what an outdated file does.
    ASSERT_TRUE(QFile::copy(file, oldFile));
    // the branch changes no master password of its own
    EXPECT_TRUE(ReadInstallationIdentity().Filiale);
    // The branch must share the master password of its organisation; one set here would cut it off
    // from the exchange. The check below confirms that the refusal left the old one in place.
    EXPECT_EQ(messageOf([] { SaveMasterPasswort(u"Filialen-Passwort 2027"_s); }),
        QString::fromUtf16(MsgMasterPasswortNurZentrale));
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, ExchangeFixture::Master);
    // Exported under the old master password while it is still valid at both ends, then held back
    // until the head office has changed it.
    const QByteArray beforeTheChange = answer.ExportToString();
    SwitchDatabase(headOffice);
    LoadInstallationIntoOptions();
    EXPECT_FALSE(ReadInstallationIdentity().Filiale);
    // The file carries the head office's own HauptOID, so this is not the refusal about foreign
    // data: an installation that is the origin of the file never takes it, and is sent to the
    // password change instead.
    EXPECT_EQ(messageOf([&] { JoinOrganisation(ReadOrganisationFile(file, Passphrase)); }),
        u"Diese Installation ist die Zentrale, von der die Organisationsdatei stammt; sie übernimmt keine "
        "Organisationsdatei. Ihr Master-Passwort ändert sie mit \"Master-Passwort ändern...\" oder "
        "\"lenzora-setup --master-passwort\"."_s);
    EXPECT_EQ(ReadInstallationIdentity().OrganisationStand, 0);
    // Raises OrganisationStand by one, from 0 to 1. The count travels in the organisation file and
    // lets a branch tell a newer file from an older one.
    SaveMasterPasswort(u"Neues Master-Passwort 2027"_s);
    EXPECT_EQ(ReadInstallationIdentity().OrganisationStand, 1);
    // Overwrites the file the branch joined with. From here on the path holds count 1 and the new
    // master password, while oldFile still holds count 0.
    SaveOrganisationFile(file, Passphrase);
    const QString changed = ReadInstallationIdentity().MasterPasswortHash;
    // files both ways name the change and who needs the new organisation file
    const auto importAt = [&](const QByteArray &data, QList<MessageRequest> &shown) {
        ScopedMessagePresenter messages([](const MessageRequest &) { return mrOk; });
        TExportManager importer;
        importer.FindItem(111)->IncSelectCount();
        const int result = importer.ImportFromString(data);
        shown = messages.Requests();
        return result;
    };
    EXPECT_EQ(importAt(beforeTheChange, shown), TExportManager::irNothing);
    // Written so that an unexpected number of messages shows up as a failed comparison with an
    // empty text, instead of an access to an element that is not there.
    EXPECT_EQ(shown.size() == 1 ? shown.at(0).Text : QString(), QString::fromUtf16(MsgMasterPasswortFrueher));
    // Uses the exporter from the beginning, with its recipient and expiry, but under the master
    // password just set.
    const QByteArray afterTheChange = exporter.ExportToString();
    SwitchDatabase(branchDatabase);
    LoadInstallationIntoOptions();
    EXPECT_EQ(importAt(afterTheChange, shown), TExportManager::irNothing);
    // The mirror image of the check at the head office: there the file was under an earlier
    // password than the receiver's, here it is under a newer one.
    EXPECT_EQ(shown.size() == 1 ? shown.at(0).Text : QString(), QString::fromUtf16(MsgMasterPasswortNeuer));
    // Three values that are no valid master password: none at all, a text that is no proper
    // digest, and a digest of the real new password made with one round fewer than
    // MinMasterPasswortRounds. The last one shows that the minimum is checked when joining and not
    // only when a password is set. The HauptOID is the right one, so nothing else can be the
    // reason.
    for (const QString &digest : { QString(), u"salz$digest"_s,
             TBenutzer::MakePasswortHash(
                 u"Neues Master-Passwort 2027"_s, "Salz", MinMasterPasswortRounds - 1) }) {
        SCOPED_TRACE(digest.toStdString());
        EXPECT_EQ(messageOf([&] {
            JoinOrganisation({ zentrale.HauptOID, digest, u"Zentrale"_s });
        }),
            u"Die Organisationsdatei enthält kein gültiges Master-Passwort. Die Zentrale setzt es mit "
            "\"lenzora-setup --master-passwort\" und speichert die Organisation danach neu."_s);
    }
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, ExchangeFixture::Master);
    // The branch holds learners by now and may join all the same, because the file comes from the
    // organisation it already belongs to. Only the master password and its count move on; its own
    // FahrschuleOID stays.
    JoinOrganisation(ReadOrganisationFile(file, Passphrase));
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, changed);
    EXPECT_EQ(ReadInstallationIdentity().OrganisationStand, 1);
    EXPECT_EQ(ReadInstallationIdentity().FahrschuleOID, filiale.FahrschuleOID);

    // the new organisation file restores the exchange both ways
    EXPECT_EQ(importAt(afterTheChange, shown), TExportManager::irDone);
    EXPECT_TRUE(shown.isEmpty());
    const QByteArray answeredAgain = answer.ExportToString();
    SwitchDatabase(headOffice);
    LoadInstallationIntoOptions();
    EXPECT_EQ(importAt(answeredAgain, shown), TExportManager::irDone);
    EXPECT_TRUE(shown.isEmpty());
    SwitchDatabase(branchDatabase);
    LoadInstallationIntoOptions();

    // the old organisation file rolls nothing back, unless taken on purpose
    EXPECT_EQ(messageOf([&] { JoinOrganisation(ReadOrganisationFile(oldFile, Passphrase)); }),
        u"Die Organisationsdatei ist älter als die, die diese Installation schon übernommen hat (Stand 0 "
        "des Master-Passworts, diese Installation hat Stand 1): Sie enthält ein früheres Master-Passwort "
        "der Organisation und wird nicht übernommen.\nBitte lassen Sie sich von der Zentrale ihre "
        "aktuelle Organisationsdatei geben. Soll sie trotzdem gelten (etwa weil die Zentrale ein Backup von "
        "vor einer Änderung des Master-Passworts wiederhergestellt und es danach neu gesetzt hat), rufen Sie "
        "die Einrichtung zusätzlich mit --aeltere-organisation auf."_s);
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, changed);
    // The second argument stands for --aeltere-organisation. It takes the file as it is, so the
    // count goes back to 0 together with the master password.
    JoinOrganisation(ReadOrganisationFile(oldFile, Passphrase), true);
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, ExchangeFixture::Master);
    EXPECT_EQ(ReadInstallationIdentity().OrganisationStand, 0);
}

// Whatever the school entered is its own data: each kind alone keeps an installation from joining
// another organisation, named with its count; the rows the program makes (their OIDs begin with
// "DEF00000") and the own branch's row are none.
TEST_F(OrganisationJoin, EverythingTheSchoolEnteredIsItsOwnData)
{
    const TInstallationIdentity own = install();
    // These OIDs and those of the next inserts agree in their first eight characters only: the
    // theory topic has 1 in ninth place where the others have 0. A longer prefix in the rule would
    // count the program's own row as the school's.
    for (const QString &oid : { u"DEF000000B000101"_s, u"DEF0000000010101"_s })
        Exec(u"insert into BENUTZER (OID, ANMELDENAME) values (:P1, 'Administrator')"_s, { oid });
    InsertRows(u"AUSBILDUNGSART"_s, { u"DEF000000B000301"_s, u"DEF000000B000302"_s });
    InsertRows(u"THEORIETHEMA"_s, { u"DEF000001A000000"_s });
    Exec(
        u"insert into BERICHT (OID, BERICHT_RID, NAME) values ('DEF0000000010100', 10100, 'Tagesplanung')"_s);
    // The starting point for the cases: with the program's rows and the own branch's row in place
    // nothing may stand against a join, otherwise a case below could not show that its one row is
    // the cause.
    ASSERT_EQ(JoinRefusal(), QString()) << "what the program made";
    // Each case enters one thing, expects it to be named, and takes it out again. Where the
    // program has rows in the same table the undo deletes by OID, so that those stay; the other
    // tables are simply emptied. The report has the same BERICHT_RID 10100 as the program's one
    // and still counts, which shows that the OID decides.
    const struct
    {
        const char *name;
        // Statement that makes the installation hold data of its own.
        QString enter;
        // Has to restore the state before enter completely, or the next case would find two
        // reasons and a different text.
        QString undo;
        // The part of the message in brackets. Tables are named with their number of rows, the
        // master password and the organisation taken over without one.
        QString named;
    } cases[] = {
        { "a master password",
            u"update INSTALLATION set MASTERPASSWORT = '%1'"_s.arg(ExchangeFixture::Master),
            u"update INSTALLATION set MASTERPASSWORT = null"_s, u"ein Master-Passwort"_s },
        { "an organisation joined", u"update INSTALLATION set FILIALE = 'T'"_s,
            u"update INSTALLATION set FILIALE = 'F'"_s, u"die übernommene Organisation einer Zentrale"_s },
        { "a price list", u"insert into PREIS_PREISLISTE (OID, NAME) values ('B000000000000001', 'Sommer')"_s,
            u"delete from PREIS_PREISLISTE"_s, u"Preislisten: 1"_s },
        { "a user", u"insert into BENUTZER (OID, ANMELDENAME) values ('B000000000000002', 'Weiß')"_s,
            u"delete from BENUTZER where OID = 'B000000000000002'"_s, u"Benutzer: 1"_s },
        { "a training type", u"insert into AUSBILDUNGSART (OID, NAME) values ('B000000000000003', 'BF17')"_s,
            u"delete from AUSBILDUNGSART where OID = 'B000000000000003'"_s, u"Ausbildungsarten: 1"_s },
        { "an account", u"insert into KONTO (OID, KONTONAME) values ('B000000000000004', 'Kasse')"_s,
            u"delete from KONTO"_s, u"Konten: 1"_s },
        { "a report of its own",
            u"insert into BERICHT (OID, BERICHT_RID, NAME) values ('B000000000000005', 10100, 'Eigen')"_s,
            u"delete from BERICHT where OID = 'B000000000000005'"_s, u"Berichte: 1"_s },
        { "a learner", u"insert into FAHRSCHUELER (OID, NACHNAME) values ('B000000000000006', 'Öztürk')"_s,
            u"delete from FAHRSCHUELER"_s, u"Fahrschüler: 1"_s },
        { "a planned lesson", u"insert into PLANUNG (OID, ITEMTYP) values ('B000000000000007', 'P')"_s,
            u"delete from PLANUNG"_s, u"Planungen: 1"_s },
        { "another branch", u"insert into FAHRSCHULE (OID, NAME) values ('B000000000000008', 'Neu-Ulm')"_s,
            u"delete from FAHRSCHULE where OID = 'B000000000000008'"_s, u"Fahrschulen: 1"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(c.enter);
        EXPECT_EQ(JoinRefusal(),
            u"Diese Installation enthält schon eigene Daten (%1) und kann keiner anderen Organisation "
            "beitreten. Eine Filiale wird auf einer neuen Installation eingerichtet, bevor dort Daten "
            "erfasst "
            "werden."_s.arg(c.named));
        // Only that the join is refused matters here, since the wording was compared just above.
        // It ensures that JoinOrganisation applies the check itself and does not rely on the
        // caller having asked JoinRefusal.
        EXPECT_NE(messageOf([&] {
            JoinOrganisation({ u"D000000000000001"_s, ExchangeFixture::Master, u"Andere"_s });
        }),
            QString());
        EXPECT_EQ(ReadInstallationIdentity().HauptOID, own.HauptOID);
        Exec(c.undo);
        // Ends the test when something is left over, because the cases after it would then fail
        // for a reason that is not theirs.
        ASSERT_EQ(JoinRefusal(), QString());
    }
}

// Only the head office writes organisation files: a branch's would make its receiver take the
// branch for the head office.
TEST_F(OrganisationJoin, ABranchWritesNoOrganisationFile)
{
    install();
    // The empty fourth value means that no row of the head office comes with the organisation, and
    // 2 is the count of the master password. The join alone makes this installation a branch.
    JoinOrganisation({ u"C0FFEE0000000001"_s, ExchangeFixture::Master, u"Fahrschule Sonnenschein"_s, {}, 2 });
    const QString file = TempDir().filePath(u"filiale.lzo"_s);
    EXPECT_EQ(messageOf([&] { SaveOrganisationFile(file, Passphrase); }),
        u"Diese Installation ist eine Filiale: Organisationsdateien schreibt nur die Zentrale, von der sie "
        "ihre Organisation übernommen hat. Eine neue Filiale erhält die Organisationsdatei der Zentrale "
        "(\"lenzora-setup --organisation-speichern\" dort)."_s);
    // The refusal comes before anything is written to the path.
    EXPECT_FALSE(QFile::exists(file));
}

// A branch takes the organisation file of its head office again, also when it holds that state
// already: the head office's row comes with it as the file has it. A file of the same count under
// another master password is not newer and changes nothing, unless taken on purpose.
TEST_F(OrganisationJoin, TheSameStateAgainRenewsTheHeadOfficeAnotherOfTheSameCountIsRefused)
{
    const TInstallationIdentity own = install();
    TFahrschule zentrale;
    zentrale.SetOIDAsString(u"C0FFEE000000000A"_s);
    zentrale.SetName(u"Fahrschule Sonnenschein"_s);
    zentrale.SetStrasse(u"Hauptstraße 12"_s);
    zentrale.SetZentrale(true);
    // Writes the head office as it is at the moment of the call. Each organisation below therefore
    // gets the street that was set just before it, and changing zentrale later does not touch
    // records already made.
    const auto record = [&] {
        QByteArray bytes;
        TComponentWriter writer(bytes);
        zentrale.WriteObject(&writer);
        return bytes;
    };
    const TOrganisation first { u"C0FFEE0000000001"_s, ExchangeFixture::Master, u"Fahrschule Sonnenschein"_s,
        record(), 2 };
    JoinOrganisation(first);
    zentrale.SetStrasse(u"Münsterplatz 1"_s);
    // Same HauptOID, master password and count as first; the new street in the record is the only
    // difference. Being the same state, it is taken without the second argument and replaces the
    // row.
    const TOrganisation moved { first.HauptOID, first.MasterPasswortHash, first.Fahrschule, record(), 2 };
    JoinOrganisation(moved);
    EXPECT_EQ(Scalar(u"select STRASSE || ' ' || ZENTRALE from FAHRSCHULE where OID = 'C0FFEE000000000A'"_s),
        u"Münsterplatz 1 T"_s);

    // A valid digest with exactly the minimum of rounds, so the refusal cannot come from the check
    // of the master password itself.
    const QString other = TBenutzer::MakePasswortHash(
        u"Sonnenschein-Zentrale 2027!"_s, "anderes Salz", MinMasterPasswortRounds);
    zentrale.SetStrasse(u"Bahnhofstraße 3"_s);
    // Count 2 like the state in force, but under another master password. The count cannot say
    // which of the two is the later one, so the installation keeps what it has.
    const TOrganisation abandoned { first.HauptOID, other, first.Fahrschule, record(), 2 };
    // Compares the beginning only; the advice that follows in the message is left open.
    EXPECT_TRUE(
        messageOf([&] { JoinOrganisation(abandoned); })
            .startsWith(u"Die Organisationsdatei ist nicht neuer als die, die diese Installation schon "
                        "übernommen hat: Sie hat denselben Stand 2 des Master-Passworts, aber ein anderes "
                        "Master-Passwort der Organisation"_s));
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, ExchangeFixture::Master);
    // The record in the refused file had Bahnhofstraße 3. That the row still says Münsterplatz 1
    // shows a refusal covers the whole file, not just the password.
    EXPECT_EQ(
        Scalar(u"select STRASSE from FAHRSCHULE where OID = 'C0FFEE000000000A'"_s), u"Münsterplatz 1"_s);
    EXPECT_EQ(ReadInstallationIdentity().FahrschuleOID, own.FahrschuleOID);

    // taken on purpose, the state it leaves is known as an earlier one
    JoinOrganisation(abandoned, true);
    EXPECT_EQ(ReadInstallationIdentity().MasterPasswortHash, other);
    // The history keeps a mark for each state, computed from HauptOID and master password digest,
    // together with its count. Looking up the mark of the password just left gives 2, so the
    // installation can still place it as an earlier one.
    EXPECT_EQ(TOrganisationVerlauf::FromText(ReadInstallationIdentity().OrganisationVerlauf)
                  .StandOf(TOrganisationKeys::MarkOf(first.HauptOID, ExchangeFixture::Master)),
        std::optional<int>(2));
}

// A head office restored on a new computer counts 2 where its old computer counted 3, and its
// branch takes the new file on purpose. The old computer's file, of the later count, then turns
// up: the branch refuses it, since it left that state, unless told so again; taken again, that
// state is the branch's own and no longer abandoned. A state a restore put in the history, which
// no order left, is taken as before.
TEST_F(OrganisationJoin, AStateLeftOnPurposeComesBackOnlyOnPurposeAgain)
{
    const TInstallationIdentity own = install();
    const QString main = u"C0FFEE0000000001"_s;
    // The password serves as its own salt, so the same argument gives the same digest on each call
    // and the three passwords of this test give three different ones.
    const auto digest = [](const char *password) {
        return TBenutzer::MakePasswortHash(QString::fromLatin1(password), password, MinMasterPasswortRounds);
    };
    const TOrganisation oldComputer { main, digest("Zentrale alt 2026!"), u"Fahrschule Sonnenschein"_s, {},
        3 };
    const TOrganisation newComputer { main, digest("Zentrale neu 2026!"), u"Fahrschule Sonnenschein"_s, {},
        2 };
    // Reads master password and count together from the database, so that one comparison shows
    // whether a join took both or neither.
    const auto state = [] {
        const TInstallationIdentity now = ReadInstallationIdentity();
        return u"%1 %2"_s.arg(now.MasterPasswortHash).arg(now.OrganisationStand);
    };
    JoinOrganisation(oldComputer);
    // 2 is less than 3, so without the second argument this is the plain case of an older file.
    EXPECT_TRUE(messageOf([&] {
        JoinOrganisation(newComputer);
    }).startsWith(u"Die Organisationsdatei ist älter als die"_s));
    // Besides taking count 2, this marks the state with count 3 as abandoned in the history. The
    // next refusal rests on that mark.
    JoinOrganisation(newComputer, true);
    ASSERT_EQ(state(), newComputer.MasterPasswortHash + u" 2"_s);

    // By the count alone the file would be newer, 3 against 2, and would be taken. The mark
    // overrules the count, and the message gives its own reason instead of calling the file old.
    EXPECT_EQ(messageOf([&] { JoinOrganisation(oldComputer); }),
        u"Die Organisationsdatei hat einen Stand des Master-Passworts (Stand 3), den diese Installation "
        "verlassen hat, als sie mit --aeltere-organisation eine andere Organisationsdatei übernahm: Ihr "
        "Master-Passwort gilt hier nicht mehr, und sie wird nicht übernommen.\nBitte lassen Sie sich von "
        "der Zentrale ihre aktuelle Organisationsdatei geben. Soll sie trotzdem wieder gelten, rufen Sie "
        "die Einrichtung zusätzlich mit --aeltere-organisation auf."_s);
    EXPECT_EQ(state(), newComputer.MasterPasswortHash + u" 2"_s);
    JoinOrganisation(newComputer); // its own state again
    EXPECT_EQ(state(), newComputer.MasterPasswortHash + u" 2"_s);

    // Taking the state again on purpose removes its mark, so the same file is accepted right
    // afterwards without the second argument.
    JoinOrganisation(oldComputer, true);
    EXPECT_EQ(state(), oldComputer.MasterPasswortHash + u" 3"_s);
    JoinOrganisation(oldComputer);
    const TOrganisationVerlauf verlauf
        = TOrganisationVerlauf::FromText(ReadInstallationIdentity().OrganisationVerlauf);
    EXPECT_FALSE(verlauf.IsAbandoned(TOrganisationKeys::MarkOf(main, oldComputer.MasterPasswortHash)));
    // The state that was left this time remains in the history under its own count.
    EXPECT_EQ(verlauf.StandOf(TOrganisationKeys::MarkOf(main, newComputer.MasterPasswortHash)),
        std::optional<int>(2));

    // a later state that a restore of an earlier backup left in the history
    const TOrganisation later { main, digest("Zentrale 2027!"), u"Fahrschule Sonnenschein"_s, {}, 4 };
    // Puts count 4 into a copy of the history without marking it as abandoned and stores that copy
    // directly, as no join has produced it.
    TOrganisationVerlauf restored = verlauf;
    restored.Add(4, TOrganisationKeys::MarkOf(main, later.MasterPasswortHash));
    Exec(u"update INSTALLATION set ORGANISATION_VERLAUF = :P1"_s, { restored.ToText() });
    // The state is already in the history, yet it is taken without the second argument: being
    // known does not block a file, only having been left on purpose does.
    JoinOrganisation(later);
    EXPECT_EQ(state(), later.MasterPasswortHash + u" 4"_s);
    EXPECT_EQ(ReadInstallationIdentity().FahrschuleOID, own.FahrschuleOID);
}

// A name's line breaks stay in the name: no value of an organisation file adds or overrides a
// field, in the files of this build and in the line files of earlier builds.
TEST(SetupOrganisation, ANameWithLineBreaksChangesNoOtherField)
{
    // Stands in the name where a master password field would have its value. If a reader split the
    // name into lines, this digest would take the place of the real one and the comparison below
    // would fail.
    const QString forged = u"$pbkdf2-sha256$200000$QQ==$QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE="_s;
    // One name that imitates field after field of the line format. The closing "Ende" keeps the
    // imitated Zentrale line from being the last one, a position tested separately further down.
    const QString name
        = u"Zentrale\nHauptOID=B000000000000001\nMasterPasswort=%1\nStand=99\nZentrale=QUJD\nEnde"_s.arg(
            forged);
    const TOrganisation zentrale { u"C0FFEE0000000001"_s, ExchangeFixture::Master, name, {}, 2 };
    const TOrganisation opened = OpenOrganisation(SealOrganisation(zentrale, Passphrase), Passphrase);
    EXPECT_EQ(opened.HauptOID, zentrale.HauptOID);
    EXPECT_EQ(opened.MasterPasswortHash, ExchangeFixture::Master);
    EXPECT_EQ(opened.Fahrschule, name);
    // The 2 that was sealed and not the 99 written in the name.
    EXPECT_EQ(opened.Stand, 2);
    EXPECT_TRUE(opened.Zentrale.isEmpty());

    // a file of the earlier build's lines, sealed as it sealed them
    const QByteArray salt(16, 'S');
    const QByteArray plain = u"HauptOID=C0FFEE0000000001\nMasterPasswort=%1\nFahrschule=%2\n"_s
                                 .arg(ExchangeFixture::Master, name)
                                 .toUtf8();
    // Version 1 by hand: first line, version byte, number of rounds, salt, encrypted lines. The
    // rounds are four bytes with the highest first, so 00 00 04 00 is 4 * 256 = 1024, the same
    // number that is passed to Pbkdf2Sha256; changing one without the other makes the pass phrase
    // appear wrong.
    QByteArray v1 = QByteArray("LENZORA-ORGANISATION\n") + char(1) + QByteArray::fromHex("00000400") + salt
        + SealData(plain, Pbkdf2Sha256(Passphrase.toUtf8(), salt, 1024));
    // The digest is computed over everything before it and then appended, as in the current
    // format. Without it the file would count as damaged and its lines would never be read.
    v1 += Sha256(v1);
    const TOrganisation old = OpenOrganisation(v1, Passphrase);
    EXPECT_EQ(old.HauptOID, u"C0FFEE0000000001"_s);
    EXPECT_EQ(old.MasterPasswortHash, ExchangeFixture::Master);
    EXPECT_EQ(old.Fahrschule, name);
    // The old lines have no field for the count, so 0 is expected; the "Stand=99" inside the name
    // must not fill the gap.
    EXPECT_EQ(old.Stand, 0);
    EXPECT_TRUE(old.Zentrale.isEmpty());

    // a last line of the name that begins as the head office's line, and the head office's line
    TFahrschule headOffice;
    headOffice.SetOIDAsString(u"C0FFEE000000000A"_s);
    headOffice.SetName(u"Fahrschule Sonnenschein"_s);
    headOffice.SetZentrale(true);
    QByteArray record;
    {
        TComponentWriter writer(record);
        headOffice.WriteObject(&writer);
    }
    // Looks like a name followed by the head office's line, but what stands after "Zentrale=" is
    // no record of a head office.
    const QString lastLine = u"Fahrschule\nZentrale=QUJD"_s;
    // In the line format a last line beginning with "Zentrale=" can be either part of the name or
    // a field, and its content decides. When it holds a real record it is cut off and becomes
    // Zentrale; otherwise it stays in the name. In the second case both kinds follow each other:
    // only the last line is cut off, and "Zentrale=QUJD" remains in the name.
    const struct
    {
        const char *name;
        // What is placed after "Fahrschule=", line breaks included.
        QString written;
        QString fahrschule;
        // The expected record as raw bytes, that is, after the base64 of the line has been undone;
        // empty when no head office is to be found.
        QByteArray zentrale;
    } lines[] = {
        { "a name whose last line begins so", lastLine, lastLine, {} },
        { "that name with the head office's line",
            lastLine + u"\nZentrale="_s + QString::fromLatin1(record.toBase64()), lastLine, record },
        { "a name with the head office's line",
            u"Fahrschule\nZentrale="_s + QString::fromLatin1(record.toBase64()), u"Fahrschule"_s, record },
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.name);
        const QByteArray text = u"HauptOID=C0FFEE0000000001\nMasterPasswort=%1\nFahrschule=%2\n"_s
                                    .arg(ExchangeFixture::Master, l.written)
                                    .toUtf8();
        // The same layout, salt and rounds as the version 1 file above, with only the lines inside
        // changed.
        QByteArray file = QByteArray("LENZORA-ORGANISATION\n") + char(1) + QByteArray::fromHex("00000400")
            + salt + SealData(text, Pbkdf2Sha256(Passphrase.toUtf8(), salt, 1024));
        file += Sha256(file);
        const TOrganisation opened = OpenOrganisation(file, Passphrase);
        EXPECT_EQ(opened.Fahrschule, l.fahrschule);
        EXPECT_EQ(opened.Zentrale, l.zentrale);
    }
}
