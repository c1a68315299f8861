#pragma once
// The account dialog: name, VAT rate and type. A learner account keeps the name and type
// its learner gives it; only its VAT rate is edited here.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmKonto : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmKonto(QWidget *owner = nullptr);
    /// Inherited; a learner account's name and type are locked.
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;

    TcxTITextEdit *edtKontoname;
    TcxTISpinEdit *edtSteuersatz;
    TcxLookupComboBox *lcbKontotyp;

protected:
    void FormCreate() override;
};
