#pragma once
// The rows that reports print. The engine reads a dataset forward only: First, then
// FieldValue for the current row and Next until Eof. A template names a dataset by
// its Name ("Rechnungsposten") and a field by its field name (a published property
// name for object lists); both are matched case-insensitively.
#include "Platform/Report/ReportValue.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class TReportDataset
{
public:
    explicit TReportDataset(const QString &name = {})
        : FName(name)
    {
    }
    virtual ~TReportDataset() = default;
    TReportDataset(const TReportDataset &) = delete;
    TReportDataset &operator=(const TReportDataset &) = delete;

    /// The name templates use.
    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }

    /// The fields a template may read.
    virtual QStringList FieldNames() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    /// The current row, counted from 0.
    virtual int RecNo() const = 0;
    /// A field of the current row; null at Eof. Raises EReportError for an unknown field.
    virtual TReportValue FieldValue(const QString &field) const = 0;

private:
    QString FName;
};

/// One row per object of a list; fields are the objects' Q_PROPERTYs, read through
/// QMetaObject. The objects are not owned and must live until the report has been
/// prepared.
class TObjectListDataset : public TReportDataset
{
public:
    /// Replaces the standard read for one field of the current row (for computed fields);
    /// it may call PropertyValue for the fields it does not handle.
    using ValueGetter = std::function<TReportValue(const TObjectListDataset &dataset, const QString &field)>;

    using TReportDataset::TReportDataset;

    /// One row per item, the position back at the first row; getter empty: the standard read.
    void BindList(const QList<QObject *> &items, ValueGetter getter = {});
    /// One row for the object; none for nullptr.
    void BindObject(QObject *item, ValueGetter getter = {});
    const QList<QObject *> &Items() const { return FItems; }
    /// The object of the current row; nullptr at Eof.
    QObject *CurrentItem() const;

    /// Sets the field list; without it the fields are PublishedFieldNames of the first item's class.
    void SetFieldNames(const QStringList &names);
    QStringList FieldNames() const override;

    void First() override { FRecNo = 0; }
    void Next() override;
    bool Eof() const override { return FRecNo >= FItems.size(); }
    int RecNo() const override { return static_cast<int>(FRecNo); }
    TReportValue FieldValue(const QString &field) const override;

    /// The standard read: the property of that name (exact, else case-insensitive match):
    /// texts as text, numbers and day numbers as numbers, money as Currency, Booleans as
    /// Booleans, enumerations as their key names, flag sets as their keys joined by "|".
    /// Raises EReportError when the object has no such property.
    static TReportValue PropertyValue(const QObject *item, const QString &name);
    /// Readable properties in declaration order, inherited ones first, that are texts,
    /// characters, integers, floating point (day numbers included), money, Booleans or
    /// enumerations; QObject's objectName and the names in exclude (exact) are left out.
    static QStringList PublishedFieldNames(const QMetaObject &metaObject, const QStringList &exclude = {});

private:
    QList<QObject *> FItems;
    ValueGetter FGetter;
    QStringList FFieldNames;
    bool FHasFieldNames = false;
    qsizetype FRecNo = 0;
};

/// A table of values held in memory: for fixed lists and tests.
class TMemoryDataset : public TReportDataset
{
public:
    TMemoryDataset(const QString &name, const QStringList &fieldNames);

    /// values in the order of the field names; raises EReportError for a wrong count.
    void AppendRow(const QList<TReportValue> &values);
    void Clear();
    int RowCount() const { return static_cast<int>(FRows.size()); }

    QStringList FieldNames() const override { return FFieldNames; }
    void First() override { FRecNo = 0; }
    void Next() override;
    bool Eof() const override { return FRecNo >= FRows.size(); }
    int RecNo() const override { return static_cast<int>(FRecNo); }
    TReportValue FieldValue(const QString &field) const override;

private:
    QStringList FFieldNames;
    QList<QList<TReportValue>> FRows;
    qsizetype FRecNo = 0;
};
