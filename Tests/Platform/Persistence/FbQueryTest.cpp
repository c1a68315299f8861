#include "DatabaseFixture.h"

#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"

using namespace Qt::StringLiterals;

class FbQueryTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        Exec(u"create table T (ID integer not null, KURZ char(4), NAME varchar(30), BETRAG numeric(18,4), "
             "ZEIT timestamp, TAG date, JA boolean, TEXT blob sub_type text, ZAHL double precision)"_s);
        db.Connect({ DatabaseName(), u"SYSDBA"_s, {} });
    }
    void TearDown() override
    {
        db.Disconnect();
        DatabaseFixture::TearDown();
    }
    TFbDatabase db;
};

TEST_F(FbQueryTest, ValuesRoundTripThroughEveryColumnType)
{
    const QString longText = QString(70000, u'ä') + u"Ende"_s;
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into T (ID, KURZ, NAME, BETRAG, ZEIT, TAG, JA, TEXT, ZAHL) values "
                     "(:ID, :KURZ, :NAME, :BETRAG, :ZEIT, :TAG, :JA, :TEXT, :ZAHL)"_s);
        q.ParamAsInteger(u"id"_s, 1); // names ignore case
        q.ParamAsString(u"KURZ"_s, u"Ö"_s);
        q.ParamAsString(u"NAME"_s, u"Müller-Lüdenscheidt ÄÖÜß €"_s);
        q.ParamAsCurrency(u"BETRAG"_s, Currency::FromRaw(-12345678));
        q.ParamAsDateTime(u"ZEIT"_s, EncodeDateTime(2024, 2, 29, 23, 59, 58, 500));
        q.ParamAsDateTime(u"TAG"_s, EncodeDate(1899, 12, 29));
        q.ParamAsBoolean(u"JA"_s, true);
        q.ParamAsString(u"TEXT"_s, longText);
        q.ParamAsFloat(u"ZAHL"_s, 19.0 / 7.0);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
        q.SetSQLText(u"insert into T (ID) values (:ID)"_s);
        q.ParamAsInteger(u"ID"_s, 2);
        q.ExecSQL();
        tr.Commit();
    }
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select * from T order by ID"_s);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldAsString(u"KURZ"_s), u"Ö   "_s); // CHAR keeps its width in characters
    EXPECT_EQ(q.FieldAsString(u"name"_s), u"Müller-Lüdenscheidt ÄÖÜß €"_s);
    EXPECT_EQ(q.FieldAsCurrency(u"BETRAG"_s).Raw(), -12345678);
    EXPECT_EQ(q.FieldAsDateTime(u"ZEIT"_s), EncodeDateTime(2024, 2, 29, 23, 59, 58, 500));
    EXPECT_EQ(q.FieldAsDateTime(u"TAG"_s), -1.0);
    EXPECT_TRUE(q.FieldAsBoolean(u"JA"_s));
    EXPECT_EQ(q.FieldAsString(u"TEXT"_s), longText);
    EXPECT_DOUBLE_EQ(q.FieldAsFloat(u"ZAHL"_s), 19.0 / 7.0);
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_TRUE(q.FieldIsNull(u"NAME"_s));
    EXPECT_EQ(q.FieldAsString(u"NAME"_s), QString());
    EXPECT_EQ(q.FieldAsInteger(u"BETRAG"_s), 0);
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(FbQueryTest, MarkersOnlyOutsideLiteralsAndRepeatedNamesShareOneValue)
{
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(
        u"select ':NICHT' as A, cast(:X as varchar(20)) as B, cast(:x as varchar(20)) || '-' || cast(:X as varchar(20)) as C from RDB$DATABASE -- :KOMMENTAR"_s);
    EXPECT_EQ(q.ParamNames(), QStringList { u"X"_s });
    q.ParamAsString(u"X"_s, u"o'Brien"_s);
    q.Open();
    EXPECT_EQ(q.FieldAsString(u"A"_s), u":NICHT"_s);
    EXPECT_EQ(q.FieldAsString(u"B"_s), u"o'Brien"_s);
    EXPECT_EQ(q.FieldAsString(u"C"_s), u"o'Brien-o'Brien"_s);
}

TEST_F(FbQueryTest, ErrorsRaiseGermanDatabaseErrors)
{
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select * from GIBTESNICHT"_s);
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Datenbankfehler: "_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"GIBTESNICHT"_s));
    }
    q.SetSQLText(u"insert into T (ID, NAME) values (1, :NAME)"_s);
    q.ParamAsString(u"NAME"_s, QString(31, u'X')); // longer than the column
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    q.SetSQLText(u"select ID from T"_s);
    q.Open();
    EXPECT_THROW(q.FieldAsString(u"FEHLT"_s), EDatabaseError);
}

TEST_F(FbQueryTest, UncommittedTransactionRollsBackAtScopeEnd)
{
    {
        TFbTransaction tr(db);
        tr.ExecuteImmediate(u"insert into T (ID) values (7)"_s);
    }
    EXPECT_EQ(Count(u"T"_s), 0);
}

TEST_F(FbQueryTest, EveryPlaceholderNeedsAValueAndEveryValueAPlaceholder)
{
    const QString insert = u"insert into T (ID, NAME, KURZ) values (:ID, :NAME, :KURZ)"_s;
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(insert);
        q.ParamAsInteger(u"ID"_s, 1);
        q.ParamAsString(u"NAME"_s, u"Müller"_s);
        try {
            q.ParamAsString(u"KUZR"_s, u"M"_s); // misspelt
            FAIL() << "a misspelt name was accepted";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), u"Die Abfrage hat keinen Parameter \"KUZR\"."_s);
        }
        try {
            q.ExecSQL();
            FAIL() << "an unbound placeholder was executed";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), u"Der Parameter \"KURZ\" der Abfrage hat keinen Wert."_s);
        }
        // Values of one statement do not carry over to the next.
        q.SetSQLText(u"insert into T (ID, NAME) values (:ID, :NAME)"_s);
        q.ParamAsInteger(u"ID"_s, 2);
        EXPECT_THROW(q.ExecSQL(), EDatabaseError);
        EXPECT_THROW(q.ParamAsInteger(u"KURZ"_s, 3), EDatabaseError);
        EXPECT_THROW(q.ParamAsDateTime(u"NAME"_s, -7.5e303), EDatabaseError); // no calendar day
        tr.Commit();
    }
    EXPECT_EQ(Count(u"T"_s), 0);

    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(insert);
    q.ParamAsInteger(u"id"_s, 1);
    q.ParamIsNull(u"NAME"_s); // an explicit NULL is a value
    q.ParamAsString(u"Kurz"_s, u"M"_s);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    tr.Commit();
    EXPECT_EQ(Scalar(u"select KURZ || coalesce(NAME, '-') from T where ID = 1"_s), u"M   -"_s);
}
