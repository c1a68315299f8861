#pragma once
// The export server program, started on 127.0.0.1 with a free port and a data folder of the
// test; stopped when the object goes.
#include <QProcess>
#include <QString>
#include <QStringList>

class ExportServerProcess
{
public:
    /// program: the path of lenzora-exportserver.
    ExportServerProcess(const QString &program, const QString &dataFolder);
    ~ExportServerProcess();
    ExportServerProcess(const ExportServerProcess &) = delete;
    ExportServerProcess &operator=(const ExportServerProcess &) = delete;

    /// Starts the server with further arguments (--cert and --key for HTTPS); false when it
    /// did not announce its port.
    bool Start(const QStringList &arguments = {});
    /// Ends it at once, as a crash would.
    void Kill();
    int Port() const { return FPort; }
    qint64 ProcessId() const { return FProcess.processId(); }
    /// Runs the register command with the login hash on standard input; its exit code.
    int RegisterSchool(const QString &mainOID, const QString &loginHash);

private:
    QString FProgram;
    QString FData;
    QProcess FProcess;
    int FPort = 0;
};
