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
    /// Postcode, place and birthplace with the entries of the postcode list to choose from.
    TcxTIComboBox *edtPLZ;
    TcxTIComboBox *edtOrt;
    TcxTIComboBox *edtGeburtsort;
    TcxCheckComboBox *ccbKlassen;
    TcxTISpinEdit *sedtIdxNummer;
    TcxTICheckBox *chkAktiv;
    TcxTITextEdit *edtKreditinstitut;

protected:
    void FormCreate() override;
};
