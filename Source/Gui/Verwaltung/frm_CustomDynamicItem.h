#pragma once
// The entry dialogs of the lookup lists that users extend: a name (occupation,
// nationality) or a postcode with its town.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include <QLabel>

/// One name of at most 30 characters that must not be empty.
class TfrmCustomDynamicItem : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomDynamicItem(QWidget *owner = nullptr);
    /// Inherited (the edit copy), then the name editor bound to its "Name".
    void SetDataObject(QObject *value) override;
    /// True for an object without a name; else the name must not be empty.
    bool ValidateInput() override;

    QLabel *lblName = nullptr;
    TcxTIMaskEdit *edtName;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
};

class TfrmLkpBeruf : public TfrmCustomDynamicItem
{
    Q_OBJECT
public:
    explicit TfrmLkpBeruf(QWidget *owner = nullptr);
};

class TfrmLkpStaatsangehoerigkeit : public TfrmCustomDynamicItem
{
    Q_OBJECT
public:
    explicit TfrmLkpStaatsangehoerigkeit(QWidget *owner = nullptr);
};
