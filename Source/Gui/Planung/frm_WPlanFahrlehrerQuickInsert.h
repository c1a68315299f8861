#pragma once
// Day, start and length of a lesson quick-inserted into the week plan.
#include "Gui/Planung/frm_CustomPlanQuickInsert.h"
#include "Platform/Rtl/DateTime.h"

class TcxDateEdit;

class TfrmWPlanFahrlehrerQuickInsert : public TfrmCustomPlanQuickInsert
{
    Q_OBJECT
public:
    explicit TfrmWPlanFahrlehrerQuickInsert(QWidget *owner = nullptr);

    TcxDateEdit *edtDatum;

protected:
    void FormCreate() override;
    void ShowFirstField() override;
    void ValidateFirstField(TMessageWindow &msg) const override;

private:
    // Monday and Sunday of the week of the entry's day.
    TDateTime FWocheVon = 0;
    TDateTime FWocheBis = 0;
};
