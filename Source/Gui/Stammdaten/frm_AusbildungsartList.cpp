/*
 * Sets up the list of training types by handing the base class a TMember of callbacks for loading,
 * creating, editing and deleting; the base class does the work with them.
 */
#include "Gui/Stammdaten/frm_AusbildungsartList.h"

#include "Gui/Stammdaten/frm_Ausbildungsart.h"
#include "Models/u_AusbildungsartBOM.h"

using namespace Qt::StringLiterals;

TfrmAusbildungsartList::TfrmAusbildungsartList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Ausbildungsarten"_s);
    SetHeaderText(u"Ausbildungsart hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Caption"_s, 505);
    TMember m;
    m.CachedList = [] { return CachedListOf<TAusbildungsartList>(); };
    m.Create = [] { return new TAusbildungsart; };
    m.Edit = ExecuteDialog<TfrmAusbildungsart>;
    m.CanDelete
        = [](const TPerObjAbs *obj) { return static_cast<const TAusbildungsart *>(obj)->CanDelete(true); };
    // Lookups offering training types are refreshed after a change, whatever its kind, so that
    // they don't show old entries.
    m.Changed = [](TPerObjAbs *, ChangeKind) { RefreshLookup(lkpAusbildungsart); };
    SetMember(std::move(m));
}

void TfrmAusbildungsartList::FormCreate()
{
    StorePlacementIn(u"AusbildungsartList"_s);
}
