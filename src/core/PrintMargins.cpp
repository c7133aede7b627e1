/*
 * Static helpers for the four print margins: one moves the binding width to the left and clears
 * the right, one reads the binding width from settings, one copies margins into a print setup.
 */
#include "core/PrintMargins.h"

#include "core/Settings.h"
#include "platform/cell/CellPrintSetup.h"

#include <algorithm>

PrintMargins::Margins PrintMargins::bindingLeft(const Margins& margins, int width)
{
    Margins result = margins;
    // A negative width becomes 0, so margins {100, 150, 120, 150} with width 250 give {250, 150,
    // 0, 150}.
    result[0] = std::max(0, width);
    result[2] = 0;
    return result;
}

std::optional<int> PrintMargins::bindingWidth()
{
    const Settings settings;
    if (!settings.read(SettingKeys::LeaveBindingMargin))
        return std::nullopt;
    return std::max(0, settings.read(SettingKeys::BindingWidth));
}

void PrintMargins::apply(CellPrintSetup& setup, const Margins& margins)
{
    for (size_t i = 0; i < margins.size(); ++i)
        setup.margins[i] = std::clamp(margins[i], 0, 5000);
}
