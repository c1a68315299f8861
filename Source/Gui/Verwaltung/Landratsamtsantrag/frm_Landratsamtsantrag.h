#pragma once
// "Landratsamtsantrag": one application of a training's licence classes to the licensing
// authority, with the dates it was handed in and approved.
#include "Gui/Stammdaten/u_StammdatenDialog.h"

#include <memory>

class TLandratsamtsantrag;

class TfrmLandratsamtsantrag : public TfrmStammdatenDialog
{
    Q_OBJECT
public:
    explicit TfrmLandratsamtsantrag(QWidget *owner = nullptr);
    ~TfrmLandratsamtsantrag() override;
    /// Inherited; the trainings of the driving training to choose from and the classes of
    /// the chosen one.
    void SetDataObject(QObject *value) override;
    /// Training, classes and the date handed in are needed.
    bool ValidateInput() override;
    /// "A&ntrag...": checks the input, offers to save the changes, then the form's print.
    void btnAntragClick();
    /// Closing after the application was stored by "A&ntrag..." counts as OK.
    void done(int result) override;

    TcxLookupComboBox *lcbAusbildung;
    TcxCheckComboBox *ccbKlassen;
    TcxTIDateEdit *edtAbgabedatum;
    TcxTIDateEdit *edtGenehmigungsdatum;
    TcxTIMemo *memBemerkung;
    TcxButton *btnAntrag;

protected:
    void FormCreate() override;

private:
    TLandratsamtsantrag *antrag() const;
    /// The classes the training applies for and those of the application; the latter
    /// that the training no longer has are shown disabled.
    void fillKlassen();
    std::unique_ptr<TPerObjList> FAusbildungen;
    bool FGespeichert = false;
};
