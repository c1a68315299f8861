#pragma once
// Training certificates: Mofa, practical training (classes other than the bus classes), practical
// training of the bus classes (up to two on one form), theory and the compact form of one class.
// Each dialog preselects the own branch and the training chosen in the learner overview and
// shows the certificate of the chosen training.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

class TAusbildung;
class TRDOABBescheinigungPraxisBus;
class TcxImageComboBox;
class TcxLookupComboBox;

namespace ABBescheinigung {

enum TArt { aMofa, aPraxis, aPraxisBus, aTheorie, aKompakt };

/// The requested classes a training needs (one of them) to be offered for the certificate.
int KlassenMaske(TArt art);
/// Whether the certificate is offered for the training: a type visible in the driving
/// training and a requested class within the certificate's mask.
bool Accepts(TArt art, const TAusbildung &ausbildung);

} // namespace ABBescheinigung

/// The choices of the certificate dialogs.
class TDruckABBescheinigungData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuleOID MEMBER FahrschuleOID)
    Q_PROPERTY(QString AusbildungOID MEMBER AusbildungOID)
    Q_PROPERTY(int Klasse MEMBER Klasse)
    Q_PROPERTY(bool IsVorlageDaten MEMBER IsVorlageDaten)
    Q_PROPERTY(TDateTime VorlageDatum MEMBER VorlageDatum)
    Q_PROPERTY(QString VorlageOrt MEMBER VorlageOrt)
    Q_PROPERTY(TDateTime PruefungsdatumTheorie MEMBER PruefungsdatumTheorie)
    Q_PROPERTY(bool AusreichendTheorie MEMBER AusreichendTheorie)
    Q_PROPERTY(TDateTime PruefungsdatumPraxis MEMBER PruefungsdatumPraxis)
    Q_PROPERTY(bool AusreichendPraxis MEMBER AusreichendPraxis)
    Q_PROPERTY(int Klasse1 MEMBER Klasse1)
    Q_PROPERTY(bool Klasse1Abschluss MEMBER Klasse1Abschluss)
    Q_PROPERTY(bool Klasse1Unterweisung MEMBER Klasse1Unterweisung)
    Q_PROPERTY(int Klasse2 MEMBER Klasse2)
    Q_PROPERTY(bool Klasse2Abschluss MEMBER Klasse2Abschluss)
    Q_PROPERTY(bool Klasse2Unterweisung MEMBER Klasse2Unterweisung)
    Q_PROPERTY(bool IsLetzteStunde MEMBER IsLetzteStunde)
public:
    Q_INVOKABLE explicit TDruckABBescheinigungData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString FahrschuleOID;
    QString AusbildungOID;
    int Klasse = 0;
    bool IsVorlageDaten = false;
    TDateTime VorlageDatum = NoDate;
    QString VorlageOrt;
    TDateTime PruefungsdatumTheorie = NoDate;
    bool AusreichendTheorie = false;
    TDateTime PruefungsdatumPraxis = NoDate;
    bool AusreichendPraxis = false;
    // the bus certificate: two classes with their ticks
    int Klasse1 = 0;
    bool Klasse1Abschluss = false;
    bool Klasse1Unterweisung = false;
    int Klasse2 = 0;
    bool Klasse2Abschluss = false;
    bool Klasse2Unterweisung = false;
    bool IsLetzteStunde = false;
};

/// The certificates of one training; the kind decides the trainings offered, the class and
/// exam editors shown and the report.
class TfrmDruckABBescheinigung : public TfrmCustomDialog
{
    Q_OBJECT
public:
    ~TfrmDruckABBescheinigung() override;

    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    void Preview();

    ABBescheinigung::TArt Art() const { return FArt; }
    TDruckABBescheinigungData &Data() { return FData; }

    TcxLookupComboBox *lcbFahrschule;
    TcxLookupComboBox *lcbAusbildung;
    TcxImageComboBox *cbKlasse;
    TcxTIDateEdit *edtPruefungsdatumTheorie;
    TcxTICheckBox *chkAusreichendTheorie;
    TcxTIDateEdit *edtPruefungsdatumPraxis;
    TcxTICheckBox *chkAusreichendPraxis;
    TcxTICheckBox *chkIsVorlageDaten;
    TcxTIDateEdit *edtVorlageDatum;
    TcxTITextEdit *edtVorlageOrt;
    TcxButton *btnPreview;
    // the bus certificate only, else nil
    TcxImageComboBox *cbKlasse1 = nullptr;
    TcxImageComboBox *cbKlasse2 = nullptr;
    TcxTICheckBox *chkKlasse1Abschluss = nullptr;
    TcxTICheckBox *chkKlasse1Unterweisung = nullptr;
    TcxTICheckBox *chkKlasse2Abschluss = nullptr;
    TcxTICheckBox *chkKlasse2Unterweisung = nullptr;
    TcxTICheckBox *chkIsLetzteStunde = nullptr;

protected:
    TfrmDruckABBescheinigung(ABBescheinigung::TArt art, QWidget *owner);
    void FormCreate() override;

private:
    void ausbildungChanged();
    void vorlageDatenChanged();
    void createBusEditors();
    void busAusbildungChanged(const TAusbildung &ausbildung);
    /// The ticks of a bus class are open only while the class is chosen.
    void updateBusEditors();
    void fillBusKlassen(TRDOABBescheinigungPraxisBus &rdo, const TAusbildung &ausbildung) const;
    bool hasKlasse() const { return FArt != ABBescheinigung::aMofa && !isBus(); }
    bool isBus() const { return FArt == ABBescheinigung::aPraxisBus; }

    ABBescheinigung::TArt FArt;
    TDruckABBescheinigungData FData;
    TPerObjList FAusbildungen { nullptr };
};

class TfrmDruckABBescheinigungMofa : public TfrmDruckABBescheinigung
{
    Q_OBJECT
public:
    explicit TfrmDruckABBescheinigungMofa(QWidget *owner = nullptr)
        : TfrmDruckABBescheinigung(ABBescheinigung::aMofa, owner)
    {
    }
};

class TfrmDruckABBescheinigungPraxis : public TfrmDruckABBescheinigung
{
    Q_OBJECT
public:
    explicit TfrmDruckABBescheinigungPraxis(QWidget *owner = nullptr)
        : TfrmDruckABBescheinigung(ABBescheinigung::aPraxis, owner)
    {
    }
};

class TfrmDruckABBescheinigungPraxisBus : public TfrmDruckABBescheinigung
{
    Q_OBJECT
public:
    explicit TfrmDruckABBescheinigungPraxisBus(QWidget *owner = nullptr)
        : TfrmDruckABBescheinigung(ABBescheinigung::aPraxisBus, owner)
    {
    }
};

class TfrmDruckABBescheinigungTheorie : public TfrmDruckABBescheinigung
{
    Q_OBJECT
public:
    explicit TfrmDruckABBescheinigungTheorie(QWidget *owner = nullptr)
        : TfrmDruckABBescheinigung(ABBescheinigung::aTheorie, owner)
    {
    }
};

class TfrmDruckABBescheinigungKompakt : public TfrmDruckABBescheinigung
{
    Q_OBJECT
public:
    explicit TfrmDruckABBescheinigungKompakt(QWidget *owner = nullptr)
        : TfrmDruckABBescheinigung(ABBescheinigung::aKompakt, owner)
    {
    }
};
