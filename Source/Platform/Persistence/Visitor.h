#pragma once
// Visitors of persistent objects and the SQL visitor bases. A visitor executes once
// per visited object; SQL visitors accept an object by class and state, set their
// SQL text and parameters, and map rows back.
#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Persistence/RowLockSet.h"
#include "Platform/Rtl/Exception.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TVisitorAbs;

/// A visitor class: its name and how to make one (the virtual constructor).
struct TVisitorClass
{
    QString Name;
    std::function<std::unique_ptr<TVisitorAbs>()> Create;
};

QString DemangledTypeName(const char *mangled);

template <class V> const TVisitorClass *VisitorClassOf()
{
    static const TVisitorClass cls { DemangledTypeName(typeid(V).name()),
        [] { return std::unique_ptr<TVisitorAbs>(std::make_unique<V>()); } };
    return &cls;
}

class TVisitorAbs
{
public:
    virtual ~TVisitorAbs();

    QString ClassName() const { return DemangledTypeName(typeid(*this).name()); }

    /// Called once per visited object by the iteration.
    virtual void Execute(TPerObjAbs *visited);
    /// Asked twice per object: must have no side effects.
    virtual bool AcceptVisitor() { return true; }
    /// After the commit, once per accepted object: posDelete becomes posDeleted,
    /// every other state but posDeleted becomes posClean.
    virtual void Final();

    /// Clearing it stops the iteration and the remaining visitors of the run.
    bool ContinueVisiting() const { return FContinueVisiting; }
    void SetContinueVisiting(bool value) { FContinueVisiting = value; }

    TPerObjAbs *Visited() const { return FVisited; }
    void SetVisited(TPerObjAbs *visited) { FVisited = visited; }
    template <class T> T &Visited() const { return *static_cast<T *>(FVisited); }
    /// True when the visited object is a T in one of the given states.
    template <class T, class... S> bool VisitedIs(S... states) const
    {
        // the state first: it turns most objects away without a look at their class
        if (!FVisited || !((FVisited->ObjectState() == states) || ...))
            return false;
        return qobject_cast<const T *>(FVisited) != nullptr;
    }

    const std::vector<TPerObjAbs *> &Accepted() const { return FAccepted; }

protected:
    /// Makes visited the visited object and remembers it for Final when the visitor accepts it;
    /// gives whether it did.
    bool RememberVisited(TPerObjAbs *visited);

private:
    TPerObjAbs *FVisited = nullptr;
    std::vector<TPerObjAbs *> FAccepted;
    bool FContinueVisiting = true;
};

/// A visitor that works on the database connection of its run.
class TtiPerObjVisitor : public TVisitorAbs
{
public:
    /// Set by the run: the locked connection and its transaction.
    void Attach(TFbDatabase *database, TFbTransaction *transaction);
    void Detach();
    TFbDatabase &Database() const;
    TFbTransaction &Transaction() const;
    TFbQuery &Query() const
    {
        if (!FQuery)
            Database(); // raises
        return *FQuery;
    }

    virtual void Init() { }
    virtual void SetupParams() { }
    virtual void MapRowToObject();

    /// Asks the transaction for the rows that the run's writes will lock, before the run writes
    /// its first row: RequestRowLocks for each object of visited that the visitor accepts.
    void RequestRowLocksOf(TPerObjAbs *visited);
    /// The row locks the write of the visited object needs (LockParentRow, LockRow); asked once
    /// per accepted object before the run writes, with the objects' states as they are then.
    virtual void RequestRowLocks() { }
    /// CheckLockedRows for each object of visited that the visitor accepts.
    void CheckLockedRowsOf(TPerObjAbs *visited);
    /// A check of the visited object against the database once the run holds its row locks and
    /// before any visitor of the run writes; raises to refuse the run.
    virtual void CheckLockedRows() { }

protected:
    void SetSQL(const QString &sql) { Query().SetSQLText(sql); }
    void SetSQL(const char *sql)
    {
        // Set again for every object visited: the text is converted once.
        if (FSQLSource != sql) {
            FSQLSource = sql;
            FSQLText = QString::fromUtf8(sql);
        }
        Query().SetSQLText(FSQLText);
    }
    /// A second query of the run with that statement, prepared once for all the objects the
    /// visitor visits; closed and freed with the run.
    TFbQuery &HelperQuery(const QString &sql);
    /// Rethrows the current exception with the visited object's details.
    [[noreturn]] void RaiseWithDetails(const QString &operation) const;
    /// Asks for the row oid of table, locked until the commit, so that no other workstation
    /// deletes it meanwhile or decides a delete on what it holds (a parent whose delete takes its
    /// details with it): the run takes it sorted with its other locks; one that is gone is left,
    /// and the database's key refuses the write naming it. An empty oid is no parent. The table
    /// keeps its rows' versions in RowVersionColumn (RegisterRowVersionColumn): the lock gives
    /// the row a new record version, which must not make the copies that other workstations hold
    /// of it stale. Only from RequestRowLocks; the names of other rows are the database's keys'
    /// (Reference.h).
    void LockParentRow(const QString &table, const QString &oid);
    /// The same for a lock row (TRowLock::Statement). Called outside RequestRowLocks it raises:
    /// a row taken while the run writes would be taken out of the one order of every save.
    void LockRow(TRowLock lock);

private:
    TFbDatabase *FDatabase = nullptr;
    TFbTransaction *FTransaction = nullptr;
    std::unique_ptr<TFbQuery> FQuery;
    std::unordered_map<QString, std::unique_ptr<TFbQuery>> FHelperQueries;
    QByteArray FSQLSource;
    QString FSQLText;
    bool FRequestingLocks = false; // inside RequestRowLocksOf
};

/// Reading visitor: Init, SetupParams, open, MapRowToObject per row.
class TVisOwnedQrySelect : public TtiPerObjVisitor
{
public:
    void Execute(TPerObjAbs *visited) override;
    bool ContinueScan() const { return FContinueScan; }
    void SetContinueScan(bool value) { FContinueScan = value; }

protected:
    virtual void OpenQuery();

private:
    /// The object whose own row the current row is: the visited object, or the item of a
    /// visited list that the row mapped to; nullptr for a row of another object.
    TPerObjAbs *rowObject(TPerObjAbs *visited, TPerObjList *list, int countBefore, int oidColumn) const;
    /// Gives object the row's version (keepVersion: unless it has one) and the fingerprints
    /// of the text fields the row read.
    void takeRowVersion(TPerObjAbs &object, bool keepVersion, int versionColumn);

    bool FContinueScan = true;
};

/// The column in which a table keeps the version of each row, where it has one: the number of
/// the transaction that last inserted or updated the row, written by the table's trigger. The
/// engine's record version (RDB$RECORD_VERSION) moves on with a lock as well ("select ... with
/// lock"); this one only with a change. Reads that select it give the objects their version.
inline constexpr auto RowVersionColumn = "ZEILENVERSION";
/// Tells the persistence layer that table keeps its rows' versions in RowVersionColumn; called
/// at start, before any visitor runs.
void RegisterRowVersionColumn(const QString &table);
/// The expression of a row's version in table (upper case): RowVersionColumn or the engine's
/// record version.
QString RowVersionOf(const QString &table);

/// Writing visitor: Init, SetupParams, execute. A new object gets its OID here.
///
/// Optimistic concurrency lives here, for every visitor alike: a statement of the form
/// "update <table> set ... where OID = :OID" or "delete from <table> where OID = :OID" on an
/// object in posUpdate or posDelete only touches the row while it still has the version the
/// object read (TPerObjAbs::RecordVersion), and raises ERecordChanged when it touched no row.
/// After the commit every object written gets the version of the transaction.
class TVisOwnedQryUpdate : public TtiPerObjVisitor
{
public:
    void Execute(TPerObjAbs *visited) override;
    void Final() override;

protected:
    /// The refusal of the visited object's write that a key of the database refused
    /// (Reference.h), asked on the run's transaction after the statement was undone; empty
    /// gives the refusal that the key declares.
    virtual QString ReferenceRefusal(const EDatabaseReferenceError &) { return {}; }

private:
    /// Drops from the statement the assignments of text and binary fields whose value is the one
    /// the row holds; gives the fingerprints of those it writes, none when the statement is not
    /// a plain row update.
    std::optional<QHash<QString, QByteArray>> LeaveUnchangedBlobsAlone(const TPerObjAbs &visited);

    /// Tells the transaction which rows the statement just executed inserted, or that it may
    /// have deleted rows.
    void NoteRowsWritten();

    enum class TRowEffect { Insert, Update, Delete, Other };
    static TRowEffect RowEffectOf(const QString &sql, QString &table);
    QString FEffectSQL; // the statement text FEffect and FEffectTable belong to
    TRowEffect FEffect = TRowEffect::Other;
    QString FEffectTable;
    // The objects written, in the order they were visited: a subsequence of Accepted(), in
    // whose order Final meets them.
    std::vector<const TPerObjAbs *> FWritten;
    std::size_t FNextWritten = 0;
    QHash<const TPerObjAbs *, QHash<QString, QByteArray>> FWrittenBlobs;
    qint64 FTransactionId = 0;
};

/// An error inside a visitor run: the message for the user and the chain of
/// operations it passed through, for the log and the formatted error text.
class EVisitorError : public EDatabaseError
{
public:
    EVisitorError(const QString &message, QStringList callStack)
        : EDatabaseError(message)
        , FCallStack(std::move(callStack))
    {
    }
    const QStringList &CallStack() const { return FCallStack; }
    /// The framework's formatted error text with its marker lines.
    QString FormattedText() const;

    /// Rethrows the exception in flight as an EVisitorError with one more call-stack entry;
    /// a refused save, and a row the engine found changed by another commit, become an ERecordChanged.
    [[noreturn]] static void Rethrow(const QString &context, const QString &detail = {});

private:
    QStringList FCallStack;
};

/// A row that another workstation changed or deleted since it was read: nothing of the save
/// is written and the object keeps its changes. It keeps its class through the visitor runs,
/// so that a screen can offer to read the record again.
class ERecordChanged : public EVisitorError
{
public:
    explicit ERecordChanged(const QString &message = ChangedMessage(), QStringList callStack = {})
        : EVisitorError(message, std::move(callStack))
    {
    }
    static QString ChangedMessage();
    static QString DeletedMessage();
};
