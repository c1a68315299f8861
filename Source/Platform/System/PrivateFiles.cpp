/*
 * Makes folders and files private by handing the mode to the call that creates them, and tightens
 * existing ones with chmod. The functions share no state and report failure only through their
 * result. System calls take bytes, so paths go through QFile::encodeName.
 */
#include "Platform/System/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CreatePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the top down, so that every folder made here is made private at once.
    qsizetype at = 0;
    // For "/a/b" the first round makes "/a"; the second finds no further slash, makes "/a/b" and
    // ends the loop.
    while (at >= 0) {
        at = clean.indexOf(u'/', at + 1);
        const QString part = at < 0 ? clean : clean.left(at);
        // mkdir also fails for a folder that is already there, so only a part that is no folder
        // stops the walk.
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
    // lstat sees a link itself, which is refused here before chmod could follow it.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}

bool RestrictFile(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

bool CreatePrivateFile(const QString &path, bool forFolderGroup)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    struct stat folder
    {
    };
    struct stat file
    {
    };
    // The group is settled before the mode is widened, so no other group gains rights; the owner
    // -1 leaves the owner unchanged.
    if (forFolderGroup && ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0
        && (folder.st_mode & S_IWGRP) != 0 && ::fstat(fd, &file) == 0
        && (file.st_gid == folder.st_gid || ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) == 0)) {
        // the group only where it is the folder's; failing that the file stays 0600
        ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
    }
    ::close(fd);
    return true;
}
