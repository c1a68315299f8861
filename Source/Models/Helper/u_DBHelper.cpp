/*
 * Runs named visitor groups on small parameter-and-result objects and offers plain functions
 * around them. A helper is filled by its constructor, Execute hands it to its group, the visitors
 * write the result back into it, and the object state tells whether the run succeeded. The reading
 * functions make a local helper, run it, turn failure into an exception and return the result by
 * value. Long OID lists are split into runs whose results are merged.
 */
#include "Models/Helper/u_DBHelper.h"

#include "Platform/Persistence/Log.h"
#include "Platform/Persistence/tiPtnVisMgr.h"

namespace {
bool runHelper(TCustomDBObject &helper, const QString &group)
{
    // Clears the state of an earlier run; otherwise a helper used twice could still be posClean
    // from the first time and report success wrongly.
    helper.SetObjectState(posEmpty);
    ExecuteVisitorGroup(group, &helper);
    return helper.ObjectState() == posClean;
}

/// Runs a reading helper; a failure raises. In an open batch its objects are finished only with
/// the batch's commit, but what it read is there at once.
void readWith(TBaseHelper &helper, const QString &failure)
{
    // Inside an open batch a false result is expected, as the state turns clean only at the
    // commit, so it raises only when no batch is current.
    if (!helper.Execute() && !TVisitorBatch::Current())
        throw EDatabaseError(failure);
}
} // namespace

bool TBaseHelper::Execute()
{
    return runHelper(*this, GetVisitorName());
}

TVersionGenerator::TVersionGenerator(const QString &name, QObject *owner)
    : TBaseHelper(owner)
    , FGeneratorName(QStringLiteral("VER_%1").arg(name.toUpper()))
{
}

THelperTableVersions::THelperTableVersions(const QStringList &tableNames, QObject *owner)
    : TBaseHelper(owner)
{
    // Order and duplicates are kept, because Counts is matched to these names by position.
    for (const QString &name : tableNames)
        FTableNames << name.toUpper();
}

bool THelperTableVersions::Execute()
{
    if (!TBaseHelper::Execute())
        return false;
    // Exactly 256 rows are left alone; 257 are folded.
    if (FCounterRows > FoldAbove) {
        try {
            ExecuteVisitorGroup(QStringLiteral("HelperFoldTableVersions"), this);
        } catch (const Exception &e) {
            Log(QStringLiteral("HelperFoldTableVersions: %1").arg(e.Message()), TLogSeverity::Error);
        }
        // The counters were already read, so the fold's outcome must not decide the result: its
        // error is only logged, and the state it may have changed is set back to clean.
        SetObjectState(posClean);
    }
    return true;
}

THelperRowVersions::THelperRowVersions(const QString &tableName, const QStringList &oids, QObject *owner)
    : TBaseHelper(owner)
    , FTableName(tableName)
    , FOIDs(oids)
{
}

QHash<QString, qint64> ReadRowVersions(const QString &tableName, const QStringList &oids)
{
    constexpr qsizetype Run = 200; // one parameter per OID, well inside the engine's limits
    QHash<QString, qint64> versions;
    // 450 OIDs are read in runs of 200, 200 and 50, since mid stops at the end of the list. An
    // empty list runs no query and gives an empty hash.
    for (qsizetype from = 0; from < oids.size(); from += Run) {
        THelperRowVersions helper(tableName, oids.mid(from, Run));
        readWith(
            helper, QStringLiteral("Die Datensätze in \"%1\" konnten nicht gelesen werden.").arg(tableName));
        versions.insert(helper.Versions());
    }
    return versions;
}

THelperNamedRows::THelperNamedRows(const QString &tableName, const QString &columnName,
    const QStringList &oids, bool allRows, QObject *owner)
    : TBaseHelper(owner)
    , FTableName(tableName)
    , FColumnName(columnName)
    , FOIDs(oids)
    , FAllRows(allRows)
{
}

QList<int> ReadDateYears(const QString &tableName, const QString &columnName)
{
    THelperDateYears helper(tableName, columnName);
    readWith(helper, QStringLiteral("Die Jahre in \"%1\" konnten nicht gelesen werden.").arg(tableName));
    // The helper neither sorts nor removes duplicates; the years come in the order in which the
    // visitor appended them.
    return helper.Years();
}

QSet<QString> ReadNamedRows(const QString &tableName, const QString &columnName)
{
    THelperNamedRows helper(tableName, columnName);
    readWith(helper, QStringLiteral("Die Verweise in \"%1\" konnten nicht gelesen werden.").arg(tableName));
    return helper.Names();
}

QSet<QString> ReadNamedRows(const QString &tableName, const QString &columnName, const QStringList &oids)
{
    constexpr qsizetype Run = 200; // one parameter per OID, well inside the engine's limits
    QSet<QString> names;
    for (qsizetype from = 0; from < oids.size(); from += Run) {
        // The false marks the OID list as a restriction, in contrast to the overload above, which
        // leaves allRows at true. An empty list never gets here and yields an empty set.
        THelperNamedRows helper(tableName, columnName, oids.mid(from, Run), false);
        readWith(
            helper, QStringLiteral("Die Verweise in \"%1\" konnten nicht gelesen werden.").arg(tableName));
        names.unite(helper.Names());
    }
    return names;
}

QSet<QString> ReadRowsNaming(const QString &tableName, const QString &columnName, const QString &oid)
{
    THelperNamedRows helper(tableName, QStringLiteral("OID"));
    // Must precede the run, because the visitor takes the restriction from the helper. The column
    // read is OID, so Names holds the referring rows themselves.
    helper.SetNaming(columnName, oid);
    readWith(helper, QStringLiteral("Die Verweise in \"%1\" konnten nicht gelesen werden.").arg(tableName));
    return helper.Names();
}

bool THelperDBVersion::Execute()
{
    // This class has no GetVisitorName, so its group is named here.
    return runHelper(*this, QStringLiteral("HelperDBVersion"));
}

TCustomHelper::TCustomHelper(
    const QString &tableName, const QVariant &fieldValue, const QString &fieldName, QObject *owner)
    : TCustomDBObject(owner)
    , FTableName(tableName)
    , FFieldValue(fieldValue)
    , FFieldName(fieldName)
{
}

bool TCustomHelper::Execute()
{
    return runHelper(*this, GetVisitorName());
}

TCustomObjectHelper::TCustomObjectHelper(const QString &tableName, const QVariant &fieldValue,
    const QString &fieldName, const QString &oid, QObject *owner)
    : TCustomHelper(tableName, fieldValue, fieldName, owner)
{
    // The row's OID is kept as the object's own OID rather than in a separate field.
    OID().SetAsString(oid);
}

int GetTableRowCount(const QString &tableName)
{
    // compares 1 with "1": every row
    return CountRows(tableName, QStringLiteral("1"), QStringLiteral("1"));
}

int CountRows(const QString &tableName, const QString &fieldName, const QVariant &value)
{
    THelperRowCount helper(tableName, value, fieldName);
    // Raising keeps the initial count of -1 from reaching a caller, where a test for "more than 0"
    // would read it as no rows.
    if (!helper.Execute())
        throw EDatabaseError(
            QStringLiteral("Die Anzahl der Datensätze in \"%1\" konnte nicht ermittelt werden.")
                .arg(tableName));
    return helper.Count();
}
