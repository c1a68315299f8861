/*
 * Checks that text survives the way to Windows-1252 bytes and back, and that a character outside
 * that set becomes a question mark.
 */
#include "Platform/Rtl/Ansi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Ansi, RoundTripsWindows1252)
{
    const QString text = u"Müller € „Öztürk“ ß"_s;
    const QByteArray bytes = ToAnsi(text);
    EXPECT_EQ(bytes, QByteArray("M\xFCller \x80 \x84\xD6zt\xFCrk\x93 \xDF"));
    EXPECT_EQ(FromAnsi(bytes), text);
    EXPECT_EQ(ToAnsi(u"Ωx"_s), QByteArray("?x"));
    EXPECT_FALSE(IsAnsiRepresentable(u"Ω"_s));
}
