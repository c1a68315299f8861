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
        QProcess setup;
        setup.setProcessEnvironment(Environment());
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup"), arguments);
        setup.write(input);
        setup.closeWriteChannel();
        if (!setup.waitForFinished(120000))
            return QStringLiteral("timeout");
        ExitCode = setup.exitCode();
        return QString::fromLocal8Bit(setup.readAll());
    }
    /// Runs lenzora-setup in a terminal of its own whose user types nothing; its output, or
    /// "timeout" when it still waits after a minute.
    QString SetupInTerminal(const QStringList &arguments)
    {
        QProcess terminal;
        terminal.setProcessEnvironment(Environment());
        QStringList command { QStringLiteral(LENZORA_BINARY_DIR "/lenzora-setup") };
        for (const QString &argument : arguments)
            command << QStringLiteral("'") + argument + QStringLiteral("'");
        terminal.start(QStringLiteral("script"),
            { QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command.join(u' '),
                QStringLiteral("/dev/null") });
        // the terminal's input stays open, as a user's does
        if (!terminal.waitForFinished(60000)) {
            terminal.kill();
            terminal.waitForFinished();
            return QStringLiteral("timeout");
        }
        ExitCode = terminal.exitCode();
        return QString::fromLocal8Bit(terminal.readAll());
    }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        return env;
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
