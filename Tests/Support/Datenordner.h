#pragma once
// A data folder of its own, as a user's, and lenzora-setup run on it: installations of a test
// made as an administrator makes them.
#include "Core/u_DatabasePath.h"
#include "Platform/Persistence/FbDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TDatenordner
{
public:
    TDatenordner() { EXPECT_TRUE(FHome.isValid() && FRuntime.isValid()); }

    QString Database() const
    {
        return FHome.filePath(QStringLiteral("Brevanto/Lenzora/1.0/Daten/Daten.fdb"));
    }
    QString Folder() const { return FHome.filePath(QStringLiteral("Brevanto/Lenzora/1.0/Daten")); }

    /// Runs lenzora-setup with arguments and input on its standard input; its output.
    QString Setup(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        QProcess setup;
        setup.setProcessEnvironment(env);
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), arguments);
        setup.write(input);
        setup.closeWriteChannel();
        if (!setup.waitForFinished(120000))
            return QStringLiteral("timeout");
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
