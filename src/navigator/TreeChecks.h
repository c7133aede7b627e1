#pragma once

#include "core/NodeRec.h"

#include <QObject>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// Tick boxes of tree nodes. A tree watched by Attach gives a box clicked with the mouse
// to its whole subtree, while the keyboard (Space) toggles the one box.
class TreeChecks : public QObject
{
    Q_OBJECT

public:
    static bool IsNodeChecked(const QTreeWidgetItem* node);
    static void SetNodeChecked(QTreeWidgetItem* node, bool checked);
    // The node and every node below it.
    static void SetSubtreeChecked(QTreeWidgetItem* node, bool checked);
    // Gives every node of the tree an unticked box.
    static void AddBoxes(QTreeWidget* tree);
    // The records of the ticked nodes in tree order: worksheets only, or every kind.
    static std::vector<NodeRec> CheckedRecords(const QTreeWidget* tree, bool allKinds);
    // Watches the tree's boxes for as long as the tree lives.
    static TreeChecks* Attach(QTreeWidget* tree);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TreeChecks(QTreeWidget* tree);
    void itemChanged(QTreeWidgetItem* item, int column);

    QTreeWidget* tree;
    bool byMouse = false;
    bool ticking = false;
};
