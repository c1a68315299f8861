#pragma once
// A real embedded database with rows in several tables, and restoring a backup file with gbak.
#include "DatabaseFixture.h"
#include "GuiTestSupport.h"
#include "ShellTestSupport.h"

#include "Core/u_DatabasePath.h"
#include "DataModules/dm_DataBase.h"

#include <QProcess>
#include <QUuid>

using namespace Qt::StringLiterals;

/// The tables the backup tests fill and compare.
inline const QStringList BackupTestTables
    = { u"MANDANT"_s, u"LKP_BERUF"_s, u"LKP_POSTLEITZAHL"_s, u"NOTIZ"_s };

class BackupDatabaseFixture : public DatabaseFixture
{
protected:
    /// rows rows in each test table, with umlauts and a note text.
    void FillTables(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            const QString oid = QUuid::createUuid().toString(QUuid::Id128).left(16).toUpper();
            Exec(u"insert into MANDANT (OID, NAME) values (:P1, :P2)"_s,
                { oid, u"Fahrschule Müßig %1"_s.arg(i) });
            Exec(u"insert into LKP_BERUF (OID, NAME) values (:P1, :P2)"_s, { oid, u"Bäcker %1"_s.arg(i) });
            Exec(u"insert into LKP_POSTLEITZAHL (OID, PLZ, ORT) values (:P1, :P2, :P3)"_s,
                { oid, u"%1"_s.arg(10000 + i), u"Görlitz"_s });
            Exec(u"insert into NOTIZ (OID, BETREFF, NOTIZTEXT) values (:P1, :P2, :P3)"_s,
                { oid, u"Notiz %1"_s.arg(i), QString(500, u'ä') });
        }
    }

    /// Restores backupFile with gbak into a new database file; its path, or empty on failure.
    QString Restore(const QString &backupFile, const QString &name = u"Wiederhergestellt.fdb"_s)
    {
        const QString target = TempDir().filePath(name);
        QProcess gbak;
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        gbak.start(u"gbak"_s, { u"-c"_s, backupFile, target, u"-user"_s, u"SYSDBA"_s });
        if (!gbak.waitForFinished(120000) || gbak.exitCode() != 0) {
            ADD_FAILURE() << "gbak -c failed: " << gbak.readAll().toStdString();
            return {};
        }
        return target;
    }

    /// Rows of table in another database file.
    static qint64 CountIn(const QString &database, const QString &table)
    {
        TFbDatabase db;
        db.Connect({ database, u"SYSDBA"_s, u"masterkey"_s });
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"select count(*) from "_s + table);
        q.Open();
        return q.FieldAsInteger(0);
    }
};

/// The program's database and backup folder on the test database, the administrator logged in.
class BackupShellFixture : public BackupDatabaseFixture
{
protected:
    void SetUp() override
    {
        BackupDatabaseFixture::SetUp();
        SetDatabaseSettingsProvider([this] {
            return TDatabaseSettings { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
        });
        QDir(GetBackupFolder()).removeRecursively();
        QDir().mkpath(GetBackupFolder());
        FDataBase = std::make_unique<TdmDataBase>();
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
    }
    void TearDown() override
    {
        BenutzerManager().Logout();
        FDataBase.reset();
        QDir(GetBackupFolder()).removeRecursively();
        SetDatabaseSettingsProvider({});
        BackupDatabaseFixture::TearDown();
    }

    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> FDataBase;
};
