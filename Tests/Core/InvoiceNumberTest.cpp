/*
 * Turns a running number into invoice text through a pattern and reads the number back out of such
 * text. The fixture fixes the clock for each test, because the date placeholders take their text
 * from the current day. One test checks written text against literals, one feeds the formatter's
 * output to the parser, and one gives the parser input that is typed, edited or unusable.
 */
#include "Core/u_Utilities.h"

#include <climits>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class InvoiceNumberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With 5 March 2024 the day and the month are single digits, so the tables also show the
        // leading zeros, as in 05.03.2024.
        SetClock([] { return EncodeDateTime(2024, 3, 5, 11, 30); });
    }
    void TearDown() override { SetClock({}); }
};

} // namespace

TEST_F(InvoiceNumberTest, PlaceholdersExpandToTodayAndAMinimumWidth)
{
    // In the first row JAHR_KURZ gives 24, MONAT 03 and LFDNR_FMT3 017, and -01 is copied, which
    // makes 2403017-01.
    const struct
    {
        const char *name;
        QString pattern;
        int lfdNr;
        QString expected;
    } cases[] = {
        { "default pattern", u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s, 17, u"2403017-01"_s },
        { "a minimum width, not a cut", u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s, 1234, u"24031234-01"_s },
        { "full date and blanks", u"<TAG>.<MONAT>.<JAHR_LANG> Nr. <LFDNR_FMT4>"_s, 5,
            u"05.03.2024 Nr. 0005"_s },
        { "five digits", u"<LFDNR_FMT5>"_s, 42, u"00042"_s },
        { "every occurrence", u"<LFDNR_FMT3>/<LFDNR_FMT3>"_s, 7, u"007/007"_s },
        { "lower case is literal", u"<tag>-<LFDNR_FMT3>"_s, 1, u"<tag>-001"_s },
        { "unknown placeholder is literal", u"<FOO><LFDNR_FMT3>"_s, 1, u"<FOO>001"_s },
        { "no placeholder", u"RE-2024"_s, 9, u"RE-2024"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatRechnungsnummer(c.pattern, c.lfdNr), c.expected);
    }
}

TEST_F(InvoiceNumberTest, EveryNumberTheFormatWritesIsReadBack)
{
    const QString patterns[] = {
        u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s,
        u"RE <JAHR_LANG>/<LFDNR_FMT4>"_s,
        u"  <LFDNR_FMT4>  "_s,
        u"<LFDNR_FMT5>"_s,
        u"<TAG>.<MONAT>.<JAHR_LANG> Nr. <LFDNR_FMT3>"_s,
        u"<LFDNR_FMT3>01"_s, // digits right after the number
        u"<LFDNR_FMT3>1<TAG>"_s,
        u"R<LFDNR_FMT3>-<LFDNR_FMT4>"_s, // the number twice
        u"'A'<LFDNR_FMT3>"_s, // quotes are literal
        u"<FOO>-<LFDNR_FMT3>-<tag>"_s,
        u"Rg. <LFDNR_FMT5> (Filiale 2)"_s,
    };
    // 999 and 1000, like 99999 and 100000, lie on both sides of a width limit, where the text
    // grows by a digit; INT_MAX is the largest value an int can hold.
    const int numbers[] = { 0, 1, 17, 99, 999, 1000, 1234, 99999, 100000, 123456, INT_MAX };
    for (const QString &pattern : patterns)
        for (const int n : numbers) {
            const QString nummer = FormatRechnungsnummer(pattern, n);
            SCOPED_TRACE(pattern.toStdString() + " / " + nummer.toStdString());
            // Number 17 in the pattern LFDNR_FMT3 followed by 01 is written as 01701 and has to
            // come back as 17, not 1701.
            EXPECT_EQ(ParseRechnungsnummer(nummer, pattern), n);
        }
}

TEST_F(InvoiceNumberTest, NumbersThatDoNotFitGiveTheErrorValues)
{
    const QString standard = u"<JAHR_KURZ><MONAT><LFDNR_FMT3>-01"_s;
    // -1 means that no number could be read, -2 that the text before the number differs from the
    // pattern's. Text after the number does not lead to an error, so 2403017-02 still gives 17.
    const struct
    {
        const char *name;
        QString nummer;
        QString pattern;
        int expected;
    } cases[] = {
        { "the example", u"2403017-01"_s, standard, 17 },
        { "empty number", QString(), standard, -1 },
        { "empty pattern", u"2403017-01"_s, QString(), -1 },
        { "no running-number placeholder", u"RE-2024"_s, u"RE-2024"_s, -1 },
        { "shorter than the pattern", u"24"_s, standard, -1 },
        { "other literal before the number", u"RN-001"_s, u"RE-<LFDNR_FMT3>"_s, -2 },
        { "literal shorter than the pattern's", u"R"_s, u"RE-<LFDNR_FMT3>"_s, -2 },
        { "literals ignore case", u"re 2024/0005"_s, u"RE <JAHR_LANG>/<LFDNR_FMT4>"_s, 5 },
        { "no digits where the number stands", u"RE-abc"_s, u"RE-<LFDNR_FMT3>"_s, -1 },
        { "typed without leading zeros", u"RE-7"_s, u"RE-<LFDNR_FMT3>"_s, 7 },
        { "text after the number edited by hand", u"2403017-02"_s, standard, 17 },
        { "too large for a number", u"RE-99999999999"_s, u"RE-<LFDNR_FMT3>"_s, -1 },
        { "twelve placeholders over forty zeros", QString(40, u'0'), u"<LFDNR_FMT3>"_s.repeated(12), 0 },
        { "twelve placeholders, forty zeros and no match", QString(40, u'0') + u"X"_s,
            u"<LFDNR_FMT3>"_s.repeated(12), 0 },
        { "twelve placeholders, differing values", QString(40, u'0') + u"1X"_s,
            u"<LFDNR_FMT3>"_s.repeated(12), 1 },
    };
    // Forty digits can be shared out among twelve numbers in more than a billion ways, so a parser
    // that tried them all would stall on the last three rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseRechnungsnummer(c.nummer, c.pattern), c.expected);
    }
}
