#pragma once

#include <QVector>

// One axis of a sheet on screen: the pixel offset of every column (or row) at the current
// screen scale. Offsets are rounded from the unrounded running sum, so a long sheet does not
// drift from the scaled sizes.
class CellAxis
{
public:
    // sizes: pixels at 100 %; negative sizes count as 0 (hidden).
    void setSizes(const QVector<int>& sizes, double scale);

    int count() const { return int(offsets.size()) - 1; }
    // Left (top) edge of item i; the total length for i == count().
    int position(int i) const;
    int size(int i) const { return position(i + 1) - position(i); }
    int total() const { return offsets.isEmpty() ? 0 : offsets.last(); }
    // The item that holds pixel pos; -1 before the first, count() past the last.
    int indexAt(int pos) const;

private:
    QVector<int> offsets{0};
};
