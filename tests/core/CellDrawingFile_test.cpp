#include "core/CellDrawingFile.h"

#include <gtest/gtest.h>

TEST(CellDrawingFile, NamesKeyShortestAndLocaleFree)
{
    struct Case
    {
        double pt;
        int sheet;
        const char* label;
        const char* name;
    } cases[] = {
        {12, 0, "B3", "12!0!B3"},
        {3203.5, 2, "AA10", "3203.5!2!AA10"},
        {0.1, 0, "A1", "0.1!0!A1"},
        {123456789012.25, 1, "C7", "123456789012.25!1!C7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellDrawingFile::Name(c.pt, c.sheet, QString::fromLatin1(c.label)),
                  QString::fromLatin1(c.name));
}
