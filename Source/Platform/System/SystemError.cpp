/*
 * Turns failure codes of file operations into German text. FileErrorText passes a saved errno on
 * to SystemErrorText; without one it inspects the path and picks a matching code itself, so both
 * ways share their wording. The inspection comes after the failure and shows the path's present
 * state.
 */
#include "Platform/System/SystemError.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

using namespace Qt::StringLiterals;

QString SystemErrorText(int errnum)
{
    switch (errnum) {
    case ENOENT:
        return u"Die Datei oder der Ordner ist nicht vorhanden"_s;
    case ENOTDIR:
        return u"Ein Teil des Pfades ist kein Ordner"_s;
    case EISDIR:
        return u"Der Pfad ist ein Ordner, keine Datei"_s;
    case EACCES:
    case EPERM:
        return u"Keine Berechtigung"_s;
    case EROFS:
        return u"Der Datenträger ist schreibgeschützt"_s;
    case ENOSPC:
    case EDQUOT:
        return u"Auf dem Datenträger ist nicht genug Platz"_s;
    case EEXIST:
        return u"Die Datei ist bereits vorhanden"_s;
    case EMFILE:
    case ENFILE:
        return u"Zu viele geöffnete Dateien"_s;
    case EIO:
        return u"Ein- und Ausgabefehler des Datenträgers"_s;
    case ENAMETOOLONG:
        return u"Der Dateiname ist zu lang"_s;
    case EBUSY:
    case ETXTBSY:
        return u"Die Datei wird gerade verwendet"_s;
    // Other codes keep their number: 32 gives "Systemfehler 32".
    default:
        return u"Systemfehler %1"_s.arg(errnum);
    }
}

QString FileErrorText(const QFileDevice &file, int savedErrno)
{
    if (savedErrno != 0)
        return SystemErrorText(savedErrno);
    const QFileInfo info(file.fileName());
    // A folder exists and may be readable, so the later tests would miss it.
    if (info.isDir())
        return SystemErrorText(EISDIR);
    // Tested before readability, because a missing file is not readable either.
    if (!info.exists())
        return SystemErrorText(ENOENT);
    if (!info.isReadable())
        return SystemErrorText(EACCES);
    return u"Der Zugriff auf die Datei ist fehlgeschlagen"_s;
}
