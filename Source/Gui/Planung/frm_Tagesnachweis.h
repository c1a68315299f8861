#pragma once
// The print of an instructor's daily record: the lines built from the day's planned
// entries, each with a check mark, printed as report 17300.
#include "Gui/Customs/frm_CustomSimpleListDialog.h"
#include "Models/u_Tagesnachweis.h"
#include "Platform/Persistence/PerObj.h"

#include <memory>

class QCheckBox;
class QRadioButton;
class TcxTimeEdit;
class TPlanungItemList;

/// The instructor, the day and the choices of the print dialog, preset from the settings.
class TTagesnachweisData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
public:
    /// Today, and the choices of the settings section "Tagesnachweis".
    Q_INVOKABLE explicit TTagesnachweisData(QObject *owner = nullptr);
    const QString &FahrlehrerOID() const { return FFahrlehrerOID; }
    void SetFahrlehrerOID(const QString &value) { FFahrlehrerOID = value; }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { FDatum = value; }
    TTagesnachweisAuswahl Auswahl;

private:
    QString FFahrlehrerOID;
    TDateTime FDatum = 0;
};

class TfrmTagesnachweis : public TfrmCustomSimpleListDialog
{
    Q_OBJECT
public:
    explicit TfrmTagesnachweis(QWidget *owner = nullptr);
    ~TfrmTagesnachweis() override;
    /// Requires a TTagesnachweisData.
    void SetDataObject(QObject *value) override;

    /// The lines anew from the day's planned entries and the choices; all checked.
    void BuildLines();
    /// Prints the checked lines as stored now: the lines are built again from the day's entries
    /// (a line cleared by hand stays cleared); asks first above the maximum of driving
    /// instruction.
    void Preview();
    const TTagesnachweisList &Lines() const { return *FLines; }

    QRadioButton *rbLeer;
    QRadioButton *rbStunden;
    QRadioButton *rbZeitraum;
    TcxTimeEdit *edtZeitraumStart;
    TcxTimeEdit *edtZeitraumEnde;
    QCheckBox *chkFahrstundeEinzeln;
    QCheckBox *chkUnterrichtstunden;
    QCheckBox *chkUnterrichtEinzeln;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;

private:
    TTagesnachweisData *data() const;
    void takeChoices();
    void updateControls();

    std::unique_ptr<TTagesnachweisList> FLines;
};
