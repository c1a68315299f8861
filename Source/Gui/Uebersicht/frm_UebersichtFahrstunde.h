#pragma once
// Edits one practical lesson of a training: day, start, duration, kind of drive, class,
// vehicle and instructor. The classes offered are the training's.
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"

class TcxComboBox;
class TPraxisfahrstunde;
class TcxDateEdit;
class TcxLookupComboBox;
class TcxSpinEdit;
class TcxTimeEdit;

class TfrmUebersichtFahrstunde : public TfrmCustomSimpleDBDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersichtFahrstunde(QWidget *owner = nullptr);

    /// Opens the dialog on lesson. save, when given, runs on OK while the dialog is open: a
    /// save that raises keeps the dialog open with the input. True for OK on a dialog that
    /// was not read-only.
    static bool Execute(
        QWidget *owner, TPraxisfahrstunde *lesson, bool readOnly, std::function<void()> save = {});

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
