#pragma once
// The report datasets: nine object-list datasets through which the templates read their
// rows, and for every report id which class feeds which dataset under which name with
// which fields. A template names a dataset by its user name ("Rechnungsposten") and a
// field by a published property of the bound class; that table is the contract between
// the program and the stored templates.
//
// Classes are found by name in the class registry, so report ids whose business classes
// are not linked in yet switch their datasets on without a field list; such a list is
// taken from the first object bound to the dataset instead.
#include "Platform/Report/ReportDataset.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <memory>

class TPerObjAbs;
class TPerObjList;

class TdmReportData : public QObject
{
    Q_OBJECT
public:
    static constexpr int DatasetCount = 9;
    /// The text of a field whose row is not of the class a business-object report expects.
    static constexpr auto UnassignedDataItem = "UnAssigned DataItem";

    explicit TdmReportData(QObject *owner = nullptr);
    ~TdmReportData() override;

    /// The module of the running program (the most recently created one).
    static TdmReportData *Instance();

    using TValueGetter = TObjectListDataset::ValueGetter;

    /// Index 0 is xdsMain, 1 to 8 are xdsSub1 to xdsSub8.
    TObjectListDataset *Dataset(int index) const { return FSlots.at(index).Dataset.get(); }
    TObjectListDataset *xdsMain() const { return Dataset(0); }
    TObjectListDataset *xdsSub1() const { return Dataset(1); }
    TObjectListDataset *xdsSub2() const { return Dataset(2); }
    TObjectListDataset *xdsSub3() const { return Dataset(3); }
    TObjectListDataset *xdsSub4() const { return Dataset(4); }
    TObjectListDataset *xdsSub5() const { return Dataset(5); }
    TObjectListDataset *xdsSub6() const { return Dataset(6); }
    TObjectListDataset *xdsSub7() const { return Dataset(7); }
    TObjectListDataset *xdsSub8() const { return Dataset(8); }
    bool IsEnabled(const TObjectListDataset *dataset) const;
    /// The switched-on datasets, xdsMain first.
    QList<TObjectListDataset *> EnabledDatasets() const;
    /// The class whose objects feed a switched-on dataset; empty for others.
    QString DatasetClassName(const TObjectListDataset *dataset) const;

    /// Switches every dataset off and drops its rows, then sets up the datasets of the
    /// report id and binds data to xdsMain as the id says (a list, one object, or nothing
    /// for ids whose callers bind themselves). False for an id it does not know.
    bool SelectDatasets(int rid, TPerObjAbs *data);
    /// One row: the object. getter empty: the standard value getter.
    void BindObject(TObjectListDataset *dataset, TPerObjAbs *object, TValueGetter getter = {});
    /// One row per item (none for an empty list).
    void BindList(TObjectListDataset *dataset, TPerObjList *list, TValueGetter getter = {});
    /// Switches every dataset off and drops its rows.
    void DisableDatasets();

    /// The report fields of a class: its published properties of field kinds in declaration
    /// order, inherited ones first, without "OIDAsString" and the names in exclude (exact).
    static QStringList FillFieldList(const QMetaObject &cls, const QStringList &exclude = {});
    /// The report ids of the table, ascending.
    static QList<int> KnownRIDs();
    static bool IsKnownRID(int rid);
    /// The standard value getter: the published property of the current row's object.
    static TReportValue StandardValue(const TObjectListDataset &dataset, const QString &field);

private:
    struct TSlot
    {
        std::unique_ptr<TObjectListDataset> Dataset;
        bool Enabled = false;
        QString ClassName;
        QStringList Exclude;
        QStringList Append;
        bool FieldsKnown = false;
    };

    const TSlot *slotOf(const TObjectListDataset *dataset) const;
    TSlot *slotOf(const TObjectListDataset *dataset);
    void setUpFields(TSlot &slot, const QMetaObject *cls);
    void bindItems(TObjectListDataset *dataset, const QList<QObject *> &items, TValueGetter getter,
        const QMetaObject *itemClass);

    std::array<TSlot, DatasetCount> FSlots;
};

/// Registers the report data object classes with the class registry and the program's
/// report functions; once at start (from RegisterAllVisitors).
void RegisterReportDataClasses();
