#pragma once
// "Zusatzkosten": one ready-made extra cost with its booking text, amount and VAT rate,
// the default rate of the settings or another one.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class QRadioButton;

class TfrmZusatzkosten : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmZusatzkosten(QWidget *owner = nullptr);
    /// Inherited; a rate other than the default selects "anderer Steuersatz".
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;
    /// Tag 1: the default rate; tag 2: the rate editor is free.
    void rbSteuerClick(int tag);

    TcxTITextEdit *edtBuchtext;
    TcxTICurrencyEdit *edtBetrag;
    QRadioButton *rbSteuerNormal;
    QRadioButton *rbSteuerAndere;
    TcxTISpinEdit *edtSteuersatz;

protected:
    void FormCreate() override;
};
