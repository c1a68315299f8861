#pragma once
// The common part of the quick insert dialogs of the plans: start and length of a planned
// practical lesson, edited on a copy. OK takes only an entry within the plan's hours.
#include "Gui/Customs/frm_CustomSimpleDialog.h"

class ILayoutBuilder;
class TcxSpinEdit;
class TcxTimeEdit;
class TPlanungFahrstundeItem;
class TMessageWindow;

class TfrmCustomPlanQuickInsert : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;

    TcxTimeEdit *edtStart;
    TcxSpinEdit *speDauer;

protected:
    explicit TfrmCustomPlanQuickInsert(QWidget *owner);
    /// Lays out the fields: first adds the dialog's own field above start and length.
    void BuildLayout(const std::function<void(ILayoutBuilder &)> &addFirst);
    TPlanungFahrstundeItem *Copy() const;
    /// Shows the copy's own field.
    virtual void ShowFirstField() = 0;
    /// Adds the errors of the dialog's own field.
    virtual void ValidateFirstField(TMessageWindow &msg) const = 0;

private:
    void colourDauer();
};
