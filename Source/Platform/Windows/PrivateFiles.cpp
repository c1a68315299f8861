/*
 * Creates folders for their owner alone and narrows the modes of existing ones and of files,
 * through POSIX calls on names encoded by QFile.
 */
#include "Platform/Windows/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

bool CreatePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the top down, so that every folder made here is made private at once.
    qsizetype at = 0;
    while (at >= 0) {
        // The search from 1 skips the root slash: "/a/b" gives "/a", then -1 selects "/a/b" and
        // ends the loop.
        at = clean.indexOf(u'/', at + 1);
        const QString part = at < 0 ? clean : clean.left(at);
        if (::mkdir(QFile::encodeName(part).constData(), 0700) != 0 && !QFileInfo(part).isDir())
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool RestrictFolder(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path);
    // lstat does not follow a link, so a link fails the S_ISDIR test.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}

bool RestrictFile(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}
