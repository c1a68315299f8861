#pragma once
// Where the program's files are: the data folder and the files in it, and the files
// beside the program.
#include <QString>

class QObject;

/// Joins folder and part with exactly one separator at the seam.
QString JoinPath(const QString &folder, const QString &part);
QString IncludeTrailingSeparator(const QString &path);

/// The data folder, with its trailing separator: the user's application-data folder
/// ($XDG_DATA_HOME, default ~/.local/share) joined with "Brevanto/Lenzora/1.0" when it
/// exists, else the common one (/var/lib/...), else the program's folder. Computed once.
QString GetAppDataFolder();
/// The rule of GetAppDataFolder over given folders (no caching).
QString ChooseAppDataFolder(
    const QString &userDataDir, const QString &commonDataDir, const QString &programDir);
/// The user's candidate, which the set-up companion creates.
QString UserAppDataFolder();

QString GetIniFileName();
QString GetMenuFileName();
QString GetBugReportFileName();
QString GetWindowStateFileName();
QString GetHelpFileName();
QString GetStandardReportsFileName();
/// The class name of a form without a leading "Tfrm"; other class names whole; empty for none.
QString GetFormIdent(const QObject *form);
/// As GetFormIdent, for a class name.
QString FormIdentOfClassName(const QString &className);

/// The full path of the running program file.
QString ProgramFileName();
/// Path with its extension replaced (never appended to).
QString ChangeFileExt(const QString &path, const QString &extension);
