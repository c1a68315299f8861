/*
 * Puts one data source between a page's editors and its record dataset, so that editors bound once
 * follow a change of dataset.
 */
#include "Gui/Customs/fm_CustomDBModule.h"

#include "Gui/Customs/u_ControlUtilities.h"

TfmCustomDBModule::TfmCustomDBModule(QWidget *parent)
    : TfmCustomModule(parent)
    , FDataSource(new TDataSource(this))
{
}

void TfmCustomDBModule::SetReadOnly(bool value)
{
    if (value == ReadOnly())
        return;
    TfmCustomModule::SetReadOnly(value);
    SetComponentsReadOnly(this, value);
}

void TfmCustomDBModule::ModuleHiding()
{
    TfmCustomModule::ModuleHiding();
    // A window's focusWidget is kept while the window is inactive. Focus outside this page leaves
    // the remembered control as it was.
    if (QWidget *focus = window()->focusWidget(); focus && isAncestorOf(focus))
        LastFocusControl = focus;
}

QObject *TfmCustomDBModule::GetDataObject() const
{
    return FDataSet ? FDataSet->Object() : nullptr;
}

void TfmCustomDBModule::SetDataSet(TtiRecordDataSet *dataSet)
{
    if (FDataSet == dataSet)
        return;
    FDataSet = dataSet;
    FDataSource->SetDataSet(dataSet);
}

void TfmCustomDBModule::BindEdit(TcxCustomEdit *edit, const QString &fieldName)
{
    BindDBEdit(edit, FDataSource, fieldName);
}
