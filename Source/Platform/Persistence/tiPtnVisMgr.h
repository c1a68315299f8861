#pragma once
// The visitor manager: named groups of visitors, run over an object on one pooled
// connection in one transaction.
#include "Platform/Persistence/Visitor.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TFbDatabase;
class TFbTransaction;

class TtiVisMgr
{
public:
    TtiVisMgr();
    ~TtiVisMgr();

    /// Appends a registration; names are compared upper-cased.
    void RegisterVisitor(const QString &groupName, const TVisitorClass *visitorClass);

    /// Runs the group over visited (which may be nil). Returns empty after success, else
    /// the formatted error text; the run was rolled back and the objects keep their states.
    [[nodiscard]] QString Execute(const QString &groupName, TPerObjAbs *visited,
        const QString &dbConnectionName = {}, const QString &perLayerName = {});
    /// As Execute, but a failed run raises EVisitorError (message for the user, call stack for the log).
    void ExecuteOrRaise(const QString &groupName, TPerObjAbs *visited, const QString &dbConnectionName = {},
        const QString &perLayerName = {});

    /// In the open batch of the calling thread, asks for the rows that a run of the group over
    /// visited will lock (TtiPerObjVisitor::RequestRowLocks), without running it: a batch of
    /// several runs asks for all of them first and takes them together
    /// (TVisitorBatch::TakeRequestedRowLocks). Without a batch it does nothing.
    void RequestRowLocks(const QString &groupName, TPerObjAbs *visited);
    /// The visitor classes registered under a name, in registration order.
    QList<const TVisitorClass *> VisitorClasses(const QString &groupName);
    /// Every registered group name (upper-cased), sorted.
    QStringList GroupNames();

private:
    struct TVisMapping
    {
        QString GroupName;
        const TVisitorClass *VisitorClass;
    };
    std::vector<std::unique_ptr<TVisitorAbs>> GetVisitors(const QString &groupName);
    void ProcessVisitors(const QString &groupName, TPerObjAbs *visited, const QString &perLayerName,
        const QString &dbConnectionName);
    static void RunVisitors(const std::vector<std::unique_ptr<TVisitorAbs>> &visitors, TPerObjAbs *visited,
        TFbDatabase &connection, TFbTransaction &transaction);
    void RegisterThread();
    void UnregisterThread();

    QMutex FMutex; // guards the mapping list and index
    std::vector<TVisMapping> FMappings;
    QHash<QString, QList<const TVisitorClass *>> FIndex;
    bool FIndexDirty = true;
    QMutex FThreadListMutex; // guards the calling non-main threads
    QSet<quintptr> FThreadList;
};

/// Joins every visitor group that this thread runs while the batch lives into one
/// transaction on one connection: Commit() stores them together and then lets each
/// visitor finish its objects; a batch left without Commit rolls everything back and the
/// objects keep their states. Batches do not nest.
class TVisitorBatch
{
public:
    explicit TVisitorBatch(const QString &dbConnectionName = {});
    ~TVisitorBatch();
    TVisitorBatch(const TVisitorBatch &) = delete;
    TVisitorBatch &operator=(const TVisitorBatch &) = delete;

    void Commit();
    /// Takes the rows that TtiVisMgr::RequestRowLocks asked for, sorted with one another.
    void TakeRequestedRowLocks();

    /// The batch of the calling thread, nil when none is open.
    static TVisitorBatch *Current();

private:
    friend class TtiVisMgr;
    TFbDatabase *FConnection = nullptr;
    std::unique_ptr<TFbTransaction> FTransaction;
    std::vector<std::unique_ptr<TVisitorAbs>> FPending; // their Final runs after the commit
};
