/*
 * Builds a map from each parent key to the highest child key, read from a table's Fpt and Pt
 * fields, then answers and updates that map per parent.
 */
#include "core/LastChildKeys.h"

#include "platform/table/Field.h"
#include "platform/table/Table.h"

#include <algorithm>

LastChildKeys::LastChildKeys(Table& dataset)
{
    if (!dataset.Active())
        dataset.Open();
    const bool wasFiltered = dataset.Filtered();
    // The filter is switched off so that records hidden by it still count, and it is restored
    // after the scan.
    dataset.SetFiltered(false);
    const Field pt = dataset.FieldByName(QStringLiteral("Pt"));
    const Field fpt = dataset.FieldByName(QStringLiteral("Fpt"));
    for (dataset.First(); !dataset.Eof(); dataset.Next())
        Added(fpt.AsFloat(), pt.AsFloat());
    dataset.SetFiltered(wasFiltered);
}

double LastChildKeys::After(double parent) const
{
    const auto found = highest.find(parent);
    return found != highest.end() ? found->second : parent;
}

void LastChildKeys::Added(double parent, double key)
{
    const auto [at, inserted] = highest.try_emplace(parent, key);
    if (!inserted)
        at->second = std::max(at->second, key);
}
