#pragma once
// The instructors with their number of planned entries on a day; a double click opens the
// print of the instructor's daily record.
#include "Gui/Customs/frm_CustomSimpleListDialog.h"
#include "Platform/Rtl/DateTime.h"

#include <memory>

class QLabel;
class TcxDateEdit;
class TViewPlanFahrlehrerEinteilungenList;

class TfrmTagesnachweisList : public TfrmCustomSimpleListDialog
{
    Q_OBJECT
public:
    explicit TfrmTagesnachweisList(QWidget *owner = nullptr);
    ~TfrmTagesnachweisList() override;
    void ItemDblClick(TPerObjAbs *node) override;

    /// Stores the day and loads the counts of every instructor.
    void SetDatum(TDateTime datum);
    /// Opens the print dialog of the instructor's row.
    void Drucken(TPerObjAbs *row);

    QLabel *lblHeader;
    TcxDateEdit *edtDatum;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TViewPlanFahrlehrerEinteilungenList> FList;
};
