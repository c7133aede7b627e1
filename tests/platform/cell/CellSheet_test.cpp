/*
 * Checks CellSheet, a grid of cells addressed by (col, row) keys. It is compared with a std::map
 * reference under random sets and erasures. It is also checked under row and column inserts and
 * deletes, which must move cells, heights, page breaks and formula keys. The third test applies
 * random changes and compares the sheet with reference formula texts, each rewritten one change at
 * a time by FormulaReferences::shiftKey and shift. Between changes it reads some texts. It also
 * undoes a change with the reverse change plus the texts the sheet reported in Rewritten, then
 * redoes it.
 */
#include "platform/cell/CellSheet.h"
#include "platform/formula/FormulaReferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>

namespace {

// The sheet's cells as a plain ordered map, to compare with a reference.
std::map<CellSheet::Key, QString> contents(const CellSheet& sheet)
{
    std::map<CellSheet::Key, QString> out;
    for (const auto& [key, cell] : sheet.cells())
        out[key] = cell.text;
    return out;
}

} // namespace

TEST(CellSheet, StorageMatchesAnOrderedMapUnderRandomEdits)
{
    // A 40 by 40 sheet; the random columns and rows below stay inside it.
    CellSheet sheet(40, 40, QStringLiteral("s"));
    std::map<CellSheet::Key, QString> reference;
    // A fixed seed, so the sequence of edits, and any failing step, repeat on every run.
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        const int col = int(random() % 40);
        const int row = int(random() % 40);
        const CellSheet::Key key = CellSheet::key(col, row);
        // About one step in three erases, often a cell that was never set; that must leave both
        // sides unchanged.
        if (random() % 3 == 0) {
            sheet.erase(col, row);
            reference.erase(key);
        } else {
            const QString text = QString::number(step);
            sheet.at(col, row).text = text;
            reference[key] = text;
        }
        // A full comparison every 500 steps; the step number in the message locates the first
        // divergence.
        if (step % 500 == 0) {
            ASSERT_EQ(contents(sheet), reference) << step;
        }
    }
    EXPECT_EQ(contents(sheet), reference);
    for (const auto& [key, text] : reference)
        EXPECT_EQ(sheet.find(CellSheet::colOf(key), CellSheet::rowOf(key))->text, text);
    // lower_bound from the start of row 20 must land on the same key as in the reference.
    auto it = sheet.cells().lower_bound(CellSheet::key(0, 20));
    ASSERT_TRUE(it != sheet.cells().end());
    EXPECT_EQ(it->first, reference.lower_bound(CellSheet::key(0, 20))->first);
}

TEST(CellSheet, RowAndColumnShiftsMoveEverything)
{
    CellSheet sheet(5, 5, QStringLiteral("s"));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            sheet.at(c, r).text = QStringLiteral("%1,%2").arg(c).arg(r);
    // noteTextChanged with true registers C3 as a formula, so formulaKeys lists it.
    sheet.at(2, 2).text = QStringLiteral("=A1");
    sheet.noteTextChanged(2, 2, true);
    sheet.setRowHeight(3, 40);
    sheet.rowBreaks.insert(4);

    // Inserting two rows at 1 moves rows 1 and below down by two. Old row 1 goes to row 3, the
    // height of row 3 to row 5, the break at 4 to 6 and the formula at (2, 2) to (2, 4). Rows 1
    // and 2 are left empty.
    sheet.insertRows(1, 2);
    EXPECT_EQ(sheet.rows, 7);
    EXPECT_EQ(sheet.find(0, 0)->text, QStringLiteral("0,0"));
    EXPECT_EQ(sheet.find(0, 1), nullptr);
    EXPECT_EQ(sheet.find(0, 3)->text, QStringLiteral("0,1"));
    EXPECT_EQ(sheet.rowHeight(5), 40);
    EXPECT_TRUE(sheet.rowBreaks.count(6));
    EXPECT_EQ(sheet.formulaKeys(), std::vector<CellSheet::Key>{CellSheet::key(2, 4)});

    // Deleting columns 1 and 2 removes the formula cell in column 2, and old column 3 becomes
    // column 1. Old row 1 now sits at row 3, so (1, 3) reads "3,1".
    sheet.deleteCols(1, 2);
    EXPECT_EQ(sheet.cols, 3);
    EXPECT_EQ(sheet.find(1, 3)->text, QStringLiteral("3,1"));
    EXPECT_TRUE(sheet.formulaKeys().empty());

    // Rows 1 and 2 are empty after the insert, so the remaining rows 3 to 6 move to 0 to 3: 4 rows
    // of 3 columns hold 12 cells, and height 40 moves from row 5 to row 2.
    sheet.deleteRows(0, 3);
    EXPECT_EQ(sheet.rows, 4);
    EXPECT_EQ(sheet.find(0, 0)->text, QStringLiteral("0,1"));
    EXPECT_EQ(sheet.rowHeight(2), 40);
    EXPECT_EQ(sheet.cells().size(), 12u);

    // Shrinking drops every cell outside 2 by 2, leaving 4.
    sheet.setSize(2, 2);
    EXPECT_EQ(sheet.cells().size(), 4u);
}

namespace {

// A row or column change and the one that takes it back.
struct Change
{
    bool rowsAxis;
    int pos;
    int count; // > 0 inserted, < 0 removed
};

// The sign of count picks insert or delete; delete receives the positive count.
void apply(CellSheet& sheet, const Change& c, CellSheet::Rewritten* rewritten = nullptr)
{
    if (c.rowsAxis)
        c.count > 0 ? sheet.insertRows(c.pos, c.count, rewritten)
                    : sheet.deleteRows(c.pos, -c.count, rewritten);
    else
        c.count > 0 ? sheet.insertCols(c.pos, c.count, rewritten)
                    : sheet.deleteCols(c.pos, -c.count, rewritten);
}

void setFormula(CellSheet& sheet, CellSheet::Key key, const QString& text)
{
    sheet.at(CellSheet::colOf(key), CellSheet::rowOf(key)).text = text;
    sheet.noteTextChanged(CellSheet::colOf(key), CellSheet::rowOf(key), true);
}

using Texts = std::map<CellSheet::Key, QString>;

// The formulas after the change, each text rewritten on its own.
Texts shifted(const Texts& texts, const Change& c)
{
    // shiftKey moves the key in place and returns false when its cell is inside a deleted span.
    // Those formulas are dropped, and the others get their text rewritten by shift with the same
    // position and count.
    const auto axis = c.rowsAxis ? FormulaReferences::Axis::Rows : FormulaReferences::Axis::Cols;
    Texts out;
    for (const auto& [key, text] : texts) {
        quint64 moved = key;
        if (FormulaReferences::shiftKey(moved, c.rowsAxis, c.pos, c.count))
            out[moved] = FormulaReferences::shift(text, axis, c.pos, c.count);
    }
    return out;
}

std::vector<CellSheet::Key> keysOf(const Texts& texts)
{
    std::vector<CellSheet::Key> keys;
    for (const auto& entry : texts)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

// Formulas crossing the changed rows and columns from either side, absolute and mixed
// references, ranges cut or grown, corners written backwards, quoted labels, references past
// the sheet and past the last label: after any run of changes, read at any moment or not at
// all, each text is what rewriting it change by change gives; undoing a change with the
// reverse change plus the texts it reports as rewritten brings every text back.
TEST(CellSheet, FormulaTextsMatchRewritingThemChangeByChange)
{
    const char* const formulas[] = {
        "=A1",
        "=$B$3+C$2*$D4",
        "=SUM(A2:C6)",
        "=SUM(C6:A2)+1",
        "=\"A1\"&E5",
        "=H30",
        "=A1048575+B2",
        "=1+2",
        "=AVERAGE(B:B)",
        "=E8-E9",
        "=SUM($A$1:$L$16)",
        "=F12*2",
        "=K3:K4",
        "=IF(B7>0,C7,D7)",
        "=SUM(L1:L16)/$F$9",
        "=G10",
    };
    CellSheet sheet(12, 16, QStringLiteral("s"));
    Texts expected;
    std::mt19937 random(11);
    int n = 0;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 12; ++c) {
            // Every third cell in row-major order gets a formula, cycling through the list: 64 of
            // the 192 cells.
            if ((r * 12 + c) % 3 != 0)
                continue;
            const QString text = QString::fromLatin1(formulas[n++ % std::size(formulas)]);
            setFormula(sheet, CellSheet::key(c, r), text);
            expected[CellSheet::key(c, r)] = text;
        }
    }
    for (int step = 0; step < 400; ++step) {
        const bool rowsAxis = random() % 2 == 0;
        const int size = rowsAxis ? sheet.rows : sheet.cols;
        // pos runs from 0 to size inclusive, so inserts can also go after the last row or column;
        // count is 1 to 3.
        Change change{rowsAxis, int(random() % (size + 1)), 1 + int(random() % 3)};
        // Deletes are chosen half the time when the axis has more than 6 entries and always past
        // 30, which keeps the sheet bounded. pos is then clamped below size and count to what
        // remains. For example, size 8, pos 8, count 3 gives pos 7 and count -1.
        if ((random() % 2 == 0 && size > 6) || size > 30) {
            change.pos = std::min(change.pos, size - 1);
            change.count = -std::min(change.count, size - change.pos);
        }
        const Texts before = expected;
        CellSheet::Rewritten rewritten;
        apply(sheet, change, &rewritten);
        expected = shifted(before, change);
        // Keys are compared right after each change, before any text is read.
        ASSERT_EQ(sheet.formulaKeys(), keysOf(expected)) << step;
        if (step % 3 == 0) {
            // Read a few texts; the others stay as they are until read.
            for (int i = 0; i < 3 && !expected.empty(); ++i) {
                auto it = expected.begin();
                std::advance(it, random() % expected.size());
                const Cell* cell =
                    sheet.find(CellSheet::colOf(it->first), CellSheet::rowOf(it->first));
                ASSERT_EQ(cell->text, it->second) << step;
            }
        }
        if (step % 5 == 0) {
            // Undo, check every text, redo.
            apply(sheet, Change{change.rowsAxis, change.pos, -change.count});
            for (const auto& [key, text] : before) {
                quint64 moved = key;
                if (!FormulaReferences::shiftKey(moved, change.rowsAxis, change.pos, change.count))
                    setFormula(sheet, key, text);
            }
            for (const auto& [key, text] : rewritten)
                setFormula(sheet, key, text);
            // After restoring, the sheet must equal the state before the change exactly, and
            // redoing must give the expected texts again.
            ASSERT_EQ(contents(sheet), before) << step;
            apply(sheet, change);
            ASSERT_EQ(contents(sheet), expected) << step;
        }
    }
    EXPECT_EQ(contents(sheet), expected);
}
