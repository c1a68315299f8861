#pragma once
// The examiner dialog: names (the last name mandatory), birth date, contact data, the
// classes examined and a remark.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmFahrpruefer : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmFahrpruefer(QWidget *owner = nullptr);
    bool ValidateInput() override;

    TcxTITextEdit *edtVorname;
    TcxTITextEdit *edtNachname;
    TcxCheckComboBox *ccbKlassen;

protected:
    void FormCreate() override;
};
