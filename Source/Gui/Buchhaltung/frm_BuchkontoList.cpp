/*
 * Fills the generic master-data list with ledger accounts: the constructor defines two columns and
 * hands over a TMember whose callbacks supply the cached list, create and edit an account, guard
 * its deletion and announce changes. The clients are read before the account list is returned,
 * because the first column derives its text from them.
 */
#include "Gui/Buchhaltung/frm_BuchkontoList.h"

#include "Core/u_ObserverManager.h"
#include "Core/u_Utilities.h"
#include "Gui/Buchhaltung/frm_Buchkonto.h"
#include "Models/u_BuchkontoBOM.h"
#include "Models/u_MandantBOM.h"

using namespace Qt::StringLiterals;

TfrmBuchkontoList::TfrmBuchkontoList(QWidget *owner)
    : TfrmStammdatenList(owner)
{
    setWindowTitle(u"Buchkonten"_s);
    SetHeaderText(u"Buchkonto hinzufügen, bearbeiten oder löschen..."_s);
    TListColumn mandant;
    mandant.Caption = u"Mandant"_s;
    mandant.Width = 180;
    mandant.Derive = [](const TPerObjAbs *obj) {
        const QString oid = static_cast<const TBuchkonto *>(obj)->MandantOID();
        // Without a valid client OID the cell stays empty; MandantCaption would show an unknown
        // OID itself.
        return IsValidOID(oid) ? MandantCaption(oid) : QString();
    };
    vlvList->AddColumn(mandant);
    vlvList->AddColumn(u"Name"_s, u"Name"_s, 270);
    TMember m;
    m.CachedList = [] {
        if (TCustomDBObjectList *mandanten = CachedListOf<TMandantList>())
            EnsureRead(mandanten);
        return CachedListOf<TBuchkontoList>();
    };
    m.Create = [] { return new TBuchkonto; };
    m.Edit = ExecuteDialog<TfrmBuchkonto>;
    m.CanDelete = [](const TPerObjAbs *obj) { return static_cast<const TBuchkonto *>(obj)->CanDelete(true); };
    // The journal's "Kasse/Bank" filter and captions follow every change.
    m.Changed = [](TPerObjAbs *obj, ChangeKind kind) {
        RefreshLookup(lkpBuchkonto);
        TSubjectBuchkonto *subject = ObserverManager().SubjectBuchkonto();
        subject->SetOID(obj->OID().AsString());
        // A deleted account is announced by its OID alone, so observers must expect null here.
        subject->SetChangedObject(kind == ChangeKind::Deleted ? nullptr : obj);
        subject->NotifyChange(kind);
    };
    m.ReportId = 12102;
    SetMember(std::move(m));
}

void TfrmBuchkontoList::FormCreate()
{
    StorePlacementIn(u"BuchkontoList"_s);
}
