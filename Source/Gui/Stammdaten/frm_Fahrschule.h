#pragma once
// The branch dialog: name, address, head-office and active flag belong to the installation
// and are only shown; the contact data and the bank details are edited.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmFahrschule : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrschule(QWidget *owner = nullptr);
    /// Inherited; the identity stays read-only whatever the dialog's state.
    void SetReadOnly(bool value) override;

    TcxTITextEdit *edtName;
    TcxTITextEdit *edtStrasse;
    TcxTITextEdit *edtStrasseZusatz;
    TcxTITextEdit *edtPLZ;
    TcxTITextEdit *edtOrt;
    TcxTICheckBox *chkZentrale;
    TcxTICheckBox *chkAktiv;
    TcxTITextEdit *edtTelefon1;
    TcxTITextEdit *edtKreditinstitut;

protected:
    void FormCreate() override;

private:
    void lockIdentity();
};
