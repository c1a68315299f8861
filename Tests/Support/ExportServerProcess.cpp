/*
 * Runs the export server as a child process on the loopback address. Start reads the port back
 * from the server's output, so Port has a usable value only after Start returned true.
 * RegisterSchool is a separate, short run of the same program on the same data folder.
 */
#include "ExportServerProcess.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

ExportServerProcess::ExportServerProcess(const QString &program, const QString &dataFolder)
    : FProgram(program)
    , FData(dataFolder)
{
}

ExportServerProcess::~ExportServerProcess()
{
    Kill();
}

bool ExportServerProcess::Start(const QStringList &arguments)
{
    FProcess.start(FProgram,
        QStringList { u"--data"_s, FData, u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s } + arguments);
    if (!FProcess.waitForStarted(10000))
        return false;
    QByteArray out;
    // Output can arrive in pieces, so it is gathered up to the first line end; each wait has its
    // own ten seconds.
    while (!out.contains('\n') && FProcess.waitForReadyRead(10000))
        out += FProcess.readAllStandardOutput();
    const auto match
        = QRegularExpression(u"Listening on 127\\.0\\.0\\.1:(\\d+)"_s).match(QString::fromLatin1(out));
    FPort = match.hasMatch() ? match.captured(1).toInt() : 0;
    return FPort > 0;
}

void ExportServerProcess::Kill()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.kill();
    FProcess.waitForFinished(10000);
}

int ExportServerProcess::RegisterSchool(const QString &mainOID, const QString &loginHash)
{
    QProcess admin;
    admin.start(FProgram, { u"--data"_s, FData, u"--register-school"_s, mainOID });
    admin.write(loginHash.toLatin1() + '\n');
    // Ends the standard input after the one line with the hash. A run that does not finish gives
    // -1.
    admin.closeWriteChannel();
    if (!admin.waitForFinished(30000))
        return -1;
    return admin.exitCode();
}
