#pragma once
// The pages of the category "Ausbildung".
#include "Gui/Einstellungen/fm_CustomOptionFrame.h"

class TfmEnAusbildung : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnAusbildung(QWidget *parent = nullptr);
    TcxTICheckBox *chkBemerkungInUebersichtAnzeigen;
};

/// The band colours of the practical-lesson list by kind of drive.
class TfmEnAusbildungPraxisFarben : public TfmCustomOptionFrame
{
    Q_OBJECT
public:
    explicit TfmEnAusbildungPraxisFarben(QWidget *parent = nullptr);
};
