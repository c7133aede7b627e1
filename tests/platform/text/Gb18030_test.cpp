/*
 * Checks conversion between UTF-8 and the legacy double-byte encoding. Chinese text with ascii
 * round-trips, a character whose trail byte is the backslash survives both ways, and bytes that
 * cannot convert become substitutes.
 */
#include "platform/text/Gb18030.h"

#include <gtest/gtest.h>

TEST(Gb18030, RoundTripsChineseAndAscii)
{
    const std::string utf8 = "岱衡施工资料管理系统 abc.kpj";
    const std::string legacy = Gb18030::fromUtf8(utf8);
    // Differing bytes show the conversion really ran, so the round trip below is not text passed
    // through unchanged.
    EXPECT_NE(legacy, utf8);
    EXPECT_EQ(Gb18030::toUtf8(legacy), utf8);
}

TEST(Gb18030, KeepsTrailByte5C)
{
    // A double-byte character whose trail byte is the backslash.
    const std::string withBackslashTrail("\x95\x5C", 2);
    const std::string utf8 = Gb18030::toUtf8(withBackslashTrail);
    EXPECT_EQ(Gb18030::fromUtf8(utf8), withBackslashTrail);
}

TEST(Gb18030, ReplacesInvalidBytes)
{
    EXPECT_EQ(Gb18030::toUtf8(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
    EXPECT_EQ(Gb18030::fromUtf8(std::string("a\xFF", 2)), "a?");
}
