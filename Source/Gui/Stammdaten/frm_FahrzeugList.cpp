/*
 * Sets up the vehicle list through a TMember whose callbacks supply the rows, make new vehicles,
 * open the dialog and decide on deletion and colour. The inherited list runs them.
 */
#include "Gui/Stammdaten/frm_FahrzeugList.h"

#include "Gui/Stammdaten/frm_Fahrzeug.h"
#include "Models/u_FahrzeugBOM.h"

using namespace Qt::StringLiterals;

TfrmFahrzeugList::TfrmFahrzeugList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Übersicht Fahrzeuge"_s);
    SetHeaderText(u"Fahrzeuge hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Bezeichnung"_s, u"Bezeichnung"_s, 185);
    vlvList->AddColumn(u"Kennzeichen"_s, u"Kennzeichen"_s, 110);
    vlvList->AddColumn(KlassenColumn(u"Klasse(n)"_s, 160));
    vlvList->AddColumn(u"IdxNr."_s, u"IdxNummer"_s, 60);
    TMember m;
    m.CachedList = [] { return CachedListOf<TFahrzeugList>(); };
    // The index number is preset before the dialog opens, so the user sees the proposal and can
    // change it. The caller receives a bare pointer and with it the new object.
    m.Create = [] {
        auto *f = new TFahrzeug;
        f->SetIdxNummer(TFahrzeug::GetNextIdxNummer());
        return f;
    };
    m.Edit = ExecuteDialog<TfrmFahrzeug>;
    // The vehicle itself decides whether it may go; the casts here rely on the list holding
    // vehicles only.
    m.CanDelete = [](const TPerObjAbs *obj) { return static_cast<const TFahrzeug *>(obj)->CanDelete(true); };
    m.IsActive = [](const TPerObjAbs *obj) { return static_cast<const TFahrzeug *>(obj)->Aktiv(); };
    m.RowColor = [](const TPerObjAbs *obj) {
        return static_cast<const TFahrzeug *>(obj)->Aktiv() ? QColor() : NoActiveItemColor();
    };
    // Index numbers may have been edited or added while the list was open, so the cached list is
    // put back in their order on closing.
    m.SortOnClose = [](TCustomDBObjectList *list) { static_cast<TFahrzeugList *>(list)->SortByIdxNummer(); };
    m.ReportId = 11400;
    m.PrintShownRows = true;
    SetMember(std::move(m));
}

void TfrmFahrzeugList::FormCreate()
{
    StorePlacementIn(u"FahrzeugList"_s);
}
