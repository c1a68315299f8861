#pragma once
// The overview of the side bar, shown first after login: for one period the appointments
// (one row per day of a multi-day one), the birthdays of active learners and instructors,
// and the tasks presented or due. It only shows: appointments and tasks open read-only,
// tasks can be ticked off.
#include "Gui/Termine/frm_CustomZeitraumModule.h"

#include <QColor>
#include <memory>
#include <vector>

class QSplitter;
class QTreeWidget;
class TAufgabe;
class TAufgabeList;
class TAufgabenListe;
class TTermin;
class TTerminList;
class TtiVTListView;

class TfrmTerminuebersicht : public TfrmCustomZeitraumModule
{
    Q_OBJECT
public:
    explicit TfrmTerminuebersicht(QWidget *owner = nullptr);
    /// Detaches from the four subjects.
    ~TfrmTerminuebersicht() override;

    /// Attaches to the subjects of appointments, tasks, learners and instructors.
    void InitMainModule() override;
    void SetReadOnly(bool value) override;
    /// Inherited (the first time), then the refreshes put off while hidden.
    void MainModuleShowing() override;
    void SubjectChanged(TCustomSubject *subject) override;
    void Refresh(bool force) override;
    void RefreshTermine(bool force);
    void RefreshAufgaben(bool force);
    void UpdateActions() override;

    /// The header click: the date column toggles its direction, another column becomes the
    /// sort column.
    void vstTermineHeaderClick(int column);
    /// The focused appointment, read-only.
    void vstTermineDblClick();

    /// One row of the appointment tree.
    struct TEintrag
    {
        TTermin *Termin = nullptr;
        bool IsGeburtstag = false;
        QColor Bandfarbe;
    };
    /// The rows in display order.
    const std::vector<TEintrag> &Eintraege() const { return FEintraege; }

    QSplitter *Splitter;
    QTreeWidget *vstTermine;
    TtiVTListView *vlvAufgaben;
    TAufgabenListe *Aufgaben;
    QLabel *lblAufgabenFooter;

private:
    void addGeburtstage(const TPerObjList *personen);
    void fillTree();
    void vlvAufgabenItemEdit(TAufgabe *aufgabe);

    std::unique_ptr<TTerminList> FTermine;
    /// The to-date FTermine was read for.
    TDateTime FGeladenBis = 0;
    /// Owns the shown entries: copies of appointments and the birthdays.
    std::unique_ptr<TTerminList> FAnzeige;
    std::unique_ptr<TAufgabeList> FAufgaben;
    std::vector<TEintrag> FEintraege;
    int FSortColumn = 1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    bool FTerminePending = false;
    bool FAufgabenPending = false;
};
