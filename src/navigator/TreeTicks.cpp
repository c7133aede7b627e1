/*
 * Reads and sets the column-0 tick box of tree items. A null node reads as unticked and is ignored
 * when set. SetSubtreeChecked sets each node before its children.
 */
#include "navigator/TreeTicks.h"

#include <QTreeWidgetItem>

bool TreeTicks::IsNodeChecked(const QTreeWidgetItem* node)
{
    return node && node->checkState(0) == Qt::Checked;
}

void TreeTicks::SetNodeChecked(QTreeWidgetItem* node, bool checked)
{
    if (node)
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TreeTicks::SetSubtreeChecked(QTreeWidgetItem* node, bool checked)
{
    if (!node)
        return;
    SetNodeChecked(node, checked);
    for (int i = 0; i < node->childCount(); ++i)
        SetSubtreeChecked(node->child(i), checked);
}
