#include "Platform/Persistence/RowLockSet.h"

#include "Platform/Persistence/FbDatabase.h"
#include "Platform/Persistence/Visitor.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The parent rows of one table whose OIDs KEYS holds, KEY_COUNT keys of KEY_WIDTH characters each
// (filled up with blanks, which comparisons ignore), taken in the order of the keys: HELD tells
// per key "1" held (taken now, or written by this transaction already: no new record version),
// "0" gone. One statement for many rows; a row held elsewhere fails it as a single
// "select ... with lock" would, and the statement's undo lets go of the rows it took. K is quoted
// where it stands for the variable, so that the query's parameter markers leave it alone.
constexpr auto SqlTakeRows
    = "execute block (KEYS varchar(%2) = :KEYS, KEY_COUNT integer = :KEY_COUNT, "
      "KEY_WIDTH integer = :KEY_WIDTH) returns (HELD varchar(%3)) as "
      "declare I integer = 0; declare K varchar(%2); declare V bigint; declare O varchar(%2); "
      "begin "
      "  HELD = ''; "
      "  while (I < KEY_COUNT) do "
      "  begin "
      "    K = substring(KEYS from I * KEY_WIDTH + 1 for KEY_WIDTH); "
      "    V = (select RDB$RECORD_VERSION from %1 where OID = :\"K\"); "
      "    if (V is null) then HELD = HELD || '0'; "
      "    else if (V = current_transaction) then HELD = HELD || '1'; "
      "    else "
      "    begin "
      "      O = null; "
      "      select OID from %1 where OID = :\"K\" with lock into O; "
      "      HELD = HELD || iif(O is null, '0', '1'); "
      "    end "
      "    I = I + 1; "
      "  end "
      "  suspend; "
      "end";
// The room for keys of one statement: 256 OIDs of 16 characters.
constexpr qsizetype KeysLength = 4096;
constexpr qsizetype MaxKeysPerStatement = 256;

QString lockRowPrefix(std::size_t row)
{
    return u"P%1_"_s.arg(row);
}

// Lock rows of one statement are written in blocks of these sizes, each size one statement text.
constexpr std::array<std::size_t, 3> LockRowBlockSizes { 32, 8, 2 };

// Whether lock rows of this statement can go into one block: its markers are then found by their
// form alone, with no literal, quoted name or comment to mistake one in.
bool blockable(const TRowLock &lock)
{
    const QString &s = lock.Statement;
    return lock.Bind && !s.contains(u'\'') && !s.contains(u'"') && !s.contains(u"--"_s)
        && !s.contains(u"/*"_s);
}

// The statement of lock, count times in one block: row i's parameters are the block's
// parameters "P<i>_<name>", typed as the columns of the lock's table they are named after.
QString lockRowsBlock(const TRowLock &lock, std::size_t count)
{
    static const QRegularExpression marker(u":([A-Za-z_][A-Za-z0-9_$]*)"_s);
    // the statement's text around its markers, and the markers' names
    QStringList texts;
    QStringList markers;
    QStringList names;
    qsizetype at = 0;
    for (const QRegularExpressionMatch &m : marker.globalMatch(lock.Statement)) {
        texts << lock.Statement.mid(at, m.capturedStart() - at);
        markers << m.captured(1).toUpper();
        if (!names.contains(markers.last()))
            names << markers.last();
        at = m.capturedEnd();
    }
    texts << lock.Statement.mid(at);
    QStringList params;
    QString body;
    for (std::size_t i = 0; i < count; ++i) {
        const QString prefix = lockRowPrefix(i);
        for (const QString &name : std::as_const(names))
            params << u"%1%2 type of column %3.%2 = :%1%2"_s.arg(prefix, name, lock.Table);
        // quoted, so that the query's parameter markers leave the block's variables alone
        for (qsizetype m = 0; m < markers.size(); ++m)
            body += texts[m] + u":\"%1%2\""_s.arg(prefix, markers[m]);
        body += texts.last() + u"; "_s;
    }
    return u"execute block (%1) as begin %2end"_s.arg(params.join(u", "_s), body);
}

QString heldKey(const QString &table, const QString &key)
{
    return table + u'\n' + key;
}

QStringList &tableOrder()
{
    static QStringList order;
    return order;
}

// The place of a table's rows in the order of every transaction: the ordered tables first.
int tableRank(const QString &table)
{
    const qsizetype at = tableOrder().indexOf(table);
    return at < 0 ? int(tableOrder().size()) : int(at);
}
} // namespace

void TRowLockSet::SetTableOrder(const QStringList &tables)
{
    tableOrder() = tables;
}

TRowLockSet::TRowLockSet(TFbTransaction &transaction)
    : FTransaction(transaction)
{
}

TRowLockSet::~TRowLockSet() = default;

void TRowLockSet::Request(TRowLock lock)
{
    if (Holds(lock.Table, lock.Key))
        return;
    auto key = std::make_tuple(tableRank(lock.Table), lock.Table, lock.Key);
    FRequested.try_emplace(std::move(key), std::move(lock));
}

void TRowLockSet::TakeRequested()
{
    auto requested = std::exchange(FRequested, {});
    // the parent rows of a table together, and the lock rows of a statement, in the set's order
    std::vector<const TRowLock *> rows;
    const auto takeCollected = [&] {
        if (rows.empty())
            return;
        if (rows.front()->Statement.isEmpty())
            takeRows(rows);
        else
            takeLockRows(rows);
        rows.clear();
    };
    for (const auto &[key, lock] : requested) {
        if (Holds(lock.Table, lock.Key))
            continue;
        if (!rows.empty() && (rows.front()->Table != lock.Table || rows.front()->Statement != lock.Statement))
            takeCollected();
        rows.push_back(&lock);
    }
    takeCollected();
}

bool TRowLockSet::Holds(const QString &table, const QString &key) const
{
    return FHeld.contains(heldKey(table, key));
}

void TRowLockSet::writeLockRow(const TRowLock &lock)
{
    TFbQuery &write = query(lock.Statement);
    write.SetDuplicateKeyIsHeld();
    if (lock.Bind)
        lock.Bind(write, {});
    write.ExecSQL();
}

void TRowLockSet::takeLockRows(const std::vector<const TRowLock *> &rows)
{
    writeLockRows(rows, [this](const TRowLock &row) {
        FHeld.insert(heldKey(row.Table, row.Key));
        if (!row.Release.isEmpty()) {
            TRowLock release = row;
            release.Statement = release.Release;
            FReleased.insert_or_assign(std::make_pair(row.Table, row.Key), std::move(release));
        }
    });
}

void TRowLockSet::ReleaseLockRows()
{
    const auto released = std::exchange(FReleased, {});
    std::vector<const TRowLock *> rows;
    for (const auto &[key, lock] : released) {
        if (!rows.empty() && rows.front()->Statement != lock.Statement) {
            writeLockRows(rows, {});
            rows.clear();
        }
        rows.push_back(&lock);
    }
    if (!rows.empty())
        writeLockRows(rows, {});
}

void TRowLockSet::writeLockRows(
    const std::vector<const TRowLock *> &rows, const std::function<void(const TRowLock &)> &written)
{
    const bool inBlocks = blockable(*rows.front());
    for (std::size_t first = 0; first < rows.size();) {
        const std::size_t left = rows.size() - first;
        const auto size = std::find_if(
            LockRowBlockSizes.begin(), LockRowBlockSizes.end(), [left](std::size_t s) { return s <= left; });
        if (!inBlocks || size == LockRowBlockSizes.end()) {
            writeLockRow(*rows[first]);
            if (written)
                written(*rows[first]);
            ++first;
            continue;
        }
        TFbQuery &write = query(lockRowsBlock(*rows[first], *size));
        write.SetDuplicateKeyIsHeld();
        for (std::size_t i = 0; i < *size; ++i)
            rows[first + i]->Bind(write, lockRowPrefix(i));
        write.ExecSQL();
        for (std::size_t i = 0; written && i < *size; ++i)
            written(*rows[first + i]);
        first += *size;
    }
}

void TRowLockSet::takeRows(const std::vector<const TRowLock *> &rows)
{
    if (rows.empty())
        return;
    // A row this transaction inserted is its own until the commit (an import writes the
    // parents first): nobody can delete it.
    std::vector<const TRowLock *> asked;
    asked.reserve(rows.size());
    for (const TRowLock *row : rows) {
        if (FTransaction.InsertedRow(row->Table, row->Key))
            FHeld.insert(heldKey(row->Table, row->Key));
        else
            asked.push_back(row);
    }
    if (asked.empty())
        return;
    TFbQuery &take = query(
        QString::fromLatin1(SqlTakeRows).arg(rows.front()->Table).arg(KeysLength).arg(MaxKeysPerStatement));
    for (std::size_t first = 0; first < asked.size();) {
        // as many keys as the statement holds, each filled up to the longest
        qsizetype width = 1;
        std::size_t end = first;
        while (end < asked.size() && qsizetype(end - first) < MaxKeysPerStatement) {
            const qsizetype wider = std::max(width, asked[end]->Key.size());
            if (end > first && wider * qsizetype(end - first + 1) > KeysLength)
                break;
            width = wider;
            ++end;
        }
        QString keys;
        keys.reserve(width * qsizetype(end - first));
        for (std::size_t i = first; i < end; ++i)
            keys += asked[i]->Key.leftJustified(width);
        take.ParamAsString(QStringLiteral("KEYS"), keys);
        take.ParamAsInteger(QStringLiteral("KEY_COUNT"), qint64(end - first));
        take.ParamAsInteger(QStringLiteral("KEY_WIDTH"), width);
        take.ExecSQL();
        const QString held = take.FieldAsString(0);
        for (std::size_t i = first; i < end; ++i) {
            const auto at = qsizetype(i - first);
            if (at < held.size() && held[at] == u'1')
                FHeld.insert(heldKey(asked[i]->Table, asked[i]->Key));
        }
        first = end;
    }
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
