#pragma once
// Prints one authority application on a chosen template of the form; the preset answers
// can be changed for this print, nothing is saved.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomSimpleDialog.h"
#include "Models/u_DruckLandratsamtsantragData.h"

#include <memory>

class TBericht;
class TBerichtList;
class TcxCheckComboBox;

class TfrmDruckLandratsamtsantrag : public TfrmCustomSimpleDialog
{
    Q_OBJECT
public:
    explicit TfrmDruckLandratsamtsantrag(QWidget *owner = nullptr);
    ~TfrmDruckLandratsamtsantrag() override;

    /// Presets the choices for the application (a TLandratsamtsantrag; anything else is
    /// ignored). Raises when the application's training or learner is not found.
    void SetDataObject(QObject *value) override;
    /// Shows the filled form on the chosen template; nothing without one.
    void Preview();

    TDruckLandratsamtsantragData &Data() { return *FData; }
    TBerichtList &Formulare() { return *FFormulare; }
    TBericht *Formular() const { return FFormular; }

    TcxComboBox *cbFormular;
    TcxTITextEdit *edtAusbildung;
    TcxCheckComboBox *ccbKlassen;
    TcxCheckComboBox *ccbVKlassen;
    TcxTIComboBox *cbAntragsart;
    TcxTIComboBox *cbDoppelklasseArt;
    TcxTIComboBox *cbDoppelklasseKlasse1;
    TcxTIComboBox *cbDoppelklasseKlasse2;
    TcxTICheckBox *chkSehhilfe;
    TcxTICheckBox *chkKGMaengel;
    TcxTITextEdit *edtKGMaengelText;
    TcxTICheckBox *chkPruefungAutomatik;
    TcxTIComboBox *cbPruefungsort;
    TcxTITextEdit *edtPruefungsortText;
    TcxTICheckBox *chkIsLichtbild;
    TcxTICheckBox *chkIsUnterschrift;
    TcxTICheckBox *chkIsSehtestbescheinigung;
    TcxTICheckBox *chkIsSehtestzeugnis1;
    TcxTICheckBox *chkIsSehtestzeugnis2;
    TcxTICheckBox *chkIsEignungszeugnis;
    TcxTICheckBox *chkIsBetriebMedGutachten;
    TcxTICheckBox *chkIsSofortmassnahmen;
    TcxTICheckBox *chkIsErsteHilfe;
    TcxTICheckBox *chkIsDienstfahrerlaubnis;
    TcxTICheckBox *chkIsPass;
    TcxTICheckBox *chkIsAusland_Gueltigkeit;
    TcxTICheckBox *chkIsAusland_Wohnsitznachweis;
    TcxTICheckBox *chkIsAuslandFuehrerschein_Uebersetzung;
    TcxTICheckBox *chkIsAuslandFuehrerschein_Original;
    QWidget *gbAusland = nullptr;
    QWidget *gbAuslandFuehrerschein = nullptr;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;

private:
    void formularChanged();
    void antragsartChanged();
    void klassenChanged();
    void vklassenChanged();
    void doppelklasseArtChanged();
    void kgMaengelChanged();
    void refresh(TcxCustomEdit *edit);

    std::unique_ptr<TBerichtList> FFormulare;
    TBericht *FFormular = nullptr;
    std::unique_ptr<TDruckLandratsamtsantragData> FData;
};
