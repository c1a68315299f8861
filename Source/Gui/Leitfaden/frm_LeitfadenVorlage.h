#pragma once
// The guide template's name and remark, and the name and remark of one of its stages or
// points.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TfrmLeitfadenVorlage : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenVorlage(QWidget *owner = nullptr);
    /// The name must not be empty.
    bool ValidateInput() override;

    TcxTITextEdit *edtName;
    TcxTIMemo *memBemerkung;

protected:
    void FormCreate() override;
};

/// "Leitfadenpunkt": a stage or point of the designer.
class TfrmLeitfadenVorlageDesignPunkt : public TfrmLeitfadenVorlage
{
    Q_OBJECT
public:
    explicit TfrmLeitfadenVorlageDesignPunkt(QWidget *owner = nullptr);

protected:
    void FormCreate() override;
};
