#include "Platform/Persistence/RowLockSet.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/Visitor.h"

namespace {
QString heldKey(const QString &table, const QString &key)
{
    return table + u'\n' + key;
}
} // namespace

TRowLockSet::TRowLockSet(TFbTransaction &transaction)
    : FTransaction(transaction)
{
}

TRowLockSet::~TRowLockSet() = default;

void TRowLockSet::Request(TRowLock lock)
{
    if (Holds(lock.Table, lock.Key))
        return;
    auto key = std::make_pair(lock.Table, lock.Key);
    FRequested.try_emplace(std::move(key), std::move(lock));
}

void TRowLockSet::TakeRequested()
{
    auto requested = std::exchange(FRequested, {});
    for (const auto &[key, lock] : requested)
        if (!Holds(lock.Table, lock.Key) && take(lock))
            FHeld.insert(heldKey(lock.Table, lock.Key));
}

void TRowLockSet::Take(const TRowLock &lock)
{
    if (Holds(lock.Table, lock.Key))
        return;
    if (!take(lock))
        throw ERecordChanged(lock.GoneMessage);
    FHeld.insert(heldKey(lock.Table, lock.Key));
}

bool TRowLockSet::Holds(const QString &table, const QString &key) const
{
    return FHeld.contains(heldKey(table, key));
}

bool TRowLockSet::take(const TRowLock &lock)
{
    if (!lock.Statement.isEmpty()) {
        TFbQuery &write = query(lock.Statement);
        write.SetDuplicateKeyIsHeld();
        if (lock.Bind)
            lock.Bind(write);
        write.ExecSQL();
        return true;
    }
    // A row this transaction inserted is its own until the commit (an import writes the
    // parents first): nobody can delete it.
    if (FTransaction.InsertedRow(lock.Table, lock.Key))
        return true;
    TFbQuery &version
        = query(QStringLiteral("select RDB$RECORD_VERSION from %1 where OID = :OID").arg(lock.Table));
    version.ParamAsString(QStringLiteral("OID"), lock.Key);
    version.Open();
    const bool found = !version.Eof();
    const qint64 before = found ? version.FieldAsInteger(0) : 0;
    version.Close();
    if (!found)
        return false;
    // A row this transaction wrote is held by it already.
    if (before == FTransaction.Id())
        return true;
    TFbQuery &row = query(QStringLiteral("select OID from %1 where OID = :OID with lock").arg(lock.Table));
    row.ParamAsString(QStringLiteral("OID"), lock.Key);
    row.Open();
    const bool locked = !row.Eof();
    row.Close();
    return locked;
}

TFbQuery &TRowLockSet::query(const QString &sql)
{
    std::unique_ptr<TFbQuery> &q = FQueries[sql];
    if (!q) {
        q = std::make_unique<TFbQuery>(FTransaction.Database(), FTransaction);
        q->SetSQLText(sql);
    }
    return *q;
}
