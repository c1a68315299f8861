/*
 * Checks both directions between the options, a flag and a set of class bits, and their JSON text
 * with the keys GS and KS.
 */
#include "Core/RahmenplanOptionen.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RahmenplanOptionen, JsonIsCompactWithItsKeysInOrder)
{
    EXPECT_EQ(RahmenplanOptionsToJson({}), u"{\"GS\":false,\"KS\":0}"_s);
    // The class bits are written as one decimal number: 32 | 512 is 544.
    EXPECT_EQ(RahmenplanOptionsToJson({ true, 32 | 512 }), u"{\"GS\":true,\"KS\":544}"_s);
}

TEST(RahmenplanOptionen, ReadingTakesWhatItCanAndKeepsTheRest)
{
    const struct
    {
        const char *name;
        QString text;
        TRahmenplanOptionen expected;
    } cases[] = {
        { "both keys", u"{\"GS\":true,\"KS\":65536}"_s, { true, 65536 } },
        { "blanks and other order", u" { \"KS\" : 32 , \"GS\" : false } "_s, { false, 32 } },
        { "empty text", u""_s, { true, 640 } },
        { "no JSON", u"GS=1"_s, { true, 640 } },
        { "an array", u"[1,2]"_s, { true, 640 } },
        { "only KS", u"{\"KS\":1024}"_s, { true, 1024 } },
        { "wrong types", u"{\"GS\":\"ja\",\"KS\":\"viele\"}"_s, { true, 640 } },
        { "a fraction is no class set", u"{\"KS\":1.5}"_s, { true, 640 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The preset values show which key was really read. Text holding only KS 1024 must give {
        // true, 1024 }, while unusable text must leave { true, 640 }.
        TRahmenplanOptionen options { true, 640 };
        RahmenplanOptionsFromJson(options, c.text);
        EXPECT_EQ(options, c.expected);
    }
}
