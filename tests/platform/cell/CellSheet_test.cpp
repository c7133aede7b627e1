#include "platform/cell/CellSheet.h"

#include <gtest/gtest.h>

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
    CellSheet sheet(40, 40, QStringLiteral("s"));
    std::map<CellSheet::Key, QString> reference;
    std::mt19937 random(7);
    for (int step = 0; step < 5000; ++step) {
        const int col = int(random() % 40);
        const int row = int(random() % 40);
        const CellSheet::Key key = CellSheet::key(col, row);
        if (random() % 3 == 0) {
            sheet.erase(col, row);
            reference.erase(key);
        } else {
            const QString text = QString::number(step);
            sheet.at(col, row).text = text;
            reference[key] = text;
        }
        if (step % 500 == 0) {
            ASSERT_EQ(contents(sheet), reference) << step;
        }
    }
    EXPECT_EQ(contents(sheet), reference);
    for (const auto& [key, text] : reference)
        EXPECT_EQ(sheet.find(CellSheet::colOf(key), CellSheet::rowOf(key))->text, text);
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
    sheet.at(2, 2).text = QStringLiteral("=A1");
    sheet.noteTextChanged(2, 2, true);
    sheet.setRowHeight(3, 40);
    sheet.rowBreaks.insert(4);

    sheet.insertRows(1, 2);
    EXPECT_EQ(sheet.rows, 7);
    EXPECT_EQ(sheet.find(0, 0)->text, QStringLiteral("0,0"));
    EXPECT_EQ(sheet.find(0, 1), nullptr);
    EXPECT_EQ(sheet.find(0, 3)->text, QStringLiteral("0,1"));
    EXPECT_EQ(sheet.rowHeight(5), 40);
    EXPECT_TRUE(sheet.rowBreaks.count(6));
    EXPECT_EQ(sheet.formulaKeys(), std::set<CellSheet::Key>{CellSheet::key(2, 4)});

    sheet.deleteCols(1, 2);
    EXPECT_EQ(sheet.cols, 3);
    EXPECT_EQ(sheet.find(1, 3)->text, QStringLiteral("3,1"));
    EXPECT_TRUE(sheet.formulaKeys().empty());

    sheet.deleteRows(0, 3);
    EXPECT_EQ(sheet.rows, 4);
    EXPECT_EQ(sheet.find(0, 0)->text, QStringLiteral("0,1"));
    EXPECT_EQ(sheet.rowHeight(2), 40);
    EXPECT_EQ(sheet.cells().size(), 12u);

    sheet.setSize(2, 2);
    EXPECT_EQ(sheet.cells().size(), 4u);
}
