#pragma once
// The persistence log. Off unless switched on (command-line switch "l"); then every
// line goes to a file, and to the log viewer while one is open.
#include <QString>
#include <functional>

enum class TLogSeverity { Normal, Visitor, QueryTiming, SQL, Error, Debug };

/// Writes one line when logging is on. Callers never pass secrets.
void Log(const QString &text, TLogSeverity severity = TLogSeverity::Normal);
inline void LogError(const QString &text)
{
    Log(text, TLogSeverity::Error);
}

class TLog
{
public:
    static TLog &Instance();
    /// Appends lines to fileName from now on.
    void AddFileLog(const QString &fileName);
    /// Every line also goes to sink (the log viewer); an empty function removes it.
    void SetSink(std::function<void(const QString &)> sink);
    bool Enabled() const;
    QString FileName() const;
    void Write(const QString &text, TLogSeverity severity);

private:
    TLog() = default;
    QString FFileName;
    std::function<void(const QString &)> FSink;
};
