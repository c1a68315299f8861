#pragma once
// The bar "Startdatum:" / "Zeitraum:" that the lists of theory lessons and of exams show
// between their header and their list, and the periods their entries stand for.
#include "Gui/Termine/u_Zeitraum.h"
#include "Platform/Rtl/DateTime.h"

#include <QWidget>

class TcxComboBox;
class TcxDateEdit;
class TfrmCustomListDialog;

class TZeitraumBar : public QWidget
{
    Q_OBJECT
public:
    /// Inserts the bar into the dialog between header and list; entries fill "Zeitraum:".
    TZeitraumBar(TfrmCustomListDialog *dialog, const QStringList &entries);

    TDateTime Startdatum() const;
    /// The chosen entry; -1 when none.
    int Zeitraum() const;
    /// Sets both without a Changed signal.
    void Set(TDateTime startdatum, int zeitraum);

    TcxDateEdit *dedStartdatum;
    TcxComboBox *cbZeitraum;

Q_SIGNALS:
    /// The user changed the start date or the period.
    void Changed();

private:
    int FUpdating = 0;
};

/// The upper bound of the periods "-- Alle ab Startdatum --".
TDateTime ZeitraumOffenesEnde();

/// The theory lessons' periods back from the start date: 1 to 3 one, two or four weeks,
/// 4 to 6 three, six or twelve months, 7 everything up to the open end; von <= bis. Any
/// other code gives the period from the zero date to the start date.
TZeitraum TheorieunterrichtZeitraum(TDateTime startdatum, int code);

/// The exam list's end date after the start date: entry 0 to 3 one, two, four or eight
/// weeks, 4 the open end; no entry (-1) the zero date.
TDateTime PruefungsterminZeitraumEnde(TDateTime startdatum, int entry);
