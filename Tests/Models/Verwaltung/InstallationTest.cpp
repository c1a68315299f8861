#include "ShellTestSupport.h"

#include "Models/u_InstallationBOM.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

class InstallationDB : public DatabaseFixture
{
protected:
    TTestSettings Settings;
};

TEST_F(InstallationDB, ANewInstallationGetsItsIdentityOnce)
{
    TTestClock clock(EncodeDateTime(2026, 2, 28, 9, 15));
    TInstallation neu;
    EXPECT_TRUE(EnsureInstallation(neu));
    EXPECT_TRUE(IsValidOID(neu.HauptOID()));
    EXPECT_TRUE(IsValidOID(neu.FahrschuleOID()));
    EXPECT_NE(neu.HauptOID(), neu.FahrschuleOID());
    EXPECT_EQ(neu.InstallationsDatum(), EncodeDate(2026, 2, 28));
    EXPECT_TRUE(neu.FahrschuleName().isEmpty());
    EXPECT_TRUE(neu.MasterPasswortHash().isEmpty());

    TInstallation wieder;
    EXPECT_FALSE(EnsureInstallation(wieder));
    EXPECT_EQ(wieder.HauptOID(), neu.HauptOID());
    EXPECT_EQ(wieder.FahrschuleOID(), neu.FahrschuleOID());
    EXPECT_EQ(Count(u"INSTALLATION"_s), 1);
}

TEST_F(InstallationDB, LoadedIntoTheSettingsWithTheDigestOnly)
{
    Exec(u"insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME, FAHRSCHULE_CAPTION, "
         u"INSTALLATIONSDATUM, "
         "MASTERPASSWORT) values (:P1, :P2, :P3, :P4, :P5, :P6)"_s,
        { u"00000000000000A1"_s, u"00000000000000B2"_s, QString(100, u'Ü'), u"Fahrschule Weiß – Süd"_s,
            u"2024-02-29 00:00:00"_s, QString() });
    TInstallation installation;
    installation.Read();
    installation.SetMasterPasswort(u"Geheim123"_s);
    installation.Save();
    EXPECT_TRUE(installation.MasterPasswortHash().startsWith(u"$pbkdf2-sha256$"_s));
    EXPECT_FALSE(Scalar(u"select MASTERPASSWORT from INSTALLATION"_s).contains(u"Geheim123"_s));

    LoadInstallationIntoOptions();
    const TOptions &o = GetOptions();
    EXPECT_EQ(o.HauptOID(), u"00000000000000A1"_s);
    EXPECT_EQ(o.FahrschuleOID(), u"00000000000000B2"_s);
    EXPECT_EQ(o.FahrschuleName(), QString(100, u'Ü'));
    EXPECT_EQ(o.FahrschuleCaption(), u"Fahrschule Weiß – Süd"_s);
    EXPECT_EQ(o.InstallationsDatum(), EncodeDate(2024, 2, 29));
    EXPECT_NE(o.MasterPasswort(), u"Geheim123"_s);

    const struct
    {
        const char *name;
        QString typed;
        bool accepted;
    } cases[] = {
        { "right", u"Geheim123"_s, true },
        { "letter case counts", u"geheim123"_s, false },
        { "empty", QString(), false },
        { "the digest itself", o.MasterPasswort(), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckMasterPasswort(c.typed), c.accepted);
    }
}

TEST_F(InstallationDB, EmptyMasterPasswordAcceptsNothing)
{
    TInstallation installation;
    EnsureInstallation(installation);
    LoadInstallationIntoOptions();
    EXPECT_FALSE(CheckMasterPasswort(QString()));
    EXPECT_FALSE(CheckMasterPasswort(u"x"_s));
}

TEST_F(InstallationDB, MissingIdentityIsRefused)
{
    try {
        LoadInstallationIntoOptions();
        FAIL() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf16(MsgNoInstallation));
    }
}
