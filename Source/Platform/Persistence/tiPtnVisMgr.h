#pragma once
// The visitor manager: named groups of visitors, run over an object on one pooled
// connection in one transaction.
#include "Platform/Persistence/Visitor.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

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
    void RegisterThread();
    void UnregisterThread();

    QMutex FMutex; // guards the mapping list and index
    std::vector<TVisMapping> FMappings;
    QHash<QString, QList<const TVisitorClass *>> FIndex;
    bool FIndexDirty = true;
    QMutex FThreadListMutex; // guards the calling non-main threads
    QSet<quintptr> FThreadList;
};
