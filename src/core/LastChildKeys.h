#pragma once

#include <map>

class Table;

// Where a new last child of a node table's record is keyed: after the highest key among
// its children, or after the parent's own key when it has none. The parent's key never
// counts once it has children: they may lie below it (a worksheet moved past its sibling
// takes that sibling's lower key), and a key above the parent's would show the new child
// first when the tree is built again.
class LastChildKeys
{
public:
    // Reads the keys of every record of the dataset, unfiltered; the cursor moves.
    explicit LastChildKeys(Table& dataset);

    // The key the new last child of parent is drawn after (NewKeyAfter).
    double After(double parent) const;
    // A child keyed key was added below parent.
    void Added(double parent, double key);

private:
    std::map<double, double> highest;
};
