#pragma once
// The dialog "Kostenposten": amount and VAT rate of a generated cost item (base fee, lesson,
// exam, repeat amount). The rate comes from the price list and stays locked until the user
// unlocks it after a warning; an item of a printed or booked invoice keeps its rate.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class QToolButton;

class TfrmUebersichtKostenposten : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtKostenposten(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;

    TcxTITextEdit *edtBuchtext;
    TcxTICurrencyEdit *edtBetrag;
    TcxTIImageComboBox *cbMwStSatz;
    /// Pressed: the VAT rate is locked.
    QToolButton *btnUnlock;

protected:
    void FormCreate() override;
    bool ValidateInput() override;

private:
    void unlockToggled(bool locked);
};
