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
    QMutexLocker lock(&FMutex);
    if (databaseName != FParams.DatabaseName || FParams.DatabaseName.isEmpty())
        throw EDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank \"%1\".").arg(databaseName),
            QStringLiteral("TtiPerMgr.LockConnection"));
    for (Pooled &p : FPool)
        if (!p.Locked) {
            if (p.Database->Lost()) {
                try {
                    p.Database->Disconnect();
                } catch (const Exception &) {
                    // the handles are let go all the same
                }
                Log(QStringLiteral("LockConnection: the lost connection to %1 is made again")
                        .arg(FParams.DatabaseName));
                FReconnects.fetch_add(1, std::memory_order_relaxed);
            }
            if (!p.Database->Connected())
                p.Database->Connect(FParams);
            p.Locked = true;
            return p.Database.get();
        }
    auto db = std::make_unique<TFbDatabase>();
    db->Connect(FParams);
    FPool.push_back({ std::move(db), true });
    return FPool.back().Database.get();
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
