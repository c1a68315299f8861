#pragma once
// A last report for failures nobody caught: the unhandled exception or fatal signal is
// written to the bug-report file before the process ends.
#include <QString>

void SetBugReportFile(const QString &fileName);
void InstallCrashHandler();
/// Writes one report entry now (for exceptions that reached the event loop).
void WriteBugReport(const QString &text);
