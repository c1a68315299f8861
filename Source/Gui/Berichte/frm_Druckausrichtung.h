#pragma once
// One print alignment: its name and the offsets in millimetres, shown as a red dot that
// moves away from the navy centre of a target (2 pixels per millimetre).
#include "Gui/Stammdaten/u_StammdatenDialog.h"

/// The target with the unshifted (navy) and the shifted (red) position.
class TDruckausrichtungTarget : public QWidget
{
    Q_OBJECT
public:
    explicit TDruckausrichtungTarget(QWidget *parent = nullptr);
    /// Moves the red dot: top = Trunc(oben * 2) + 114, left = Trunc(links * 2) + 114.
    void SetVersatz(double oben, double links);
    /// The top left corner of the red dot.
    QPoint RedDot() const { return FRedDot; }
    QSize sizeHint() const override { return { 240, 240 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint FRedDot { 114, 114 };
};

class TfrmDruckausrichtung : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmDruckausrichtung(QWidget *owner = nullptr);
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;

    TcxTITextEdit *edtName;
    TcxTISpinEdit *sedtVersatzOben;
    TcxTISpinEdit *sedtVersatzLinks;
    TDruckausrichtungTarget *pbCanvas;

protected:
    void FormCreate() override;

private:
    void moveDot();
};
