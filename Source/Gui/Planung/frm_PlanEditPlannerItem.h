#pragma once
// Vehicle, class and kind of drive of a planned practical lesson.
#include "Gui/Customs/frm_CustomSimpleDialog.h"

class TcxImageComboBox;
class TPlanungFahrstundeItem;

class TfrmPlanEditPlannerItem : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmPlanEditPlannerItem(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;

    TcxImageComboBox *lcbFahrzeug;
    TcxImageComboBox *cbKlasse;
    TcxImageComboBox *lcbFahrtart;

private:
    TPlanungFahrstundeItem *copy() const;
    void fillKlassen(int keep);
};
