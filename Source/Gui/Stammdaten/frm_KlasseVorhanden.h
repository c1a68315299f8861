#pragma once
// One licence class the learner already holds: the class, when and by which authority it
// was issued, list and licence numbers, and the end of the probation.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmKlasseVorhanden : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmKlasseVorhanden(QWidget *owner = nullptr);
    /// Inherited, then the class of the object chosen in the combo.
    void SetDataObject(QObject *value) override;
    /// A class must be chosen.
    bool ValidateInput() override;

    TcxImageComboBox *cbKlasse;
    TcxTIDateEdit *edtErteiltAm;

protected:
    void FormCreate() override;
};
