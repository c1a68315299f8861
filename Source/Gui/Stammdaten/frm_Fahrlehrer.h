#pragma once
// The instructor dialog: personal, contact and administrative data, the classes taught,
// index number and active flag on the first page, the bank details on the second.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmFahrlehrer : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrlehrer(QWidget *owner = nullptr);
    /// A last name and at least one class.
    bool ValidateInput() override;

    TcxTIComboBox *cbAnrede;
    TcxTITextEdit *edtVorname;
    TcxTITextEdit *edtNachname;
    TcxTITextEdit *edtSpitzname;
    TcxTITextEdit *edtPLZ;
    TcxTITextEdit *edtOrt;
    TcxCheckComboBox *ccbKlassen;
    TcxTISpinEdit *sedtIdxNummer;
    TcxTICheckBox *chkAktiv;
    TcxTITextEdit *edtKreditinstitut;

protected:
    void FormCreate() override;
};
