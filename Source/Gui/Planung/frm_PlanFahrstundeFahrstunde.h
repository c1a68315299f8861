#pragma once
// Edits one row of the lessons held on a booking day: training, class, start, length, kind
// of drive and vehicle. OK is refused while the learner has a recorded lesson at that time.
#include "Gui/Customs/frm_CustomSimpleDBDialog.h"
#include "Gui/Uebersicht/KlassenAuswahl.h"

class TAusbildung;
class TcxComboBox;
class TcxLookupComboBox;
class TcxSpinEdit;
class TcxTimeEdit;
class TPraxisfahrstunde;

class TfrmPlanFahrstundeFahrstunde : public TfrmCustomSimpleDBDialog
{
    Q_OBJECT
public:
    explicit TfrmPlanFahrstundeFahrstunde(QWidget *owner = nullptr);

    /// Opens the dialog on row; true for OK.
    static bool Execute(QWidget *owner, TPraxisfahrstunde *row);

    void SetDataObject(QObject *value) override;
    void SetReadOnly(bool value) override;
    bool ValidateInput() override;
    void OkClick() override;

    TcxLookupComboBox *lcbAusbildung;
    TcxComboBox *cbKlasse;
    TcxTimeEdit *edtStart;
    TcxSpinEdit *speDauer;
    TcxLookupComboBox *lcbFahrtart;
    TcxLookupComboBox *lcbFahrzeug;

private:
    void fillKlassen(const TAusbildung *ausbildung, int klasse);
    bool learnerHasLessonAtThatTime() const;

    int FFahrlehrerKlassen = 0;
    int FAusbildungKlassen = 0;
    TPerObjList *FAusbildungen;
    TPerObjList *FFahrzeuge;
    TKlassenAuswahl FKlassen;
};
