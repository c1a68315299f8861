#include "DatabaseFixture.h"

#include "Platform/Persistence/PerMgr.h"
#include "Platform/Rtl/Exception.h"

#include <optional>
#include <utility>
#include <vector>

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
    // Rows 1 to rows with nothing but their ID.
    void insertIds(int rows)
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into T (ID) values (:ID)"_s);
        for (int id = 1; id <= rows; ++id) {
            q.ParamAsInteger(u"ID"_s, id);
            q.ExecSQL();
        }
        tr.Commit();
    }
    // Opens q and reads its rows, checking that their IDs count up from 1; returns how many.
    static int readIds(TFbQuery &q)
    {
        int id = 0;
        for (q.Open(); !q.Eof(); q.Next())
            if (q.FieldAsInteger(u"ID"_s) != ++id)
                return -1;
        return id;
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

// One insert run for many rows with text field values of every size: an empty text stays
// an empty text (not NULL), a NULL stays NULL, long texts and multi-byte characters come
// back whole, whatever the row before held.
TEST_F(FbQueryTest, TextFieldValuesOfEverySizeComeBackWhole)
{
    const std::vector<std::pair<const char *, std::optional<QString>>> texts = {
        { "short", u"Brille"_s },
        { "empty", QString() },
        { "null", std::nullopt },
        { "umlauts", u"Hörgerät, Überweisung"_s },
        { "long ASCII", QString(20000, u'x') },
        { "short after long", u"kurz"_s },
        { "three bytes each, beyond one VARCHAR", QString(11000, u'€') },
        { "ASCII beyond one VARCHAR", QString(40000, u'y') + u"Ende"_s },
        { "empty after long", u""_s },
    };
    const qint64 before = TFbDatabase::BlobsWritten();
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into T (ID, NAME, TEXT) values (:ID, :NAME, :TEXT)"_s);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            q.ParamAsInteger(u"ID"_s, static_cast<qint64>(i));
            q.ParamAsString(u"NAME"_s, QString());
            if (texts[i].second)
                q.ParamAsString(u"TEXT"_s, *texts[i].second);
            else
                q.ParamIsNull(u"TEXT"_s);
            q.ExecSQL();
        }
        tr.Commit();
    }
    // an empty text is stored as NULL, no blob; an empty VARCHAR stays empty
    EXPECT_EQ(TFbDatabase::BlobsWritten() - before, static_cast<qint64>(texts.size() - 3));
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select ID, NAME, TEXT, char_length(TEXT) as CHARS from T order by ID"_s);
    q.Open();
    for (const auto &[name, text] : texts) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(q.Eof());
        EXPECT_FALSE(q.FieldIsNull(u"NAME"_s));
        EXPECT_EQ(q.FieldIsNull(u"TEXT"_s), !text || text->isEmpty());
        EXPECT_EQ(q.FieldAsString(u"TEXT"_s), text.value_or(QString()));
        if (text) {
            EXPECT_EQ(q.FieldAsInteger(u"CHARS"_s), text->size());
        }
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

// A CHAR value comes back with its width in characters, plain ASCII or not, whatever
// follows in the padded buffer.
TEST_F(FbQueryTest, CharValuesKeepTheirWidthInCharacters)
{
    const struct
    {
        const char *Name;
        QString Stored, Read;
    } cases[] = {
        { "ASCII", u"ab"_s, u"ab  "_s },
        { "full ASCII", u"abcd"_s, u"abcd"_s },
        { "inner blank", u"a b"_s, u"a b "_s },
        { "empty", u""_s, u"    "_s },
        { "umlaut first", u"Äbc"_s, u"Äbc "_s },
        { "umlaut last", u"abcß"_s, u"abcß"_s },
        { "euro sign", u"€"_s, u"€   "_s },
    };
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"insert into T (ID, KURZ) values (:ID, :KURZ)"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        q.ParamAsInteger(u"ID"_s, i);
        q.ParamAsString(u"KURZ"_s, cases[i].Stored);
        q.ExecSQL();
    }
    q.SetSQLText(u"select ID, KURZ from T order by ID"_s);
    q.Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldAsString(u"KURZ"_s), c.Read);
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

// Flags stored as text, in a CHAR (padded) and a VARCHAR column alike.
TEST_F(FbQueryTest, TextFlagsReadAsBooleans)
{
    const struct
    {
        const char *Name;
        QString Stored;
        bool Read;
    } cases[] = {
        { "T", u"T"_s, true },
        { "F", u"F"_s, false },
        { "lower t", u"t"_s, true },
        { "J between blanks", u" J "_s, true },
        { "Y", u"y"_s, true },
        { "1", u"1"_s, true },
        { "0", u"0"_s, false },
        { "TRUE", u"TRUE"_s, true },
        { "true", u"true"_s, true },
        { "tab and J", u"\tJ"_s, true },
        { "TR", u"TR"_s, false },
        { "empty", u""_s, false },
        { "umlaut", u"Ä"_s, false },
        { "no-break space and T", u"\u00A0T"_s, true },
    };
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"insert into T (ID, KURZ, NAME) values (:ID, :KURZ, :NAME)"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        q.ParamAsInteger(u"ID"_s, i);
        q.ParamAsString(u"KURZ"_s, cases[i].Stored);
        q.ParamAsString(u"NAME"_s, cases[i].Stored);
        q.ExecSQL();
    }
    q.SetSQLText(u"select ID, KURZ, NAME from T order by ID"_s);
    q.Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldAsBoolean(u"KURZ"_s), c.Read);
        EXPECT_EQ(q.FieldAsBoolean(u"NAME"_s), c.Read);
        q.Next();
    }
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

    q.SetSQLText(u"select 'it''s :NICHT' as A, '' as B, cast(:OID as varchar(16)) as C from RDB$DATABASE"_s);
    EXPECT_EQ(q.ParamNames(), QStringList { u"OID"_s });
    q.ParamAsString(u"OID"_s, u"0123456789ABCDEF"_s);
    q.Open();
    EXPECT_EQ(q.FieldAsString(u"A"_s), u"it's :NICHT"_s);
    EXPECT_EQ(q.FieldAsString(u"B"_s), QString());
    EXPECT_EQ(q.FieldAsString(u"C"_s), u"0123456789ABCDEF"_s);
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

// A write transaction that waits for its first statement begins in the engine only then: after
// a transaction started and ended meanwhile. One that never ran a statement ends without a word.
TEST_F(FbQueryTest, AWriteTransactionBeginsAtItsFirstStatement)
{
    TFbTransaction deferred(
        db, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll, TFbTransactionStart::AtFirstStatement);
    EXPECT_TRUE(deferred.Active());
    qint64 between = 0;
    {
        TFbTransaction now(db);
        between = now.Id();
        now.Commit();
    }
    deferred.ExecuteImmediate(u"insert into T (ID) values (8)"_s);
    TFbQuery q(db, deferred);
    q.SetSQLText(u"select CURRENT_TRANSACTION from RDB$DATABASE"_s);
    q.Open();
    EXPECT_GT(q.FieldAsInteger(0), between);
    q.Close();
    deferred.Commit();
    EXPECT_EQ(Count(u"T"_s), 1);

    TFbTransaction unused(
        db, TFbIsolation::ReadCommitted, TFbLockWaitMode::Poll, TFbTransactionStart::AtFirstStatement);
    unused.Commit();
    EXPECT_FALSE(unused.Active());
}

// Rows come from the engine in runs: each row once, in order, with its NULLs and texts, on
// both sides of a run's end, and again from the start when the statement is opened again.
TEST_F(FbQueryTest, ALongReadGivesEveryRowOnceInOrder)
{
    constexpr int Rows = 300;
    const auto name = [](int id) { return u"Müller %1 "_s.arg(id) + QString(id % 15, u'ß'); };
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into T (ID, NAME, TEXT) values (:ID, :NAME, :TEXT)"_s);
        for (int id = 1; id <= Rows; ++id) {
            q.ParamAsInteger(u"ID"_s, id);
            if (id % 7 == 0)
                q.ParamIsNull(u"NAME"_s);
            else
                q.ParamAsString(u"NAME"_s, name(id));
            q.ParamAsString(u"TEXT"_s, QString(id, u'x'));
            q.ExecSQL();
        }
        tr.Commit();
    }
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select ID, NAME, TEXT from T order by ID"_s);
    for (int pass = 0; pass < 2; ++pass) {
        q.Open();
        int id = 0;
        for (; !q.Eof(); q.Next()) {
            ++id;
            ASSERT_EQ(q.FieldAsInteger(u"ID"_s), id);
            EXPECT_EQ(q.FieldIsNull(u"NAME"_s), id % 7 == 0) << id;
            EXPECT_EQ(q.FieldAsString(u"NAME"_s), id % 7 == 0 ? QString() : name(id)) << id;
            EXPECT_EQ(q.FieldAsString(u"TEXT"_s), QString(id, u'x')) << id;
            if (pass == 1 && id == 100)
                break; // the second read stops early
        }
        EXPECT_EQ(id, pass == 0 ? Rows : 100);
        if (pass == 0) {
            q.Next(); // past the end stays there
            EXPECT_TRUE(q.Eof());
        }
        q.Close();
    }
}

// A long read's later runs are fetched while the earlier rows are read: a failure met there
// reaches the reader as the German database error, after rows read as stored only.
TEST_F(FbQueryTest, AFailureFarIntoALongReadRaisesAtTheReader)
{
    constexpr int Rows = 1000;
    insertIds(Rows);
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select ID, 1 / (700 - ID) as Q from T order by ID"_s);
    q.Open();
    int read = 0;
    try {
        for (; !q.Eof(); q.Next()) {
            ++read;
            ASSERT_EQ(q.FieldAsInteger(u"ID"_s), read);
        }
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Datenbankfehler: "_s)) << e.Message().toStdString();
    }
    EXPECT_GT(read, 64);
    EXPECT_LT(read, 700);
    q.SetSQLText(u"select ID from T order by ID"_s);
    EXPECT_EQ(readIds(q), Rows);
}

// Long reads at the same time, one inside the other and two stepped in turns, each give every
// row once in order; so does the outer one when the inner ones stop early.
TEST_F(FbQueryTest, LongReadsAtTheSameTimeEachGiveEveryRow)
{
    constexpr int Rows = 1000;
    insertIds(Rows);
    TFbTransaction tr(db);
    TFbQuery outer(db, tr);
    TFbQuery inner(db, tr);
    TFbQuery turns(db, tr);
    outer.SetSQLText(u"select ID from T order by ID"_s);
    inner.SetSQLText(u"select ID from T order by ID desc"_s);
    turns.SetSQLText(u"select ID from T order by ID"_s);
    outer.Open();
    turns.Open();
    int id = 0;
    for (; !outer.Eof(); outer.Next()) {
        ++id;
        ASSERT_EQ(outer.FieldAsInteger(u"ID"_s), id);
        ASSERT_FALSE(turns.Eof());
        ASSERT_EQ(turns.FieldAsInteger(u"ID"_s), id);
        turns.Next();
        if (id == 300 || id == 301) {
            const bool whole = id == 300;
            inner.Open();
            int innerId = Rows + 1;
            for (; !inner.Eof() && (whole || innerId > id); inner.Next())
                ASSERT_EQ(inner.FieldAsInteger(u"ID"_s), --innerId);
            EXPECT_EQ(innerId, whole ? 1 : id);
            inner.Close();
        }
    }
    EXPECT_EQ(id, Rows);
    EXPECT_TRUE(turns.Eof());
}

// A column's repeated texts come back sharing one string; texts of the same length that
// differ in one place, a column that stops repeating and then repeats again all read as stored.
TEST_F(FbQueryTest, RepeatedTextsReadAsStoredAndShareOneString)
{
    constexpr int Rows = 400;
    const QStringList codes { u"AB"_s, u"AC"_s, u"BC"_s, u"AB"_s, u"ÄB"_s, u"A"_s };
    const auto kurz = [&](int id) { return codes.at(id % codes.size()); };
    // repeats first, then every row its own, then repeats again
    const auto name
        = [](int id) { return id > 100 && id <= 300 ? u"Name %1"_s.arg(id) : u"Name %1"_s.arg(id % 3); };
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into T (ID, KURZ, NAME) values (:ID, :KURZ, :NAME)"_s);
        for (int id = 1; id <= Rows; ++id) {
            q.ParamAsInteger(u"ID"_s, id);
            q.ParamAsString(u"KURZ"_s, kurz(id));
            q.ParamAsString(u"NAME"_s, name(id));
            q.ExecSQL();
        }
        tr.Commit();
    }
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select ID, KURZ, NAME from T order by ID"_s);
    q.Open();
    QString first;
    for (int id = 1; !q.Eof(); q.Next(), ++id) {
        const QString k = q.FieldAsString(u"KURZ"_s);
        EXPECT_EQ(k, kurz(id).leftJustified(4)) << id;
        EXPECT_EQ(q.FieldAsString(u"NAME"_s), name(id)) << id;
        if (id == 1) {
            first = k;
        } else if (id == 1 + codes.size()) {
            EXPECT_EQ(k.constData(), first.constData()); // the same value, the same string
        }
    }
}

// Reads by name find their columns however the names are spelled, ordered or built,
// on every row and after the statement changed.
TEST_F(FbQueryTest, FieldsByNameFoundInAnyOrderAndSpelling)
{
    {
        TFbTransaction tr(db);
        tr.ExecuteImmediate(u"insert into T (ID, NAME, BETRAG) values (1, 'Anna', 1.5)"_s);
        tr.ExecuteImmediate(u"insert into T (ID, NAME, BETRAG) values (2, 'Bernd', 2.5)"_s);
        tr.ExecuteImmediate(u"insert into T (ID, NAME, BETRAG) values (3, 'Clara', 3.5)"_s);
        tr.Commit();
    }
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select ID, NAME, BETRAG as SUMME from T order by ID"_s);
    q.Open();
    const QStringList expectedNames { u"Anna"_s, u"Bernd"_s, u"Clara"_s };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ASSERT_FALSE(q.Eof());
        // Row 1 leaves a read out, row 2 reads in another order with names built at run time.
        if (row == 1) {
            EXPECT_EQ(q.FieldAsString(u"name"_s), expectedNames[row]);
        } else if (row == 2) {
            EXPECT_EQ(q.FieldAsCurrency(u"Sum"_s + u"me"_s).Raw(), 35000);
            EXPECT_EQ(q.FieldAsString(QString(u"NAME"_s).toLower()), expectedNames[row]);
            EXPECT_EQ(q.FieldAsInteger(u"Id"_s), row + 1);
        } else {
            EXPECT_EQ(q.FieldAsInteger(u"ID"_s), row + 1);
            EXPECT_EQ(q.FieldAsString(u"NAME"_s), expectedNames[row]);
            EXPECT_EQ(q.FieldAsCurrency(u"SUMME"_s).Raw(), 15000);
        }
        EXPECT_EQ(q.FieldIndex(u"BETRAG"_s), -1); // the alias hides the column name
        EXPECT_THROW(q.FieldAsString(u"FEHLT"_s), EDatabaseError);
        q.Next();
    }
    EXPECT_TRUE(q.Eof());

    // The same names on another statement stand for other columns.
    q.SetSQLText(u"select BETRAG as ID, ID as NAME from T where ID = 2"_s);
    q.Open();
    EXPECT_EQ(q.FieldAsString(u"ID"_s), u"2.5000"_s);
    EXPECT_EQ(q.FieldAsInteger(u"NAME"_s), 2);
    EXPECT_EQ(q.FieldIndex(u"SUMME"_s), -1);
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

// Row after row the values may come in another order, spelling or string: each lands at its
// own marker, and the last value given for a name counts.
TEST_F(FbQueryTest, ValuesFindTheirMarkersInAnyOrderOfTheCalls)
{
    using TCalls = std::vector<std::pair<QString, QString>>;
    const QString kurz = u"KU"_s + u"RZ"_s; // a string of its own
    const struct
    {
        const char *Name;
        TCalls Calls;
        QString Stored;
    } rows[] = {
        { "statement order", { { u"ID"_s, u"1"_s }, { u"KURZ"_s, u"a"_s }, { u"NAME"_s, u"eins"_s } },
            u"1a   eins"_s },
        { "reversed", { { u"NAME"_s, u"zwei"_s }, { u"KURZ"_s, u"b"_s }, { u"ID"_s, u"2"_s } },
            u"2b   zwei"_s },
        { "lower case", { { u"id"_s, u"3"_s }, { u"kurz"_s, u"c"_s }, { u"name"_s, u"drei"_s } },
            u"3c   drei"_s },
        { "another string", { { u"ID"_s, u"4"_s }, { kurz, u"d"_s }, { u"NAME"_s, u"vier"_s } },
            u"4d   vier"_s },
        { "a name twice",
            { { u"ID"_s, u"5"_s }, { u"KURZ"_s, u"x"_s }, { u"NAME"_s, u"fünf"_s }, { u"KURZ"_s, u"e"_s } },
            u"5e   fünf"_s },
    };
    {
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(u"insert into T (ID, KURZ, NAME) values (:ID, :KURZ, :NAME)"_s);
        for (const auto &row : rows) {
            SCOPED_TRACE(row.Name);
            for (const auto &[param, value] : row.Calls)
                q.ParamAsString(param, value);
            q.ExecSQL();
        }
        tr.Commit();
    }
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(
            Scalar(u"select ID || KURZ || NAME from T where ID = :P1"_s, row.Stored.left(1)), row.Stored);
    }
}

// The rows a statement changed, for inserts, updates and deletes alike.
TEST_F(FbQueryTest, RowsAffectedByTheLastStatement)
{
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    const struct
    {
        const char *Name;
        QString Sql;
        qint64 Rows;
    } cases[] = {
        { "insert", u"insert into T (ID) values (1)"_s, 1 },
        { "another insert",
            u"insert into T (ID) select 2 from RDB$DATABASE union all select 3 from RDB$DATABASE"_s, 2 },
        { "update", u"update T set NAME = 'x' where ID >= 2"_s, 2 },
        { "delete of nothing", u"delete from T where ID = 99"_s, 0 },
        { "delete", u"delete from T"_s, 3 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        q.SetSQLText(c.Sql);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), c.Rows);
        EXPECT_EQ(q.RowsAffected(), c.Rows); // asked again
    }
}

// Each save makes its queries anew, which take up the statement of the text and the message
// the last query laid out for it: values of other kinds, NULLs and longer texts still arrive.
TEST_F(FbQueryTest, AStatementTakenUpByTheNextQueryOfItsTextTakesValuesOfAnyKind)
{
    const QString longText = QString(70000, u'ä') + u"Ende"_s;
    const struct
    {
        const char *Label;
        std::optional<QString> Name, Text;
        std::optional<QVariant> Betrag;
    } cases[] = {
        { "short texts, an amount", u"Anna"_s, u"kurz"_s, QVariant::fromValue(Currency::FromRaw(125000)) },
        { "NULLs", std::nullopt, std::nullopt, std::nullopt },
        { "a text field longer than a message holds, an integer", u"Müller-Lüdenscheidt"_s, longText,
            QVariant(qint64(7)) },
        { "short again, a float", u"Ö"_s, u"wieder kurz"_s, QVariant(2.5) },
    };
    const QString insert = u"insert into T (ID, NAME, TEXT, BETRAG) values (:ID, :NAME, :TEXT, :BETRAG)"_s;
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        TFbTransaction tr(db);
        TFbQuery q(db, tr);
        q.SetSQLText(insert);
        q.ParamAsInteger(u"ID"_s, ++id);
        c.Name ? q.ParamAsString(u"NAME"_s, *c.Name) : q.ParamIsNull(u"NAME"_s);
        c.Text ? q.ParamAsString(u"TEXT"_s, *c.Text) : q.ParamIsNull(u"TEXT"_s);
        if (!c.Betrag)
            q.ParamIsNull(u"BETRAG"_s);
        else if (c.Betrag->metaType() == QMetaType::fromType<Currency>())
            q.ParamAsCurrency(u"BETRAG"_s, c.Betrag->value<Currency>());
        else if (c.Betrag->typeId() == QMetaType::LongLong)
            q.ParamAsInteger(u"BETRAG"_s, c.Betrag->toLongLong());
        else
            q.ParamAsFloat(u"BETRAG"_s, c.Betrag->toDouble());
        q.ExecSQL();
        tr.Commit();
    }
    TFbTransaction tr(db);
    TFbQuery q(db, tr);
    q.SetSQLText(u"select NAME, TEXT, BETRAG from T order by ID"_s);
    q.Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldIsNull(u"NAME"_s), !c.Name);
        EXPECT_EQ(q.FieldAsString(u"NAME"_s), c.Name.value_or(QString()));
        EXPECT_EQ(q.FieldAsString(u"TEXT"_s), c.Text.value_or(QString()));
        EXPECT_EQ(q.FieldIsNull(u"BETRAG"_s), !c.Betrag);
        if (c.Betrag) {
            EXPECT_EQ(q.FieldAsCurrency(u"BETRAG"_s),
                c.Betrag->metaType() == QMetaType::fromType<Currency>()
                    ? c.Betrag->value<Currency>()
                    : Currency::FromDouble(c.Betrag->toDouble()));
        }
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}
