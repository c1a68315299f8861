/*
 * Sets up the list of branches by filling a TMember with callbacks and switches, which the
 * inherited list then works with. Only the parts special to branches are given here: source,
 * dialog, colours and report.
 */
#include "Gui/Stammdaten/frm_FahrschuleList.h"

#include "Core/u_Options.h"
#include "Gui/Stammdaten/frm_Fahrschule.h"
#include "Models/u_FahrschuleBOM.h"

using namespace Qt::StringLiterals;

TfrmFahrschuleList::TfrmFahrschuleList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Übersicht Fahrschulen"_s);
    SetHeaderText(u"Fahrschul- / Filialdaten bearbeiten..."_s);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 175);
    vlvList->AddColumn(u"Ort"_s, u"Ort"_s, 120);
    vlvList->AddColumn(u"Telefon (1)"_s, u"Telefon1"_s, 100);
    vlvList->AddColumn(u"Mobiltelefon"_s, u"Mobiltelefon"_s, 110);
    TMember m;
    m.CachedList = [] { return CachedListOf<TFahrschuleList>(); };
    m.Edit = ExecuteDialog<TfrmFahrschule>;
    m.IsActive = [](const TPerObjAbs *obj) { return static_cast<const TFahrschule *>(obj)->Aktiv(); };
    // The head office is judged first: its own colour when active, red when not. Other branches
    // get an invalid QColor, meaning no colour of their own, when active and the general inactive
    // colour otherwise.
    m.RowColor = [](const TPerObjAbs *obj) {
        const auto *f = static_cast<const TFahrschule *>(obj);
        const TOptionsFarbenSettings *farben = GetOptions().Farben();
        if (f->Zentrale())
            return ColorToQColor(f->Aktiv() ? farben->MainFahrschuleColor() : farben->FarbeRot());
        return f->Aktiv() ? QColor() : NoActiveItemColor();
    };
    m.Changed = [](TPerObjAbs *, ChangeKind) { RefreshLookup(lkpFahrschule); };
    m.ReportId = 11200;
    // Deleting is switched off here, while adding is left out by giving no Create function.
    m.CanDeleteRows = false;
    // Comes last because the filled structure is moved away; settings made on m afterwards would
    // be lost.
    SetMember(std::move(m));
}

void TfrmFahrschuleList::FormCreate()
{
    StorePlacementIn(u"FahrschuleList"_s);
}
