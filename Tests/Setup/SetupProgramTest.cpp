// lenzora-setup as the head office, a branch, a restore and an upgrade use it: the organisation
// written, taken over and refused, a backup brought back with the database it replaces kept, a
// backup cut short, damaged, of another school or of a later version refused, a database of a
// later version or in use left as it is. Every refusal ends with exit code 2 and in German.
#include "DatabaseFixture.h"
#include "Datenordner.h"
#include "TestFiles.h"
#include "Workstations.h"

#include "Core/u_DatabasePath.h"
#include "DataModules/dm_Report.h"
#include "Database/u_Schema.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/tiPerObjOIDUUID.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Joins the organisation's OID and the master password hash into one string, so that a single
// comparison before and after a run shows whether either of them changed. The coalesce matters: in
// SQL, joining a null makes the whole result null, and an installation without a master password
// would then lose its OID from the comparison too.
constexpr auto SelectIdentity = "select OID || ' ' || coalesce(MASTERPASSWORT, '') from INSTALLATION";

} // namespace

// Follows one organisation file from the head office to a branch. The steps build on each other:
// the refusals without a master password must run before one is set, the branch's refusals before
// it joins, and the older file can only be refused once the branch has taken the newer one. The
// hash read at the head office is the value that the branch's database is compared with from then
// on.
TEST(SetupProgram, ABranchTakesOverTheOrganisationOfItsHeadOffice)
{
    TDatenordner zentrale;
    zentrale.Setup({ u"--name=Fahrschule Sonnenschein"_s, u"--ort=Ulm"_s });
    ASSERT_EQ(zentrale.ExitCode, 0);
    QTemporaryDir transfer;
    const QString file = transfer.filePath(u"organisation.lzo"_s);
    // no organisation without its master password
    const QString ohne = zentrale.Setup({ u"--organisation-speichern"_s, file }, "Sonnenschein 2026\n");
    EXPECT_EQ(zentrale.ExitCode, 2);
    EXPECT_TRUE(ohne.contains(u"Für diese Installation ist kein Master-Passwort gesetzt."_s))
        << ohne.toStdString();
    // The refusal must come before anything is written; a file left here would also make the later
    // save run against an existing one.
    EXPECT_FALSE(QFile::exists(file));
    const QString keineAnmeldung = zentrale.Setup({ u"--dbe-anmeldung"_s });
    EXPECT_EQ(zentrale.ExitCode, 2);
    EXPECT_TRUE(keineAnmeldung.contains(u"Für diese Installation ist kein Master-Passwort gesetzt"_s))
        << keineAnmeldung.toStdString();
    // "Sonne26" has 7 characters, one below the minimum of 8. With its line end the input is 8
    // bytes long, so the case also shows that the line end is not counted. Missing input counts as
    // length 0 and gets the same message.
    const struct
    {
        const char *name;
        QByteArray input;
        QString message;
    } masterRefused[] = {
        { "too short", "Sonne26\n", u"Das Master-Passwort muss mindestens 8 Zeichen lang sein."_s },
        { "no input", {}, u"Das Master-Passwort muss mindestens 8 Zeichen lang sein."_s },
    };
    for (const auto &c : masterRefused) {
        SCOPED_TRACE(c.name);
        const QString output = zentrale.Setup({ u"--master-passwort"_s }, c.input);
        EXPECT_EQ(zentrale.ExitCode, 2);
        EXPECT_TRUE(output.contains(c.message)) << output.toStdString();
        EXPECT_TRUE(output.contains(u"Das Master-Passwort bleibt unverändert."_s)) << output.toStdString();
        // A null and an empty column both read as an empty string here, and in Qt a null QString
        // equals an empty one, so the check holds for either way of storing "no password".
        EXPECT_EQ(zentrale.Scalar(u"select coalesce(MASTERPASSWORT, '') from INSTALLATION"_s), QString());
    }
    const QString master = zentrale.Setup({ u"--master-passwort"_s }, "Sonnenschein-Zentrale 2026!\n");
    EXPECT_EQ(zentrale.ExitCode, 0) << master.toStdString();
    EXPECT_TRUE(master.contains(u"Das Master-Passwort ist gesetzt; gespeichert ist nur sein Hash."_s))
        << master.toStdString();
    const QString digest = zentrale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    // The start of the stored text pins the scheme and its count. A change of either in the
    // program has to be made here as well.
    EXPECT_TRUE(digest.startsWith(u"$pbkdf2-sha256$600000$"_s)) << digest.toStdString();
    EXPECT_FALSE(digest.contains(u"Sonnenschein"_s));
    // The hash goes through the same check that a user's password takes. The password is given
    // without the line end that was sent, so a hash made over the line end as well would fail
    // here.
    TBenutzer probe;
    probe.SetPasswortHash(digest);
    EXPECT_TRUE(probe.CheckPasswort(u"Sonnenschein-Zentrale 2026!"_s));
    // what the export server registers the school with
    const QString mainOID = zentrale.Scalar(u"select OID from INSTALLATION"_s);
    const QString anmeldung = zentrale.Setup({ u"--dbe-anmeldung"_s });
    EXPECT_EQ(zentrale.ExitCode, 0) << anmeldung.toStdString();
    EXPECT_TRUE(anmeldung.contains(u"Haupt-OID:    "_s + mainOID + u'\n')) << anmeldung.toStdString();
    // The expected hash is worked out anew from the OID and the stored hash. The line end belongs
    // to the searched text: without it, output that merely begins with the right value and goes on
    // would pass.
    EXPECT_TRUE(anmeldung.contains(
        u"Anmelde-Hash: "_s + TOrganisationKeys(mainOID, digest).ServerLoginHash() + u'\n'))
        << anmeldung.toStdString();
    const QString saved = zentrale.Setup({ u"--organisation-speichern"_s, file }, "Sonnenschein 2026\n");
    EXPECT_EQ(zentrale.ExitCode, 0) << saved.toStdString();
    // The mask 0x7077 keeps the bits for owner, group and others and drops 0x0700, the bits Qt
    // sets for the current user. Reading and writing by the owner is 0x6000, so one bit for the
    // group or others makes the comparison fail.
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner) << "the owner's alone";
    const QString organisation = zentrale.Scalar(QString::fromLatin1(SelectIdentity));

    TDatenordner filiale;
    filiale.Setup({ u"--name=Fahrschule Sonnenschein Neu-Ulm"_s });
    // The branch's own OID is noted before the takeover, because it has to survive it, while the
    // organisation's OID and hash have to be replaced.
    const QString ownBranch = filiale.Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s);
    const QString before = filiale.Scalar(QString::fromLatin1(SelectIdentity));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    // One flipped bit, 40 bytes before the end, leaves the length as it was, so only a check of
    // the content can notice it. The file is later given with its right pass phrase, so the
    // message has to tell damage from a wrong pass phrase.
    bytes[bytes.size() - 40] = static_cast<char>(bytes.at(bytes.size() - 40) ^ 0x20);
    const QString damagedFile = transfer.filePath(u"beschaedigt.lzo"_s);
    QFile damaged(damagedFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
    // QFile buffers what is written; without the close the set-up, a process of its own, could
    // read an incomplete file and the case would test something else.
    damaged.close();
    // The cases share one branch without a reset between them. This works because each refusal
    // must leave the identity equal to the value noted before the first one, which the loop checks
    // every time.
    const struct
    {
        const char *name;
        QString file;
        QByteArray passphrase;
        QString message;
    } refused[] = {
        { "wrong pass phrase", file, "Sonnenschein 2025\n", u"Die Passphrase ist falsch"_s },
        { "damaged file", damagedFile, "Sonnenschein 2026\n", u"Die Organisationsdatei ist beschädigt"_s },
        { "no file", transfer.filePath(u"fehlt.lzo"_s), "Sonnenschein 2026\n",
            u"kann nicht gelesen werden: Die Datei oder der Ordner ist nicht vorhanden."_s },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const QString output = filiale.Setup({ u"--organisation"_s, c.file }, c.passphrase);
        EXPECT_EQ(filiale.ExitCode, 2);
        EXPECT_TRUE(output.contains(c.message)) << output.toStdString();
        EXPECT_TRUE(output.contains(u"Die Installation bleibt unverändert."_s)) << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_EQ(filiale.Scalar(QString::fromLatin1(SelectIdentity)), before);
    }

    const QString joined = filiale.Setup({ u"--organisation"_s, file }, "Sonnenschein 2026\n");
    EXPECT_EQ(filiale.ExitCode, 0) << joined.toStdString();
    EXPECT_TRUE(joined.contains(u"Die Installation gehört jetzt zur Organisation der Fahrschule "
                                "\"Fahrschule Sonnenschein\""_s))
        << joined.toStdString();
    EXPECT_EQ(filiale.Scalar(QString::fromLatin1(SelectIdentity)), organisation);
    // The takeover replaces the organisation, not the branch: its own OID and name stay, so that
    // the branch can still be told from its head office.
    EXPECT_EQ(filiale.Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s), ownBranch);
    EXPECT_EQ(
        filiale.Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Sonnenschein Neu-Ulm"_s);

    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);

    // only the head office changes the master password: the branch is told where, exit code 2
    const QString atBranch = filiale.Setup({ u"--master-passwort"_s }, "Filialen-Passwort 2027\n");
    EXPECT_EQ(filiale.ExitCode, 2) << atBranch.toStdString();
    EXPECT_TRUE(atBranch.contains(u"Diese Installation ist eine Filiale"_s)) << atBranch.toStdString();
    EXPECT_TRUE(atBranch.contains(u"Das Master-Passwort der Organisation ändert nur die Zentrale"_s))
        << atBranch.toStdString();
    EXPECT_TRUE(atBranch.contains(u"Das Master-Passwort bleibt unverändert."_s)) << atBranch.toStdString();
    // The branch still holds the head office's hash, so the refused password has left no trace,
    // not even beside an error message.
    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);

    // the head office changes it; the branch refuses the file it took before, unless asked on purpose
    zentrale.Setup({ u"--master-passwort"_s }, "Sonnenschein-Zentrale 2027!\n");
    ASSERT_EQ(zentrale.ExitCode, 0);
    const QString changed = zentrale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    const QString newFile = transfer.filePath(u"organisation-2027.lzo"_s);
    zentrale.Setup({ u"--organisation-speichern"_s, newFile }, "Sonnenschein 2027\n");
    ASSERT_EQ(zentrale.ExitCode, 0);
    filiale.Setup({ u"--organisation"_s, newFile }, "Sonnenschein 2027\n");
    EXPECT_EQ(filiale.ExitCode, 0);
    // Both columns are read in one string: the new hash and the number 1. A null in either would
    // make the whole result null and fail the comparison.
    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT || ' ' || ORGANISATION_STAND from INSTALLATION"_s),
        changed + u" 1"_s);
    const QString older = filiale.Setup({ u"--organisation"_s, file }, "Sonnenschein 2026\n");
    EXPECT_EQ(filiale.ExitCode, 2);
    EXPECT_TRUE(older.contains(u"Die Organisationsdatei ist älter als die, die diese Installation schon "
                               "übernommen hat"_s))
        << older.toStdString();
    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), changed);
    // The very file refused a moment ago is taken with the extra option, and the hash goes back to
    // the first one. From here on the branch is behind the head office on purpose.
    filiale.Setup({ u"--organisation"_s, file, u"--aeltere-organisation"_s }, "Sonnenschein 2026\n");
    EXPECT_EQ(filiale.ExitCode, 0);
    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);
    // Read again, because the value noted before the first takeover still holds the old master
    // password hash and would no longer match the head office.
    const QString headOfficeNow = zentrale.Scalar(QString::fromLatin1(SelectIdentity));

    // the head office itself holds data: it takes no other organisation over
    TDatenordner andere;
    andere.Setup({ u"--name=Fahrschule Regen"_s });
    andere.Setup({ u"--master-passwort"_s }, "Regenbogen-Zentrale 2026\n");
    const QString fremd = transfer.filePath(u"andere.lzo"_s);
    andere.Setup({ u"--organisation-speichern"_s, fremd }, "Regenbogen 2026\n");
    // One check is enough for the three runs: as shown above, saving an organisation fails without
    // a master password, so a failed second run would show up here as well.
    ASSERT_EQ(andere.ExitCode, 0);
    // One learner's row gives the refusal a second reason beside the master password. The message
    // must list both, with the count 1.
    zentrale.Exec(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    const QString headOffice = zentrale.Setup({ u"--organisation"_s, fremd }, "Regenbogen 2026\n");
    EXPECT_EQ(zentrale.ExitCode, 2);
    EXPECT_TRUE(headOffice.contains(
        u"Diese Installation enthält schon eigene Daten (ein Master-Passwort, Fahrschüler: 1)"_s))
        << headOffice.toStdString();
    EXPECT_EQ(zentrale.Scalar(QString::fromLatin1(SelectIdentity)), headOfficeNow);
}

// The backup holds one learner and the live database none, so a single count tells which of the
// two is in place. After the restore the learner must be back in the live file, and the kept copy
// must still have no rows.
TEST(SetupProgram, ABackupComesBackAndTheReplacedDatabaseIsKept)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    daten.Exec(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    QTemporaryDir sicherung;
    const QString backup = sicherung.filePath(u"BE_16122026.fdk"_s);
    FbBackupDatabase(daten.params(), backup, false, {});
    // Deleted only after the backup was made. Without this step both databases would hold the same
    // row, and the restore could not be told from doing nothing.
    daten.Exec(u"delete from FAHRSCHUELER"_s);
    {
        // The connection lives just for this block. Its end closes the file again, which the
        // successful restore further down needs.
        TFbDatabase inUse;
        inUse.Connect(daten.params());
        const QString refused = daten.Setup({ u"--wiederherstellen"_s, backup });
        EXPECT_EQ(daten.ExitCode, 2);
        EXPECT_TRUE(refused.contains(u"wird gerade verwendet"_s)) << refused.toStdString();
    }
    // The refused restore must leave neither a copy of the old database nor a partly restored file
    // in the folder.
    EXPECT_EQ(QDir(daten.Folder()).entryList(QDir::Files), QStringList { u"Daten.fdb"_s });
    EXPECT_EQ(daten.Scalar(u"select count(*) from FAHRSCHUELER"_s), u"0"_s);

    // three copies of earlier restores: the oldest goes, so that three stay
    for (const QString &earlier : { u"Daten_vor_Wiederherstellung_01122026_080000.fdb"_s,
             u"Daten_vor_Wiederherstellung_01122026_080000_1.fdb"_s,
             u"Daten_vor_Wiederherstellung_30112026_235959.fdb"_s }) {
        // The names carry day, month and year in that order, so as text 30112026 sorts after
        // 01122026 although 30 November comes before 1 December. It is also the file written last.
        // Sorting by name or by file time would thus delete a wrong copy; the date in the name has
        // to be read. The content is three bytes and no database, so the choice can't rest on
        // opening the copies.
        QFile copy(QDir(daten.Folder()).filePath(earlier));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write("alt") == 3);
    }
    const QString restored = daten.Setup({ u"--wiederherstellen"_s, backup });
    EXPECT_EQ(daten.ExitCode, 0) << restored.toStdString();
    EXPECT_EQ(daten.Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Öztürk"_s);
    EXPECT_EQ(daten.Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));
    EXPECT_EQ(QFile::permissions(daten.Database()) & 0x7077, QFile::ReadOwner | QFile::WriteOwner)
        << "the owner's alone";
    QStringList kept
        = QDir(daten.Folder()).entryList({ u"Daten_vor_Wiederherstellung_*.fdb"_s }, QDir::Files);
    // The name of the new copy holds the time of the restore and can't be known beforehand. Taking
    // out the two earlier copies that must stay leaves exactly that one: 3 copies plus 1 new make
    // 4, and one of them is deleted.
    kept.removeOne(u"Daten_vor_Wiederherstellung_01122026_080000.fdb"_s);
    kept.removeOne(u"Daten_vor_Wiederherstellung_01122026_080000_1.fdb"_s);
    ASSERT_EQ(kept.size(), 1) << QDir(daten.Folder()).entryList().join(u' ').toStdString();
    const QString keptPath = QDir(daten.Folder()).filePath(kept.first());
    // The size is given in units of 1048576 bytes with one decimal and a German comma: 2621440
    // bytes would read "2,5 MB". Both values go into one arg call, so a percent sign in the path
    // is not taken for a placeholder.
    EXPECT_TRUE(
        restored.contains(u"Die bisherige Datenbank bleibt erhalten als \"%1\" (%2 MB)."_s.arg(keptPath,
            QString::number(static_cast<double>(QFileInfo(keptPath).size()) / 1048576.0, 'f', 1)
                .replace(u'.', u','))))
        << restored.toStdString();
    EXPECT_TRUE(restored.contains(u"Ältere Kopien sind gelöscht, damit höchstens 3 bleiben: "
                                  "Daten_vor_Wiederherstellung_30112026_235959.fdb."_s))
        << restored.toStdString();
    EXPECT_FALSE(
        QFile::exists(QDir(daten.Folder()).filePath(u"Daten_vor_Wiederherstellung_30112026_235959.fdb"_s)));
    // Opening the copy proves that it is a working database and not just a file of the right name.
    TFbDatabase old;
    old.Connect({ keptPath, GetDatabaseUserName(), GetDatabasePassword() });
    TFbTransaction transaction(old);
    TFbQuery query(old, transaction);
    query.SetSQLText(u"select count(*) from FAHRSCHUELER"_s);
    query.Open();
    EXPECT_EQ(query.FieldAsInteger(0), 0) << "the database before the restore, as it was";
}

// A backup that cannot be taken whole is refused before anything is replaced: the database keeps
// its file and rows, nothing of the restore stays beside it, and the engine's English never
// reaches the user, not even its question for the rest of a file cut short in a terminal.
TEST(SetupProgram, ABackupCutShortDamagedOfAnotherSchoolOrOfALaterVersionIsRefused)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    QTemporaryDir sicherung;
    const QString backup = sicherung.filePath(u"BE_16122026.fdk"_s);
    FbBackupDatabase(daten.params(), backup, false, {});
    const QString later = sicherung.filePath(u"BE_17122026.fdk"_s);
    // The version is raised only for the length of this backup and set back right after it. If it
    // stayed at 99, the set-up would turn down the live database itself, and the other cases would
    // fail for the wrong reason.
    daten.Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 99"_s);
    FbBackupDatabase(daten.params(), later, false, {});
    daten.Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = %1"_s.arg(SchemaVersion));
    // A second installation gets an OID of its own, and that makes its backup foreign. It has no
    // learners, which the last check of this test relies on.
    TDatenordner andere;
    andere.Setup({ u"--name=Fahrschule Sonnenschein"_s });
    ASSERT_EQ(andere.ExitCode, 0);
    const QString other = sicherung.filePath(u"BE_18122026.fdk"_s);
    FbBackupDatabase(andere.params(), other, false, {});
    const QString garbage = sicherung.filePath(u"BE_15122026.fdk"_s);
    QFile notABackup(garbage);
    ASSERT_TRUE(notABackup.open(QIODevice::WriteOnly) && notABackup.write("kein Backup") > 0);
    notABackup.close();
    // what none of the backups holds
    daten.Exec(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    // A restored file put in the old one's place would have another inode even if its content were
    // the same, so comparing the number shows that the file was never swapped.
    const ino_t inode = FileInode(daten.Database());
    const QString organisation = daten.Scalar(u"select OID from INSTALLATION"_s);

    const QString incomplete = QString::fromUtf8(BackupIncompleteText);
    // The cuts lie early, past the middle and just before the end. At 99 % nearly all the data is
    // there, so a restore that takes whatever it can read would look successful. The terminal case
    // matters because the engine may ask a question there that it can't ask of a pipe.
    const struct
    {
        const char *name;
        QString file;
        QString message;
        bool terminal;
    } refused[] = {
        { "cut at 30 %", WriteCutCopy(backup, 30, sicherung.filePath(u"BE_30.fdk"_s)), incomplete, false },
        { "cut at 60 %, in a terminal", WriteCutCopy(backup, 60, sicherung.filePath(u"BE_60.fdk"_s)),
            incomplete, true },
        { "cut at 99 %", WriteCutCopy(backup, 99, sicherung.filePath(u"BE_99.fdk"_s)), incomplete, false },
        { "no backup", garbage, u"Die Datei ist keine Datensicherung, die dieses Programm lesen kann."_s,
            false },
        { "another school's", other,
            u"gehört zu einer anderen Organisation: zur Fahrschule \"Fahrschule Sonnenschein\""_s, false },
        { "of a later version", later,
            u"stammt von einer neueren Version von Lenzora (Datenbankversion 99, diese Version kennt höchstens %1)"_s
                .arg(SchemaVersion),
            false },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const QStringList arguments { u"--wiederherstellen"_s, c.file };
        // Both ways of running set ExitCode, so the checks below hold for either.
        const QString output = c.terminal ? daten.SetupInTerminal(arguments) : daten.Setup(arguments);
        EXPECT_EQ(daten.ExitCode, 2) << output.toStdString();
        EXPECT_TRUE(output.contains(c.message)) << output.toStdString();
        EXPECT_TRUE(output.contains(u"Die Datenbank bleibt unverändert."_s)) << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_EQ(FileInode(daten.Database()), inode) << "the same file";
        // Checked after every case, so a leftover is reported under the case that made it and not
        // under a later one.
        EXPECT_EQ(QDir(daten.Folder()).entryList(QDir::Files), QStringList { u"Daten.fdb"_s });
        EXPECT_EQ(daten.Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Öztürk"_s);
        EXPECT_EQ(daten.Scalar(u"select OID from INSTALLATION"_s), organisation);
    }

    // another school's backup, on purpose
    const QString taken = daten.Setup({ u"--wiederherstellen"_s, other, u"--fremde-organisation"_s });
    EXPECT_EQ(daten.ExitCode, 0) << taken.toStdString();
    EXPECT_EQ(daten.Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Sonnenschein"_s);
    EXPECT_EQ(daten.Scalar(u"select count(*) from FAHRSCHUELER"_s), u"0"_s);
}

// A database that a later build upgraded is neither upgraded back nor used; one that another
// program holds open is not touched, whatever the set-up was asked for.
TEST(SetupProgram, ADatabaseOfALaterVersionOrInUseIsLeftAsItIs)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    // Counts the column in Firebird's own catalogue: 0 means that ORT is missing, 1 that it is
    // there.
    const QString lacksOrt
        = u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FAHRSCHULE' "
          "and RDB$FIELD_NAME = 'ORT'"_s;
    // The missing column is the trap. If the set-up added what is missing without looking at the
    // version first, ORT would be back and the count further down would be 1 instead of 0.
    daten.Exec(u"alter table FAHRSCHULE drop ORT"_s);
    daten.Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 99"_s);
    const QString newer = daten.Setup({});
    EXPECT_EQ(daten.ExitCode, 2) << newer.toStdString();
    EXPECT_TRUE(
        newer.contains(u"stammt von einer neueren Version von Lenzora (Datenbankversion 99, diese "
                       "Version kennt höchstens %1). Bitte aktualisieren Sie Lenzora; die Datenbank bleibt "
                       "unverändert."_s.arg(SchemaVersion)))
        << newer.toStdString();
    EXPECT_EQ(EnglishLines(newer), QStringList()) << newer.toStdString();
    EXPECT_EQ(daten.Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), u"99"_s);
    EXPECT_EQ(daten.Scalar(lacksOrt), u"0"_s);

    // With version 6 the database counts as older and an upgrade is due, so from here on only the
    // other program stands in its way.
    daten.Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 6"_s);
    QProcess otherProgram; // the embedded engine of another program has the file open
    otherProgram.setProcessChannelMode(QProcess::MergedChannels);
    otherProgram.start(u"isql-fb"_s, { u"-user"_s, u"SYSDBA"_s, daten.Database() });
    otherProgram.write("select 'offen' from RDB$DATABASE;\n");
    QByteArray answered;
    // The answer to the query proves that isql-fb has the file open; a process that has merely
    // started may not have reached it yet. The loop also ends when nothing arrives for 30 seconds
    // or the process stops, and the assertion after it then shows what was said.
    while (!answered.contains("offen") && otherProgram.waitForReadyRead(30000))
        answered += otherProgram.readAll();
    ASSERT_TRUE(answered.contains("offen")) << answered.toStdString();
    QTemporaryDir transfer;
    const QString file = transfer.filePath(u"organisation.lzo"_s);
    // A plain run and one that is to save the organisation: both need the database, so both must
    // stop at the same message, and the second must not write its file.
    for (const QStringList &arguments :
        { QStringList(), QStringList { u"--organisation-speichern"_s, file } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const QString output = daten.Setup(arguments, "Sonnenschein 2026\n");
        EXPECT_EQ(daten.ExitCode, 2) << output.toStdString();
        // the program that holds the file is named
        EXPECT_TRUE(output.contains(u"wird gerade von einem anderen Programm verwendet (Programm isql-fb "
                                    "(Prozess %1))"_s.arg(otherProgram.processId())))
            << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
    // The program has to end before the database is used again, or the upgrade below would be
    // refused too. Closing the write channel gives isql-fb the end of its input in addition to the
    // command.
    otherProgram.write("quit;\n");
    otherProgram.closeWriteChannel();
    ASSERT_TRUE(otherProgram.waitForFinished(30000));
    EXPECT_EQ(daten.Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), u"6"_s);

    // The same call that was refused now succeeds. That shows the refusals came from the open file
    // and not from the state of the database.
    const QString upgraded = daten.Setup({});
    EXPECT_EQ(daten.ExitCode, 0) << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains(u"Die Datenbank ist ergänzt um: FAHRSCHULE.ORT"_s))
        << upgraded.toStdString();
    EXPECT_EQ(daten.Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));
    EXPECT_EQ(daten.Scalar(lacksOrt), u"1"_s);
}

// The set-up's upgrade of a database of the build before VAT rates were held from 0 to 100 % names
// each row stored with a rate outside, once, and leaves its rate as it is.
TEST(SetupProgram, TheUpgradeNamesTheRatesOutsideZeroToHundredOnce)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    // Puts the database back to a state without the rate checks. The order counts: Firebird
    // refuses to drop an object that another one still depends on, so the triggers go first, then
    // the procedure, then the exception.
    for (const char *trigger :
        { "TR_KOSTENPOSTEN_MWST", "TR_PREIS_ZUSATZKOSTEN_MWST", "TR_KONTO_MWST", "TR_JOURNAL_MWST" })
        daten.Exec(u"drop trigger "_s + QLatin1String(trigger));
    daten.Exec(u"drop procedure STEUERSATZ_PRUEFEN"_s);
    daten.Exec(u"drop exception E_STEUERSATZ"_s);
    // Inserted after the triggers are dropped, so that nothing turns down the rate of -19.
    daten.Exec(u"insert into JOURNAL (OID, BUCHUNGSTEXT, BRUTTOBETRAG, STEUERSATZ) "
               "values ('J000000000000001', 'Barzahlung', 81, -19)"_s);
    daten.Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 13"_s);

    const QString upgraded = daten.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(daten.ExitCode, 0) << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains(u"Einträge mit einem Mehrwertsteuersatz außerhalb von 0 bis 100 % blieben "
                                  "unverändert; bitte korrigieren Sie den Satz (1):\n  JOURNAL von "
                                  "J000000000000001: Mehrwertsteuersatz -19 % nicht zwischen 0 und 100 %, "
                                  "unverändert"_s))
        << upgraded.toStdString();
    // A rate out of range must be reported as unchanged, not as emptied; the next check reads the
    // stored value to confirm it.
    EXPECT_FALSE(upgraded.contains(u"geleert"_s)) << upgraded.toStdString();
    // The cast fixes the text at two decimals, "-19.00", whatever type the column itself has.
    EXPECT_EQ(daten.Scalar(u"select cast(STEUERSATZ as numeric(6,2)) from JOURNAL"_s), u"-19.00"_s);
    EXPECT_EQ(daten.Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));

    // The row still holds -19 on this second run, yet nothing is said about it: the first run has
    // brought the version up to date, so the notice belongs to the upgrade and not to every start.
    const QString again = daten.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(daten.ExitCode, 0) << again.toStdString();
    EXPECT_FALSE(again.contains(u"Mehrwertsteuersatz"_s)) << "shown once: " << again.toStdString();
}

// A full disk while the set-up creates the database (at the create itself, and at its tables): the
// set-up says so and leaves no half-made database, so that the set-up after space was freed creates
// it whole. The disk is a small memory file system mounted over the data folder's "Daten" in a mount
// namespace of the test's own (root only), where both set-ups run.
TEST(SetupProgram, AFullDiskAtCreationLeavesNothingHalfMade)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    for (const char *size : { "1m", "2m" }) {
        SCOPED_TRACE(size);
        TDatenordner daten;
        // The folder has to exist before the set-up ever ran, since it serves as the mount point.
        ASSERT_TRUE(QDir().mkpath(daten.Folder()));
        QTemporaryDir outside;
        // The memory file system vanishes with its namespace when the shell ends. The script
        // therefore copies the finished database out to this path, where the test can open it.
        const QString kept = outside.filePath(u"Daten.fdb"_s);
        QProcess run;
        run.setProcessEnvironment(daten.Environment());
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments after the script become $0 to $4: "sh", the size, the data folder, the
        // set-up and the path for the copy. The private propagation keeps the mount out of the
        // rest of the system. The remount enlarges the same file system and keeps its content, so
        // the second run meets whatever the first one left. Each echo must follow its run
        // directly, because $? holds only the last command's exit code.
        run.start(u"unshare"_s,
            { u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                uR"(mount -t tmpfs -o size="$1",mode=0700 tmpfs "$2" || exit 99
"$3"; echo "exit=$?"; ls -A "$2"; echo "--"
mount -o remount,size=256m "$2" && "$3"; echo "exit=$?"; ls -A "$2"
cp "$2/Daten.fdb" "$4")"_s,
                u"sh"_s, QString::fromLatin1(size), daten.Folder(),
                QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), kept });
        ASSERT_TRUE(run.waitForFinished(240000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        // Must come before the split: when the mount fails, the script stops with 99 before it
        // prints the separator, and the count of two parts would then fail instead of skipping the
        // test.
        if (run.exitCode() == 99)
            GTEST_SKIP() << "no memory file system can be mounted here: " << output.toStdString();
        const QStringList runs = output.split(u"\n--\n"_s);
        ASSERT_EQ(runs.size(), 2) << output.toStdString();
        // The message names a file ending in ".einrichtung": the database is built under that name
        // and not under its final one, so an unfinished one is never taken for the real database.
        EXPECT_TRUE(runs[0].contains(
            u"Die Datenbank konnte nicht angelegt werden: Auf dem Datenträger der "
            "Datenbank ist kein Platz mehr frei (Datei \"%1.einrichtung\")."_s.arg(daten.Database())))
            << output.toStdString();
        // and the folder lists nothing: no file under the database's name, nor under the one it is
        // made under
        EXPECT_TRUE(runs[0].endsWith(u"\nexit=1"_s)) << output.toStdString();
        EXPECT_EQ(EnglishLines(runs[0]), QStringList()) << output.toStdString();
        EXPECT_TRUE(runs[1].contains(u"Die Datenbank ist eingerichtet."_s)) << output.toStdString();
        EXPECT_TRUE(runs[1].contains(u"exit=0\nDaten.fdb"_s)) << output.toStdString();
        TFbDatabase db;
        // Opened outside the namespace, from the copy; reading the schema version shows that the
        // second run created a usable database and not just a file.
        db.Connect({ kept, GetDatabaseUserName(), GetDatabasePassword() });
        EXPECT_EQ(ReadSchemaVersion(db), SchemaVersion);
    }
}

// A creation killed at a moment of it: as it began, just after it said that the database is set
// up, or at a moment at random. The next run leaves a whole database (its installation and every
// standard report in it) and nothing half-made beside it. Each run has the engine's lock files of
// its own: a process killed inside the engine leaves its mutexes held there.
TEST(SetupProgram, ACreationKilledAtAnyMomentLeavesTheNextRunAWholeDatabase)
{
    // Times one undisturbed creation, including the removal of its folder at the end of the block.
    // The random delays below are drawn from this length, so they follow the speed of the machine.
    QElapsedTimer whole;
    whole.start();
    {
        TDatenordner measured;
        measured.Setup({});
        ASSERT_EQ(measured.ExitCode, 0);
    }
    const qint64 length = whole.elapsed();
    const struct
    {
        const char *name;
        QByteArray after; // killed just after the set-up said this; empty: after a random delay
    } moments[] = {
        { "as it began", "Die Datenbank wird angelegt" },
        { "just after it said that the database is set up", "Die Datenbank ist eingerichtet." },
        { "at a moment at random", {} },
        { "at another moment at random", {} },
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.name);
        TDatenordner daten;
        QTemporaryDir locks;
        // Starts nothing: it creates the lock folder and returns the environment that points the
        // engine to it. The killed process and the one after it get different folders.
        const auto run = [&](const QString &lockFolder) {
            QProcessEnvironment env = daten.Environment();
            QDir().mkpath(lockFolder);
            env.insert(u"FIREBIRD_LOCK"_s, lockFolder);
            return env;
        };
        QProcess killed;
        killed.setProcessEnvironment(run(locks.filePath(u"getoetet"_s)));
        killed.setProcessChannelMode(QProcess::MergedChannels);
        // Started directly and not through Setup, because the test needs the running process in
        // hand to kill it halfway.
        killed.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"));
        ASSERT_TRUE(killed.waitForStarted());
        QByteArray said;
        // The upper bound of bounded is exclusive, so length + 1 allows 0 up to and including
        // length. With 800 ms measured, the delay lies between 0 and 800 ms. The process may
        // already be done by then; the next run must succeed in that case too.
        if (m.after.isEmpty())
            QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(length + 1)));
        // Output can arrive in pieces that split the message, so it is gathered and searched as a
        // whole. The loop also ends when the process exits or is silent for a minute.
        while (!m.after.isEmpty() && !said.contains(m.after) && killed.waitForReadyRead(60000))
            said += killed.readAll();
        // On Unix this is SIGKILL, which the process can't catch, so no clean-up of its own can
        // run. Waiting for its end makes sure that it no longer holds the file when the next run
        // begins.
        killed.kill();
        killed.waitForFinished();
        said += killed.readAll();
        std::cout << m.name << ": " << said.count('\n') << " lines said\n";

        QProcess rerun;
        rerun.setProcessEnvironment(run(locks.filePath(u"wieder"_s)));
        rerun.setProcessChannelMode(QProcess::MergedChannels);
        rerun.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"));
        ASSERT_TRUE(rerun.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(rerun.readAll());
        EXPECT_EQ(rerun.exitCode(), 0) << said.toStdString() << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_EQ(daten.Scalar(QString::fromLatin1(SchemaVersionQuery)), QString::number(SchemaVersion));
        EXPECT_EQ(daten.Scalar(u"select count(*) from INSTALLATION"_s), u"1"_s);
        // The count is compared with the list of templates the program carries, so a creation that
        // was cut off while the reports were being written, and then taken as complete, would show
        // here.
        EXPECT_EQ(daten.Scalar(u"select count(*) from BERICHT"_s),
            QString::number(StandardBerichtTemplates().size()))
            << said.toStdString() << output.toStdString();
        EXPECT_EQ(QDir(daten.Folder()).entryList(QDir::Files), QStringList { u"Daten.fdb"_s });
    }
}

// An account of the settings that the database gives no rights on its tables, or only the rights
// to read them while the database needs an upgrade: the set-up names the right it lacks and the
// table, says that the database stays as it was, and it does.
TEST(SetupProgram, AnAccountWithoutRightsIsToldTheRightItLacks)
{
    // The two cases stop at different points. Without any right the first read of DBEXTRA fails,
    // even though the database is up to date. With the right to read, the set-up sees version 6,
    // begins the upgrade and fails when it writes.
    const struct
    {
        const char *name;
        bool mayRead;
        QString told;
    } cases[] = {
        { "no rights", false, u"fehlt das Recht SELECT für die Tabelle \"DBEXTRA\""_s },
        { "may only read an earlier build's database", true,
            u"fehlt das Recht UPDATE für die Tabelle \"DBEXTRA\""_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDatenordner daten;
        daten.Setup({});
        ASSERT_EQ(daten.ExitCode, 0);
        // The version that must still be there after the failed run: 6 where the database was set
        // back, the current one where it was left alone.
        const QString version = c.mayRead ? u"6"_s : QString::number(SchemaVersion);
        if (c.mayRead) {
            daten.Exec(u"alter table FAHRSCHULE drop ORT"_s);
            daten.Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 6"_s);
            TFbDatabase db;
            db.Connect(daten.params());
            // A system flag of 0 or null marks what is not part of Firebird's own catalogue;
            // without the coalesce, rows with null would be missed. Every such table gets the
            // right to read, so that the only right missing afterwards is the one to write.
            const QStringList tables = FbFirstColumn(
                db, u"select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s);
            db.Disconnect();
            for (const QString &table : tables)
                daten.Exec(u"grant select on %1 to OHNERECHTE"_s.arg(table));
        }
        // Written only after the database was created and the rights were granted; from here on
        // the set-up logs in with the account named here. The settings lie one level above the
        // data folder.
        WriteBytes(
            QFileInfo(daten.Folder()).path() + u"/lenzora.ini"_s, "[Datenbank]\nBenutzer=OHNERECHTE\n");
        const QString output = daten.Setup({});
        // This ends with 1, unlike the refusals with 2 in the tests above.
        EXPECT_EQ(daten.ExitCode, 1) << output.toStdString();
        EXPECT_TRUE(output.contains(u"Die Datenbank konnte nicht ergänzt werden: Dem Datenbankkonto der "
                                    "Einstellungen "_s
            + c.told))
            << output.toStdString();
        EXPECT_TRUE(output.contains(u"Die Datenbank bleibt unverändert."_s)) << output.toStdString();
        // The general wording for a rejected statement must not appear, since it would hide the
        // missing right that the user can do something about.
        EXPECT_FALSE(output.contains(u"mit einem Fehler abgelehnt"_s)) << output.toStdString();
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        EXPECT_EQ(daten.Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), version);
    }
}

// A database file that may only be read, or that someone shut down with gfix: the set-up and the
// program name that as the cause, and neither speaks of a failed connection nor sends the user to
// the set-up, which never shuts a file down.
TEST(SetupProgram, ADatabaseFileThatMayOnlyBeReadOrIsShutDownIsToldAsSuch)
{
    // Each case brings a function that puts the finished database into its state, so the loop can
    // treat both alike. Assertions inside such a function leave only that function on failure, not
    // the test.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> make;
        QString told;
    } cases[] = {
        { "may only be read",
            [](const QString &file) { ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner)); },
            u"Die Datenbankdatei ist schreibgeschützt: Sie darf nur gelesen werden"_s },
        { "shut down with gfix",
            [](const QString &file) {
                QProcess gfix;
                gfix.setProcessChannelMode(QProcess::MergedChannels);
                // A full shutdown lets no connection in at all, and the 0 means that gfix does not
                // wait for open ones to end.
                gfix.start(u"gfix"_s,
                    { u"-user"_s, u"SYSDBA"_s, u"-shut"_s, u"full"_s, u"-attach"_s, u"0"_s, file });
                ASSERT_TRUE(gfix.waitForFinished(60000));
                ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAll().toStdString();
            },
            u"Die Datenbankdatei ist mit dem Firebird-Werkzeug gfix heruntergefahren"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDatenordner daten;
        daten.Setup({});
        ASSERT_EQ(daten.ExitCode, 0);
        // Only after the first run: creating the database needs a file that can be written and
        // opened.
        c.make(daten.Database());
        for (const QStringList &arguments :
            { QStringList(), QStringList { u"--datenbank-aktualisieren"_s } }) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            const QString output = daten.Setup(arguments);
            EXPECT_EQ(daten.ExitCode, 1) << output.toStdString();
            EXPECT_TRUE(output.contains(c.told)) << output.toStdString();
            EXPECT_FALSE(output.contains(u"Die Verbindung zur Datenbank ist fehlgeschlagen"_s))
                << output.toStdString();
            EXPECT_FALSE(output.contains(u"lenzora-setup"_s)) << output.toStdString();
            EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        }
        // The program connects through this class and not through the set-up, so the same cause
        // has to be named here as well, and at the very start of the message.
        TFbDatabase program;
        const QString refused = MessageOf([&] { program.Connect(daten.params()); });
        EXPECT_TRUE(refused.startsWith(c.told)) << refused.toStdString();
    }
}

namespace {

/// The 31-bit random part of a generated OID: its first four bytes, least significant first.
quint32 randomPart(const QString &oid)
{
    // The mask drops the upper half of the 64-bit number: 0x100000005 becomes 5.
    return static_cast<quint32>(HexOIDToInt64(oid) & 0xFFFFFFFFu);
}

/// The value the minimal standard generator gave before value: value × 16807⁻¹ mod 2³¹ − 1.
quint32 minstdStepBack(quint32 value)
{
    // The modulus is a prime, so by Fermat's little theorem the inverse of 16807 is 16807 to the
    // power of modulus - 2. Stepping back from 16807 gives 1, since 1 × 16807 is the step forward.
    constexpr quint64 Modulus = 0x7FFFFFFF;
    quint64 inverse = 1;
    quint64 base = 16807;
    // Square and multiply: base runs through the powers 1, 2, 4, 8 and so on, and those whose bit
    // is set in e go into the result, which takes 31 rounds instead of some two billion. Both
    // factors stay below 2³¹, so each product stays below 2⁶² and fits in 64 bits.
    for (quint64 e = Modulus - 2; e > 0; e >>= 1) {
        if (e & 1)
            inverse = inverse * base % Modulus;
        base = base * base % Modulus;
    }
    return static_cast<quint32>(quint64(value) * inverse % Modulus);
}

} // namespace

// Whoever sees one OID of an installation, or knows when it was set up, must not be able to work
// out the other. The test creates five installations and checks both ways: against the clock and
// against the next or previous value of the minimal standard generator.
TEST(SetupProgram, TheIdentityOfANewInstallationFollowsFromNothingAFileShows)
{
    // Gathers the OIDs of all five rounds, two for each, so a repetition is noticed between
    // installations as well as within one.
    QSet<QString> seen;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TDatenordner ordner;
        const QString output = ordner.Setup({ u"--name=Fahrschule Sonnenschein"_s });
        ASSERT_EQ(ordner.ExitCode, 0) << output.toStdString();
        const QString main = ordner.Scalar(u"select OID from INSTALLATION"_s);
        const QString branch = ordner.Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s);
        // in local time, as the generator counts
        const qint64 now = QDateTime::currentSecsSinceEpoch() + QDateTime::currentDateTime().offsetFromUtc();
        for (const QString &oid : { main, branch }) {
            EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{16}$"_s).match(oid).hasMatch()) << oid.toStdString();
            // the upper half of a record's OID is the second it was made
            EXPECT_GT(qAbs(qint64(HexOIDHighPart(oid)) - now), 120) << oid.toStdString();
            EXPECT_FALSE(seen.contains(oid));
            seen.insert(oid);
        }
        // If the branch's OID had been drawn right after the main one, stepping back from it would
        // give the main one. The second check covers the opposite order.
        EXPECT_NE(minstdStepBack(randomPart(branch)), randomPart(main));
        EXPECT_NE(minstdStepBack(randomPart(main)), randomPart(branch));
    }
}

// The database that the settings name on a Firebird server (scripts/ci-firebird-server.sh starts
// one and names it in LENZORA_TEST_FB_SERVER and LENZORA_TEST_FB_SERVER_DATA; its account comes
// from ISC_USER and ISC_PASSWORD): "--datenbank-aktualisieren" upgrades it only while no other
// workstation has it open, and names those that have.
TEST(SetupProgramFirebirdServer, TheServersDatabaseIsUpgradedOnlyWhileNoOtherWorkstationHasItOpen)
{
    const QString server = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
    const QString serverData = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA");
    if (server.isEmpty() || serverData.isEmpty())
        GTEST_SKIP() << "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";
    // A name of its own for each run, so that runs on the same server do not meet in one file.
    const QString path = QDir(serverData).filePath(QUuid::createUuid().toString(QUuid::Id128) + u".fdb"_s);
    // Runs on every way out, a failed assertion included. Local objects are destroyed in reverse
    // order, so the connection declared further down is closed before the file is removed.
    const auto remove = qScopeGuard([&] { QFile::remove(path); });
    ASSERT_TRUE(QFile::copy(TemplateDatabase(), path));
    // The server opens the file under its own account, and the rights for the group let it read
    // and write when it shares the group with the test.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const TFbConnectParams params { server + u':' + path, {}, {} };

    TDatenordner workstation;
    // The set-up has not run here yet, so the folder for the settings has to be made first. All
    // three values go into a single arg call, so a password that contains a percent sign and a
    // digit stays as it is.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(workstation.Folder()).path()));
    WriteBytes(QFileInfo(workstation.Folder()).path() + u"/lenzora.ini"_s,
        u"[Datenbank]\nDatenbankname=%1\nBenutzer=%2\nPasswort=\"%3\"\n"_s
            .arg(params.DatabaseName, qEnvironmentVariable("ISC_USER"), qEnvironmentVariable("ISC_PASSWORD"))
            .toUtf8());
    // The test itself plays the other workstation: while this connection is open the upgrade must
    // be refused, and once it is closed the same call must work.
    TFbDatabase other;
    other.Connect(params);
    const auto exec = [&](const QString &sql) {
        // Each statement gets a transaction of its own and is committed at once, so that the
        // set-up, which comes in over another connection, sees the older state.
        TFbTransaction t(other);
        t.ExecuteImmediate(sql);
        t.Commit();
    };
    const auto value = [&](const QString &sql) {
        TFbTransaction t(other);
        TFbQuery q(other, t);
        q.SetSQLText(sql);
        q.Open();
        // Firebird pads values of type CHAR with spaces; trimming lets the comparison work for any
        // column type.
        return q.FieldAsString(0).trimmed();
    };
    exec(u"alter table FAHRSCHULE drop ORT"_s);
    exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 6"_s);

    const QString refused = workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(workstation.ExitCode, 2) << refused.toStdString();
    EXPECT_TRUE(refused.contains(
        u"(Datenbankversion 6 auf %1), wird aber noch verwendet:\n- Rechner "_s.arg(SchemaVersion)))
        << refused.toStdString();
    // The process to be named is the one running this test, so its own process number is the
    // expected one.
    EXPECT_TRUE(
        refused.contains(u"Programm SetupTests (Prozess %1)"_s.arg(QCoreApplication::applicationPid())))
        << refused.toStdString();
    EXPECT_EQ(EnglishLines(refused), QStringList()) << refused.toStdString();
    EXPECT_EQ(value(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), u"6"_s);
    // Removes the last obstacle to the upgrade. The version was read before this line because
    // value and exec need the connection open; for the final check it is opened again.
    other.Disconnect();

    const QString upgraded = workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(workstation.ExitCode, 0) << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains(u"Die Datenbank ist ergänzt um: FAHRSCHULE.ORT"_s))
        << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains(
        u"Die Datenbank hat den Stand dieser Version (Datenbankversion %1)."_s.arg(SchemaVersion)))
        << upgraded.toStdString();
    other.Connect(params);
    EXPECT_EQ(value(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));
    other.Disconnect();
}
