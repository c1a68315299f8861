/*
 * Sets up the list of examiners by filling a TMember with callbacks for reading, creating,
 * editing, deleting and sorting, which the inherited list then works with.
 */
#include "Gui/Stammdaten/frm_FahrprueferList.h"

#include "Gui/Stammdaten/frm_Fahrpruefer.h"
#include "Models/u_FahrprueferBOM.h"

using namespace Qt::StringLiterals;

TfrmFahrprueferList::TfrmFahrprueferList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Übersicht Fahrprüfer"_s);
    SetHeaderText(u"Fahrprüfer hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Caption"_s, 215);
    vlvList->AddColumn(DisplayDateColumn(u"Geburtsdatum"_s, 90));
    vlvList->AddColumn(KlassenColumn(u"Klassen"_s, 200));
    TMember m;
    m.CachedList = [] { return CachedListOf<TFahrprueferList>(); };
    m.Create = [] { return new TFahrpruefer; };
    m.Edit = ExecuteDialog<TfrmFahrpruefer>;
    // This cast and the one in SortOnClose are unchecked: they hold as long as Create and
    // CachedList supply TFahrpruefer objects and their own list type.
    m.CanDelete
        = [](const TPerObjAbs *obj) { return static_cast<const TFahrpruefer *>(obj)->CanDelete(true); };
    m.SortOnClose = [](TCustomDBObjectList *list) { static_cast<TFahrprueferList *>(list)->SortByCaption(); };
    m.ReportId = 11500;
    SetMember(std::move(m));
}

void TfrmFahrprueferList::FormCreate()
{
    StorePlacementIn(u"FahrprueferList"_s);
}
