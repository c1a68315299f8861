#pragma once
// The school's confirmation that a learner attended on a date between two times, for
// chosen licence classes.
#include "Gui/Customs/cxTIEdits.h"
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Persistence/PerObj.h"
#include "Platform/Rtl/DateTime.h"

#include <QPointer>

class TAusbildung;
class TcxCheckComboBox;
class TcxLookupComboBox;

/// The dialog's choices.
class TDruckBestaetigungData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Datum MEMBER Datum)
    Q_PROPERTY(TDateTime ZeitVon MEMBER ZeitVon)
    Q_PROPERTY(TDateTime ZeitBis MEMBER ZeitBis)
    Q_PROPERTY(int Klassen MEMBER Klassen)
public:
    Q_INVOKABLE explicit TDruckBestaetigungData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    TDateTime Datum = NoDate;
    TDateTime ZeitVon = 0;
    TDateTime ZeitBis = 0;
    int Klassen = 0;
    QPointer<TAusbildung> Ausbildung;
};

class TfrmDruckBestaetigung : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmDruckBestaetigung(QWidget *owner = nullptr);
    /// Today's date and the training chosen in the learner overview.
    void SetDataObject(QObject *value) override;
    bool ValidateInput() override;
    void Preview();

    TDruckBestaetigungData &Data() { return FData; }

    TcxLookupComboBox *lcbAusbildung;
    TcxTIDateEdit *edtDatum;
    TcxTITimeEdit *edtZeitVon;
    TcxTITimeEdit *edtZeitBis;
    TcxCheckComboBox *ccbKlassen;
    TcxButton *btnPreview;

protected:
    void FormCreate() override;

private:
    void ausbildungChanged();

    TDruckBestaetigungData FData;
    TPerObjList FAusbildungen;
};
