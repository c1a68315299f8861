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
    // that the settings never name a client that a failed save left out of the database;
    // a refused save opens the dialog again with it.
    auto hauptmandant = std::make_shared<std::optional<bool>>();
    m.Edit = [hauptmandant](TPerObjAbs *obj, bool readOnly) {
        const bool ok = TfrmMandant::Execute(obj, readOnly, *hauptmandant);
        if (!ok)
            hauptmandant->reset();
        return ok;
    };
    m.CanDelete = [](const TPerObjAbs *obj) { return static_cast<const TMandant *>(obj)->CanDelete(true); };
    m.RowColor = [](const TPerObjAbs *obj) -> QColor {
        return obj->OID().AsString() == GetOptions().Buchhaltung()->DefaultMandantOID()
            ? ColorToQColor(GetOptions().Farben()->MainFahrschuleColor())
            : QColor();
    };
    m.Changed = [hauptmandant](TPerObjAbs *obj, ChangeKind kind) {
        if (kind == ChangeKind::Deleted)
            ApplyHauptmandant(obj->OID().AsString(), false);
        else if (hauptmandant->has_value())
            ApplyHauptmandant(obj->OID().AsString(), **hauptmandant);
        hauptmandant->reset();
        RefreshLookup(lkpMandant);
    };
    m.ReportId = 12100;
    SetMember(std::move(m));
}

void TfrmMandantList::FormCreate()
{
    StorePlacementIn(u"MandantList"_s);
}
