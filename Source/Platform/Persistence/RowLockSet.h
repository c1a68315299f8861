#pragma once
// The rows a transaction holds locked until it ends: the parents of the rows it writes and its
// lock rows, taken in one order by every transaction.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class TFbQuery;
class TFbTransaction;

/// A row a save holds until its commit, so that no other workstation deletes it or saves
/// against it meanwhile.
struct TRowLock
{
    QString Table; ///< upper case
    QString Key; ///< orders the locks of a table; a parent row's trimmed OID
    /// A lock row: the statement that writes it and the binding of its parameters; a key that
    /// another open save has just inserted counts as held. Empty for a parent row, which is
    /// locked by "select ... with lock" of the row whose OID is Key.
    /// The parameters are named after the columns of Table they fill: lock rows of one statement
    /// are written together, each under its own names in one statement.
    QString Statement;
    /// Binds the statement's parameters, each under prefix followed by its name.
    std::function<void(TFbQuery &, const QString &prefix)> Bind;
    /// For a lock row: the statement that removes it again, with the same parameters. The
    /// transaction runs it just before its commit and holds the row until its end all the same:
    /// a lock row lives only while a save needs it, and the table does not grow.
    QString Release {};
};

/// The row locks of one transaction. A save asks for every row it will lock (Request) before
/// it writes its first row, and takes them together (TakeRequested) sorted by table and key:
/// any two saves that share rows then take them in the same order and never wait for each
/// other in a circle. A row is taken once per transaction, however many rows it parents; a row
/// the transaction inserted is its own until the commit and needs no lock.
class TRowLockSet
{
public:
    explicit TRowLockSet(TFbTransaction &transaction);
    ~TRowLockSet();
    TRowLockSet(const TRowLockSet &) = delete;
    TRowLockSet &operator=(const TRowLockSet &) = delete;

    /// The tables whose rows are taken before all others, in this order (upper case); the rows
    /// of the other tables follow sorted by table. Set once at start, before any transaction.
    static void SetTableOrder(const QStringList &tables);
    /// Notes a row to be taken with the others by TakeRequested.
    void Request(TRowLock lock);
    /// Takes the requested rows not held yet, sorted by table (SetTableOrder) and key; the parent rows of a
    /// table in one statement for up to 256 keys, which takes them in the same order. A parent row that is
    /// gone now is left out: the database's key refuses the write that names it, unless the
    /// transaction inserts the row first.
    void TakeRequested();
    bool Holds(const QString &table, const QString &key) const;
    /// Removes the lock rows taken that have a Release statement; before the commit.
    void ReleaseLockRows();

private:
    void writeLockRow(const TRowLock &lock);
    /// Writes lock rows of one statement, in their order, in few statements.
    void takeLockRows(const std::vector<const TRowLock *> &rows);
    /// Runs the statements of rows, of one text, in few statements; written learns of each row
    /// whose statement ran.
    void writeLockRows(
        const std::vector<const TRowLock *> &rows, const std::function<void(const TRowLock &)> &written);
    /// Takes parent rows of one table, in their order, in as few statements as their keys fit
    /// into; those gone stay not held.
    void takeRows(const std::vector<const TRowLock *> &rows);
    TFbQuery &query(const QString &sql);

    TFbTransaction &FTransaction;
    std::map<std::tuple<int, QString, QString>, TRowLock> FRequested; // rank of the table, table, key
    QSet<QString> FHeld; // "TABLE\nKEY"
    std::map<std::pair<QString, QString>, TRowLock> FReleased; // taken lock rows to remove, as removed
    std::unordered_map<QString, std::unique_ptr<TFbQuery>> FQueries; // prepared once per transaction
};
