#include "worksheet/AutoNumberFill.h"

#include "core/CellNoteProps.h"
#include "platform/cell/CellDocument.h"
#include "worksheet/CellJudge.h"
#include "worksheet/Unitpfunction.h"

#include <gtest/gtest.h>

namespace {

struct FillCase
{
    const char* max;
    const char* min;
    double range;
    bool isSigned;
    bool newLine;
    int precision;
    // Expected for r = 0, 16383 and 32767.
    const char* atZero;
    const char* atMiddle;
    const char* atTop;
};

QString fill(const FillCase& c, int r)
{
    return AutoNumberFill::MakeFillValue(QString::fromUtf8(c.max), QString::fromUtf8(c.min),
                                         c.range, c.isSigned, c.newLine, c.precision,
                                         [r] { return r; });
}

} // namespace

TEST(AutoNumberFill, MakeFillValueSpreadsFormatsAndSigns)
{
    const FillCase cases[] = {
        // Whole interval; a value that rounds to "0" gets no sign.
        {"[10]", "[0]", 1, true, true, 0, "0", "+\r\n5", "+\r\n10"},
        {"[10]", "[0]", 1, true, false, 0, "0", "+5", "+10"},
        // The middle 80 percent.
        {"[10]", "[0]", 0.8, false, true, 1, "1.0", "5.0", "9.0"},
        // Only a minimum: up to twice it; only a maximum: from 0; a negative minimum: up to 0.
        {"", "[5]", 1, false, false, 0, "5", "7", "10"},
        {"[8]", "", 1, false, false, 0, "0", "4", "8"},
        {"", "[-5]", 1, false, true, 0, "-\r\n5", "-\r\n3", "0"},
        {"", "[-5]", 1, false, false, 0, "-5", "-3", "0"},
        // Delimiters and blanks around the numbers; limits in either order.
        {" (0) ", "\t[10]", 1, false, false, 0, "10", "5", "0"},
        // Six significant digits first, then the decimals; large values in scientific form.
        {"[1234.5678]", "[1234.5678]", 1, false, false, 3, "1234.570", "1234.570", "1234.570"},
        {"[12.3456789]", "[12.3456789]", 1, false, false, 4, "12.3457", "12.3457", "12.3457"},
        {"[1234567.8]", "[1234567.8]", 1, false, false, 2, "1.23457E+06", "1.23457E+06",
         "1.23457E+06"},
        // Zero has no sign, whichever side it was rounded from.
        {"[0.001]", "[-0.001]", 1, true, true, 2, "0.00", "0.00", "0.00"},
        // Limits that are no finite number give nothing.
        {"[abc]", "[0]", 1, true, true, 0, "", "", ""},
        {"[10]", "x", 1, true, true, 0, "", "", ""},
        {"[inf]", "[0]", 1, true, true, 0, "", "", ""},
        {"[1e308]", "[-1e308]", 1, true, true, 0, "", "", ""},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::string(c.max) + " / " + c.min);
        EXPECT_EQ(fill(c, 0), QString::fromUtf8(c.atZero));
        EXPECT_EQ(fill(c, 16383), QString::fromUtf8(c.atMiddle));
        EXPECT_EQ(fill(c, 32767), QString::fromUtf8(c.atTop));
    }
}

TEST(AutoNumberFill, GetMaxMinReadsDesignRequirements)
{
    const std::pair<const char*, const char*> cases[] = {
        {"±5", "max=[5]\r\nmin=[-5]\r\n"},
        {"±3.5", "max=[3.5]\r\nmin=[-3.5]\r\n"},
        {"20，30", "max=[20]\r\nmin=[30]\r\n"},
        {"20,30", "max=[20]\r\nmin=[30]\r\n"},
        {"20, 30", "max=[20]\r\nmin=[30]\r\n"},
        {"10", "max=[10]\r\n"},
        {"20,mm", "max=[20]\r\n"},
        {"约10", ""},
        {"±abc", ""},
        {"", ""},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(GetMaxMin(QString::fromUtf8(text)), QString::fromUtf8(lines)) << text;
}

namespace {

// A form: the "设计要求" heading at (2, 1), requirements below it, measured cells right of it.
class AutoNumberFillPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.SetCols(8, 0);
        doc.SetRows(12, 0);
        doc.SetCellString(2, 1, 0, QStringLiteral("设计要求"));
        doc.SetCellString(2, 2, 0, QStringLiteral("±3"));
        doc.SetCellString(2, 3, 0, QStringLiteral("20，30"));
        // A requirement merged over rows 4 and 5.
        doc.MergeCells(2, 4, 2, 5, 0);
        doc.SetCellString(2, 4, 0, QStringLiteral("20,30"));
        doc.SetCellString(2, 6, 0, QStringLiteral("约10"));
        doc.SetCellString(2, 7, 0, QStringLiteral("±3"));
        // Left of the heading: never from it.
        doc.SetCellString(1, 2, 0, QString());
    }

    QList<AutoNumberFill::Fill> plan(const QList<QPoint>& cells, bool overwrite = false)
    {
        AutoNumberFill::Options options;
        options.isSigned = false;
        options.signNewLine = false;
        options.overwrite = overwrite;
        return AutoNumberFill(doc, judge).Plan(cells, 0, options, [] { return 32767; });
    }

    static QString valueAt(const QList<AutoNumberFill::Fill>& fills, int col, int row)
    {
        for (const AutoNumberFill::Fill& f : fills)
            if (f.col == col && f.row == row)
                return f.value;
        return QStringLiteral("(none)");
    }

    CellDocument doc;
    CellJudge judge{doc};
};

} // namespace

TEST_F(AutoNumberFillPlan, LimitsComeFromNotesRequirementsAndLimitColumns)
{
    doc.SetCellNote(3, 9, 0, QStringLiteral("max=[7]\r\nmin=[2]"));
    // Locked, read-only with own limits, merge-covered: left alone.
    doc.SetCellNote(4, 9, 0, QStringLiteral("max=[7]\r\nLocked=true"));
    doc.SetCellNote(5, 9, 0, QStringLiteral("max=[7]"));
    doc.SetCellInput(5, 9, 0, 5);
    doc.MergeCells(6, 9, 7, 9, 0);
    doc.SetCellNote(7, 9, 0, QStringLiteral("max=[7]"));
    // A bad limit skips the cell instead of clearing it.
    doc.SetCellNote(3, 10, 0, QStringLiteral("max=[abc]"));
    doc.SetCellString(3, 10, 0, QStringLiteral("keep"));
    // A read-only cell that compares with the limit column to its left.
    doc.SetCellString(3, 11, 0, QStringLiteral("√"));
    doc.SetCellNote(3, 11, 0, QStringLiteral("max=[4]\r\nmin=[1]"));
    doc.SetCellNote(4, 11, 0, QStringLiteral("ComEvaluate=TRUE"));
    doc.SetCellInput(4, 11, 0, 5);

    const QList<AutoNumberFill::Fill> fills = plan({{3, 2},
                                                    {3, 3},
                                                    {3, 4},
                                                    {3, 5},
                                                    {3, 6},
                                                    {3, 7},
                                                    {1, 2},
                                                    {2, 8},
                                                    {3, 9},
                                                    {4, 9},
                                                    {5, 9},
                                                    {7, 9},
                                                    {3, 10},
                                                    {4, 11}},
                                                   true);
    EXPECT_EQ(valueAt(fills, 3, 2), QStringLiteral("3"));
    // The first number is the maximum: r at its top gives it.
    EXPECT_EQ(valueAt(fills, 3, 3), QStringLiteral("20"));
    EXPECT_EQ(valueAt(fills, 3, 4), QStringLiteral("20"));
    EXPECT_EQ(valueAt(fills, 3, 5), QStringLiteral("20")) << "the requirement of a merged area";
    EXPECT_EQ(valueAt(fills, 3, 6), QStringLiteral("(none)"));
    EXPECT_EQ(valueAt(fills, 3, 7), QStringLiteral("3"));
    EXPECT_EQ(valueAt(fills, 1, 2), QStringLiteral("(none)")) << "left of the heading";
    EXPECT_EQ(valueAt(fills, 2, 8), QStringLiteral("(none)")) << "in the heading's column";
    EXPECT_EQ(valueAt(fills, 3, 9), QStringLiteral("7"));
    EXPECT_EQ(valueAt(fills, 4, 9), QStringLiteral("(none)")) << "locked";
    EXPECT_EQ(valueAt(fills, 5, 9), QStringLiteral("(none)")) << "read-only";
    EXPECT_EQ(valueAt(fills, 7, 9), QStringLiteral("(none)")) << "covered by a merge";
    EXPECT_EQ(valueAt(fills, 3, 10), QStringLiteral("(none)")) << "bad limit";
    EXPECT_EQ(valueAt(fills, 4, 11), QStringLiteral("4")) << "ComEvaluate";
}

TEST_F(AutoNumberFillPlan, TextIsKeptUnlessOverwriting)
{
    doc.SetCellString(3, 2, 0, QStringLiteral("1.5"));
    EXPECT_TRUE(plan({{3, 2}}).isEmpty());
    EXPECT_EQ(plan({{3, 2}}, true).value(0).value, QStringLiteral("3"));
}
