#pragma once
// The week plan of one instructor: Monday to Saturday of one branch, one grid column per day.
#include "Gui/Planung/frm_CustomPlanung.h"
#include "Models/u_WPlanFahrlehrerManager.h"

#include <QDate>

class QCalendarWidget;
class QFrame;
class TcxButtonEdit;

/// The state of the week plan: branch, instructor and the Monday of the week shown.
class TWPlanFahrlehrerData : public TPerObjAbs
{
    Q_OBJECT
    Q_PROPERTY(QString FahrschuleOID READ FahrschuleOID WRITE SetFahrschuleOID)
    Q_PROPERTY(QString FahrlehrerOID READ FahrlehrerOID WRITE SetFahrlehrerOID)
    Q_PROPERTY(TDateTime StartDatum READ StartDatum WRITE SetStartDatum)
public:
    Q_INVOKABLE explicit TWPlanFahrlehrerData(QObject *owner = nullptr);
    const QString &FahrschuleOID() const { return FFahrschuleOID; }
    void SetFahrschuleOID(const QString &value) { FFahrschuleOID = value; }
    const QString &FahrlehrerOID() const { return FFahrlehrerOID; }
    void SetFahrlehrerOID(const QString &value) { FFahrlehrerOID = value; }
    TDateTime StartDatum() const { return FStartDatum; }
    void SetStartDatum(TDateTime value) { FStartDatum = value; }

private:
    QString FFahrschuleOID;
    QString FFahrlehrerOID;
    TDateTime FStartDatum = 0;
};

class TfrmWPlanFahrlehrer : public TfrmCustomPlanung
{
    Q_OBJECT
public:
    explicit TfrmWPlanFahrlehrer(QWidget *owner = nullptr);
    ~TfrmWPlanFahrlehrer() override;

    void SetDataObject(QObject *value) override;
    void ExecutePrintDialog() override;
    /// The six days of the week as the grid's positions.
    void BuildWeekPositions();
    /// Shows the instructor's entries of the week; the week is read when it or the branch changed.
    void LoadPlan() override;
    /// The calendar week of a day chosen in the calendar, Monday to Sunday, as Germany counts it.
    void SelectWeek(const QDate &day);

    TWPlanFahrlehrerManager *PlanManager() const;
    TWPlanFahrlehrerData *PlanData() const { return FData.get(); }

    TcxButtonEdit *PopupEdit;
    QFrame *pnlCalendar;
    QCalendarWidget *DCCalendar;
    TcxImageComboBox *lcbFahrlehrer;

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
    void startDatumChanged(TDateTime startDatum);
    void fahrlehrerChanged();
    void showWeekText();

    std::unique_ptr<TWPlanFahrlehrerData> FData;
    bool FShown = false;
};
