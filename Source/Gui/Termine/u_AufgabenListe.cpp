/*
 * Equips a task list view with its columns and turns a tick by the user into a stored change. The
 * model's dataChanged signal leads to checked, which saves the task or, after a question, deletes
 * it, and then notifies the task subject. FLock is above zero while the code sets the marks
 * itself, so the same signal is not taken for a tick. If saving fails, the task and its mark are
 * put back before the exception goes on.
 */
#include "Gui/Termine/u_AufgabenListe.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Options.h"
#include "Core/u_ViewManager.h"
#include "Gui/Termine/u_Zeitraum.h"
#include "Models/u_AufgabeBOM.h"
#include "Platform/Widgets/Forms.h"
#include "Platform/Widgets/ObjectListView.h"
#include "Platform/Widgets/u_MessageWindow.h"

using namespace Qt::StringLiterals;

// The view is the parent, so this object is deleted along with it.
TAufgabenListe::TAufgabenListe(TtiVTListView *list, bool mitErstellt)
    : QObject(list)
    , FList(list)
{
    TListColumn check;
    check.Width = 25;
    check.Resizable = false;
    check.Derive = [](const TPerObjAbs *) { return QString(); };
    list->AddColumn(check);
    list->AddColumn(u"Fälligkeit"_s, u"FaelligkeitAm"_s, 90, lckDate, u"dd.mm.yyyy"_s);
    list->AddColumn(u"Betreff"_s, u"Betreff"_s, 330);
    list->AddColumn(u"Vorlegen ab..."_s, u"BeginnVorlage"_s, 115, lckDate, u"dd.mm.yyyy"_s);
    if (mitErstellt)
        list->AddColumn(u"Erstellt am..."_s, u"ErstelltAm"_s, 115, lckDate, u"dd.mm.yyyy"_s);
    // Stays the subject with or without the creation date, which is added at the end.
    list->SetAutoSizeColumn(2);
    list->SetCheckBoxes(true);
    list->OnBeforeItemErase = [](TtiVTListView *tree, int row, const TPerObjAbs *obj) {
        const auto *aufgabe = qobject_cast<const TAufgabe *>(obj);
        // Overdue wins over the view manager's usual row colour.
        if (aufgabe && AufgabeUeberfaellig(*aufgabe, Today()))
            return ColorToQColor(GetOptions().Farben()->InfoFarbeRot());
        return ViewManager().BeforeItemErase(tree, row, obj);
    };
    connect(list->Model(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &, const QList<int> &roles) {
            if (FLock > 0 || FList->IsUpdating() || !roles.contains(Qt::CheckStateRole))
                return;
            auto *aufgabe = qobject_cast<TAufgabe *>(FList->ObjectAt(from.row()));
            if (aufgabe)
                RunGuarded([this, aufgabe] { checked(aufgabe, FList->IsChecked(aufgabe)); });
        });
}

void TAufgabenListe::UpdateErledigtChecks()
{
    ++FLock;
    for (int row = 0; row < FList->RowCount(); ++row)
        if (const auto *aufgabe = qobject_cast<const TAufgabe *>(FList->ObjectAt(row)))
            FList->SetChecked(aufgabe, aufgabe->Erledigt());
    --FLock;
}

void TAufgabenListe::checked(TAufgabe *aufgabe, bool checked)
{
    // The mark has already changed in the view, so it is set back from the task.
    if (ReadOnly) {
        UpdateErledigtChecks();
        return;
    }
    // Asked when ticking, not when unticking; any answer but yes goes on to store the task as
    // done.
    if (checked && GetOptions().Fragen()->AskAufgabeLoeschenWennErledigt()
        && ShowMessageDlg(u"Wollen Sie die erledigte Aufgabe löschen?"_s, mtConfirmation, mbYes | mbNo, mrNo)
            == mrYes) {
        const TPerObjectState state = aufgabe->ObjectState();
        aufgabe->SetDeleted(true);
        try {
            aufgabe->Save();
        } catch (...) {
            aufgabe->SetObjectState(state); // still stored: the row stays
            UpdateErledigtChecks();
            throw;
        }
        // The task must not be touched after this, hence the return below.
        FList->RemoveObject(aufgabe); // frees it with the list that owns it
        ObserverManager().SubjectAufgabe()->NotifyChange(ChangeKind::Deleted);
        return;
    }
    const bool before = aufgabe->Erledigt();
    aufgabe->SetErledigt(checked);
    // Marks the task as changed before it is saved.
    aufgabe->SetDirty(true);
    try {
        aufgabe->Save();
    } catch (...) {
        // not stored: the check mark shows what is stored
        aufgabe->SetErledigt(before);
        UpdateErledigtChecks();
        throw;
    }
    ObserverManager().SubjectAufgabe()->NotifyChange(ChangeKind::Changed);
}
