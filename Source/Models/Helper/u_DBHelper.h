#pragma once
// Small objects that run one named visitor group and carry its result.
#include "Models/u_CustomObjects.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

class TBaseHelper : public TCustomDBObject
{
    Q_OBJECT
public:
    using TCustomDBObject::TCustomDBObject;
    virtual QString GetVisitorName() const = 0;
    /// Runs the group from a fresh state; true when it committed. A failed run raises.
    bool Execute();
};

class TVersionGenerator : public TBaseHelper
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    /// Reads the change counter "VER_" + the upper-cased name (ChangeCounterTable).
    explicit TVersionGenerator(const QString &name, QObject *owner = nullptr);
    QString GetVisitorName() const override { return QStringLiteral("GeneratorCount"); }
    const QString &GeneratorName() const { return FGeneratorName; }
    /// The upper-cased name of the table the counter follows.
    QString TableName() const { return FGeneratorName.mid(4); }
    int Count() const { return FCount; }
    void SetCount(int value) { FCount = value; }

private:
    QString FGeneratorName;
    int FCount = -1;
};

/// The change counters "VER_" + the upper-cased names of several tables, read in one query.
class THelperTableVersions : public TBaseHelper
{
    Q_OBJECT
public:
    explicit THelperTableVersions(const QStringList &tableNames, QObject *owner = nullptr);
    QString GetVisitorName() const override { return QStringLiteral("HelperTableVersions"); }
    /// Reads the counters; then folds the rows of all counters when they have grown many (a
    /// fold that fails only leaves them for the next read). Raises when the read fails.
    bool Execute();
    /// The upper-cased table names, in the order given.
    const QStringList &TableNames() const { return FTableNames; }
    /// The counters in the order of the names; empty before a successful run.
    const QList<qint64> &Counts() const { return FCounts; }
    void SetCounts(QList<qint64> counts) { FCounts = std::move(counts); }
    void SetCount(qsizetype index, qint64 count) { FCounts[index] = count; }
    /// The rows the counters of all tables are made of: each commit adds one per table it wrote.
    qint64 CounterRows() const { return FCounterRows; }
    void SetCounterRows(qint64 rows) { FCounterRows = rows; }
    /// CounterRows above this make Execute fold them.
    static constexpr qint64 FoldAbove = 256;

private:
    QStringList FTableNames;
    QList<qint64> FCounts;
    qint64 FCounterRows = 0;
};

/// The engine's row versions of the rows of one table with the given OIDs; a row that is
/// gone has none.
class THelperRowVersions : public TBaseHelper
{
    Q_OBJECT
public:
    THelperRowVersions(const QString &tableName, const QStringList &oids, QObject *owner = nullptr);
    QString GetVisitorName() const override { return QStringLiteral("HelperRowVersions"); }
    const QString &TableName() const { return FTableName; }
    const QStringList &OIDs() const { return FOIDs; }
    /// By trimmed OID.
    const QHash<QString, qint64> &Versions() const { return FVersions; }
    void AddVersion(const QString &oid, qint64 version) { FVersions.insert(oid, version); }

private:
    QString FTableName;
    QStringList FOIDs;
    QHash<QString, qint64> FVersions;
};

/// The years that the dates of one column of a table fall in, each once.
class THelperDateYears : public TBaseHelper
{
    Q_OBJECT
public:
    THelperDateYears(const QString &tableName, const QString &columnName, QObject *owner = nullptr)
        : TBaseHelper(owner)
        , FTableName(tableName)
        , FColumnName(columnName)
    {
    }
    QString GetVisitorName() const override { return QStringLiteral("HelperDateYears"); }
    const QString &TableName() const { return FTableName; }
    const QString &ColumnName() const { return FColumnName; }
    const QList<int> &Years() const { return FYears; }
    void AddYear(int year) { FYears.append(year); }

private:
    QString FTableName;
    QString FColumnName;
    QList<int> FYears;
};

/// The names the rows of one table hold in one column (distinct, trimmed): of all its rows, or
/// of the rows with the given OIDs.
class THelperNamedRows : public TBaseHelper
{
    Q_OBJECT
public:
    THelperNamedRows(const QString &tableName, const QString &columnName, const QStringList &oids = {},
        bool allRows = true, QObject *owner = nullptr);
    QString GetVisitorName() const override { return QStringLiteral("HelperNamedRows"); }
    const QString &TableName() const { return FTableName; }
    const QString &ColumnName() const { return FColumnName; }
    const QStringList &OIDs() const { return FOIDs; }
    bool AllRows() const { return FAllRows; }
    const QSet<QString> &Names() const { return FNames; }
    void AddName(const QString &name) { FNames.insert(name); }
    /// Only the rows whose column names oid.
    void SetNaming(const QString &column, const QString &oid)
    {
        FNamingColumn = column;
        FNamedOID = oid;
    }
    const QString &NamingColumn() const { return FNamingColumn; }
    const QString &NamedOID() const { return FNamedOID; }

private:
    QString FTableName;
    QString FColumnName;
    QStringList FOIDs;
    bool FAllRows;
    QString FNamingColumn;
    QString FNamedOID;
    QSet<QString> FNames;
};

class THelperDBVersion : public TCustomDBObject
{
    Q_OBJECT
    Q_PROPERTY(int DBVersion READ DBVersion)
public:
    using TCustomDBObject::TCustomDBObject;
    bool Execute();
    int DBVersion() const { return FDBVersion; }
    void SetDBVersion(int value) { FDBVersion = value; }

private:
    int FDBVersion = 0;
};

class THelperStandardBerichtVersion : public TBaseHelper
{
    Q_OBJECT
public:
    explicit THelperStandardBerichtVersion(int reportNumber, QObject *owner = nullptr)
        : TBaseHelper(owner)
        , FReportNumber(reportNumber)
    {
    }
    QString GetVisitorName() const override { return QStringLiteral("HelperStandardBerichtVersion"); }
    int ReportNumber() const { return FReportNumber; }
    int ReportVersion() const { return FReportVersion; }
    void SetReportVersion(int value) { FReportVersion = value; }

private:
    int FReportNumber;
    int FReportVersion = 0;
};

/// A helper over one table, one column and one value. Table and column names come
/// from the program's own constants, never from outside input.
class TCustomHelper : public TCustomDBObject
{
    Q_OBJECT
public:
    TCustomHelper(const QString &tableName, const QVariant &fieldValue, const QString &fieldName,
        QObject *owner = nullptr);
    virtual QString GetVisitorName() const = 0;
    bool Execute();
    const QString &TableName() const { return FTableName; }
    const QString &FieldName() const { return FFieldName; }
    const QVariant &FieldValue() const { return FFieldValue; }

private:
    QString FTableName;
    QVariant FFieldValue;
    QString FFieldName;
};

class TCustomObjectHelper : public TCustomHelper
{
    Q_OBJECT
public:
    TCustomObjectHelper(const QString &tableName, const QVariant &fieldValue, const QString &fieldName,
        const QString &oid, QObject *owner = nullptr);
};

class THelperRowCount : public TCustomHelper
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    THelperRowCount(const QString &tableName, const QVariant &fieldValue, const QString &fieldName,
        QObject *owner = nullptr)
        : TCustomHelper(tableName, fieldValue, fieldName, owner)
    {
    }
    QString GetVisitorName() const override { return QStringLiteral("HelperRowCount"); }
    int Count() const { return FCount; }
    void SetCount(int value) { FCount = value; }

private:
    int FCount = -1;
};

class THelperMaxResult : public TBaseHelper
{
    Q_OBJECT
public:
    THelperMaxResult(const QString &tableName, const QString &fieldName, QObject *owner = nullptr)
        : TBaseHelper(owner)
        , FTableName(tableName)
        , FFieldName(fieldName)
    {
    }
    QString GetVisitorName() const override { return QStringLiteral("HelperMaxResult"); }
    const QString &TableName() const { return FTableName; }
    const QString &FieldName() const { return FFieldName; }
    int Maximum() const { return FMaximum; }
    void SetMaximum(int value) { FMaximum = value; }

private:
    QString FTableName;
    QString FFieldName;
    int FMaximum = 0;
};

class THelperUpdateValue : public TCustomObjectHelper
{
    Q_OBJECT
public:
    /// Sets the column AKTIV of the row with that OID.
    THelperUpdateValue(const QString &tableName, bool value, const QString &oid, QObject *owner = nullptr)
        : TCustomObjectHelper(tableName, value, QStringLiteral("AKTIV"), oid, owner)
    {
    }
    QString GetVisitorName() const override { return QStringLiteral("HelperUpdateValue"); }
};

class THelperUpdateAktiv : public THelperUpdateValue
{
    Q_OBJECT
public:
    using THelperUpdateValue::THelperUpdateValue;
};

/// The number of rows of a table; raises when it cannot be counted.
int GetTableRowCount(const QString &tableName);
/// The number of rows whose column equals value; raises when it cannot be counted, so that
/// no delete guard lets a delete through because the database could not answer.
int CountRows(const QString &tableName, const QString &fieldName, const QVariant &value);
/// The row versions of the rows of table with the given OIDs, by trimmed OID (in runs of a
/// few hundred OIDs); rows that are gone are missing. Raises when they cannot be read.
QHash<QString, qint64> ReadRowVersions(const QString &tableName, const QStringList &oids);
/// The names that the rows of table hold in column (distinct, trimmed, none empty): of all its
/// rows, or (oids given) of the rows with those OIDs. Raises when they cannot be read.
/// The years, ascending, that the dates in column of table fall in (THelperDateYears). Raises when
/// they cannot be read.
QList<int> ReadDateYears(const QString &tableName, const QString &columnName);
QSet<QString> ReadNamedRows(const QString &tableName, const QString &columnName);
QSet<QString> ReadNamedRows(const QString &tableName, const QString &columnName, const QStringList &oids);
/// The OIDs (trimmed) of the rows of table whose column names oid. Raises when they cannot be read.
QSet<QString> ReadRowsNaming(const QString &tableName, const QString &columnName, const QString &oid);
