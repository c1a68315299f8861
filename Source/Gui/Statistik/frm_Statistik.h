#pragma once
// The statistics module of the side bar: the user chooses one of nine statistics, each a
// frame with its own selection and report; the frame computes on first show and again at
// the next idle moment after its selection changed. "Neu berechnen" recomputes after the
// data changed; "Drucken..." prints the prepared pages.
#include "Gui/frm_CustomMainModule.h"

class QLabel;
class QToolBar;
class QToolButton;
class TcxComboBox;
class TfmCustomStatistik;
class TModuleInfo;

class TfrmStatistik : public TfrmCustomMainModule
{
    Q_OBJECT
public:
    explicit TfrmStatistik(QWidget *owner = nullptr);

    /// Fills the selector with the statistics; none is chosen.
    void InitMainModule() override;
    /// Shows the statistic of entry in the working area; nothing for nullptr.
    virtual void ShowStatistik(TModuleInfo *entry);
    /// The frame of the shown statistic; nullptr before one was chosen.
    TfmCustomStatistik *ActiveStatistik() const;
    /// The buttons follow the shown statistic; a pending change is computed.
    void UpdateActions();

    QToolBar *tbStatistik;
    QLabel *lblStatistik;
    TcxComboBox *cbStatistik;
    QToolButton *tbtnUpdate;
    QToolButton *tbtnPint;
    QWidget *pnlWorkingArea;

private:
    void cbStatistikEditValueChanged();
    void tbtnUpdateClick();
    void tbtnPintClick();
    /// Runs UpdateActions once the events waiting now are handled.
    void scheduleUpdate();
    bool FUpdateScheduled = false;
};
