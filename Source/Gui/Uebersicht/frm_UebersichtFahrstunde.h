#pragma once
// Edits one practical lesson of a training: day, start, duration, kind of drive, class,
// vehicle and instructor. The classes offered are the training's.
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"

class TcxComboBox;
class TcxDateEdit;
class TcxLookupComboBox;
class TcxSpinEdit;
class TcxTimeEdit;

class TfrmUebersichtFahrstunde : public TfrmCustomSimpleDBDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtFahrstunde(QWidget *owner = nullptr);

    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;
    void OkClick() override;

    TcxDateEdit *dedDatum;
    TcxTimeEdit *edtStart;
    TcxSpinEdit *speDauer;
    TcxLookupComboBox *lcbFahrtart;
    TcxComboBox *cbKlasse;
    TcxLookupComboBox *lcbFahrzeug;
    TcxLookupComboBox *lcbFahrlehrer;

private:
    TKlassenAuswahl FKlassen;
};
