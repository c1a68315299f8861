#pragma once
// The persistence manager: the database connection of the persistence layer, its pool
// of connections, and the visitor manager.
#include "Platform/Persistence/FbDatabase.h"

#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TtiVisMgr;

class TtiPerMgr
{
public:
    static TtiPerMgr &Instance();
    ~TtiPerMgr();

    /// Connects the persistence layer to a database: checks the connection at once
    /// (raising on failure) and makes it the default connection.
    void ConnectDatabase(const QString &perLayerName, const TFbConnectParams &params);
    void DisconnectDatabase(const QString &databaseName = {});
    bool Connected() const;

    QString DefaultPerLayerName() const { return FDefaultPerLayerName; }
    QString DefaultDBConnectionName() const { return FParams.DatabaseName; }

    /// A connection of the pool for the run of one visitor group; nested runs get their own. A
    /// connection found lost (TFbDatabase::Lost) is connected again first, outside the pool's lock,
    /// unless its server was found silent less than its bound of silence ago
    /// (TFbSilenceWatch::FoundSilent): then EDatabaseConnectionLost::NoAnswer at once, so that an
    /// action that met a silent server is told so once, within about the bound.
    TFbDatabase *LockConnection(const QString &databaseName);
    void UnlockConnection(TFbDatabase *connection);
    /// Frees the prepared statements the pool keeps for reuse, before a change of the schema
    /// from another attachment (TFbDatabase::FreePreparedStatements).
    void FreePreparedStatements();

    /// How often a lost connection was made again: what was cached from the database before
    /// may have missed changes of the time between.
    quint64 Reconnects() const { return FReconnects.load(std::memory_order_relaxed); }

    /// While shutting down the visitor manager does nothing.
    bool Terminated() const { return FTerminated; }
    void Terminate() { FTerminated = true; }

    TtiVisMgr &VisMgr();

    /// Whether visitor runs read and write in one snapshot and updates and deletes check that
    /// the row is still the one read (TVisOwnedQryUpdate). On unless a measurement of what the
    /// check costs turns it off.
    bool ConcurrencyCheck() const { return FConcurrencyCheck; }
    void SetConcurrencyCheck(bool value) { FConcurrencyCheck = value; }

    /// Called around the outermost visitor run on the main thread (busy cursor).
    void SetBusyHooks(std::function<void()> begin, std::function<void()> end);
    void BeginBusy();
    void EndBusy();

private:
    TtiPerMgr();
    struct Pooled
    {
        std::unique_ptr<TFbDatabase> Database;
        bool Locked = false;
    };
    QMutex FMutex;
    TFbConnectParams FParams;
    QString FDefaultPerLayerName;
    std::vector<Pooled> FPool;
    bool FTerminated = false;
    bool FConcurrencyCheck = true;
    std::unique_ptr<TtiVisMgr> FVisMgr;
    std::function<void()> FBusyBegin, FBusyEnd;
    int FBusyCount = 0;
    std::atomic<quint64> FReconnects { 0 };
};

inline TtiPerMgr &gTIPerMgr()
{
    return TtiPerMgr::Instance();
}
