#pragma once
// The days of a period that still hold planned practical lessons not yet booked; a day
// opens the booking overview on that day.
#include "Gui/Customs/frm_CustomSimpleListDialog.h"

#include <memory>

class QLabel;
class TcxComboBox;
class TcxDateEdit;
class TViewPlanFahrstundeOffenDatumList;

class TfrmPlanFahrstundeOffenList : public TfrmCustomSimpleListDialog
{
    Q_OBJECT
public:
    explicit TfrmPlanFahrstundeOffenList(QWidget *owner = nullptr);
    ~TfrmPlanFahrstundeOffenList() override;
    void ListShown() override;
    void ItemDblClick(TPerObjAbs *node) override;
    void SubjectChanged(TCustomSubject *subject) override;

    /// Reads the days of the chosen period anew.
    void LoadList();
    /// Opens the booking overview on the focused day.
    void Buchen();

    QLabel *lblHeader;
    TcxDateEdit *edtFilterStartdatum;
    TcxComboBox *cbFilterZeitraum;
    TAction *actBuchen;
    TcxButton *btnBuchen;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TViewPlanFahrstundeOffenDatumList> FList;
};
