#pragma once

class QTreeWidgetItem;

// Tick boxes of tree nodes.
class TreeTicks
{
public:
    static bool IsNodeChecked(const QTreeWidgetItem* node);
    static void SetNodeChecked(QTreeWidgetItem* node, bool checked);
    // The node and every node below it.
    static void SetSubtreeChecked(QTreeWidgetItem* node, bool checked);
};
