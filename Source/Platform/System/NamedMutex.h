#pragma once
// Named mutexes between processes of one user, as lock files in the user's runtime
// folder. A lock left by a process that died counts as free.
#include <QString>
#include <memory>

class QLockFile;

class TNamedMutex
{
public:
    /// Takes the mutex when no other live process holds it; Held() tells whether it did.
    explicit TNamedMutex(const QString &name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex &) = delete;
    TNamedMutex &operator=(const TNamedMutex &) = delete;

    bool Held() const;
    /// True when another live process holds the mutex (and not some other failure).
    bool HeldElsewhere() const;
    /// Why the mutex could not be taken, in German; empty when it is held or held elsewhere.
    QString ErrorText() const;
    void Release();

    /// True when some process holds the mutex of that name.
    static bool Exists(const QString &name);
    /// The lock file that stands for the mutex.
    static QString LockFileName(const QString &name);
    /// The user's private folder of locks and sockets: $XDG_RUNTIME_DIR when it is a folder
    /// of this user, otherwise "<temp>/lenzora-<uid>" (made with mode 0700). Empty, with
    /// the reason in error, when neither can be used safely.
    static QString RuntimeFolder(QString *error = nullptr);

private:
    std::unique_ptr<QLockFile> FLock;
    bool FHeld = false;
    QString FError;
};
