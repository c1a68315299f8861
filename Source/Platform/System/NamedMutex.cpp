#include "Platform/System/NamedMutex.h"

#include "Platform/System/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (no link) of this user that nobody else may write into.
bool privateFolder(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QString TNamedMutex::RuntimeFolder(QString *error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateFolder(runtime))
        return QDir::cleanPath(runtime);
    // keyed by the user id: USER may be unset or shared
    const QString folder = QDir::tempPath() + QStringLiteral("/lenzora-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden: %2")
                         .arg(folder, SystemErrorText(errno));
        return {};
    }
    if (!privateFolder(folder)) {
        if (error)
            *error = QStringLiteral("Der Ordner \"%1\" gehört nicht Ihnen allein oder ist kein Ordner.")
                         .arg(folder);
        return {};
    }
    return folder;
}

QString TNamedMutex::LockFileName(const QString &name)
{
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name + QStringLiteral(".lock");
}

TNamedMutex::TNamedMutex(const QString &name)
{
    const QString folder = RuntimeFolder(&FError);
    if (folder.isEmpty())
        return;
    FLock = std::make_unique<QLockFile>(folder + u'/' + name + QStringLiteral(".lock"));
    FLock->setStaleLockTime(0); // only a dead owner makes a lock stale
    FHeld = FLock->tryLock(0);
    if (FHeld || FLock->error() == QLockFile::LockFailedError)
        return;
    FError = FLock->error() == QLockFile::PermissionError
        ? QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden: keine Berechtigung.")
              .arg(FLock->fileName())
        : QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden.").arg(FLock->fileName());
}

TNamedMutex::~TNamedMutex()
{
    Release();
}

bool TNamedMutex::Held() const
{
    return FHeld;
}

bool TNamedMutex::HeldElsewhere() const
{
    return !FHeld && FError.isEmpty();
}

QString TNamedMutex::ErrorText() const
{
    return FError;
}

void TNamedMutex::Release()
{
    if (FHeld) {
        FLock->unlock();
        FHeld = false;
    }
}

bool TNamedMutex::Exists(const QString &name)
{
    const QString file = LockFileName(name);
    // Without its file nobody holds the mutex. Probing would create the file, write it to
    // disk and delete it again, which the start pays for each companion program.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    QLockFile probe(file);
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}
