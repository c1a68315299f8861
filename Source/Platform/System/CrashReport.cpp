/*
 * Appends a line to the bug-report file when the process dies from an uncaught exception or a
 * fatal signal. SetBugReportFile must come first, since writeRaw drops its text while bugFile is
 * empty. WriteBugReport builds a dated entry with Qt, whereas onSignal keeps to fixed texts and
 * plain system calls, because a signal may strike in the middle of an allocation.
 */
#include "Platform/System/CrashReport.h"

#include <QDateTime>
#include <QFile>

#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {
char bugFile[4096] = { 0 };

void writeRaw(const char *text)
{
    if (!bugFile[0])
        return;
    const int fd = ::open(bugFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
    ::close(fd);
}

void onSignal(int sig)
{
    writeRaw(sig == SIGSEGV  ? "Fataler Fehler: Speicherzugriffsverletzung\n"
            : sig == SIGABRT ? "Fataler Fehler: Programmabbruch\n"
                             : "Fataler Fehler\n");
    // With this handler still in place, raise would only run it again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void onTerminate()
{
    QString text = QStringLiteral("Unbehandelte Ausnahme");
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            text += QStringLiteral(": ") + QString::fromUtf8(ex.what());
        } catch (...) {
        }
    }
    WriteBugReport(text);
    // abort raises SIGABRT, so once the handlers are installed the line of onSignal follows this
    // entry.
    std::abort();
}
} // namespace

void SetBugReportFile(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // The last byte is never written and stays zero, so a longer path is cut at 4095 bytes but
    // still ends.
    std::strncpy(bugFile, path.constData(), sizeof bugFile - 1);
}

void InstallCrashHandler()
{
    std::set_terminate(onTerminate);
    std::signal(SIGSEGV, onSignal);
    std::signal(SIGABRT, onSignal);
    std::signal(SIGFPE, onSignal);
}

void WriteBugReport(const QString &text)
{
    const QString entry
        = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")) + text + u'\n';
    writeRaw(entry.toUtf8().constData());
}
