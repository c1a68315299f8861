#include "Gui/Stammdaten/frm_MandantList.h"

#include "Core/u_Options.h"
#include "Gui/Stammdaten/frm_Mandant.h"
#include "Models/u_MandantBOM.h"

#include <memory>

using namespace Qt::StringLiterals;

TfrmMandantList::TfrmMandantList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Mandanten"_s);
    SetHeaderText(u"Mandant hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 505);
    TMember m;
    m.CachedList = [] { return CachedListOf<TMandantList>(); };
    m.Create = [] { return new TMandant; };
    // The main client is noted by the dialog and written once the client is stored, so
    // that the settings never name a client that a failed save left out of the database.
    auto hauptmandant = std::make_shared<bool>(false);
    m.Edit = [hauptmandant](TPerObjAbs *obj, bool readOnly) {
        return TfrmMandant::Execute(obj, readOnly, *hauptmandant);
    };
    m.CanDelete = [](const TPerObjAbs *obj) { return static_cast<const TMandant *>(obj)->CanDelete(true); };
    m.RowColor = [](const TPerObjAbs *obj) -> QColor {
        return obj->OID().AsString() == GetOptions().Buchhaltung()->DefaultMandantOID()
            ? ColorToQColor(GetOptions().Farben()->MainFahrschuleColor())
            : QColor();
    };
    m.Changed = [hauptmandant](TPerObjAbs *obj, ChangeKind kind) {
        ApplyHauptmandant(obj->OID().AsString(), kind != ChangeKind::Deleted && *hauptmandant);
        RefreshLookup(lkpMandant);
    };
    m.ReportId = 12100;
    SetMember(std::move(m));
}

void TfrmMandantList::FormCreate()
{
    StorePlacementIn(u"MandantList"_s);
}
