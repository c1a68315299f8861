/*
 * Holds the users and rights profiles that the administration's dialogs share through the global
 * dmBerechtigung. The constructor reads both lists, adds the administrator profile and publishes
 * the instance. A user refers to his profile by OID: the display text and the combo selection look
 * the profile up by it, and the combo carries it as item data, which ChosenBenutzerrechtOID reads
 * back.
 */
#include "Gui/Berechtigung/dm_Berechtigung.h"

#include "Core/u_Utilities.h"
#include "Models/u_BenutzerManager.h"
#include "Platform/Widgets/Edits.h"

#include <QComboBox>
#include <algorithm>

using namespace Qt::StringLiterals;

TdmBerechtigung *dmBerechtigung = nullptr;

TdmBerechtigung::TdmBerechtigung(QObject *owner)
    : QObject(owner)
    , Benutzer(new TBenutzerList(this))
    , Benutzerrechte(new TBenutzerrechtList(this))
{
    EnsureRead(Benutzer);
    EnsureRead(Benutzerrechte);
    appendAdministrator();
    dmBerechtigung = this;
}

TdmBerechtigung::~TdmBerechtigung()
{
    // A newer instance may have taken over the pointer, so it is cleared only while it still names
    // this one.
    if (dmBerechtigung == this)
        dmBerechtigung = nullptr;
}

void TdmBerechtigung::appendAdministrator()
{
    // release() gives up ownership here; the list holds the object from now on.
    Benutzerrechte->Add(TBenutzerrecht::CreateAdministrator().release());
}

TBenutzerrecht *TdmBerechtigung::FindBenutzerrecht(const QString &oid) const
{
    if (IsNullOID(oid))
        return nullptr;
    for (int i = 0; i < Benutzerrechte->Count(); ++i)
        if (TBenutzerrecht *recht = Benutzerrechte->GetItems(i); recht->OIDAsString() == oid)
            return recht;
    return nullptr;
}

QString TdmBerechtigung::BenutzerrechtText(const TBenutzer *benutzer) const
{
    if (!benutzer->HasBenutzerrecht())
        return u"<Keine Rechte zugewiesen>"_s;
    const TBenutzerrecht *recht = FindBenutzerrecht(benutzer->BenutzerrechtOID());
    return recht ? recht->Name() : u"---"_s;
}

bool TdmBerechtigung::IsInUse(const TBenutzerrecht *recht) const
{
    // Users marked for deletion don't count, so a profile whose last user is being deleted is
    // free.
    for (int i = 0; i < Benutzer->Count(); ++i)
        if (Benutzer->GetItems(i)->ObjectState() != posDelete
            && Benutzer->GetItems(i)->BenutzerrechtOID() == recht->OIDAsString())
            return true;
    return false;
}

void TdmBerechtigung::FillBenutzerrechtCombo(TcxComboBox *combo) const
{
    QList<const TBenutzerrecht *> rechte;
    for (int i = 0; i < Benutzerrechte->Count(); ++i)
        if (Benutzerrechte->GetItems(i)->ObjectState() != posDelete)
            rechte << Benutzerrechte->GetItems(i);
    // QString's operator< compares code units, so "Ä" sorts after "Z".
    std::stable_sort(rechte.begin(), rechte.end(),
        [](const TBenutzerrecht *a, const TBenutzerrecht *b) { return a->Name() < b->Name(); });
    combo->LockChangeEvents(true);
    QComboBox *box = combo->Combo();
    box->clear();
    box->addItem(u"-- Keine Rechte --"_s);
    for (const TBenutzerrecht *recht : rechte)
        box->addItem(recht->Name(), recht->OIDAsString());
    combo->LockChangeEvents(false);
}

void TdmBerechtigung::SelectBenutzerrecht(TcxComboBox *combo, const QString &oid) const
{
    int index = 0;
    // An unknown profile, or one left out of the combo, gives -1 and not item 0, which would show
    // the user as having no rights.
    if (!IsNullOID(oid)) {
        const TBenutzerrecht *recht = FindBenutzerrecht(oid);
        index = recht ? combo->Combo()->findText(recht->Name()) : -1;
    }
    combo->LockChangeEvents(true);
    combo->SetItemIndex(index);
    combo->LockChangeEvents(false);
}

QString ChosenBenutzerrechtOID(const TcxComboBox *combo)
{
    // Item 0 is the entry without a profile and -1 means no item, so real profiles start at 1.
    const int index = combo->ItemIndex();
    return index >= 1 ? combo->Combo()->itemData(index).toString() : QString();
}

QString AngemeldeterBenutzerOID()
{
    return BenutzerManager().BenutzerOID();
}

QString AngemeldetesBenutzerrechtOID()
{
    return BenutzerManager().BenutzerrechtOID();
}
