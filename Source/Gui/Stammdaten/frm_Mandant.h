#pragma once
// The client dialog: the name, and whether the client is the main client of the journal.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include <optional>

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

    /// Opens the dialog on the client; true for OK (also when only "Hauptmandant" changed).
    /// hauptmandant tells on OK whether the client is to be the main one, which the caller
    /// applies once the client is saved; given on entry (the input of a refused save), the
    /// box shows it instead of the settings.
    static bool Execute(QObject *mandant, bool readOnly, std::optional<bool> &hauptmandant);

    TcxTITextEdit *edtName;
    TcxCheckBox *chkHauptmandant;

protected:
    void FormCreate() override;

private:
    bool isHauptmandant() const;
    std::optional<bool> *FHauptmandant = nullptr;
};

/// Makes the stored client oid the main client of the settings when hauptmandant is set,
/// and clears the main client when it was oid and is no longer wanted; the settings file is
/// written at once, and a failure is shown.
void ApplyHauptmandant(const QString &oid, bool hauptmandant);
