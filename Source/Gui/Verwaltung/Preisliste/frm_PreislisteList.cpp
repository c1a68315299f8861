/*
 * Sets up the inherited master-data list for price lists. The constructor defines two columns and
 * packs the type-specific steps (where the rows come from, how one is created, edited, checked for
 * deletion and coloured) into a TMember, which it hands to SetMember. The class keeps no state of
 * its own; the rows come from the shared cached list.
 */
#include "Gui/Verwaltung/Preisliste/frm_PreislisteList.h"

#include "Gui/Customs/u_LayoutBuilder.h"
#include "Gui/Verwaltung/Preisliste/frm_PreisManager.h"
#include "Models/u_Preis_PreislisteBOM.h"
#include "Platform/Widgets/Edits.h"

using namespace Qt::StringLiterals;

TfrmPreislisteList::TfrmPreislisteList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Preislisten"_s);
    SetHeaderText(u"Preisliste hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 200);
    vlvList->AddColumn(u"Bemerkung"_s, u"Bemerkung"_s, 265);
    TMember m;
    m.CachedList = [] { return CachedListOf<TPreislisteList>(); };
    m.Create = [] { return new TPreisliste; };
    m.Edit = [](TPerObjAbs *obj, bool readOnly) {
        return EditPreisliste(qobject_cast<TPreisliste *>(obj), readOnly);
    };
    m.CanDelete
        = [](const TPerObjAbs *obj) { return static_cast<const TPreisliste *>(obj)->CanDelete(true); };
    m.IsActive = [](const TPerObjAbs *obj) { return static_cast<const TPreisliste *>(obj)->Aktiv(); };
    m.RowColor = [](const TPerObjAbs *obj) {
        return static_cast<const TPreisliste *>(obj)->Aktiv() ? QColor() : NoActiveItemColor();
    };
    // Both arguments are ignored: whatever kind of change is reported, the same price list lookup
    // is refreshed.
    m.Changed = [](TPerObjAbs *, ChangeKind) { RefreshLookup(lkpPreisliste); };
    // The member is moved from here, so a callback assigned to m after this call would not reach
    // the list.
    SetMember(std::move(m));
    chkNoActiveItems->SetCaption(u"Auch geladene nicht aktive Einträge anzeigen"_s);
    FitCheckBoxWidth(chkNoActiveItems);
}

void TfrmPreislisteList::FormCreate()
{
    StorePlacementIn(u"PreislisteList"_s);
}
