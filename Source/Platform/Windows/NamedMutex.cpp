/*
 * Stands for a named mutex by a lock file whose path follows from the name, so processes that see
 * the same environment meet at the same file; the lock is held until Release or destruction.
 */
#include "Platform/Windows/NamedMutex.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

QString TNamedMutex::LockFileName(const QString &name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath() + QStringLiteral("/lenzora-")
            + qEnvironmentVariable("USER", QStringLiteral("user"));
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".lock");
}

TNamedMutex::TNamedMutex(const QString &name)
    : FLock(std::make_unique<QLockFile>(LockFileName(name)))
{
    FLock->setStaleLockTime(0); // only a dead owner makes a lock stale
    // Tries once without waiting; a failure leaves FHeld false, and Release then does nothing.
    FHeld = FLock->tryLock(0);
}

TNamedMutex::~TNamedMutex()
{
    Release();
}

bool TNamedMutex::Held() const
{
    return FHeld;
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
    QLockFile probe(LockFileName(name));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    // Failing for another reason, such as a missing write permission, does not count as held.
    return probe.error() == QLockFile::LockFailedError;
}
