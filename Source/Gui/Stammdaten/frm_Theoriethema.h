#pragma once
// The theory-topic dialog: index, title, basic material for every class or class-specific
// material with its classes, and a remark.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

class QRadioButton;

class TfrmTheoriethema : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmTheoriethema(QWidget *owner = nullptr);
    /// Inherited, then the radio button that the topic's classes stand for.
    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    /// Title, and classes for class-specific material; the "no class" bit is dropped.
    bool ValidateInput() override;

    TcxTISpinEdit *sedtIdxNummer;
    TcxTITextEdit *edtThema;
    QRadioButton *rbGrundstoff;
    QRadioButton *rbKlassenstoff;
    TcxCheckComboBox *ccbKlassen;
    TcxTIMemo *memBemerkung;

protected:
    void FormCreate() override;

private:
    /// Either button clears the classes; only class-specific material has them.
    void materialChosen();
    void updateKlassenEnabled();
};
