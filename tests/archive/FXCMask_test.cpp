/*
 * Checks the two mask matchers: one for names inside an archive, and one for names on disk that
 * also knows bracket sets.
 */
#include "archive/FXCMask.h"

#include <gtest/gtest.h>

TEST(FXCMask, EntryMaskRules)
{
    struct Case
    {
        const char* name;
        const char* mask;
        bool matches;
    };
    // Entry masks ignore case, let "*" run across "/", let "*.*" match names with no dot, let "*."
    // match only names with no dot, and drop a trailing dot from the name. "?" takes one
    // character, not one byte, and brackets match themselves.
    const Case cases[] = {
        {"properties", "properties", true},
        {"PROPERTIES", "properties", true},
        {"T.DB", "*.DB", true},
        {"T/X.DB", "*.DB", true},
        {"T.db", "*.DB", true},
        {"T.DBX", "*.DB", false},
        {"readme", "*.*", true},
        {"a.b.c", "*.*", true},
        {"readme", "*.", true},
        {"read.me", "*.", false},
        {"readme.", "readme", true},
        {"T.PX", "T.*", true},
        {"T", "T.*", false},
        {"ab", "a?", true},
        {"abc", "a?", false},
        {"工程.cll", "??.cll", true},
        {"x", "", false},
        {"QWERTYUI.DB", "qwertyui.*", true},
        {"a[1].cll", "a[1].cll", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FXCMask::IsInternalFileMatchMask(c.name, c.mask), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(FXCMask, DiskMaskRulesKnowSets)
{
    // Here "T." matches "T.*" but "T" does not, and "[!a-c]" matches any character outside the
    // set.
    EXPECT_TRUE(FXCMask::MatchesMask("T.", "T.*"));
    EXPECT_TRUE(FXCMask::MatchesMask("b1", "[a-c]?"));
    EXPECT_FALSE(FXCMask::MatchesMask("d1", "[a-c]?"));
    EXPECT_TRUE(FXCMask::MatchesMask("d1", "[!a-c]1"));
    EXPECT_FALSE(FXCMask::MatchesMask("T", "T.*"));
}
