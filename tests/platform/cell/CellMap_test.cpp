#include "platform/cell/CellMap.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The map against a std::map model: every key finds its own cell, in key order.
void expectSame(const CellMap& map, const std::map<CellMap::Key, QString>& model)
{
    ASSERT_EQ(map.size(), model.size());
    auto it = map.begin();
    for (const auto& [key, text] : model) {
        EXPECT_EQ(it->first, key);
        EXPECT_EQ(it->second.text, text);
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
