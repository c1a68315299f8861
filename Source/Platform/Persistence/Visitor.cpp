#include "Platform/Persistence/Visitor.h"

#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/PerMgr.h"
#include "Platform/Persistence/Reference.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cxxabi.h>
#include <mutex>

QString DemangledTypeName(const char *mangled)
{
    int status = 0;
    char *name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && name ? name : mangled);
    std::free(name);
    // visitors live in anonymous namespaces of their units: the class name is the last part
    const qsizetype colons = result.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? result : result.mid(colons + 2);
}

// --- errors ---------------------------------------------------------------------------

QString EVisitorError::FormattedText() const
{
    return QStringLiteral("* * * Message * * *\n%1\n* * * End Message * * *\n* * * Call Stack * * *\n%2\n"
                          "* * * End Call Stack * * *")
        .arg(Message(), FCallStack.join(u'\n'));
}

void EVisitorError::Rethrow(const QString &context, const QString &detail)
{
    QString entry = context;
    if (!detail.isEmpty())
        entry += u'\n' + detail;
    try {
        throw;
    } catch (const ERecordChanged &e) {
        QStringList stack = e.CallStack();
        stack << entry;
        throw ERecordChanged(e.Message(), stack);
    } catch (const EDatabaseRowChanged &e) {
        throw ERecordChanged(e.Message(), { e.Context(), entry });
    } catch (const EDatabaseReferenceError &e) {
        LogError(e.Message());
        const std::optional<TReference> reference = ReferenceNamed(e.Constraint());
        QString message;
        if (e.Kind() == EDatabaseReferenceError::TKind::RowStillNamed)
            message = GenericStillNamedMessage();
        else
            message = reference ? GoneMessageOf(*reference) : GenericGoneMessage();
        throw ERecordChanged(message, { e.Context(), entry });
    } catch (const EVisitorError &e) {
        QStringList stack = e.CallStack();
        stack << entry;
        throw EVisitorError(e.Message(), stack);
    } catch (const Exception &e) {
        QStringList stack;
        if (!e.Context().isEmpty())
            stack << e.Context();
        stack << entry;
        throw EVisitorError(e.Message(), stack);
    } catch (const std::exception &e) {
        throw EVisitorError(QString::fromLocal8Bit(e.what()), QStringList { entry });
    }
}

// --- optimistic concurrency -----------------------------------------------------------

QString ERecordChanged::ChangedMessage()
{
    return EDatabaseRowChanged::Text();
}

QString ERecordChanged::DeletedMessage()
{
    return QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. "
                          "Bitte laden Sie die Liste neu.");
}

namespace {

const QString VersionColumn = QStringLiteral("RDB$RECORD_VERSION");
const QString VersionParam = QStringLiteral("READ_RECORD_VERSION");

struct TRowVersionTables
{
    std::mutex Mutex;
    QSet<QString> Tables;
};

TRowVersionTables &rowVersionTables()
{
    static TRowVersionTables tables;
    return tables;
}

/// An update or delete of exactly the visited object's row; asked once per statement text.
bool isRowStatement(const QString &sql)
{
    static const QRegularExpression row(
        QStringLiteral("^\\s*(update\\s+\\S+\\s+set\\s[\\s\\S]*|delete\\s+from\\s+\\S+\\s+)"
                       "where\\s*(\\(\\s*OID\\s*=\\s*:OID\\s*\\)|OID\\s*=\\s*:OID)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static thread_local QHash<QString, bool> known;
    const auto found = known.constFind(sql);
    if (found != known.cend())
        return *found;
    const bool result = row.match(sql).hasMatch();
    known.insert(sql, result);
    return result;
}

/// The row statement that also requires the version read (or this transaction's own).
QString versionedRowStatement(const QString &sql)
{
    static thread_local QHash<QString, QString> known;
    const auto found = known.constFind(sql);
    if (found != known.cend())
        return *found;
    static const QRegularExpression table(
        QStringLiteral("^\\s*(update|delete\\s+from)\\s+\"?([A-Za-z_][\\w$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString version = RowVersionOf(table.match(sql).captured(2).toUpper());
    QString versioned = sql.trimmed();
    if (versioned.endsWith(u';'))
        versioned.chop(1);
    // The transaction's number comes back with the statement's answer: the row it wrote carries
    // it as its version, and asking the engine apart would cost a call to a server.
    versioned += QStringLiteral(" and (%1 = :%2 or %1 = CURRENT_TRANSACTION) returning CURRENT_TRANSACTION")
                     .arg(version, VersionParam);
    known.insert(sql, versioned);
    return versioned;
}

/// The time of a visitor's run, written only to an open log: naming the class costs more
/// than a small save.
void logTiming(const TVisitorAbs &visitor, const QElapsedTimer &timer)
{
    if (TLog::Instance().Enabled())
        Log(QStringLiteral("%1: %2 ms").arg(visitor.ClassName()).arg(timer.elapsed()),
            TLogSeverity::QueryTiming);
}

/// A read of the visited object's row by its OID.
bool isRowRead(const QString &sql)
{
    static const QRegularExpression row(QStringLiteral("\\bwhere\\s*\\(?\\s*(\\w+\\.)?OID\\s*=\\s*:OID\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return row.match(sql).hasMatch();
}

/// The simple assignments "COLUMN = :PARAM" of a row update's set list, by upper-cased column.
struct TAssignment
{
    QString Column;
    QString Param;
};

/// The items of an SQL list at its commas outside parentheses and quotes; balanced tells whether
/// every parenthesis and quote of the list is closed.
QStringList SplitSqlList(const QString &list, bool &balanced)
{
    QStringList items;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            items << list.mid(start, i - start);
            start = i + 1;
        }
    }
    items << list.mid(start);
    balanced = quote.isNull() && depth == 0;
    return items;
}

/// Splits "update <table> set <list> where OID = :OID" into head, assignments and tail; false
/// when the list holds anything but plain assignments outside of parentheses and quotes.
bool splitRowUpdate(const QString &sql, QString &head, QStringList &items, QString &tail)
{
    static const QRegularExpression shape(
        QStringLiteral(
            "^(\\s*update\\s+\\S+\\s+set\\s)([\\s\\S]*?)(\\swhere\\s*\\(?\\s*OID\\s*=\\s*:OID[\\s\\S]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        return false;
    head = m.captured(1);
    tail = m.captured(3);
    bool balanced = false;
    items = SplitSqlList(m.captured(2), balanced);
    return balanced;
}

std::optional<TAssignment> plainAssignment(const QString &item)
{
    static const QRegularExpression assignment(
        QStringLiteral("^\\s*\"?([A-Za-z_][\\w$]*)\"?\\s*=\\s*:([A-Za-z_][\\w$]*)\\s*$"));
    const QRegularExpressionMatch m = assignment.match(item);
    if (!m.hasMatch())
        return std::nullopt;
    return TAssignment { m.captured(1).toUpper(), m.captured(2).toUpper() };
}

/// A row update taken apart once per statement text: its assignments of text and binary fields
/// by table column, and the statement without those of each set of unchanged fields, made once
/// per set, so that a statement's text is the same string every time (the query and the pool of
/// prepared statements know it at once).
struct TRowUpdateShape
{
    bool Plain = false; // "update <table> set <plain assignments> where OID = :OID ..."
    QString Head, Tail;
    QStringList Items;
    QHash<QString, std::pair<int, QString>> ItemOfColumn; // "TABLE.COLUMN" → item, parameter
    QHash<QByteArray, QString> Without; // one byte per item, 1: left out → the statement
};

TRowUpdateShape &rowUpdateShape(const QString &sql)
{
    static thread_local QHash<QString, TRowUpdateShape> known;
    const auto found = known.find(sql);
    if (found != known.end())
        return *found;
    TRowUpdateShape shape;
    shape.Plain = splitRowUpdate(sql, shape.Head, shape.Items, shape.Tail);
    if (shape.Plain) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QString table = shape.Head.trimmed().section(blanks, 1, 1).remove(u'"').toUpper();
        for (int i = 0; i < shape.Items.size(); ++i)
            if (const std::optional<TAssignment> a = plainAssignment(shape.Items.at(i)))
                shape.ItemOfColumn.insert(table + u'.' + a->Column, { i, a->Param });
    }
    return *known.insert(sql, std::move(shape));
}

} // namespace

void RegisterRowVersionColumn(const QString &table)
{
    TRowVersionTables &r = rowVersionTables();
    const std::lock_guard lock(r.Mutex);
    r.Tables.insert(table.toUpper());
}

QString RowVersionOf(const QString &table)
{
    TRowVersionTables &r = rowVersionTables();
    const std::lock_guard lock(r.Mutex);
    return r.Tables.contains(table) ? QString::fromLatin1(RowVersionColumn) : VersionColumn;
}

// --- visitors -----------------------------------------------------------------------------

TVisitorAbs::~TVisitorAbs() = default;

bool TVisitorAbs::RememberVisited(TPerObjAbs *visited)
{
    FVisited = visited;
    if (!AcceptVisitor())
        return false;
    FAccepted.push_back(visited);
    return true;
}

void TVisitorAbs::Execute(TPerObjAbs *visited)
{
    RememberVisited(visited);
}

void TVisitorAbs::Final()
{
    if (!FVisited)
        return;
    switch (FVisited->ObjectState()) {
    case posDelete:
        FVisited->SetObjectState(posDeleted);
        break;
    case posDeleted:
        break;
    default:
        FVisited->SetObjectState(posClean);
    }
}

void TtiPerObjVisitor::Attach(TFbDatabase *database, TFbTransaction *transaction)
{
    FDatabase = database;
    FTransaction = transaction;
    FQuery = std::make_unique<TFbQuery>(*database, *transaction);
}

void TtiPerObjVisitor::Detach()
{
    FHelperQueries.clear();
    FQuery.reset();
    FDatabase = nullptr;
    FTransaction = nullptr;
}

TFbDatabase &TtiPerObjVisitor::Database() const
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("DBConnection not set in %1").arg(ClassName()));
    return *FDatabase;
}

TFbTransaction &TtiPerObjVisitor::Transaction() const
{
    Database();
    return *FTransaction;
}

TFbQuery &TtiPerObjVisitor::HelperQuery(const QString &sql)
{
    std::unique_ptr<TFbQuery> &query = FHelperQueries[sql];
    if (!query) {
        query = std::make_unique<TFbQuery>(Database(), Transaction());
        query->SetSQLText(sql);
    }
    query->Close();
    return *query;
}

void TtiPerObjVisitor::MapRowToObject()
{
    throw EDatabaseError(
        QStringLiteral("MapRowToObject has not been overridden in the concrete: %1").arg(ClassName()));
}

void TtiPerObjVisitor::RaiseWithDetails(const QString &operation) const
{
    const TPerObjAbs *v = Visited();
    QString detail;
    if (v)
        detail
            = QStringLiteral("Visited:        %1\n  OID:          %2\n  ObjectState:  %3\n  DatabaseName: %4")
                  .arg(v->ClassName(), v->OID().AsString(), v->ObjectStateAsString(),
                      FDatabase ? FDatabase->DatabaseName() : QString());
    EVisitorError::Rethrow(ClassName() + u'.' + operation, detail);
}

void TVisOwnedQrySelect::OpenQuery()
{
    Query().Open();
}

TPerObjAbs *TVisOwnedQrySelect::rowObject(
    TPerObjAbs *visited, TPerObjList *list, int countBefore, int oidColumn) const
{
    if (!list) {
        // a read by another key may bring rows of other objects
        if (oidColumn < 0
            || Query().FieldAsString(oidColumn).trimmed() == visited->OID().AsString().trimmed())
            return visited;
        return nullptr;
    }
    if (oidColumn < 0)
        return nullptr;
    // the row mapped to the item it added, or, read again, to the item of its OID
    if (list->Count() == countBefore + 1)
        return list->ItemList().last();
    return list->Find(Query().FieldAsString(oidColumn).trimmed());
}

void TVisOwnedQrySelect::takeRowVersion(TPerObjAbs &object, bool keepVersion, int versionColumn)
{
    // A second read of a listed object, or the detail read of one, keeps the first version,
    // so that a row changed in between is refused at the save rather than mixed silently.
    if (!keepVersion || object.RecordVersion() == 0)
        object.SetRecordVersion(Query().FieldAsInteger(versionColumn));
    object.SetStoredBlobDigests(Query().ReadBlobDigests());
}

void TVisOwnedQrySelect::Execute(TPerObjAbs *visited)
{
    // A list's items are visited after the list: declining each must stay cheap.
    const bool accepted = RememberVisited(visited);
    try {
        if (!accepted)
            return;
        Database();
        QElapsedTimer timer;
        timer.start();
        const TPerObjectState stateBefore = visited ? visited->ObjectState() : posEmpty;
        auto *list = qobject_cast<TPerObjList *>(visited);
        const bool detailRead = stateBefore == posPK && !list;
        bool anyRow = false;
        {
            const auto close = qScopeGuard([this] { Query().Close(); });
            Init();
            SetupParams();
            OpenQuery();
            // Only a read of the objects' own rows (it selects their version) tells what their
            // text fields hold.
            int versionColumn = visited ? Query().FieldIndex(QString::fromLatin1(RowVersionColumn)) : -1;
            if (visited && versionColumn < 0)
                versionColumn = Query().FieldIndex(VersionColumn);
            const int oidColumn = versionColumn >= 0 ? Query().FieldIndex(QStringLiteral("OID")) : -1;
            while (!Query().Eof() && FContinueScan) {
                anyRow = true;
                const int countBefore = list ? list->Count() : 0;
                MapRowToObject();
                if (versionColumn >= 0)
                    if (TPerObjAbs *object = rowObject(visited, list, countBefore, oidColumn))
                        takeRowVersion(*object, object != visited || stateBefore == posPK, versionColumn);
                Query().Next();
            }
        }
        if (detailRead && !anyRow && isRowRead(Query().SQLText()))
            throw ERecordChanged(ERecordChanged::DeletedMessage());
        logTiming(*this, timer);
    } catch (...) {
        RaiseWithDetails(QStringLiteral("Execute"));
    }
}

void TVisOwnedQryUpdate::Execute(TPerObjAbs *visited)
{
    RememberVisited(visited);
    try {
        if (!AcceptVisitor())
            return;
        Database();
        QElapsedTimer timer;
        timer.start();
        if (visited && visited->ObjectState() == posCreate && visited->OID().IsNull())
            visited->OID().GetNextValue();
        Init();
        const bool checked = gTIPerMgr().ConcurrencyCheck() && visited
            && (visited->ObjectState() == posUpdate || visited->ObjectState() == posDelete)
            && isRowStatement(Query().SQLText());
        if (checked && visited->RecordVersion() != 0)
            // a row this transaction wrote already carries its number
            Query().SetSQLText(versionedRowStatement(Query().SQLText()));
        SetupParams();
        if (checked && visited->RecordVersion() != 0)
            Query().ParamAsInteger(VersionParam, visited->RecordVersion());
        const std::optional<QHash<QString, QByteArray>> written = checked && visited->RecordVersion() != 0
                && visited->ObjectState() == posUpdate && !visited->StoredBlobDigests().isEmpty()
            ? LeaveUnchangedBlobsAlone(*visited)
            : std::nullopt;
        Query().ExecSQL();
        if (checked && visited->RecordVersion() != 0) {
            // NULL: the statement touched no row
            if (Query().FieldIsNull(0))
                throw ERecordChanged();
            Transaction().NoteId(Query().FieldAsInteger(0));
        } else if (checked && Query().RowsAffected() == 0) {
            throw ERecordChanged();
        }
        NoteRowsWritten();
        if (visited) {
            // Until the commit the row holds what this transaction wrote, or what it held
            // before should the transaction fail: neither may spare a field from the next save.
            if (!written) {
                const QStringList columns = visited->StoredBlobDigests().keys();
                for (const QString &column : columns)
                    visited->ForgetStoredBlobDigest(column);
            } else {
                for (auto it = written->cbegin(); it != written->cend(); ++it)
                    visited->ForgetStoredBlobDigest(it.key());
                FWrittenBlobs[visited].insert(*written);
            }
        }
        if (visited && gTIPerMgr().ConcurrencyCheck()) {
            FWritten.push_back(visited);
            FTransactionId = Transaction().Id();
        }
        logTiming(*this, timer);
    } catch (const EDatabaseReferenceError &e) {
        const QString refusal = ReferenceRefusal(e);
        if (!refusal.isEmpty()) {
            LogError(e.Message());
            try {
                throw ERecordChanged(refusal);
            } catch (...) {
                RaiseWithDetails(QStringLiteral("Execute"));
            }
        }
        RaiseWithDetails(QStringLiteral("Execute"));
    } catch (...) {
        RaiseWithDetails(QStringLiteral("Execute"));
    }
}

std::optional<QHash<QString, QByteArray>> TVisOwnedQryUpdate::LeaveUnchangedBlobsAlone(
    const TPerObjAbs &visited)
{
    TRowUpdateShape &shape = rowUpdateShape(Query().SQLText());
    if (!shape.Plain)
        return std::nullopt;
    const QHash<QString, QByteArray> &stored = visited.StoredBlobDigests();
    QHash<QString, QByteArray> written;
    QByteArray leftOut(shape.Items.size(), '\0');
    bool anyLeftOut = false;
    for (auto known = stored.cbegin(); known != stored.cend(); ++known) {
        const auto item = shape.ItemOfColumn.constFind(known.key());
        if (item == shape.ItemOfColumn.cend())
            continue;
        const QByteArray digest = Query().ParamBlobDigest(item->second);
        if (!digest.isEmpty() && digest == known.value()) {
            leftOut[item->first] = 1;
            anyLeftOut = true;
        } else if (!digest.isEmpty()) {
            written.insert(known.key(), digest);
        }
    }
    if (!anyLeftOut)
        return written;
    // A set list cannot be empty: an update changing nothing but its fields' text still
    // writes the first of them.
    if (!leftOut.contains('\0'))
        leftOut[0] = 0;
    auto statement = shape.Without.find(leftOut);
    if (statement == shape.Without.end()) {
        QStringList kept;
        for (int i = 0; i < shape.Items.size(); ++i)
            if (!leftOut.at(i))
                kept << shape.Items.at(i);
        statement = shape.Without.insert(leftOut, shape.Head + kept.join(u',') + shape.Tail);
    }
    Query().SetSQLTextKeepingParams(*statement);
    return written;
}

/// Whether the statement inserts, updates or deletes rows of one table, and which (upper-cased).
TVisOwnedQryUpdate::TRowEffect TVisOwnedQryUpdate::RowEffectOf(const QString &sql, QString &table)
{
    // asked once per statement text: the visitors of a save are made anew for each save
    static thread_local QHash<QString, std::pair<TRowEffect, QString>> known;
    if (const auto found = known.constFind(sql); found != known.cend()) {
        table = found->second;
        return found->first;
    }
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from)\\s+\"?([A-Za-z_][\\w$]*)\"?[\\s(]"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(sql);
    TRowEffect effect = TRowEffect::Other;
    table.clear();
    if (m.hasMatch()) {
        table = m.captured(2).toUpper();
        const QChar verb = m.captured(1).at(0).toLower();
        effect = verb == u'i' ? TRowEffect::Insert : verb == u'u' ? TRowEffect::Update : TRowEffect::Delete;
    }
    known.insert(sql, { effect, table });
    return effect;
}

void TVisOwnedQryUpdate::NoteRowsWritten()
{
    const QString &sql = Query().SQLText();
    if (sql.constData() != FEffectSQL.constData() || sql.size() != FEffectSQL.size()) {
        FEffectSQL = sql;
        FEffect = RowEffectOf(sql, FEffectTable);
    }
    switch (FEffect) {
    case TRowEffect::Insert:
        if (const QString oid = Query().ParamStringValue(QStringLiteral("OID")).trimmed(); !oid.isEmpty())
            Transaction().NoteInsertedRow(FEffectTable, oid);
        break;
    case TRowEffect::Update:
        break;
    case TRowEffect::Delete:
        Transaction().ForgetInsertedRows(FEffectTable);
        break;
    case TRowEffect::Other:
        Transaction().ForgetInsertedRows();
        break;
    }
}

void TtiPerObjVisitor::LockParentRow(const QString &table, const QString &oid)
{
    const QString parent = oid.trimmed();
    if (parent.isEmpty())
        return;
    if (!IsPlainSqlIdentifier(table))
        throw EDatabaseError(QStringLiteral("Ungültiger Tabellenname \"%1\".").arg(table));
    const QString upper = table.toUpper();
    if (RowVersionOf(upper) == VersionColumn)
        throw EDatabaseError(QStringLiteral("Die Tabelle \"%1\" führt keine Zeilenversion.").arg(table));
    LockRow({ upper, parent, {}, {}, {} });
}

void TtiPerObjVisitor::LockRow(TRowLock lock)
{
    // taken now, out of the run's order, the row could close a circle of waits with another save
    if (!FRequestingLocks) {
        const QString message
            = QStringLiteral("Assertion failed: %1 locks the row %2 of %3 outside its request phase")
                  .arg(ClassName(), lock.Key, lock.Table);
        LogError(message);
        throw EDatabaseError(message, ClassName() + QStringLiteral(".LockRow"));
    }
    Transaction().RowLocks().Request(std::move(lock));
}

namespace {
// Hands each object of a walk that the visitor accepts to one of its member functions.
class TAcceptedObjects : public TVisitorAbs
{
public:
    TAcceptedObjects(TtiPerObjVisitor &visitor, void (TtiPerObjVisitor::*call)())
        : FVisitor(visitor)
        , FCall(call)
    {
    }
    void Execute(TPerObjAbs *visited) override
    {
        FVisitor.SetVisited(visited);
        const auto clear = qScopeGuard([this] { FVisitor.SetVisited(nullptr); });
        if (FVisitor.AcceptVisitor())
            (FVisitor.*FCall)();
    }

private:
    TtiPerObjVisitor &FVisitor;
    void (TtiPerObjVisitor::*FCall)();
};
} // namespace

void TtiPerObjVisitor::RequestRowLocksOf(TPerObjAbs *visited)
{
    if (!visited)
        return;
    FRequestingLocks = true;
    const auto done = qScopeGuard([this] { FRequestingLocks = false; });
    TAcceptedObjects requests(*this, &TtiPerObjVisitor::RequestRowLocks);
    visited->Iterate(requests);
}

void TtiPerObjVisitor::CheckLockedRowsOf(TPerObjAbs *visited)
{
    if (!visited)
        return;
    TAcceptedObjects checks(*this, &TtiPerObjVisitor::CheckLockedRows);
    visited->Iterate(checks);
}

void TVisOwnedQryUpdate::Final()
{
    TPerObjAbs *visited = Visited();
    if (visited) {
        const auto blobs = FWrittenBlobs.constFind(visited);
        if (blobs != FWrittenBlobs.cend())
            for (auto it = blobs->cbegin(); it != blobs->cend(); ++it)
                visited->SetStoredBlobDigest(it.key(), it.value());
    }
    const bool written = visited && FNextWritten < FWritten.size() && FWritten[FNextWritten] == visited;
    if (written) {
        ++FNextWritten;
        if (visited->ObjectState() == posCreate || visited->ObjectState() == posUpdate)
            visited->SetRecordVersion(FTransactionId);
    }
    TtiPerObjVisitor::Final();
}
