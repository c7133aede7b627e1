/*
 * Parameterised cases for FormulaReferences::shift, which rewrites cell references in formula text
 * when count rows or columns are inserted (positive count) or deleted (negative) at a zero-based
 * position. Each case carries the formula, axis, position, count and the exact text expected back.
 * PrintTo labels a failing case by its formula, position and signed count.
 */
#include "platform/formula/FormulaReferences.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using Axis = FormulaReferences::Axis;

struct ShiftCase
{
    const char* formula;
    Axis axis;
    int pos;
    int count;
    const char* expected;
};

// gtest uses this to name a failing case instead of printing the struct's raw bytes.
void PrintTo(const ShiftCase& c, std::ostream* out)
{
    *out << c.formula << " @" << c.pos << (c.count > 0 ? " +" : " ") << c.count;
}

class FormulaReferencesTest : public testing::TestWithParam<ShiftCase>
{
};

TEST_P(FormulaReferencesTest, ReferencesFollowRowsAndColumns)
{
    // E.g. deleting 4 rows at row 1 (rows "2" to "5") removes all of B2:B5 and the range becomes
    // #REF!. Deleting 3 at row 4 removes only the end row "5", so B2:B5 shrinks to B2:B4. Quoted
    // text, function names such as LOG10 and numbers such as 1.5E3 stay as they are, and spaces
    // around ':' are dropped.
    const ShiftCase& c = GetParam();
    EXPECT_EQ(FormulaReferences::shift(QString::fromUtf8(c.formula), c.axis, c.pos, c.count)
                  .toStdString(),
              c.expected);
}

// Rows and columns are counted from 0: row 2 is the third row ("3").
INSTANTIATE_TEST_SUITE_P(Cases, FormulaReferencesTest,
                         testing::Values(ShiftCase{"=SUM(B2:B5)", Axis::Rows, 2, 1, "=SUM(B2:B6)"},
                                         ShiftCase{"=SUM(B2:B5)", Axis::Rows, 1, -4, "=SUM(#REF!)"},
                                         ShiftCase{"=SUM(B2:B5)", Axis::Rows, 0, -2, "=SUM(B1:B3)"},
                                         ShiftCase{"=SUM(B2:B5)", Axis::Rows, 4, -3, "=SUM(B2:B4)"},
                                         ShiftCase{"=SUM(B5:B2)", Axis::Rows, 2, 2, "=SUM(B7:B2)"},
                                         ShiftCase{"=A1+$C$3*c4", Axis::Rows, 1, 2, "=A1+$C$5*C6"},
                                         ShiftCase{"=A1+B1", Axis::Rows, 0, -1, "=#REF!+#REF!"},
                                         ShiftCase{"=A1+C1", Axis::Cols, 1, -1, "=A1+B1"},
                                         ShiftCase{"=A1+B1", Axis::Cols, 1, -1, "=A1+#REF!"},
                                         ShiftCase{"=SUM(A1:D1)", Axis::Cols, 1, 3, "=SUM(A1:G1)"},
                                         ShiftCase{"=\"A3\"&A3", Axis::Rows, 0, 1, "=\"A3\"&A4"},
                                         ShiftCase{"=LOG10(A10)+1.5E3", Axis::Rows, 0, 1,
                                                   "=LOG10(A11)+1.5E3"},
                                         ShiftCase{"=A1 : A3", Axis::Rows, 1, 1, "=A1:A4"},
                                         ShiftCase{"=#REF!+A2", Axis::Rows, 0, 1, "=#REF!+A3"},
                                         ShiftCase{"=A1", Axis::Rows, 5, 1, "=A1"}));

} // namespace
