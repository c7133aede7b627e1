/*
 * Runs FormulaEngine::calculateAll over an in-memory TestSheet and checks the text written back
 * into formula cells. TestSheet keeps cell texts by position, answers merge anchors from a list of
 * rectangles, and records every computed value, flagging any write to a cell whose text does not
 * start with '='. The table test puts each formula into the last cell of one fixed sheet and reads
 * back what appears there. Further tests cover cycles, long dependency chains, merges, deep
 * nesting and label parsing.
 */
#include "platform/formula/CellLabel.h"
#include "platform/formula/FormulaEngine.h"
#include "platform/formula/FormulaSheet.h"

#include <QHash>
#include <QRect>
#include <gtest/gtest.h>

namespace {

// A sheet of texts addressed by label, with optional merges.
class TestSheet : public FormulaSheet
{
public:
    TestSheet(int cols, int rows) : cols(cols), rows(rows) {}

    void set(const char* label, const QString& text)
    {
        int col = 0;
        int row = 0;
        // A label that fails to parse stops the helper here instead of writing to (0,0).
        ASSERT_TRUE(CellLabel::fromLabel(QString::fromLatin1(label), &col, &row));
        texts[QPoint(col, row)] = text;
    }
    void set(const char* label, const char* text) { set(label, QString::fromUtf8(text)); }
    QString shown(const char* label) const
    {
        int col = 0;
        int row = 0;
        CellLabel::fromLabel(QString::fromLatin1(label), &col, &row);
        // A cell the engine never wrote shows a marker, so a missing write differs from an empty
        // result.
        return values.value(QPoint(col, row), QStringLiteral("<not written>"));
    }
    void merge(const QRect& rect) { merges.append(rect); }

    int columnCount() const override { return cols; }
    int rowCount() const override { return rows; }
    QString cellText(int col, int row) const override { return texts.value(QPoint(col, row)); }
    void setCellValue(int col, int row, const QString& value) override
    {
        // Non-fatal check, so the value is still recorded and later checks still run.
        EXPECT_TRUE(texts.value(QPoint(col, row)).startsWith(QLatin1Char('=')))
            << "value written to a plain cell";
        values[QPoint(col, row)] = value;
    }
    // The first rectangle containing the cell wins; a cell outside every merge anchors on itself.
    QPoint mergeAnchor(int col, int row) const override
    {
        for (const QRect& m : merges) {
            if (m.contains(col, row))
                return m.topLeft();
        }
        return QPoint(col, row);
    }

private:
    int cols;
    int rows;
    QHash<QPoint, QString> texts;
    QHash<QPoint, QString> values;
    QList<QRect> merges;
};

QString evaluate(const char* formula)
{
    // Ten columns by twenty rows makes J20 the last cell, so references into column K or row 21
    // fall outside the sheet and give #REF!.
    TestSheet sheet(10, 20);
    sheet.set("A1", "1");
    sheet.set("A2", "2");
    sheet.set("A3", "3");
    sheet.set("A4", "abc");
    // Padded with spaces yet read as 4 (=A5*2 gives 8), while B3's thousands separator keeps it
    // text.
    sheet.set("A5", " 4 ");
    sheet.set("B1", "-2.5");
    sheet.set("B2", "合格");
    sheet.set("B3", "1,000");
    sheet.set("C1", "=1/0");
    sheet.set("C2", "=A1+A2");
    // Signed numbers as the worksheet stores them: the sign on a line of its own.
    sheet.set("D1", "+\r\n10");
    sheet.set("D2", "-\r\n3");
    sheet.set("D3", "+\n2.5");
    // D4 has digits on both lines and D5 a sign with nothing after it; both stay text and give
    // #VALUE! in arithmetic.
    sheet.set("D4", "1\r\n2");
    sheet.set("D5", "+\r\n");
    sheet.set("J20", formula);
    FormulaEngine::calculateAll(sheet);
    return sheet.shown("J20");
}

} // namespace

TEST(FormulaEngine, Formulas)
{
    struct Case
    {
        const char* formula;
        const char* shown;
    };
    // Worked examples: =SUM(A1:B3) gives 3.5, adding 1+2+3 from column A and -2.5 from B1 while
    // the texts in B2 and B3 are skipped; the same texts named directly, as in =A4+1, give
    // #VALUE!. Unary minus binds tighter than ^ (=-2^2 gives 4) and ^ groups left (=2^3^2 gives
    // 64). With two errors the leftmost wins: =K1+1/0 gives #REF!, =1/0+K1 gives #DIV/0!. An empty
    // cell reads as 0 and as empty text.
    const Case cases[] = {
        // numbers and precedence
        {"=1+2*3", "7"},
        {"=(1+2)*3", "9"},
        {"=10-4-3", "3"},
        {"=12/4/3", "1"},
        {"=2^3^2", "64"},
        {"=-2^2", "4"},
        {"=2*-3", "-6"},
        {"=--3", "3"},
        {"=+5", "5"},
        {"=1-2*3^2", "-17"},
        {"= 1 + 2 ", "3"},
        {"=.5+1e2", "100.5"},
        {"=0.1+0.2", "0.3"},
        {"=1/3", "0.333333333333333"},
        {"=2/4", "0.5"},
        {"=-0", "0"},
        {"=1e15*1000", "1e+18"},
        {"=123456789012", "123456789012"},
        // references and ranges
        {"=A1+A2*A3", "7"},
        {"=$A$1+a2", "3"},
        {"=A5*2", "8"},
        {"=B1", "-2.5"},
        {"=A9", "0"},
        {"=A9+1", "1"},
        {"=C2*10", "30"},
        {"=SUM(A1:A5)", "10"},
        {"=SUM(A3:A1)", "6"},
        {"=SUM(A1:B3)", "3.5"},
        {"=SUM(A1,A4,5)", "6"},
        {"=A1:A3", "#VALUE!"},
        {"=K1", "#REF!"},
        {"=A21", "#REF!"},
        {"=SUM(A1:K1)", "#REF!"},
        // text
        {"=\"a\"&\"b\"", "ab"},
        {"=\"say \"\"hi\"\"\"", "say \"hi\""},
        {"=A4&A1&B2", "abc1合格"},
        {"=1+2&3", "33"},
        {"=\"x\"&1/4", "x0.25"},
        {"=\"3\"+1", "4"},
        {"=A4+1", "#VALUE!"},
        {"=B3+1", "#VALUE!"},
        {"=A9&\"x\"", "x"},
        {"=D1*2", "20"},
        {"=D2*2", "-6"},
        {"=D3*2", "5"},
        {"=SUM(D1:D3)", "9.5"},
        {"=D4*1", "#VALUE!"},
        {"=D5*1", "#VALUE!"},
        // comparisons
        {"=1<2", "TRUE"},
        {"=2<=1", "FALSE"},
        {"=1+1=2", "TRUE"},
        {"=A1<>A2", "TRUE"},
        {"=\"abc\"=A4", "TRUE"},
        {"=\"ABC\"=A4", "TRUE"},
        {"=\"b\">\"a\"", "TRUE"},
        {"=9<\"a\"", "TRUE"},
        {"=A9=0", "TRUE"},
        {"=A9=\"\"", "TRUE"},
        {"=1&2=\"12\"", "TRUE"},
        // functions
        {"=sum(1,2,3)", "6"},
        {"=AVERAGE(A1:A3)", "2"},
        {"=AVERAGE(A4)", "#DIV/0!"},
        {"=MAX(A1:A3,B1)", "3"},
        {"=MIN(A1:B1)", "-2.5"},
        {"=MAX(A4)", "0"},
        {"=COUNT(A1:B3)", "4"},
        {"=COUNT(1,\"2\",\"x\")", "2"},
        {"=COUNTA(A1:B3)", "6"},
        {"=COUNTA(A1:A9)", "5"},
        {"=ROUND(2.5,0)", "3"},
        {"=ROUND(-2.5,0)", "-3"},
        {"=ROUND(1.005,2)", "1.01"},
        {"=ROUND(1234,-2)", "1200"},
        {"=ROUND(-1250,-2)", "-1300"},
        {"=ROUND(1)", "#VALUE!"},
        {"=ABS(B1)", "2.5"},
        {"=IF(A1>0,\"yes\",\"no\")", "yes"},
        {"=IF(A1>5,\"yes\",\"no\")", "no"},
        {"=IF(0,1)", "FALSE"},
        {"=IF(1,2,1/0)", "2"},
        {"=IF(A4,1,2)", "#VALUE!"},
        {"=AND(1,A1>0)", "TRUE"},
        {"=AND(A1:A3,0)", "FALSE"},
        {"=OR(0,A1=2)", "FALSE"},
        {"=OR(A4)", "#VALUE!"},
        {"=NOT(A1)", "FALSE"},
        {"=NOT(1,2)", "#VALUE!"},
        {"=IF(AND(A1=1,NOT(A2=1)),SUM(A1:A3)*2,0)", "12"},
        // errors and their propagation
        {"=1/0", "#DIV/0!"},
        {"=C1+1", "#DIV/0!"},
        {"=SUM(C1,A1)", "#DIV/0!"},
        {"=K1+1/0", "#REF!"},
        {"=1/0+K1", "#DIV/0!"},
        {"=C1&\"x\"", "#DIV/0!"},
        {"=COUNT(C1,A1)", "1"},
        {"=0^-1", "#DIV/0!"},
        {"=(-8)^0.5", "#NUM!"},
        {"=10^400", "#NUM!"},
        {"=1e999", "#NUM!"},
        {"=FOO(1)", "#NAME?"},
        {"=abc", "#NAME?"},
        {"=XFE1", "#NAME?"},
        {"=", "#ERROR!"},
        {"=1+", "#ERROR!"},
        {"=(1", "#ERROR!"},
        {"=1)", "#ERROR!"},
        {"=\"open", "#ERROR!"},
        {"=SUM(1,)", "#ERROR!"},
        {"=A1:", "#ERROR!"},
        {"=1 2", "#ERROR!"},
        {"=Sheet1!A1", "#ERROR!"},
    };
    // Each mismatch is reported with its formula.
    for (const Case& c : cases)
        EXPECT_EQ(evaluate(c.formula), QString::fromUtf8(c.shown)) << c.formula;
}

TEST(FormulaEngine, CyclesShowAnErrorAndPassItOn)
{
    TestSheet sheet(5, 5);
    sheet.set("A1", "=A1+1"); // self-reference
    sheet.set("B1", "=C1");   // B1 -> C1 -> D1 -> B1
    sheet.set("C1", "=D1*2");
    sheet.set("D1", "=SUM(A2:B2)");
    sheet.set("B2", "=B1");
    sheet.set("A3", "=C1+1");       // reads a cycle, is not part of it
    sheet.set("B3", "=IF(1,5,C1)"); // names a cycle cell but does not use it
    sheet.set("C3", "=A3");
    FormulaEngine::calculateAll(sheet);
    // D1 joins the B1 loop through B2 inside its SUM range, and C3 reaches the loop only through
    // A3, yet both still show the error.
    for (const char* label : {"A1", "B1", "C1", "D1", "B2", "A3", "C3"})
        EXPECT_EQ(sheet.shown(label), QStringLiteral("#CYCLE!")) << label;
    EXPECT_EQ(sheet.shown("B3"), QStringLiteral("5"));
}

TEST(FormulaEngine, CalculatesInDependencyOrder)
{
    // Each cell reads the one below it, so scanning order is the worst order; the chain is
    // long enough that a recursive walk would overflow the stack.
    const int rows = 20000;
    TestSheet sheet(2, rows);
    for (int row = 0; row + 1 < rows; ++row)
        sheet.set(CellLabel::toLabel(0, row).toLatin1().constData(),
                  QStringLiteral("=A%1+1").arg(row + 2));
    sheet.set(CellLabel::toLabel(0, rows - 1).toLatin1().constData(), "5");
    sheet.set("B1", "=SUM(A1:A3)*2");
    FormulaEngine::calculateAll(sheet);
    // A1 sits rows-1 links above the 5 in the last row, each link adding 1: 5 + 19999.
    EXPECT_EQ(sheet.shown("A1"), QString::number(5 + rows - 1));
    EXPECT_EQ(sheet.shown("A3"), QString::number(5 + rows - 3));
    // B1 doubles A1+A2+A3 = (5+rows-1)+(5+rows-2)+(5+rows-3) = 3(5+rows)-6.
    EXPECT_EQ(sheet.shown("B1"), QString::number(2 * (3 * (5 + rows) - 6)));
}

TEST(FormulaEngine, MergedCellsReadTheirTopLeftCell)
{
    TestSheet sheet(5, 5);
    // QRect built from two points includes both corners, so columns 1..2 and rows 0..1 are
    // covered.
    sheet.merge(QRect(QPoint(1, 0), QPoint(2, 1))); // B1:C2
    sheet.set("B1", "=7");
    // C2 lies inside the merge and so reads its anchor B1: 7 + 1 = 8.
    sheet.set("A1", "=C2+1");
    sheet.set("A2", "=SUM(B1:C2)"); // the merge counts once
    FormulaEngine::calculateAll(sheet);
    EXPECT_EQ(sheet.shown("A1"), QStringLiteral("8"));
    EXPECT_EQ(sheet.shown("A2"), QStringLiteral("7"));
}

TEST(FormulaEngine, DeepNestingFailsCleanly)
{
    TestSheet sheet(2, 2);
    // Five thousand nested parentheses, a five-thousand-term sum and five thousand leading minus
    // signs must each end in #ERROR! without crashing, while B2's shallow nesting still gives 3 *
    // -(-3) = 9.
    sheet.set("A1", QStringLiteral("=") + QString(5000, QLatin1Char('(')) + QStringLiteral("1") +
                        QString(5000, QLatin1Char(')')));
    QString sum = QStringLiteral("=1");
    for (int i = 0; i < 5000; ++i)
        sum += QStringLiteral("+1");
    sheet.set("B1", sum);
    sheet.set("A2", QStringLiteral("=") + QString(5000, QLatin1Char('-')) + QStringLiteral("1"));
    sheet.set("B2", QStringLiteral("=((((1+2))))*-(-(3))"));
    FormulaEngine::calculateAll(sheet);
    EXPECT_EQ(sheet.shown("A1"), QStringLiteral("#ERROR!"));
    EXPECT_EQ(sheet.shown("B1"), QStringLiteral("#ERROR!"));
    EXPECT_EQ(sheet.shown("A2"), QStringLiteral("#ERROR!"));
    EXPECT_EQ(sheet.shown("B2"), QStringLiteral("9"));
}

TEST(CellLabel, Labels)
{
    // Columns and rows count from 0: column 6, row 4 is G5; column 25 is Z and 26 rolls over to
    // AA.
    EXPECT_EQ(CellLabel::toLabel(6, 4), QStringLiteral("G5"));
    EXPECT_EQ(CellLabel::columnName(25), QStringLiteral("Z"));
    EXPECT_EQ(CellLabel::columnName(26), QStringLiteral("AA"));
    // 16383 is the last column that has a name; XFE1 is refused below.
    EXPECT_EQ(CellLabel::columnName(16383), QStringLiteral("XFD"));
    int col = -1;
    int row = -1;
    // Dollar signs are accepted and letter case is ignored: AB is column 27 and row 11 is "12".
    EXPECT_TRUE(CellLabel::fromLabel(u"$ab$12", &col, &row));
    EXPECT_EQ(col, 27);
    EXPECT_EQ(row, 11);
    // Refused: no letters or no digits, row 0, a row past 1048576, trailing text or a space, a
    // doubled $ and a sign.
    for (const char* bad : {"", "A", "1", "A0", "A1B", "XFE1", "A1048577", "$$A1", "A1 ", "A-1"})
        EXPECT_FALSE(CellLabel::fromLabel(QString::fromLatin1(bad), &col, &row)) << bad;
    // The failed parses left col as the last successful one set it.
    EXPECT_EQ(col, 27);
}
