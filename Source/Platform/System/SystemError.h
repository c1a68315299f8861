#pragma once
// The system's reasons for a failed file operation in German: Qt and the C library give them in
// the machine's language, which for the program's users is English.
#include <QString>

class QFileDevice;

/// The reason for the system error errnum (errno), as a German sentence without final stop.
QString SystemErrorText(int errnum);
/// Why file could not be opened, read or written, in German: from errno, which the caller
/// saved right after the failed call (0: taken from what can be seen of the file's path).
QString FileErrorText(const QFileDevice &file, int savedErrno = 0);
