#include "core/PrintMargins.h"

#include "core/Settings.h"
#include "platform/cell/CellPrintSetup.h"

#include <algorithm>

void PrintMargins::keep(const Margins& margins)
{
    if (!m_kept) {
        m_kept = margins;
        return;
    }
    for (size_t i = 0; i < margins.size(); ++i)
        (*m_kept)[i] = std::min((*m_kept)[i], margins[i]);
}

PrintMargins::Margins PrintMargins::bindingSplit(const Margins& margins, int width)
{
    Margins result = margins;
    const int total = margins[0] + margins[2];
    int left = (width + total) / 2;
    int right = total - left;
    if (right < 0) {
        left = total;
        right = 0;
    }
    result[0] = left;
    result[2] = right;
    return result;
}

PrintMargins::Margins PrintMargins::bindingLeft(const Margins& margins, int width)
{
    Margins result = margins;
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
