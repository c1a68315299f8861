#pragma once
// Which topics of the built-in curriculum the topic list adds: the options of every
// computer (stored in the database) or those of this computer only (its settings), and
// whether topics show their prefix.
#include "Core/RahmenplanOptionen.h"
#include "Gui/Customs/frm_CustomDialog.h"

class QRadioButton;
class TcxCheckBox;

class TfrmTheoriethemenRahmenplanOptionen : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmTheoriethemenRahmenplanOptionen(QWidget *owner = nullptr);
    /// Makes the ten check boxes read-only and hides OK.
    void SetReadOnly(bool value) override;

    /// The options as the check boxes show them.
    TRahmenplanOptionen CheckedOptionen() const;
    void ShowOptionen(const TRahmenplanOptionen &optionen);

    QRadioButton *rbGlobal;
    QRadioButton *rbLokal;
    TcxCheckBox *chkGrundstoff;
    /// One box per class group, in the order of TWSDTheoriethemen::KlassenGruppen.
    QList<TcxCheckBox *> chkKlassen;
    TcxCheckBox *chkUseLocalRahmenplanOptions;
    TcxCheckBox *chkShowThemaPrefix;
    TcxButton *btnOk;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void radioChosen();
    void okClick();
};

/// The options stored for every computer; no flag and no classes without the row.
TRahmenplanOptionen GlobalRahmenplanOptionen();
/// Writes the options into the existing options row; raises when the save fails.
void SaveGlobalRahmenplanOptionen(const TRahmenplanOptionen &optionen);
