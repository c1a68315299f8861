#pragma once
// The training-type dialog: name, minimum age and exam lead times that replace the class
// catalogue's when switched on, a remark, and the contract templates of the type.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include <memory>

class TBerichtList;

class TfrmAusbildungsart : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmAusbildungsart(QWidget *owner = nullptr);
    ~TfrmAusbildungsart() override;
    /// Inherited, then the contract combos.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;
    /// Reads the stored contract templates anew and shows the type's choices.
    void FillBerichtCombos();

    TcxTITextEdit *edtName;
    TcxTISpinEdit *sedtMindestalter;
    TcxTISpinEdit *sedtPraxisvorlauf;
    TcxTISpinEdit *sedtTheorievorlauf;
    TcxTICheckBox *chkVorgabenAktiv;
    TcxComboBox *cbAusbildungsvertrag;
    TcxComboBox *cbZusatzvertrag1;
    TcxComboBox *cbZusatzvertrag2;
    TcxButton *btnResetBerichtList;

protected:
    void FormCreate() override;

private:
    /// Each contract combo with the property it chooses.
    QList<std::pair<TcxComboBox *, const char *>> berichtChoices() const;
    std::unique_ptr<TBerichtList> FBerichte;
};
