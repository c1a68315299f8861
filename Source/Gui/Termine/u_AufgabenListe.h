#pragma once
// The task list as the tasks module and the overview show it: a check box per task that
// marks it done, the due date, the subject and when it is presented, overdue tasks in the
// settings' red.
#include <QObject>

class TAufgabe;
class TtiVTListView;

class TAufgabenListe : public QObject
{
    Q_OBJECT
public:
    /// Adds the columns (with "Erstellt am..." when mitErstellt) and the check boxes to list.
    TAufgabenListe(TtiVTListView *list, bool mitErstellt);

    /// The check boxes from Erledigt, without taking them for the user's.
    void UpdateErledigtChecks();
    /// While set, the user cannot change a check mark.
    bool ReadOnly = false;

private:
    void checked(TAufgabe *aufgabe, bool checked);

    TtiVTListView *FList;
    int FLock = 0;
};
