/*
 * Runs the small database helpers against a real test database: row counts, maxima, the update of
 * AKTIV, version numbers, change counters and the list of item states. The fixture adds a table
 * THING that is not part of the program's schema, and the tests fill it with plain SQL before they
 * call a helper. Most helpers follow one pattern: construct with the names, call Execute, then
 * read the result from the object.
 */
#include "DatabaseFixture.h"

#include "Database/u_Schema.h"
#include "Models/Helper/u_DBHelper.h"
#include "Models/u_DBItemStateBOM.h"

using namespace Qt::StringLiterals;

class DBHelperTest : public DatabaseFixture
{
protected:
    // The base class must run first, because Exec needs the database it sets up.
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        Exec(u"create table THING (OID char(16) not null primary key, AKTIV char(1), NR integer)"_s);
    }
};

TEST_F(DBHelperTest, CountsAndMaximaOfTables)
{
    EXPECT_EQ(GetTableRowCount(u"THING"_s), 0);
    // The same object is executed twice in this test. The second result, 41 after two inserts,
    // shows that Execute queries anew and does not keep the 0 of the first run.
    THelperMaxResult max(u"THING"_s, u"NR"_s);
    EXPECT_TRUE(max.Execute());
    EXPECT_EQ(max.Maximum(), 0); // null maximum of an empty table
    Exec(u"insert into THING values ('A000000000000001', 'T', 7)"_s);
    Exec(u"insert into THING values ('A000000000000002', 'F', 41)"_s);
    EXPECT_EQ(GetTableRowCount(u"THING"_s), 2);
    EXPECT_EQ(CountRows(u"THING"_s, u"AKTIV"_s, u"T"_s), 1);
    EXPECT_EQ(CountRows(u"THING"_s, u"NR"_s, 41), 1);
    EXPECT_TRUE(max.Execute()); // executing again reads again
    EXPECT_EQ(max.Maximum(), 41);
}

TEST_F(DBHelperTest, ACountThatFailsIsAnErrorNotZero)
{
    EXPECT_THROW(GetTableRowCount(u"GIBTESNICHT"_s), EDatabaseError);
    THelperRowCount bad(u"THING; drop table THING"_s, u"x"_s, u"OID"_s);
    EXPECT_THROW(bad.Execute(), EDatabaseError); // names are plain identifiers only
    // The count stays at -1 when Execute throws, so a failed count cannot be mistaken for an empty
    // table. That THING can still be counted on the next line shows that the text after the
    // semicolon was not run.
    EXPECT_EQ(bad.Count(), -1);
    EXPECT_EQ(Count(u"THING"_s), 0);
}

TEST_F(DBHelperTest, UpdateOfAktivByOID)
{
    Exec(u"insert into THING values ('A000000000000001', 'T', 1)"_s);
    THelperUpdateAktiv off(u"THING"_s, false, u"A000000000000001"_s);
    EXPECT_TRUE(off.Execute());
    EXPECT_EQ(Scalar(u"select AKTIV from THING"_s), u"F"_s);
    THelperUpdateAktiv none(u"THING"_s, false, u"B000000000000001"_s);
    EXPECT_TRUE(none.Execute()); // no such row: no error, nothing changed
}

TEST_F(DBHelperTest, VersionsAndGenerators)
{
    THelperDBVersion version;
    EXPECT_TRUE(version.Execute());
    EXPECT_EQ(version.DBVersion(), SchemaVersion);

    THelperStandardBerichtVersion missing(17300);
    EXPECT_TRUE(missing.Execute());
    EXPECT_EQ(missing.ReportVersion(), 0);
    // The report number becomes the OID as "DEF" and thirteen digits with leading zeros: 17300
    // gives DEF0000000017300, which is the row the helper finds.
    Exec(u"insert into BERICHT (OID, BERICHT_VERSION) values ('DEF0000000017300', 12)"_s);
    THelperStandardBerichtVersion report(17300);
    EXPECT_TRUE(report.Execute());
    EXPECT_EQ(report.ReportVersion(), 12);

    // The table name may be given in small letters; the generator name is built in capitals with
    // VER_ in front. The insert into BERICHT above is why at least one step is expected.
    TVersionGenerator lower(u"bericht"_s);
    EXPECT_EQ(lower.GeneratorName(), u"VER_BERICHT"_s);
    EXPECT_TRUE(lower.Execute());
    EXPECT_GE(lower.Count(), 1);
    TVersionGenerator unknown(u"thing"_s); // a table made outside the schema has no steps
    EXPECT_TRUE(unknown.Execute());
    EXPECT_EQ(unknown.Count(), 0);
}

// Counters made of many rows are read as their sums, then folded into one row per table, which
// the next read sums to the same.
TEST_F(DBHelperTest, CountersOfManyRowsAreFoldedAndKeepTheirSums)
{
    const QString table = QLatin1String(ChangeCounterTable);
    // Writes 300 counter rows of one step each for THING, so the sum must be 300 however the rows
    // are stored.
    Exec(u"execute block as declare i integer = 0; begin while (i < 300) do begin "
         "insert into "_s
        + table + u" (TABELLE, SCHRITTE) values ('THING', 1); i = i + 1; end end"_s);
    THelperTableVersions first({ u"thing"_s, u"bericht"_s });
    ASSERT_TRUE(first.Execute());
    // CounterRows tells how many rows this read met, before folding. It has to exceed FoldAbove
    // here, or the single row found afterwards would not come from the fold.
    EXPECT_GT(first.CounterRows(), THelperTableVersions::FoldAbove);
    EXPECT_EQ(Scalar(u"select count(*) from "_s + table + u" where TABELLE = 'THING'"_s), u"1"_s);
    THelperTableVersions again({ u"thing"_s, u"bericht"_s });
    ASSERT_TRUE(again.Execute());
    EXPECT_EQ(again.Counts(), first.Counts());
    EXPECT_EQ(again.Counts().at(0), 300);
    EXPECT_LT(again.CounterRows(), THelperTableVersions::FoldAbove);
}

TEST_F(DBHelperTest, ItemStatesReadTheOIDsOfATable)
{
    Exec(u"insert into THING values ('A000000000000001', 'T', 1)"_s);
    Exec(u"insert into THING values ('A000000000000002', 'T', 2)"_s);
    // Without a table name the group reads nothing and raises no error, so the list stays empty.
    TDBItemStateList withoutTable;
    ExecuteVisitorGroup(u"DBItemState_Read"_s, &withoutTable);
    EXPECT_EQ(withoutTable.Count(), 0);
    TDBItemStateList list;
    list.SetTableName(u"THING"_s);
    ExecuteVisitorGroup(u"DBItemState_Read"_s, &list);
    ASSERT_EQ(list.Count(), 2);
    // Objects that were just read count as unchanged.
    EXPECT_EQ(list.Items(0)->ObjectState(), posClean);
}
