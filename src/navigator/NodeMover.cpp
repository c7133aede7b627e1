/*
 * Swaps a worksheet node with its neighbour: the two records exchange keys in the project table,
 * and recent-worksheet entries naming either key are rewritten to the other. The tree items then
 * take each other's keys and the moved item changes place. The table exchange comes first, and
 * when it fails nothing else changes.
 */
#include "navigator/NodeMover.h"

#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/RecentLists.h"
#include "navigator/TreeKeyExchange.h"
#include "platform/settings/RegistryStore.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QTreeWidget>

namespace {

void setChildrenParentKey(QTreeWidgetItem* item, double key)
{
    // Children stay under their item, so their parent key becomes the item's new key.
    for (int i = 0; i < item->childCount(); ++i) {
        NodeRec rec = GetNodeRec(item->child(i));
        rec.Fpt = key;
        SetNodeRec(item->child(i), rec);
    }
}

} // namespace

void NodeMover::Move(QTreeWidgetItem* a, bool down)
{
    if (!a || GetNodeRec(a).Type != NodeType::Worksheet)
        return;
    QTreeWidget* tree = a->treeWidget();
    QTreeWidgetItem* parent = a->parent();
    const int index = parent ? parent->indexOfChild(a) : tree->indexOfTopLevelItem(a);
    const int other = down ? index + 1 : index - 1;
    const int siblings = parent ? parent->childCount() : tree->topLevelItemCount();
    // The first worksheet cannot go up nor the last down: index 0 moving up gives -1 and returns.
    if (other < 0 || other >= siblings)
        return;
    QTreeWidgetItem* b = parent ? parent->child(other) : tree->topLevelItem(other);
    const double keyA = GetNodeRec(a).Pt;
    const double keyB = GetNodeRec(b).Pt;
    // An open window knows its worksheet by key: it would lose its record.
    if (project.WindowOf(keyA) || project.WindowOf(keyB)) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("请先关闭要移动的工作表，再移动。"),
                       MessageKind::Warning, MessageButton::OK);
        return;
    }
    try {
        TreeKeyExchange::Exchange(*project.table, keyA, keyB);
        // The lookup table is refreshed so it sees the exchanged keys.
        if (project.lookupTable->Active())
            project.lookupTable->Refresh();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("移动工作表失败，工作表没有改变。"),
                       MessageKind::Error, MessageButton::OK, error.text());
        return;
    }
    followMovedKeys(keyA, keyB);
    NodeRec recA = GetNodeRec(a);
    NodeRec recB = GetNodeRec(b);
    recA.Pt = keyB;
    recB.Pt = keyA;
    SetNodeRec(a, recA);
    SetNodeRec(b, recB);
    setChildrenParentKey(a, keyB);
    setChildrenParentKey(b, keyA);
    const bool expanded = a->isExpanded();
    // Only a is taken and reinserted; b shifts into a's old place. Down from 2: a leaves 2, b
    // slides to 2, a goes in at 3. Keys and places both swap, so each place keeps its key.
    if (parent) {
        parent->takeChild(index);
        parent->insertChild(other, a);
    } else {
        tree->takeTopLevelItem(index);
        tree->insertTopLevelItem(other, a);
    }
    // Taking the item out can lose its expanded state, so it is restored, and the current item
    // follows the moved worksheet.
    a->setExpanded(expanded);
    tree->setCurrentItem(a);
    project.SetModified(true);
}

bool NodeMover::namesProject(const QString& fileName) const
{
    return RecentLists::NamesProject(fileName, project.GetShownName(), project.GetFileName());
}

void NodeMover::followMovedKeys(double a, double b)
{
    // Recent-worksheet entries name their worksheet by key.
    RegistryStore store;
    if (!store.openKey(RecentLists::documentsKey(), false))
        return;
    for (const QString& name : store.getKeyNames()) {
        RegistryStore entry;
        if (!entry.openKey(RecentLists::documentsKey() + QLatin1Char('\\') + name, false) ||
            !namesProject(entry.readString(QStringLiteral("project")).value_or(QString())))
            continue;
        bool ok = false;
        // An entry for this project whose pt is a becomes b and the reverse, written with 15
        // significant digits; unparsable values stay as they are.
        const double pt = entry.readString(QStringLiteral("pt")).value_or(QString()).toDouble(&ok);
        if (ok && (pt == a || pt == b))
            entry.writeString(QStringLiteral("pt"), QString::number(pt == a ? b : a, 'g', 15));
    }
}
