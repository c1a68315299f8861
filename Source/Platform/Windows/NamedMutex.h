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
    void Release();

    /// True when some process holds the mutex of that name.
    static bool Exists(const QString &name);
    /// The lock file that stands for the mutex.
    static QString LockFileName(const QString &name);

private:
    std::unique_ptr<QLockFile> FLock;
    bool FHeld = false;
};
