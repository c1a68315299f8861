#pragma once
// The common part of the appointment and task modules and of the overview: a tool bar
// with "Heute", the start date and the period, the from-date and to-date they give, a
// footer with the number of entries, and the print of the shown rows, read again, by report id.
#include "Gui/Termine/u_Zeitraum.h"
#include "Gui/frm_CustomMainModule.h"

#include <QLabel>
#include <QToolBar>
#include <QToolButton>

class TcxComboBox;
class TcxDateEdit;
class TtiVTListView;

class TfrmCustomZeitraumModule : public TfrmCustomMainModule
{
    Q_OBJECT
public:
    TfrmCustomZeitraumModule(TZeitraumArt art, int defaultEntry, QWidget *owner = nullptr);

    /// The first time: start date today and the default period, then a forced refresh;
    /// later ShowAgain.
    void MainModuleShowing() override;

    /// Start date today, period "Am Startdatum", refresh.
    void tbtnHeuteClick();
    void edtStartdatumEditValueChanged();
    void cbZeitraumEditValueChanged();
    /// Re-reads what the period needs (everything with force) and shows it.
    virtual void Refresh(bool force) = 0;
    /// The footer text.
    virtual void UpdateActions() = 0;

    TDateTime Startdatum() const { return FStartdatum; }
    int Zeitraum() const { return FZeitraumCode; }
    const TZeitraum &Periode() const { return FPeriode; }

    QToolBar *tbZeitraum;
    QToolButton *tbtnHeute;
    TcxDateEdit *edtStartdatum;
    TcxComboBox *cbZeitraum;
    QLabel *lblFooterText;

protected:
    /// Every showing after the first; the database module has brought the cached lists up
    /// to date just before.
    virtual void ShowAgain() { }
    /// Start date and period from the tool bar, and the from-date and to-date they give.
    void ComputeZeitraum();
    /// Reads the rows of the period again (Refresh with force), so that the paper shows them as
    /// stored now, then prints the rows the view shows, in its order and filter, through the
    /// report rid with the period as "DatumVon" and "DatumBis". A failed read raises and prints
    /// nothing; nothing either when the report cannot be prepared.
    void PrintShownRows(int rid, const TtiVTListView *view);
    /// The start-date editor is of use only for a period other than all.
    bool FStartdatumOnlyForPeriods = true;

private:
    void setStartdatum(TDateTime value, int entry);

    TZeitraumArt FArt;
    int FDefaultEntry;
    bool FShownOnce = false;
    TDateTime FStartdatum = 0;
    int FZeitraumCode = 0;
    TZeitraum FPeriode;
};
