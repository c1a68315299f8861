#pragma once
// The training record of one training for one licence class: the head with branch and
// learner, the theory lessons split into basic and class material, the practical lessons
// of the class and their instructors, each list filled with empty rows up to its minimum
// length so that the printed form keeps its lines.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

class TAusbildung;
class TPraxisfahrstundeList;
class TTheorieunterrichtList;
class TcxImageComboBox;
class TcxLookupComboBox;

/// The dialog's choices.
class TDruckAusbildungsnachweisData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuleOID MEMBER FahrschuleOID)
    Q_PROPERTY(QString AusbildungOID MEMBER AusbildungOID)
    Q_PROPERTY(int Klasse MEMBER Klasse)
    Q_PROPERTY(bool IsNurStammdaten MEMBER IsNurStammdaten)
    Q_PROPERTY(bool IsKooperation MEMBER IsKooperation)
    Q_PROPERTY(bool IsKoopAuftragGebend MEMBER IsKoopAuftragGebend)
    Q_PROPERTY(bool IsKoopAuftragNehmend MEMBER IsKoopAuftragNehmend)
    Q_PROPERTY(QString KoopFahrschuleAnschrift MEMBER KoopFahrschuleAnschrift)
    Q_PROPERTY(QString Fahrschuelernummer MEMBER Fahrschuelernummer)
    Q_PROPERTY(bool IsVorlageDaten MEMBER IsVorlageDaten)
    Q_PROPERTY(TDateTime VorlageDatum MEMBER VorlageDatum)
    Q_PROPERTY(QString VorlageOrt MEMBER VorlageOrt)
public:
    Q_INVOKABLE explicit TDruckAusbildungsnachweisData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString FahrschuleOID;
    QString AusbildungOID;
    int Klasse = 0;
    bool IsNurStammdaten = false;
    bool IsKooperation = false;
    bool IsKoopAuftragGebend = false;
    bool IsKoopAuftragNehmend = false;
    QString KoopFahrschuleAnschrift;
    QString Fahrschuelernummer;
    bool IsVorlageDaten = false;
    TDateTime VorlageDatum = NoDate;
    QString VorlageOrt;
};

/// The four lists of the record and the dates of the last lessons.
class TAusbildungsnachweisRows
{
public:
    TPerObjList Grundstoff;
    TPerObjList Klassenstoff;
    TPerObjList Praxis;
    TPerObjList Fahrlehrer;
    TDateTime LastGrundstoff = 0;
    TDateTime LastKlassenstoff = 0;
    TDateTime LastPraxis = 0;

    /// The rows of the training's loaded lessons for klasse, topics and instructors taken
    /// from the database module's caches; with nurStammdaten the lists end up empty but the
    /// last dates stay. Then every list is padded (see Pad) with the minimums of the settings.
    void Fill(const TAusbildung &ausbildung, int klasse, bool nurStammdaten);
    /// The same of the lessons given (the print reads them as stored).
    void Fill(const TTheorieunterrichtList &theorie, const TPraxisfahrstundeList &praxis, int klasse,
        bool nurStammdaten);
    /// Appends filler rows: the instructors to minFahrlehrer, both theory lists to the
    /// larger of the longer theory list and their own minimum, the practical lessons to
    /// minPraxis. No row is removed.
    void Pad(int minFahrlehrer, int minGrundstoff, int minKlassenstoff, int minPraxis);
    void Clear();
};

class TfrmDruckAusbildungsnachweis : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDruckAusbildungsnachweis(QWidget *owner = nullptr);
    ~TfrmDruckAusbildungsnachweis() override;

    /// The dialog works on its own data; the argument is ignored.
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    void UpdateActions();
    void Preview();

    TDruckAusbildungsnachweisData &Data() { return FData; }
    const TAusbildungsnachweisRows &Rows() const { return FRows; }

    TcxLookupComboBox *lcbFahrschule;
    TcxLookupComboBox *lcbAusbildung;
    TcxImageComboBox *cbKlasse;
    TcxTICheckBox *chkIsNurStammdaten;
    TcxTICheckBox *chkIsKooperation;
    TcxTICheckBox *chkIsKoopAuftragGebend;
    TcxTICheckBox *chkIsKoopAuftragNehmend;
    TcxTIMemo *memKoopFahrschuleAnschrift;
    TcxTICheckBox *chkIsVorlageDaten;
    TcxTIDateEdit *edtVorlageDatum;
    TcxTITextEdit *edtVorlageOrt;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;

private:
    void ausbildungChanged();
    void kooperationChanged();
    void vorlageDatenChanged();
    void refreshEditors();

    TDruckAusbildungsnachweisData FData;
    TAusbildungsnachweisRows FRows;
    TPerObjList FAusbildungen;
};
