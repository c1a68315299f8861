#pragma once
// The pages of the category "Planung": lengths of new entries, the hours of the planners
// and their colours.
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"

class TfmEnPlanung : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnPlanung(QWidget *parent = nullptr);

    TcxTISpinEdit *edtDefaultFahrstundendauer;
    TcxTISpinEdit *edtDefaultUnterrichtsdauer;
    TcxTISpinEdit *edtDefaultPruefungsdauer;
    TcxTIImageComboBox *icbEinteilungBeginn;
    TcxTIImageComboBox *icbEinteilungEnde;
    TcxTICheckBox *chkMarkierungAktivSRSS;
    TcxTIImageComboBox *icbMarkierungAktivBeginn;
    TcxTIImageComboBox *icbMarkierungAktivEnde;
    TcxTICheckBox *chkNurMultNormalFahrstundendauer;

private:
    TcxTISpinEdit *addLength(const QString &name, const QString &caption, const QString &property);
    TcxTIImageComboBox *addHalfHours(const QString &name, const QString &caption, const QString &property);
};

class TfmEnPlanungFarben : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnPlanungFarben(QWidget *parent = nullptr);
};

/// Paints edit in the warning colour of the settings (InfoFarbeGelb) or, with warn false,
/// in the normal window colour.
void MarkEditWarning(TcxCustomEdit *edit, bool warn);
