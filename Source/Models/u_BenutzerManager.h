#pragma once
// Who is logged in and with which rights, and the tests with which every screen decides
// whether to open something and whether to open it read-only:
//
//     const TAccessRight r = RequireAccess(BenutzerManager().Rechte().RechteStammdaten()->Fahrlehrer());
//     TfrmCustomDialog::Execute<TfrmFahrlehrerList>(nullptr, IsAccessReadOnly(r));
#include "Models/u_BVRechteBOM.h"

#include <QString>
#include <memory>

class TBenutzer;

/// The text of the refusal of RequireAccess and RaiseNoAccess.
inline constexpr auto NoAccessMessage = u"Kein ausreichendes Benutzerrecht!";
/// The login name shown for the master administrator.
inline constexpr auto MasterAdminName = u"Master-Admin";

bool IsAccessNone(TAccessRight right);
bool IsAccessReadOnly(TAccessRight right);
bool IsAccessReadWrite(TAccessRight right);
/// Raises Exception NoAccessMessage for arNone; otherwise returns right unchanged.
TAccessRight RequireAccess(TAccessRight right);
/// Raises Exception NoAccessMessage.
[[noreturn]] void RaiseNoAccess();

class TBenutzerManager
{
public:
    TBenutzerManager();
    ~TBenutzerManager();
    TBenutzerManager(const TBenutzerManager &) = delete;
    TBenutzerManager &operator=(const TBenutzerManager &) = delete;

    /// The current rights; every right arNone while nobody is logged in.
    const TRechte &Rechte() const { return *FRechte; }
    /// The right at index of group (1 to 10); arNone for a group or index outside.
    TAccessRight Recht(int gruppe, int index) const;

    /// True once a login has been confirmed with SetLoggedIn(true).
    bool LoggedIn() const { return FLoggedIn; }
    /// Empty for the master administrator and while logged out.
    const QString &BenutzerOID() const { return FBenutzerOID; }
    const QString &Anmeldename() const { return FAnmeldename; }
    const QString &BenutzerrechtOID() const { return FBenutzerrechtOID; }

    /// false also logs out (rights cleared).
    void SetLoggedIn(bool value);
    /// True for a user of the built-in administrator profile.
    static bool IsAdminUser(const TBenutzer *user);
    /// Every right arReadWrite, except the web-module administration, which nobody gets.
    void GrantAllRights();
    void Logout();
    /// Takes over the rights of user (who must have passed the login checks); nil logs
    /// out. The administrator profile needs no database; any other profile is read by its
    /// OID, and a profile that cannot be read or decoded leaves every right arNone. Does
    /// not count as logged in until SetLoggedIn(true).
    void Login(const TBenutzer *user);
    void LoginMasterAdmin();
    /// True while the master administrator is logged in.
    bool IsMasterAdmin() const;

private:
    std::unique_ptr<TRechte> FRechte;
    bool FLoggedIn = false;
    QString FBenutzerOID;
    QString FAnmeldename;
    QString FBenutzerrechtOID;
};

/// The program-wide user manager.
TBenutzerManager &BenutzerManager();
