/*
 * Checks CellTextTable's conversions between tab-separated clipboard text and rows of strings,
 * including the quoting of fields that hold breaks, tabs and quotes. It also checks the one-cell
 * plainText form. Finally it checks CellAxis offsets and hit tests over scaled and hidden item
 * sizes.
 */
#include "platform/cellview/CellAxis.h"
#include "platform/cellview/CellTextTable.h"

#include <gtest/gtest.h>

namespace {

using Table = QList<QStringList>;

struct TextCase
{
    const char* name;
    const char* text;
    Table table;
};

class CellTextTableRead : public testing::TestWithParam<TextCase>
{
};

TEST_P(CellTextTableRead, ReadsWhatOtherSpreadsheetsWrite)
{
    EXPECT_EQ(CellTextTable::fromText(QString::fromUtf8(GetParam().text)), GetParam().table);
}

// A final line break adds no row and a lone LF also ends a row. A quoted LF is stored as CRLF, a
// doubled quote inside quotes is one quote, and a quote inside an unquoted field is plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellTextTableRead,
    testing::Values(TextCase{"empty", "", {}}, TextCase{"oneValue", "合格", {{"合格"}}},
                    TextCase{"finalBreakAddsNoRow", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
                    TextCase{"lfOnly", "a\nb", {{"a"}, {"b"}}},
                    TextCase{"emptyFields", "\tx\t\r\n", {{"", "x", ""}}},
                    TextCase{"quotedBreakBecomesCrLf", "\"1\n2\"\tz", {{"1\r\n2", "z"}}},
                    TextCase{"doubledQuotes", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
                    TextCase{"quoteInsideIsPlain", "5\"\tx", {{"5\"", "x"}}},
                    TextCase{"unterminatedQuoteKeepsRest", "\"abc", {{"abc"}}}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(CellTextTable, WritesTabsAndQuotesThatReadBack)
{
    const Table table = {{"a", "line1\r\nline2", "tab\there"}, {"\"q\"", "", "混凝土"}};
    // Fields holding CRLF, a tab or a quote are wrapped in quotes with each inner quote doubled,
    // and every row ends with CRLF, so fromText gives back the same table.
    const QString text = CellTextTable::toText(table);
    EXPECT_EQ(text, QStringLiteral(
                        "a\t\"line1\r\nline2\"\t\"tab\there\"\r\n\"\"\"q\"\"\"\t\t混凝土\r\n"));
    EXPECT_EQ(CellTextTable::fromText(text), table);
}

// What other programs get of one cell: a number on one line with its sign, however the
// worksheet sets it; every other text as it is.
TEST(CellTextTable, PlainTextPutsANumberOnOneLine)
{
    // Only a sign line followed by a number is joined: +\r\nabc and -\r\n-4 stay as they are, and
    // so does a text of two numbers on two lines.
    const std::pair<const char*, const char*> cases[] = {
        {"+\r\n80", "+80"},
        {"-\r\n4", "-4"},
        {"+\n1.50", "+1.50"},
        {"-\r\n0.5", "-0.5"},
        {"80", "80"},
        {"007", "007"},
        {"", ""},
        {"+\r\nabc", "+\r\nabc"},
        {"-\r\n-4", "-\r\n-4"},
        {"1\r\n2", "1\r\n2"},
        {"合格\r\n不合格", "合格\r\n不合格"},
    };
    for (const auto& [cell, plain] : cases)
        EXPECT_EQ(CellTextTable::plainText(QString::fromUtf8(cell)), QString::fromUtf8(plain))
            << cell;
}

TEST(CellAxis, OffsetsFollowTheScaledSizesWithoutDrift)
{
    CellAxis axis;
    // Each of the 1000 items of 15 scaled by 1.1 is 16.5 wide, so the total is 16500 and
    // position(500) is 8250, not 500 rounded items of 17. indexAt gives -1 before the start and
    // the count, 1000, at the end.
    axis.setSizes(QVector<int>(1000, 15), 1.1);
    EXPECT_EQ(axis.count(), 1000);
    EXPECT_EQ(axis.total(), 16500);
    EXPECT_EQ(axis.position(500), 8250);
    EXPECT_EQ(axis.indexAt(0), 0);
    EXPECT_EQ(axis.indexAt(8249), 499);
    EXPECT_EQ(axis.indexAt(8250), 500);
    EXPECT_EQ(axis.indexAt(-1), -1);
    EXPECT_EQ(axis.indexAt(16500), 1000);

    // Hidden items are skipped by hit tests.
    axis.setSizes({10, 0, -5, 10}, 1.0);
    // With sizes 10, 0, -5 and 10 the total is 20, so the negative size counts as nothing, and
    // offset 10 lands on item 3, past the two empty ones.
    EXPECT_EQ(axis.indexAt(10), 3);
    EXPECT_EQ(axis.size(1), 0);
    EXPECT_EQ(axis.total(), 20);
}

} // namespace
