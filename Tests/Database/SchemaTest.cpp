// The schema's versions and the upgrade of a database of an earlier build: the columns its
// tables lack are added, in table order, and the rows keep their values; a database of a later
// version, or one that another workstation has open, is left as it is.
#include "DatabaseFixture.h"
#include "Workstations.h"

#include "Database/u_Schema.h"
#include "Platform/Persistence/PerMgr.h"

#include <QMap>

using namespace Qt::StringLiterals;

TEST(SchemaColumns, DefinitionsOfACreateTable)
{
    const QString sql = u"CREATE TABLE T (\n"
                        "    OID CHAR(16) NOT NULL,\n"
                        "    BETRAG NUMERIC(18,4) DEFAULT 0,\n"
                        "    AKTIV CHAR(1) DEFAULT 'T' NOT NULL,\n"
                        "    \"START\" TIMESTAMP,\n"
                        "    CONSTRAINT PK_T PRIMARY KEY (OID)\n"
                        ")"_s;
    const QList<QPair<QString, QString>> expected = {
        { u"OID"_s, u"OID CHAR(16) NOT NULL"_s },
        { u"BETRAG"_s, u"BETRAG NUMERIC(18,4) DEFAULT 0"_s },
        { u"AKTIV"_s, u"AKTIV CHAR(1) DEFAULT 'T' NOT NULL"_s },
        { u"START"_s, u"\"START\" TIMESTAMP"_s },
    };
    EXPECT_EQ(ColumnDefinitions(sql), expected);
}

// A change of the schema's statements that keeps the version would leave databases of the
// earlier schema open to this program and the changed ones to programs of the earlier build.
TEST(SchemaVersions, EachChangeOfTheSchemaIsAVersionOfItsOwn)
{
    QStringList digests;
    for (std::size_t i = 0; i < std::size(SchemaVersions); ++i) {
        if (i > 0) {
            EXPECT_EQ(SchemaVersions[i].Version, SchemaVersions[i - 1].Version + 1);
        }
        EXPECT_FALSE(digests.contains(QLatin1String(SchemaVersions[i].Digest))) << SchemaVersions[i].Version;
        digests << QLatin1String(SchemaVersions[i].Digest);
    }
    EXPECT_EQ(digests.last().toStdString(), SchemaDigest().toStdString())
        << "The schema's tables, triggers or procedures changed: add the line { " << SchemaVersion + 1
        << ", \"" << SchemaDigest().toStdString()
        << "\" } to SchemaVersions (Source/Database/u_Schema.h), and to the "
        << "upgrade what an earlier database needs.";
}

class SchemaUpgrade : public DatabaseFixture
{
protected:
    /// Makes the database one of the builds whose change counters were sequences, raised by the
    /// commit trigger, once more by a procedure after the commit and by a trigger at the start
    /// of the next transaction.
    void MakeCountersSequences()
    {
        Exec(u"drop trigger TV_COMMIT"_s);
        Exec(u"drop procedure "_s + QLatin1String(FoldChangeCounterProcedure));
        Exec(u"drop table "_s + QLatin1String(ChangeCounterTable));
        Exec(u"create sequence VER_FAHRSCHUELER"_s);
        Exec(u"create trigger TV_START active on transaction start position 0 as "
             "declare variable V bigint; begin V = gen_id(VER_FAHRSCHUELER, 0); end"_s);
        Exec(u"create procedure TV_NACH_COMMIT as declare variable V bigint; "
             "begin V = gen_id(VER_FAHRSCHUELER, 1); end"_s);
    }
    /// The learners' change counter as another workstation reads it.
    QString LearnersCounter()
    {
        return Scalar(u"select coalesce(sum(SCHRITTE), 0) from "_s + QLatin1String(ChangeCounterTable)
            + u" where TABELLE = 'FAHRSCHUELER'"_s);
    }
    /// Makes the database one of the builds before the keys: no keys, no triggers TN_<TABLE>,
    /// no derived columns; the indexes that served the names' lookups were plain ones. Gives what
    /// the upgrade adds again: the derived columns, the triggers and the keys.
    QStringList MakeNamesUnkeyed()
    {
        QStringList columns;
        QStringList triggers;
        QStringList keys;
        for (const TSchemaReference &r : SchemaReferences()) {
            Exec(u"alter table %1 drop constraint %2"_s.arg(r.Table, r.Constraint));
            if (r.Index != r.Constraint)
                Exec(u"create index %1 on %2 (%3)"_s.arg(r.Index, r.Table, r.Column));
            keys << r.Constraint;
        }
        for (const TSchemaReference &r : SchemaReferences()) {
            if (!triggers.contains(u"TN_"_s + r.Table)) {
                Exec(u"drop trigger TN_%1"_s.arg(r.Table));
                triggers << u"TN_"_s + r.Table;
            }
            if (r.NamedBy != r.Column) {
                Exec(u"alter table %1 drop %2"_s.arg(r.Table, r.Column));
                columns << r.Table + u'.' + r.Column;
            }
        }
        return columns + triggers + keys;
    }
    static QStringList CounterObjects()
    {
        return { QLatin1String(ChangeCounterTable), u"TV_COMMIT"_s,
            QLatin1String(FoldChangeCounterProcedure) };
    }
};

TEST_F(SchemaUpgrade, MarksTheVersionAndLeavesLaterOrUnmarkedDatabasesAsTheyAre)
{
    gTIPerMgr().DisconnectDatabase();
    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion))
        << "a new database";
    // an earlier version that lacks nothing is marked all the same
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 6"_s);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList());
    EXPECT_EQ(Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));

    Exec(u"alter table FAHRSCHULE drop ORT"_s);
    const struct
    {
        const char *name;
        QString prepare;
        QString message;
        QString version;
    } refused[] = {
        { "a later version", u"update DBEXTRA set DB_TABELLEN_VERSION = 99"_s,
            u"stammt von einer neueren Version von Lenzora (Datenbankversion 99, diese Version kennt höchstens %1)"_s
                .arg(SchemaVersion),
            u"99"_s },
        { "no version", u"delete from DBEXTRA"_s, u"hat keine Versionsangabe"_s, QString() },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        Exec(c.prepare);
        try {
            UpgradeSchemaDatabase(params);
            ADD_FAILURE() << "upgraded";
        } catch (const ESchemaUpgradeRefused &e) {
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(u"bleibt unverändert"_s)) << e.Message().toStdString();
        }
        EXPECT_EQ(Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), c.version);
        EXPECT_EQ(Scalar(u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FAHRSCHULE' "
                         "and RDB$FIELD_NAME = 'ORT'"_s),
            u"0"_s)
            << "nothing added";
    }
}

TEST_F(SchemaUpgrade, RemovesTheLockRowsOfPlannedDaysThatEarlierBuildsLeft)
{
    gTIPerMgr().DisconnectDatabase();
    Exec(u"insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) values ('L000000000000001', '2024-02-29')"_s);
    Exec(u"insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) values ('L000000000000002', '2024-03-01')"_s);
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = %1"_s.arg(SchemaVersion - 1));
    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    UpgradeSchemaDatabase(params);
    EXPECT_EQ(Scalar(u"select count(*) from PLANUNGSSPERRE"_s), u"0"_s);
    EXPECT_EQ(Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));
}

TEST_F(SchemaUpgrade, AddsTheColumnsAnEarlierBuildLacks)
{
    // A database of the build before branches stored their names and addresses.
    gTIPerMgr().DisconnectDatabase();
    for (const QString &column : { u"NAME"_s, u"STRASSE"_s, u"STRASSEZUSATZ"_s, u"PLZ"_s, u"ORT"_s })
        Exec(u"alter table FAHRSCHULE drop "_s + column);
    Exec(u"insert into FAHRSCHULE (OID, TELEFON1, ZENTRALE) values ('F000000000000001', '0931 1', 'T')"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(UpgradeSchemaDatabase(params),
        (QStringList { u"FAHRSCHULE.NAME"_s, u"FAHRSCHULE.STRASSE"_s, u"FAHRSCHULE.STRASSEZUSATZ"_s,
            u"FAHRSCHULE.PLZ"_s, u"FAHRSCHULE.ORT"_s }));
    EXPECT_EQ(Scalar(u"select TELEFON1 || ZENTRALE || coalesce(NAME, '-') from FAHRSCHULE"_s), u"0931 1T-"_s);
    // in table order, as a new database has them
    EXPECT_EQ(Scalar(u"select RDB$FIELD_POSITION from RDB$RELATION_FIELDS "
                     "where RDB$RELATION_NAME = 'FAHRSCHULE' and RDB$FIELD_NAME = 'ORT'"_s),
        Scalar(
            u"select max(RDB$FIELD_POSITION) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FAHRSCHULE'"_s));
    Exec(u"update FAHRSCHULE set NAME = :P1"_s, { QString(100, u'Ä') });
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

TEST_F(SchemaUpgrade, CreatesTheTablesAnEarlierBuildLacks)
{
    // A database of the build before saves of planned entries took lock rows.
    gTIPerMgr().DisconnectDatabase();
    MakeCountersSequences();
    Exec(u"drop table PLANUNGSSPERRE"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(UpgradeSchemaDatabase(params),
        (QStringList { u"PLANUNGSSPERRE"_s, QLatin1String(ChangeCounterTable), u"TV_COMMIT"_s,
            QLatin1String(FoldChangeCounterProcedure) }));
    Exec(u"insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) values ('A000000000000001', DATE '2026-12-14')"_s);
    EXPECT_EQ(Scalar(u"select count(*) from PLANUNGSSPERRE"_s), u"1"_s);
    EXPECT_EQ(
        Scalar(u"select count(*) from RDB$INDICES where RDB$RELATION_NAME = 'PLANUNGSSPERRE'"_s), u"1"_s)
        << "its primary key";
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build whose learners had no row version of their own, with a training
// whose learner was deleted elsewhere at the time: it upgrades, and keeps that training
// without the name of its learner.
TEST_F(SchemaUpgrade, GivesAnEarlierDatabaseItsLearnersRowVersionsAndKeepsItsOrphans)
{
    gTIPerMgr().DisconnectDatabase();
    const QStringList keyed = MakeNamesUnkeyed();
    Exec(u"drop trigger TZ_FAHRSCHUELER"_s);
    Exec(u"alter table FAHRSCHUELER drop ZEILENVERSION"_s);
    Exec(u"insert into FAHRSCHUELER (OID, NACHNAME) values ('F000000000000001', 'Alpha')"_s);
    Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values ('A000000000000001', 'F000000000000009')"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    QStringList cleared;
    QStringList added = UpgradeSchemaDatabase(params, &cleared);
    added.sort();
    QStringList expected = keyed + QStringList { u"FAHRSCHUELER.ZEILENVERSION"_s, u"TZ_FAHRSCHUELER"_s };
    expected.sort();
    EXPECT_EQ(added, expected);
    EXPECT_EQ(
        cleared, QStringList { u"AUSBILDUNG.FAHRSCHUELER_OID von A000000000000001: F000000000000009"_s });
    EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHUELER where ZEILENVERSION is null"_s), u"0"_s);
    EXPECT_EQ(Scalar(u"select trim(coalesce(FAHRSCHUELER_OID, '-')) from AUSBILDUNG"_s), u"-"_s);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build whose master data kept a row version of its own (the saves naming a
// record held its row): the column and its trigger go, the rows stay.
TEST_F(SchemaUpgrade, DropsTheRowVersionsOfMasterDataThatTheHoldsNeeded)
{
    gTIPerMgr().DisconnectDatabase();
    Exec(u"alter table FAHRLEHRER add ZEILENVERSION bigint"_s);
    Exec(u"create trigger TZ_FAHRLEHRER for FAHRLEHRER active before insert or update position 0 as "
         "begin NEW.ZEILENVERSION = CURRENT_TRANSACTION; end"_s);
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 8"_s);
    Exec(u"insert into FAHRLEHRER (OID, NACHNAME) values ('L000000000000001', 'Öztürk')"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList());
    EXPECT_EQ(Scalar(u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FAHRLEHRER' "
                     "and RDB$FIELD_NAME = 'ZEILENVERSION'"_s),
        u"0"_s);
    EXPECT_EQ(
        Scalar(u"select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TZ_FAHRLEHRER'"_s), u"0"_s);
    EXPECT_EQ(Scalar(u"select NACHNAME from FAHRLEHRER"_s), u"Öztürk"_s);
    EXPECT_EQ(Scalar(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));
}

// A database of the build before the keys, with names of every kind the program stored: empty
// ones (all blanks), names of rows that are not there, names of the built-in curriculum's topics
// and the placeholder of the settings' alignment, which have no row, and the names of its own
// branch, whose row was written only with the school's name. The upgrade stores the empty names
// as NULL, clears and lists the names of rows that are not there, keeps the others, gives the
// branch its row and adds the keys, which from then on refuse such names.
TEST_F(SchemaUpgrade, PreparesTheNamesOfAnEarlierBuildForTheKeys)
{
    gTIPerMgr().DisconnectDatabase();
    const QStringList keyed = MakeNamesUnkeyed();
    const QString blank(16, u' ');
    Exec(u"insert into INSTALLATION (OID, FAHRSCHULE_OID, FAHRSCHULE_NAME) "
         "values ('I000000000000001', 'S000000000000001', 'Fahrschule Süd')"_s);
    Exec(u"insert into FAHRLEHRER (OID, NACHNAME) values ('L000000000000001', 'Öztürk')"_s);
    Exec(u"insert into FAHRSCHUELER (OID, FAHRSCHULE_OID) values ('F000000000000001', 'S000000000000001')"_s);
    Exec(u"insert into FAHRSCHUELER (OID, FAHRSCHULE_OID) values ('F000000000000002', :P1)"_s, { blank });
    Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, FAHRSCHULE_OID) "
         "values ('A000000000000001', 'F000000000000001', 'S000000000000002')"_s);
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID) "
         "values ('P000000000000001', 'A000000000000001', 'L000000000000001', :P1)"_s,
        { blank });
    Exec(u"insert into PRAXISFAHRSTUNDE (OID, AUSBILDUNG_OID, FAHRLEHRER_OID, FAHRZEUG_OID) "
         "values ('P000000000000002', 'A000000000000009', 'L000000000000009', 'V000000000000009')"_s);
    Exec(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, THEORIETHEMA_OID) "
         "values ('U000000000000001', 'A000000000000001', 'DEF000000A001201')"_s);
    Exec(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, THEORIETHEMA_OID) "
         "values ('U000000000000002', 'A000000000000001', 'T000000000000009')"_s);
    Exec(
        u"insert into PLANUNG (OID, QUELLLINK_OID, ITEMTYP) values ('N000000000000001', 'A000000000000001', 'F')"_s);
    Exec(
        u"insert into PLANUNG (OID, QUELLLINK_OID, ITEMTYP) values ('N000000000000002', 'DEF000000A001001', 'U')"_s);
    Exec(
        u"insert into PLANUNG (OID, QUELLLINK_OID, ITEMTYP) values ('N000000000000003', 'A000000000000009', 'F')"_s);
    Exec(
        u"insert into BERICHT (OID, DRUCKAUSRICHTUNG_OID) values ('B000000000000001', 'DEF0000000000000')"_s);
    Exec(
        u"insert into BERICHT (OID, DRUCKAUSRICHTUNG_OID) values ('B000000000000002', 'D000000000000009')"_s);
    Exec(u"insert into KONTO (OID) values ('K000000000000001')"_s);
    Exec(u"insert into JOURNAL (OID, GEGENKONTO_OID, AUSBILDUNG_OID, MANDANT_OID) "
         "values ('J000000000000001', 'K000000000000001', 'A000000000000009', :P1)"_s,
        { blank });

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    QStringList cleared;
    QStringList added = UpgradeSchemaDatabase(params, &cleared);
    added.sort();
    QStringList expected = keyed;
    expected.sort();
    EXPECT_EQ(added, expected);
    cleared.sort();
    EXPECT_EQ(cleared,
        (QStringList { u"AUSBILDUNG.FAHRSCHULE_OID von A000000000000001: S000000000000002"_s,
            u"BERICHT.DRUCKAUSRICHTUNG_OID von B000000000000002: D000000000000009"_s,
            u"JOURNAL.AUSBILDUNG_OID von J000000000000001: A000000000000009"_s,
            u"PLANUNG.QUELLLINK_OID von N000000000000003: A000000000000009"_s,
            u"PRAXISFAHRSTUNDE.AUSBILDUNG_OID von P000000000000002: A000000000000009"_s,
            u"PRAXISFAHRSTUNDE.FAHRLEHRER_OID von P000000000000002: L000000000000009"_s,
            u"PRAXISFAHRSTUNDE.FAHRZEUG_OID von P000000000000002: V000000000000009"_s,
            u"THEORIEUNTERRICHT.THEORIETHEMA_OID von U000000000000002: T000000000000009"_s }));
    const struct
    {
        const char *name;
        QString sql;
        QString value;
    } kept[] = {
        { "the own branch's row", u"select NAME from FAHRSCHULE where OID = 'S000000000000001'"_s,
            u"FahrschuleSüd"_s },
        { "a name of the own branch",
            u"select FAHRSCHULE_OID from FAHRSCHUELER where OID = 'F000000000000001'"_s,
            u"S000000000000001"_s },
        { "an empty name",
            u"select coalesce(FAHRSCHULE_OID, '-') from FAHRSCHUELER where OID = 'F000000000000002'"_s,
            u"-"_s },
        { "a name of a row", u"select FAHRLEHRER_OID from PRAXISFAHRSTUNDE where OID = 'P000000000000001'"_s,
            u"L000000000000001"_s },
        { "an empty name beside it",
            u"select coalesce(FAHRZEUG_OID, '-') from PRAXISFAHRSTUNDE where OID = 'P000000000000001'"_s,
            u"-"_s },
        { "a topic of the curriculum",
            u"select THEORIETHEMA_OID || coalesce(EIGENES_THEORIETHEMA_OID, '-') from THEORIEUNTERRICHT "
            "where OID = 'U000000000000001'"_s,
            u"DEF000000A001201-"_s },
        { "a planned lesson's training",
            u"select AUSBILDUNG_OID || coalesce(THEORIETHEMA_OID, '-') from PLANUNG where OID = 'N000000000000001'"_s,
            u"A000000000000001-"_s },
        { "a planned theory lesson's topic of the curriculum",
            u"select QUELLLINK_OID || coalesce(THEORIETHEMA_OID, '-') from PLANUNG where OID = 'N000000000000002'"_s,
            u"DEF000000A001001-"_s },
        { "the placeholder of the settings' alignment",
            u"select DRUCKAUSRICHTUNG_OID from BERICHT where OID = 'B000000000000001'"_s,
            u"DEF0000000000000"_s },
        { "a booking without its training",
            u"select GEGENKONTO_OID || coalesce(AUSBILDUNG_OID, '-') || coalesce(MANDANT_OID, '-') from JOURNAL"_s,
            u"K000000000000001--"_s },
    };
    for (const auto &k : kept) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Scalar(k.sql).remove(u' '), k.value);
    }
    EXPECT_EQ(
        Scalar(u"select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"_s),
        QString::number(SchemaReferences().size()));
    EXPECT_THROW(
        Exec(
            u"insert into PRAXISFAHRSTUNDE (OID, FAHRLEHRER_OID) values ('P000000000000003', 'L000000000000009')"_s),
        EDatabaseError);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the builds before the unique keys: a training attended one theory lesson twice
// and has one guide point marked twice. The upgrade keeps the row with the lowest OID of each,
// lists the others, and then the engine refuses a second row.
TEST_F(SchemaUpgrade, MergesRowsStoredTwiceBeforeItAddsTheUniqueKeys)
{
    gTIPerMgr().DisconnectDatabase();
    Exec(u"drop index UQ_THEORIEUNTERRICHT_TEILNAHME"_s);
    Exec(u"drop index UQ_LEITFADENPUNKT_ERLEDIGT"_s);
    Exec(u"insert into AUSBILDUNG (OID) values ('A000000000000001')"_s);
    Exec(u"insert into AUSBILDUNG (OID) values ('A000000000000002')"_s);
    Exec(u"insert into FAHRLEHRER (OID, NACHNAME) values ('L000000000000001', 'Öztürk')"_s);
    Exec(u"insert into LEITFADEN (OID, NAME) values ('G000000000000001', 'Grundstufe')"_s);
    const auto lesson = [&](const char *oid, const char *ausbildung, int dauer) {
        Exec(u"insert into THEORIEUNTERRICHT (OID, AUSBILDUNG_OID, THEORIETHEMA_OID, FAHRLEHRER_OID, DATUM, "
             "DAUER) values ('%1', '%2', 'DEF000000A001201', 'L000000000000001', '2024-02-29 18:00', %3)"_s
                 .arg(QLatin1String(oid), QLatin1String(ausbildung))
                 .arg(dauer));
    };
    lesson("U000000000000003", "A000000000000001", 90);
    lesson("U000000000000001", "A000000000000001", 90);
    lesson("U000000000000002", "A000000000000001", 90);
    lesson("U000000000000004", "A000000000000002", 90); // another training's attendance
    lesson("U000000000000005", "A000000000000001", 45); // another lesson
    const auto mark = [&](const char *oid, const char *punkt, const char *datum) {
        Exec(u"insert into LEITFADENPUNKT (OID, LEITFADEN_OID, LEITFADENPUNKT_OID, AUSBILDUNG_OID, "
             "FAHRLEHRER_OID, DATUM) values ('%1', 'G000000000000001', '%2', 'A000000000000001', "
             "'L000000000000001', '%3')"_s.arg(
                 QLatin1String(oid), QLatin1String(punkt), QLatin1String(datum)));
    };
    mark("M000000000000002", "P000000000000001", "2024-03-02");
    mark("M000000000000001", "P000000000000001", "2024-03-01");
    mark("M000000000000003", "P000000000000002", "2024-03-01"); // another point
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = %1"_s.arg(SchemaVersion - 1));

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    QStringList cleared;
    QStringList added = UpgradeSchemaDatabase(params, &cleared);
    added.sort();
    EXPECT_EQ(added, (QStringList { u"UQ_LEITFADENPUNKT_ERLEDIGT"_s, u"UQ_THEORIEUNTERRICHT_TEILNAHME"_s }));
    cleared.sort();
    EXPECT_EQ(cleared,
        (QStringList { u"LEITFADENPUNKT von M000000000000002: doppelt zu M000000000000001, entfernt"_s,
            u"THEORIEUNTERRICHT von U000000000000002: doppelt zu U000000000000001, entfernt"_s,
            u"THEORIEUNTERRICHT von U000000000000003: doppelt zu U000000000000001, entfernt"_s }));
    EXPECT_EQ(Scalar(u"select list(trim(OID), ',') from (select OID from THEORIEUNTERRICHT order by OID)"_s),
        u"U000000000000001,U000000000000004,U000000000000005"_s);
    EXPECT_EQ(Scalar(u"select list(trim(OID) || ' ' || cast(DATUM as date), ',') from "
                     "(select OID, DATUM from LEITFADENPUNKT order by OID)"_s),
        u"M000000000000001 2024-03-01,M000000000000003 2024-03-01"_s);
    EXPECT_THROW(lesson("U000000000000006", "A000000000000002", 90), EDatabaseError);
    EXPECT_THROW(mark("M000000000000004", "P000000000000002", "2024-03-04"), EDatabaseError);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build whose change counters were sequences and whose trainings had no row
// version of their own: the counters become steps committed with the rows, the trigger and the
// procedure that raised the sequences after a commit go.
TEST_F(SchemaUpgrade, GivesAnEarlierDatabaseItsRowVersionsAndItsCountersInTheCommit)
{
    gTIPerMgr().DisconnectDatabase();
    MakeCountersSequences();
    Exec(u"drop trigger TZ_AUSBILDUNG"_s);
    Exec(u"alter table AUSBILDUNG drop ZEILENVERSION"_s);
    Exec(u"create or alter trigger TV_FAHRSCHUELER for FAHRSCHUELER active after insert or update or delete "
         "position 32000 as declare variable V bigint; begin V = gen_id(VER_FAHRSCHUELER, 1); end"_s);
    Exec(u"insert into AUSBILDUNG (OID) values ('A000000000000001')"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(UpgradeSchemaDatabase(params),
        (QStringList { u"AUSBILDUNG.ZEILENVERSION"_s, QLatin1String(ChangeCounterTable), u"TZ_AUSBILDUNG"_s,
            u"TV_FAHRSCHUELER"_s, u"TV_COMMIT"_s, QLatin1String(FoldChangeCounterProcedure) }));
    EXPECT_EQ(Scalar(u"select count(*) from AUSBILDUNG where ZEILENVERSION is null"_s), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TV_START'"_s), u"0"_s);
    EXPECT_EQ(
        Scalar(u"select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'TV_NACH_COMMIT'"_s), u"0"_s);
    const QString before = LearnersCounter();
    Exec(u"insert into FAHRSCHUELER (OID, NACHNAME) values ('F000000000000001', 'Beta')"_s);
    EXPECT_EQ(LearnersCounter().toLongLong() - before.toLongLong(), 1);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build whose commit asked every table for its mark: the row triggers and
// the commit trigger are replaced, and a commit counts as before.
TEST_F(SchemaUpgrade, GivesTheCountersOfTheBuildThatAskedEveryTableTheirLists)
{
    gTIPerMgr().DisconnectDatabase();
    Exec(u"create or alter trigger TV_FAHRSCHUELER for FAHRSCHUELER active after insert or update or delete "
         "position 32000 as declare variable V integer; begin "
         "if (rdb$get_context('USER_TRANSACTION', 'VER_FAHRSCHUELER') is null) then begin "
         "V = rdb$set_context('USER_TRANSACTION', 'VER_FAHRSCHUELER', 1); "
         "V = rdb$set_context('USER_TRANSACTION', 'VER', 1); end end"_s);
    Exec(u"create or alter trigger TV_COMMIT active on transaction commit position 0 as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'VER') is null) then exit; "
         "if (rdb$get_context('USER_TRANSACTION', 'VER_FAHRSCHUELER') is not null) then insert into "_s
        + QLatin1String(ChangeCounterTable) + u" (TABELLE, SCHRITTE) values ('FAHRSCHUELER', 1); end"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(UpgradeSchemaDatabase(params), (QStringList { u"TV_FAHRSCHUELER"_s, u"TV_COMMIT"_s }));
    const QString before = LearnersCounter();
    Exec(u"insert into FAHRSCHUELER (OID, NACHNAME) values ('F000000000000001', 'Beta')"_s);
    EXPECT_EQ(LearnersCounter().toLongLong() - before.toLongLong(), 1);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build before empty texts were stored as NULL, which lacked the counters'
// table as every build before: its empty text blobs become NULL, the others stay.
TEST_F(SchemaUpgrade, TurnsTheEmptyTextsOfAnEarlierBuildIntoNull)
{
    gTIPerMgr().DisconnectDatabase();
    MakeCountersSequences();
    // a literal '' makes an empty blob, as that build's empty parameters did
    Exec(u"insert into FAHRSCHUELER (OID, NACHNAME, BEMERKUNG) values ('F000000000000001', 'Leer', '')"_s);
    Exec(
        u"insert into FAHRSCHUELER (OID, NACHNAME, BEMERKUNG) values ('F000000000000002', 'Voll', 'Brille')"_s);
    Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, BEMERKUNG) values ('A000000000000001', "
         "'F000000000000001', '')"_s);
    const QString emptyBlobs
        = u"select (select count(*) from FAHRSCHUELER where octet_length(BEMERKUNG) = 0) "
          "+ (select count(*) from AUSBILDUNG where octet_length(BEMERKUNG) = 0) "
          "from RDB$DATABASE"_s;
    ASSERT_EQ(Scalar(emptyBlobs), u"2"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    EXPECT_EQ(UpgradeSchemaDatabase(params), CounterObjects());
    EXPECT_EQ(Scalar(emptyBlobs), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from FAHRSCHUELER where BEMERKUNG is null"_s), u"1"_s);
    EXPECT_EQ(Scalar(u"select count(*) from AUSBILDUNG where BEMERKUNG is null"_s), u"1"_s);
    EXPECT_EQ(Scalar(u"select BEMERKUNG from FAHRSCHUELER where OID = 'F000000000000002'"_s), u"Brille"_s);
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build before the rules of invoices, bookings, learners and trainings, with
// rows those rules refuse: the upgrade brings them in line once, before the rules hold, and the
// rules hold from then on.
TEST_F(SchemaUpgrade, BringsTheRowsOfAnEarlierBuildInLineBeforeItsRulesHold)
{
    gTIPerMgr().DisconnectDatabase();
    const QStringList rules { u"TR_KOSTENPOSTEN_GEBUCHT"_s, u"TR_RECHNUNG_BUCHDATUM"_s,
        u"TR_JOURNAL_AUSBILDUNG"_s, u"TR_JOURNAL_RECHNUNG"_s, u"TR_FAHRSCHUELER_AKTIV"_s,
        u"TR_AUSBILDUNG_AKTIV"_s, u"TR_FAHRSCHUELER_COMMIT"_s };
    for (const QString &trigger : rules)
        Exec(u"drop trigger "_s + trigger);
    const QStringList procedures { u"RECHNUNG_GEBUCHT"_s, u"FAHRSCHUELER_PRUEFEN"_s };
    for (const QString &procedure : procedures)
        Exec(u"drop procedure "_s + procedure);
    const QStringList exceptions { u"E_RECHNUNG_GEBUCHT"_s, u"E_BUCHUNG_RECHNUNG_AUSBILDUNG"_s,
        u"E_SCHUELER_HAT_AKTIVE"_s, u"E_SCHUELER_PASSIV"_s };
    for (const QString &exception : exceptions)
        Exec(u"drop exception "_s + exception);
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 11"_s);
    const struct
    {
        const char *learner;
        const char *aktiv;
        const char *training;
        const char *trainingAktiv;
    } learners[] = {
        { "F000000000000001", "F", "A000000000000001", "T" }, // passive with an active training
        { "F000000000000002", "F", "A000000000000002", "F" },
    };
    for (const auto &l : learners) {
        Exec(u"insert into FAHRSCHUELER (OID, NACHNAME, AKTIV) values ('%1', 'Öztürk', '%2')"_s.arg(
            QLatin1String(l.learner), QLatin1String(l.aktiv)));
        Exec(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID, AKTIV) values ('%1', '%2', '%3')"_s.arg(
            QLatin1String(l.training), QLatin1String(l.learner), QLatin1String(l.trainingAktiv)));
    }
    const struct
    {
        const char *oid;
        const char *buchdatum;
        const char *booking; // the document date of a booking naming it, or none
        int dayAfter; // of the booking date after the upgrade
    } invoices[] = {
        { "R000000000000001", "2026-12-01", nullptr, 0 }, // booked without a booking: open
        { "R000000000000002", nullptr, nullptr, 500000 }, // ignored: stays
        { "R000000000000003", "1899-12-30", "2026-12-14", 46370 }, // open with a booking: booked
        { "R000000000000004", "2026-12-01", "2026-12-14", 46357 }, // booked with a booking: stays
    };
    for (const auto &r : invoices) {
        const QString oid = QString::fromLatin1(r.oid);
        Exec(u"insert into RECHNUNG (OID, AUSBILDUNG_OID, BUCHDATUM) values ('%1', 'A000000000000002', %2)"_s
                 .arg(oid,
                     r.buchdatum ? u"'%1'"_s.arg(QLatin1String(r.buchdatum))
                                 : u"dateadd(500000 day to timestamp '1899-12-30 00:00:00')"_s));
        if (r.booking)
            Exec(u"insert into JOURNAL (OID, RECHNUNG_OID, BELEGDATUM) values ('J%1', '%2', '%3')"_s.arg(
                oid.mid(1), oid, QLatin1String(r.booking)));
    }

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    QStringList added = UpgradeSchemaDatabase(params);
    added.sort();
    QStringList expected = rules + exceptions + procedures;
    expected.sort();
    EXPECT_EQ(added, expected);
    EXPECT_EQ(Scalar(u"select list(trim(OID) || AKTIV, ',') from (select OID, AKTIV from FAHRSCHUELER "
                     "where OID starting with 'F0' order by OID)"_s),
        u"F000000000000001T,F000000000000002F"_s);
    for (const auto &r : invoices) {
        SCOPED_TRACE(r.oid);
        EXPECT_EQ(
            Scalar(u"select datediff(day from date '1899-12-30' to cast(BUCHDATUM as date)) from RECHNUNG "
                   "where OID = :OID"_s,
                QString::fromLatin1(r.oid)),
            QString::number(r.dayAfter));
    }
    EXPECT_THROW(Exec(u"update FAHRSCHUELER set AKTIV = 'F' where OID = 'F000000000000001'"_s), Exception)
        << "the rules hold";
    EXPECT_EQ(UpgradeSchemaDatabase(params), QStringList()) << "a current database is left as it is";
}

// A database of the build before VAT rates were held from 0 to 100 %, with rows stored outside:
// the upgrade lists each of them once, also when a run cut off after the list starts again, and
// leaves their rates and their other fields as they are; the rule holds for rates written from
// then on, and such a row's other fields can still be changed.
TEST_F(SchemaUpgrade, ListsTheRatesOutsideZeroToHundredOnceAndLeavesThem)
{
    gTIPerMgr().DisconnectDatabase();
    const QStringList rules { u"TR_KOSTENPOSTEN_MWST"_s, u"TR_PREIS_ZUSATZKOSTEN_MWST"_s, u"TR_KONTO_MWST"_s,
        u"TR_JOURNAL_MWST"_s };
    const auto dropRule = [&] {
        for (const QString &trigger : rules)
            Exec(u"drop trigger "_s + trigger);
        Exec(u"drop procedure STEUERSATZ_PRUEFEN"_s);
        Exec(u"drop exception E_STEUERSATZ"_s);
    };
    dropRule();
    Exec(u"insert into AUSBILDUNG (OID) values ('A000000000000001')"_s);
    Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BETRAG, STEUERSATZ) values "
         "('K000000000000001', 'A000000000000001', 81, -19)"_s);
    Exec(u"insert into KOSTENPOSTEN (OID, AUSBILDUNG_OID, BETRAG, STEUERSATZ) values "
         "('K000000000000002', 'A000000000000001', 119, 19)"_s);
    Exec(
        u"insert into PREIS_ZUSATZKOSTEN (OID, BUCHTEXT, STEUERSATZ) values ('Z000000000000001', 'Sehtest', 250)"_s);
    Exec(
        u"insert into PREIS_ZUSATZKOSTEN (OID, BUCHTEXT, STEUERSATZ) values ('Z000000000000002', 'Kurs', null)"_s);
    Exec(u"insert into KONTO (OID, KONTOTYP, STEUERSATZ) values ('C000000000000001', 'E', 100)"_s);
    Exec(u"insert into JOURNAL (OID, BUCHUNGSTEXT, BRUTTOBETRAG, STEUERSATZ) values "
         "('J000000000000001', 'Barzahlung', 0, -100)"_s);
    Exec(u"insert into JOURNAL (OID, BUCHUNGSTEXT, BRUTTOBETRAG, STEUERSATZ) values "
         "('J000000000000002', 'Tanken', 50, 100.01)"_s);
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = 13"_s);

    const TFbConnectParams params { DatabaseName(), u"SYSDBA"_s, u"masterkey"_s };
    const QStringList listed {
        u"JOURNAL von J000000000000001: Mehrwertsteuersatz -100 % nicht zwischen 0 und "
        "100 %, unverändert"_s,
        u"JOURNAL von J000000000000002: Mehrwertsteuersatz 100,01 % nicht zwischen 0 und 100 %, unverändert"_s,
        u"KOSTENPOSTEN von K000000000000001: Mehrwertsteuersatz -19 % nicht zwischen 0 und 100 %, unverändert"_s,
        u"PREIS_ZUSATZKOSTEN von Z000000000000001: Mehrwertsteuersatz 250 % nicht zwischen 0 und 100 %, "
        "unverändert"_s
    };
    const QString rates
        = u"select list(trim(OID) || ' ' || coalesce(cast(STEUERSATZ as numeric(6,2)), 'null'), "
          "',') from (select OID, STEUERSATZ from KOSTENPOSTEN union all select OID, STEUERSATZ "
          "from PREIS_ZUSATZKOSTEN union all select OID, STEUERSATZ from KONTO union all select "
          "OID, STEUERSATZ from JOURNAL order by 1)"_s;
    const QString stored = u"C000000000000001 100.00,J000000000000001 -100.00,J000000000000002 100.01,"
                           "K000000000000001 -19.00,K000000000000002 19.00,Z000000000000001 250.00,"
                           "Z000000000000002 null"_s;
    QStringList cleared;
    QStringList added = UpgradeSchemaDatabase(params, &cleared);
    added.sort();
    QStringList expected = rules + QStringList { u"STEUERSATZ_PRUEFEN"_s, u"E_STEUERSATZ"_s };
    expected.sort();
    EXPECT_EQ(added, expected);
    EXPECT_EQ(cleared, listed);
    EXPECT_EQ(Scalar(rates), stored);

    // a run cut off after the list, before the rule held, lists each row once
    dropRule();
    Exec(u"update DBEXTRA set DB_TABELLEN_VERSION = %1"_s.arg(UpgradingVersionBase + SchemaVersion));
    cleared.clear();
    UpgradeSchemaDatabase(params, &cleared);
    EXPECT_EQ(cleared, listed);
    EXPECT_EQ(Scalar(rates), stored);

    const QString refusal
        = u"Der Mehrwertsteuersatz muss zwischen 0 und 100 % liegen. Es wurde nichts gespeichert."_s;
    const auto messageOf = [&](const QString &sql) {
        try {
            Exec(sql);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(
        messageOf(u"update JOURNAL set BUCHUNGSTEXT = 'Barzahlung Öztürk' where OID = 'J000000000000001'"_s),
        QString());
    EXPECT_EQ(messageOf(u"update KOSTENPOSTEN set BETRAG = 82 where OID = 'K000000000000001'"_s), QString());
    EXPECT_EQ(
        messageOf(u"update KOSTENPOSTEN set STEUERSATZ = -7 where OID = 'K000000000000001'"_s), refusal);
    EXPECT_EQ(
        messageOf(u"insert into KONTO (OID, KONTOTYP, STEUERSATZ) values ('C000000000000002', 'E', -0.01)"_s),
        refusal);
    EXPECT_EQ(messageOf(u"update PREIS_ZUSATZKOSTEN set STEUERSATZ = 7 where OID = 'Z000000000000001'"_s),
        QString());
    EXPECT_EQ(Scalar(rates),
        u"C000000000000001 100.00,J000000000000001 -100.00,J000000000000002 100.01,"
        "K000000000000001 -19.00,K000000000000002 19.00,Z000000000000001 7.00,Z000000000000002 null"_s);
    EXPECT_EQ(
        Scalar(u"select BUCHUNGSTEXT from JOURNAL where OID = 'J000000000000001'"_s), u"Barzahlung Öztürk"_s);
    ForgetClearedNames(params);
    cleared.clear();
    EXPECT_EQ(UpgradeSchemaDatabase(params, &cleared), QStringList())
        << "a current database is left as it is";
    EXPECT_EQ(cleared, QStringList());
}

class SchemaCounters : public DatabaseFixture
{
};

// A commit that wrote adds a step to its tables' counters in the commit itself: another
// workstation sees nothing of it before, and both the row and the step after, with no further
// transaction or call (each transaction's start and commit cost synchronous page writes).
TEST_F(SchemaCounters, ACommitAddsItsStepInItselfWithoutAFurtherTransaction)
{
    TFbDatabase mine;
    TFbDatabase other;
    mine.Connect({ DatabaseName(), u"SYSDBA"_s, {} });
    other.Connect({ DatabaseName(), u"SYSDBA"_s, {} });
    // read committed: sees each commit, and starts no transaction between the test's own
    TFbTransaction watching(other);
    auto seen = [&] {
        TFbQuery q(other, watching);
        q.SetSQLText(u"select (select coalesce(sum(SCHRITTE), 0) from "_s + QLatin1String(ChangeCounterTable)
            + u" where TABELLE = 'FAHRSCHUELER'), (select count(*) from FAHRSCHUELER) from RDB$DATABASE"_s);
        q.Open();
        return std::pair { q.FieldAsInteger(0), q.FieldAsInteger(1) };
    };
    auto nextTransaction = [&] {
        TFbTransaction t(mine);
        return t.Id();
    };
    for (const QString &oid : { u"F000000000000001"_s, u"F000000000000002"_s }) {
        SCOPED_TRACE(oid.toStdString());
        const auto [counter, rows] = seen();
        const qint64 from = nextTransaction();
        {
            TFbTransaction t(mine);
            TFbQuery q(mine, t);
            q.SetSQLText(u"insert into FAHRSCHUELER (OID, NACHNAME) values (:OID, 'Beta')"_s);
            q.ParamAsString(u"OID"_s, oid);
            q.ExecSQL();
            EXPECT_EQ(seen(), std::pair(counter, rows)) << "in flight";
            t.Commit();
        }
        EXPECT_EQ(seen(), std::pair(counter + 1, rows + 1));
        EXPECT_EQ(nextTransaction() - from, 2) << "the writing transaction alone between the two";
    }
    watching.Commit();
    mine.Disconnect();
    other.Disconnect();
}

// A commit adds one step to each table it wrote, however often, and to no other. A statement
// undone keeps the mark its rows set (the transaction's marks are no part of an undo): a table
// is still counted when a later statement writes it, and a table whose only rows were undone
// gets a step too many, never one too few.
TEST_F(SchemaCounters, ACommitStepsEachTableItWroteOnce)
{
    // the commit reads the marked tables from lists of a few tables each: two of them here
    ASSERT_EQ(
        Scalar(
            u"select count(*) from RDB$TRIGGERS where "
            "(RDB$TRIGGER_NAME = 'TV_FAHRSCHUELER' and RDB$TRIGGER_SOURCE containing '''VER_1''') "
            "or (RDB$TRIGGER_NAME = 'TV_PLANUNGSSPERRE' and RDB$TRIGGER_SOURCE not containing '''VER_1''')"_s),
        u"2"_s);
    for (const QString &oid : { u"T000000000000001"_s, u"T000000000000002"_s })
        Exec(u"insert into AUSBILDUNGSART (OID, NAME) values (:P1, 'B')"_s, { oid });
    auto stepRows = [&] {
        QMap<QString, int> rows;
        TFbDatabase db;
        db.Connect({ DatabaseName(), u"SYSDBA"_s, {} });
        {
            TFbTransaction t(db);
            TFbQuery q(db, t);
            q.SetSQLText(u"select TABELLE, count(*) from "_s + QLatin1String(ChangeCounterTable)
                + u" group by TABELLE"_s);
            for (q.Open(); !q.Eof(); q.Next())
                rows.insert(q.FieldAsString(0).trimmed(), static_cast<int>(q.FieldAsInteger(1)));
        }
        db.Disconnect();
        return rows;
    };
    const QMap<QString, int> before = stepRows();

    TFbDatabase db;
    db.Connect({ DatabaseName(), u"SYSDBA"_s, {} });
    {
        TFbTransaction t(db);
        auto run = [&](const QString &sql) {
            TFbQuery q(db, t);
            q.SetSQLText(sql);
            q.ExecSQL();
        };
        // two rows of one key: the first is written and marked, the second undoes the statement
        EXPECT_THROW(
            run(u"insert into AUSBILDUNG (OID) select 'A000000000000001' from AUSBILDUNGSART"_s), Exception);
        EXPECT_THROW(run(u"update AUSBILDUNGSART set OID = 'T000000000000009'"_s), Exception);
        run(u"insert into PLANUNGSSPERRE (OBJEKT_OID, DATUM) values ('A000000000000001', DATE '2026-12-14')"_s);
        run(u"insert into FAHRSCHUELER (OID, NACHNAME) values ('F000000000000001', 'Alpha')"_s);
        run(u"insert into AUSBILDUNG (OID, FAHRSCHUELER_OID) values ('A000000000000001', 'F000000000000001')"_s);
        run(u"update FAHRSCHUELER set NACHNAME = 'Beta'"_s);
        t.Commit();
    }
    db.Disconnect();
    QMap<QString, int> added = stepRows();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if ((added[it.key()] -= it.value()) == 0)
            added.remove(it.key());
    EXPECT_EQ(added,
        (QMap<QString, int> { { u"AUSBILDUNG"_s, 1 }, { u"AUSBILDUNGSART"_s, 1 }, { u"FAHRSCHUELER"_s, 1 },
            { u"PLANUNGSSPERRE"_s, 1 } }));
    EXPECT_EQ(Count(u"AUSBILDUNGSART"_s), 2) << "the undone update changed nothing";
}

// Folding the counters' rows keeps each table's sum, in one row per table.
TEST_F(SchemaCounters, AFoldKeepsTheSums)
{
    for (int i = 0; i < 5; ++i)
        Exec(u"insert into FAHRSCHUELER (OID, NACHNAME) values (:P1, 'Beta')"_s,
            { u"F00000000000000"_s + QString::number(i) });
    Exec(u"insert into AUSBILDUNG (OID) values ('A000000000000001')"_s);
    auto counters = [&] {
        QStringList result;
        for (const QString &table : { u"AUSBILDUNG"_s, u"FAHRSCHUELER"_s })
            result << Scalar(u"select sum(SCHRITTE) from "_s + QLatin1String(ChangeCounterTable)
                    + u" where TABELLE = :P1"_s,
                table);
        return result;
    };
    const QString rows
        = u"select count(*) - count(distinct TABELLE) from "_s + QLatin1String(ChangeCounterTable);
    const QStringList before = counters();
    ASSERT_NE(Scalar(rows), u"0"_s);
    Exec(u"execute procedure "_s + QLatin1String(FoldChangeCounterProcedure));
    EXPECT_EQ(counters(), before);
    EXPECT_EQ(Scalar(rows), u"0"_s) << "one row per table";
}

// An upgrade changes tables and triggers under the workstations that have the database open: it
// waits until none has, and names them meanwhile. A database that needs nothing is left alone,
// also while it is open elsewhere.
class SchemaUpgradeAttached : public TwoWorkstationsFixture
{
};

TEST_P(SchemaUpgradeAttached, IsRefusedWhileAnotherAttachmentHasTheDatabaseOpen)
{
    EXPECT_EQ(UpgradeSchemaDatabase(Params()), QStringList()) << "a current database, opened twice";
    Other(u"alter table FAHRSCHULE drop ORT"_s);
    Other(u"update DBEXTRA set DB_TABELLEN_VERSION = 6"_s);
    try {
        UpgradeSchemaDatabase(Params());
        ADD_FAILURE() << "upgraded";
    } catch (const ESchemaUpgradeRefused &e) {
        const QString text = e.Message();
        EXPECT_TRUE(
            text.contains(u"(Datenbankversion 6 auf %1), wird aber noch verwendet:\n- "_s.arg(SchemaVersion)))
            << text.toStdString();
        // the program's connection and the other workstation's, each with its account and time
        EXPECT_EQ(text.count(u"\n- "_s), 2) << text.toStdString();
        EXPECT_EQ(text.count(u"Datenbankbenutzer SYSDBA, seit "_s), 2) << text.toStdString();
        if (GetParam() == TEngine::FirebirdServer) {
            EXPECT_TRUE(text.contains(u"Rechner "_s) && text.contains(u"Programm "_s)) << text.toStdString();
        }
        EXPECT_TRUE(text.contains(u"Bitte beenden Sie Lenzora an allen Arbeitsplätzen"_s))
            << text.toStdString();
    }
    EXPECT_EQ(Value(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), u"6"_s);
    EXPECT_EQ(Value(u"select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FAHRSCHULE' "
                    "and RDB$FIELD_NAME = 'ORT'"_s),
        u"0"_s);

    gTIPerMgr().DisconnectDatabase();
    OtherConnection().Disconnect();
    EXPECT_EQ(UpgradeSchemaDatabase(Params()), QStringList { u"FAHRSCHULE.ORT"_s });
    OtherConnection().Connect(Params());
    EXPECT_EQ(Value(u"select DB_TABELLEN_VERSION from DBEXTRA"_s), QString::number(SchemaVersion));
}

INSTANTIATE_TWO_WORKSTATIONS(SchemaUpgradeAttached);
