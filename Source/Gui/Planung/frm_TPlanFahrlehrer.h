#pragma once
// The day plan of the instructors: one day of one branch, one grid column per active
// instructor.
#include "Gui/Planung/frm_CustomPlanung.h"
#include "Models/u_TPlanFahrlehrerManager.h"

class TcxDateEdit;

/// The state of the day plan: the branch and the day shown.
class TTPlanFahrlehrerData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(TDateTime Datum READ Datum WRITE SetDatum)
public:
    Q_INVOKABLE explicit TTPlanFahrlehrerData(QObject *owner = nullptr)
        : TPerObjAbs(owner)
    {
    }
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &value) { FFahrschuleOID = value; }
    TDateTime Datum() const { return FDatum; }
    void SetDatum(TDateTime value) { FDatum = value; }

private:
    QString FFahrschuleOID;
    TDateTime FDatum = 0;
};

class TfrmTPlanFahrlehrer : public TfrmCustomPlanung
{
    Q_OBJECT
public:
    explicit TfrmTPlanFahrlehrer(QWidget *owner = nullptr);
    ~TfrmTPlanFahrlehrer() override;

    /// Reads the lookups and presets the pickers; the data object is not used.
    void SetDataObject(QObject *value) override;
    void ExecutePrintDialog() override;
    /// Reads the shown day of the shown branch and shows it.
    void LoadPlan() override;

    TTPlanFahrlehrerManager *PlanManager() const;
    TTPlanFahrlehrerData *PlanData() const { return FData.get(); }

    TcxDateEdit *edtDatum;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    QString PositionFahrlehrerOID(int position) const override;
    bool PositionDatum(int position, TDateTime &datum) const override;
    int PositionOf(const TCustomPlanungItem *item) const override;
    QString ShownFahrschuleOID() const override { return FData->FahrschuleOID(); }
    void StoreFahrschuleOID(const QString &oid) override { FData->SetFahrschuleOID(oid); }
    bool ExecuteQuickInsert(TPlanungFahrstundeItem *item) override;

private:
    void buildPositions();
    /// The column headers: the captions of the instructors of the map as now cached.
    void showCaptions();
    void datumChanged();

    std::unique_ptr<TTPlanFahrlehrerData> FData;
    bool FShown = false;
};
