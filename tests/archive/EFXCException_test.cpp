/*
 * Checks how an archive exception builds its message and its error index from a native code. The
 * message is the table text for that code with each "%s" filled from the arguments, an optional
 * archive name and ": " in front, then " - Native error: " and the code padded with zeros to five
 * digits. ErrorCode() gives the index the native code maps to, and 0 for codes the table does not
 * hold.
 */
#include "archive/EFXCException.h"

#include <gtest/gtest.h>

TEST(EFXCException, ComposesTableTextAndFiveDigitCode)
{
    struct Case
    {
        EFXCException error;
        const char* text;
        int errorCode;
    };
    // Code 12 without arguments keeps its "%s" as it stands, and an empty archive name adds no
    // prefix. Codes 58, 61 and 123456 give "Unknown error" and index 0, and 123456 already has six
    // digits, so it is printed without padding.
    const Case cases[] = {
        {EFXCException(8),
         "Invalid size or check sum of file or unsupported compression format - Native error: "
         "00008",
         4},
        {EFXCException(15, {"properties"}), "File \"properties\" not found - Native error: 00015",
         6},
        {EFXCException(12), "File \"%s\" not found - Native error: 00012", 6},
        {EFXCException(34, {"100", "40"}),
         "Invalid compressed size, rfs.size = 100, count = 40 - Native error: 00034", 17},
        {EFXCException(61), "Unknown error - Native error: 00061", 0},
        {EFXCException(58), "Unknown error - Native error: 00058", 0},
        {EFXCException(123456), "Unknown error - Native error: 123456", 0},
        {EFXCException(20, {"/tmp/x"}), "Cannot create directory \"/tmp/x\" - Native error: 00020",
         10},
        {EFXCException(56), "MakeSFX error - Native error: 00056", 33},
        {EFXCException(15, {"properties"}, "Archive1"),
         "Archive1: File \"properties\" not found - Native error: 00015", 6},
        {EFXCException(13, {}, ""), "Archive is not open - Native error: 00013", 7},
        {EFXCException(41, {"big.DB"}, ""),
         "Cannot compress file 'big.DB'. Zip64 mode is not enabled - Native error: 00041", 23},
        {EFXCException(37),
         "Archive is open. You should close it beore performing this operation. - Native error: "
         "00037",
         20},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.error.what(), c.text);
        EXPECT_EQ(c.error.ErrorCode(), c.errorCode) << c.text;
    }
}

TEST(EFXCException, MapsEveryNativeCodeOfTheTable)
{
    // Pairs of native code and expected index: several codes share an index, such as 1, 21 and 24
    // giving 1, 22 and 25 giving 11, and 41 and 43 giving 23.
    const std::pair<int, int> samples[] = {
        {0, 0},   {1, 1},   {21, 1},  {22, 11}, {41, 23}, {24, 1},  {5, 2},   {6, 3},
        {29, 5},  {54, 6},  {14, 7},  {17, 8},  {23, 9},  {25, 11}, {26, 13}, {27, 14},
        {28, 15}, {32, 16}, {35, 18}, {36, 19}, {39, 21}, {40, 22}, {43, 23}, {44, 24},
        {46, 25}, {47, 26}, {48, 27}, {49, 28}, {50, 29}, {51, 30}, {52, 31}, {55, 32}};
    for (const auto& [native, index] : samples)
        EXPECT_EQ(EFXCException::ErrorCodeFor(native), index) << native;
}
