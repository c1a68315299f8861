#pragma once
// The tasks module of the side bar: the stored tasks of a period, added and edited through
// the task dialog, marked done by their check box, printed as a list.
#include "Gui/Termine/frm_CustomZeitraumModule.h"

class TAufgabe;
class TAufgabeList;
class TAufgabenListe;
class TfmCustomListFrame;

class TfrmAufgaben : public TfrmCustomZeitraumModule
{
    Q_OBJECT
public:
    explicit TfrmAufgaben(QWidget *owner = nullptr);
    /// Stores the column widths, detaches from the task subject.
    ~TfrmAufgaben() override;

    /// The cached task list and the stored column widths; attaches to the task subject.
    void InitMainModule() override;
    /// Inherited, then the list frame (view only) and the check marks.
    void SetReadOnly(bool value) override;
    /// A change of the tasks elsewhere: refreshed when shown next.
    void SubjectChanged(TCustomSubject *subject) override;
    void Refresh(bool force) override { RefreshAufgaben(force); }
    /// Reads the list again with force or when the start date changed.
    void RefreshAufgaben(bool force);
    void UpdateActions() override;

    TfmCustomListFrame *fmAufgaben;
    TAufgabenListe *Aufgaben;

protected:
    /// The list shows what the cached list holds now; a change of the tasks while hidden
    /// reads them again.
    void ShowAgain() override;

private:
    TAufgabeList *aufgaben() const;
    void fmAufgaben_vlvListItemInsert();
    void fmAufgaben_vlvListItemEdit(TAufgabe *aufgabe);
    void fmAufgaben_actPrintPreviewExecute();

    bool FRefreshPending = false;
};
