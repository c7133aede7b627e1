/*
 * Keeps a prefix table of scaled offsets for one axis and answers edge lookups by index and hit
 * tests by binary search.
 */
#include "platform/cellview/CellAxis.h"

#include <algorithm>
#include <cmath>

void CellAxis::setSizes(const QVector<int>& sizes, double scale)
{
    offsets.resize(sizes.size() + 1);
    offsets[0] = 0;
    double sum = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // For example, sizes 5 and 5 at scale 1.5 give sums 7.5 and 15, so the offsets are 8 and
        // 15 and the sizes are 8 and 7.
        sum += std::max(sizes[i], 0) * scale;
        offsets[i + 1] = int(std::lround(sum));
    }
}

int CellAxis::position(int i) const
{
    if (i <= 0)
        return 0;
    if (i >= offsets.size())
        return offsets.last();
    return offsets[i];
}

int CellAxis::indexAt(int pos) const
{
    if (pos < 0)
        return -1;
    // The first offset beyond pos starts the next item; hidden items (size 0) are skipped.
    const auto it = std::upper_bound(offsets.begin(), offsets.end(), pos);
    return int(it - offsets.begin()) - 1;
}
