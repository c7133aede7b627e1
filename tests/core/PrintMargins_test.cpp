#include "core/PrintMargins.h"
#include "core/Settings.h"
#include "platform/cell/CellPrintSetup.h"

#include <gtest/gtest.h>

using Margins = PrintMargins::Margins;

TEST(PrintMargins, BindingSplitSharesLeftAndRight)
{
    struct Case
    {
        int left, right, width, newLeft, newRight;
    } cases[] = {
        {100, 100, 150, 175, 25}, // 200: the left gets the width more
        {50, 50, 150, 100, 0},    // 100: the right would be below 0
        {101, 100, 150, 175, 26}, // 201: odd sums round toward zero
        {100, 100, 0, 100, 100},  // no width: even halves
        {0, 0, 150, 0, 0},
    };
    for (const Case& c : cases) {
        const Margins split = PrintMargins::bindingSplit({c.left, 30, c.right, 40}, c.width);
        EXPECT_EQ(split, (Margins{c.newLeft, 30, c.newRight, 40}))
            << c.left << "+" << c.right << " w " << c.width;
    }
    EXPECT_EQ(PrintMargins::bindingLeft({100, 30, 200, 40}, 150), (Margins{150, 30, 0, 40}));
}

TEST(PrintMargins, KeepsTheSmallestMarginPerSideAndZeroCounts)
{
    PrintMargins kept;
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(kept.margins(), (Margins{0, 0, 0, 0}));
    kept.keep({30, 250, 200, 250});
    kept.keep({20, 0, 250, 250});
    kept.keep({25, 100, 180, 260});
    EXPECT_EQ(kept.margins(), (Margins{20, 0, 180, 250}));

    CellPrintSetup setup;
    PrintMargins::apply(setup, {-5, 6000, 20, 30});
    EXPECT_EQ(setup.margins, (std::array<int, 4>{0, 5000, 20, 30}));
}

TEST(PrintMargins, BindingWidthComesFromTheSettings)
{
    Settings settings;
    EXPECT_EQ(PrintMargins::bindingWidth(), 150);
    ASSERT_TRUE(settings.write(SettingKeys::BindingWidth, 200));
    EXPECT_EQ(PrintMargins::bindingWidth(), 200);
    ASSERT_TRUE(settings.write(SettingKeys::LeaveBindingMargin, false));
    EXPECT_EQ(PrintMargins::bindingWidth(), std::nullopt);
}
