#pragma once
// The dialog "Wiederholungsbetrag": the repeat amount of a repeated theory exam. It offers
// the training's theory exams that have no repeat amount yet, but for the first exam, which
// is no repetition; the chosen exam's class brings the repeat fee of the price list.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TPruefungstermin;

class TfrmUebersichtWiederholungsbetrag : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtWiederholungsbetrag(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;
    /// The exams offered, in the training's order.
    const QList<TPruefungstermin *> &Pruefungen() const { return FPruefungen; }

    TcxComboBox *cbPruefungen;
    TcxTICurrencyEdit *edtBetrag;

protected:
    bool ValidateInput() override;

private:
    void pruefungChosen();
    QList<TPruefungstermin *> FPruefungen;
};
