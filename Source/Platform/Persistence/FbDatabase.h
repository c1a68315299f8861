#pragma once
// A thin layer over the Firebird client's object-oriented API: one attachment,
// transactions, and queries with :Name parameters. It owns every conversion
// between the database's types and the program's (TDateTime, Currency, texts).
#include "Platform/Persistence/FbSilenceWatch.h"
#include "Platform/Rtl/Currency.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

/// True for a name that may stand in SQL text as a table or column name: letters, digits, "_" and "$".
bool IsPlainSqlIdentifier(const QString &name);

/// The settings of the embedded engine, given with every attachment of a database file: the
/// first one opens the database with them.
inline constexpr char EmbeddedEngineConfig[] = "GCPolicy = cooperative";

/// Seconds a database server may take to take up a connection before the attach gives up.
inline constexpr int DefaultConnectTimeout = 15;

/// What an attach does about the database's shutdown mode (gfix -shut). A shut down database lets
/// in only SYSDBA and the database's owner: in single-user mode one of them, in multi-user mode any
/// number, in full shutdown nobody but an attach that brings it online. In single-user mode the
/// engine takes no other attach while one is there, not even one that would change the mode.
enum class TFbAttachMode {
    /// A workstation: a database found shut down is let go at once, before anything else runs on
    /// the attachment (it would hold the single user's place), and refused with a German message.
    Workstation,
    /// The set-up's look at the database: it is taken as it is found, shut down or not.
    Maintenance,
    /// The attach shuts the database down for a single user and stays its one attachment: refused
    /// (isc_shutfail) while another attachment is there, which keeps its connection.
    ShutDownSingle,
    /// The attach brings the database online (from any shutdown mode).
    BringOnline,
};

/// Connection parameters of one database; the password is never logged.
struct TFbConnectParams
{
    QString DatabaseName; ///< a file path (embedded engine) or "host:/path", "host/port:/path"
    QString UserName;
    QString Password;
    /// Seconds a server may take to answer the connect (1 or more); then the attach fails
    /// with the message that the server does not answer.
    int ConnectTimeout = DefaultConnectTimeout;
    /// Seconds a server may stay silent during a call, the attach included (1 or more): it
    /// answers neither the call nor a probe on a connection of its own (TFbSilenceWatch). Then
    /// the connection is cut (network gone, server stopped or hung) and the call fails as on a
    /// lost connection. A server that works on a long call answers the probe and is waited for.
    /// The kernel ends a connection whose packets the server's machine leaves unacknowledged for
    /// about as long (FbBoundConnection), while the server answers others. A database file that
    /// the embedded engine opens has no such bound.
    int ResponseTimeout = DefaultResponseTimeout;
    /// What the attach does about the database's shutdown. A workstation lets go of a shut down
    /// database on a server only: a file of the embedded engine is the process's own.
    TFbAttachMode AttachMode = TFbAttachMode::Workstation;
};

/// The lock of one connection's calls into the client library, which also notes since when
/// its holder has been inside them: a call whose server stays silent is cut.
class TFbEngineUse
{
public:
    void lock()
    {
        FMutex.lock();
        if (FDepth++ == 0)
            FBusySince.store(now(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!FMutex.try_lock())
            return false;
        if (FDepth++ == 0)
            FBusySince.store(now(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        if (--FDepth == 0)
            FBusySince.store(0, std::memory_order_relaxed);
        FMutex.unlock();
    }
    /// The steady clock's nanoseconds when the holder took the lock; 0 while it is free.
    std::int64_t BusySince() const { return FBusySince.load(std::memory_order_relaxed); }
    static std::int64_t now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::recursive_mutex FMutex;
    int FDepth = 0; // changed by the holder only
    std::atomic<std::int64_t> FBusySince { 0 };
};

/// The message a query laid out for the parameters of a prepared statement (TFbQuery).
struct TFbInputLayout;

class TFbDatabase final : private TFbWaiter
{
public:
    TFbDatabase();
    ~TFbDatabase();
    TFbDatabase(const TFbDatabase &) = delete;
    TFbDatabase &operator=(const TFbDatabase &) = delete;

    /// Creates a new, empty database with UTF8 as its default character set and leaves it closed.
    static void CreateDatabase(const TFbConnectParams &params, int pageSize = 8192);

    /// Attaches the database. The engine's lock on a database file that a moment ago another
    /// program held, or a child process that this one forked and that has not yet closed its
    /// copy of the file, is waited for briefly; a file that stays locked is reported as used
    /// by another program.
    void Connect(const TFbConnectParams &params);
    /// Detaches; a connection that is lost is let go without a word to the server.
    void Disconnect();
    bool Connected() const { return FAttachment != nullptr; }
    /// A call found the connection broken (network, server restarted or shut down, attachment
    /// ended from outside): it stays attached in name only until it is connected again.
    bool Lost() const { return FLost.load(std::memory_order_relaxed); }
    /// Marks the connection lost. The client's end of a connection to a server is closed at
    /// once, so that nothing done with its handles afterwards waits for an answer: releasing
    /// them costs no round trip.
    void NoteLost();
    /// The server stayed silent for the connection's bound during a call, and the connection was cut.
    bool NoAnswer() const { return FNoAnswer.load(std::memory_order_relaxed); }
    /// Whether a server holds the database (not the embedded engine).
    bool Remote() const { return FRemote; }
    /// Seconds the server may stay silent during a call before the connection is cut.
    int ResponseTimeout() const { return FResponseTimeout; }
    const QString &DatabaseName() const { return FDatabaseName; }

    Firebird::IAttachment *Attachment() const { return FAttachment; }
    /// Held for every call into the client on this connection: the engine takes no two calls
    /// of one attachment at the same time, and a long read fetches ahead on a thread of its own.
    /// While it is held, the connection's server is watched for silence.
    TFbEngineUse &EngineUse() { return FEngineUse; }

    /// Text and binary fields (blobs) the process has written so far.
    static qint64 BlobsWritten();

    /// A prepared statement of that text that no query uses, or nullptr. Preparing costs more
    /// than a small save, so queries hand their statements back for the next query of the text.
    /// input receives the layout of its parameters' message that a query built for it, if any.
    Firebird::IStatement *TakePreparedStatement(
        const QByteArray &sql, std::shared_ptr<const TFbInputLayout> *input = nullptr);
    /// Keeps a statement no query uses any more (without an open cursor) for reuse, or frees it;
    /// with the layout of its parameters' message, which describing anew costs the next query
    /// of the text a call to the client library per parameter and detail.
    void KeepPreparedStatement(const QByteArray &sql, Firebird::IStatement *statement,
        std::shared_ptr<const TFbInputLayout> input = {});
    /// Frees the kept statements: they hold the tables they name, which a change of the
    /// schema (here or from another attachment) needs free.
    void FreePreparedStatements();

private:
    struct TIdleStatement
    {
        QByteArray Sql;
        Firebird::IStatement *Statement;
        std::shared_ptr<const TFbInputLayout> Input;
    };
    /// Closes the client's end of the connection; calls waiting on it return with a network error.
    static void dropAttachment(Firebird::IAttachment *attachment);
    std::int64_t WaitingSince() const override { return FEngineUse.BusySince(); }
    void Silenced() override;
    void stopWatching();
    Firebird::IAttachment *FAttachment = nullptr;
    bool FWatched = false;
    QString FDatabaseName;
    bool FRemote = false;
    int FResponseTimeout = DefaultResponseTimeout;
    TFbEngineUse FEngineUse;
    std::mutex FIdleMutex;
    std::deque<TIdleStatement> FIdleStatements; // the oldest first
    std::atomic<bool> FLost { false };
    std::atomic<bool> FNoAnswer { false };
};

/// The connection to the database broke (network, server restarted or shut down, the attachment
/// ended from outside). Nothing of the action in progress was committed unless the message says
/// so; the next action connects again.
class EDatabaseConnectionLost : public EDatabaseError
{
public:
    explicit EDatabaseConnectionLost(const QString &context = {});
    /// The message of a commit whose answer the broken connection swallowed: the changes may
    /// or may not be stored.
    static EDatabaseConnectionLost DuringCommit(const QString &context = {});
    /// The server did not answer within seconds; the connection was cut.
    static EDatabaseConnectionLost NoAnswer(int seconds, const QString &context = {});
    static QString Text();
    /// What broke (and, of a commit, that it is not sure whether it was stored), without what the
    /// message says of the input at the screen: for callers that tell themselves what was stored
    /// (the set-up).
    const QString &Cause() const { return FCause; }

private:
    /// The message is cause followed by advice.
    EDatabaseConnectionLost(const QString &cause, const QString &advice, const QString &context);
    QString FCause;
};

/// Another workstation holds a row this transaction wanted to write, longer than
/// TFbLockWait::LimitSeconds; the write may be tried again.
class EDatabaseLockConflict : public EDatabaseError
{
public:
    explicit EDatabaseLockConflict(const QString &context = {});
};

/// Another workstation changed or deleted a row this transaction wanted to write, and committed:
/// the row must be read again before it can be saved.
class EDatabaseRowChanged : public EDatabaseError
{
public:
    explicit EDatabaseRowChanged(const QString &context = {});
    /// The German message, which the persistence layer's refusals of stale rows share.
    static QString Text();
};

/// A write refused by a key of the database (FOREIGN KEY): the row it names is not there, also
/// while another transaction deletes it, or rows name the row it deletes, also while another
/// transaction stores them. The engine answers at once: a transaction that polls for locks
/// waits for neither.
class EDatabaseReferenceError : public EDatabaseError
{
public:
    enum class TKind {
        NamedRowMissing, ///< an insert or update names a row that is not there
        RowStillNamed, ///< a delete (or key change) of a row that other rows name
    };
    EDatabaseReferenceError(
        const QString &message, QString constraint, TKind kind, const QString &context = {});
    /// The key's name, upper case.
    const QString &Constraint() const { return FConstraint; }
    TKind Kind() const { return FKind; }

private:
    QString FConstraint;
    TKind FKind;
};

/// A write refused by a rule of the schema: a trigger raised one of the schema's exceptions
/// ("exception E_..."), whose text is the German refusal. Nothing of the statement was written.
class EDatabaseRuleRefusal : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

/// A write that meets a row another transaction holds waits for it (TFbLockWaitMode) until the
/// bound; then it gives up with EDatabaseLockConflict. The bound holds for all the waits of one
/// transaction together. A statement refused because the other
/// committed meanwhile runs again at once, as if it had come after that commit.
class TFbLockWait
{
public:
    static constexpr int DefaultLimitSeconds = 5;
    static constexpr int MinLimitSeconds = 1;
    static constexpr int MaxLimitSeconds = 60;
    static constexpr std::chrono::milliseconds LockPollStep { 50 };
    /// The bound in seconds, clamped to MinLimitSeconds..MaxLimitSeconds; for the transactions
    /// started from then on.
    static void SetLimitSeconds(int seconds);
    static int LimitSeconds();
    /// Called on the waiting thread when a statement starts to wait for another transaction
    /// (true) and when it stops (false), for a hint to the person at the screen.
    using Observer = std::function<void(bool waiting)>;
    /// Gives the observer that was set before.
    static Observer SetObserver(Observer observer);
};

/// ReadCommitted sees every commit at once; Snapshot reads the whole transaction, text fields
/// included, as the database stood at its start, and refuses to write a row that another
/// transaction changed since.
enum class TFbIsolation { ReadCommitted, Snapshot };

/// How a read-committed transaction waits for a row another one holds: in the engine, a second
/// at a time (which DDL needs: the engine lets go of the metadata that other connections hold
/// only for a waiting transaction), or by running the statement again every
/// TFbLockWait::LockPollStep, which keeps the bound to a step and the hint at the wait's start
/// (the saves of the visitor runs).
enum class TFbLockWaitMode { Engine, Poll };

class TRowLockSet;
class TFbQuery;

/// When the engine's transaction begins: at once, or when its first statement needs it.
enum class TFbTransactionStart { Now, AtFirstStatement };

/// A transaction that rolls back when it goes out of scope without Commit.
class TFbTransaction
{
public:
    /// A read-committed transaction that begins at its first statement stands open in the engine
    /// only while it works: no time of the caller's between its start and its first statement
    /// lets the background garbage collector clean and mark a page that the statement then
    /// writes again (two more page writes, the pointer page's among them).
    explicit TFbTransaction(TFbDatabase &db, TFbIsolation isolation = TFbIsolation::ReadCommitted,
        TFbLockWaitMode waitMode = TFbLockWaitMode::Engine,
        TFbTransactionStart start = TFbTransactionStart::Now);
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction &) = delete;
    TFbTransaction &operator=(const TFbTransaction &) = delete;

    /// Commits; the change counters of the tables written go up in the same commit (the schema's
    /// commit trigger). A commit that meets a broken connection raises
    /// EDatabaseConnectionLost::DuringCommit.
    void Commit();
    void Rollback();
    bool Active() const { return FTransaction != nullptr || FStartPending; }
    TFbIsolation Isolation() const { return FIsolation; }
    bool PollsForLocks() const { return FPollsForLocks; }
    /// The engine's number of this transaction: the record version of every row it writes. Asked
    /// of the engine only when no statement has told it yet (NoteId).
    qint64 Id();
    /// The number as a statement of this transaction returned it (CURRENT_TRANSACTION), which
    /// spares Id its call to the server.
    void NoteId(qint64 id) { FId = id; }

    /// Runs one statement without parameters and without result (DDL, PSQL blocks).
    void ExecuteImmediate(const QString &sql);

    /// Rows inserted in this transaction, by upper-cased table and trimmed OID: no other
    /// transaction sees them before the commit, so none can change or delete them meanwhile.
    void NoteInsertedRow(const QString &table, const QString &oid)
    {
        FInsertedRows[table].Rows.push_back(oid);
    }
    bool InsertedRow(const QString &table, const QString &oid);
    /// After a statement that may have deleted rows of table; of any table when table is empty.
    void ForgetInsertedRows(const QString &table = {})
    {
        if (table.isEmpty())
            FInsertedRows.clear();
        else
            FInsertedRows.remove(table);
    }

    TFbDatabase &Database() const { return FDatabase; }
    /// The engine's transaction, begun now if it waited for its first statement.
    Firebird::ITransaction *Handle()
    {
        if (FStartPending)
            start();
        return FTransaction;
    }

    /// The rows the transaction holds locked until it ends, taken in one order (TRowLockSet).
    TRowLockSet &RowLocks();

private:
    // The wait for held rows keeps the bound that the transaction's statements share (one
    // save, one clock) in FLockWaitLeft.
    friend struct TFbLockWaitBound;
    TFbDatabase &FDatabase;
    TFbIsolation FIsolation;
    bool FPollsForLocks;
    std::chrono::steady_clock::duration FLockWaitLeft;
    void start();

    Firebird::ITransaction *FTransaction = nullptr;
    bool FStartPending = false;
    qint64 FId = 0;
    // Noted in a list, which is cheap for the many tables nobody asks about; indexed when asked.
    struct TInsertedRows
    {
        std::vector<QString> Rows;
        QSet<QString> Index;
        std::size_t Indexed = 0;
    };
    QHash<QString, TInsertedRows> FInsertedRows;
    std::unique_ptr<TRowLockSet> FRowLocks;
    // Queries whose rows a thread fetches ahead: they stop before the transaction ends.
    friend class TFbQuery;
    std::vector<TFbQuery *> FFetchingAhead;
    void stopFetchingAhead();
};

/// A query with :Name parameters. Parameter names are compared without regard to case.
/// Setting a parameter the SQL text does not name raises, and so does executing while a
/// placeholder has no value (ParamIsNull gives NULL); a new SQL text drops the values. Field names are the
/// column aliases, also compared without regard to case.
class TFbQuery
{
public:
    TFbQuery(TFbDatabase &db, TFbTransaction &transaction);
    ~TFbQuery();
    TFbQuery(const TFbQuery &) = delete;
    TFbQuery &operator=(const TFbQuery &) = delete;

    void SetSQLText(const QString &sql);
    /// Changes the statement and keeps the values given for the parameters it still has.
    void SetSQLTextKeepingParams(const QString &sql);
    const QString &SQLText() const { return FSQL; }
    /// The parameter names in the order of their first appearance.
    QStringList ParamNames() const;

    void ParamAsString(const QString &name, const QString &value);
    void ParamAsInteger(const QString &name, qint64 value);
    void ParamAsFloat(const QString &name, double value);
    void ParamAsCurrency(const QString &name, Currency value);
    void ParamAsDateTime(const QString &name, TDateTime value);
    void ParamAsBoolean(const QString &name, bool value);
    /// Booleans stored as "T" / "F".
    void ParamAsBoolTF(const QString &name, bool value)
    {
        ParamAsString(name, value ? QStringLiteral("T") : QStringLiteral("F"));
    }
    void ParamAsBytes(const QString &name, const QByteArray &value);
    void ParamIsNull(const QString &name);
    void ClearParams();

    /// Fingerprint of a text or binary field's stored bytes; NULL and empty fields share one.
    static QByteArray BlobDigest(const QByteArray *bytes);
    /// The text given for the parameter; empty when it has none or a value of another kind.
    QString ParamStringValue(const QString &name) const;
    /// The fingerprint the parameter's value would have as a stored text or binary field; empty
    /// when the parameter has no value or one of another kind.
    QByteArray ParamBlobDigest(const QString &name) const;
    /// Calls f with the table column ("RELATION.FIELD") and the fingerprint of each text and
    /// binary field of the current row read so far.
    void ForEachReadBlobDigest(const std::function<void(const QString &, const QByteArray &)> &f) const;
    /// The same fingerprints as one table by table column. Rows whose fields read alike get
    /// the same shared table, so that each object keeps its copy without copying.
    const QHash<QString, QByteArray> &ReadBlobDigests() const;

    /// Opens a selecting statement and moves to its first row.
    void Open();
    /// Executes a statement that returns no rows (or one row of returned values).
    void ExecSQL();
    /// For a statement whose unique keys collide only with rows that other open transactions
    /// insert at the same time (lock rows): such a key is held elsewhere, and ExecSQL waits
    /// for it as for a held row.
    void SetDuplicateKeyIsHeld()
    {
        FDuplicateKeyCommitted = [] { return false; };
    }
    /// For a statement whose unique key may also meet a committed row (a number that must stay
    /// unique): committed tells whether the key is taken by a row this transaction sees. A
    /// duplicate it does not see is one that another open transaction is inserting, and ExecSQL
    /// waits for it as for a held row. committed runs on this transaction after the failed
    /// statement was undone.
    void SetDuplicateKeyCommitted(std::function<bool()> committed)
    {
        FDuplicateKeyCommitted = std::move(committed);
    }
    void Close();
    bool Active() const { return FResultSet != nullptr; }
    bool Eof() const { return FEof; }
    void Next();
    /// Rows changed by the last ExecSQL; asked of the engine at the first call (most statements
    /// never need it), so only until the query runs again or takes another statement.
    qint64 RowsAffected() const;

    int FieldCount() const;
    QString FieldName(int index) const;
    /// -1 when the statement has no such column.
    int FieldIndex(const QString &name) const { return FColumnIndex.value(name.toUpper(), -1); }
    bool FieldIsNull(const QString &name) const;
    QString FieldAsString(const QString &name) const;
    qint64 FieldAsInteger(const QString &name) const;
    double FieldAsFloat(const QString &name) const;
    Currency FieldAsCurrency(const QString &name) const;
    TDateTime FieldAsDateTime(const QString &name) const;
    /// SQL booleans, and texts "T"/"F" (also "1", "Y", "J") as stored by the program.
    bool FieldAsBoolean(const QString &name) const;
    QByteArray FieldAsBytes(const QString &name) const;

    bool FieldIsNull(int index) const;
    QString FieldAsString(int index) const;
    qint64 FieldAsInteger(int index) const;
    double FieldAsFloat(int index) const;
    Currency FieldAsCurrency(int index) const;
    TDateTime FieldAsDateTime(int index) const;
    bool FieldAsBoolean(int index) const;
    QByteArray FieldAsBytes(int index) const;

    TFbDatabase &Database() const { return FDatabase; }
    TFbTransaction &Transaction() const { return FTransaction; }

private:
    struct Param;
    struct Column;
    struct InputSlot;
    friend struct TFbInputLayout;
    /// The parameter of that name, marked as given; raises when the statement has none. A
    /// statement run for many rows gets the same names in the same order, mostly through the
    /// same strings: each call compares with the name given at its position for the row before,
    /// first by the string's address (the remembered copy shares the text, so while it lives
    /// that address holds no other text).
    Param &Slot(const QString &name);
    int paramIndex(const QString &name);
    /// The parameter of that name when it has a value, else nullptr.
    const Param *GivenParam(const QString &name) const;
    void Prepare();
    void ReleaseStatement();
    void BuildInput();
    void PrepareOutput();
    /// Fetches up to count rows ahead; the first becomes the current row, none: Eof.
    void fetchRows(std::size_t count);
    /// The fetch of fetchRows, raising the client's exception.
    void fetchInto(std::size_t count);
    /// The next run of rows from the fetching thread; none: Eof.
    void takeRun();
    void stopPrefetch();
    /// The column of a field read by name; raises when the statement has none. Mapping a row
    /// reads the same names in the same order, mostly through the same string: each read
    /// compares with the name remembered at its position, first by the string's address (the
    /// remembered copy shares the text, so while it lives that address holds no other text).
    int RequireField(const QString &name) const
    {
        if (FNextResolved < FResolved.size()) {
            const ResolvedName &r = FResolved[FNextResolved];
            if (r.Name.constData() == name.constData() && r.Name.size() == name.size()) {
                ++FNextResolved;
                return r.Index;
            }
        }
        return resolveField(name);
    }
    int resolveField(const QString &name) const;
    const unsigned char *Data(int index) const;

    TFbDatabase &FDatabase;
    TFbTransaction &FTransaction;
    QString FSQL;
    QByteArray FPreparedSQL; // the SQL with positional markers
    std::vector<QString> FPositions; // upper-cased parameter name per marker
    std::vector<int> FMarkerParams; // per marker: its parameter in FParamNames and FParamValues
    std::vector<QString> FParamNames; // upper-cased, in the order of first appearance
    std::vector<Param> FParamValues;
    // Parameter by its upper-cased name and by each spelling callers used: a statement run
    // for many rows sets the same names again and again.
    QHash<QString, int> FParamIndex;
    struct GivenName
    {
        QString Name;
        int Index;
    };
    std::vector<GivenName> FGivenOrder; // the names given for the last row, in their order
    std::size_t FNextGiven = 0;
    Firebird::IStatement *FStatement = nullptr;
    Firebird::IMessageMetadata *FInMeta = nullptr;
    Firebird::IMessageMetadata *FOutMeta = nullptr;
    Firebird::IResultSet *FResultSet = nullptr;
    std::vector<InputSlot> FInSlots; // per marker: the server's description and the message's
    // BuildInput's working space, kept for the next row
    std::vector<InputSlot> FLayout;
    std::vector<QByteArray> FTexts;
    std::vector<bool> FDirectTexts; // encoded straight into the message
    std::vector<unsigned char> FInBuffer;
    // The rows fetched ahead, FRowStride bytes apart: a long read fetches rows in runs, so that
    // the engine's code and the mapping's each stay in the processor's cache for a run.
    std::vector<unsigned char> FOutBuffer;
    std::size_t FRowStride = 0;
    std::size_t FRowsHeld = 0;
    std::size_t FRowAt = 0;
    bool FCursorDone = false; // the cursor gave its last row
    std::size_t FRunsFetched = 0; // runs fetched by Next since Open
    // A long read's further runs, fetched on a thread of their own while the rows before
    // are mapped.
    class Prefetch;
    friend class TFbTransaction;
    std::unique_ptr<Prefetch> FPrefetch;
    const unsigned char *FRow = nullptr; // the current row
    std::vector<Column> FColumns;
    QHash<QString, int> FColumnIndex; // upper-cased alias → column
    // Names read so far in the order of a row's reads, with their columns: mapping a
    // row reads the same names in the same order, so each read compares with the name
    // remembered at its position instead of hashing an upper-cased copy.
    struct ResolvedName
    {
        QString Name;
        int Index;
    };
    mutable std::vector<ResolvedName> FResolved;
    mutable std::size_t FNextResolved = 0;
    // column → fingerprint of the current row, in the order of the reads
    mutable std::vector<std::pair<int, QByteArray>> FReadBlobDigests;
    void rememberBlobDigest(int index, QByteArray digest) const;
    mutable std::vector<std::pair<int, QByteArray>> FDigestTableRow; // what FDigestTable holds
    mutable QHash<QString, QByteArray> FDigestTable;
    bool FEof = true;
    std::function<bool()> FDuplicateKeyCommitted; // empty: a duplicate key is a duplicate
    mutable qint64 FRowsAffected = 0; // -1: not asked yet
};

/// The first column of each row of sql, a query without parameters, trimmed and in the order
/// read; read in a transaction of its own.
QStringList FbFirstColumn(TFbDatabase &db, const QString &sql);

namespace Firebird {
class IMaster;
class FbException;
} // namespace Firebird

/// The client library's master interface, for the other users of its API (services).
Firebird::IMaster *FbMaster();
/// The engine's text of a failed call, for the log.
QString FbErrorText(const Firebird::FbException &e);
/// Why a call could not reach the database, in German for the person at the screen: refused
/// login, unreachable server or shut down database, and with opening also a missing, foreign,
/// unavailable or unwritable database file (a full disk, a file or disk it may only read, missing
/// rights). Empty when the status names none of these.
QString FbFailureReason(const Firebird::FbException &e, bool opening);
/// True when the engine's status of e names one of codes (isc_…).
bool FbStatusHas(const Firebird::FbException &e, std::initializer_list<intptr_t> codes);
/// The system error (errno) that the engine's status of e names; 0 when none.
int FbSystemError(const Firebird::FbException &e);
