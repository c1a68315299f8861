#pragma once
// A database of its own on the CI's server (scripts/ci-firebird-server.sh names the server in
// LENZORA_TEST_FB_SERVER and its folder in LENZORA_TEST_FB_SERVER_DATA; the account comes from
// ISC_USER and ISC_PASSWORD), and a workstation whose settings name it.
#include "DatabaseFixture.h"
#include "Datenordner.h"
#include "TestFiles.h"

#include "Platform/Persistence/FbDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

class TServerWorkstation
{
public:
    /// False without a server. server names it as the workstation's settings do (another
    /// address of the same server, a proxy); empty: as the script names it. settings: more lines
    /// of the settings' section [Datenbank].
    bool Start(const QString &server = {}, const QString &settings = {})
    {
        const QString named = qEnvironmentVariable("LENZORA_TEST_FB_SERVER");
        const QString data = qEnvironmentVariable("LENZORA_TEST_FB_SERVER_DATA");
        if (named.isEmpty() || data.isEmpty())
            return false;
        FPath = QDir(data).filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb"));
        EXPECT_TRUE(QFile::copy(TemplateDatabase(), FPath));
        QFile::setPermissions(
            FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        Params = { (server.isEmpty() ? named : server) + u':' + FPath, {}, {} };
        EXPECT_TRUE(QDir().mkpath(QFileInfo(Workstation.Folder()).path()));
        WriteBytes(QFileInfo(Workstation.Folder()).path() + QStringLiteral("/lenzora.ini"),
            QStringLiteral("[Datenbank]\nDatenbankname=%1\nBenutzer=%2\nPasswort=\"%3\"\n%4")
                .arg(Params.DatabaseName, qEnvironmentVariable("ISC_USER"),
                    qEnvironmentVariable("ISC_PASSWORD"), settings)
                .toUtf8());
        return true;
    }
    ~TServerWorkstation()
    {
        if (!FPath.isEmpty())
            QFile::remove(FPath);
    }
    void Exec(const QString &sql) const
    {
        TFbDatabase db;
        db.Connect(Params);
        TFbTransaction t(db);
        t.ExecuteImmediate(sql);
        t.Commit();
    }
    /// The first column of the first row of sql, read as a workstation reads it, or (maintenance)
    /// as the set-up does: also while the database is shut down.
    QString Scalar(const QString &sql, bool maintenance = false) const
    {
        TFbConnectParams params = Params;
        if (maintenance)
            params.AttachMode = TFbAttachMode::Maintenance;
        TFbDatabase db;
        db.Connect(params);
        TFbTransaction t(db);
        TFbQuery q(db, t);
        q.SetSQLText(sql);
        q.Open();
        return q.Eof() ? QString() : q.FieldAsString(0).trimmed();
    }
    /// The database's file on the server.
    const QString &Path() const { return FPath; }

    TDatenordner Workstation;
    TFbConnectParams Params;

private:
    QString FPath;
};
