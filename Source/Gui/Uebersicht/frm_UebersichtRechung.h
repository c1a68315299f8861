#pragma once
// The short invoice dialog "Rechnung": date and number of a new invoice, both proposed by
// the caller.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmUebersichtRechung : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtRechung(QWidget *owner = nullptr);

    TcxTIDateEdit *edtRechnungDatum;
    TcxTITextEdit *edtRechnungNummer;

protected:
    void FormCreate() override;
    bool ValidateInput() override;
    /// A number another invoice holds gives way to the next free one.
    void SaveFailed() override;
};
