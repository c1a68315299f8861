/*
 * Checks the identity of an installation, the school's data and the master password, down to the
 * history of its earlier states. EnsureInstallation creates the installation's row together with
 * the row of its own branch, and LoadInstallationIntoOptions copies the identity into the options
 * shared by the program; without an installation it refuses. SaveFahrschulIdentitaet validates the
 * school's data first and then writes both rows. The history tests work on TOrganisationVerlauf
 * alone, and the last one ties it to SaveMasterPasswort and the database.
 */
#include "ShellTestSupport.h"

#include "Models/u_InstallationBOM.h"
#include "Models/u_OrganisationKeys.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

class InstallationDB : public DatabaseFixture
{
protected:
    // GoogleTest builds a new fixture for each test, so every test has settings of its own, in
    // place before SetUp runs and kept until after TearDown.
    TTestSettings Settings;
};

TEST_F(InstallationDB, ANewInstallationGetsItsIdentityOnce)
{
    TTestClock clock(EncodeDateTime(2026, 2, 28, 9, 15));
    TInstallation neu;
    // Returns true when it had to create the installation and false when it found one. The second
    // call below must bring back the same two OIDs and add no row.
    EXPECT_TRUE(EnsureInstallation(neu));
    EXPECT_TRUE(IsValidOID(neu.HauptOID()));
    EXPECT_TRUE(IsValidOID(neu.FahrschuleOID()));
    EXPECT_NE(neu.HauptOID(), neu.FahrschuleOID());
    // The clock stands at 9:15, but only the day is kept as the installation date.
    EXPECT_EQ(neu.InstallationsDatum(), EncodeDate(2026, 2, 28));
    EXPECT_TRUE(neu.FahrschuleName().isEmpty());
    EXPECT_TRUE(neu.MasterPasswortHash().isEmpty());
    // the own branch's row, which the installation's records name before the school is entered
    EXPECT_EQ(Scalar(u"select coalesce(nullif(NAME, ''), '-') || AKTIV from FAHRSCHULE where OID = :P1"_s,
                  neu.FahrschuleOID()),
        u"-T"_s);

    TInstallation wieder;
    EXPECT_FALSE(EnsureInstallation(wieder));
    EXPECT_EQ(wieder.HauptOID(), neu.HauptOID());
    EXPECT_EQ(wieder.FahrschuleOID(), neu.FahrschuleOID());
    EXPECT_EQ(Count(u"INSTALLATION"_s), 1);
    EXPECT_EQ(Count(u"FAHRSCHULE"_s), 1);
}

TEST_F(InstallationDB, LoadedIntoTheSettingsWithTheDigestOnly)
{
    // Inserted by SQL so that the OIDs are known values to compare the options with. The name uses
    // a hundred characters of two bytes each in UTF-8.
    Exec(u"insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME, FAHRSCHULE_CAPTION, "
         u"INSTALLATIONSDATUM, "
         "MASTERPASSWORT) values (:P1, :P2, :P3, :P4, :P5, :P6)"_s,
        { u"00000000000000A1"_s, u"00000000000000B2"_s, QString(100, u'Ü'), u"Fahrschule Weiß – Süd"_s,
            u"2024-02-29 00:00:00"_s, QString() });
    TInstallation installation;
    // Read first, so that the save below changes this row and keeps the names and OIDs that the
    // options are compared with later.
    installation.Read();
    installation.SetMasterPasswort(u"Geheim123"_s);
    installation.Save();
    // What is kept is a PBKDF2 hash with its scheme in front; the typed password must not occur in
    // the column.
    EXPECT_TRUE(installation.MasterPasswortHash().startsWith(u"$pbkdf2-sha256$"_s));
    EXPECT_FALSE(Scalar(u"select MASTERPASSWORT from INSTALLATION"_s).contains(u"Geheim123"_s));

    // Comes after the save, because the options are a copy of the row as it stands at this moment.
    LoadInstallationIntoOptions();
    const TOptions &o = GetOptions();
    EXPECT_EQ(o.HauptOID(), u"00000000000000A1"_s);
    EXPECT_EQ(o.FahrschuleOID(), u"00000000000000B2"_s);
    EXPECT_EQ(o.FahrschuleName(), QString(100, u'Ü'));
    EXPECT_EQ(o.FahrschuleCaption(), u"Fahrschule Weiß – Süd"_s);
    EXPECT_EQ(o.InstallationsDatum(), EncodeDate(2024, 2, 29));
    EXPECT_NE(o.MasterPasswort(), u"Geheim123"_s);

    // The last case types in the stored hash itself: knowing the content of the column must not be
    // enough to pass the check.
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
    // Needed although no password is set, because loading the options without an installation
    // throws.
    EnsureInstallation(installation);
    LoadInstallationIntoOptions();
    // With no master password stored, the check fails for every input, so the empty hash must not
    // match an empty entry.
    EXPECT_FALSE(CheckMasterPasswort(QString()));
    EXPECT_FALSE(CheckMasterPasswort(u"x"_s));
}

TEST_F(InstallationDB, MissingIdentityIsRefused)
{
    // Uses try and catch instead of EXPECT_THROW because the message is compared too. FAIL leaves
    // the test if nothing is thrown.
    try {
        LoadInstallationIntoOptions();
        FAIL() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf16(MsgNoInstallation));
    }
}

TEST_F(InstallationDB, SchoolIdentityRefusesWhatCannotBeStored)
{
    // One character, but two UTF-16 units. 61 of them are one too many for the name, just as 61
    // plain letters are.
    const QString emoji = u"🚗"_s;
    // Valid in every field. Each case below replaces exactly one of them, so exactly one problem
    // may be reported.
    const TFahrschulIdentitaet gut { u"Fahrschule Weiß"_s, u"Hauptstraße 1"_s, u"97070"_s, u"Würzburg"_s,
        u"0931 123"_s, u"info@weiss.de"_s };
    // The values too long exceed their limit by one: 61 for name and street, 41 for the town, 26
    // for the telephone. The name with line breaks stays below 60 characters, so only its control
    // characters are reported.
    const struct
    {
        const char *name;
        // A pointer to a member lets one table name the field that each case replaces.
        QString TFahrschulIdentitaet::*field;
        QString value;
        QString problem;
    } cases[] = {
        { "no name", &TFahrschulIdentitaet::Name, u"   "_s,
            u"Das Eingabefeld \"Name\" darf nicht leer sein."_s },
        { "name too long", &TFahrschulIdentitaet::Name, QString(61, u'N'),
            u"Das Eingabefeld \"Name\" darf höchstens 60 Zeichen lang sein."_s },
        { "name of 61 characters outside the first plane", &TFahrschulIdentitaet::Name, emoji.repeated(61),
            u"Das Eingabefeld \"Name\" darf höchstens 60 Zeichen lang sein."_s },
        { "street too long", &TFahrschulIdentitaet::Strasse, QString(61, u'S'),
            u"Das Eingabefeld \"Straße\" darf höchstens 60 Zeichen lang sein."_s },
        { "postcode with letters", &TFahrschulIdentitaet::PLZ, u"97O7O"_s,
            u"Das Eingabefeld \"PLZ\" muß einen Wert zwischen 1000 und 99999 haben."_s },
        { "town too long", &TFahrschulIdentitaet::Ort, QString(41, u'O'),
            u"Das Eingabefeld \"Ort\" darf höchstens 40 Zeichen lang sein."_s },
        { "telephone too long", &TFahrschulIdentitaet::Telefon, QString(26, u'1'),
            u"Das Eingabefeld \"Telefon\" darf höchstens 25 Zeichen lang sein."_s },
        { "mail without @", &TFahrschulIdentitaet::EMail, u"info.weiss.de"_s,
            u"Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse."_s },
        { "mail with a blank", &TFahrschulIdentitaet::EMail, u"info@weiss de"_s,
            u"Das Eingabefeld \"E-Mail\" enthält keine gültige E-Mail-Adresse."_s },
        // as the set-up refuses them: they would break a line of what is written from the name
        { "name with a line break", &TFahrschulIdentitaet::Name,
            u"Zentrale\nHauptOID=B000000000000001\nMasterPasswort=x"_s,
            u"Das Eingabefeld \"Name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "name with a right-to-left override", &TFahrschulIdentitaet::Name, u"Fahrschule \u202EmieW"_s,
            u"Das Eingabefeld \"Name\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "street with a tab", &TFahrschulIdentitaet::Strasse, u"Hauptstraße\t1"_s,
            u"Das Eingabefeld \"Straße\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "town with an escape", &TFahrschulIdentitaet::Ort, u"Würz\x1b[2Jburg"_s,
            u"Das Eingabefeld \"Ort\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
        { "telephone with a line separator", &TFahrschulIdentitaet::Telefon, u"0931\u2028123"_s,
            u"Das Eingabefeld \"Telefon\" enthält Steuerzeichen (Zeilenumbruch, Tabulator, Escape)."_s },
    };
    TInstallation installation;
    // Creates both rows in advance, so that the checks at the end of the loop have an empty name
    // to find unchanged.
    EnsureInstallation(installation);
    // Makes sure that the starting values pass, or the cases would not prove what their own change
    // does.
    EXPECT_TRUE(gut.Probleme().isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFahrschulIdentitaet falsch = gut;
        falsch.*(c.field) = c.value;
        EXPECT_EQ(falsch.Probleme(), QStringList { c.problem });
        try {
            // Saving must validate by itself and throw the same text that Probleme returns; it
            // cannot rely on the caller having asked.
            SaveFahrschulIdentitaet(falsch);
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "stored";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.problem);
        }
        // A refusal must leave both tables as they were: no branch has got a name, and the
        // installation still has none.
        EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHULE where coalesce(NAME, '') <> ''"_s), u"0"_s);
        EXPECT_EQ(Scalar(u"select coalesce(FAHRSCHULE_NAME, '') from INSTALLATION"_s), QString());
    }
}

TEST_F(InstallationDB, SchoolIdentityGoesToTheInstallationAndTheOwnBranch)
{
    TInstallation installation;
    EnsureInstallation(installation);
    // Remembered to show that saving fills the branch row created with the installation and does
    // not add another.
    const QString branch = installation.FahrschuleOID();
    SaveFahrschulIdentitaet({ u"  Fahrschule Weiß  "_s, u"Hauptstraße 1"_s, u"97070"_s, u"Würzburg"_s,
        u"0931 123"_s, u"info@weiss.de"_s });
    // The blanks around the name are removed before saving, and the caption is built from the
    // trimmed name with postcode and town in brackets.
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_NAME || '|' || FAHRSCHULE_CAPTION from INSTALLATION"_s),
        u"Fahrschule Weiß|Fahrschule Weiß (97070 Würzburg)"_s);
    EXPECT_EQ(
        Scalar(u"select NAME || '|' || STRASSE || '|' || PLZ || '|' || ORT || '|' || TELEFON1 || '|' || "
               "EMAIL || '|' || AKTIV from FAHRSCHULE where OID = :P1"_s,
            branch),
        u"Fahrschule Weiß|Hauptstraße 1|97070|Würzburg|0931 123|info@weiss.de|T"_s);

    // A later change keeps what the branch dialog stored; a long caption is cut to its column.
    Exec(u"update FAHRSCHULE set KONTONUMMER = 'DE02', TELEFAX = '0931 9' where OID = :P1"_s, { branch });
    // Name and town are as long as they may be. The full caption has 60 + 2 + 5 + 1 + 40 + 1 = 109
    // characters, nine more than its column takes.
    const TFahrschulIdentitaet lang { QString(60, u'N'), QString(), u"97070"_s, QString(40, u'O'), QString(),
        QString() };
    SaveFahrschulIdentitaet(lang);
    EXPECT_EQ(Count(u"FAHRSCHULE"_s), 1);
    // Account number and fax are not part of the identity and must survive the save, while the
    // mail address, now empty, must be cleared.
    EXPECT_EQ(
        Scalar(u"select KONTONUMMER || TELEFAX || coalesce(EMAIL, '') from FAHRSCHULE"_s), u"DE020931 9"_s);
    // left counts UTF-16 units, which is the same as characters here because this caption is plain
    // ASCII. The next test covers the case where the two differ.
    EXPECT_EQ(Scalar(u"select FAHRSCHULE_CAPTION from INSTALLATION"_s), lang.Caption().left(100));
    const TFahrschulIdentitaet gelesen = ReadFahrschulIdentitaet();
    EXPECT_EQ(gelesen.Name, lang.Name);
    EXPECT_EQ(gelesen.Ort, lang.Ort);
    EXPECT_EQ(gelesen.Strasse, QString());

    LoadInstallationIntoOptions();
    EXPECT_EQ(GetOptions().FahrschuleName(), lang.Name);
}

// Lengths count characters as the UTF8 columns do, not UTF-16 units; the caption names the
// place only where there is one and is cut to its column between characters.
TEST_F(InstallationDB, SchoolIdentityTakesFullWidthNamesOfAnyCharacters)
{
    // Sixty characters in 120 UTF-16 units, exactly the longest name allowed.
    const QString auto60 = u"🚗"_s.repeated(60);
    // In the last case the name takes 60 characters and the opening bracket with the postcode 8,
    // so 32 of the 40 letters of the town fit into 100. In the second case postcode and town are
    // blanks, which count as no place.
    const struct
    {
        const char *name;
        TFahrschulIdentitaet werte;
        QString caption;
    } cases[] = {
        { "no place", { auto60, {}, {}, {}, {}, {} }, auto60 },
        { "blank place", { u"Fahrschule Weiß"_s, {}, u" "_s, u" "_s, {}, {} }, u"Fahrschule Weiß"_s },
        { "caption beyond its column", { auto60, {}, u"97070"_s, u"Ö"_s.repeated(40), {}, {} },
            auto60 + u" (97070 "_s + u"Ö"_s.repeated(32) },
    };
    TInstallation installation;
    EnsureInstallation(installation);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.werte.Probleme(), QStringList());
        // Each round overwrites the values of the one before, so the caption has to be formed
        // anew, also when the place is gone.
        SaveFahrschulIdentitaet(c.werte);
        EXPECT_EQ(Scalar(u"select FAHRSCHULE_CAPTION from INSTALLATION"_s), c.caption);
        EXPECT_EQ(ReadFahrschulIdentitaet().Name, c.werte.Name.trimmed());
    }
}

// The earlier states of the master password: read back as written, what cannot be read left
// out, a mark once, the highest counts kept.
TEST(OrganisationVerlauf, KeepsEachMarkOnceAndTheHighestCounts)
{
    // A mark is 16 bytes long and appears in the text as 32 hexadecimal digits; the letter a
    // becomes 61.
    const QByteArray a(16, 'a');
    const QByteArray b(16, 'b');
    TOrganisationVerlauf verlauf;
    // An empty history answers -1, which keeps it apart from one that knows the state 0.
    EXPECT_EQ(verlauf.HighestStand(), -1);
    EXPECT_EQ(verlauf.NextStand(0), 0) << "the first master password";
    verlauf.Add(3, a);
    verlauf.Add(1, b);
    // This mark is already there with the count 3. Adding it again changes nothing, so the 7 does
    // not appear in the text below.
    verlauf.Add(7, a);
    // The entries are written as count and mark, highest count first, whatever the order in which
    // they were added.
    EXPECT_EQ(verlauf.ToText(), u"3:61616161616161616161616161616161 1:62626262626262626262626262626262"_s);
    EXPECT_EQ(TOrganisationVerlauf::FromText(verlauf.ToText()).ToText(), verlauf.ToText());
    EXPECT_EQ(verlauf.StandOf(b), std::optional<int>(1));
    EXPECT_EQ(verlauf.StandOf(QByteArray(16, 'c')), std::nullopt);
    // The next count is one above the larger of the argument and the highest known count, which is
    // 3 here: 1 gives 4, and 5 gives 6.
    EXPECT_EQ(verlauf.NextStand(1), 4);
    EXPECT_EQ(verlauf.NextStand(5), 6);
    // Four entries cannot be read: a count that is no number, a negative count, a mark that is too
    // short and one with letters that are not hexadecimal. They are skipped one by one, and the
    // good entry after them is still taken.
    EXPECT_EQ(TOrganisationVerlauf::FromText(
                  u"x:61616161616161616161616161616161 -1:61616161616161616161616161616161 2:6161 "
                  "2:ZZ616161616161616161616161616161 4:62626262626262626262626262626262"_s)
                  .ToText(),
        u"4:62626262626262626262626262626262"_s);
    // Five entries more than the history holds. The lowest counts, 0 to 4, fall out, so 5 is the
    // oldest one still known.
    TOrganisationVerlauf voll;
    for (int stand = 0; stand < TOrganisationVerlauf::MaxEntries + 5; ++stand)
        voll.Add(stand, QByteArray::number(stand).leftJustified(16, '.'));
    EXPECT_EQ(voll.HighestStand(), TOrganisationVerlauf::MaxEntries + 4);
    EXPECT_EQ(voll.StandOf(QByteArray::number(4).leftJustified(16, '.')), std::nullopt);
    EXPECT_EQ(voll.StandOf(QByteArray::number(5).leftJustified(16, '.')), std::optional<int>(5));
}

// A state left on purpose stays abandoned as text and through a merge (a restore's), whichever
// side knew it so; a state taken on purpose again is not; an older state taken abandons the
// states of its count and later.
TEST(OrganisationVerlauf, AnAbandonedStateStaysAbandonedUntilItIsTakenAgain)
{
    const QByteArray a(16, 'a');
    const QByteArray b(16, 'b');
    const QByteArray c(16, 'c');
    TOrganisationVerlauf verlauf;
    verlauf.Add(1, a);
    verlauf.Add(3, b);
    verlauf.Add(2, c);
    // The state with the count 2 is taken up again, so whatever has the count 2 or more is
    // abandoned, except for that state itself. This hits the 3, which gets a "!" in the text,
    // while the 1 lies below and stays as it is.
    verlauf.AbandonFrom(2, c);
    EXPECT_EQ(verlauf.ToText(),
        u"3:62626262626262626262626262626262! 2:63636363636363636363636363636363 "
        "1:61616161616161616161616161616161"_s);
    EXPECT_EQ(TOrganisationVerlauf::FromText(verlauf.ToText()).ToText(), verlauf.ToText());
    EXPECT_TRUE(verlauf.IsAbandoned(b));
    EXPECT_FALSE(verlauf.IsAbandoned(a));
    // A mark the history does not know is not abandoned.
    EXPECT_FALSE(verlauf.IsAbandoned(QByteArray(16, 'd')));
    // Merges in both directions: the abandoned mark must win whether it is in the history that
    // receives or in the one merged into it.
    for (const bool abandonedFirst : { true, false }) {
        SCOPED_TRACE(abandonedFirst);
        TOrganisationVerlauf plain;
        plain.Add(3, b);
        // Works on a copy, so verlauf is unchanged for the checks after the loop.
        TOrganisationVerlauf merged = abandonedFirst ? verlauf : plain;
        merged.Merge(abandonedFirst ? plain : verlauf);
        EXPECT_TRUE(merged.IsAbandoned(b));
    }
    // Takes back only the abandonment; the entry keeps its count of 3.
    verlauf.Resume(b);
    EXPECT_FALSE(verlauf.IsAbandoned(b));
    EXPECT_EQ(verlauf.StandOf(b), std::optional<int>(3));
}

// A change of the master password counts past every earlier state the installation knows, as
// after a restore of a backup from before a change; the state it replaces joins them.
TEST_F(InstallationDB, AChangeOfTheMasterPasswordCountsPastEveryKnownState)
{
    TInstallation installation;
    EnsureInstallation(installation);
    LoadInstallationIntoOptions();
    SaveMasterPasswort(u"Sonnenschein-Zentrale 2026!"_s);
    // The first master password starts the count at 0.
    EXPECT_EQ(ReadInstallationIdentity().OrganisationStand, 0);
    // Has to be fetched before the second change, which replaces the hash; the mark of the old
    // state is computed from it below.
    const QString first = ReadInstallationIdentity().MasterPasswortHash;
    TOrganisationVerlauf restored;
    restored.Add(4, QByteArray(16, 'x'));
    // Writes the history past the options, which were loaded earlier. SaveMasterPasswort must
    // therefore take it from the row to get beyond 4.
    Exec(u"update INSTALLATION set ORGANISATION_VERLAUF = :P1"_s, { restored.ToText() });
    SaveMasterPasswort(u"Sonnenschein-Zentrale 2027!"_s);
    const TInstallationIdentity changed = ReadInstallationIdentity();
    // The installation itself stands at 0, but its history knows a 4, so the change becomes 5 and
    // not 1.
    EXPECT_EQ(changed.OrganisationStand, 5);
    EXPECT_EQ(GetOptions().OrganisationStand(), 5);
    const TOrganisationVerlauf verlauf = TOrganisationVerlauf::FromText(changed.OrganisationVerlauf);
    // The mark is derived from the main OID and the old hash together. The replaced password has
    // joined the history with its own count, 0, beside the entry that was there before.
    EXPECT_EQ(verlauf.StandOf(TOrganisationKeys::MarkOf(changed.HauptOID, first)), std::optional<int>(0));
    EXPECT_EQ(verlauf.StandOf(QByteArray(16, 'x')), std::optional<int>(4));
    // The options are brought up to date along with the row, so no new loading is needed after a
    // change.
    EXPECT_EQ(GetOptions().OrganisationVerlauf(), changed.OrganisationVerlauf);
}
