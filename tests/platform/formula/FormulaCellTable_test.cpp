/*
 * Checks FormulaCellTable against a std::map model through a seeded random run of puts, removals,
 * settles and row or column shifts, moving the model's keys and read spans by hand on each shift.
 * After every step only the size and the value at the touched key are compared. After a final
 * settle every entry's key, value and read span is compared by index, in the map's ascending key
 * order.
 */
#include "platform/formula/FormulaCellTable.h"
#include "platform/formula/FormulaReferences.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

quint64 key(int col, int row)
{
    // Row goes in the high word and column in the low, so ascending keys run row by row, then by
    // column; e.g. col 3, row 2 gives (2 << 32) | 3. The quint32 casts keep a negative value from
    // sign-extending into the other half.
    return (quint64(quint32(row)) << 32) | quint32(col);
}

} // namespace

// Puts, removals, settles and row and column shifts in any order: the table holds what a
// plain map moved the same way holds, values and what each entry reads alike.
TEST(FormulaCellTable, MatchesAnOrderedMapUnderRandomEdits)
{
    FormulaCellTable table;
    std::map<quint64, std::pair<double, FormulaCellTable::Reads>> expected;
    // A fixed seed makes the whole edit sequence, and so any failure, repeatable.
    std::mt19937 random(5);
    for (int step = 0; step < 4000; ++step) {
        const int col = int(random() % 20);
        const int row = int(random() % 20);
        const quint64 k = key(col, row);
        // Of eight outcomes, three put, two remove, one settles and two shift, so the table grows
        // on balance while still seeing removals.
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            // The read span hangs off the cell itself; e.g. cell (4,7) reads cols 4..6 and rows
            // 7..10, so shifts often land inside a span and move only one end.
            const FormulaCellTable::Reads reads{col, row, col + 2, row + 3};
            table.put(k, FormulaValue::number(step), reads);
            expected[k] = {double(step), reads};
            break;
        }
        case 3:
        case 4:
            table.remove(k);
            expected.erase(k);
            break;
        case 5:
            table.settle();
            break;
        default: {
            const bool rowsAxis = random() % 2 == 0;
            const int pos = int(random() % 20);
            // One to three lines are inserted or deleted, never zero.
            const int count = random() % 2 ? 1 + int(random() % 3) : -1 - int(random() % 3);
            table.shift(rowsAxis, pos, count);
            std::map<quint64, std::pair<double, FormulaCellTable::Reads>> moved;
            for (auto [stored, entry] : expected) {
                quint64 at = stored;
                // An entry whose own cell lies in a deleted span is dropped from the model.
                if (!FormulaReferences::shiftKey(at, rowsAxis, pos, count))
                    continue;
                // Ends inside a removed span close up on what is left.
                int& first = rowsAxis ? entry.second.row1 : entry.second.col1;
                int& last = rowsAxis ? entry.second.row2 : entry.second.col2;
                if (first >= pos)
                    first = count < 0 && first < pos - count ? pos : first + count;
                if (last >= pos)
                    last = count < 0 && last < pos - count ? pos - 1 : last + count;
                moved[at] = entry;
            }
            expected = std::move(moved);
            break;
        }
        }
        ASSERT_EQ(table.size(), expected.size()) << step;
        const FormulaValue* found = table.value(k);
        const auto want = expected.find(k);
        ASSERT_EQ(found != nullptr, want != expected.end()) << step;
        if (found) {
            ASSERT_EQ(found->numberValue(), want->second.first) << step;
        }
    }
    // The walk by index reads settledSize, keyAt and readsAt, so everything is settled first.
    table.settle();
    ASSERT_EQ(table.settledSize(), expected.size());
    std::size_t i = 0;
    for (const auto& [at, entry] : expected) {
        EXPECT_EQ(table.keyAt(i), at);
        EXPECT_EQ(table.value(at)->numberValue(), entry.first);
        const FormulaCellTable::Reads& reads = table.readsAt(i);
        EXPECT_EQ(
            std::tuple(reads.col1, reads.row1, reads.col2, reads.row2),
            std::tuple(entry.second.col1, entry.second.row1, entry.second.col2, entry.second.row2));
        ++i;
    }
}
