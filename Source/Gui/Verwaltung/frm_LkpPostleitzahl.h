#pragma once
// The entry dialog of a postcode and its town for the suggestion list.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

#include <QLabel>

class TfrmLkpPostleitzahl : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmLkpPostleitzahl(QWidget *owner = nullptr);
    /// Inherited (the edit copy), then "PLZ" and "Ort" bound.
    void SetDataObject(QObject *value) override;
    /// A postcode from 1000 to 99998 and a town are needed.
    bool ValidateInput() override;

    QLabel *lblPLZ = nullptr;
    QLabel *lblOrt = nullptr;
    TcxTIMaskEdit *edtPLZ;
    TcxTITextEdit *edtOrt;

protected:
    void FormCreate() override;
    /// An empty dialog starts in the postcode, one with a postcode but no town in the town.
    void showEvent(QShowEvent *event) override;
};
