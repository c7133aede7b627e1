/*
 * Tests the cell context menu in two ways. A table of cases maps mode, read-only, full edit and
 * area to the exact ordered list of entry numbers that Entries returns. A separate test checks
 * that MenuCommand runs only a registered handler. Entries 1004 and 1011 are separators and the
 * only ones with no caption.
 */
#include "worksheet/WorksheetContextMenu.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One table row: the four inputs to Entries, the expected numbers in order, and the expected
// caption of entry 1005.
struct MenuCase
{
    int mode;
    bool readOnly;
    bool fullEdit;
    int area;
    std::vector<int> numbers;
    const char* readOnlyCaption; // caption of 1005 when offered
};

// Lets gtest name a failing case by its inputs instead of dumping the struct's bytes.
void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << "mode " << c.mode << (c.readOnly ? " read-only" : "") << (c.fullEdit ? " full" : "")
         << " area " << c.area;
}

class WorksheetContextMenuTest : public testing::TestWithParam<MenuCase>
{
};

TEST_P(WorksheetContextMenuTest, EntriesFollowModeCellAndEditMode)
{
    const MenuCase& c = GetParam();
    const QList<CellMenuEntry> entries =
        WorksheetContextMenu::Entries(std::uint8_t(c.mode), c.readOnly, c.fullEdit, c.area);
    std::vector<int> numbers;
    for (const CellMenuEntry& e : entries) {
        numbers.push_back(e.number);
        // Entry 1005 switches read-only on or off, so its caption depends on whether the cell is
        // read-only now.
        if (e.number == 1005) {
            EXPECT_EQ(e.caption, QString::fromUtf8(c.readOnlyCaption));
        }
        // Separators have no caption, every command has one.
        EXPECT_EQ(e.caption.isEmpty(), e.number == 1004 || e.number == 1011) << e.number;
    }
    EXPECT_EQ(numbers, c.numbers);
}

// Modes 2 and 3 offer only these entries, whatever the flags. Mode 1 adds the editing commands,
// full edit adds 1005, and a read-only cell keeps only 1006 of the editing ones.
const std::vector<int> previewCells = {1201, 1208, 1011, 1300, 1500, 1501};
const std::vector<int> editCells = {1201, 1000, 1002, 1006, 1004, 1012, 1203, 1204,
                                    1205, 1211, 1206, 1207, 1013, 1014, 1015, 1202,
                                    1301, 1208, 1011, 1300, 1500, 1501};
const std::vector<int> editCellsFull = {1201, 1000, 1002, 1005, 1006, 1004, 1012, 1203,
                                        1204, 1205, 1211, 1206, 1207, 1013, 1014, 1015,
                                        1202, 1301, 1208, 1011, 1300, 1500, 1501};
const std::vector<int> readOnlyCells = {1201, 1006, 1208, 1011, 1300, 1500, 1501};
const std::vector<int> readOnlyCellsFull = {1201, 1005, 1006, 1208, 1011, 1300, 1500, 1501};
const std::vector<int> tabs = {1042, 1045, 1041, 1044, 1046};

// Area 5 gives the tab entries only in mode 1; areas 2 and 3 give nothing in any of the modes
// listed.
INSTANTIATE_TEST_SUITE_P(
    Table, WorksheetContextMenuTest,
    testing::Values(MenuCase{1, false, false, 1, editCells, ""},
                    MenuCase{1, false, true, 1, editCellsFull, "设置只读(&R)"},
                    MenuCase{1, true, false, 1, readOnlyCells, ""},
                    MenuCase{1, true, true, 1, readOnlyCellsFull, "取消只读(&R)"},
                    MenuCase{2, false, false, 1, previewCells, ""},
                    MenuCase{2, true, true, 1, previewCells, ""},
                    MenuCase{3, false, true, 1, previewCells, ""},
                    MenuCase{3, true, false, 1, previewCells, ""},
                    MenuCase{1, false, false, 5, tabs, ""}, MenuCase{1, true, true, 5, tabs, ""},
                    MenuCase{2, false, false, 5, {}, ""}, MenuCase{3, false, true, 5, {}, ""},
                    MenuCase{1, false, true, 2, {}, ""}, MenuCase{1, false, false, 3, {}, ""}));

TEST(WorksheetContextMenuDispatch, RunsTheRegisteredCommandOnly)
{
    WorksheetContextMenu menu;
    int ran = 0;
    menu.Register(1042, [&] { ran = 1042; });
    // An unregistered number does nothing and does not run the registered handler.
    menu.MenuCommand(9999);
    EXPECT_EQ(ran, 0);
    menu.MenuCommand(1042);
    EXPECT_EQ(ran, 1042);
}

} // namespace
