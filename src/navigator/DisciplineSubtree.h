#pragma once

#include "core/NodeTree.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class Table;

// One discipline's part of a whole project tree, added or taken away on its own so that
// the rest of the tree keeps its expanded nodes and its selection.
class DisciplineSubtree
{
public:
    // Adds the root record with key `root` and everything below it as a top-level node at
    // the place a full build gives it; null when the table has no such record. The table
    // is left unfiltered.
    // `loading` is told (true, then false) around the load of what lies below the root.
    static QTreeWidgetItem* Add(QTreeWidget* tree, Table& table, double root,
                                const NodeTreeOptions& options,
                                const std::function<void(bool)>& loading = {});
    // Removes the first node in item order (any level) with key `root`, with its subtree.
    static bool Remove(QTreeWidget* tree, double root);

private:
    static void dropDeleted(QTreeWidgetItem* item);
};
