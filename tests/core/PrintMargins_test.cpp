/*
 * Tests the print-margin helpers. bindingLeft sets the first margin to the binding width (0 when
 * the width is negative) and zeroes the third. apply stores -5 as 0 and 6000 as 5000. bindingWidth
 * reads the settings: 150 by default, the stored width once written, and nullopt once
 * LeaveBindingMargin is turned off.
 */
#include "core/PrintMargins.h"
#include "core/Settings.h"
#include "platform/cell/CellPrintSetup.h"

#include <gtest/gtest.h>

using Margins = PrintMargins::Margins;

TEST(PrintMargins, BindingOnTheLeftAndMarginsWithinTheirRange)
{
    EXPECT_EQ(PrintMargins::bindingLeft({100, 30, 200, 40}, 150), (Margins{150, 30, 0, 40}));
    EXPECT_EQ(PrintMargins::bindingLeft({100, 30, 200, 40}, -5), (Margins{0, 30, 0, 40}));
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
