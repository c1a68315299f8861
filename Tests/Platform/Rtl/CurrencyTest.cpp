#include "Platform/Rtl/Currency.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Currency, ParsesGermanAndPlainForms)
{
    const struct
    {
        const char *name;
        QString text;
        bool ok;
        int64_t raw;
    } cases[] = {
        { "decimal comma", u"1234,56"_s, true, 12345600 },
        { "thousands point", u"1.234,56 €"_s, true, 12345600 },
        { "negative whole", u"-3"_s, true, -30000 },
        { "single point is decimal", u"12.5"_s, true, 125000 },
        { "fifth decimal rounds up", u"0,00005"_s, true, 1 },
        { "letters", u"12a"_s, false, 0 },
        { "empty", u""_s, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Currency v;
        EXPECT_EQ(Currency::TryParse(c.text, v), c.ok);
        if (c.ok)
            EXPECT_EQ(v.Raw(), c.raw);
    }
}

TEST(Currency, FormatsGermanWithRounding)
{
    EXPECT_EQ(Currency::FromRaw(12345600).ToString(), u"1.234,56"_s);
    EXPECT_EQ(Currency::FromRaw(-12345650).ToString(), u"-1.234,57"_s);
    EXPECT_EQ(Currency::FromRaw(-40).ToString(), u"0,00"_s);
    EXPECT_EQ(Currency::FromRaw(10000000000000).ToString(0), u"1.000.000.000"_s);
    EXPECT_EQ(Currency::FromDouble(19.99).Raw(), 199900);
}
