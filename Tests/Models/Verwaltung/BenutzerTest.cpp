/*
 * Covers users and rights profiles from single object to database: password digests, the check
 * value that ties a user's security fields together, and saving, reading and replication. The
 * check value has to be recalculated with UpdatePruefsumme after a change to a covered field, or
 * IsPruefsummeGueltig returns false. The first tests work on objects in memory; those based on
 * BenutzerDB store rows and read them back, in places after changing them with plain SQL.
 */
#include "DatabaseFixture.h"
#include "VerwaltungTestSupport.h"

#include "Models/u_BVBenutzerBOM.h"
#include "Models/u_BVBenutzerrechtBOM.h"
#include "Models/u_BVRechteBOM.h"
#include "Models/u_ExportManager.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

namespace {

const QString ProfilOID = u"A1B2C3D4E5F60001"_s;

// A user with a fast digest, so the suite does not spend its time in key stretching.
std::unique_ptr<TBenutzer> makeUser(const QString &oid, const QString &password)
{
    auto b = std::make_unique<TBenutzer>();
    b->SetOIDAsString(oid);
    b->SetVorname(u"Jürgen"_s);
    b->SetNachname(u"Weiß"_s);
    b->SetAnmeldename(u"jweiss"_s);
    b->SetBenutzerrechtOID(ProfilOID);
    // The fixed salt gives two users with the same password identical digests, which the equality
    // test needs. An empty password leaves the digest empty, and CheckPasswort then accepts just
    // the empty password.
    if (!password.isEmpty())
        b->SetPasswortHash(TBenutzer::MakePasswortHash(password, "fixed-salt-16byt", 1000));
    // Must come after the setters, because the check value covers OID, profile, digest and active
    // flag.
    b->UpdatePruefsumme();
    return b;
}

} // namespace

TEST(Benutzer, PublishedProperties)
{
    // The lists are compared in order, so an added, renamed or moved property fails here.
    // PruefsummeDBF is not among these names.
    EXPECT_EQ(PublishedNamesAfter(&TBenutzer::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"Aktiv"_s, u"Vorname"_s, u"Nachname"_s, u"Anmeldename"_s, u"PasswortHash"_s,
            u"Bemerkung"_s, u"BenutzerrechtOID"_s }));
    EXPECT_EQ(PublishedNamesAfter(&TBenutzerrecht::staticMetaObject, &TCustomDBObject::staticMetaObject),
        (QStringList { u"Name"_s, u"Bemerkung"_s, u"RechteStream"_s }));
    EXPECT_TRUE(TBenutzer().Aktiv());
}

TEST(Benutzer, Caption)
{
    // The comma appears only between two names, so a missing part leaves no separator behind.
    const struct
    {
        const char *name;
        QString vorname, nachname, caption;
    } cases[] = {
        { "both", u"Jürgen"_s, u"Weiß"_s, u"Weiß, Jürgen"_s },
        { "surname only", QString(), u"Weiß"_s, u"Weiß"_s },
        { "first name only", u"Jürgen"_s, QString(), u"Jürgen"_s },
        { "none", QString(), QString(), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBenutzer b;
        b.SetVorname(c.vorname);
        b.SetNachname(c.nachname);
        EXPECT_EQ(b.Caption(), c.caption);
    }
}

TEST(Benutzer, SaltedDigestMatchesOnlyTheRightPassword)
{
    // RFC test vector of PBKDF2-HMAC-SHA256 ("password", "salt", 4096 rounds)
    EXPECT_EQ(TBenutzer::MakePasswortHash(u"password"_s, "salt", 4096),
        u"$pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o="_s);
    // characters outside Windows-1252 count as themselves (UTF-8), umlauts too
    EXPECT_EQ(TBenutzer::MakePasswortHash(u"Fahrschüler"_s, "0123456789abcdef", 1000),
        u"$pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$3QZ2E7JtMUk8vHGzEe6kOHliT1q2AWPG9aTeZ5eE8WY="_s);

    // CalcPasswortHash writes to its second argument and leaves it alone for an empty password;
    // callers must therefore not take an unchanged text for a new digest.
    QString first, second, untouched = u"alt"_s;
    TBenutzer::CalcPasswortHash(u"Geheim!1"_s, first);
    TBenutzer::CalcPasswortHash(u"Geheim!1"_s, second);
    TBenutzer::CalcPasswortHash(QString(), untouched);
    // Real digests use 600000 rounds, while MakePasswortHash lets the caller choose salt and
    // rounds. The text carries scheme, rounds and salt along with the key, so CheckPasswort can
    // repeat the calculation from it.
    EXPECT_TRUE(first.startsWith(u"$pbkdf2-sha256$600000$"_s));
    EXPECT_NE(first, second); // a new salt every time
    EXPECT_EQ(untouched, u"alt"_s);

    TBenutzer b;
    b.SetPasswortHash(first);
    EXPECT_TRUE(b.CheckPasswort(u"Geheim!1"_s));
    EXPECT_FALSE(b.CheckPasswort(u"geheim!1"_s));
    EXPECT_FALSE(b.CheckPasswort(QString()));
    EXPECT_FALSE(b.IsLegacyPasswortHash());
}

TEST(Benutzer, EmptyAndDamagedDigests)
{
    TBenutzer b;
    // A new user has an empty digest, and that matches the empty password only.
    EXPECT_TRUE(b.CheckPasswort(QString())); // empty digest: the empty password
    EXPECT_FALSE(b.CheckPasswort(u"x"_s));

    const QString good = TBenutzer::MakePasswortHash(u"pw"_s, "salt", 1000);
    // Each digest must be refused for the password it was made from. The one with 999 rounds is
    // correctly calculated but below the limit, as 1000 is accepted. In "missing part", section 0
    // is the empty text before the first dollar sign, so sections 0 to 3 keep scheme, rounds and
    // salt and drop the key.
    const struct
    {
        const char *name;
        QString hash;
    } damaged[] = {
        { "unknown scheme", QString(good).replace(u"sha256"_s, u"sha1"_s) },
        { "too few rounds", TBenutzer::MakePasswortHash(u"pw"_s, "salt", 999) },
        { "too many rounds", QString(good).replace(u"$1000$"_s, u"$2000000000$"_s) },
        { "salt not Base64", QString(good).replace(u"c2FsdA=="_s, u"c2F*dA=="_s) },
        { "key cut", good.chopped(4) },
        { "missing part", good.section(u'$', 0, 3) },
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        b.SetPasswortHash(c.hash);
        EXPECT_FALSE(b.CheckPasswort(u"pw"_s));
    }
    // The undamaged digest is accepted on the same object, so the refusals above come from the
    // damage and leave nothing behind.
    b.SetPasswortHash(good);
    EXPECT_TRUE(b.CheckPasswort(u"pw"_s));
}

TEST(Benutzer, EarlierDigestIsAcceptedAndReplacedAtLogin)
{
    EXPECT_EQ(TBenutzer::CalcLegacyPasswortHash(u"Müller"_s), u"Uimw6T10GXMtGq6buxxISZ=="_s);
    EXPECT_EQ(TBenutzer::CalcLegacyPasswortHash(u"geheim"_s), u"6GDvxACerfq9A2hLJSCxNC=="_s);

    auto b = makeUser(u"00000000000000A1"_s, QString());
    b->SetPasswortHash(TBenutzer::CalcLegacyPasswortHash(u"Müller"_s));
    // The digest has just been replaced, so the check value from makeUser no longer fits.
    b->UpdatePruefsumme();
    // The clean state stands for a user without pending changes, so the later posUpdate can only
    // come from the upgrade.
    b->SetObjectState(posClean);
    EXPECT_TRUE(b->IsLegacyPasswortHash());
    EXPECT_TRUE(b->CheckPasswort(u"Müller"_s));
    EXPECT_FALSE(b->CheckPasswort(u"Muller"_s));

    // A wrong password changes neither digest nor state, so a failed login leaves nothing to save.
    EXPECT_FALSE(b->UpgradePasswortHash(u"falsch"_s));
    EXPECT_TRUE(b->IsLegacyPasswortHash());
    EXPECT_EQ(b->ObjectState(), posClean);

    // The upgrade also renews the check value and marks the user as changed, but it does not save;
    // the new digest reaches the table only with a later Save.
    EXPECT_TRUE(b->UpgradePasswortHash(u"Müller"_s));
    EXPECT_FALSE(b->IsLegacyPasswortHash());
    EXPECT_TRUE(b->CheckPasswort(u"Müller"_s));
    EXPECT_TRUE(b->IsPruefsummeGueltig());
    EXPECT_EQ(b->ObjectState(), posUpdate);
    EXPECT_FALSE(b->UpgradePasswortHash(u"Müller"_s)); // once only
}

TEST(Benutzer, CheckValueCoversProfileDigestAndActiveFlag)
{
    auto original = makeUser(u"00000000000000A1"_s, u"pw"_s);
    ASSERT_TRUE(original->IsPruefsummeGueltig());
    // The value has 64 bits but uses only the lower 32. The cast to unsigned makes the shift fill
    // with zeros instead of copying a sign bit.
    EXPECT_EQ(static_cast<quint64>(original->PruefsummeDBF()) >> 32, 0u);

    // Each change is applied to a fresh valid user without updating the check value. The user A2
    // differs from A1 in the OID alone, so its value being refused shows that the OID is covered.
    // Setting bit 40 leaves the lower half intact and must still be refused. Names and remark are
    // not covered and may change freely.
    const struct
    {
        const char *name;
        std::function<void(TBenutzer &)> change;
        bool valid;
    } cases[] = {
        { "other profile", [](TBenutzer &b) { b.SetBenutzerrechtOID(u"A1B2C3D4E5F60002"_s); }, false },
        { "administrator profile",
            [](TBenutzer &b) { b.SetBenutzerrechtOID(QString::fromLatin1(AdministratorRechtOID)); }, false },
        { "digest cleared", [](TBenutzer &b) { b.SetPasswortHash(QString()); }, false },
        { "deactivated", [](TBenutzer &b) { b.SetAktiv(false); }, false },
        { "check value of another user",
            [](TBenutzer &b) {
                b.SetPruefsummeDBF(makeUser(u"00000000000000A2"_s, u"pw"_s)->PruefsummeDBF());
            },
            false },
        { "upper half set", [](TBenutzer &b) { b.SetPruefsummeDBF(b.PruefsummeDBF() | (qint64(1) << 40)); },
            false },
        { "names and remark",
            [](TBenutzer &b) {
                b.SetNachname(u"Öztürk"_s);
                b.SetAnmeldename(u"oe"_s);
                b.SetBemerkung(u"neu"_s);
            },
            true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = makeUser(u"00000000000000A1"_s, u"pw"_s);
        c.change(*b);
        EXPECT_EQ(b->IsPruefsummeGueltig(), c.valid);
    }

    TBenutzer ohneOID;
    // Without an OID there is no check value, so the OID has to be set before UpdatePruefsumme is
    // called.
    EXPECT_THROW(ohneOID.CalcPruefsumme(), Exception);
}

TEST(Benutzer, RightsProfileAndEquality)
{
    // Sixteen blanks have the length of a real OID but count as no profile. HasBenutzerrecht looks
    // at the OID alone and does not verify the check value.
    const struct
    {
        const char *name;
        QString oid;
        bool has;
    } cases[] = { { "empty", QString(), false }, { "16 blanks", QString(16, u' '), false },
        { "set", ProfilOID, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBenutzer b;
        b.SetBenutzerrechtOID(c.oid);
        b.SetPruefsummeDBF(12345); // a wrong check value is not looked at
        EXPECT_EQ(b.HasBenutzerrecht(), c.has);
    }

    auto a = makeUser(u"00000000000000A1"_s, u"pw"_s);
    auto b = makeUser(u"00000000000000A1"_s, u"pw"_s);
    b->SetOIDAsString(u"00000000000000B1"_s); // the OID is not compared
    EXPECT_TRUE(a->Equals(b.get()));
    // Profile OIDs are compared with regard to case, so the same OID in lower case makes the users
    // different.
    b->SetBenutzerrechtOID(ProfilOID.toLower());
    EXPECT_FALSE(a->Equals(b.get()));
    EXPECT_FALSE(a->Equals(nullptr));
    TBenutzerrecht other;
    EXPECT_FALSE(a->Equals(&other));
}

TEST(Benutzerrecht, AdministratorProfileIsBuiltNotStored)
{
    // The profile is assembled in code with an empty rights stream, so its rights cannot be
    // derived from the stream. It starts as posClean, with no change waiting to be saved.
    const auto admin = TBenutzerrecht::CreateAdministrator();
    EXPECT_EQ(admin->OIDAsString(), u"DEF0000000010101"_s);
    EXPECT_EQ(admin->Name(), u"[System] Administrator"_s);
    EXPECT_TRUE(admin->RechteStream().isEmpty());
    EXPECT_EQ(admin->ObjectState(), posClean);
    EXPECT_TRUE(IsAdministratorRechtOID(u"DEF0000000010101"_s));
    EXPECT_FALSE(IsAdministratorRechtOID(u"def0000000010101"_s));
    EXPECT_FALSE(IsAdministratorRechtOID(QString()));
}

// --- database ----------------------------------------------------------------------------

class BenutzerDB : public DatabaseFixture
{
};

TEST_F(BenutzerDB, UsersReadSaveAndDelete)
{
    TBenutzerList leer;
    leer.Read();
    EXPECT_EQ(leer.Count(), 0);
    EXPECT_EQ(leer.ObjectState(), posClean);

    auto neu = makeUser(u"00000000000000A1"_s, u"pw"_s);
    neu->SetVorname(QString(25, u'Ä'));
    neu->SetNachname(QString(30, u'ß'));
    // 25 characters is the longest login name that Save accepts; the next test fails with 26.
    neu->SetAnmeldename(QString(25, u'w'));
    neu->SetBemerkung(QString(3000, u'€'));
    neu->UpdatePruefsumme();
    neu->Save();
    EXPECT_EQ(neu->ObjectState(), posClean);
    auto zweiter = makeUser(u"00000000000000A2"_s, QString());
    zweiter->SetAktiv(false);
    // makeUser calculated the value for an active user, so it must be renewed after
    // SetAktiv(false).
    zweiter->UpdatePruefsumme();
    zweiter->Save();
    EXPECT_EQ(Scalar(u"select AKTIV from BENUTZER where OID = :OID"_s, u"00000000000000A2"_s), u"F"_s);

    TBenutzerList liste;
    liste.Read();
    ASSERT_EQ(liste.Count(), 2);
    // The users are looked up by OID, so the test does not depend on the order in which Read
    // returns them.
    const TBenutzer *gelesen = static_cast<TBenutzer *>(liste.Find(u"00000000000000A1"_s));
    ASSERT_NE(gelesen, nullptr);
    EXPECT_EQ(gelesen->ObjectState(), posClean);
    EXPECT_TRUE(gelesen->Equals(neu.get()));
    EXPECT_TRUE(gelesen->IsPruefsummeGueltig());
    EXPECT_TRUE(gelesen->CheckPasswort(u"pw"_s));
    const TBenutzer *inaktiv = static_cast<TBenutzer *>(liste.Find(u"00000000000000A2"_s));
    EXPECT_FALSE(inaktiv->Aktiv());
    EXPECT_TRUE(inaktiv->CheckPasswort(QString()));

    neu->SetBemerkung(u"geändert"_s);
    neu->Save();
    EXPECT_EQ(
        Scalar(u"select BEMERKUNG from BENUTZER where OID = :OID"_s, u"00000000000000A1"_s), u"geändert"_s);
    // SetDeleted only marks the user; Save then removes the row and leaves the object as
    // posDeleted. The one remaining row is the second user.
    neu->SetDeleted(true);
    neu->Save();
    EXPECT_EQ(neu->ObjectState(), posDeleted);
    EXPECT_EQ(Count(u"BENUTZER"_s), 1);
}

TEST_F(BenutzerDB, FailedSaveRaisesAndKeepsTheUserDirty)
{
    auto b = makeUser(u"00000000000000A1"_s, u"pw"_s);
    b->SetAnmeldename(QString(26, u'x'));
    EXPECT_THROW(b->Save(), EDatabaseError);
    // The state stays posCreate after the error, so the user still counts as new and unsaved, and
    // no partial row is left.
    EXPECT_EQ(b->ObjectState(), posCreate);
    EXPECT_EQ(Count(u"BENUTZER"_s), 0);
}

TEST_F(BenutzerDB, RowsEditedInTheTableAreDetected)
{
    makeUser(u"00000000000000A1"_s, u"pw"_s)->Save();
    // The statements have no where clause, which works because the table holds a single row. Each
    // one alters a covered column but leaves the stored check value as it was.
    const struct
    {
        const char *name;
        QString sql;
        QVariantList params;
    } edits[] = {
        { "digest cleared", u"update BENUTZER set PASSWORTHASH = ''"_s, {} },
        { "digest of a known password", u"update BENUTZER set PASSWORTHASH = :H"_s,
            { TBenutzer::CalcLegacyPasswortHash(u"bekannt"_s) } },
        { "deactivated in the table", u"update BENUTZER set AKTIV = 'F'"_s, {} },
        { "moved to the administrator profile",
            u"update BENUTZER set BENUTZERRECHT_OID = 'DEF0000000010101'"_s, {} },
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        Exec(u"delete from BENUTZER"_s);
        makeUser(u"00000000000000A1"_s, u"pw"_s)->Save();
        // Plain SQL bypasses TBenutzer, so nothing recalculates the check value. The list still
        // reads the row without an error; callers have to ask IsPruefsummeGueltig themselves.
        Exec(e.sql, e.params);
        TBenutzerList liste;
        liste.Read();
        ASSERT_EQ(liste.Count(), 1);
        EXPECT_FALSE(liste.GetItems(0)->IsPruefsummeGueltig());
    }
}

TEST_F(BenutzerDB, ProfilesAndTheLoginRead)
{
    TRechte rechte;
    rechte.RechteHauptpunkte()->SetStatistik(arRead);
    TBenutzerrecht profil;
    profil.SetOIDAsString(ProfilOID);
    profil.SetName(QString(40, u'Ü'));
    profil.SetBemerkung(QString(256, u'b'));
    profil.SetRechteStream(rechte.GetAsEncodedString());
    profil.Save();

    TBenutzerrechtList liste;
    liste.Read();
    ASSERT_EQ(liste.Count(), 1);
    EXPECT_EQ(liste.GetItems(0)->Name(), profil.Name());
    EXPECT_EQ(liste.GetItems(0)->Bemerkung(), profil.Bemerkung());

    // Only the OID is set beforehand; the visitor group uses it to find the row and fills in the
    // rest of the object.
    TBenutzerrecht login;
    login.SetOIDAsString(ProfilOID);
    ExecuteVisitorGroup(u"READ_RECHT"_s, &login);
    EXPECT_EQ(login.ObjectState(), posClean);
    EXPECT_EQ(login.RechteStream(), profil.RechteStream()); // line breaks kept
    TRechte geladen;
    geladen.SetAsEncodedString(login.RechteStream());
    EXPECT_EQ(geladen.RechteHauptpunkte()->Statistik(), arRead);

    // An unknown OID raises no error and leaves name and stream empty. Loading that empty stream
    // gives arNone, so a missing profile grants nothing.
    TBenutzerrecht fehlt;
    fehlt.SetOIDAsString(u"A1B2C3D4E5F69999"_s);
    ExecuteVisitorGroup(u"READ_RECHT"_s, &fehlt);
    EXPECT_TRUE(fehlt.Name().isEmpty());
    EXPECT_TRUE(fehlt.RechteStream().isEmpty());
    TRechte keine;
    keine.SetAsEncodedString(fehlt.RechteStream());
    EXPECT_EQ(keine.RechteHauptpunkte()->Statistik(), arNone);

    profil.SetDeleted(true);
    profil.Save();
    EXPECT_EQ(Count(u"BENUTZERRECHT"_s), 0);
}

TEST_F(BenutzerDB, ExchangeRecordsCarryTheCheckValue)
{
    auto b = makeUser(u"00000000000000A1"_s, u"pw"_s);
    b->Save();
    TBenutzerrecht profil;
    profil.SetOIDAsString(ProfilOID);
    profil.SetName(u"Büro"_s);
    profil.Save();

    QByteArray out;
    TComponentWriter writer(out);
    TFullReplicationHelper helper;
    ExecuteVisitorGroup(u"Benutzer_ReadFullReplication"_s, &helper);
    EXPECT_TRUE(out.isEmpty()); // no writer: not accepted
    // The helper takes part only once it has a writer, which is why the same call left out empty
    // before.
    helper.SetWriter(&writer);
    ExecuteVisitorGroup(u"Benutzer_ReadFullReplication"_s, &helper);
    QByteArray expected;
    TComponentWriter w(expected);
    // The expected bytes come from writing the user directly, so the replication must add nothing
    // around the single record. Comparing as hex text keeps a mismatch readable.
    b->WriteObject(&w);
    EXPECT_EQ(out.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    // 0x0D is 13, the length of the name that follows, so the search finds the name together with
    // its length byte.
    const QByteArray checkValue = QByteArray::fromHex("0D") + "PruefsummeDBF";
    ASSERT_TRUE(out.contains(checkValue));

    // The writer goes on filling the same array, so without clearing it the user record would
    // still be in front of the profile.
    out.clear();
    ExecuteVisitorGroup(u"Benutzerrecht_ReadFullReplication"_s, &helper);
    EXPECT_TRUE(out.contains(QByteArray("TBenutzerrecht")));
    EXPECT_TRUE(out.contains(QByteArray("Büro")));
}
