#pragma once
// The page "Allgemeine Daten" of the learner overview: the current training's branch and
// registration date, the learner's address and personal data, the classes applied for and
// held, and the training's remark when the settings show it; with buttons that edit the
// training and the learner and delete the training with all its data.
#include "Gui/Customs/fm_CustomModule.h"

class QLabel;
class QScrollArea;
class TAusbildung;
class TcxButton;
class TdxLayoutGroup;

class TfmUebersichtDaten : public TfmCustomModule
{
    Q_OBJECT
public:
    explicit TfmUebersichtDaten(QWidget *parent = nullptr);

    void InitModule() override;
    void DoneModule() override;
    void SetDataObject(QObject *value) override;
    void RefreshModule(QObject *dataObject) override;
    void SubjectChanged(TCustomSubject *subject) override;

    void EditAusbildung();
    void EditFahrschueler();
    void DeleteAusbildung();

    QScrollArea *scbContainer;
    QWidget *pnlBackground;
    QLabel *lblDVFahrschule, *lblDVAnmeldedatum, *lblDVAnrede, *lblDVName, *lblDVStrasse, *lblDVStrasseZusatz,
        *lblDVOrt, *lblDVTelefon1, *lblDVTelefon2, *lblDVMobil, *lblDVTelefax, *lblDVEMail,
        *lblDVGeburtsdatum, *lblDVGeburtsort, *lblDVStaatsangehoerigkeit, *lblDVBeruf, *lblDVFamilienstand,
        *lblDVBeantragt, *lblDVVorhanden, *lblDVBemerkung;
    TdxLayoutGroup *grpBemerkung;
    TcxButton *btnAusbildung;
    TcxButton *btnStammdaten;
    TcxButton *btnDeleteAusbildung;

private:
    TAusbildung *ausbildung() const;
    void showAusbildung();
    void updateButtons();
    bool FAttached = false;
};
