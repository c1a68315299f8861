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
    /// Inherited; a valid input notes whether "Hauptmandant" is ticked.
    void OkClick() override;

    /// Opens the dialog on the client; true for OK. hauptmandant tells on OK whether the
    /// client is to be the main one: the caller applies it once the client is saved.
    static bool Execute(QObject *mandant, bool readOnly, bool &hauptmandant);

    TcxTITextEdit *edtName;
    TcxCheckBox *chkHauptmandant;

protected:
    void FormCreate() override;

private:
    bool *FHauptmandant = nullptr;
};

/// Makes the stored client oid the main client of the settings when hauptmandant is set,
/// and clears the main client when it was oid and is no longer wanted; the settings file is
/// written at once, and a failure is shown.
void ApplyHauptmandant(const QString &oid, bool hauptmandant);
