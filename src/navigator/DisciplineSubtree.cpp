/*
 * Builds one discipline's subtree from the table and inserts it among the top-level nodes by key,
 * or deletes one node with its subtree. Add filters the table to the root's key to read its record
 * and loads the levels below through LoadSubTree. It then clears the filter and prunes deleted
 * records when they are hidden.
 */
#include "navigator/DisciplineSubtree.h"

#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableFilter.h"

#include <QSignalBlocker>
#include <QTreeWidget>

QTreeWidgetItem* DisciplineSubtree::Add(QTreeWidget* tree, Table& table, double root,
                                        const NodeTreeOptions& options,
                                        const std::function<void(bool)>& loading)
{
    if (!tree || root <= 0)
        return nullptr;
    if (!table.Active())
        table.Open();
    table.SetFilter(TableFilter::Equals(QStringLiteral("Pt"), root));
    table.SetFiltered(true);
    table.First();
    if (table.Eof()) {
        table.SetFiltered(false);
        table.SetFilter(TableFilter());
        return nullptr;
    }
    NodeRec rec;
    rec.Pt = table.FieldByName(QStringLiteral("Pt")).AsFloat();
    // The node is top level, so its parent key is 0 whatever the record holds.
    rec.Fpt = 0;
    // OriginPt and Deleted are read only when the table has them; otherwise they keep NodeRec's
    // defaults.
    if (const auto origin = table.FindField(QStringLiteral("OriginPt")))
        rec.OriginPt = origin->AsFloat();
    rec.Type = qint16(table.FieldByName(QStringLiteral("Type")).AsInteger());
    rec.Jj = table.FieldByName(QStringLiteral("Jj")).AsBoolean();
    if (const auto deleted = table.FindField(QStringLiteral("Deleted")))
        rec.Deleted = deleted->AsBoolean();
    const QString title = table.FieldByName(QStringLiteral("Title")).AsString();

    // Tree signals stay blocked until return, so no handler sees the half-built subtree or the
    // sort.
    const QSignalBlocker blocker(tree);
    auto* item = new QTreeWidgetItem(QStringList{title});
    SetNodeRec(item, rec);
    if (const std::optional<int> image = NodeImageIndex(rec))
        SetNodeImage(item, *image, options.images);
    // Top-level records stand in key order, as a full build puts them.
    int at = 0;
    // Stops at the first key not below rec.Pt: with top-level keys 1, 3, 7 and root 5 the node
    // goes in at 2, before 7.
    while (at < tree->topLevelItemCount() && GetNodeRec(tree->topLevelItem(at)).Pt < rec.Pt)
        ++at;
    tree->insertTopLevelItem(at, item);
    if (loading)
        loading(true);
    LoadSubTree(tree, item, table, root, options.images);
    if (loading)
        loading(false);
    table.SetFiltered(false);
    table.SetFilter(TableFilter());
    if (!options.showDeletedDocs)
        dropDeleted(item);
    if (options.alphaSort)
        SortTreeByName(tree);
    return item;
}

void DisciplineSubtree::dropDeleted(QTreeWidgetItem* item)
{
    // A full build leaves out deleted records unless they are shown.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        if (GetNodeRec(child).Deleted)
            delete item->takeChild(i);
        else
            dropDeleted(child);
    }
}

bool DisciplineSubtree::Remove(QTreeWidget* tree, double root)
{
    QTreeWidgetItem* node = FindNode(tree, root);
    // Deleting an item takes it and its children out of its tree; a null node is a no-op and
    // yields false.
    delete node;
    return node != nullptr;
}
