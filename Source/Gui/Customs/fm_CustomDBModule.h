#pragma once
// The module frame for pages that edit one business object through a record dataset
// that the owning dialog holds: the page binds its editors to fields of the dataset.
#include "Gui/Customs/fm_CustomModule.h"
#include "Platform/Widgets/ObjectDataSet.h"

class TfmCustomDBModule : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmCustomDBModule(QWidget *parent = nullptr);

    /// Only when the flag changes: inherited, then every editor of the page.
    void SetReadOnly(bool value) override;
    /// Remembers the control that has the focus, for RestoreFocus.
    void ModuleHiding() override;

    /// The object of the frame's record dataset; nullptr without one.
    QObject *GetDataObject() const;
    /// Connects the frame's data source to dataSet (not owned).
    void SetDataSet(TtiRecordDataSet *dataSet);
    TtiRecordDataSet *DataSet() const { return FDataSet; }
    TDataSource *DataSource() const { return FDataSource; }
    /// Binds an editor to a field of the dataset; nullptr is ignored.
    void BindEdit(TcxCustomEdit *edit, const QString &fieldName);

private:
    TDataSource *FDataSource;
    QPointer<TtiRecordDataSet> FDataSet;
};
