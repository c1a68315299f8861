#include "Platform/Persistence/PerMgr.h"

#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/tiPtnVisMgr.h"
#include "Platform/Rtl/Exception.h"

TtiPerMgr &TtiPerMgr::Instance()
{
    static TtiPerMgr mgr;
    return mgr;
}

TtiPerMgr::TtiPerMgr()
    : FVisMgr(std::make_unique<TtiVisMgr>())
{
}

TtiPerMgr::~TtiPerMgr()
{
    FTerminated = true;
    FPool.clear();
}

void TtiPerMgr::ConnectDatabase(const QString &perLayerName, const TFbConnectParams &params)
{
    auto db = std::make_unique<TFbDatabase>();
    db->Connect(params);
    QMutexLocker lock(&FMutex);
    FPool.clear();
    FParams = params;
    FDefaultPerLayerName = perLayerName;
    FPool.push_back({ std::move(db), false });
    FTerminated = false;
}

void TtiPerMgr::DisconnectDatabase(const QString &databaseName)
{
    QMutexLocker lock(&FMutex);
    if (!databaseName.isEmpty() && databaseName != FParams.DatabaseName)
        return;
    FPool.clear();
    FParams = {};
}

bool TtiPerMgr::Connected() const
{
    return !FParams.DatabaseName.isEmpty();
}

void TtiPerMgr::FreePreparedStatements()
{
    QMutexLocker lock(&FMutex);
    for (Pooled &p : FPool)
        p.Database->FreePreparedStatements();
}

TFbDatabase *TtiPerMgr::LockConnection(const QString &databaseName)
{
    TFbDatabase *db = nullptr;
    TFbConnectParams params;
    {
        QMutexLocker lock(&FMutex);
        if (databaseName != FParams.DatabaseName || FParams.DatabaseName.isEmpty())
            throw EDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank \"%1\".").arg(databaseName),
                QStringLiteral("TtiPerMgr.LockConnection"));
        params = FParams;
        for (Pooled &p : FPool)
            if (!p.Locked) {
                p.Locked = true;
                db = p.Database.get();
                break;
            }
        if (!db) {
            FPool.push_back({ std::make_unique<TFbDatabase>(), true });
            db = FPool.back().Database.get();
        }
    }
    // Connecting waits for the server, up to its bound of silence: the connection is the
    // caller's alone by now, and the pool stays free for the other threads meanwhile.
    try {
        // A server just found silent is not asked again before its bound has passed: the further
        // calls of the action that met it (a read after a swallowed look at the change counters,
        // a read whose commit met the cut) are told the same at once, not after a connect's wait.
        if (db->Lost() || !db->Connected())
            if (const int silent = TFbSilenceWatch::Instance().FoundSilent(params.DatabaseName)) {
                Log(QStringLiteral(
                    "LockConnection: %1 was found silent less than %2 s ago; not connected again "
                    "before that")
                        .arg(params.DatabaseName)
                        .arg(silent));
                throw EDatabaseConnectionLost::NoAnswer(silent, QStringLiteral("TtiPerMgr.LockConnection"));
            }
        if (db->Lost()) {
            try {
                db->Disconnect();
            } catch (const Exception &) {
                // the handles are let go all the same
            }
            Log(QStringLiteral("LockConnection: the lost connection to %1 is made again")
                    .arg(params.DatabaseName));
            FReconnects.fetch_add(1, std::memory_order_relaxed);
        }
        if (!db->Connected())
            db->Connect(params);
    } catch (...) {
        UnlockConnection(db);
        throw;
    }
    return db;
}

void TtiPerMgr::UnlockConnection(TFbDatabase *connection)
{
    QMutexLocker lock(&FMutex);
    for (Pooled &p : FPool)
        if (p.Database.get() == connection)
            p.Locked = false;
}

TtiVisMgr &TtiPerMgr::VisMgr()
{
    return *FVisMgr;
}

void TtiPerMgr::SetBusyHooks(std::function<void()> begin, std::function<void()> end)
{
    FBusyBegin = std::move(begin);
    FBusyEnd = std::move(end);
}

void TtiPerMgr::BeginBusy()
{
    if (FBusyCount++ == 0 && FBusyBegin)
        FBusyBegin();
}

void TtiPerMgr::EndBusy()
{
    if (--FBusyCount == 0 && FBusyEnd)
        FBusyEnd();
}
