#pragma once

#include <QVariant>
#include <vector>

// One record as a cursor keeps it: its row id and the stored values of its fields (blob
// fields stay null here and are read on demand).
struct TableRow
{
    qint64 rowid = 0;
    std::vector<QVariant> values;
};
