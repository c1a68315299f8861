#pragma once
// The dialog "Wiederholungsbetrag": the repeat amount of a repeated theory exam. It offers
// the training's theory exams that repeat an exam and have no repeat amount yet; the chosen
// exam's class brings the repeat fee of the price list.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class TAusbildung;
class TPruefungstermin;

/// The theory exams of the training that repeat an earlier one and have no repeat amount
/// ("G" item linked to them), in the training's order. Each class counts apart: its
/// earliest theory exam (the first in the list among those of the same day) is its first
/// exam, no repetition, also when other classes had exams before it.
QList<TPruefungstermin *> OffeneTheorieWiederholungen(const TAusbildung &ausbildung);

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
