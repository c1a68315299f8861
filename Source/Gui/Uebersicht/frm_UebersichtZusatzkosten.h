#pragma once
// The dialog "Zusatzkosten": an extra cost or a credit of the category "Sonstige Kosten",
// typed or picked from the extra-cost templates. The amount is entered as its absolute value;
// "Gutschrift" stores it negative.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class QRadioButton;

class TfrmUebersichtZusatzkosten : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtZusatzkosten(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;

    TcxComboBox *cbbBuchtext;
    TcxComboBox *cbbBuchtyp;
    TcxCurrencyEdit *edtBetrag;
    QRadioButton *rbSteuerNormal;
    QRadioButton *rbSteuerAndere;
    TcxTICalcEdit *edtSteuersatz;

protected:
    void FormCreate() override;
    bool ValidateInput() override;

private:
    void buchtextChanged();
    void betragChanged();
    void steuerClicked(bool andere);
};
