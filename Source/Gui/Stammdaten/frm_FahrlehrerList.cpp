/*
 * Sets up the instructor list: its columns and a TMember of callbacks that the base class uses to
 * load, create, edit, delete, colour and print. The callbacks cast without a check, so the cached
 * list may hold nothing but TFahrlehrer objects. Changes are passed on through the shared
 * instructor subject.
 */
#include "Gui/Stammdaten/frm_FahrlehrerList.h"

#include "Core/u_ObserverManager.h"
#include "Gui/Stammdaten/frm_Fahrlehrer.h"
#include "Models/u_FahrlehrerBOM.h"

using namespace Qt::StringLiterals;

TfrmFahrlehrerList::TfrmFahrlehrerList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u" Übersicht Fahrlehrer"_s);
    SetHeaderText(u"Fahrlehrer hinzufügen, bearbeiten oder löschen..."_s);
    vlvList->AddColumn(u"Name"_s, u"Caption"_s, 165);
    vlvList->AddColumn(DisplayDateColumn(u"Geburtstag"_s, 90));
    vlvList->AddColumn(u"Telefon"_s, u"Telefon1"_s, 100);
    vlvList->AddColumn(u"Mobiltelefon"_s, u"Mobiltelefon"_s, 100);
    vlvList->AddColumn(u"IdxNr."_s, u"IdxNummer"_s, 60);
    TMember m;
    m.CachedList = [] { return CachedListOf<TFahrlehrerList>(); };
    // A new instructor starts with the next index number, which can still be changed in the
    // dialog.
    m.Create = [] {
        auto *f = new TFahrlehrer;
        f->SetIdxNummer(TFahrlehrer::GetNextIdxNummer());
        return f;
    };
    m.Edit = ExecuteDialog<TfrmFahrlehrer>;
    m.CanDelete
        = [](const TPerObjAbs *obj) { return static_cast<const TFahrlehrer *>(obj)->CanDelete(true); };
    m.IsActive = [](const TPerObjAbs *obj) { return static_cast<const TFahrlehrer *>(obj)->Aktiv(); };
    // Active instructors get an invalid QColor, meaning no colour of their own; inactive ones are
    // set apart.
    m.RowColor = [](const TPerObjAbs *obj) {
        return static_cast<const TFahrlehrer *>(obj)->Aktiv() ? QColor() : NoActiveItemColor();
    };
    m.Changed = [](TPerObjAbs *obj, ChangeKind kind) {
        // The subject is shared, so the OID is set before notifying; otherwise observers would see
        // that of an earlier change.
        TSubjectFahrlehrer *subject = ObserverManager().SubjectFahrlehrer();
        subject->SetOID(obj->OID().AsString());
        subject->NotifyChange(kind);
    };
    m.SortOnClose
        = [](TCustomDBObjectList *list) { static_cast<TFahrlehrerList *>(list)->SortByIdxNummer(); };
    m.ReportId = 11300;
    m.PrintShownRows = true;
    // Comes last, since m is moved from and must not be used afterwards.
    SetMember(std::move(m));
}

void TfrmFahrlehrerList::FormCreate()
{
    StorePlacementIn(u"FahrlehrerList"_s);
}
