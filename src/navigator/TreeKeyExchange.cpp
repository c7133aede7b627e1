/*
 * Swaps two Pt keys in a node table and moves every Fpt reference to those keys along with them,
 * so each record's children follow it. A third key that no record holds serves as a temporary, so
 * no step ever gives two groups of records the same key.
 */
#include "navigator/TreeKeyExchange.h"

#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableTransaction.h"

#include <algorithm>

namespace {

const QString pt = QStringLiteral("Pt");
const QString fpt = QStringLiteral("Fpt");

} // namespace

double TreeKeyExchange::SpareKey(Table& table)
{
    const bool wasFiltered = table.Filtered();
    // The filter is dropped so that every record's keys are seen; a hidden record could otherwise
    // already hold the chosen spare key.
    table.SetFiltered(false);
    double lowest = 0;
    for (table.First(); !table.Eof(); table.Next())
        lowest =
            std::min({lowest, table.FieldByName(pt).AsFloat(), table.FieldByName(fpt).AsFloat()});
    table.SetFiltered(wasFiltered);
    // lowest starts at 0, so the spare is at most -1. Example: keys 1 to 5 give -1, and a record
    // whose Fpt is -1 pushes it to -2.
    return lowest - 1;
}

void TreeKeyExchange::Exchange(Table& table, double a, double b)
{
    if (a == b)
        return;
    const bool wasOpen = table.Active();
    if (!wasOpen)
        table.Open();
    const double spare = SpareKey(table);
    {
        TableTransaction transaction(table);
        // The swap runs in three rounds: b to spare, a to b, spare to a, each applied to Pt and
        // Fpt. Renaming a to b first would merge a's records with b's.
        table.UpdateWhere({{pt, spare}}, TableFilter::Equals(pt, b));
        table.UpdateWhere({{fpt, spare}}, TableFilter::Equals(fpt, b));
        table.UpdateWhere({{pt, b}}, TableFilter::Equals(pt, a));
        table.UpdateWhere({{fpt, b}}, TableFilter::Equals(fpt, a));
        table.UpdateWhere({{pt, a}}, TableFilter::Equals(pt, spare));
        table.UpdateWhere({{fpt, a}}, TableFilter::Equals(fpt, spare));
        transaction.Commit();
    }
    // A table that was closed on entry is closed again.
    if (!wasOpen)
        table.Close();
}
