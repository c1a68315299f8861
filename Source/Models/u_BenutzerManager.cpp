/*
 * Keeps the rights and identity of the current user in one program-wide object and answers access
 * questions from them. Login and LoginMasterAdmin both begin with Logout and then fill in rights
 * and name, but neither confirms the login: the caller has to follow with SetLoggedIn(true). The
 * free functions classify a single right, and RequireAccess turns arNone into an exception.
 */
#include "Models/u_BenutzerManager.h"

#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Platform/Persistence/Log.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

bool IsAccessNone(TAccessRight right)
{
    return right == arNone;
}

bool IsAccessReadOnly(TAccessRight right)
{
    return right == arRead;
}

bool IsAccessReadWrite(TAccessRight right)
{
    return right == arReadWrite;
}

TAccessRight RequireAccess(TAccessRight right)
{
    if (IsAccessNone(right))
        RaiseNoAccess();
    return right;
}

void RaiseNoAccess()
{
    throw Exception(QString::fromUtf16(NoAccessMessage));
}

TBenutzerManager::TBenutzerManager()
    : FRechte(std::make_unique<TRechte>())
{
}

TBenutzerManager::~TBenutzerManager() = default;

// Group 11 or index -1 yields arNone instead of an error, so callers need no range check of their
// own.
TAccessRight TBenutzerManager::Recht(int gruppe, int index) const
{
    // only the ten named groups hold rights; the reserve groups never grant anything
    const TCustomRechte *group = gruppe >= 1 && gruppe <= 10 ? FRechte->Gruppe(gruppe) : nullptr;
    if (!group || index < 0 || index >= group->AccessRightCount())
        return arNone;
    return group->GetAccessRight(index);
}

void TBenutzerManager::SetLoggedIn(bool value)
{
    FLoggedIn = value;
    if (!value)
        Logout();
}

bool TBenutzerManager::IsAdminUser(const TBenutzer *user)
{
    return user && IsAdministratorRechtOID(user->BenutzerrechtOID());
}

void TBenutzerManager::GrantAllRights()
{
    FRechte->Reset();
    // the highest index of each of the ten groups; every index up to it is granted
    static constexpr int lastIndex[10] = { 4, 2, 6, 2, 5, 12, 10, 5, 6, 2 };
    // Groups count from 1, the table from 0: group 1 reads lastIndex[0] = 4 and gets indexes 0 to
    // 4.
    for (int gruppe = 1; gruppe <= 10; ++gruppe)
        for (int index = 0; index <= lastIndex[gruppe - 1]; ++index)
            FRechte->Gruppe(gruppe)->SetAccessRight(index, arReadWrite);
    // Has to follow the loop, so that no grant made there can overrule it.
    FRechte->RechteExtras()->SetWebModulVerwaltung(arNone);
}

void TBenutzerManager::Logout()
{
    FLoggedIn = false;
    FRechte->Reset();
    FBenutzerOID.clear();
    FAnmeldename.clear();
    FBenutzerrechtOID.clear();
}

void TBenutzerManager::Login(const TBenutzer *user)
{
    Logout();
    if (!user)
        return;
    if (IsAdminUser(user)) {
        GrantAllRights();
    } else {
        // Reading and decoding share one handler, whose Reset also drops rights set before a
        // failure.
        try {
            TBenutzerrecht profil;
            profil.SetOIDAsString(user->BenutzerrechtOID());
            ExecuteVisitorGroup(u"READ_RECHT"_s, &profil);
            FRechte->SetAsEncodedString(profil.RechteStream());
        } catch (const Exception &e) {
            // the user stays without rights and can open nothing protected
            FRechte->Reset();
            LogError(u"Benutzerrecht %1 nicht lesbar: %2"_s.arg(user->BenutzerrechtOID(), e.Message()));
        }
    }
    // Also reached after an unreadable profile: the user is then known by name and OID but holds
    // no rights.
    FBenutzerOID = user->OIDAsString();
    FAnmeldename = user->Anmeldename();
    FBenutzerrechtOID = user->BenutzerrechtOID();
}

void TBenutzerManager::LoginMasterAdmin()
{
    Logout();
    GrantAllRights();
    FAnmeldename = QString::fromUtf16(MasterAdminName);
}

bool TBenutzerManager::IsMasterAdmin() const
{
    // The empty OID tells the master administrator from a stored user of the same name.
    return FLoggedIn && FBenutzerOID.isEmpty() && FAnmeldename == QString::fromUtf16(MasterAdminName);
}

TBenutzerManager &BenutzerManager()
{
    static TBenutzerManager manager;
    return manager;
}
