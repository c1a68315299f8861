// lenzora-setup as the head office, a branch and a restore use it: the organisation written,
// taken over and refused, and a backup brought back with the database it replaces kept.
#include "Core/u_DatabasePath.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/tiPerObjOIDUUID.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/// One data folder and its lenzora-setup.
class TDatenordner
{
public:
    TDatenordner() { EXPECT_TRUE(FHome.isValid() && FRuntime.isValid()); }

    QString Database() const { return FHome.filePath(u"Brevanto/Lenzora/1.0/Daten/Daten.fdb"_s); }
    QString Folder() const { return FHome.filePath(u"Brevanto/Lenzora/1.0/Daten"_s); }

    /// Runs lenzora-setup with arguments and input on its standard input; its output.
    QString Setup(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, FHome.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, FRuntime.path());
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QStringLiteral(LENZORA_BINARY_DIR) + u"/lenzora-setup"_s, arguments);
        setup.write(input);
        setup.closeWriteChannel();
        if (!setup.waitForFinished(120000))
            return u"timeout"_s;
        ExitCode = setup.exitCode();
        return QString::fromLocal8Bit(setup.readAll());
    }

    /// The first column of the first row of sql (empty without a row).
    QString Scalar(const QString &sql) const
    {
        TFbDatabase db;
        db.Connect(params());
        TFbTransaction transaction(db);
        TFbQuery query(db, transaction);
        query.SetSQLText(sql);
        query.Open();
        return query.Eof() ? QString() : query.FieldAsString(0).trimmed();
    }
    void Exec(const QString &sql) const
    {
        TFbDatabase db;
        db.Connect(params());
        TFbTransaction transaction(db);
        transaction.ExecuteImmediate(sql);
        transaction.Commit();
    }
    TFbConnectParams params() const { return { Database(), GetDatabaseUserName(), GetDatabasePassword() }; }

    int ExitCode = -1;

private:
    QTemporaryDir FHome;
    QTemporaryDir FRuntime;
};

constexpr auto SelectIdentity = "select OID || ' ' || coalesce(MASTERPASSWORT, '') from INSTALLATION";

} // namespace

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
    EXPECT_FALSE(QFile::exists(file));
    const QString keineAnmeldung = zentrale.Setup({ u"--dbe-anmeldung"_s });
    EXPECT_EQ(zentrale.ExitCode, 2);
    EXPECT_TRUE(keineAnmeldung.contains(u"Für diese Installation ist kein Master-Passwort gesetzt"_s))
        << keineAnmeldung.toStdString();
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
        EXPECT_EQ(zentrale.Scalar(u"select coalesce(MASTERPASSWORT, '') from INSTALLATION"_s), QString());
    }
    const QString master = zentrale.Setup({ u"--master-passwort"_s }, "Sonnenschein-Zentrale 2026!\n");
    EXPECT_EQ(zentrale.ExitCode, 0) << master.toStdString();
    EXPECT_TRUE(master.contains(u"Das Master-Passwort ist gesetzt; gespeichert ist nur sein Hash."_s))
        << master.toStdString();
    const QString digest = zentrale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s);
    EXPECT_TRUE(digest.startsWith(u"$pbkdf2-sha256$600000$"_s)) << digest.toStdString();
    EXPECT_FALSE(digest.contains(u"Sonnenschein"_s));
    TBenutzer probe;
    probe.SetPasswortHash(digest);
    EXPECT_TRUE(probe.CheckPasswort(u"Sonnenschein-Zentrale 2026!"_s));
    // what the export server registers the school with
    const QString mainOID = zentrale.Scalar(u"select OID from INSTALLATION"_s);
    const QString anmeldung = zentrale.Setup({ u"--dbe-anmeldung"_s });
    EXPECT_EQ(zentrale.ExitCode, 0) << anmeldung.toStdString();
    EXPECT_TRUE(anmeldung.contains(u"Haupt-OID:    "_s + mainOID + u'\n')) << anmeldung.toStdString();
    EXPECT_TRUE(anmeldung.contains(
        u"Anmelde-Hash: "_s + TOrganisationKeys(mainOID, digest).ServerLoginHash() + u'\n'))
        << anmeldung.toStdString();
    const QString saved = zentrale.Setup({ u"--organisation-speichern"_s, file }, "Sonnenschein 2026\n");
    EXPECT_EQ(zentrale.ExitCode, 0) << saved.toStdString();
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner) << "the owner's alone";
    const QString organisation = zentrale.Scalar(QString::fromLatin1(SelectIdentity));

    TDatenordner filiale;
    filiale.Setup({ u"--name=Fahrschule Sonnenschein Neu-Ulm"_s });
    const QString ownBranch = filiale.Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s);
    const QString before = filiale.Scalar(QString::fromLatin1(SelectIdentity));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    bytes[bytes.size() - 40] = static_cast<char>(bytes.at(bytes.size() - 40) ^ 0x20);
    const QString damagedFile = transfer.filePath(u"beschaedigt.lzo"_s);
    QFile damaged(damagedFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
    damaged.close();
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
            u"kann nicht gelesen werden"_s },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const QString output = filiale.Setup({ u"--organisation"_s, c.file }, c.passphrase);
        EXPECT_EQ(filiale.ExitCode, 2);
        EXPECT_TRUE(output.contains(c.message)) << output.toStdString();
        EXPECT_TRUE(output.contains(u"Die Installation bleibt unverändert."_s)) << output.toStdString();
        EXPECT_EQ(filiale.Scalar(QString::fromLatin1(SelectIdentity)), before);
    }

    const QString joined = filiale.Setup({ u"--organisation"_s, file }, "Sonnenschein 2026\n");
    EXPECT_EQ(filiale.ExitCode, 0) << joined.toStdString();
    EXPECT_TRUE(joined.contains(u"Die Installation gehört jetzt zur Organisation der Fahrschule "
                                "\"Fahrschule Sonnenschein\""_s))
        << joined.toStdString();
    EXPECT_EQ(filiale.Scalar(QString::fromLatin1(SelectIdentity)), organisation);
    EXPECT_EQ(filiale.Scalar(u"select FAHRSCHULE_OID from INSTALLATION"_s), ownBranch);
    EXPECT_EQ(
        filiale.Scalar(u"select FAHRSCHULE_NAME from INSTALLATION"_s), u"Fahrschule Sonnenschein Neu-Ulm"_s);

    EXPECT_EQ(filiale.Scalar(u"select MASTERPASSWORT from INSTALLATION"_s), digest);

    // the head office itself holds data: it takes no other organisation over
    TDatenordner andere;
    andere.Setup({ u"--name=Fahrschule Regen"_s });
    andere.Setup({ u"--master-passwort"_s }, "Regenbogen-Zentrale 2026\n");
    const QString fremd = transfer.filePath(u"andere.lzo"_s);
    andere.Setup({ u"--organisation-speichern"_s, fremd }, "Regenbogen 2026\n");
    ASSERT_EQ(andere.ExitCode, 0);
    zentrale.Exec(
        u"insert into FAHRSCHUELER (OID, AKTIV, NACHNAME) values ('C000000000000111', 'T', 'Öztürk')"_s);
    const QString headOffice = zentrale.Setup({ u"--organisation"_s, fremd }, "Regenbogen 2026\n");
    EXPECT_EQ(zentrale.ExitCode, 2);
    EXPECT_TRUE(headOffice.contains(u"Diese Installation enthält schon eigene Daten (Fahrschüler: 1)"_s))
        << headOffice.toStdString();
    EXPECT_EQ(zentrale.Scalar(QString::fromLatin1(SelectIdentity)), organisation);
}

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
    daten.Exec(u"delete from FAHRSCHUELER"_s);

    // refused: a file that is no backup, a database in use; each leaves the database as it was
    const QString garbage = sicherung.filePath(u"BE_15122026.fdk"_s);
    QFile other(garbage);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("kein Backup") > 0);
    other.close();
    const QString notABackup = daten.Setup({ u"--wiederherstellen"_s, garbage });
    EXPECT_EQ(daten.ExitCode, 2);
    EXPECT_TRUE(notABackup.contains(u"konnte nicht wiederhergestellt werden"_s)) << notABackup.toStdString();
    {
        TFbDatabase inUse;
        inUse.Connect(daten.params());
        const QString refused = daten.Setup({ u"--wiederherstellen"_s, backup });
        EXPECT_EQ(daten.ExitCode, 2);
        EXPECT_TRUE(refused.contains(u"wird gerade verwendet"_s)) << refused.toStdString();
    }
    EXPECT_EQ(QDir(daten.Folder()).entryList(QDir::Files), QStringList { u"Daten.fdb"_s });
    EXPECT_EQ(daten.Scalar(u"select count(*) from FAHRSCHUELER"_s), u"0"_s);

    const QString restored = daten.Setup({ u"--wiederherstellen"_s, backup });
    EXPECT_EQ(daten.ExitCode, 0) << restored.toStdString();
    EXPECT_EQ(daten.Scalar(u"select NACHNAME from FAHRSCHUELER"_s), u"Öztürk"_s);
    EXPECT_EQ(QFile::permissions(daten.Database()) & 0x7077, QFile::ReadOwner | QFile::WriteOwner)
        << "the owner's alone";
    const QStringList kept
        = QDir(daten.Folder()).entryList({ u"Daten_vor_Wiederherstellung_*.fdb"_s }, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << QDir(daten.Folder()).entryList().join(u' ').toStdString();
    EXPECT_TRUE(restored.contains(kept.first())) << restored.toStdString();
    TFbDatabase old;
    old.Connect(
        { QDir(daten.Folder()).filePath(kept.first()), GetDatabaseUserName(), GetDatabasePassword() });
    TFbTransaction transaction(old);
    TFbQuery query(old, transaction);
    query.SetSQLText(u"select count(*) from FAHRSCHUELER"_s);
    query.Open();
    EXPECT_EQ(query.FieldAsInteger(0), 0) << "the database before the restore, as it was";
}

namespace {

/// The 31-bit random part of a generated OID: its first four bytes, least significant first.
quint32 randomPart(const QString &oid)
{
    return static_cast<quint32>(HexOIDToInt64(oid) & 0xFFFFFFFFu);
}

/// The value the minimal standard generator gave before value: value × 16807⁻¹ mod 2³¹ − 1.
quint32 minstdStepBack(quint32 value)
{
    constexpr quint64 Modulus = 0x7FFFFFFF;
    quint64 inverse = 1;
    quint64 base = 16807;
    for (quint64 e = Modulus - 2; e > 0; e >>= 1) {
        if (e & 1)
            inverse = inverse * base % Modulus;
        base = base * base % Modulus;
    }
    return static_cast<quint32>(quint64(value) * inverse % Modulus);
}

} // namespace

TEST(SetupProgram, TheIdentityOfANewInstallationFollowsFromNothingAFileShows)
{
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
        EXPECT_NE(minstdStepBack(randomPart(branch)), randomPart(main));
        EXPECT_NE(minstdStepBack(randomPart(main)), randomPart(branch));
    }
}
