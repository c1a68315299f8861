#pragma once
// Helpers shared by the suites of the application shell.
#include "DatabaseFixture.h"

#include "Core/u_Options.h"
#include "Core/u_Utilities.h"
#include "DataModules/dm_DataBase.h"
#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Platform/Rtl/DateTime.h"

#include <QTemporaryDir>

/// The clock stands at now while it lives.
class TTestClock
{
public:
    explicit TTestClock(TDateTime now)
    {
        SetClock([now] { return now; });
    }
    ~TTestClock() { SetClock({}); }
};

/// Fresh settings from a file that does not exist yet, freed again at the end; nobody
/// logged in before and after.
class TTestSettings
{
public:
    TTestSettings()
    {
        freeOptions();
        setOptionsFileName(FDir.filePath(QStringLiteral("Lenzora.ini")));
        BenutzerManager().Logout();
    }
    ~TTestSettings()
    {
        BenutzerManager().Logout();
        freeOptions();
    }

private:
    QTemporaryDir FDir;
};

inline const QString TestProfilOID = QStringLiteral("A1B2C3D4E5F60001");

/// A user of a fast digest (so the suites do not spend their time in key stretching)
/// with a valid check value.
inline std::unique_ptr<TBenutzer> MakeTestUser(
    const QString &oid, const QString &anmeldename, const QString &rechtOID, const QString &password)
{
    auto b = std::make_unique<TBenutzer>();
    b->SetOIDAsString(oid);
    b->SetNachname(anmeldename);
    b->SetAnmeldename(anmeldename);
    b->SetBenutzerrechtOID(rechtOID);
    if (!password.isEmpty())
        b->SetPasswortHash(TBenutzer::MakePasswortHash(password, "fixed-salt-16byt", 1000));
    b->UpdatePruefsumme();
    return b;
}

/// Saves a profile with rechte and logs a user of it in (rights read from the database);
/// confirmed as the main window does unless confirm is false.
inline void LoginWithRights(TRechte &rechte, bool confirm = true)
{
    TBenutzerrecht profil;
    profil.SetOIDAsString(TestProfilOID);
    ExecuteVisitorGroup(QStringLiteral("READ_RECHT"), &profil);
    const bool exists = !profil.Name().isEmpty();
    profil.SetName(QStringLiteral("Test"));
    profil.SetRechteStream(rechte.GetAsEncodedString());
    profil.SetObjectState(exists ? posUpdate : posCreate);
    profil.Save();
    const auto user
        = MakeTestUser(QStringLiteral("00000000000000C1"), QStringLiteral("tester"), TestProfilOID, {});
    BenutzerManager().Login(user.get());
    if (confirm)
        BenutzerManager().SetLoggedIn(true);
}

/// Logs in a user with rights, or the master administrator for none; confirmed.
inline void LoginAs(TRechte *rights)
{
    if (rights) {
        LoginWithRights(*rights);
    } else {
        BenutzerManager().LoginMasterAdmin();
        BenutzerManager().SetLoggedIn(true);
    }
}

/// A database, the database module on it and fresh settings: what the main window and the
/// dialogs it opens need.
class ShellDatabaseFixture : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        dm = std::make_unique<TdmDataBase>();
    }
    void TearDown() override
    {
        dm.reset();
        DatabaseFixture::TearDown();
    }
    TTestSettings Settings;
    std::unique_ptr<TdmDataBase> dm;
};
