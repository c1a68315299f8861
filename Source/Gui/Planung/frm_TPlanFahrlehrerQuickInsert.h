#pragma once
// Start, length and instructor of a lesson quick-inserted into the day plan.
#include "Gui/Planung/frm_CustomPlanQuickInsert.h"

class TcxImageComboBox;

class TfrmTPlanFahrlehrerQuickInsert : public TfrmCustomPlanQuickInsert
{
    Q_OBJECT
public:
    explicit TfrmTPlanFahrlehrerQuickInsert(QWidget *owner = nullptr);

    TcxImageComboBox *lcbFahrlehrer;

protected:
    void FormCreate() override;
    void ShowFirstField() override;
    void ValidateFirstField(TMessageWindow &msg) const override;
};
