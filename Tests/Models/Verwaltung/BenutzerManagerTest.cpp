/*
 * Checks how a login turns into access rights: TBenutzerManager takes a user, finds the rights for
 * the user's profile and answers queries by group and index. Administrator rights are built in,
 * while other profiles are read from the database. Login fills in the user and the rights, but
 * LoggedIn stays false until SetLoggedIn(true) confirms it. Several tests log in the master
 * administrator first, so that rights left over from an earlier login would show up.
 */
#include "DatabaseFixture.h"

#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_BenutzerManager.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

namespace {

// saveProfile stores the profile under this OID and makeUser puts the same OID into the user;
// Login finds the row only if both agree.
const QString ProfilOID = u"A1B2C3D4E5F60001"_s;

std::unique_ptr<TBenutzer> makeUser(const QString &rechtOID)
{
    // The user exists in memory only and is not saved, so a login in these tests can take nothing
    // but the profile from the database.
    auto b = std::make_unique<TBenutzer>();
    b->SetOIDAsString(u"00000000000000B1"_s);
    b->SetAnmeldename(u"jweiss"_s);
    b->SetBenutzerrechtOID(rechtOID);
    return b;
}

// The highest index of each of the ten groups.
constexpr int LastIndex[10] = { 4, 2, 6, 2, 5, 12, 10, 5, 6, 2 };

// Every right of the ten groups and the reserve groups as one text, for comparisons.
void expectEveryRight(const TBenutzerManager &m, TAccessRight expected, bool webModulExcepted)
{
    for (int gruppe = 1; gruppe <= TRechte::GroupCount; ++gruppe)
        for (int index = 0; index < m.Rechte().Gruppe(gruppe)->AccessRightCount(); ++index) {
            // The group test must come first, because LastIndex has ten entries and the loop also
            // visits higher groups. For group 7 the entry is 10, so indexes 0 to 10 are named and
            // later ones must stay arNone, even for an administrator.
            const bool named = gruppe <= 10 && index <= LastIndex[gruppe - 1];
            // Group 7, index 1 is the right that RechteExtras() offers as WebModulVerwaltung;
            // administrators do not get it automatically.
            const bool webModul = gruppe == 7 && index == 1;
            TAccessRight want = named ? expected : arNone;
            if (webModul && webModulExcepted)
                want = arNone;
            // A failed ASSERT leaves only this helper, not the calling test, so the first mismatch
            // is reported and the test then continues.
            ASSERT_EQ(m.Rechte().Gruppe(gruppe)->GetAccessRight(index), want)
                << "group " << gruppe << " index " << index;
            ASSERT_EQ(m.Recht(gruppe, index), gruppe <= 10 ? want : arNone);
        }
}

} // namespace

TEST(AccessRights, TestsAndRefusal)
{
    // The three tests exclude each other: arReadWrite does not count as read-only. RequireAccess
    // hands the right back if there is any access, so it can be used inside an expression, and
    // throws for arNone.
    const struct
    {
        const char *name;
        TAccessRight right;
        bool none, readOnly, readWrite;
    } cases[] = {
        { "none", arNone, true, false, false },
        { "read", arRead, false, true, false },
        { "read and write", arReadWrite, false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAccessNone(c.right), c.none);
        EXPECT_EQ(IsAccessReadOnly(c.right), c.readOnly);
        EXPECT_EQ(IsAccessReadWrite(c.right), c.readWrite);
        if (c.none) {
            try {
                RequireAccess(c.right);
                // ADD_FAILURE records the failure without leaving the test, so the remaining cases
                // still run.
                ADD_FAILURE() << "no refusal";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), u"Kein ausreichendes Benutzerrecht!"_s);
            }
        } else {
            EXPECT_EQ(RequireAccess(c.right), c.right);
        }
    }
    EXPECT_THROW(RaiseNoAccess(), Exception);
}

TEST(BenutzerManager, StartsLoggedOutWithoutRights)
{
    TBenutzerManager m;
    EXPECT_FALSE(m.LoggedIn());
    expectEveryRight(m, arNone, false);
    // A group or index outside the known range is answered with arNone instead of an error, so a
    // wrong number denies access.
    EXPECT_EQ(m.Recht(0, 0), arNone);
    EXPECT_EQ(m.Recht(11, 0), arNone);
    EXPECT_EQ(m.Recht(1, -1), arNone);
    EXPECT_EQ(m.Recht(1, 99), arNone);
}

// No database is connected here: the administrator's rights cannot come from a read.
TEST(BenutzerManager, AdministratorProfileGetsEveryRightButTheWebModulesWithoutTheDatabase)
{
    TBenutzerManager m;
    const auto admin = makeUser(QString::fromLatin1(AdministratorRechtOID));
    EXPECT_TRUE(TBenutzerManager::IsAdminUser(admin.get()));
    EXPECT_FALSE(TBenutzerManager::IsAdminUser(nullptr));
    m.Login(admin.get());
    expectEveryRight(m, arReadWrite, true);
    EXPECT_EQ(m.Rechte().RechteExtras()->WebModulVerwaltung(), arNone);
    EXPECT_EQ(m.Anmeldename(), u"jweiss"_s);
    EXPECT_EQ(m.BenutzerOID(), u"00000000000000B1"_s);
    EXPECT_EQ(m.BenutzerrechtOID(), QString::fromLatin1(AdministratorRechtOID));
    EXPECT_FALSE(m.LoggedIn()); // only the confirmation counts
    m.SetLoggedIn(true);
    EXPECT_TRUE(m.LoggedIn());
}

TEST(BenutzerManager, MasterAdministrator)
{
    TBenutzerManager m;
    // The master administrator has the same rights as the administrator profile but no user or
    // profile OID, so code that needs an OID must cope with an empty one.
    m.LoginMasterAdmin();
    expectEveryRight(m, arReadWrite, true);
    EXPECT_EQ(m.Anmeldename(), u"Master-Admin"_s);
    EXPECT_TRUE(m.BenutzerOID().isEmpty());
    EXPECT_TRUE(m.BenutzerrechtOID().isEmpty());
    EXPECT_FALSE(m.LoggedIn());
}

TEST(BenutzerManager, LogoutClearsEverything)
{
    const struct
    {
        const char *name;
        bool bySetLoggedIn;
    } cases[] = { { "Logout", false }, { "SetLoggedIn(false)", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBenutzerManager m;
        m.LoginMasterAdmin();
        m.SetLoggedIn(true);
        // SetLoggedIn(false) is a full logout: it clears name and rights too, not just the flag.
        if (c.bySetLoggedIn)
            m.SetLoggedIn(false);
        else
            m.Logout();
        EXPECT_FALSE(m.LoggedIn());
        EXPECT_TRUE(m.Anmeldename().isEmpty());
        expectEveryRight(m, arNone, false);
    }
}

TEST(BenutzerManager, NoUserMeansNobody)
{
    TBenutzerManager m;
    // Starting with full rights shows that Login(nullptr) removes the previous user instead of
    // leaving the manager unchanged.
    m.LoginMasterAdmin();
    m.Login(nullptr);
    EXPECT_TRUE(m.Anmeldename().isEmpty());
    expectEveryRight(m, arNone, false);
}

class BenutzerManagerDB : public DatabaseFixture
{
protected:
    // The stream is stored unchecked, which lets the tests save empty and damaged profiles.
    void saveProfile(const QString &rechteStream)
    {
        TBenutzerrecht profil;
        profil.SetOIDAsString(ProfilOID);
        profil.SetName(u"Büro"_s);
        profil.SetRechteStream(rechteStream);
        profil.Save();
    }
};

TEST_F(BenutzerManagerDB, ProfileRightsAreReadForTheLogin)
{
    TRechte rechte;
    rechte.RechteStammdaten()->SetFahrlehrer(arRead);
    rechte.RechteHauptpunkte()->SetStatistik(arReadWrite);
    rechte.RechteExtras()->SetWebModulVerwaltung(arReadWrite); // a profile may grant it
    saveProfile(rechte.GetAsEncodedString());

    TBenutzerManager m;
    const auto user = makeUser(ProfilOID);
    m.Login(user.get());
    EXPECT_EQ(m.Rechte().RechteStammdaten()->Fahrlehrer(), arRead);
    // Recht and the named accessors see the same data: Fahrlehrer is group 3, index 3, and
    // Statistik is group 9, index 6. Index 2 of group 3 was not set and stays arNone.
    EXPECT_EQ(m.Recht(3, 3), arRead);
    EXPECT_EQ(m.Recht(9, 6), arReadWrite);
    EXPECT_EQ(m.Recht(7, 1), arReadWrite);
    EXPECT_EQ(m.Recht(3, 2), arNone);
    EXPECT_EQ(m.BenutzerrechtOID(), ProfilOID);

    // a second login starts from nothing
    m.LoginMasterAdmin();
    m.Login(user.get());
    // LoginMasterAdmin had raised this right to arReadWrite and the profile does not grant it, so
    // arNone proves that Login cleared the old rights.
    EXPECT_EQ(m.Recht(1, 0), arNone);
}

TEST_F(BenutzerManagerDB, UnreadableProfilesGiveNoRights)
{
    const struct
    {
        const char *name;
        bool saved;
        QString stream;
        QString rechtOID;
    } cases[] = {
        { "no row", false, QString(), ProfilOID },
        { "empty stream", true, QString(), ProfilOID },
        { "damaged stream", true, u"VFBGMAAAAAAAAAAAAAAAAAAAAAAA"_s, ProfilOID },
        { "not Base64 of a stream", true, u"%%%%"_s, ProfilOID },
        { "malformed profile OID", false, QString(), u"ZU-KURZ"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The saving cases share one OID; without the delete, a case that saves nothing would run
        // with the row of the case before it.
        Exec(u"delete from BENUTZERRECHT"_s);
        if (c.saved)
            saveProfile(c.stream);
        TBenutzerManager m;
        // Full rights are in place before each login, so a profile that cannot be read must also
        // take them away.
        m.LoginMasterAdmin();
        const auto user = makeUser(c.rechtOID);
        m.Login(user.get());
        expectEveryRight(m, arNone, false);
        EXPECT_EQ(m.Anmeldename(), u"jweiss"_s); // logged in, but can open nothing protected
    }
}

TEST(BenutzerManager, ProgramWideInstance)
{
    // Both calls must return the same object, since the address is compared.
    EXPECT_EQ(&BenutzerManager(), &BenutzerManager());
}
