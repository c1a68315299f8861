// Where installations meet: the backups of two branches of one organisation and of another school
// restored at each of them, a backup holding what an earlier build's set-up added, an upgrade cut
// off at any moment and run again, and a workstation whose database is on a server.
#include "DatabaseFixture.h"
#include "Datenordner.h"
#include "EarlierBuild.h"
#include "ServerWorkstation.h"
#include "TestFiles.h"

#include "Core/u_DatabasePath.h"
#include "Database/u_Schema.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Setup/u_Wiederherstellung.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <iostream>

using namespace Qt::StringLiterals;

namespace {

constexpr auto SelectBranch = "select FAHRSCHULE_OID from INSTALLATION";

/// The names an output lists under "wurden geleert".
QStringList listedNames(const QString &output)
{
    QStringList names;
    for (const QString &line : output.split(u'\n'))
        if (line.startsWith(u"  "_s) && line.contains(u" von "_s))
            names << line.trimmed();
    return names;
}

int foreignKeys(const std::function<QString(const QString &)> &scalar)
{
    return scalar(
        u"select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"_s)
        .toInt();
}

} // namespace

TEST(SetupRestore, EachBackupOfTwoBranchesAndAnotherSchoolAtEachInstallation)
{
    TDatenordner zentrale;
    zentrale.Setup({ u"--name=Fahrschule Alpha"_s });
    ASSERT_EQ(zentrale.ExitCode, 0);
    zentrale.Setup({ u"--master-passwort"_s }, "Alpha-Zentrale 2026!\n");
    ASSERT_EQ(zentrale.ExitCode, 0);
    QTemporaryDir transfer;
    const QString file = transfer.filePath(u"organisation.lzo"_s);
    zentrale.Setup({ u"--organisation-speichern"_s, file }, "Alpha 2026 Filialen\n");
    ASSERT_EQ(zentrale.ExitCode, 0);
    TDatenordner filiale;
    const QString joined = filiale.Setup(
        { u"--organisation"_s, file, u"--name=Fahrschule Alpha Neu-Ulm"_s }, "Alpha 2026 Filialen\n");
    ASSERT_EQ(filiale.ExitCode, 0) << joined.toStdString();
    TDatenordner andere;
    andere.Setup({ u"--name=Fahrschule Beta"_s });
    ASSERT_EQ(andere.ExitCode, 0);

    struct TInstallation
    {
        const char *name;
        TDatenordner *ordner;
        QString learner;
        QString kind; // as the restore names the installation's part
        QString backup;
        QString branch;
        QString caption;
    };
    QTemporaryDir sicherung;
    TInstallation installations[] = {
        { "head office", &zentrale, u"Zentral"_s, u"Zentrale"_s, {}, {}, {} },
        { "branch", &filiale, u"Filial"_s, u"Filiale"_s, {}, {}, {} },
        { "other school", &andere, u"Fremd"_s, u"Zentrale"_s, {}, {}, {} },
    };
    for (TInstallation &i : installations) {
        i.ordner->Exec(
            u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', '%1')"_s.arg(
                i.learner));
        i.backup = sicherung.filePath(u"BE_%1.fdk"_s.arg(i.learner));
        FbBackupDatabase(i.ordner->params(), i.backup, false, {});
        i.branch = i.ordner->Scalar(QString::fromLatin1(SelectBranch));
        i.caption = i.ordner->Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s);
    }
    ASSERT_EQ(
        zentrale.Scalar(u"select OID from INSTALLATION"_s), filiale.Scalar(u"select OID from INSTALLATION"_s))
        << "one organisation";
    ASSERT_NE(installations[0].branch, installations[1].branch);

    for (TInstallation &at : installations)
        for (const TInstallation &from : installations) {
            SCOPED_TRACE(std::string(from.name) + "'s backup at the " + at.name);
            const QString output = at.ordner->Setup({ u"--wiederherstellen"_s, from.backup });
            EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
            if (&at == &from) {
                EXPECT_EQ(at.ordner->ExitCode, 0) << output.toStdString();
                EXPECT_FALSE(output.contains(u"Die Installation ist jetzt"_s)) << output.toStdString();
                continue;
            }
            EXPECT_EQ(at.ordner->ExitCode, 2) << output.toStdString();
            const bool sameOrganisation = &from != &installations[2] && &at != &installations[2];
            const QString told = sameOrganisation
                ? u"gehört %1 der Organisation: zur %2 \"%3\" (%4), diese Installation ist die %5 \"%6\" (%7)."_s
                      .arg(from.kind == u"Filiale"_s ? u"zu einer anderen Filiale"_s : u"zur Zentrale"_s,
                          from.kind, from.caption, from.branch, at.kind, at.caption, at.branch)
                : u"gehört zu einer anderen Organisation: zur Fahrschule \"%1\""_s.arg(from.caption);
            EXPECT_TRUE(output.contains(told)) << output.toStdString();
            EXPECT_TRUE(
                output.contains(sameOrganisation ? u"--andere-filiale"_s : u"--fremde-organisation"_s))
                << output.toStdString();
            EXPECT_TRUE(output.contains(u"Die Datenbank bleibt unverändert."_s)) << output.toStdString();
            EXPECT_EQ(at.ordner->Scalar(QString::fromLatin1(SelectBranch)), at.branch);
            EXPECT_EQ(at.ordner->Scalar(u"select NACHNAME from FAHRSCHUELER"_s), at.learner);
        }

    // the branch's backup at the head office, on purpose: the installation becomes that branch, and says so
    const QString taken
        = zentrale.Setup({ u"--wiederherstellen"_s, installations[1].backup, u"--andere-filiale"_s });
    EXPECT_EQ(zentrale.ExitCode, 0) << taken.toStdString();
    EXPECT_TRUE(taken.contains(u"Die Installation ist jetzt die Filiale \"%1\" (Filial-Kennung %2"_s.arg(
        installations[1].caption, installations[1].branch)))
        << taken.toStdString();
    EXPECT_EQ(zentrale.Scalar(QString::fromLatin1(SelectBranch)), installations[1].branch);
    EXPECT_EQ(zentrale.Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Filial"_s);

    // a new computer: the run command's set-up gave it an organisation of its own, but no data
    TDatenordner neu;
    neu.Setup({});
    ASSERT_EQ(neu.ExitCode, 0);
    const QString fresh = neu.Setup({ u"--wiederherstellen"_s, installations[0].backup });
    EXPECT_EQ(neu.ExitCode, 0) << fresh.toStdString();
    // the head office stays the head office
    EXPECT_TRUE(fresh.contains(u"Die Installation ist jetzt die Zentrale \"%1\" (Filial-Kennung %2"_s.arg(
        installations[0].caption, installations[0].branch)))
        << fresh.toStdString();
    EXPECT_EQ(neu.Scalar(QString::fromLatin1(SelectBranch)), installations[0].branch);
    EXPECT_EQ(neu.Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Zentral"_s);
}

// A branch that has just joined holds no learner yet, but it is a branch of its own: the head
// office's backup is another branch's there, refused unless asked for, and the branch keeps its
// branch OID.
TEST(SetupRestore, AJoinedBranchRefusesTheHeadOfficesBackupUnlessToldSo)
{
    TDatenordner zentrale;
    zentrale.Setup({ u"--name=Fahrschule Alpha"_s });
    zentrale.Setup({ u"--master-passwort"_s }, "Alpha-Zentrale 2026!\n");
    QTemporaryDir transfer;
    const QString file = transfer.filePath(u"organisation.lzo"_s);
    zentrale.Setup({ u"--organisation-speichern"_s, file }, "Alpha 2026 Filialen\n");
    ASSERT_EQ(zentrale.ExitCode, 0);
    const QString backup = transfer.filePath(u"BE_Zentrale.fdk"_s);
    FbBackupDatabase(zentrale.params(), backup, false, {});
    TDatenordner filiale;
    filiale.Setup(
        { u"--organisation"_s, file, u"--name=Fahrschule Alpha Neu-Ulm"_s }, "Alpha 2026 Filialen\n");
    ASSERT_EQ(filiale.ExitCode, 0);
    const QString branch = filiale.Scalar(QString::fromLatin1(SelectBranch));
    ASSERT_NE(branch, zentrale.Scalar(QString::fromLatin1(SelectBranch)));

    const QString refused = filiale.Setup({ u"--wiederherstellen"_s, backup });
    EXPECT_EQ(filiale.ExitCode, 2) << refused.toStdString();
    EXPECT_TRUE(
        refused.contains(u"gehört zur Zentrale der Organisation: zur Zentrale \"Fahrschule Alpha\""
                         " (%1), diese Installation ist die Filiale \"Fahrschule Alpha Neu-Ulm\""_s.arg(
                             zentrale.Scalar(QString::fromLatin1(SelectBranch)))))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(u"--andere-filiale"_s)) << refused.toStdString();
    EXPECT_EQ(filiale.Scalar(QString::fromLatin1(SelectBranch)), branch);
    EXPECT_EQ(filiale.Scalar(u"select FAHRSCHULE_NAME || ' ' || FILIALE from INSTALLATION"_s),
        u"Fahrschule Alpha Neu-Ulm T"_s);

    const QString taken = filiale.Setup({ u"--wiederherstellen"_s, backup, u"--andere-filiale"_s });
    EXPECT_EQ(filiale.ExitCode, 0) << taken.toStdString();
    EXPECT_TRUE(taken.contains(u"Die Installation ist jetzt die Zentrale \"Fahrschule Alpha\""_s))
        << taken.toStdString();
}

// A head office that restores its backup from before a change of its master password is told that
// the master password is the earlier one again. Its next change counts past every state it had, so
// that a branch holding the newest organisation file refuses the abandoned one; restored on a new
// computer, without the database it had, it counts the same number again, and the branch, which
// tells the two states apart, takes neither without being told.
TEST(SetupRestore, AMasterPasswordAbandonedByARestoreNeverComesBack)
{
    const struct
    {
        const char *name;
        bool newComputer;
    } cases[] = { { "restored on its own computer", false }, { "restored on a new computer", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir transfer;
        TDatenordner alt;
        alt.Setup({ u"--name=Fahrschule Alpha"_s });
        alt.Setup({ u"--master-passwort"_s }, "Alpha-Zentrale 2026!\n");
        ASSERT_EQ(alt.ExitCode, 0);
        const QString backup = transfer.filePath(u"BE_vor_der_Aenderung.fdk"_s);
        FbBackupDatabase(alt.params(), backup, false, {});
        alt.Setup({ u"--master-passwort"_s }, "Alpha-Zentrale 2027!\n");
        const QString abandoned = transfer.filePath(u"aufgegeben.lzo"_s);
        alt.Setup({ u"--organisation-speichern"_s, abandoned }, "Alpha Filialen\n");
        ASSERT_EQ(alt.ExitCode, 0);
        TDatenordner filiale;
        filiale.Setup(
            { u"--organisation"_s, abandoned, u"--name=Fahrschule Alpha Neu-Ulm"_s }, "Alpha Filialen\n");
        ASSERT_EQ(filiale.ExitCode, 0);
        ASSERT_EQ(filiale.Scalar(u"select ORGANISATION_STAND from INSTALLATION"_s), u"1"_s);

        TDatenordner neu;
        TDatenordner &zentrale = c.newComputer ? neu : alt;
        if (c.newComputer)
            neu.Setup({});
        const QString restored = zentrale.Setup({ u"--wiederherstellen"_s, backup });
        ASSERT_EQ(zentrale.ExitCode, 0) << restored.toStdString();
        EXPECT_EQ(restored.contains(u"Das Master-Passwort der Organisation ist jetzt wieder das des Backups "
                                    "(Stand 0), nicht mehr das bisherige (Stand 1)"_s),
            !c.newComputer)
            << restored.toStdString();
        EXPECT_EQ(
            restored.contains(u"Bitte ändern Sie das Master-Passwort jetzt noch einmal"_s), !c.newComputer)
            << restored.toStdString();
        zentrale.Setup({ u"--master-passwort"_s }, "Alpha-Zentrale 2028!\n");
        ASSERT_EQ(zentrale.ExitCode, 0);
        EXPECT_EQ(zentrale.Scalar(u"select ORGANISATION_STAND from INSTALLATION"_s),
            c.newComputer ? u"1"_s : u"2"_s);
        const QString newest = transfer.filePath(u"neu.lzo"_s);
        zentrale.Setup({ u"--organisation-speichern"_s, newest }, "Alpha Filialen\n");
        ASSERT_EQ(zentrale.ExitCode, 0);
        const QString digest = zentrale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);

        const QString taken = filiale.Setup({ u"--organisation"_s, newest }, "Alpha Filialen\n");
        if (c.newComputer) {
            EXPECT_EQ(filiale.ExitCode, 2) << taken.toStdString();
            EXPECT_TRUE(taken.contains(u"Sie hat denselben Stand 1 des Master-Passworts, aber ein anderes"_s))
                << taken.toStdString();
            filiale.Setup({ u"--organisation"_s, newest, u"--aeltere-organisation"_s }, "Alpha Filialen\n");
        }
        ASSERT_EQ(filiale.ExitCode, 0) << taken.toStdString();
        ASSERT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);

        const QString refused = filiale.Setup({ u"--organisation"_s, abandoned }, "Alpha Filialen\n");
        EXPECT_NE(filiale.ExitCode, 0) << refused.toStdString();
        EXPECT_TRUE(refused.contains(u"Die Installation bleibt unverändert."_s)) << refused.toStdString();
        EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT || ' ' || ORGANISATION_STAND from INSTALLATION"_s),
            digest + (c.newComputer ? u" 1"_s : u" 2"_s));
    }
}

// An installation whose name was never entered is named as one without a name, not with empty
// quotes; each is named by its part, a branch or the head office.
TEST(SetupRestore, AnInstallationWithoutANameIsToldAsSuch)
{
    TRestoreResult result;
    result.Owner.HauptOID = u"A000000000000001"_s;
    result.Owner.Fahrschule = u"Fahrschule Alpha"_s;
    result.Owner.FilialOID = u"A00000000000000A"_s;
    result.Owner.Filiale = true;
    TDatabaseOwner before;
    before.HauptOID = u"B000000000000001"_s;
    before.FilialOID = u"B00000000000000B"_s;
    result.Replaced = before;
    EXPECT_EQ(RestoredOwnerText(result).toStdString(),
        u"Die Installation ist jetzt die Filiale \"Fahrschule Alpha\" (Filial-Kennung A00000000000000A, "
        "Organisation A000000000000001) des Backups; bisher war sie eine Zentrale ohne Namen "
        "(B00000000000000B, Organisation B000000000000001)."_s.toStdString());
    EXPECT_EQ(OtherOwnerText(u"BE.fdk"_s, before, result.Owner).toStdString(),
        u"Das Backup \"BE.fdk\" gehört zu einer anderen Organisation: zu einer Fahrschule ohne Namen "
        "(B000000000000001), diese Installation zur Fahrschule \"Fahrschule Alpha\" (A000000000000001)."_s
            .toStdString());
    before.HauptOID = result.Owner.HauptOID;
    EXPECT_EQ(OtherOwnerText(u"BE.fdk"_s, before, result.Owner).toStdString(),
        u"Das Backup \"BE.fdk\" gehört zur Zentrale der Organisation: zu einer Zentrale ohne Namen "
        "(B00000000000000B), diese Installation ist die Filiale \"Fahrschule Alpha\" "
        "(A00000000000000A)."_s.toStdString());
    before.Filiale = true;
    EXPECT_EQ(OtherOwnerText(u"BE.fdk"_s, before, result.Owner).toStdString(),
        u"Das Backup \"BE.fdk\" gehört zu einer anderen Filiale der Organisation: zu einer Filiale ohne "
        "Namen (B00000000000000B), diese Installation ist die Filiale \"Fahrschule Alpha\" "
        "(A00000000000000A)."_s.toStdString());
}

// What an earlier build's set-up puts back into an upgraded database (a row version and its
// trigger in a table of master data) is no damage: its backup is restored and the upgrade of the
// restore removes it. A part that is missing still refuses the backup. What a restore that was
// cut off left beside the database goes at the next set-up.
TEST(SetupRestore, ABackupHoldingAnEarlierBuildsLeftoversIsRestoredAndTheyGo)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    daten.Exec(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    for (const QString &table : { u"AUSBILDUNGSART"_s, u"FAHRLEHRER"_s }) {
        daten.Exec(u"alter table %1 add ZEILENVERSION bigint"_s.arg(table));
        daten.Exec(u"create trigger TZ_%1 for %1 active before insert or update position 0 as "
                   "begin NEW.ZEILENVERSION = CURRENT_TRANSACTION; end"_s.arg(table));
    }
    QTemporaryDir sicherung;
    const QString leftovers = sicherung.filePath(u"BE_16122026.fdk"_s);
    FbBackupDatabase(daten.params(), leftovers, false, {});
    daten.Exec(u"drop trigger TV_FAHRZEUG"_s);
    const QString missing = sicherung.filePath(u"BE_17122026.fdk"_s);
    FbBackupDatabase(daten.params(), missing, false, {});
    daten.Exec(u"delete from FAHRSCHUELER"_s);

    const QString refused = daten.Setup({ u"--wiederherstellen"_s, missing });
    EXPECT_EQ(daten.ExitCode, 2) << refused.toStdString();
    EXPECT_TRUE(refused.contains(u"Es fehlen Teile der Datenbank: TV_FAHRZEUG."_s)) << refused.toStdString();

    const QString restored = daten.Setup({ u"--wiederherstellen"_s, leftovers });
    EXPECT_EQ(daten.ExitCode, 0) << restored.toStdString();
    EXPECT_EQ(daten.Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Öztürk"_s);
    EXPECT_EQ(daten.Scalar(u"select count(*) from RDB$RELATION_FIELDS where RDB$FIELD_NAME = 'ZEILENVERSION' "
                           "and RDB$RELATION_NAME in ('AUSBILDUNGSART', 'FAHRLEHRER')"_s),
        u"0"_s);
    EXPECT_EQ(
        daten.Scalar(u"select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME in ('TZ_AUSBILDUNGSART', "
                     "'TZ_FAHRLEHRER')"_s),
        u"0"_s);
    EXPECT_EQ(
        daten.Scalar(u"select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TV_FAHRZEUG'"_s), u"1"_s);

    const QString leftover = daten.Database() + u".wiederherstellung"_s;
    ASSERT_TRUE(QFile::copy(daten.Database(), leftover));
    daten.Setup({});
    EXPECT_EQ(daten.ExitCode, 0);
    EXPECT_FALSE(QFile::exists(leftover));
}

// A database of the build before the keys, its upgrade killed at a random moment, then run once
// more: the rerun completes it and every name cleared is listed, by the killed run or the rerun.
// In between the database is never at the old version with some of the keys.
TEST(SetupRestore, AnUpgradeCutOffAtAnyMomentIsCompletedByOneRerunThatListsEveryClearedName)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    const auto exec = [&](const QString &sql) { daten.Exec(sql); };
    const auto scalar = [&](const QString &sql) { return daten.Scalar(sql); };
    const int keysBefore = foreignKeys(scalar);
    const QStringList keys = MakeEarlierBuild(exec);
    const QStringList names = AddDanglingNames(exec, 3);
    ASSERT_EQ(names.size(), 10);
    // more rows for the keys to check, so that the upgrade takes a while
    daten.Exec(
        u"execute block as declare i integer = 0; begin while (i < 20000) do begin "
        "insert into FAHRSCHUELER (OID, NACHNAME) values (lpad(:i, 16, '0'), 'Schüler'); i = i + 1; end end"_s);
    QTemporaryDir kopie;
    const QString earlier = kopie.filePath(u"frueher.fdb"_s);
    ASSERT_TRUE(QFile::copy(daten.Database(), earlier));

    QElapsedTimer whole;
    whole.start();
    const QString complete = daten.Setup({ u"--datenbank-aktualisieren"_s });
    const qint64 length = whole.elapsed();
    ASSERT_EQ(daten.ExitCode, 0) << complete.toStdString();
    EXPECT_EQ(listedNames(complete), names) << complete.toStdString();
    EXPECT_EQ(foreignKeys(scalar), keysBefore);

    for (int round = 0; round < 6; ++round) {
        const int delay = QRandomGenerator::global()->bounded(static_cast<int>(length) + 1);
        SCOPED_TRACE(u"killed after %1 ms of %2"_s.arg(delay).arg(length).toStdString());
        ASSERT_TRUE(QFile::remove(daten.Database()));
        ASSERT_TRUE(QFile::copy(earlier, daten.Database()));
        QProcess killed;
        killed.setProcessEnvironment(daten.Environment());
        killed.setProcessChannelMode(QProcess::MergedChannels);
        killed.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), { u"--datenbank-aktualisieren"_s });
        ASSERT_TRUE(killed.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(delay));
        killed.kill();
        killed.waitForFinished();
        const QString first = QString::fromLocal8Bit(killed.readAll());
        const int version = scalar(QString::fromLatin1(SchemaVersionQuery)).toInt();
        if (version == 6) {
            EXPECT_EQ(foreignKeys(scalar), keysBefore - keys.size()) << "untouched, or wholly done";
        }
        const QString rerun = daten.Setup({ u"--datenbank-aktualisieren"_s });
        EXPECT_EQ(daten.ExitCode, 0) << rerun.toStdString();
        QStringList listed = listedNames(first) + listedNames(rerun);
        listed.removeDuplicates();
        listed.sort();
        EXPECT_EQ(listed, names) << first.toStdString() << rerun.toStdString();
        EXPECT_EQ(scalar(QString::fromLatin1(SchemaVersionQuery)), QString::number(SchemaVersion));
        EXPECT_EQ(foreignKeys(scalar), keysBefore);
        EXPECT_EQ(scalar(u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'"_s.arg(
                      QLatin1String(ClearedNamesTable))),
            u"0"_s);
    }
}

// A workstation whose settings name a server's database: the set-up never restores into a local
// file (it says where and how the server's database is restored), and "--name" names the school
// in the server's database, creating no database of its own.
TEST(SetupRestoreFirebirdServer, AWorkstationOnAServerActsOnTheServersDatabaseOrSaysWhy)
{
    TServerWorkstation server;
    if (!server.Start())
        GTEST_SKIP() << "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";
    TDatenordner local;
    local.Setup({ u"--name=Fahrschule Lokal"_s });
    ASSERT_EQ(local.ExitCode, 0);
    QTemporaryDir sicherung;
    const QString backup = sicherung.filePath(u"BE_16122026.fdk"_s);
    FbBackupDatabase(local.params(), backup, false, {});

    const QString restored = server.Workstation.Setup({ u"--wiederherstellen"_s, backup });
    EXPECT_EQ(server.Workstation.ExitCode, 2) << restored.toStdString();
    EXPECT_TRUE(restored.contains(
        u"Die Datenbank liegt auf dem Datenbankserver (\"%1\")"_s.arg(server.Params.DatabaseName)))
        << restored.toStdString();
    EXPECT_TRUE(restored.contains(u"Die Datenbank bleibt unverändert."_s)) << restored.toStdString();
    EXPECT_FALSE(restored.contains(u"wiederhergestellt:"_s)) << restored.toStdString();
    EXPECT_FALSE(QFile::exists(server.Workstation.Database()));

    const QString named = server.Workstation.Setup({ u"--name=Fahrschule Server"_s });
    EXPECT_EQ(server.Workstation.ExitCode, 0) << named.toStdString();
    EXPECT_TRUE(named.contains(u"Datenbank auf dem Datenbankserver: %1"_s.arg(server.Params.DatabaseName)))
        << named.toStdString();
    EXPECT_EQ(EnglishLines(named), QStringList()) << named.toStdString();
    EXPECT_FALSE(QFile::exists(server.Workstation.Database())) << "no database of its own";
    EXPECT_EQ(server.Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Server"_s);
}

// The upgrade of a server's database of the build before the keys, with a second connection
// attaching 0.5, 1 and 2 s after the upgrade's start and holding a read open: the upgrade holds
// the database alone (shut down for a single user) and completes, the connection being refused in
// German; or the connection came first and the upgrade is refused with the database unchanged.
// Never a database at the old version with some of the keys; afterwards it is online.
TEST(SetupRestoreFirebirdServer, AnUpgradeMeetsASecondConnectionAttachingDuringIt)
{
    for (const int delay : { 500, 1000, 2000 }) {
        SCOPED_TRACE(delay);
        TServerWorkstation server;
        if (!server.Start())
            GTEST_SKIP()
                << "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";
        const auto scalar = [&](const QString &sql) { return server.Scalar(sql); };
        const int keysBefore = foreignKeys(scalar);
        const QStringList keys = MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });
        server.Exec(
            u"execute block as declare i integer = 0; begin while (i < 100000) do begin "
            "insert into FAHRSCHUELER (OID, NACHNAME) values (lpad(:i, 16, '0'), 'Schüler'); "
            "insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values (lpad(:i, 16, 'A'), lpad(:i, 16, '0')); "
            "i = i + 1; end end"_s);

        QProcess upgrade;
        upgrade.setProcessEnvironment(server.Workstation.Environment());
        upgrade.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        upgrade.start(
            QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), { u"--datenbank-aktualisieren"_s });
        ASSERT_TRUE(upgrade.waitForStarted());
        QThread::msleep(delay);
        QString refusedWith;
        bool attached = false;
        try {
            TFbDatabase second;
            second.Connect(server.Params);
            attached = true;
            TFbTransaction t(second);
            TFbQuery q(second, t);
            q.SetSQLText(u"select count(*) from FAHRSCHUELER"_s);
            q.Open();
            QThread::msleep(1000);
        } catch (const Exception &e) {
            refusedWith = e.Message();
        }
        ASSERT_TRUE(upgrade.waitForFinished(240000));
        const QString output = QString::fromLocal8Bit(upgrade.readAll());
        std::cout << "upgrade of " << clock.elapsed() << " ms, second connection "
                  << (attached ? "attached" : "refused") << '\n';
        EXPECT_EQ(EnglishLines(output), QStringList()) << output.toStdString();
        if (!attached) {
            EXPECT_EQ(EnglishLines(refusedWith), QStringList()) << refusedWith.toStdString();
        }
        const int version = scalar(QString::fromLatin1(SchemaVersionQuery)).toInt();
        if (upgrade.exitCode() == 0) {
            EXPECT_EQ(version, SchemaVersion);
            EXPECT_EQ(foreignKeys(scalar), keysBefore);
        } else {
            EXPECT_EQ(upgrade.exitCode(), 2) << output.toStdString();
            EXPECT_TRUE(attached);
            EXPECT_TRUE(output.contains(u"wird aber noch verwendet"_s)) << output.toStdString();
            EXPECT_EQ(version, 6);
            EXPECT_EQ(foreignKeys(scalar), keysBefore - keys.size());
        }
        EXPECT_EQ(scalar(u"select MON$SHUTDOWN_MODE from MON$DATABASE"_s), u"0"_s) << "online again";
    }
}

// What the engine says in English of a failed step reaches the user in German.
TEST(SetupRestore, TheEnginesFailuresAreToldInGerman)
{
    const struct
    {
        const char *name;
        QString engine;
        QString told;
    } cases[] = {
        { "full disk",
            u"Datenbankfehler: I/O error during \"write\" operation for file \"/daten/Daten.fdb\"\n-Error "
            u"while "
            "trying to write to file\n-No space left on device\n\nALTER TABLE FAHRSCHULE ADD ORT VARCHAR(40)"_s,
            u"Auf dem Datenträger der Datenbank ist kein Platz mehr frei."_s },
        { "read-only file",
            u"Datenbankfehler: I/O error during \"open\" operation for file \"x\"\n-Permission denied"_s,
            u"Die Datenbankdatei kann nicht geschrieben werden (Datenträger und Zugriffsrechte prüfen)."_s },
        { "in use",
            u"Datenbankfehler: lock conflict on no wait transaction\n-object TABLE \"FAHRSCHULE\" is in use"_s,
            u"Die Datenbank wird gerade von einem anderen Arbeitsplatz oder Programm verwendet."_s },
        { "key",
            u"Datenbankfehler: violation of FOREIGN KEY constraint \"FK_AUSBILDUNG_FAHRSCHUELER\" on table"_s,
            u"Einträge verweisen auf Einträge, die es nicht gibt."_s },
        { "anything else", u"Datenbankfehler: internal Firebird consistency check"_s,
            u"Die Datenbank hat einen Schritt mit einem Fehler abgelehnt."_s },
        { "German already", u"Die Verbindung zur Datenbank wurde unterbrochen."_s,
            u"Die Verbindung zur Datenbank wurde unterbrochen."_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString told = GermanDatabaseFailure(EDatabaseError(c.engine, u"UpgradeSchemaDatabase"_s));
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(EnglishLines(told), QStringList());
    }
    // a lost connection by what broke: the set-up says itself what it left, never that nothing
    // was stored
    const struct
    {
        const char *name;
        EDatabaseConnectionLost lost;
        QString told;
    } lost[] = {
        { "silent server", EDatabaseConnectionLost::NoAnswer(4),
            u"Die Verbindung zur Datenbank wurde unterbrochen: Der Datenbankserver hat 4 Sekunden lang nicht "
            "geantwortet (Netzwerk unterbrochen oder Server angehalten)."_s },
        { "during a commit", EDatabaseConnectionLost::DuringCommit(),
            u"Die Verbindung zur Datenbank wurde beim Speichern unterbrochen. Ob die Änderungen gespeichert "
            "wurden, ist nicht sicher."_s },
    };
    for (const auto &c : lost) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GermanDatabaseFailure(c.lost), c.told);
    }
}

// A backup of the build before the keys comes back at the current schema, and the set-up lists
// every name that its upgrade cleared.
TEST(SetupRestore, ABackupOfAnEarlierBuildListsTheNamesItsUpgradeCleared)
{
    TDatenordner daten;
    daten.Setup({ u"--name=Fahrschule Weiß"_s });
    ASSERT_EQ(daten.ExitCode, 0);
    const auto exec = [&](const QString &sql) { daten.Exec(sql); };
    const int keysBefore = foreignKeys([&](const QString &sql) { return daten.Scalar(sql); });
    MakeEarlierBuild(exec);
    const QStringList names = AddDanglingNames(exec, 3);
    QTemporaryDir sicherung;
    const QString backup = sicherung.filePath(u"BE_16122026.fdk"_s);
    FbBackupDatabase(daten.params(), backup, false, {});
    // the database it replaces is of this version
    daten.Setup({ u"--datenbank-aktualisieren"_s });
    ASSERT_EQ(daten.ExitCode, 0);

    const QString restored = daten.Setup({ u"--wiederherstellen"_s, backup });
    EXPECT_EQ(daten.ExitCode, 0) << restored.toStdString();
    EXPECT_TRUE(restored.contains(u"Verweise auf Einträge, die es nicht gibt, wurden geleert (10):"_s))
        << restored.toStdString();
    EXPECT_EQ(listedNames(restored), names) << restored.toStdString();
    EXPECT_EQ(daten.Scalar(u"select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = '%1'"_s.arg(
                  QLatin1String(ClearedNamesTable))),
        u"0"_s)
        << "shown, so not listed again";
    EXPECT_EQ(daten.Scalar(QString::fromLatin1(SchemaVersionQuery)), QString::number(SchemaVersion));
    EXPECT_EQ(foreignKeys([&](const QString &sql) { return daten.Scalar(sql); }), keysBefore);
}

// The rows an upgrade merged (stored twice by earlier builds) are told apart from the names it
// cleared, each under its own sentence; either alone leaves the other's out.
TEST(SetupRestore, TheRowsMergedAreListedApartFromTheNamesCleared)
{
    const QString cleared = u"PRAXISFAHRSTUNDE.FAHRLEHRER_OID von P000000000000002: L000000000000009"_s;
    const QString merged = u"THEORIEUNTERRICHT von U000000000000002: doppelt zu U000000000000001, entfernt"_s;
    const QString clearedText
        = u"Verweise auf Einträge, die es nicht gibt, wurden geleert (1):\n  "_s + cleared;
    const QString mergedText = u"Doppelt gespeicherte Einträge wurden zusammengeführt; es bleibt der mit der "
                               "kleinsten OID (1):\n  "_s
        + merged;
    EXPECT_EQ(ClearedNamesText({ merged, cleared }), clearedText + u'\n' + mergedText);
    EXPECT_EQ(ClearedNamesText({ merged }), mergedText);
    EXPECT_EQ(ClearedNamesText({ cleared }), clearedText);
    EXPECT_EQ(ClearedNamesText({}), QString());
}

// The rows an upgrade left with a VAT rate outside 0 to 100 % come under a sentence of their own,
// after the names cleared and the rows merged.
TEST(SetupRestore, TheRatesLeftOutsideTheBoundAreListedApart)
{
    const QString cleared = u"PRAXISFAHRSTUNDE.FAHRLEHRER_OID von P000000000000002: L000000000000009"_s;
    const QString rate
        = u"JOURNAL von J000000000000001: Mehrwertsteuersatz -19 % nicht zwischen 0 und 100 %, unverändert"_s;
    const QString rateText = u"Einträge mit einem Mehrwertsteuersatz außerhalb von 0 bis 100 % blieben "
                             "unverändert; bitte korrigieren Sie den Satz (1):\n  "_s
        + rate;
    EXPECT_EQ(ClearedNamesText({ rate, cleared }),
        u"Verweise auf Einträge, die es nicht gibt, wurden geleert (1):\n  "_s + cleared + u'\n' + rateText);
    EXPECT_EQ(ClearedNamesText({ rate }), rateText);
}

// An upgrade of a server's database killed while it holds the database alone leaves it shut down
// for everyone but the set-up, which a workstation is told in German; the next call completes the
// upgrade and brings the database online.
TEST(SetupRestoreFirebirdServer, AnUpgradeKilledOnTheServerIsCompletedByTheNextCall)
{
    TServerWorkstation server;
    if (!server.Start())
        GTEST_SKIP() << "no Firebird server was started: run the tests through scripts/ci-firebird-server.sh";
    const auto scalar = [&](const QString &sql) { return server.Scalar(sql); };
    const int keysBefore = foreignKeys(scalar);
    MakeEarlierBuild([&](const QString &sql) { server.Exec(sql); });
    const QStringList names = AddDanglingNames([&](const QString &sql) { server.Exec(sql); }, 3);
    server.Exec(
        u"execute block as declare i integer = 0; begin while (i < 100000) do begin "
        "insert into FAHRSCHUELER (OID, NACHNAME) values (lpad(:i, 16, '0'), 'Schüler'); "
        "insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values (lpad(:i, 16, 'A'), lpad(:i, 16, '0')); "
        "i = i + 1; end end"_s);

    QProcess killed;
    killed.setProcessEnvironment(server.Workstation.Environment());
    killed.setProcessChannelMode(QProcess::MergedChannels);
    killed.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), { u"--datenbank-aktualisieren"_s });
    ASSERT_TRUE(killed.waitForStarted());
    QThread::msleep(1500);
    killed.kill();
    killed.waitForFinished();
    const QString first = QString::fromLocal8Bit(killed.readAll());
    try {
        TFbDatabase workstation;
        workstation.Connect(server.Params);
        // the kill came before the upgrade held the database, or after it ended
        const int version = scalar(QString::fromLatin1(SchemaVersionQuery)).toInt();
        EXPECT_TRUE(version == 6 || version == SchemaVersion) << version;
    } catch (const Exception &e) {
        std::cout << "killed while the upgrade held the database alone\n";
        EXPECT_TRUE(e.Message().contains(u"Die Datenbank ist für andere Arbeitsplätze gesperrt"_s))
            << e.Message().toStdString();
        EXPECT_EQ(EnglishLines(e.Message()), QStringList()) << e.Message().toStdString();
    }

    const QString rerun = server.Workstation.Setup({ u"--datenbank-aktualisieren"_s });
    EXPECT_EQ(server.Workstation.ExitCode, 0) << rerun.toStdString();
    QStringList listed = listedNames(first) + listedNames(rerun);
    listed.removeDuplicates();
    listed.sort();
    EXPECT_EQ(listed, names) << first.toStdString() << rerun.toStdString();
    EXPECT_EQ(scalar(QString::fromLatin1(SchemaVersionQuery)), QString::number(SchemaVersion));
    EXPECT_EQ(foreignKeys(scalar), keysBefore);
    EXPECT_EQ(scalar(u"select MON$SHUTDOWN_MODE from MON$DATABASE"_s), u"0"_s) << "online again";
}
