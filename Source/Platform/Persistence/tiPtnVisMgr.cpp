#include "Platform/Persistence/tiPtnVisMgr.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/RowLockSet.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <optional>

namespace {
thread_local TVisitorBatch *currentBatch = nullptr;

void finishVisitors(const std::vector<std::unique_ptr<TVisitorAbs>> &visitors)
{
    for (const auto &visitor : visitors) {
        for (TPerObjAbs *obj : visitor->Accepted()) {
            visitor->SetVisited(obj);
            visitor->Final();
            visitor->SetVisited(nullptr);
        }
    }
}

// Calls phase of every writing visitor over visited.
void forWritingVisitors(const std::vector<std::unique_ptr<TVisitorAbs>> &visitors, TPerObjAbs &visited,
    TFbDatabase &connection, TFbTransaction &transaction, void (TtiPerObjVisitor::*phase)(TPerObjAbs *))
{
    for (const auto &visitor : visitors) {
        auto *sqlVisitor = dynamic_cast<TtiPerObjVisitor *>(visitor.get());
        if (!sqlVisitor || dynamic_cast<TVisOwnedQrySelect *>(sqlVisitor))
            continue;
        sqlVisitor->Attach(&connection, &transaction);
        const auto detach = qScopeGuard([&] { sqlVisitor->Detach(); });
        (sqlVisitor->*phase)(&visited);
    }
}

// Every row the run's writes lock, taken sorted before the first write: two runs that share
// rows then take them in one order, whatever the order of their objects and visitors. Then
// the checks that need those rows held, still before the first write.
void takeRowLocks(const std::vector<std::unique_ptr<TVisitorAbs>> &visitors, TPerObjAbs &visited,
    TFbDatabase &connection, TFbTransaction &transaction)
{
    try {
        forWritingVisitors(visitors, visited, connection, transaction, &TtiPerObjVisitor::RequestRowLocksOf);
        transaction.RowLocks().TakeRequested();
        forWritingVisitors(visitors, visited, connection, transaction, &TtiPerObjVisitor::CheckLockedRowsOf);
    } catch (...) {
        EVisitorError::Rethrow(QStringLiteral("TtiVisMgr._RequestRowLocks"),
            QStringLiteral("Visited: %1").arg(visited.ClassName()));
    }
}

// What a read adds to the objects it visits, to be taken back when the read breaks off: the
// number of items of every list and the state of every object of the visited tree. The run's
// mapping only appends items and fills fields, which a repeated read fills again.
class TReadMark : public TVisitorAbs
{
public:
    explicit TReadMark(TPerObjAbs &visited) { visited.Iterate(*this); }
    void Execute(TPerObjAbs *visited) override
    {
        FStates.insert(visited, visited->ObjectState());
        if (auto *list = qobject_cast<TPerObjList *>(visited))
            FCounts.insert(list, list->Count());
    }
    /// Takes the items back that a broken-off read appended, and the states it set.
    void Restore(TPerObjAbs &visited)
    {
        class TRestore : public TVisitorAbs
        {
        public:
            explicit TRestore(const TReadMark &mark)
                : FMark(mark)
            {
            }
            void Execute(TPerObjAbs *visited) override
            {
                const auto state = FMark.FStates.constFind(visited);
                if (state != FMark.FStates.cend())
                    visited->SetObjectState(*state);
                auto *list = qobject_cast<TPerObjList *>(visited);
                const auto count = list ? FMark.FCounts.constFind(list) : FMark.FCounts.cend();
                if (count != FMark.FCounts.cend() && list->Count() > *count)
                    list->Truncate(*count);
            }

        private:
            const TReadMark &FMark;
        } restore(*this);
        visited.Iterate(restore);
    }

private:
    QHash<const TPerObjAbs *, TPerObjectState> FStates;
    QHash<const TPerObjList *, int> FCounts;
};

bool onMainThread()
{
    return !QCoreApplication::instance()
        || QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

TtiVisMgr::TtiVisMgr() = default;
TtiVisMgr::~TtiVisMgr() = default;

void TtiVisMgr::RegisterVisitor(const QString &groupName, const TVisitorClass *visitorClass)
{
    QMutexLocker lock(&FMutex);
    FMappings.push_back({ groupName.toUpper(), visitorClass });
    FIndexDirty = true;
}

QList<const TVisitorClass *> TtiVisMgr::VisitorClasses(const QString &groupName)
{
    QMutexLocker lock(&FMutex);
    if (FIndexDirty) {
        FIndex.clear();
        FIndex.reserve(static_cast<qsizetype>(FMappings.size()));
        for (const TVisMapping &m : FMappings)
            FIndex[m.GroupName].append(m.VisitorClass);
        FIndexDirty = false;
    }
    return FIndex.value(groupName.toUpper());
}

QStringList TtiVisMgr::GroupNames()
{
    QMutexLocker lock(&FMutex);
    QStringList names;
    for (const TVisMapping &m : FMappings)
        names << m.GroupName;
    names.sort();
    names.removeDuplicates();
    return names;
}

std::vector<std::unique_ptr<TVisitorAbs>> TtiVisMgr::GetVisitors(const QString &groupName)
{
    std::vector<std::unique_ptr<TVisitorAbs>> visitors;
    try {
        for (const TVisitorClass *cls : VisitorClasses(groupName))
            visitors.push_back(cls->Create());
    } catch (...) {
        EVisitorError::Rethrow(QStringLiteral("TtiVisMgr.GetVisitors"));
    }
    return visitors;
}

void TtiVisMgr::RegisterThread()
{
    if (onMainThread())
        return;
    if (!FThreadListMutex.tryLock(60000)) {
        LogError(QStringLiteral("Timed out waiting for a PooledItem."));
        throw EDatabaseError(QStringLiteral("Timed out waiting for a PooledItem."));
    }
    FThreadList.insert(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    FThreadListMutex.unlock();
}

void TtiVisMgr::UnregisterThread()
{
    if (onMainThread() || gTIPerMgr().Terminated())
        return;
    if (!FThreadListMutex.tryLock(60000)) {
        LogError(QStringLiteral("Timed out waiting for a PooledItem."));
        return;
    }
    FThreadList.remove(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    FThreadListMutex.unlock();
}

void TtiVisMgr::RequestRowLocks(const QString &groupName, TPerObjAbs *visited)
{
    TVisitorBatch *batch = currentBatch;
    if (!batch || !visited)
        return;
    try {
        forWritingVisitors(GetVisitors(groupName), *visited, *batch->FConnection, *batch->FTransaction,
            &TtiPerObjVisitor::RequestRowLocksOf);
    } catch (...) {
        EVisitorError::Rethrow(QStringLiteral("TtiVisMgr.RequestRowLocks"));
    }
}

void TtiVisMgr::ExecuteOrRaise(const QString &groupName, TPerObjAbs *visited, const QString &dbConnectionName,
    const QString &perLayerName)
{
    TtiPerMgr &mgr = gTIPerMgr();
    if (mgr.Terminated())
        return;
    RegisterThread();
    const auto unregister = qScopeGuard([this] { UnregisterThread(); });

    Log(QStringLiteral("About to process visitors for <%1>").arg(groupName), TLogSeverity::Visitor);
    const QString layer = perLayerName.isEmpty() ? mgr.DefaultPerLayerName() : perLayerName;
    const QString db = dbConnectionName.isEmpty() ? mgr.DefaultDBConnectionName() : dbConnectionName;

    const bool busy = onMainThread();
    if (busy)
        mgr.BeginBusy();
    const auto endBusy = qScopeGuard([&] {
        if (busy)
            mgr.EndBusy();
    });
    try {
        ProcessVisitors(groupName, visited, layer, db);
    } catch (const EVisitorError &e) {
        LogError(e.FormattedText());
        Log(QStringLiteral("Finished process visitors for <%1>").arg(groupName), TLogSeverity::Visitor);
        throw;
    }
    Log(QStringLiteral("Finished process visitors for <%1>").arg(groupName), TLogSeverity::Visitor);
}

QString TtiVisMgr::Execute(const QString &groupName, TPerObjAbs *visited, const QString &dbConnectionName,
    const QString &perLayerName)
{
    try {
        ExecuteOrRaise(groupName, visited, dbConnectionName, perLayerName);
    } catch (const EVisitorError &e) {
        return e.FormattedText();
    }
    return {};
}

void TtiVisMgr::ProcessVisitors(const QString &groupName, TPerObjAbs *visited, const QString &perLayerName,
    const QString &dbConnectionName)
{
    TtiPerMgr &mgr = gTIPerMgr();
    std::vector<std::unique_ptr<TVisitorAbs>> visitors = GetVisitors(groupName);
    Log(QStringLiteral("Visitor count: %1 VisitorMgr count: %2")
            .arg(visitors.size())
            .arg(visitors.empty() ? 0 : 1),
        TLogSeverity::Visitor);
    if (visitors.empty())
        return; // an unregistered group reads and writes nothing
    if (perLayerName.isEmpty())
        throw EVisitorError(QStringLiteral("tiOPF Internal Error: Object.TestValid failed"),
            { QStringLiteral("TtiVisMgr.Execute") });
    if (dbConnectionName.isEmpty())
        throw EVisitorError(
            QStringLiteral("Either the gTIPerMgr.DefaultDBConnectionName must be set, or the "
                           "DBConnectionName must be passed as a parameter to gVisMgr.Execute( )"),
            { QStringLiteral("TtiVisMgr.Execute") });

    if (TVisitorBatch *batch = currentBatch) {
        try {
            RunVisitors(visitors, visited, *batch->FConnection, *batch->FTransaction);
        } catch (...) {
            EVisitorError::Rethrow(QStringLiteral("TtiVisMgr.ProcessVisitors"));
        }
        for (auto &v : visitors)
            batch->FPending.push_back(std::move(v));
        return;
    }

    // A connection found lost at the first try is made again and the run repeated once: a run
    // that writes changes its objects only after the commit (Final), so nothing of the first
    // try remains; a read that broke off gives back what it had added to its objects first. A
    // commit of writes whose answer was lost is not repeated (it may have been stored), nor a
    // run whose server did not answer at all (the repeat would wait as long again).
    // A run that only reads sees one snapshot: rows, their versions and their text fields as
    // they stood together. A run that writes commits what it read last; its updates and
    // deletes check the versions read before.
    const bool readOnly = std::all_of(visitors.begin(), visitors.end(),
        [](const auto &v) { return dynamic_cast<const TVisOwnedQrySelect *>(v.get()) != nullptr; });
    for (int attempt = 1;; ++attempt) {
        TFbDatabase *connection = nullptr;
        bool committing = false;
        std::optional<TReadMark> readMark;
        if (readOnly && visited)
            readMark.emplace(*visited);
        try {
            connection = mgr.LockConnection(dbConnectionName);
            // A run that writes begins in the engine with its first statement, after its
            // visitors have set up what they send.
            TFbTransaction transaction(*connection,
                readOnly && mgr.ConcurrencyCheck() ? TFbIsolation::Snapshot : TFbIsolation::ReadCommitted,
                TFbLockWaitMode::Poll,
                readOnly ? TFbTransactionStart::Now : TFbTransactionStart::AtFirstStatement);
            RunVisitors(visitors, visited, *connection, transaction);
            if (readOnly) {
                try {
                    transaction.Commit();
                } catch (const EDatabaseConnectionLost &) {
                    // every row was read before: a transaction that only read stores nothing
                    Log(QStringLiteral("The read of <%1> is complete; its commit met a lost connection")
                            .arg(groupName),
                        TLogSeverity::Visitor);
                }
            } else {
                committing = true;
                transaction.Commit();
            }
            finishVisitors(visitors);
        } catch (...) {
            const bool lost = connection && connection->Lost();
            const bool silent = connection && connection->NoAnswer();
            if (connection)
                mgr.UnlockConnection(connection);
            if (lost && !silent && attempt == 1 && !committing) {
                if (readMark)
                    readMark->Restore(*visited);
                Log(QStringLiteral("The run of <%1> is repeated on a new connection").arg(groupName),
                    TLogSeverity::Visitor);
                visitors = GetVisitors(groupName);
                continue;
            }
            EVisitorError::Rethrow(QStringLiteral("TtiVisMgr.ProcessVisitors"));
        }
        mgr.UnlockConnection(connection);
        return;
    }
}

void TtiVisMgr::RunVisitors(const std::vector<std::unique_ptr<TVisitorAbs>> &visitors, TPerObjAbs *visited,
    TFbDatabase &connection, TFbTransaction &transaction)
{
    TtiPerMgr &mgr = gTIPerMgr();
    if (visited && transaction.Isolation() == TFbIsolation::ReadCommitted)
        takeRowLocks(visitors, *visited, connection, transaction);
    for (const auto &visitor : visitors) {
        if (mgr.Terminated())
            break;
        auto *sqlVisitor = dynamic_cast<TtiPerObjVisitor *>(visitor.get());
        if (sqlVisitor)
            sqlVisitor->Attach(&connection, &transaction);
        try {
            if (visited)
                visited->Iterate(*visitor);
            else
                visitor->Execute(nullptr);
        } catch (...) {
            if (sqlVisitor)
                sqlVisitor->Detach();
            EVisitorError::Rethrow(
                visited ? QStringLiteral("TtiVisMgr._RunIterate") : QStringLiteral("TtiVisMgr._RunExecute"),
                visited ? QStringLiteral("Visited: %1\nVisitor: %2")
                              .arg(visited->ClassName(), visitor->ClassName())
                        : QString());
        }
        if (sqlVisitor)
            sqlVisitor->Detach();
        if (!visitor->ContinueVisiting())
            break;
    }
}

// --- batch ---------------------------------------------------------------------------

TVisitorBatch::TVisitorBatch(const QString &dbConnectionName)
{
    if (currentBatch)
        throw EDatabaseError(QStringLiteral("Ein gemeinsamer Speichervorgang läuft bereits."),
            QStringLiteral("TVisitorBatch"));
    TtiPerMgr &mgr = gTIPerMgr();
    const QString name = dbConnectionName.isEmpty() ? mgr.DefaultDBConnectionName() : dbConnectionName;
    // a connection found lost when the transaction starts is made again once
    for (int attempt = 1;; ++attempt) {
        FConnection = mgr.LockConnection(name);
        try {
            FTransaction = std::make_unique<TFbTransaction>(
                *FConnection, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll);
            break;
        } catch (...) {
            mgr.UnlockConnection(FConnection);
            if (!FConnection->Lost() || attempt > 1)
                throw;
        }
    }
    currentBatch = this;
}

TVisitorBatch::~TVisitorBatch()
{
    currentBatch = nullptr;
    FPending.clear();
    FTransaction.reset(); // rolls back unless committed
    gTIPerMgr().UnlockConnection(FConnection);
}

void TVisitorBatch::Commit()
{
    FTransaction->Commit();
    currentBatch = nullptr;
    finishVisitors(FPending);
    FPending.clear();
}

void TVisitorBatch::TakeRequestedRowLocks()
{
    try {
        FTransaction->RowLocks().TakeRequested();
    } catch (...) {
        EVisitorError::Rethrow(QStringLiteral("TVisitorBatch.TakeRequestedRowLocks"));
    }
}

TVisitorBatch *TVisitorBatch::Current()
{
    return currentBatch;
}
