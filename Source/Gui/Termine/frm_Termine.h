#pragma once
// The appointments module of the side bar: the stored appointments of a period, added and
// edited through the appointment dialog, printed as a list.
#include "Gui/Termine/frm_CustomZeitraumModule.h"

class TfmCustomListFrame;
class TTermin;
class TTerminList;

class TfrmTermine : public TfrmCustomZeitraumModule
{
    Q_OBJECT
public:
    explicit TfrmTermine(QWidget *owner = nullptr);
    /// Stores the column widths.
    ~TfrmTermine() override;

    /// The cached appointment list and the stored column widths.
    void InitMainModule() override;
    /// Inherited, then the list frame (view only).
    void SetReadOnly(bool value) override;
    void Refresh(bool force) override { RefreshTermine(force); }
    /// Reads the list again with force or when the period reaches outside what is loaded.
    void RefreshTermine(bool force);
    void UpdateActions() override;

    TfmCustomListFrame *fmTermine;

protected:
    /// The list shows what the cached list holds now, also appointments of other workstations.
    void ShowAgain() override { RefreshTermine(false); }

private:
    TTerminList *termine() const;
    void fmTermine_vlvListItemInsert();
    void fmTermine_vlvListItemEdit(TTermin *termin);
    void fmTermine_actPrintPreviewExecute();

    /// The to-date the cached list was read for.
    TDateTime FGelesenBis = 0;
};
