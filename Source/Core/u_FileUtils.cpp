/*
 * Derives the program's file paths from two roots, the data folder and the running program file.
 * GetAppDataFolder chooses its folder on the first call and keeps it for the life of the process.
 * The settings, menu, bug-report and window-state files take the program's name with another
 * extension inside that folder, while the help and report files lie beside the program.
 */
#include "Core/u_FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {
const QString RelativeDataPath = QStringLiteral("Brevanto/Lenzora/1.0");

// Empty means not chosen yet. A chosen folder ends with a separator and so cannot be empty.
QString &cachedDataFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString JoinPath(const QString &folder, const QString &part)
{
    // An empty side adds no separator, so a relative part stays relative instead of turning into a
    // path from the root.
    if (folder.isEmpty())
        return part;
    if (part.isEmpty())
        return folder;
    const bool a = folder.endsWith(u'/');
    const bool b = part.startsWith(u'/');
    // "a/" and "/b" give "a/b": one of the two separators has to go.
    if (a && b)
        return folder.chopped(1) + part;
    if (a || b)
        return folder + part;
    return folder + u'/' + part;
}

QString IncludeTrailingSeparator(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString UserAppDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = JoinPath(QDir::homePath(), QStringLiteral(".local/share"));
    return JoinPath(base, RelativeDataPath);
}

QString ChooseAppDataFolder(
    const QString &userDataDir, const QString &commonDataDir, const QString &programDir)
{
    for (const QString &base : { userDataDir, commonDataDir }) {
        const QString candidate = JoinPath(base, RelativeDataPath);
        // With an empty base the candidate would be a relative path and could match a folder below
        // the current directory.
        if (!base.isEmpty() && QFileInfo(candidate).isDir())
            return IncludeTrailingSeparator(candidate);
    }
    return IncludeTrailingSeparator(programDir);
}

QString GetAppDataFolder()
{
    QString &folder = cachedDataFolder();
    if (folder.isEmpty()) {
        QString user = qEnvironmentVariable("XDG_DATA_HOME");
        if (user.isEmpty())
            user = JoinPath(QDir::homePath(), QStringLiteral(".local/share"));
        folder = ChooseAppDataFolder(
            user, QStringLiteral("/var/lib"), QFileInfo(ProgramFileName()).absolutePath());
    }
    return folder;
}

QString ProgramFileName()
{
    // The application path is available only once the application object exists. If
    // GetAppDataFolder first runs before that and falls back to the program's folder, it caches
    // the current directory instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                        : QDir::current().absoluteFilePath(QStringLiteral("lenzora"));
}

QString ChangeFileExt(const QString &path, const QString &extension)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot counts only after the last slash: "/opt/v1.2/tool" keeps its folder and becomes
    // "/opt/v1.2/tool.ini". A name without a dot just gains the extension.
    const QString stem = dot > slash ? path.left(dot) : path;
    return stem + extension;
}

namespace {
QString programName()
{
    return QFileInfo(ProgramFileName()).fileName();
}
} // namespace

QString GetIniFileName()
{
    // Plain concatenation works because the data folder ends with a separator; the getters below
    // rely on this too.
    return GetAppDataFolder() + ChangeFileExt(programName(), QStringLiteral(".ini"));
}

QString GetMenuFileName()
{
    return GetAppDataFolder() + ChangeFileExt(programName(), QStringLiteral(".mnu"));
}

QString GetBugReportFileName()
{
    return GetAppDataFolder() + ChangeFileExt(programName(), QStringLiteral(".bug"));
}

QString GetWindowStateFileName()
{
    return GetAppDataFolder() + ChangeFileExt(programName(), QStringLiteral(".wnd"));
}

QString GetHelpFileName()
{
    return ChangeFileExt(ProgramFileName(), QStringLiteral(".chm"));
}

QString GetStandardReportsFileName()
{
    return ChangeFileExt(ProgramFileName(), QStringLiteral(".rep"));
}

QString FormIdentOfClassName(const QString &className)
{
    // "TfrmMain" gives "Main"; the comparison is case-sensitive, so "TFrmMain" stays whole.
    return className.startsWith(QStringLiteral("Tfrm"), Qt::CaseSensitive) ? className.mid(4) : className;
}

QString GetFormIdent(const QObject *form)
{
    return form ? FormIdentOfClassName(QString::fromLatin1(form->metaObject()->className())) : QString();
}
