#pragma once
// The part of the program's start between the guards and the main window: the modes of the
// data folders, the database connection, the refusals of a database this program cannot work
// with, the installation identity, and the settings that editors and lists take from the
// settings object.
#include "Models/u_InstallationBOM.h"

#include <QString>
#include <functional>
#include <future>
#include <optional>
#include <thread>

class TdmDataBase;

/// Loads the embedded database engine (its library, configuration and trace plugin) on a
/// thread of its own from the program's first moment, while Qt starts and the start guards
/// run: an attach to the engine's service manager that touches no database. The database
/// start waits for it before it connects, which then finds the engine ready. A failure is
/// left to the connect, which reports it.
class TEngineLoad
{
public:
    TEngineLoad();
    /// Waits for the thread.
    ~TEngineLoad();
    TEngineLoad(const TEngineLoad &) = delete;
    TEngineLoad &operator=(const TEngineLoad &) = delete;

    void Wait();

private:
    std::thread FThread;
};

/// What the start needs of the database alone: the connection, the database's version and
/// the installation identity. It runs on a worker thread while Qt starts and the splash shows.
/// Until Finish has waited for it nothing else uses the database, and after it only the main
/// thread does (the client's attachment moves over with the join, never used by two threads
/// at once).
class TDatabaseStart
{
public:
    /// Starts the worker on dm, which the caller leaves alone until Finish; the worker
    /// connects after engine (when given) has loaded the engine.
    explicit TDatabaseStart(TdmDataBase &dm, TEngineLoad *engine = nullptr);
    /// Waits for the worker when Finish did not.
    ~TDatabaseStart();
    TDatabaseStart(const TDatabaseStart &) = delete;
    TDatabaseStart &operator=(const TDatabaseStart &) = delete;

    /// Waits for the worker and completes the start on the calling thread: the refusals, the
    /// identity in the settings, the settings of editors and lists. A failure is shown as the
    /// German error message; then false, and the program ends.
    /// The wait ends soon after stop (when given) says so, with false and nothing shown; the
    /// worker may then still be Busy: the connect to a server that does not answer cannot be
    /// interrupted.
    bool Finish(const std::function<bool()> &stop = {});
    /// The worker still connects or reads. It uses the data module and the connection: the
    /// program then ends without unwinding (nothing may wait for it or take them away).
    bool Busy() const;

private:
    void run();

    TdmDataBase &FDm;
    TEngineLoad *FEngine;
    QString FConnectError;
    int FVersion = 0;
    std::optional<TInstallationIdentity> FIdentity;
    QString FIdentityError;
    std::future<void> FWorker;
};

/// Connects dm and loads what the main window needs before it is first shown, all on the
/// calling thread's behalf, with the engine loaded first as the program does. A failure is
/// shown as the German error message; then false, and the program ends.
bool PrepareProgram(TdmDataBase &dm);

/// Writes the settings at the program's end when they exist (they were read at the start;
/// before that there is nothing to write). A file that cannot be written is entered in the
/// bug report and, when the user is there to read it (tellUser), shown as an error.
void SaveSettingsAtEnd(bool tellUser);
