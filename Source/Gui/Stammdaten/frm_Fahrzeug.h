#pragma once
// The vehicle dialog: designation (mandatory), maker, type, number plate, key and chassis
// numbers, first registration, classes, index number and active flag.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmFahrzeug : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrzeug(QWidget *owner = nullptr);
    bool ValidateInput() override;

    TcxTITextEdit *edtBezeichnung;
    TcxTITextEdit *edtKennzeichen;
    TcxCheckComboBox *ccbKlassen;
    TcxTISpinEdit *edtIdxNummer;
    TcxTICheckBox *chkAktiv;

protected:
    void FormCreate() override;
};
