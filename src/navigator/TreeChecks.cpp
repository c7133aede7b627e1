/*
 * Reads, sets and collects the column-0 check states of tree items through static helpers. An
 * attached instance, parented to its tree, records whether the last input came from the mouse or
 * the keyboard, and on a mouse toggle copies the new state down the whole subtree. The seenRole
 * data keeps each item's last known state, so itemChanged signals raised by text edits do not
 * cascade. The ticking flag stops the cascade's own itemChanged signals from starting further
 * cascades.
 */
#include "navigator/TreeChecks.h"

#include "core/NodeTree.h"

#include <QEvent>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// The box state an item had when last seen.
constexpr int seenRole = Qt::UserRole + 20;

} // namespace

bool TreeChecks::IsNodeChecked(const QTreeWidgetItem* node)
{
    return node && node->checkState(0) == Qt::Checked;
}

void TreeChecks::SetNodeChecked(QTreeWidgetItem* node, bool checked)
{
    if (node)
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TreeChecks::SetSubtreeChecked(QTreeWidgetItem* node, bool checked)
{
    if (!node)
        return;
    SetNodeChecked(node, checked);
    for (int i = 0; i < node->childCount(); ++i)
        SetSubtreeChecked(node->child(i), checked);
}

void TreeChecks::AddBoxes(QTreeWidget* tree)
{
    // The lambda receives itself as a parameter so that it can recurse. Every item at any depth
    // gets the checkable flag and an unticked box.
    const auto add = [](auto& self, QTreeWidgetItem* node) -> void {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        // Setting a check state is what makes Qt draw the box; the flag alone shows none.
        node->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < node->childCount(); ++i)
            self(self, node->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        add(add, tree->topLevelItem(i));
}

std::vector<NodeRec> TreeChecks::CheckedRecords(const QTreeWidget* tree, bool allKinds)
{
    std::vector<NodeRec> out;
    const auto collect = [&](auto& self, const QTreeWidgetItem* node) -> void {
        const NodeRec rec = GetNodeRec(node);
        // A ticked non-worksheet node counts only when allKinds is true. Children are visited
        // either way, so a ticked worksheet under an unticked folder is still collected, and each
        // parent comes before its children.
        if (IsNodeChecked(node) && (allKinds || rec.Type == NodeType::Worksheet))
            out.push_back(rec);
        for (int i = 0; i < node->childCount(); ++i)
            self(self, node->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collect(collect, tree->topLevelItem(i));
    return out;
}

TreeChecks* TreeChecks::Attach(QTreeWidget* tree)
{
    return new TreeChecks(tree);
}

// The tree is the QObject parent, so the watcher is deleted with the tree and Attach's result need
// not be kept.
TreeChecks::TreeChecks(QTreeWidget* tree) : QObject(tree), tree(tree)
{
    // Mouse events arrive at the viewport and key events at the tree itself, so the filter is
    // installed on both.
    tree->viewport()->installEventFilter(this);
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::itemChanged, this, &TreeChecks::itemChanged);
}

bool TreeChecks::eventFilter(QObject* watched, QEvent* event)
{
    // The view toggles a box on a mouse release or a key press; remember which came last.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        byMouse = true;
        break;
    case QEvent::KeyPress:
        byMouse = false;
        break;
    default:
        break;
    }
    // Events are only observed and never consumed; the view still toggles the box itself.
    return QObject::eventFilter(watched, event);
}

void TreeChecks::itemChanged(QTreeWidgetItem* item, int column)
{
    // Changes made by the cascade below, and changes outside the box column, are ignored.
    if (ticking || column != 0)
        return;
    // Other changes of an item (its text) leave the box as it was.
    const bool checked = IsNodeChecked(item);
    const QVariant seen = item->data(0, seenRole);
    // The new state is stored before the decision below, so a keyboard toggle is recorded as well
    // and the next mouse toggle compares against it.
    item->setData(0, seenRole, checked);
    // Example: a box seen as ticked is still ticked after a rename, so the states match and
    // nothing cascades. An item with no seen data yet counts as toggled.
    if (!byMouse || (seen.isValid() && seen.toBool() == checked))
        return;
    // Each setCheckState in the cascade emits itemChanged again before it returns. Those calls
    // stop at the ticking check instead of recursing.
    ticking = true;
    const auto apply = [checked](auto& self, QTreeWidgetItem* node) -> void {
        SetNodeChecked(node, checked);
        node->setData(0, seenRole, checked);
        for (int i = 0; i < node->childCount(); ++i)
            self(self, node->child(i));
    };
    apply(apply, item);
    ticking = false;
}
