#pragma once
// The list of all trainings of the checked training types, printed grouped by the type and
// within it by the learner's surname.
#include "Gui/Customs/frm_CustomAuswahlDialog.h"

class TPerObjList;

class TfrmDruckAusbildungList : public TfrmCustomAuswahlDialog
{
    Q_OBJECT
public:
    explicit TfrmDruckAusbildungList(QWidget *owner = nullptr);
    /// One unchecked item per training type of the cached list, in list order.
    void SetDataObject(QObject *value) override;
    void Preview();
    /// The rows of the trainings with a learner whose type is checked, sorted by the type's
    /// caption, then the learner's surname; owned by list.
    void FillRows(TPerObjList &list) const;

    TcxButton *btnPreview;

protected:
    void FormCreate() override;
};
