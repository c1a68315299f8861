#pragma once
// Participation certificates: the first-aid course (EH), the course in life-saving immediate
// measures (LSM) and the instruction courses B96, B196 and B197. Each dialog preselects the
// training chosen in the learner overview and shows its certificate; the course certificates
// also print as a blank form.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

class TAusbildung;
class TcxLookupComboBox;
class TPrintBtnPopupMenu;

namespace Teilnahmebescheinigung {

/// Whether heute is later than the day the learner born on geburtsdatum reaches mindestalter.
bool IsMindestalterErreicht(TDateTime geburtsdatum, int mindestalter, TDateTime heute);
/// Whether a class issued on erteiltAm has been held for more than five years on heute.
bool IsFuenfJahreImBesitz(TDateTime erteiltAm, TDateTime heute);
/// The trainings of the B96 course: a visible type and class B requested.
bool AcceptsFSB96(const TAusbildung &ausbildung);
/// The trainings of the B196 and B197 courses: a visible type, the learner older than the
/// type's minimum age on heute, and no requested class or class B among them.
bool AcceptsFSB196(const TAusbildung &ausbildung, TDateTime heute);

} // namespace Teilnahmebescheinigung

/// The choices of the course dialogs.
class TDruckTeilnahmebescheinigungFSB96Data : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID MEMBER AusbildungOID)
    Q_PROPERTY(TDateTime DatumVon MEMBER DatumVon)
    Q_PROPERTY(TDateTime DatumBis MEMBER DatumBis)
    Q_PROPERTY(bool IsAushaendigungOrtDatum MEMBER IsAushaendigungOrtDatum)
    Q_PROPERTY(QString Aushaendigungsort MEMBER Aushaendigungsort)
    Q_PROPERTY(TDateTime Aushaendigungsdatum MEMBER Aushaendigungsdatum)
public:
    Q_INVOKABLE explicit TDruckTeilnahmebescheinigungFSB96Data(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString AusbildungOID;
    TDateTime DatumVon = NoDate;
    TDateTime DatumBis = NoDate;
    bool IsAushaendigungOrtDatum = false;
    QString Aushaendigungsort;
    TDateTime Aushaendigungsdatum = NoDate;
};

class TDruckTeilnahmebescheinigungFSB196Data : public TDruckTeilnahmebescheinigungFSB96Data
{
    Q_OBJECT
    Q_PROPERTY(QString FuehrerscheinNr MEMBER FuehrerscheinNr)
public:
    Q_INVOKABLE explicit TDruckTeilnahmebescheinigungFSB196Data(QObject *owner = nullptr)
        : TDruckTeilnahmebescheinigungFSB96Data(owner)
    {
    }
    QString FuehrerscheinNr;
};

/// The course certificates B96, B196 and B197; the kind decides the trainings offered, the
/// editors shown, the input check and the report.
class TfrmDruckTeilnahmebescheinigungKurs : public TfrmCustomDialog
{
    Q_OBJECT
public:
    enum TKurs { kB96, kB196, kB197 };

    ~TfrmDruckTeilnahmebescheinigungKurs() override;

    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    /// Shows the certificate, filled from the chosen training or, without data, blank.
    void PrintBescheinigung(bool mitDaten);

    TKurs Kurs() const { return FKurs; }
    TDruckTeilnahmebescheinigungFSB196Data &Data() { return FData; }
    TPrintBtnPopupMenu *PrintMenu() const { return FPrintMenu; }

    TcxLookupComboBox *lcbAusbildung;
    TcxTIDateEdit *edtDatumVon;
    TcxTIDateEdit *edtDatumBis;
    TcxTISpinEdit *edtTheoriestunden;
    TcxTIDateEdit *edtDatumPraxisfahrt;
    TcxTITextEdit *edtFuehrerscheinNr;
    TcxTICheckBox *chkAushaendigungOrtDatum;
    TcxTIDateEdit *edtAushaendigungsdatum;
    TcxTITextEdit *edtAushaendigungsort;
    TcxButton *btnPreview;

protected:
    TfrmDruckTeilnahmebescheinigungKurs(TKurs kurs, QWidget *owner);
    void FormCreate() override;

private:
    void aushaendigungChanged();
    bool accepts(const TAusbildung &ausbildung) const;

    TKurs FKurs;
    TDruckTeilnahmebescheinigungFSB196Data FData;
    TPerObjList FAusbildungen { nullptr };
    TPrintBtnPopupMenu *FPrintMenu;
};

class TfrmDruckTeilnahmebescheinigungFSB96 : public TfrmDruckTeilnahmebescheinigungKurs
{
    Q_OBJECT
public:
    explicit TfrmDruckTeilnahmebescheinigungFSB96(QWidget *owner = nullptr)
        : TfrmDruckTeilnahmebescheinigungKurs(kB96, owner)
    {
    }
};

class TfrmDruckTeilnahmebescheinigungFSB196 : public TfrmDruckTeilnahmebescheinigungKurs
{
    Q_OBJECT
public:
    explicit TfrmDruckTeilnahmebescheinigungFSB196(QWidget *owner = nullptr)
        : TfrmDruckTeilnahmebescheinigungKurs(kB196, owner)
    {
    }
};

class TfrmDruckTeilnahmebescheinigungFSB197 : public TfrmDruckTeilnahmebescheinigungKurs
{
    Q_OBJECT
public:
    explicit TfrmDruckTeilnahmebescheinigungFSB197(QWidget *owner = nullptr)
        : TfrmDruckTeilnahmebescheinigungKurs(kB197, owner)
    {
    }
};

/// The choices of the LSM dialog.
class TDruckTeilnahmebescheinigungLSMData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString AusbildungOID MEMBER AusbildungOID)
    Q_PROPERTY(QString Ausbildungsleiter MEMBER Ausbildungsleiter)
    Q_PROPERTY(bool IsLehrgangDatumOrt MEMBER IsLehrgangDatumOrt)
    Q_PROPERTY(TDateTime Lehrgangsdatum MEMBER Lehrgangsdatum)
    Q_PROPERTY(QString Lehrgangsort MEMBER Lehrgangsort)
public:
    Q_INVOKABLE explicit TDruckTeilnahmebescheinigungLSMData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    QString AusbildungOID;
    QString Ausbildungsleiter;
    bool IsLehrgangDatumOrt = false;
    TDateTime Lehrgangsdatum = NoDate;
    QString Lehrgangsort;
};

/// The choices of the EH dialog: those of LSM and the course period.
class TDruckTeilnahmebescheinigungEHData : public TDruckTeilnahmebescheinigungLSMData
{
    Q_OBJECT
    Q_PROPERTY(TDateTime DatumVon MEMBER DatumVon)
    Q_PROPERTY(TDateTime DatumBis MEMBER DatumBis)
public:
    Q_INVOKABLE explicit TDruckTeilnahmebescheinigungEHData(QObject *owner = nullptr)
        : TDruckTeilnahmebescheinigungLSMData(owner)
    {
    }
    TDateTime DatumVon = NoDate;
    TDateTime DatumBis = NoDate;
};

/// The certificates of the first-aid course (EH, with its period) and of the course in
/// life-saving immediate measures (LSM), both signed by a course leader.
class TfrmDruckTeilnahmebescheinigungLehrgang : public TfrmCustomDialog
{
    Q_OBJECT
public:
    ~TfrmDruckTeilnahmebescheinigungLehrgang() override;

    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    void Preview();

    bool IsEH() const { return FIsEH; }
    TDruckTeilnahmebescheinigungEHData &Data() { return FData; }

    TcxLookupComboBox *lcbAusbildung;
    TcxTIComboBox *cbAusbildungsleiter;
    TcxTIDateEdit *edtDatumVon;
    TcxTIDateEdit *edtDatumBis;
    TcxTICheckBox *chkLehrgangDatumOrt;
    TcxTIDateEdit *edtLehrgangsdatum;
    TcxTITextEdit *edtLehrgangsort;
    TcxButton *btnPreview;

protected:
    TfrmDruckTeilnahmebescheinigungLehrgang(bool isEH, QWidget *owner);
    void FormCreate() override;

private:
    void lehrgangDatumOrtChanged();

    bool FIsEH;
    TDruckTeilnahmebescheinigungEHData FData;
    TPerObjList FAusbildungen { nullptr };
};

class TfrmDruckTeilnahmebescheinigungEH : public TfrmDruckTeilnahmebescheinigungLehrgang
{
    Q_OBJECT
public:
    explicit TfrmDruckTeilnahmebescheinigungEH(QWidget *owner = nullptr)
        : TfrmDruckTeilnahmebescheinigungLehrgang(true, owner)
    {
    }
};

class TfrmDruckTeilnahmebescheinigungLSM : public TfrmDruckTeilnahmebescheinigungLehrgang
{
    Q_OBJECT
public:
    explicit TfrmDruckTeilnahmebescheinigungLSM(QWidget *owner = nullptr)
        : TfrmDruckTeilnahmebescheinigungLehrgang(false, owner)
    {
    }
};
