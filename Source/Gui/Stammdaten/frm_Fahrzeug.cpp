/*
 * Builds the vehicle dialog. Most edits are bound to the vehicle by property name when created, so
 * input reaches the edit copy without further code, and ValidateInput checks that copy instead of
 * the controls. The edits kept as members are made before the constructor body runs; the others
 * are made in place while the layout is filled.
 */
#include "Gui/Stammdaten/frm_Fahrzeug.h"

#include "DataModules/dm_DataBase.h"
#include "Gui/Customs/u_LayoutBuilder.h"
#include "Models/u_FahrzeugBOM.h"

using namespace Qt::StringLiterals;

TfrmFahrzeug::TfrmFahrzeug(QWidget *owner)
    : TfrmStammdatenDialog(owner)
    , edtBezeichnung(Bound(NewTextEdit(u"edtBezeichnung"_s, 25), u"Bezeichnung"_s))
    , edtKennzeichen(Bound(NewTextEdit(u"edtKennzeichen"_s, 10), u"Kennzeichen"_s))
    , ccbKlassen(NewKlassenCombo(u"ccbKlassen"_s))
    , edtIdxNummer(Bound(NewSpinEdit(u"edtIdxNummer"_s, 1, 100000), u"IdxNummer"_s))
    , chkAktiv(Bound(NewCheckBox(u"chkAktiv"_s, u"Eintrag aktiv"_s), u"Aktiv"_s))
{
    setWindowTitle(u"Fahrzeug"_s);
    TdmDataBase *dm = TdmDataBase::Instance();
    auto b = CreateLayoutControl(ClientArea());
    b->BeginFrame();
    b->AddItem(edtBezeichnung, u"Bezeichnung:"_s).ControlWidth(200);
    b->AddItem(Bound(NewTextEdit(u"edtHersteller"_s, 25), u"Hersteller"_s), u"Hersteller:"_s)
        .ControlWidth(200);
    b->AddItem(
         Bound(NewStaticLookup(u"lcbFahrzeugtyp"_s, dm ? &dm->LkpFahrzeugtyp() : nullptr), u"Fahrzeugtyp"_s),
         u"Fahrzeugtyp:"_s)
        .ControlWidth(200);
    b->AddItem(edtKennzeichen, u"Kennzeichen:"_s).ControlWidth(120);
    b->AddItem(Bound(NewTextEdit(u"edtSchluesselNr"_s, 20), u"SchluesselNr"_s), u"Schlüssel-Nr.:"_s)
        .ControlWidth(200);
    b->AddItem(Bound(NewTextEdit(u"edtFahrgestellNr"_s, 20), u"FahrgestellNr"_s), u"Fahrgestell-Nr.:"_s)
        .ControlWidth(200);
    b->AddItem(Bound(NewDateEdit(u"edtErstzulassung"_s), u"Erstzulassung"_s), u"Erstzulassung:"_s)
        .ControlWidth(110);
    b->AddItem(ccbKlassen, u"Klassen:"_s).ControlWidth(200);
    b->AddItem(edtIdxNummer, u"Index-Nummer:"_s).ControlWidth(80);
    b->AddItem(chkAktiv, {});
    FinishLayout(*b);
}

void TfrmFahrzeug::FormCreate()
{
    StorePlacementIn(u"Fahrzeug"_s);
}

// A designation of blanks counts as missing, since it is trimmed first: "  " is reported just like
// an empty one. Without a vehicle in the edit copy no field is reported.
bool TfrmFahrzeug::ValidateInput()
{
    const auto *f = qobject_cast<const TFahrzeug *>(EditCopy());
    return CheckMandatory(
        f && f->Bezeichnung().trimmed().isEmpty() ? QStringList { u"Bezeichnung"_s } : QStringList());
}
