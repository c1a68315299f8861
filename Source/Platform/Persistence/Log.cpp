/*
 * Writes each log line to a file, to a sink, or to both, depending on which of them is set on the
 * one TLog instance. The free function Log asks Enabled first, so nothing is formatted while
 * logging is off, and Write then builds the line and passes it on. One mutex covers both the
 * setters and the writing, so lines of different threads don't mix.
 */
#include "Platform/Persistence/Log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QThread>

namespace {
QMutex &logMutex()
{
    static QMutex m;
    return m;
}

const char *severityName(TLogSeverity s)
{
    switch (s) {
    case TLogSeverity::Normal:
        return "Info";
    case TLogSeverity::Visitor:
        return "Vis";
    case TLogSeverity::QueryTiming:
        return "Time";
    case TLogSeverity::SQL:
        return "SQL";
    case TLogSeverity::Error:
        return "Error";
    case TLogSeverity::Debug:
        return "Debug";
    }
    return "";
}
} // namespace

TLog &TLog::Instance()
{
    static TLog log;
    return log;
}

void TLog::AddFileLog(const QString &fileName)
{
    QMutexLocker lock(&logMutex());
    FFileName = fileName;
}

void TLog::SetSink(std::function<void(const QString &)> sink)
{
    QMutexLocker lock(&logMutex());
    FSink = std::move(sink);
}

bool TLog::Enabled() const
{
    return !FFileName.isEmpty() || FSink;
}

QString TLog::FileName() const
{
    return FFileName;
}

void TLog::Write(const QString &text, TLogSeverity severity)
{
    // Held until the sink has returned and not recursive: a sink that itself logs would block its
    // own thread.
    QMutexLocker lock(&logMutex());
    if (FFileName.isEmpty() && !FSink)
        return;
    // The severity is padded to five characters ("SQL" gets two spaces), so the texts line up
    // after it.
    const QString line
        = QStringLiteral("%1 %2 %3 %4")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")),
                  QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16),
                  QString::fromLatin1(severityName(severity)).leftJustified(5), text);
    if (!FFileName.isEmpty()) {
        // Opened and closed for each line; when the open fails, the sink still gets the line.
        QFile f(FFileName);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            f.write(line.toUtf8() + '\n');
    }
    if (FSink)
        FSink(line);
}

void Log(const QString &text, TLogSeverity severity)
{
    TLog &log = TLog::Instance();
    if (log.Enabled())
        log.Write(text, severity);
}
