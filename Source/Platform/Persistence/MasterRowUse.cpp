/*
 * Finds, by regular expressions, which parameters of an insert or update name master rows, and
 * which master table a select reads. RegisterMasterRowUse fills a process-wide list that both
 * searches consult, and the OIDs noted as known lie beside it under the same mutex. Both searches
 * keep their results per thread and statement text, so a use registered after a statement was
 * first looked up doesn't change that statement's result on that thread.
 */
#include "Platform/Persistence/MasterRowUse.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <mutex>

namespace {

struct TUses
{
    std::mutex Mutex;
    QList<TMasterRowUse> Uses;
    QHash<QString, QSet<QString>> Known; // master → OIDs
};

TUses &uses()
{
    static TUses u;
    return u;
}

// Only ever goes from false to true, so AnyMasterRowUses can answer without the mutex.
std::atomic<bool> anyUses { false };

QList<TMasterRowUse> usesBy(const QString &table)
{
    TUses &u = uses();
    const std::lock_guard lock(u.Mutex);
    QList<TMasterRowUse> result;
    for (const TMasterRowUse &use : std::as_const(u.Uses))
        if (use.Table == table)
            result << use;
    return result;
}

// A quoted name loses its quotes and keeps its case, an unquoted one goes to upper case: oid gives
// OID, "Oid" gives Oid. Registered columns are upper case, so the latter matches none of them.
QString columnName(const QString &item)
{
    QString name = item.trimmed();
    return name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
}

/// The parameter of a value that is one ":PARAM", else empty.
QString paramOf(const QString &value)
{
    // The parameter must be the whole value: ":master_oid" gives MASTER_OID, while "COALESCE(:A,
    // 0)" gives an empty string, which namesOf passes over.
    static const QRegularExpression param(QStringLiteral("^\\s*:([A-Za-z_][\\w$]*)\\s*$"));
    const QRegularExpressionMatch m = param.match(value);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

TMasterRowNames namesOf(const QString &sql)
{
    // Needs a column list and VALUES; an insert from a select doesn't match and yields an empty
    // result.
    static const QRegularExpression insert(
        QStringLiteral(
            "^\\s*insert\\s+into\\s+\"?([A-Za-z_][\\w$]*)\"?\\s*\\(([^)]*)\\)\\s*values\\s*\\(([\\s\\S]*)\\)"
            "\\s*(returning\\s[\\s\\S]*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(
        QStringLiteral(
            "^\\s*update\\s+\"?([A-Za-z_][\\w$]*)\"?\\s+set\\s([\\s\\S]*?)\\swhere\\s([\\s\\S]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Accepts the bare key condition only: "OID = :OID and X = 1" leaves RowUpdate false.
    static const QRegularExpression rowKey(QStringLiteral("^\\s*\\(?\\s*OID\\s*=\\s*:OID\\s*\\)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(
        QStringLiteral("^\\s*(\"?[A-Za-z_][\\w$]*\"?)\\s*=\\s*([\\s\\S]*)$"));

    TMasterRowNames result;
    QHash<QString, QString> paramOfColumn;
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
        result.Table = m.captured(1).toUpper();
        const QStringList columns = SplitSqlList(m.captured(2));
        const QStringList values = SplitSqlList(m.captured(3));
        // Columns and values pair up by position: "(OID, M_OID) values (:OID, :M)" maps M_OID to
        // M.
        for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
            paramOfColumn.insert(columnName(columns.at(i)), paramOf(values.at(i)));
    } else if (const QRegularExpressionMatch u = update.match(sql); u.hasMatch()) {
        result.Table = u.captured(1).toUpper();
        result.RowUpdate = rowKey.match(u.captured(3)).hasMatch();
        for (const QString &item : SplitSqlList(u.captured(2)))
            if (const QRegularExpressionMatch a = assignment.match(item); a.hasMatch())
                paramOfColumn.insert(columnName(a.captured(1)), paramOf(a.captured(2)));
    } else {
        return result;
    }
    // Columns that are missing from the statement or written with anything but a plain parameter
    // yield no name.
    for (const TMasterRowUse &use : usesBy(result.Table)) {
        const auto param = paramOfColumn.constFind(use.Column);
        if (param != paramOfColumn.cend() && !param->isEmpty())
            result.Names << TMasterRowName { use, *param };
    }
    return result;
}

} // namespace

// Splits in one pass, tracking parenthesis depth and the open quote: "A, F(B, C), 'x,y'" gives
// three items. Items keep their surrounding spaces, and an empty list gives one empty item.
QStringList SplitSqlList(const QString &list, bool *balanced)
{
    QStringList items;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        // Inside quotes only the same quote character counts. A doubled quote closes and reopens
        // at once, so the commas in 'it''s, so' still don't split.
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
    if (balanced)
        *balanced = quote.isNull() && depth == 0;
    return items;
}

void RegisterMasterRowUse(const TMasterRowUse &use)
{
    TUses &u = uses();
    const std::lock_guard lock(u.Mutex);
    // Upper case here is what lets the look-ups compare names exactly; they don't convert what
    // they are asked for.
    u.Uses << TMasterRowUse { use.Master.toUpper(), use.Table.toUpper(), use.Column.toUpper(),
        use.GoneMessage };
    anyUses = true;
}

QList<TMasterRowUse> MasterRowUsesOf(const QString &master)
{
    TUses &u = uses();
    const std::lock_guard lock(u.Mutex);
    QList<TMasterRowUse> result;
    for (const TMasterRowUse &use : std::as_const(u.Uses))
        if (use.Master == master)
            result << use;
    return result;
}

bool AnyMasterRowUses()
{
    return anyUses;
}

// The flag is tested first, which spares the mutex and the copied list while no use is registered.
bool IsMasterTable(const QString &table)
{
    return AnyMasterRowUses() && !MasterRowUsesOf(table).isEmpty();
}

const TMasterRowNames &MasterRowNamesOf(const QString &sql)
{
    static thread_local QHash<QString, TMasterRowNames> known;
    const auto found = known.constFind(sql);
    if (found != known.cend())
        return *found;
    // An insert may move the stored entries, which is why the returned reference lasts only until
    // the thread's next call.
    return *known.insert(sql, namesOf(sql));
}

void NoteKnownMasterRow(const QString &master, const QString &oid)
{
    TUses &u = uses();
    const std::lock_guard lock(u.Mutex);
    // Trimmed here and in IsKnownMasterRow, so padding doesn't matter. Entries are never taken out
    // again, so a row stays known after its deletion.
    u.Known[master].insert(oid.trimmed());
}

bool IsKnownMasterRow(const QString &master, const QString &oid)
{
    TUses &u = uses();
    const std::lock_guard lock(u.Mutex);
    const auto rows = u.Known.constFind(master);
    return rows != u.Known.cend() && rows->contains(oid.trimmed());
}

QString MasterTableRead(const QString &sql)
{
    static thread_local QHash<QString, QString> known;
    const auto found = known.constFind(sql);
    if (found != known.cend())
        return *found;
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+\"?([A-Za-z_][\\w$]*)"), QRegularExpression::CaseInsensitiveOption);
    // Without a FROM the capture is empty, no use matches it, and the empty result is remembered
    // too.
    QString table = from.match(sql).captured(1).toUpper();
    if (!IsMasterTable(table))
        table.clear();
    return *known.insert(sql, table);
}
