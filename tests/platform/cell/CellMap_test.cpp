/*
 * Checks CellMap, a store of cells keyed by CellMap::Key, against a std::map model that holds the
 * same keys and texts. expectSame walks the map's iterator and the model side by side, so it
 * checks size, key order and that get finds every cell. The first test fills the map out of key
 * order and rekeys it with a callback that drops or moves keys, then edits and copies it. The
 * second builds maps with appendInOrder and probes get and lower_bound over a large grid several
 * times, before and after erase, getOrCreate and a rekey that moves every row.
 */
#include "platform/cell/CellMap.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

// The map against a std::map model: every key finds its own cell, in key order.
void expectSame(const CellMap& map, const std::map<CellMap::Key, QString>& model)
{
    // ASSERT rather than EXPECT: with a size mismatch the iterator below could walk past end.
    ASSERT_EQ(map.size(), model.size());
    auto it = map.begin();
    for (const auto& [key, text] : model) {
        EXPECT_EQ(it->first, key);
        EXPECT_EQ(it->second.text, text);
        // Stops the helper on a missing key, since the next line dereferences the result.
        ASSERT_NE(map.get(key), nullptr);
        EXPECT_EQ(map.get(key)->text, text);
        ++it;
    }
}

} // namespace

TEST(CellMap, RekeyDropsAndShiftsWithoutLosingCells)
{
    CellMap map;
    std::map<CellMap::Key, QString> model;
    // Stored out of key order, so dropped slots lie all over the store.
    for (CellMap::Key k : {50u, 3u, 400u, 7u, 260u, 1u, 130u, 99u, 1000u, 20u}) {
        map.getOrCreate(k).text = QString::number(k);
        model[k] = QString::number(k);
    }
    // Drop 7, 99, 260 and 1000; move keys from 100 on down by 10.
    map.rekey([](CellMap::Key k, CellMap::Key& moved) {
        if (k == 7 || k == 99 || k == 260 || k == 1000)
            return false;
        moved = k >= 100 ? k - 10 : k;
        return true;
    });
    // The expected contents are rebuilt from the model by the same rule with plain std::map
    // inserts, so rekey is judged against an independent result.
    std::map<CellMap::Key, QString> expected;
    for (const auto& [k, text] : model) {
        if (k == 7 || k == 99 || k == 260 || k == 1000)
            continue;
        expected[k >= 100 ? k - 10 : k] = text;
    }
    expectSame(map, expected);

    // Later edits find the moved cells.
    map.erase(120);
    expected.erase(120);
    map.getOrCreate(121).text = QStringLiteral("new");
    expected[121] = QStringLiteral("new");
    expectSame(map, expected);
    const CellMap copy(map);
    expectSame(copy, expected);
    EXPECT_TRUE(copy == map);
}

TEST(CellMap, LookupsAfterManyReadsMatchTheModel)
{
    // Row in the upper 32 bits and column in the lower, so numeric key order is row-major: key(3,
    // 1) = (1 << 32) | 3 sorts after key(11, 0).
    auto key = [](int col, int row) { return (CellMap::Key(row) << 32) | CellMap::Key(col); };
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> cells; // (col, row) in row-major order
    };
    std::vector<std::pair<int, int>> dense, ragged, sparse;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 12; ++c)
            dense.emplace_back(c, r);
    // Rows advance by 1 to 3 and columns start and step unevenly, which leaves gaps in both
    // directions.
    for (int r = 0; r < 60; r += 1 + r % 3)
        for (int c = r % 5; c < 20; c += 1 + r % 4)
            ragged.emplace_back(c, r);
    // Rows 600 apart, up to 59400, with columns 0 to 6.
    for (int i = 0; i < 100; ++i)
        sparse.emplace_back(i % 7, i * 600);
    const Case cases[] = {{"dense", dense}, {"ragged", ragged}, {"sparse", sparse}};
    for (const Case& c : cases) {
        CellMap map;
        std::map<CellMap::Key, QString> model;
        for (const auto& [col, row] : c.cells) {
            // The cells are listed row-major and keys sort row-major, so appendInOrder always gets
            // increasing keys.
            map.appendInOrder(key(col, row))->text = QString::number(key(col, row));
            model[key(col, row)] = QString::number(key(col, row));
        }
        // Every (col, row) of the area and past it, columns first, several times over.
        auto probeAll = [&] {
            int wrong = 0;
            for (int round = 0; round < 3; ++round) {
                // Columns on the outside and rows inside, so consecutive probes jump across the
                // key space instead of walking it in order.
                for (int col = 0; col < 25; ++col) {
                    // Rows 0 to 99 one by one, then every 97th up to 61000, past the last row of
                    // every case.
                    for (int row = 0; row < 61000; row += (row < 100 ? 1 : 97)) {
                        const auto it = model.find(key(col, row));
                        const Cell* cell = map.get(key(col, row));
                        // An absent key must give nullptr, and a present one must give a cell with
                        // the model's text.
                        if (it == model.end() ? cell != nullptr
                                              : (cell == nullptr || cell->text != it->second))
                            ++wrong;
                        const auto lower = model.lower_bound(key(col, row));
                        const auto mapLower = map.lower_bound(key(col, row));
                        // lower_bound must agree with the model's, including both returning end
                        // past the last key.
                        if (lower == model.end()
                                ? mapLower != map.end()
                                : (mapLower == map.end() || mapLower->first != lower->first))
                            ++wrong;
                    }
                }
            }
            return wrong;
        };
        EXPECT_EQ(probeAll(), 0) << c.what;
        // Changes after the reads are seen by the next ones.
        map.erase(key(c.cells[3].first, c.cells[3].second));
        model.erase(key(c.cells[3].first, c.cells[3].second));
        // Column 24 lies outside every case's columns, so this creates a cell; probeAll reaches it
        // because it scans columns up to 24.
        map.getOrCreate(key(24, 5)).text = QStringLiteral("new");
        model[key(24, 5)] = QStringLiteral("new");
        EXPECT_EQ(probeAll(), 0) << c.what << " after changes";
        // Adding 1 << 32 moves each cell one row down in the same column, so the key order is
        // kept.
        map.rekey([](CellMap::Key k, CellMap::Key& moved) {
            moved = k + (CellMap::Key(1) << 32);
            return true;
        });
        std::map<CellMap::Key, QString> shifted;
        for (const auto& [k, text] : model)
            shifted[k + (CellMap::Key(1) << 32)] = text;
        model = shifted;
        EXPECT_EQ(probeAll(), 0) << c.what << " after moving every row down";
        expectSame(map, model);
    }
}
