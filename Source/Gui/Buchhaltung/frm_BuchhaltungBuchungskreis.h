#pragma once
// The edit dialog of one booking circle: its name and the number it starts at.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"

class TfrmBuchhaltungBuchungskreis : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmBuchhaltungBuchungskreis(QWidget *owner = nullptr);
    /// Inherited (the edit copy), then "Name" and "Startnummer" bound.
    void SetDataObject(QObject *value) override;
    /// A name is needed, and one that the stored text form can hold.
    bool ValidateInput() override;

    TcxTITextEdit *edtName;
    TcxTISpinEdit *edtStartnummer;

protected:
    void FormCreate() override;
};
