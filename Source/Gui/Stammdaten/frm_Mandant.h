#pragma once
// The client dialog: the name, and whether the client is the main client of the journal.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmMandant : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmMandant(QWidget *owner = nullptr);
    /// Inherited; "Hauptmandant" shows whether the client is the main one.
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    /// Inherited; a valid input makes the client the main one when ticked, and clears the
    /// main client when this one was it and is no longer ticked.
    void OkClick() override;

    TcxTITextEdit *edtName;
    TcxCheckBox *chkHauptmandant;

protected:
    void FormCreate() override;
};
