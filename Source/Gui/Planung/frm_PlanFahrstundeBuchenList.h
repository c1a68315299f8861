#pragma once
// The lesson-booking overview: the days of a period with planned practical lessons and, for
// the focused day, the instructors with their planned and open lessons; an instructor row
// opens the booking of that instructor and day.
#include "Gui/Customs/frm_CustomDialog.h"
#include "Platform/Rtl/DateTime.h"

#include <memory>

class QLabel;
class TcxComboBox;
class TcxDateEdit;
class TcxImageComboBox;
class TtiVTListView;
class TViewPlanFahrlehrerFahrstundenList;
class TViewPlanFahrstundeBuchenDatumList;

class TfrmPlanFahrstundeBuchenList : public TfrmCustomDialog
{
    Q_OBJECT
public:
    explicit TfrmPlanFahrstundeBuchenList(QWidget *owner = nullptr);
    ~TfrmPlanFahrstundeBuchenList() override;

    /// The start date and the period choice (0 "Startdatum"), set before showing.
    void SetFilter(TDateTime startdatum, int zeitraum);
    /// Reads the days of the period (of the chosen instructor) and focuses the first.
    void LoadDates();
    /// The instructors of the day; the zero date empties the list.
    void LoadInstructors(TDateTime datum);
    /// Opens the booking of the focused instructor row; OK refreshes the counts.
    void Buchen();

    QLabel *lblDatum;
    QLabel *lblFahrlehrer;
    TcxDateEdit *edtFilterStartdatum;
    TcxComboBox *cbFilterZeitraum;
    /// "-- Alle Fahrlehrer --" and the instructors, each entry with its OID.
    TcxImageComboBox *cbFilterFahrlehrer;
    TtiVTListView *vlvDatum;
    TtiVTListView *vlvList;
    TAction *actBuchen;
    TcxButton *btnBuchen;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;

private:
    void filterChanged();
    void runBooking(TDateTime datum, const QString &fahrlehrerOID);
    void refreshCounts();
    QString filterFahrlehrerOID() const;

    std::unique_ptr<TViewPlanFahrstundeBuchenDatumList> FDates;
    std::unique_ptr<TViewPlanFahrlehrerFahrstundenList> FInstructors;
    TDateTime FVon = 0;
    TDateTime FBis = 0;
};
