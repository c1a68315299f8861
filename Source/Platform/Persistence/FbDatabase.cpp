#include "Platform/Persistence/FbDatabase.h"

#include "Platform/Persistence/FbBackupService.h"
#include "Platform/Persistence/FbDatabaseMode.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/Reference.h"
#include "Platform/Persistence/RowLockSet.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/System/ForkHold.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace Firebird;

namespace {

IMaster *master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

// A status wrapper that throws FbException and is disposed with its scope.
class Status
{
public:
    Status()
        : FWrapper(master()->getStatus())
    {
    }
    ~Status() { FWrapper.dispose(); }
    ThrowStatusWrapper *operator&() { return &FWrapper; }

private:
    ThrowStatusWrapper FWrapper;
};

// One status object per thread for the calls made row by row (fetch, execute, blob reads),
// which never nest; the client clears it at the start of each call.
IStatus *rowStatus()
{
    static thread_local IStatus *const status = master()->getStatus();
    return status;
}

QString errorText(const FbException &e)
{
    char buffer[2048];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, e.getStatus());
    return QString::fromUtf8(buffer);
}

// The next argument of a status vector: a kind and its value, a counted string two values.
const intptr_t *nextArgument(const intptr_t *v)
{
    return v + (v[0] == isc_arg_cstring ? 3 : 2);
}

// What a failed write met of another transaction: nothing, a row it holds (or held until a
// commit just now: the engine says the same for both), or a row it deleted and committed.
// duplicateKeyIsHeld: a unique key the statement met is one an open transaction inserted (the
// engine reports it as a duplicate also while that transaction is open).
enum class TConflict { None, Held, Gone };

TConflict conflictOf(const FbException &e, bool duplicateKeyIsHeld = false)
{
    TConflict found = TConflict::None;
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end;) {
        if (v[0] == isc_arg_gds) {
            switch (v[1]) {
            case isc_deadlock:
            case isc_update_conflict:
            case isc_concurrent_transaction:
            case isc_lock_conflict:
            case isc_lock_timeout:
            case isc_record_lock:
            case isc_read_conflict:
                found = TConflict::Held;
                break;
            case isc_unique_key_violation:
            case isc_no_dup:
                if (duplicateKeyIsHeld)
                    found = TConflict::Held;
                break;
            case isc_no_cur_rec:
                // the row a waiting write refetches was deleted, committed and already collected
                return TConflict::Gone;
            case isc_random:
                // the engine's texts of a row deleted by a transaction this one waited for
                if (v[2] == isc_arg_string && v[3]) {
                    const QByteArrayView text(reinterpret_cast<const char *>(v[3]));
                    if (text == "cannot update erased record" || text == "record disappeared")
                        return TConflict::Gone;
                }
                break;
            default:
                break;
            }
        }
        v = nextArgument(v);
    }
    return found;
}

// The connection itself broke: the network, a server that restarted or shuts down, an
// attachment ended from outside (MON$ATTACHMENTS). Every later call on it fails the same way.
bool isConnectionLost(const FbException &e)
{
    // isc_req_sync: an answer that the broken connection cut in the middle (a commit's, for one)
    return FbStatusHas(e,
        { isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection,
            isc_net_connect_err, isc_net_connect_listen_err, isc_net_event_connect_err,
            isc_net_event_listen_err, isc_net_event_connect_timeout, isc_net_init_error, isc_req_sync,
            isc_shutdown, isc_shutinprog, isc_att_shutdown, isc_net_server_shutdown, isc_bad_db_handle });
}

// The key a write violated (upper case), and whether the row it names is missing (else: rows
// still name the row it deletes); false when the status names no key.
bool referenceRefusal(const FbException &e, QString &constraint, bool &missing)
{
    constraint.clear();
    missing = false;
    bool named = false;
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end;) {
        if (v[0] == isc_arg_gds) {
            if (v[1] == isc_foreign_key && v[2] == isc_arg_string && v[3])
                constraint = QString::fromUtf8(reinterpret_cast<const char *>(v[3])).trimmed().toUpper();
            missing = missing || v[1] == isc_foreign_key_target_doesnt_exist;
            named = named || v[1] == isc_foreign_key_references_present;
        }
        v = nextArgument(v);
    }
    return !constraint.isEmpty() && missing != named;
}

// The key a write violated, and how; throws nothing when the status names no key.
void raiseReferenceError(const FbException &e, const QString &context)
{
    QString constraint;
    bool missing = false;
    if (!referenceRefusal(e, constraint, missing))
        return;
    throw EDatabaseReferenceError(QStringLiteral("Datenbankfehler: %1").arg(errorText(e)), constraint,
        missing ? EDatabaseReferenceError::TKind::NamedRowMissing
                : EDatabaseReferenceError::TKind::RowStillNamed,
        context);
}

// The text of the schema's exception that a trigger raised: after isc_except the engine names
// the exception and then gives its text, each as an isc_random string (an engine that gives no
// name: the one string); empty when the status holds no exception.
QString ruleRefusalText(const FbException &e)
{
    bool raised = false;
    QStringList texts;
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v)) {
        if (v[0] != isc_arg_gds)
            continue;
        if (v[1] == isc_except && !raised)
            raised = true;
        else if (raised && v[1] == isc_random && v[2] == isc_arg_string && v[3] && texts.size() < 2)
            texts << QString::fromUtf8(reinterpret_cast<const char *>(v[3])).trimmed();
        else if (raised && v[1] != isc_random)
            break;
    }
    return texts.isEmpty() ? QString() : texts.last();
}

// The file that the engine names in an I/O error (isc_io_error's operation, then its file); empty
// when it names none.
QString ioErrorFile(const FbException &e)
{
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v)) {
        if (v[0] != isc_arg_gds || v[1] != isc_io_error)
            continue;
        const intptr_t *operation = nextArgument(v);
        if (operation[0] != isc_arg_string)
            return {};
        const intptr_t *file = nextArgument(operation);
        return file[0] == isc_arg_string && file[1]
            ? QString::fromUtf8(reinterpret_cast<const char *>(file[1]))
            : QString();
    }
    return {};
}

// Why the engine could not read or write a file, from the system's error and the engine's refusal
// of a database file it may only read; empty for other failures.
QString storageFailureText(const FbException &e)
{
    const QString file = ioErrorFile(e);
    const QString named = file.isEmpty() ? QString() : QStringLiteral(" (Datei \"%1\")").arg(file);
    switch (FbSystemError(e)) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger der Datenbank ist kein Platz mehr frei%1.").arg(named);
    case EROFS:
        return QStringLiteral(
            "Der Datenträger der Datenbank ist schreibgeschützt (nur lesbar eingebunden)%1.")
            .arg(named);
    case EACCES:
    case EPERM:
        return QStringLiteral("Die Datei darf nicht geschrieben werden (Zugriffsrechte der Datei und ihres "
                              "Ordners prüfen)%1.")
            .arg(named);
    default:
        break;
    }
    // the engine opened the file for reading only: the file's or the disk's rights refuse writing
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v))
        if (v[0] == isc_arg_gds && v[1] == isc_no_priv && v[2] == isc_arg_string && v[3]
            && QByteArrayView(reinterpret_cast<const char *>(v[3])) == "read-write")
            return QStringLiteral("Die Datenbankdatei ist schreibgeschützt: Sie darf nur gelesen werden "
                                  "(Zugriffsrechte der Datei und ihres Datenträgers prüfen).");
    return {};
}

// The right the engine refused the account ("no permission for SELECT access to TABLE DBEXTRA"),
// named for the person at the screen; empty for other failures and for the rights that have
// texts of their own (changing the database's mode, writing a file it may only read).
QString privilegeFailureText(const FbException &e)
{
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v)) {
        if (v[0] != isc_arg_gds || v[1] != isc_no_priv)
            continue;
        QStringList words;
        for (const intptr_t *a = nextArgument(v); a[0] == isc_arg_string && words.size() < 3;
             a = nextArgument(a))
            words << QString::fromUtf8(reinterpret_cast<const char *>(a[1])).trimmed();
        if (words.size() < 3 || words[0] == QLatin1String("shutdown")
            || words[0] == QLatin1String("bring online") || words[0] == QLatin1String("read-write"))
            return {};
        static const QHash<QString, QString> kinds {
            { QStringLiteral("TABLE"), QStringLiteral("die Tabelle") },
            { QStringLiteral("VIEW"), QStringLiteral("die Sicht") },
            { QStringLiteral("PROCEDURE"), QStringLiteral("die Prozedur") },
            { QStringLiteral("FUNCTION"), QStringLiteral("die Funktion") },
            { QStringLiteral("GENERATOR"), QStringLiteral("den Generator") },
            { QStringLiteral("SEQUENCE"), QStringLiteral("den Generator") },
            { QStringLiteral("DATABASE"), QStringLiteral("die Datenbank") },
        };
        const QString kind = kinds.value(words[1].toUpper(), words[1]);
        return QStringLiteral("Dem Datenbankkonto der Einstellungen fehlt das Recht %1 für %2 \"%3\" "
                              "(die Rechte vergibt der Eigentümer der Datenbank; er und SYSDBA haben alle).")
            .arg(words[0].toUpper(), kind, words[2]);
    }
    return {};
}

[[noreturn]] void raise(const FbException &e, const QString &context, bool duplicateKeyIsHeld = false)
{
    if (isConnectionLost(e)) {
        LogError(QStringLiteral("%1: %2").arg(context, errorText(e)));
        throw EDatabaseConnectionLost(context);
    }
    raiseReferenceError(e, context);
    if (const QString refusal = ruleRefusalText(e); !refusal.isEmpty()) {
        LogError(QStringLiteral("%1: %2").arg(context, errorText(e)));
        throw EDatabaseRuleRefusal(refusal, context);
    }
    switch (conflictOf(e, duplicateKeyIsHeld)) {
    case TConflict::Held:
        throw EDatabaseLockConflict(context);
    case TConflict::Gone:
        throw EDatabaseRowChanged(context);
    case TConflict::None:
        break;
    }
    for (const QString &reason : { storageFailureText(e), privilegeFailureText(e) })
        if (!reason.isEmpty()) {
            LogError(QStringLiteral("%1: %2").arg(context, errorText(e)));
            throw EDatabaseError(reason, context);
        }
    throw EDatabaseError(QStringLiteral("Datenbankfehler: %1").arg(errorText(e)), context);
}

// The engine found the database file locked: another engine instance (another program, or a
// server) has it open.
bool isHeldElsewhere(const FbException &e)
{
    return FbStatusHas(e, { isc_already_opened });
}

QString modeChangeRefusedText()
{
    return QStringLiteral("Das Konto der Einstellungen darf die Datenbank nicht herunterfahren oder "
                          "freigeben: Das dürfen nur SYSDBA und der Eigentümer der Datenbank.");
}

// The engine refused the account a change of the database's mode ("no permission for shutdown
// access to database", or for "bring online").
bool modeChangeNotPermitted(const FbException &e)
{
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v))
        if (v[0] == isc_arg_gds && v[1] == isc_no_priv && v[2] == isc_arg_string && v[3]) {
            const QByteArrayView what(reinterpret_cast<const char *>(v[3]));
            if (what == "shutdown" || what == "bring online")
                return true;
        }
    return false;
}

// An attach that the database's shutdown refused, or a change of its mode that the engine refused.
std::optional<EDatabaseShutDown::TKind> shutdownRefusal(const FbException &e)
{
    if (modeChangeNotPermitted(e))
        return EDatabaseShutDown::TKind::NotPermitted;
    if (FbStatusHas(e, { isc_shutfail }))
        return EDatabaseShutDown::TKind::StillAttached;
    if (FbStatusHas(e, { isc_bad_shutdown_mode }))
        return EDatabaseShutDown::TKind::SameMode;
    if (FbStatusHas(e, { isc_shutdown }))
        return EDatabaseShutDown::TKind::Refused;
    return std::nullopt;
}

QString shutdownRefusalText(EDatabaseShutDown::TKind kind, const TFbConnectParams &params)
{
    switch (kind) {
    case EDatabaseShutDown::TKind::Refused:
        break;
    case EDatabaseShutDown::TKind::StillAttached:
        return QStringLiteral(
            "Die Datenbank wird noch von einem anderen Arbeitsplatz oder Programm verwendet.");
    case EDatabaseShutDown::TKind::SameMode:
        return QStringLiteral("Die Datenbank ist schon in diesem Betriebszustand.");
    case EDatabaseShutDown::TKind::NotPermitted:
        return modeChangeRefusedText();
    }
    return FbShutDownRefusalText(params);
}

// Why an attachment failed, for the person at the screen; the engine's own text goes to the log.
QString connectFailureText(const FbException &e)
{
    if (isHeldElsewhere(e))
        return QStringLiteral("Die Datenbankdatei wird von einem anderen Programm benutzt (das andere "
                              "Programm beenden oder die Datenbank über den Firebird-Server öffnen).");
    const QString reason = FbFailureReason(e, true);
    return reason.isEmpty() ? QStringLiteral("Die Verbindung zur Datenbank ist fehlgeschlagen.") : reason;
}

// raise, after noting at the connection that it is lost when the status says so.
[[noreturn]] void raiseAt(
    TFbDatabase *db, const FbException &e, const QString &context, bool duplicateKeyIsHeld = false)
{
    if (db && isConnectionLost(e)) {
        db->NoteLost();
        if (db->NoAnswer()) {
            LogError(QStringLiteral("%1: %2").arg(context, errorText(e)));
            throw EDatabaseConnectionLost::NoAnswer(db->ResponseTimeout(), context);
        }
    }
    raise(e, context, duplicateKeyIsHeld);
}

// Runs f, raising the client's exception as ours.
template <class F> auto translated(TFbDatabase *db, const QString &context, F &&f)
{
    try {
        return f();
    } catch (const FbException &e) {
        raiseAt(db, e, context);
    }
}

// Runs f, calls into the client on db's connection, as the connection's only user.
template <class F> auto guarded(TFbDatabase *db, const QString &context, F &&f)
{
    std::unique_lock<TFbEngineUse> use;
    if (db)
        use = std::unique_lock(db->EngineUse());
    return translated(db, context, std::forward<F>(f));
}

std::atomic<int> lockWaitLimit { TFbLockWait::DefaultLimitSeconds };
std::mutex lockWaitObserverMutex;
TFbLockWait::Observer lockWaitObserver;

void notifyLockWait(bool waiting)
{
    TFbLockWait::Observer observer;
    {
        const std::lock_guard lock(lockWaitObserverMutex);
        observer = lockWaitObserver;
    }
    if (observer)
        observer(waiting);
}

// A read-committed transaction that waits in the engine does so a second at a time
// (isc_tpb_lock_timeout); one that polls does not wait there (isc_tpb_nowait) and runs a refused
// statement again every LockPollStep, so that the person at the screen is told at once and the
// bound is kept to a step. The transaction's statements share the bound. A snapshot cannot run a
// refused statement again with any other result; it waits the whole bound at once in the engine.
constexpr int LockWaitStepSeconds = 1;

} // namespace

// What is left of the bound on waiting for rows held elsewhere, which a transaction's statements
// share.
struct TFbLockWaitBound
{
    static std::chrono::steady_clock::duration Left(const TFbTransaction &t) { return t.FLockWaitLeft; }
    static void Waited(TFbTransaction &t, std::chrono::steady_clock::duration waited)
    {
        t.FLockWaitLeft -= waited;
    }
};

namespace {

// Runs f, a statement's execution that raises the client's exception, again while it meets a row
// that another transaction holds, until the transaction's bound is used up; a row deleted by a
// commit it waited for lets it run once more, which then finds the row gone as a later statement
// would.
// duplicateKeyCommitted, when given, tells whether a duplicate unique key the statement met is
// one of a committed row: any other is one an open transaction is inserting, held as above.
// referenceOpen, when given, tells whether a refusal by a key met a row that an open transaction
// writes (a delete of the row named, or a row naming the row deleted): the statement waits for
// that transaction as for a held row, and is refused by the key only once the other committed,
// or is held when the bound ends first. Either side's message then says what happened.
template <class F>
void waitingForLocks(TFbTransaction &transaction, const std::function<bool()> &duplicateKeyCommitted,
    const std::function<bool(const FbException &)> &referenceOpen, const QString &context, F &&f)
{
    if (transaction.Isolation() != TFbIsolation::ReadCommitted) {
        guarded(&transaction.Database(), context, f);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    bool waiting = false;
    bool goneOnce = false;
    const auto endWait = qScopeGuard([&] {
        if (waiting) {
            TFbLockWaitBound::Waited(transaction, Clock::now() - started);
            notifyLockWait(false);
        }
    });
    for (;;) {
        try {
            const std::lock_guard use(transaction.Database().EngineUse());
            f();
            return;
        } catch (const FbException &e) {
            // e holds a copy of its status: the check's own statement leaves it alone
            const bool keyHeld = duplicateKeyCommitted
                && (FbStatusHas(e, { isc_no_dup, isc_unique_key_violation })) && !duplicateKeyCommitted();
            const TConflict conflict = conflictOf(e, keyHeld);
            if (conflict == TConflict::Gone && !std::exchange(goneOnce, true))
                continue;
            const bool otherOpen = conflict == TConflict::None && referenceOpen && transaction.PollsForLocks()
                && !isConnectionLost(e) && referenceOpen(e);
            if (conflict != TConflict::Held && !otherOpen)
                raiseAt(&transaction.Database(), e, context, keyHeld);
            if (!std::exchange(waiting, true))
                notifyLockWait(true);
            const Clock::duration left = TFbLockWaitBound::Left(transaction) - (Clock::now() - started);
            if (left <= Clock::duration::zero()) {
                if (otherOpen)
                    throw EDatabaseLockConflict(context);
                raiseAt(&transaction.Database(), e, context, keyHeld);
            }
            if (transaction.PollsForLocks())
                std::this_thread::sleep_for(std::min<Clock::duration>(TFbLockWait::LockPollStep, left));
        }
    }
}

template <class F> void waitingForLocks(TFbTransaction &transaction, const QString &context, F &&f)
{
    waitingForLocks(transaction, {}, {}, context, std::forward<F>(f));
}

// Whether the key that refused query's write met a row another transaction writes and has not
// committed: the row named is still there for this transaction (its delete is open), or no row
// this transaction sees names the row deleted (the naming row's save is open). Asked on query's
// transaction after the failed statement was undone; the value is the statement's parameter
// named after the key's column (a delete: OID), or for a column that a trigger fills from another
// ("EIGENES_…" from the column without that prefix), after that one.
bool referenceWrittenElsewhere(TFbQuery &query, const FbException &e)
{
    QString constraint;
    bool missing = false;
    if (!referenceRefusal(e, constraint, missing))
        return false;
    const std::optional<TReference> key = ReferenceNamed(constraint);
    if (!key || !IsPlainSqlIdentifier(key->Table) || !IsPlainSqlIdentifier(key->Column)
        || !IsPlainSqlIdentifier(key->Master))
        return false;
    QString oid = query.ParamStringValue(missing ? key->Column : QStringLiteral("OID")).trimmed();
    if (missing && oid.isEmpty()) {
        static const QRegularExpression own(QStringLiteral("^EIGENES?_"));
        if (const auto m = own.match(key->Column); m.hasMatch())
            oid = query.ParamStringValue(key->Column.mid(m.capturedLength())).trimmed();
    }
    if (oid.isEmpty())
        return false;
    TFbTransaction &transaction = query.Transaction();
    TFbQuery check(query.Database(), transaction);
    check.SetSQLText(missing
            ? QStringLiteral("select 1 from %1 where OID = :OID").arg(key->Master)
            : QStringLiteral("select first 1 1 from %1 where %2 = :OID").arg(key->Table, key->Column));
    check.ParamAsString(QStringLiteral("OID"), oid);
    check.Open();
    const bool seen = !check.Eof();
    check.Close();
    return missing ? seen : !seen;
}

constexpr int CharsetUtf8 = 4;
constexpr unsigned MaxVaryingLength = 32765; // bytes of a VARCHAR
constexpr int DateOffset = 15018; // 30 Dec 1899 as a Firebird day number
constexpr double TimeUnitsPerDay = 864000000.0;

ISC_TIMESTAMP toTimestamp(TDateTime value)
{
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 units = std::llround(std::fabs(value - static_cast<double>(days)) * TimeUnitsPerDay);
    if (units >= static_cast<qint64>(TimeUnitsPerDay)) {
        units -= static_cast<qint64>(TimeUnitsPerDay);
        days += value < 0 ? -1 : 1;
    }
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(days + DateOffset);
    ts.timestamp_time = static_cast<ISC_TIME>(units);
    return ts;
}

TDateTime fromDateAndTime(ISC_DATE date, ISC_TIME time)
{
    const double days = static_cast<double>(date) - DateOffset;
    const double fraction = static_cast<double>(time) / TimeUnitsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Rescales an integer with scale `from` (negative: decimals) to `to`, rounding halves away from zero.
qint64 rescale(qint64 value, int from, int to)
{
    if (from == to)
        return value;
    if (from > to)
        return value * pow10(from - to);
    const qint64 d = pow10(to - from);
    const qint64 q = value / d;
    const qint64 r = value % d;
    if (2 * std::llabs(r) >= d)
        return value < 0 ? q - 1 : q + 1;
    return q;
}

} // namespace

bool IsPlainSqlIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'$')
            return false;
    return true;
}

// --- database ------------------------------------------------------------------

namespace {

IXpbBuilder *makeDpb(Status &status, const TFbConnectParams &params)
{
    IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    if (!params.UserName.isEmpty())
        dpb->insertString(&status, isc_dpb_user_name, params.UserName.toUtf8().constData());
    if (!params.Password.isEmpty())
        dpb->insertString(&status, isc_dpb_password, params.Password.toUtf8().constData());
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    if (params.ConnectTimeout > 0)
        dpb->insertInt(&status, isc_dpb_connect_timeout, params.ConnectTimeout);
    if (params.AttachMode == TFbAttachMode::ShutDownSingle) {
        // refused at once while another attachment is there (gfix -shut single -attach 0)
        const unsigned char mode = isc_dpb_shut_single | isc_dpb_shut_attachment;
        dpb->insertBytes(&status, isc_dpb_shutdown, &mode, 1);
        dpb->insertInt(&status, isc_dpb_shutdown_delay, 0);
    } else if (params.AttachMode == TFbAttachMode::BringOnline) {
        const unsigned char mode = isc_dpb_shut_normal;
        dpb->insertBytes(&status, isc_dpb_online, &mode, 1);
    }
    // The row versions that a change leaves behind are collected by the statement that meets
    // them next, which for a row saved again is the save itself, on the page it writes anyway.
    // The engine's background collector would write that page and its pointer page once more
    // (each a synchronous write), and the next save the pointer page again. A server keeps the
    // setting of its own configuration and ignores this one.
    if (!FbServiceTarget(params.DatabaseName).Remote)
        dpb->insertString(&status, isc_dpb_config, EmbeddedEngineConfig);
    return dpb;
}

// How long a locked database file is tried again: long enough for a child process to close
// its copy of the file, or for a program that is ending to let it go.
constexpr auto HeldFileRetries = 40;
constexpr auto HeldFileRetryPause = std::chrono::milliseconds(50);

} // namespace

TFbDatabase::TFbDatabase() = default;

TFbDatabase::~TFbDatabase()
{
    try {
        Disconnect();
    } catch (...) {
    }
}

void TFbDatabase::CreateDatabase(const TFbConnectParams &params, int pageSize)
{
    guarded(nullptr, QStringLiteral("CreateDatabase"), [&] {
        Status status;
        IXpbBuilder *dpb = makeDpb(status, params);
        dpb->insertInt(&status, isc_dpb_page_size, pageSize);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        IAttachment *att = master()->getDispatcher()->createDatabase(&status,
            params.DatabaseName.toUtf8().constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        att->detach(&status);
    });
}

void TFbDatabase::Connect(const TFbConnectParams &params)
{
    Disconnect();
    // A database on a server is opened by the server; only a file the engine opens here
    // needs the process's forks held off.
    const bool remote = FbServiceTarget(params.DatabaseName).Remote;
    const int silence = std::max(1, params.ResponseTimeout);
    // armed before the attach: the client library waits for each of the attach's answers
    // without a bound, and its connect timeout covers only the first
    std::optional<TFbWatchedCall> watch;
    if (remote)
        watch.emplace(params.DatabaseName, silence);
    try {
        Status status;
        IXpbBuilder *dpb = makeDpb(status, params);
        IProvider *provider = master()->getDispatcher();
        const auto release = qScopeGuard([&] {
            dpb->dispose();
            provider->release();
        });
        const QByteArray name = params.DatabaseName.toUtf8();
        for (int attempt = 1;; ++attempt) {
            try {
                std::optional<TForkHold> forks;
                if (!remote)
                    forks.emplace();
                FAttachment = provider->attachDatabase(
                    &status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
                break;
            } catch (const FbException &e) {
                if (!isHeldElsewhere(e) || attempt == HeldFileRetries)
                    throw;
            }
            std::this_thread::sleep_for(HeldFileRetryPause);
        }
    } catch (const FbException &e) {
        LogError(QStringLiteral("Connect %1: %2").arg(params.DatabaseName, errorText(e)));
        // the further calls of the action do not connect to a server that left this one unanswered
        if (watch
            && FbStatusHas(e, { isc_network_error, isc_net_connect_err, isc_conn_lost, isc_connect_reject }))
            watch->ConnectUnanswered(params.ConnectTimeout);
        if (watch && watch->WasSilenced())
            throw EDatabaseError(
                QStringLiteral("Der Datenbankserver antwortet nicht: Er hat beim Verbinden %1 "
                               "Sekunden lang nicht geantwortet (Netzwerk unterbrochen oder "
                               "Server angehalten). Bitte prüfen Sie das Netzwerk und "
                               "versuchen Sie es erneut.")
                    .arg(silence),
                QStringLiteral("Connect"));
        if (const auto refusal = shutdownRefusal(e))
            throw EDatabaseShutDown(
                shutdownRefusalText(*refusal, params), *refusal, QStringLiteral("Connect"));
        throw EDatabaseError(connectFailureText(e), QStringLiteral("Connect"));
    }
    FDatabaseName = params.DatabaseName;
    // an attach that ended just as its server was found silent lost its connection with it
    FLost = watch && watch->WasSilenced();
    FNoAnswer = false;
    FRemote = remote;
    FResponseTimeout = silence;
    if (FRemote) {
        FWatched = true;
        TFbSilenceWatch::Instance().Add(this, FDatabaseName, FResponseTimeout);
        // the kernel ends the new connection when its packets are lost, whatever the listener says
        TFbSilenceWatch::Instance().BoundConnections(FDatabaseName, FResponseTimeout);
    }
    // Shut down, the database let in only SYSDBA or its owner: a workstation would take the place
    // that the upgrade needs, and keep it while it shows why it cannot work.
    if (FRemote && params.AttachMode == TFbAttachMode::Workstation) {
        const auto letGo = [this] {
            try {
                Disconnect();
            } catch (const Exception &) {
            }
        };
        TFbShutdownMode mode = TFbShutdownMode::Online;
        try {
            mode = FbShutdownMode(*this);
        } catch (...) {
            letGo();
            throw;
        }
        if (mode != TFbShutdownMode::Online) {
            letGo();
            LogError(
                QStringLiteral("Connect %1: shut down (mode %2), let go").arg(FDatabaseName).arg(int(mode)));
            throw EDatabaseShutDown(FbShutDownText(mode, FDatabaseName), EDatabaseShutDown::TKind::Refused,
                QStringLiteral("Connect"));
        }
    }
}

void TFbDatabase::Disconnect()
{
    if (!FAttachment)
        return;
    const auto unwatch = qScopeGuard([this] { stopWatching(); });
    if (Lost()) {
        // the server knows the attachment no more: its handles are only let go here
        IAttachment *att = std::exchange(FAttachment, nullptr);
        std::deque<TIdleStatement> idle;
        {
            const std::lock_guard lock(FIdleMutex);
            idle.swap(FIdleStatements);
        }
        for (const TIdleStatement &i : idle)
            i.Statement->release();
        att->release();
        return;
    }
    FreePreparedStatements();
    IAttachment *att = std::exchange(FAttachment, nullptr);
    guarded(this, QStringLiteral("Disconnect"), [&] {
        Status status;
        // a failed call leaves the handle to us; a successful one has freed it
        auto release = qScopeGuard([&] { att->release(); });
        att->detach(&status);
        release.dismiss();
    });
}

void TFbDatabase::NoteLost()
{
    if (FLost.exchange(true, std::memory_order_relaxed) || !FRemote || !FAttachment)
        return;
    dropAttachment(FAttachment);
}

void TFbDatabase::dropAttachment(IAttachment *attachment)
{
    try {
        Status status;
        attachment->cancelOperation(&status, fb_cancel_abort);
    } catch (const FbException &e) {
        LogError(QStringLiteral("cancelOperation: %1").arg(errorText(e)));
    }
}

void TFbDatabase::Silenced()
{
    if (FNoAnswer.exchange(true, std::memory_order_relaxed))
        return;
    FLost.store(true, std::memory_order_relaxed);
    LogError(QStringLiteral("%1: the server was silent for %2 s, the connection is cut")
                 .arg(FDatabaseName)
                 .arg(FResponseTimeout));
}

void TFbDatabase::stopWatching()
{
    if (std::exchange(FWatched, false))
        TFbSilenceWatch::Instance().Remove(this);
}

namespace {
constexpr std::size_t IdleStatementsKept = 64;

void freeStatement(IStatement *statement)
{
    try {
        Status status;
        statement->free(&status);
    } catch (const FbException &) {
        statement->release();
    }
}
} // namespace

IStatement *TFbDatabase::TakePreparedStatement(
    const QByteArray &sql, std::shared_ptr<const TFbInputLayout> *input)
{
    const std::lock_guard lock(FIdleMutex);
    for (auto it = FIdleStatements.rbegin(); it != FIdleStatements.rend(); ++it)
        if (it->Sql == sql) {
            IStatement *statement = it->Statement;
            if (input)
                *input = std::move(it->Input);
            FIdleStatements.erase(std::next(it).base());
            return statement;
        }
    return nullptr;
}

void TFbDatabase::KeepPreparedStatement(
    const QByteArray &sql, IStatement *statement, std::shared_ptr<const TFbInputLayout> input)
{
    IStatement *dropped = statement;
    if (FAttachment) {
        const std::lock_guard lock(FIdleMutex);
        FIdleStatements.push_back({ sql, statement, std::move(input) });
        dropped = nullptr;
        if (FIdleStatements.size() > IdleStatementsKept) {
            dropped = FIdleStatements.front().Statement;
            FIdleStatements.pop_front();
        }
    }
    if (dropped) {
        const std::lock_guard use(FEngineUse);
        freeStatement(dropped);
    }
}

void TFbDatabase::FreePreparedStatements()
{
    std::deque<TIdleStatement> idle;
    {
        const std::lock_guard lock(FIdleMutex);
        idle.swap(FIdleStatements);
    }
    const std::lock_guard use(FEngineUse);
    for (const TIdleStatement &i : idle)
        freeStatement(i.Statement);
}

// --- transaction ----------------------------------------------------------------

void TFbLockWait::SetLimitSeconds(int seconds)
{
    lockWaitLimit.store(std::clamp(seconds, MinLimitSeconds, MaxLimitSeconds), std::memory_order_relaxed);
}

int TFbLockWait::LimitSeconds()
{
    return lockWaitLimit.load(std::memory_order_relaxed);
}

TFbLockWait::Observer TFbLockWait::SetObserver(Observer observer)
{
    const std::lock_guard lock(lockWaitObserverMutex);
    std::swap(lockWaitObserver, observer);
    return observer;
}

EDatabaseRowChanged::EDatabaseRowChanged(const QString &context)
    : EDatabaseError(Text(), context)
{
}

QString EDatabaseRowChanged::Text()
{
    return QStringLiteral(
        "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert oder gelöscht. "
        "Bitte laden Sie ihn neu.");
}

namespace {
QString lostCause()
{
    return QStringLiteral(
        "Die Verbindung zur Datenbank wurde unterbrochen (Netzwerk, Neustart oder Herunterfahren des "
        "Datenbankservers).");
}
} // namespace

EDatabaseConnectionLost::EDatabaseConnectionLost(const QString &context)
    : EDatabaseConnectionLost(lostCause(),
        QStringLiteral(" Es wurde nichts gespeichert; Ihre Eingaben bleiben erhalten. Bitte versuchen Sie es "
                       "erneut: Die Verbindung wird dabei neu aufgebaut."),
        context)
{
}

EDatabaseConnectionLost::EDatabaseConnectionLost(
    const QString &cause, const QString &advice, const QString &context)
    : EDatabaseError(cause + advice, context)
    , FCause(cause)
{
}

QString EDatabaseConnectionLost::Text()
{
    return EDatabaseConnectionLost().Message();
}

EDatabaseConnectionLost EDatabaseConnectionLost::DuringCommit(const QString &context)
{
    const QString broke
        = QStringLiteral("Die Verbindung zur Datenbank wurde beim Speichern unterbrochen. Ob die "
                         "Änderungen gespeichert wurden, ist nicht sicher");
    EDatabaseConnectionLost lost(broke,
        QStringLiteral(
            "; Ihre Eingaben bleiben erhalten. Bitte laden Sie die Daten neu und prüfen Sie sie, bevor "
            "Sie erneut speichern."),
        context);
    lost.FCause = broke + u'.';
    return lost;
}

EDatabaseConnectionLost EDatabaseConnectionLost::NoAnswer(int seconds, const QString &context)
{
    return EDatabaseConnectionLost(
        QStringLiteral("Die Verbindung zur Datenbank wurde unterbrochen: Der Datenbankserver hat %1 Sekunden "
                       "lang nicht geantwortet (Netzwerk unterbrochen oder Server angehalten).")
            .arg(seconds),
        QStringLiteral(" Es wurde nichts gespeichert; Ihre Eingaben bleiben erhalten. Bitte prüfen Sie das "
                       "Netzwerk und versuchen Sie es erneut."),
        context);
}

EDatabaseReferenceError::EDatabaseReferenceError(
    const QString &message, QString constraint, TKind kind, const QString &context)
    : EDatabaseError(message, context)
    , FConstraint(std::move(constraint))
    , FKind(kind)
{
}

EDatabaseLockConflict::EDatabaseLockConflict(const QString &context)
    : EDatabaseError(
        QStringLiteral("Der Datensatz wird von einem anderen Arbeitsplatz gehalten, der ihn gerade "
                       "speichert. Ihre Eingaben bleiben erhalten; bitte speichern Sie in einem Moment "
                       "erneut. Hängt das Programm an jenem Arbeitsplatz, wird der Datensatz frei, sobald "
                       "es dort beendet wird; ist jener Rechner ausgeschaltet oder vom Netzwerk getrennt, "
                       "gibt ihn der Datenbankserver frei, sobald er den Ausfall bemerkt (je nach "
                       "Einrichtung des Servers nach etwa zwei Minuten oder erst nach einer Viertelstunde "
                       "bis über zwei Stunden)."),
        context)
{
}

TFbTransaction::TFbTransaction(
    TFbDatabase &db, TFbIsolation isolation, TFbLockWaitMode waitMode, TFbTransactionStart start)
    : FDatabase(db)
    , FIsolation(isolation)
    , FPollsForLocks(isolation == TFbIsolation::ReadCommitted && waitMode == TFbLockWaitMode::Poll)
    , FLockWaitLeft(std::chrono::seconds(TFbLockWait::LimitSeconds()))
{
    if (!db.Connected())
        throw EDatabaseError(
            QStringLiteral("Keine Verbindung zur Datenbank."), QStringLiteral("StartTransaction"));
    if (db.Lost())
        throw EDatabaseConnectionLost(QStringLiteral("StartTransaction"));
    FStartPending = true;
    if (start == TFbTransactionStart::Now || isolation != TFbIsolation::ReadCommitted)
        this->start();
}

void TFbTransaction::start()
{
    FStartPending = false;
    TFbDatabase &db = FDatabase;
    if (db.Lost())
        throw EDatabaseConnectionLost(QStringLiteral("StartTransaction"));
    const TFbIsolation isolation = FIsolation;
    guarded(&db, QStringLiteral("StartTransaction"), [&] {
        Status status;
        IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&status, isc_tpb_write);
        if (isolation == TFbIsolation::Snapshot) {
            tpb->insertTag(&status, isc_tpb_concurrency);
        } else {
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
        }
        if (FPollsForLocks) {
            tpb->insertTag(&status, isc_tpb_nowait);
        } else {
            tpb->insertTag(&status, isc_tpb_wait);
            tpb->insertInt(&status, isc_tpb_lock_timeout,
                isolation == TFbIsolation::ReadCommitted ? LockWaitStepSeconds : TFbLockWait::LimitSeconds());
        }
        const auto dispose = qScopeGuard([&] { tpb->dispose(); });
        FTransaction = db.Attachment()->startTransaction(
            &status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    });
}

TFbTransaction::~TFbTransaction()
{
    try {
        Rollback();
    } catch (...) {
    }
}

qint64 TFbTransaction::Id()
{
    if (FId != 0 || !Handle())
        return FId;
    guarded(&FDatabase, QStringLiteral("TransactionInfo"), [&] {
        Status status;
        const unsigned char items[] = { isc_info_tra_id, isc_info_end };
        unsigned char buffer[32] = {};
        FTransaction->getInfo(&status, sizeof items, items, sizeof buffer, buffer);
        if (buffer[0] != isc_info_tra_id)
            return;
        const int length = buffer[1] | (buffer[2] << 8);
        qint64 id = 0;
        for (int i = length - 1; i >= 0 && 3 + i < static_cast<int>(sizeof buffer); --i)
            id = (id << 8) | buffer[3 + i];
        FId = id;
    });
    return FId;
}

void TFbTransaction::stopFetchingAhead()
{
    for (TFbQuery *query : std::exchange(FFetchingAhead, {}))
        query->FPrefetch.reset();
}

void TFbTransaction::Commit()
{
    FStartPending = false; // a transaction that never began has nothing to commit
    if (!FTransaction)
        return;
    stopFetchingAhead();
    // lock rows live only while a save holds them: removed in the transaction that took them
    if (FRowLocks)
        FRowLocks->ReleaseLockRows();
    try {
        const std::lock_guard use(FDatabase.EngineUse());
        Status status;
        FTransaction->commit(&status);
    } catch (const FbException &e) {
        if (!isConnectionLost(e))
            raise(e, QStringLiteral("Commit"));
        // the commit may have reached the server before the connection broke
        LogError(QStringLiteral("Commit: %1").arg(errorText(e)));
        FDatabase.NoteLost();
        FTransaction->release();
        FTransaction = nullptr;
        throw EDatabaseConnectionLost::DuringCommit(QStringLiteral("Commit"));
    }
    FTransaction = nullptr;
}

void TFbTransaction::Rollback()
{
    FStartPending = false;
    if (!FTransaction)
        return;
    stopFetchingAhead();
    ITransaction *t = FTransaction;
    FTransaction = nullptr;
    if (FDatabase.Lost()) {
        // the server ended the transaction with the connection
        t->release();
        return;
    }
    guarded(&FDatabase, QStringLiteral("Rollback"), [&] {
        Status status;
        // a failed call leaves the handle to us; a successful one has freed it
        auto release = qScopeGuard([&] { t->release(); });
        t->rollback(&status);
        release.dismiss();
    });
}

TRowLockSet &TFbTransaction::RowLocks()
{
    if (!FRowLocks)
        FRowLocks = std::make_unique<TRowLockSet>(*this);
    return *FRowLocks;
}

bool TFbTransaction::InsertedRow(const QString &table, const QString &oid)
{
    const auto rows = FInsertedRows.find(table);
    if (rows == FInsertedRows.end())
        return false;
    TInsertedRows &r = *rows;
    if (r.Indexed < r.Rows.size()) {
        r.Index.reserve(static_cast<qsizetype>(r.Rows.size()));
        for (; r.Indexed < r.Rows.size(); ++r.Indexed)
            r.Index.insert(r.Rows[r.Indexed]);
    }
    return r.Index.contains(oid);
}

void TFbTransaction::ExecuteImmediate(const QString &sql)
{
    ForgetInsertedRows();
    FDatabase.FreePreparedStatements();
    const QByteArray text = sql.toUtf8();
    waitingForLocks(*this, QStringLiteral("ExecuteImmediate"), [&] {
        Status status;
        FDatabase.Attachment()->execute(&status, Handle(), static_cast<unsigned>(text.size()),
            text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    });
}

// --- query ------------------------------------------------------------------------

struct TFbQuery::Param
{
    enum Kind { Null, String, Int, Float, Curr, Date, Bool, Bytes } kind = Null;
    bool given = false;
    QString s;
    QByteArray b;
    qint64 i = 0;
    double d = 0;
};

struct TFbQuery::InputSlot
{
    // as the server describes the marker
    unsigned serverType = 0;
    unsigned serverLength = 0;
    bool serverUtf8Text = false; // a text blob in UTF-8
    // as the message carries it; a type of 0 keeps the server's description
    unsigned type = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    // where the message has it
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool operator==(const InputSlot &o) const
    {
        return type == o.type && length == o.length && scale == o.scale && charSet == o.charSet;
    }
};

struct TFbInputLayout
{
    std::vector<TFbQuery::InputSlot> Slots;
    IMessageMetadata *Meta = nullptr; // one reference of its own
    unsigned MessageLength = 0;
    TFbInputLayout(std::vector<TFbQuery::InputSlot> slots, IMessageMetadata *meta, unsigned length)
        : Slots(std::move(slots))
        , Meta(meta)
        , MessageLength(length)
    {
        Meta->addRef();
    }
    ~TFbInputLayout() { Meta->release(); }
    TFbInputLayout(const TFbInputLayout &) = delete;
    TFbInputLayout &operator=(const TFbInputLayout &) = delete;
};

namespace {

bool isAscii(QByteArrayView bytes)
{
    unsigned char bits = 0; // without an early exit the compiler checks many bytes at once
    for (const char b : bytes)
        bits |= static_cast<unsigned char>(b);
    return bits < 0x80;
}

} // namespace

struct TFbQuery::Column
{
    QString name;
    QString source; // "RELATION.FIELD" of a table's column, else empty
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    // The last texts read from this column: an equal value comes back sharing one of them
    // (the OIDs of a few parents, codes) rather than as a string of its own. Given up for a
    // column whose values seldom repeat.
    mutable std::array<QString, 4> recent;
    mutable unsigned recentNext = 0;
    mutable unsigned reads = 0;
    mutable unsigned repeats = 0;
    QString latin1Text(QLatin1StringView raw) const;
};

QString TFbQuery::Column::latin1Text(QLatin1StringView raw) const
{
    constexpr unsigned Trial = 64; // reads before a column's repeats are judged
    if (raw.isEmpty() || (reads >= Trial && repeats * 8 < reads))
        return QString(raw);
    ++reads;
    for (const QString &s : recent)
        if (s == raw) {
            ++repeats;
            return s;
        }
    QString &slot = recent[recentNext];
    recentNext = (recentNext + 1) % recent.size();
    slot = QString(raw);
    return slot;
}

namespace {

// The thread that fetches long reads ahead, kept for the process's life: a thread per read
// would pay its start and the engine's set-up for a new thread each time. It serves one read
// at a time; another long read meanwhile fetches its rows itself.
class TFetchThread
{
public:
    static TFetchThread &Instance()
    {
        static auto *const thread = new TFetchThread; // waits idle at the process's end
        return *thread;
    }
    bool TryStart(std::function<void()> job)
    {
        const std::lock_guard lock(FMutex);
        if (FBusy)
            return false;
        FBusy = true;
        FJob = std::move(job);
        FChanged.notify_one();
        return true;
    }

private:
    TFetchThread()
    {
        std::thread([this] { serve(); }).detach();
    }
    void serve()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(FMutex);
                FChanged.wait(lock, [this] { return bool(FJob); });
                job = std::exchange(FJob, nullptr);
            }
            job();
            const std::lock_guard lock(FMutex);
            FBusy = false;
        }
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::function<void()> FJob;
    bool FBusy = false;
};

} // namespace

// Fetches the runs of a long read on the fetching thread, a few runs ahead of the reader, so
// that the engine's work and the mapping of the rows before overlap. That thread touches the
// cursor and the buffers of the runs only; the reader takes the runs in their order, and a
// failed fetch reaches it where the reader would have met it.
class TFbQuery::Prefetch
{
public:
    /// nullptr while the fetching thread serves another read.
    static std::unique_ptr<Prefetch> Start(
        TFbDatabase &db, IResultSet *cursor, std::size_t stride, std::size_t runRows)
    {
        auto prefetch = std::unique_ptr<Prefetch>(new Prefetch(db, cursor, stride, runRows));
        if (!TFetchThread::Instance().TryStart([p = prefetch.get()] { p->fetch(); })) {
            prefetch->FFinished = true; // nothing to wait for
            return nullptr;
        }
        return prefetch;
    }
    ~Prefetch()
    {
        std::unique_lock lock(FMutex);
        FStop = true;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FFinished; });
    }
    Prefetch(const Prefetch &) = delete;
    Prefetch &operator=(const Prefetch &) = delete;

    /// Waits for the next run and puts it into buffer, whose run goes back to the fetching
    /// thread; returns its rows, 0 at the cursor's end. Raises the failure of its fetch.
    std::size_t Take(std::vector<unsigned char> &buffer)
    {
        std::unique_lock lock(FMutex);
        if (FFull.empty() && !FFinished) {
            // The mapping is quicker than the fetch: woken for a few runs at once, the reader
            // sleeps and wakes less often.
            FReaderWaits = true;
            FChanged.wait(lock, [this] { return FFull.size() >= WakeRuns || FFinished; });
            FReaderWaits = false;
        }
        if (FFull.empty()) {
            if (FError)
                std::rethrow_exception(std::exchange(FError, nullptr));
            return 0;
        }
        TRun run = std::move(FFull.front());
        FFull.pop_front();
        FFree.push_back(std::move(buffer));
        buffer = std::move(run.Bytes);
        if (FFetchWaits)
            FChanged.notify_all();
        return run.Rows;
    }

private:
    static constexpr std::size_t RunsAhead = 64;
    static constexpr std::size_t WakeRuns = 4;
    struct TRun
    {
        std::vector<unsigned char> Bytes;
        std::size_t Rows = 0;
    };

    Prefetch(TFbDatabase &db, IResultSet *cursor, std::size_t stride, std::size_t runRows)
        : FDatabase(db)
        , FCursor(cursor)
        , FStride(stride)
        , FRunRows(runRows)
        , FFree(RunsAhead)
    {
    }

    void fetch()
    {
        Status status;
        for (;;) {
            std::vector<unsigned char> bytes;
            {
                std::unique_lock lock(FMutex);
                FFetchWaits = true;
                FChanged.wait(lock, [this] { return FStop || !FFree.empty(); });
                FFetchWaits = false;
                if (FStop) {
                    FFinished = true;
                    FChanged.notify_all(); // under the lock: the reader may free this then
                    return;
                }
                bytes = std::move(FFree.back());
                FFree.pop_back();
            }
            bytes.resize(FRunRows * FStride);
            std::size_t rows = 0;
            bool end = false;
            std::exception_ptr error;
            try {
                const std::lock_guard use(FDatabase.EngineUse());
                while (rows < FRunRows && !end) {
                    end = FCursor->fetchNext(&status, bytes.data() + rows * FStride) != IStatus::RESULT_OK;
                    rows += end ? 0 : 1;
                }
            } catch (...) {
                error = std::current_exception();
                end = true;
            }
            const std::lock_guard lock(FMutex);
            if (rows > 0)
                FFull.push_back({ std::move(bytes), rows });
            FError = error;
            FFinished = end;
            if (end || (FReaderWaits && FFull.size() >= WakeRuns))
                FChanged.notify_all();
            if (end)
                return;
        }
    }

    TFbDatabase &FDatabase;
    IResultSet *const FCursor;
    const std::size_t FStride;
    const std::size_t FRunRows;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TRun> FFull;
    std::vector<std::vector<unsigned char>> FFree;
    bool FStop = false;
    bool FFinished = false; // the fetching thread is done with this read
    bool FReaderWaits = false;
    bool FFetchWaits = false;
    std::exception_ptr FError;
};

TFbQuery::TFbQuery(TFbDatabase &db, TFbTransaction &transaction)
    : FDatabase(db)
    , FTransaction(transaction)
{
}

TFbQuery::~TFbQuery()
{
    bool closed = true;
    try {
        Close();
    } catch (...) {
        closed = false;
    }
    if (closed)
        ReleaseStatement();
    else if (FStatement) {
        const std::lock_guard use(FDatabase.EngineUse());
        freeStatement(FStatement); // a cursor that would not close must not reach another query
    }
    if (FInMeta)
        FInMeta->release();
    if (FOutMeta)
        FOutMeta->release();
}

void TFbQuery::ReleaseStatement()
{
    if (!FStatement)
        return;
    IStatement *statement = FStatement;
    FStatement = nullptr;
    std::shared_ptr<const TFbInputLayout> input;
    if (FInMeta && !FInSlots.empty())
        input = std::make_shared<const TFbInputLayout>(
            FInSlots, FInMeta, static_cast<unsigned>(FInBuffer.size()));
    FDatabase.KeepPreparedStatement(FPreparedSQL, statement, std::move(input));
}

namespace {

// A statement's text with positional markers and its parameters, by their upper-cased names.
struct TParsedSql
{
    QByteArray Prepared;
    std::vector<QString> Positions; // per marker
    std::vector<int> MarkerParams; // per marker: its parameter
    std::vector<QString> ParamNames; // in the order of first appearance
    QHash<QString, int> ParamIndex;
};

TParsedSql parseSql(const QString &sql)
{
    TParsedSql parsed;
    // Markers are replaced outside literals, quoted identifiers and comments.
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            parsed.Positions.push_back(sql.mid(i + 1, j - i - 1).toUpper());
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    parsed.Prepared = out.toUtf8();
    parsed.MarkerParams.reserve(parsed.Positions.size());
    for (const QString &name : parsed.Positions) {
        const auto known = parsed.ParamIndex.constFind(name);
        if (known != parsed.ParamIndex.cend()) {
            parsed.MarkerParams.push_back(*known);
            continue;
        }
        const int index = static_cast<int>(parsed.ParamNames.size());
        parsed.ParamNames.push_back(name);
        parsed.ParamIndex.insert(name, index);
        parsed.MarkerParams.push_back(index);
    }
    return parsed;
}

// Visitors set the same few statements for every object they write, each time in a query of
// their run: a text is taken apart once per thread.
const TParsedSql &parsedSql(const QString &sql)
{
    static thread_local QHash<QString, TParsedSql> known;
    const auto found = known.constFind(sql);
    if (found != known.cend())
        return *found;
    // texts made for one use (IN lists of their length) must not pile up
    if (known.size() >= 512)
        known.clear();
    return *known.insert(sql, parseSql(sql));
}

} // namespace

void TFbQuery::SetSQLText(const QString &sql)
{
    // A visitor sets its statement again for every row, mostly through the same string.
    if ((sql.constData() == FSQL.constData() && sql.size() == FSQL.size()) || sql == FSQL)
        return;
    Close();
    ReleaseStatement();
    FSQL = sql;
    FRowsAffected = 0;
    FGivenOrder.clear();
    FNextGiven = 0;
    // values belong to the statement they were given for
    FMarkerParams.clear();
    FParamNames.clear();
    FParamValues.clear();
    FParamIndex.clear();
    if (FInMeta) {
        FInMeta->release();
        FInMeta = nullptr;
    }
    FInSlots.clear();
    FInBuffer.clear();
    if (FOutMeta) {
        FOutMeta->release();
        FOutMeta = nullptr;
    }
    FColumns.clear();
    FColumnIndex.clear();
    FResolved.clear();
    const TParsedSql &parsed = parsedSql(sql);
    FPreparedSQL = parsed.Prepared;
    FPositions = parsed.Positions;
    FMarkerParams = parsed.MarkerParams;
    FParamNames = parsed.ParamNames;
    FParamIndex = parsed.ParamIndex;
    FParamValues.resize(FParamNames.size());
}

void TFbQuery::SetSQLTextKeepingParams(const QString &sql)
{
    if (sql == FSQL)
        return;
    const std::vector<QString> names = std::move(FParamNames);
    std::vector<Param> values = std::move(FParamValues);
    SetSQLText(sql);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto now = FParamIndex.constFind(names[i]);
        if (values[i].given && now != FParamIndex.cend())
            FParamValues[static_cast<std::size_t>(*now)] = std::move(values[i]);
    }
}

namespace {
std::atomic<qint64> blobsWritten { 0 };
} // namespace

qint64 TFbDatabase::BlobsWritten()
{
    return blobsWritten.load(std::memory_order_relaxed);
}

QByteArray TFbQuery::BlobDigest(const QByteArray *bytes)
{
    // The program reads a NULL field as an empty one: both have one fingerprint, never the
    // length of a hash.
    if (!bytes || bytes->isEmpty())
        return QByteArrayLiteral("EMPTY");
    return QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
}

QString TFbQuery::ParamStringValue(const QString &name) const
{
    const Param *p = GivenParam(name);
    return p && p->kind == Param::String ? p->s : QString();
}

QByteArray TFbQuery::ParamBlobDigest(const QString &name) const
{
    const Param *given = GivenParam(name);
    if (!given)
        return {};
    const Param &p = *given;
    switch (p.kind) {
    case Param::Null:
        return BlobDigest(nullptr);
    case Param::String: {
        const QByteArray bytes = p.s.toUtf8();
        return BlobDigest(&bytes);
    }
    case Param::Bytes:
        return BlobDigest(&p.b);
    default:
        return {};
    }
}

void TFbQuery::ForEachReadBlobDigest(const std::function<void(const QString &, const QByteArray &)> &f) const
{
    for (const auto &[index, digest] : FReadBlobDigests) {
        const QString &source = FColumns.at(static_cast<size_t>(index)).source;
        if (!source.isEmpty())
            f(source, digest);
    }
}

const QHash<QString, QByteArray> &TFbQuery::ReadBlobDigests() const
{
    if (FReadBlobDigests != FDigestTableRow) {
        FDigestTable.clear();
        ForEachReadBlobDigest(
            [this](const QString &source, const QByteArray &digest) { FDigestTable.insert(source, digest); });
        FDigestTableRow = FReadBlobDigests;
    }
    return FDigestTable;
}

void TFbQuery::rememberBlobDigest(int index, QByteArray digest) const
{
    for (auto &[known, value] : FReadBlobDigests)
        if (known == index) {
            value = std::move(digest);
            return;
        }
    FReadBlobDigests.emplace_back(index, std::move(digest));
}

QStringList TFbQuery::ParamNames() const
{
    return QStringList(FParamNames.cbegin(), FParamNames.cend());
}

int TFbQuery::paramIndex(const QString &name)
{
    auto found = FParamIndex.constFind(name);
    if (found == FParamIndex.cend()) {
        const auto known = FParamIndex.constFind(name.toUpper());
        // A misspelt name would otherwise leave its placeholder NULL without a word.
        if (known == FParamIndex.cend())
            throw EDatabaseError(QStringLiteral("Die Abfrage hat keinen Parameter \"%1\".").arg(name),
                QStringLiteral("SetupParams"));
        found = FParamIndex.insert(name, *known);
    }
    return *found;
}

TFbQuery::Param &TFbQuery::Slot(const QString &name)
{
    const std::size_t at = FNextGiven;
    int index;
    if (at < FGivenOrder.size() && FGivenOrder[at].Name.constData() == name.constData()
        && FGivenOrder[at].Name.size() == name.size()) {
        index = FGivenOrder[at].Index;
    } else {
        index = paramIndex(name);
        if (at < FGivenOrder.size())
            FGivenOrder[at] = { name, index };
        else
            FGivenOrder.push_back({ name, index });
    }
    FNextGiven = at + 1;
    Param &p = FParamValues[static_cast<std::size_t>(index)];
    p.given = true;
    return p;
}

const TFbQuery::Param *TFbQuery::GivenParam(const QString &name) const
{
    auto found = FParamIndex.constFind(name);
    if (found == FParamIndex.cend())
        found = FParamIndex.constFind(name.toUpper());
    if (found == FParamIndex.cend())
        return nullptr;
    const Param &p = FParamValues[static_cast<std::size_t>(*found)];
    return p.given ? &p : nullptr;
}

void TFbQuery::ParamAsString(const QString &name, const QString &value)
{
    Param &p = Slot(name);
    p.kind = Param::String;
    p.s = value;
}

void TFbQuery::ParamAsInteger(const QString &name, qint64 value)
{
    Param &p = Slot(name);
    p.kind = Param::Int;
    p.i = value;
}

void TFbQuery::ParamAsFloat(const QString &name, double value)
{
    Param &p = Slot(name);
    p.kind = Param::Float;
    p.d = value;
}

void TFbQuery::ParamAsCurrency(const QString &name, Currency value)
{
    Param &p = Slot(name);
    p.kind = Param::Curr;
    p.i = value.Raw();
}

void TFbQuery::ParamAsDateTime(const QString &name, TDateTime value)
{
    if (!IsCalendarValue(value))
        throw EDatabaseError(QStringLiteral("Das Datum für \"%1\" liegt außerhalb des Kalenders.").arg(name),
            QStringLiteral("SetupParams"));
    Param &p = Slot(name);
    p.kind = Param::Date;
    p.d = value;
}

void TFbQuery::ParamAsBoolean(const QString &name, bool value)
{
    Param &p = Slot(name);
    p.kind = Param::Bool;
    p.i = value ? 1 : 0;
}

void TFbQuery::ParamAsBytes(const QString &name, const QByteArray &value)
{
    Param &p = Slot(name);
    p.kind = Param::Bytes;
    p.b = value;
}

void TFbQuery::ParamIsNull(const QString &name)
{
    Slot(name).kind = Param::Null;
}

void TFbQuery::ClearParams()
{
    for (Param &p : FParamValues)
        p = Param();
}

void TFbQuery::Prepare()
{
    if (FStatement)
        return;
    if (FPreparedSQL.isEmpty())
        throw EDatabaseError(QStringLiteral("Die Abfrage hat keinen SQL-Text."), QStringLiteral("Prepare"));
    std::shared_ptr<const TFbInputLayout> input;
    FStatement = FDatabase.TakePreparedStatement(FPreparedSQL, &input);
    if (FStatement) {
        if (input && FInSlots.empty() && !FInMeta) {
            FInSlots = input->Slots;
            FInMeta = input->Meta;
            FInMeta->addRef();
            FInBuffer.assign(input->MessageLength, 0);
        }
        return;
    }
    guarded(&FDatabase, QStringLiteral("Prepare"), [&] {
        Status status;
        FStatement = FDatabase.Attachment()->prepare(&status, FTransaction.Handle(),
            static_cast<unsigned>(FPreparedSQL.size()), FPreparedSQL.constData(), SQL_DIALECT_V6,
            IStatement::PREPARE_PREFETCH_METADATA);
    });
}

void TFbQuery::BuildInput()
{
    if (FPositions.empty()) {
        FInBuffer.clear();
        return;
    }
    for (std::size_t i = 0; i < FParamValues.size(); ++i)
        if (!FParamValues[i].given)
            throw EDatabaseError(
                QStringLiteral("Der Parameter \"%1\" der Abfrage hat keinen Wert.").arg(FParamNames[i]),
                QStringLiteral("SetupParams"));
    guarded(&FDatabase, QStringLiteral("SetupParams"), [&] {
        if (FInSlots.empty()) {
            Status status;
            IMessageMetadata *server = FStatement->getInputMetadata(&status);
            const auto release = qScopeGuard([server] { server->release(); });
            FInSlots.resize(server->getCount(&status));
            for (unsigned i = 0; i < FInSlots.size(); ++i) {
                FInSlots[i].serverType = server->getType(&status, i);
                FInSlots[i].serverLength = server->getLength(&status, i);
                FInSlots[i].serverUtf8Text = FInSlots[i].serverType == SQL_BLOB
                    && server->getSubType(&status, i) == 1 && server->getCharSet(&status, i) == CharsetUtf8;
            }
        }
        const std::size_t count = FInSlots.size();
        FTexts.resize(count);
        FDirectTexts.assign(count, false);
        // An empty text for a blob goes as NULL: an empty blob costs a blob to write and one to
        // open, read and close at every read, and the program reads NULL as empty.
        auto value = [&](std::size_t i) -> const Param * {
            const Param *p = i < FMarkerParams.size()
                ? &FParamValues[static_cast<std::size_t>(FMarkerParams[i])]
                : nullptr;
            return p && p->kind == Param::String && p->s.isEmpty() && FInSlots[i].serverType == SQL_BLOB
                ? nullptr
                : p;
        };
        // The message's layout for these values: a text takes the length the server gives its
        // marker when it fits, so that a statement run again and again keeps one layout.
        FLayout = FInSlots;
        for (std::size_t i = 0; i < count; ++i) {
            const Param *p = value(i);
            InputSlot &slot = FLayout[i];
            // NULL keeps the slot as the last row described it, so that a column that is NULL
            // in some rows only keeps one layout
            if (!p || p->kind == Param::Null)
                continue;
            const unsigned lastLength = slot.type == SQL_VARYING ? slot.length : 0;
            slot.type = 0;
            auto describe = [&](unsigned type, unsigned length, int scale = 0, unsigned charSet = 0) {
                slot.type = type;
                slot.length = length;
                slot.scale = scale;
                slot.charSet = charSet;
            };
            if (slot.serverType == SQL_BLOB) {
                // A text blob's value that fits a VARCHAR goes to the engine as one, which
                // stores it as the blob: no blob of our own to create, fill and close. Its
                // length grows in steps and is kept, so that the layout rarely changes.
                if (!slot.serverUtf8Text || p->kind != Param::String)
                    continue; // the server's description: a blob of our own, written first
                auto room = [&](qsizetype bytes) {
                    return std::max(lastLength,
                        std::min(
                            MaxVaryingLength, std::bit_ceil(std::max(static_cast<unsigned>(bytes), 256u))));
                };
                if (p->s.size() * 3 <= MaxVaryingLength) {
                    FDirectTexts[i] = true;
                    describe(SQL_VARYING, room(p->s.size() * 3), 0, CharsetUtf8);
                } else {
                    FTexts[i] = p->s.toUtf8();
                    if (FTexts[i].size() <= MaxVaryingLength)
                        describe(SQL_VARYING, room(FTexts[i].size()), 0, CharsetUtf8);
                }
                continue;
            }
            const bool textMarker = slot.serverType == SQL_TEXT || slot.serverType == SQL_VARYING;
            auto text = [&](const QByteArray &bytes) {
                return static_cast<unsigned>(textMarker && bytes.size() <= slot.serverLength
                        ? std::max<qsizetype>(slot.serverLength, 1)
                        : std::max<qsizetype>(bytes.size(), 1));
            };
            switch (p->kind) {
            case Param::String:
                // Three bytes of UTF-8 at most per UTF-16 unit: a text that surely fits the
                // marker's length goes into the message without a copy of its own.
                if (textMarker && p->s.size() * 3 <= slot.serverLength) {
                    FDirectTexts[i] = true;
                    describe(SQL_VARYING, std::max(slot.serverLength, 1u), 0, CharsetUtf8);
                } else {
                    FTexts[i] = p->s.toUtf8();
                    describe(SQL_VARYING, text(FTexts[i]), 0, CharsetUtf8);
                }
                break;
            case Param::Bytes:
                FTexts[i] = p->b;
                describe(SQL_VARYING, text(FTexts[i]), 0, 1); // OCTETS
                break;
            case Param::Int:
                describe(SQL_INT64, sizeof(qint64));
                break;
            case Param::Curr:
                describe(SQL_INT64, sizeof(qint64), -4);
                break;
            case Param::Float:
                describe(SQL_DOUBLE, sizeof(double));
                break;
            case Param::Date:
                describe(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
                break;
            case Param::Bool:
                describe(SQL_BOOLEAN, 1);
                break;
            case Param::Null:
                break;
            }
        }
        if (!FInMeta || FLayout != FInSlots) {
            Status status;
            if (FInMeta) {
                FInMeta->release();
                FInMeta = nullptr;
            }
            IMessageMetadata *server = FStatement->getInputMetadata(&status);
            const auto release = qScopeGuard([server] { server->release(); });
            IMetadataBuilder *builder = server->getBuilder(&status);
            const auto releaseBuilder = qScopeGuard([builder] { builder->release(); });
            for (unsigned i = 0; i < count; ++i) {
                const InputSlot &slot = FLayout[i];
                if (slot.type == 0)
                    continue;
                // The builder keeps the server's length unless told: set type, length and scale together.
                builder->setType(&status, i, slot.type);
                builder->setLength(&status, i, slot.length);
                builder->setScale(&status, i, slot.scale);
                builder->setSubType(&status, i, 0);
                builder->setCharSet(&status, i, slot.charSet);
            }
            FInMeta = builder->getMetadata(&status);
            for (unsigned i = 0; i < count; ++i) {
                FLayout[i].offset = FInMeta->getOffset(&status, i);
                FLayout[i].nullOffset = FInMeta->getNullOffset(&status, i);
            }
            std::swap(FInSlots, FLayout);
            FInBuffer.assign(FInMeta->getMessageLength(&status), 0);
        }
        unsigned char *buf = FInBuffer.data();
        for (unsigned i = 0; i < count; ++i) {
            const Param *p = value(i);
            const InputSlot &slot = FInSlots[i];
            auto *data = buf + slot.offset;
            auto *null = reinterpret_cast<short *>(buf + slot.nullOffset);
            if (!p || p->kind == Param::Null) {
                *null = -1;
                continue;
            }
            *null = 0;
            if (slot.serverType == SQL_BLOB && slot.type == 0) {
                // a long UTF-8 text was encoded when its layout was chosen
                const QByteArray bytes = p->kind == Param::Bytes ? p->b
                    : p->kind != Param::String                   ? QByteArray()
                    : slot.serverUtf8Text                        ? FTexts[i]
                                                                 : p->s.toUtf8();
                Status status;
                ISC_QUAD id;
                IBlob *blob
                    = FDatabase.Attachment()->createBlob(&status, FTransaction.Handle(), &id, 0, nullptr);
                for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
                    const auto len = static_cast<unsigned>(std::min<qsizetype>(32768, bytes.size() - pos));
                    blob->putSegment(&status, len, bytes.constData() + pos);
                }
                blob->close(&status);
                blobsWritten.fetch_add(1, std::memory_order_relaxed);
                std::memcpy(data, &id, sizeof id);
                continue;
            }
            switch (p->kind) {
            case Param::String:
            case Param::Bytes: {
                unsigned short len;
                if (FDirectTexts[i]) {
                    static thread_local QStringEncoder utf8(
                        QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                    char *start = reinterpret_cast<char *>(data) + sizeof len;
                    len = static_cast<unsigned short>(utf8.appendToBuffer(start, p->s) - start);
                } else {
                    len = static_cast<unsigned short>(FTexts[i].size());
                    std::memcpy(data + sizeof len, FTexts[i].constData(), len);
                }
                std::memcpy(data, &len, sizeof len);
                if (slot.serverType == SQL_BLOB)
                    blobsWritten.fetch_add(1, std::memory_order_relaxed);
                break;
            }
            case Param::Int:
            case Param::Curr:
                std::memcpy(data, &p->i, sizeof(qint64));
                break;
            case Param::Float:
                std::memcpy(data, &p->d, sizeof(double));
                break;
            case Param::Date: {
                const ISC_TIMESTAMP ts = toTimestamp(p->d);
                std::memcpy(data, &ts, sizeof ts);
                break;
            }
            case Param::Bool:
                *data = p->i ? 1 : 0;
                break;
            case Param::Null:
                break;
            }
        }
    });
}

void TFbQuery::PrepareOutput()
{
    if (FOutMeta)
        return;
    guarded(&FDatabase, QStringLiteral("Describe"), [&] {
        Status status;
        FOutMeta = FStatement->getOutputMetadata(&status);
        const unsigned count = FOutMeta->getCount(&status);
        FColumns.clear();
        FColumnIndex.clear();
        FResolved.clear();
        FDigestTableRow.clear();
        FDigestTable.clear();
        FColumns.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            c.name = QString::fromUtf8(FOutMeta->getAlias(&status, i));
            const char *relation = FOutMeta->getRelation(&status, i);
            const char *field = FOutMeta->getField(&status, i);
            if (relation && *relation && field && *field)
                c.source = QString::fromUtf8(relation).trimmed() + u'.' + QString::fromUtf8(field).trimmed();
            c.type = FOutMeta->getType(&status, i);
            c.subType = FOutMeta->getSubType(&status, i);
            c.scale = FOutMeta->getScale(&status, i);
            c.length = FOutMeta->getLength(&status, i);
            c.charSet = FOutMeta->getCharSet(&status, i);
            c.offset = FOutMeta->getOffset(&status, i);
            c.nullOffset = FOutMeta->getNullOffset(&status, i);
            FColumnIndex.insert(c.name.toUpper(), static_cast<int>(i));
            FColumns.push_back(std::move(c));
        }
        const std::size_t alignment = 16;
        FRowStride = (FOutMeta->getMessageLength(&status) + alignment - 1) / alignment * alignment;
        FOutBuffer.assign(std::max<std::size_t>(FRowStride, alignment), 0);
        FRow = FOutBuffer.data();
    });
}

void TFbQuery::Open()
{
    FRowsAffected = 0;
    FNextGiven = 0; // the next row's values follow
    Close();
    Prepare();
    PrepareOutput();
    // A lock (select ... with lock) is taken when its row is fetched.
    waitingForLocks(FTransaction, QStringLiteral("Open"), [&] {
        if (FResultSet) {
            try {
                Close();
            } catch (const Exception &) {
            }
        }
        BuildInput();
        Status status;
        FResultSet = FStatement->openCursor(&status, FTransaction.Handle(), FInMeta,
            FInBuffer.empty() ? nullptr : FInBuffer.data(), FOutMeta, 0);
        FCursorDone = false;
        FRunsFetched = 0;
        // the first row alone: many opens read one row only
        fetchInto(1);
    });
}

void TFbQuery::fetchRows(std::size_t count)
{
    guarded(&FDatabase, QStringLiteral("Next"), [&] { fetchInto(count); });
}

void TFbQuery::fetchInto(std::size_t count)
{
    FNextResolved = 0;
    FReadBlobDigests.clear();
    FRowsHeld = 0;
    FRowAt = 0;
    FEof = true;
    if (FOutBuffer.size() < count * FRowStride)
        FOutBuffer.resize(count * FRowStride);
    FRow = FOutBuffer.data();
    ThrowStatusWrapper status(rowStatus());
    while (FRowsHeld < count) {
        if (FResultSet->fetchNext(&status, FOutBuffer.data() + FRowsHeld * FRowStride)
            != IStatus::RESULT_OK) {
            FCursorDone = true;
            break;
        }
        ++FRowsHeld;
    }
    FEof = FRowsHeld == 0;
}

void TFbQuery::Next()
{
    if (!FResultSet || FEof)
        return;
    if (++FRowAt < FRowsHeld || FCursorDone) {
        FNextResolved = 0;
        FReadBlobDigests.clear();
        FEof = FRowAt >= FRowsHeld;
        if (!FEof)
            FRow = FOutBuffer.data() + FRowAt * FRowStride;
        return;
    }
    // up to 64 rows a run, and no more than 128 KB of them
    constexpr std::size_t RowsAhead = 64;
    constexpr std::size_t BytesAhead = std::size_t { 128 } * 1024;
    const std::size_t runRows = std::clamp<std::size_t>(BytesAhead / FRowStride, 1, RowsAhead);
    // A read that goes on after its first full run is a long one: a plain select's further
    // runs come from a fetching thread (a select with lock takes its locks as its rows are
    // fetched, so it is fetched no further ahead than it is read).
    if (!FPrefetch && ++FRunsFetched == 2 && guarded(&FDatabase, QStringLiteral("Next"), [&] {
            Status status;
            return FStatement->getType(&status) == isc_info_sql_stmt_select;
        }))
        if ((FPrefetch = Prefetch::Start(FDatabase, FResultSet, FRowStride, runRows)))
            FTransaction.FFetchingAhead.push_back(this);
    if (FPrefetch) {
        takeRun();
        return;
    }
    fetchRows(runRows);
}

void TFbQuery::stopPrefetch()
{
    if (!FPrefetch)
        return;
    FPrefetch.reset();
    std::erase(FTransaction.FFetchingAhead, this);
}

void TFbQuery::takeRun()
{
    FNextResolved = 0;
    FReadBlobDigests.clear();
    FRowAt = 0;
    // not as the connection's user: the fetching thread is it meanwhile
    FRowsHeld = translated(&FDatabase, QStringLiteral("Next"), [&] { return FPrefetch->Take(FOutBuffer); });
    FCursorDone = FRowsHeld == 0;
    FEof = FCursorDone;
    FRow = FOutBuffer.data();
}

void TFbQuery::ExecSQL()
{
    FRowsAffected = 0;
    FNextGiven = 0; // the next row's values follow
    Close();
    Prepare();
    PrepareOutput();
    const auto referenceOpen = [this](const FbException &e) { return referenceWrittenElsewhere(*this, e); };
    waitingForLocks(FTransaction, FDuplicateKeyCommitted, referenceOpen, QStringLiteral("ExecSQL"), [&] {
        // values that go as blobs of their own are written again for each run
        BuildInput();
        // cleared of an earlier failure first
        rowStatus()->init();
        ThrowStatusWrapper status(rowStatus());
        FStatement->execute(&status, FTransaction.Handle(), FInMeta,
            FInBuffer.empty() ? nullptr : FInBuffer.data(), FColumns.empty() ? nullptr : FOutMeta,
            FColumns.empty() ? nullptr : FOutBuffer.data());
        FRow = FOutBuffer.data();
    });
    FRowsAffected = -1;
    FNextResolved = 0;
    FReadBlobDigests.clear();
    FEof = FColumns.empty();
}

qint64 TFbQuery::RowsAffected() const
{
    if (FRowsAffected < 0)
        FRowsAffected = guarded(&FDatabase, QStringLiteral("ExecSQL"), [&] {
            ThrowStatusWrapper status(rowStatus());
            return static_cast<qint64>(FStatement->getAffectedRecords(&status));
        });
    return FRowsAffected;
}

void TFbQuery::Close()
{
    stopPrefetch(); // before the cursor it fetches from goes
    if (!FResultSet)
        return;
    IResultSet *rs = FResultSet;
    FResultSet = nullptr;
    FEof = true;
    if (FDatabase.Lost()) {
        rs->release(); // the server ended the cursor with the connection
        return;
    }
    guarded(&FDatabase, QStringLiteral("Close"), [&] {
        Status status;
        // a failed call leaves the handle to us; a successful one has freed it
        auto release = qScopeGuard([&] { rs->release(); });
        rs->close(&status);
        release.dismiss();
    });
}

int TFbQuery::FieldCount() const
{
    return static_cast<int>(FColumns.size());
}

QString TFbQuery::FieldName(int index) const
{
    return FColumns.at(static_cast<size_t>(index)).name;
}

int TFbQuery::resolveField(const QString &name) const
{
    const std::size_t at = FNextResolved;
    if (at < FResolved.size() && FResolved[at].Name == name) {
        ++FNextResolved;
        return FResolved[at].Index;
    }
    // Out of the usual order (a read left out or repeated): any remembered name, else the
    // names' table, remembered at this position from now on.
    for (std::size_t i = 0; i < FResolved.size(); ++i)
        if (FResolved[i].Name == name) {
            FNextResolved = i + 1;
            return FResolved[i].Index;
        }
    const int index = FieldIndex(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Das Feld \"%1\" ist in der Abfrage nicht enthalten.").arg(name),
            QStringLiteral("FieldByName"));
    FResolved.insert(FResolved.begin() + static_cast<std::ptrdiff_t>(std::min(at, FResolved.size())),
        ResolvedName { name, index });
    FNextResolved = at + 1;
    return index;
}

// The NULL flag of a value, checked in place (FieldIsNull is not inlined); a NULL value still
// goes through FieldIsNull, which records what a NULL text field reads as.
namespace {
template <class TColumn> bool nullIn(const unsigned char *row, const TColumn &c)
{
    short n;
    std::memcpy(&n, row + c.nullOffset, sizeof n);
    return n != 0;
}
} // namespace

inline const unsigned char *TFbQuery::Data(int index) const
{
    return FRow + FColumns.at(static_cast<size_t>(index)).offset;
}

bool TFbQuery::FieldIsNull(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    short n;
    std::memcpy(&n, FRow + c.nullOffset, sizeof n);
    if (n != 0 && c.type == SQL_BLOB)
        rememberBlobDigest(index, BlobDigest(nullptr));
    return n != 0;
}

QByteArray TFbQuery::FieldAsBytes(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return {};
    const unsigned char *d = Data(index);
    switch (c.type) {
    case SQL_TEXT:
        return QByteArray(reinterpret_cast<const char *>(d), c.length);
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, d, sizeof len);
        return QByteArray(reinterpret_cast<const char *>(d + sizeof len), len);
    }
    case SQL_BLOB:
        return guarded(&FDatabase, QStringLiteral("ReadBlob"), [&] {
            ThrowStatusWrapper status(rowStatus());
            ISC_QUAD id;
            std::memcpy(&id, d, sizeof id);
            IBlob *blob = FDatabase.Attachment()->openBlob(&status, FTransaction.Handle(), &id, 0, nullptr);
            QByteArray out;
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(&status, sizeof chunk, chunk, &got);
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                    out.append(chunk, got);
                else
                    break;
            }
            blob->close(&status);
            rememberBlobDigest(index, BlobDigest(&out));
            return out;
        });
    default:
        return FieldAsString(index).toUtf8();
    }
}

QString TFbQuery::FieldAsString(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return {};
    switch (c.type) {
    case SQL_TEXT: {
        // A CHAR(n) value arrives padded to its byte length: keep its n characters.
        const QByteArrayView raw(Data(index), c.length);
        if (c.charSet == 1)
            return c.latin1Text(QLatin1StringView(raw));
        const unsigned chars = c.charSet == CharsetUtf8 ? c.length / 4 : c.length;
        // Mostly plain ASCII (OIDs, codes): its first n bytes are the n characters.
        if (c.charSet == CharsetUtf8) {
            const QByteArrayView head = raw.first(chars);
            if (isAscii(head))
                return c.latin1Text(QLatin1StringView(head));
        }
        QString s = QString::fromUtf8(raw);
        if (static_cast<unsigned>(s.size()) > chars)
            s.truncate(chars);
        return s;
    }
    case SQL_VARYING: {
        unsigned short length;
        std::memcpy(&length, Data(index), sizeof length);
        const QByteArrayView raw(Data(index) + sizeof length, length);
        if (c.charSet == 1 || isAscii(raw))
            return c.latin1Text(QLatin1StringView(raw));
        return QString::fromUtf8(raw);
    }
    case SQL_BLOB: {
        const QByteArray raw = FieldAsBytes(index);
        return c.charSet == 1 || (c.type == SQL_BLOB && c.subType != 1) ? QString::fromLatin1(raw)
                                                                        : QString::fromUtf8(raw);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (c.scale == 0)
            return QString::number(FieldAsInteger(index));
        return QString::number(FieldAsFloat(index), 'f', -c.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QString::number(FieldAsFloat(index), 'g', 15);
    case SQL_BOOLEAN:
        return FieldAsBoolean(index) ? QStringLiteral("T") : QStringLiteral("F");
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return ToQDateTime(FieldAsDateTime(index)).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return {};
    }
}

namespace {
// The scaled integer of a numeric column together with its scale.
bool scaledInteger(unsigned type, const unsigned char *d, qint64 &value)
{
    switch (type) {
    case SQL_SHORT: {
        qint16 v;
        std::memcpy(&v, d, sizeof v);
        value = v;
        return true;
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, d, sizeof v);
        value = v;
        return true;
    }
    case SQL_INT64:
        std::memcpy(&value, d, sizeof value);
        return true;
    default:
        return false;
    }
}
} // namespace

qint64 TFbQuery::FieldAsInteger(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return 0;
    qint64 v;
    if (scaledInteger(c.type, Data(index), v))
        return rescale(v, c.scale, 0);
    switch (c.type) {
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return std::llround(FieldAsFloat(index));
    case SQL_BOOLEAN:
        return FieldAsBoolean(index) ? 1 : 0;
    default: {
        bool ok = false;
        const qint64 r = FieldAsString(index).trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' ist kein gültiger Integerwert").arg(FieldAsString(index)), c.name);
        return r;
    }
    }
}

double TFbQuery::FieldAsFloat(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return 0;
    const unsigned char *d = Data(index);
    qint64 v;
    if (scaledInteger(c.type, d, v))
        return static_cast<double>(v) / static_cast<double>(pow10(-std::min(c.scale, 0)))
            * static_cast<double>(pow10(std::max(c.scale, 0)));
    switch (c.type) {
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, d, sizeof f);
        return f;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double f;
        std::memcpy(&f, d, sizeof f);
        return f;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return FieldAsDateTime(index);
    case SQL_BOOLEAN:
        return FieldAsBoolean(index) ? 1 : 0;
    default: {
        bool ok = false;
        const double r = FieldAsString(index).trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(FieldAsString(index)), c.name);
        return r;
    }
    }
}

Currency TFbQuery::FieldAsCurrency(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return {};
    qint64 v;
    if (scaledInteger(c.type, Data(index), v))
        return Currency::FromRaw(rescale(v, c.scale, -4));
    return Currency::FromDouble(FieldAsFloat(index));
}

TDateTime TFbQuery::FieldAsDateTime(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return 0;
    const unsigned char *d = Data(index);
    switch (c.type) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        return fromDateAndTime(ts.timestamp_date, ts.timestamp_time);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE date;
        std::memcpy(&date, d, sizeof date);
        return fromDateAndTime(date, 0);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME time;
        std::memcpy(&time, d, sizeof time);
        return static_cast<double>(time) / TimeUnitsPerDay;
    }
    default:
        return FieldAsFloat(index);
    }
}

namespace {
// A text field's flag read from its bytes while they are plain ASCII, as FieldAsBoolean reads
// its text; nothing for other texts and types.
std::optional<bool> asciiFlag(unsigned type, unsigned length, const unsigned char *d)
{
    QByteArrayView raw;
    if (type == SQL_TEXT) {
        raw = QByteArrayView(d, length);
    } else if (type == SQL_VARYING) {
        unsigned short size;
        std::memcpy(&size, d, sizeof size);
        raw = QByteArrayView(d + sizeof size, size);
    } else {
        return std::nullopt;
    }
    for (const char b : raw)
        if (static_cast<unsigned char>(b) >= 0x80)
            return std::nullopt;
    const QByteArrayView text = raw.trimmed();
    if (text.size() == 1) {
        const char f = text.front();
        return f == 'T' || f == 't' || f == '1' || f == 'Y' || f == 'y' || f == 'J' || f == 'j';
    }
    return text.compare("TRUE", Qt::CaseInsensitive) == 0;
}
} // namespace

bool TFbQuery::FieldAsBoolean(int index) const
{
    const Column &c = FColumns.at(static_cast<size_t>(index));
    if (nullIn(FRow, c) && FieldIsNull(index))
        return false;
    if (c.type == SQL_BOOLEAN)
        return *Data(index) != 0;
    qint64 v;
    if (scaledInteger(c.type, Data(index), v))
        return v != 0;
    if (const std::optional<bool> flag = asciiFlag(c.type, c.length, Data(index)))
        return *flag;
    const QString s = FieldAsString(index).trimmed().toUpper();
    return s == u"T" || s == u"1" || s == u"Y" || s == u"J" || s == u"TRUE";
}

bool TFbQuery::FieldIsNull(const QString &name) const
{
    return FieldIsNull(RequireField(name));
}
QString TFbQuery::FieldAsString(const QString &name) const
{
    return FieldAsString(RequireField(name));
}
qint64 TFbQuery::FieldAsInteger(const QString &name) const
{
    return FieldAsInteger(RequireField(name));
}
double TFbQuery::FieldAsFloat(const QString &name) const
{
    return FieldAsFloat(RequireField(name));
}
Currency TFbQuery::FieldAsCurrency(const QString &name) const
{
    return FieldAsCurrency(RequireField(name));
}
TDateTime TFbQuery::FieldAsDateTime(const QString &name) const
{
    return FieldAsDateTime(RequireField(name));
}
bool TFbQuery::FieldAsBoolean(const QString &name) const
{
    return FieldAsBoolean(RequireField(name));
}
QByteArray TFbQuery::FieldAsBytes(const QString &name) const
{
    return FieldAsBytes(RequireField(name));
}

IMaster *FbMaster()
{
    return master();
}

bool FbStatusHas(const FbException &e, std::initializer_list<intptr_t> codes)
{
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v))
        if (v[0] == isc_arg_gds && std::find(codes.begin(), codes.end(), v[1]) != codes.end())
            return true;
    return false;
}

int FbSystemError(const FbException &e)
{
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v))
        if (v[0] == isc_arg_unix)
            return static_cast<int>(v[1]);
    return 0;
}

QString FbFailureReason(const FbException &e, bool opening)
{
    if (const QString storage = opening ? storageFailureText(e) : QString(); !storage.isEmpty())
        return storage;
    for (const intptr_t *v = e.getStatus()->getErrors(); v && v[0] != isc_arg_end; v = nextArgument(v)) {
        if (v[0] != isc_arg_gds)
            continue;
        switch (v[1]) {
        case isc_login:
            return QStringLiteral("Benutzername oder Passwort der Datenbank wurden abgewiesen.");
        case isc_network_error:
        case isc_net_connect_err:
        case isc_conn_lost:
        case isc_connect_reject: // also a server that did not answer within the connect's time
            return QStringLiteral("Der Datenbankserver antwortet nicht (Rechnername, Netzwerk und "
                                  "Firebird-Dienst prüfen).");
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
            return lostCause();
        case isc_io_error:
        case isc_io_open_err:
            if (opening)
                return QStringLiteral("Die Datenbankdatei fehlt oder kann nicht geöffnet werden "
                                      "(Pfad oder Zugriffsrechte prüfen).");
            break;
        case isc_unavailable:
            if (opening)
                return QStringLiteral("Der Datenbankdienst ist nicht verfügbar.");
            break;
        case isc_bad_db_format:
            if (opening)
                return QStringLiteral("Die Datei ist keine Firebird-Datenbank oder hat ein fremdes Format.");
            break;
        case isc_no_priv:
            if (modeChangeNotPermitted(e))
                return modeChangeRefusedText();
            break;
        case isc_shutdown:
            return QStringLiteral("Die Datenbank ist heruntergefahren und nimmt gerade keine Verbindung an "
                                  "(Aktualisierung oder Wartung).");
        default:
            break;
        }
    }
    return {};
}

QString FbErrorText(const FbException &e)
{
    return errorText(e);
}

QStringList FbFirstColumn(TFbDatabase &db, const QString &sql)
{
    TFbTransaction transaction(db);
    TFbQuery query(db, transaction);
    query.SetSQLText(sql);
    QStringList values;
    for (query.Open(); !query.Eof(); query.Next())
        values << query.FieldAsString(0).trimmed();
    return values;
}
