/*
 * Builds the project tree widget from the project table and keeps table and tree in step when a
 * document is retitled, moved to or restored from the recycle bin, or deleted. In tree mode the
 * whole table is built and the discipline roots whose bit is clear in CheckStatus are then
 * dropped; in the other mode only the worksheets under the roots whose bit is set are listed,
 * flat. Each record operation opens the tables and finds the record by its Pt before editing,
 * finds it again after any window closes, and marks the project modified once the change is
 * posted.
 */
#include "core/ProjectTree.h"

#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/RecordRemoval.h"
#include "core/TformWithButton.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <vector>

void ProjectTree::FreeNodes(QTreeWidget* tree)
{
    // Nodes hold their NodeRec by value: clearing the tree frees them.
    if (tree)
        tree->clear();
}

int ProjectTree::CheckStatus() const
{
    // A missing or non-numeric property gives 0: no discipline bit is set, so tree mode drops
    // every root that has a key and the checked list stays empty.
    bool ok = false;
    const int value = project.GetSysProperty(QStringLiteral("CheckStatus")).toInt(&ok);
    return ok ? value : 0;
}

void ProjectTree::BuildTree()
{
    if (!state.treeView)
        return;
    if (state.treeMode) {
        FreeNodes(state.treeView);
        if (!state.OpenTables())
            return;
        BuildDbTree(state.treeView, *project.table, QStringLiteral("Title"), 0,
                    state.treeOptions());
        const int status = CheckStatus();
        // Bit k of the status keeps discipline k. For example, status 5 keeps the roots of
        // disciplines 0 and 2 and deletes the other disciplines' roots.
        for (int k = 0; k < ProjectFile::disciplineCount; ++k) {
            if (status & (1 << k))
                continue;
            // Walked backwards so that taking an item out does not shift the ones still to be
            // checked; a zero root key matches nothing, so nodes with Pt 0 are never removed.
            for (int i = state.treeView->topLevelItemCount() - 1; i >= 0; --i) {
                if (GetNodeRec(state.treeView->topLevelItem(i)).Pt == state.rootKeys[size_t(k)] &&
                    state.rootKeys[size_t(k)] != 0)
                    delete state.treeView->takeTopLevelItem(i);
            }
        }
    } else {
        BuildCheckedTree();
        if (state.treeOptions().alphaSort)
            SortTreeByName(state.treeView);
    }
    // The tree was filled with the verdicts as last saved; open windows may hold newer ones.
    ShowOpenVerdicts();
    state.treeView->setVisible(true);
}

void ProjectTree::BuildCheckedTree()
{
    if (!state.treeView)
        return;
    FreeNodes(state.treeView);
    if (!state.OpenTables())
        return;
    // 土建, 电气, 空调, 电梯, 给排水, 钢结构, 智能化, 幕墙, 桩基, 管道, 道路, 桥梁, 节能,
    // 分户, 监理, 建设单位, 竣工, 安全.
    static const int order[] = {2, 7, 9, 11, 6, 4, 8, 5, 3, 15, 14, 16, 10, 13, 1, 0, 12, 17};
    const int status = CheckStatus();
    // The array fixes the order of the subtrees in the list, while the status bit picks which ones
    // appear; a clear bit leaves its discipline out.
    for (int k : order) {
        if (status & (1 << k))
            AddSubtree(state.treeView, state.rootKeys[size_t(k)]);
    }
}

// Adds the worksheets below key as top-level items, so nested folders are flattened. The
// worksheets of one level come before those of the folders below it, and deleted worksheets are
// listed too.
void ProjectTree::AddSubtree(QTreeWidget* tree, double key)
{
    const QList<QIcon> images = state.treeOptions().images;
    std::vector<double> worksheets;
    std::vector<double> others;
    // Fpt equal to key selects the direct children only. They are gathered first because the
    // recursion sets its own filter and FindKey moves the cursor, either of which would break this
    // walk.
    project.table->SetFilter(TableFilter::Equals(QStringLiteral("Fpt"), key));
    project.table->SetFiltered(true);
    for (project.table->First(); !project.table->Eof(); project.table->Next()) {
        const double pt = project.table->FieldByName(QStringLiteral("Pt")).AsFloat();
        if (project.table->FieldByName(QStringLiteral("Type")).AsInteger() == NodeType::Worksheet)
            worksheets.push_back(pt);
        else
            others.push_back(pt);
    }
    // The filter is cleared before FindKey and before the recursion, so each lookup searches the
    // whole table.
    project.table->SetFiltered(false);
    project.table->SetFilter(TableFilter());
    for (double pt : worksheets) {
        if (!project.table->FindKey(pt))
            continue;
        NodeRec rec;
        rec.Pt = pt;
        rec.Fpt = project.table->FieldByName(QStringLiteral("Fpt")).AsFloat();
        rec.OriginPt = project.table->FieldByName(QStringLiteral("OriginPt")).AsFloat();
        rec.Jj = project.table->FieldByName(QStringLiteral("Jj")).AsBoolean();
        rec.Type = qint16(project.table->FieldByName(QStringLiteral("Type")).AsInteger());
        rec.Deleted = project.table->FieldByName(QStringLiteral("Deleted")).AsBoolean();
        auto* item = new QTreeWidgetItem(
            tree, {project.table->FieldByName(QStringLiteral("Title")).AsString()});
        SetNodeRec(item, rec);
        // Image 6 marks a deleted worksheet, 2 one whose Jj is set, and 11 any other.
        SetNodeImage(item, rec.Deleted ? 6 : (rec.Jj ? 2 : 11), images);
    }
    for (double pt : others)
        AddSubtree(tree, pt);
}

void ProjectTree::SetDocTitle(double key, const QString& title)
{
    // Only the table record changes; a missing table or key leaves everything as it was.
    if (!state.OpenTables() || !project.table->FindKey(key))
        return;
    project.table->Edit();
    project.table->FieldByName(QStringLiteral("Title")).SetString(title);
    project.table->Post();
    project.SetModified(true);
}

void ProjectTree::ShowNodeJj(double key, bool jj)
{
    if (QTreeWidgetItem* node = FindNode(state.treeView, key))
        showJj(node, jj);
}

void ProjectTree::ShowOpenVerdicts()
{
    // The table holds the verdicts as last saved; an open window knows its worksheet's own.
    QHash<double, bool> verdicts;
    // A window whose Verdict is empty keeps the saved value; if two windows share a pt, the later
    // one wins, because insert replaces.
    for (const auto& window : state.documents) {
        if (window) {
            if (const std::optional<bool> jj = window->Verdict())
                verdicts.insert(window->pt, *jj);
        }
    }
    if (verdicts.isEmpty() || !state.treeView)
        return;
    for (QTreeWidgetItemIterator it(state.treeView); *it; ++it) {
        const NodeRec rec = GetNodeRec(*it);
        const auto found = verdicts.constFind(rec.Pt);
        // Only worksheet nodes whose shown Jj differs are touched.
        if (rec.Type == NodeType::Worksheet && found != verdicts.cend() && rec.Jj != *found)
            showJj(*it, *found);
    }
}

void ProjectTree::showJj(QTreeWidgetItem* node, bool jj) const
{
    NodeRec rec = GetNodeRec(node);
    rec.Jj = jj;
    SetNodeRec(node, rec);
    // When NodeImageIndex gives nothing, the stored flag changes but the image stays.
    if (const std::optional<int> image = NodeImageIndex(rec))
        SetNodeImage(node, *image, state.treeOptions().images);
}

void ProjectTree::MoveToRecycleBin(QTreeWidgetItem* node)
{
    if (!node)
        return;
    NodeRec rec = GetNodeRec(node);
    if (!state.OpenTables() || !project.table->FindKey(rec.Pt))
        return;
    const NodeTreeOptions options = state.treeOptions();
    // A hidden bin means the node leaves the tree, so the open window must close first. Refusing
    // to close returns before anything is written.
    if (!options.showDeletedDocs) {
        // Its window closes, asked first: 取消 leaves the worksheet where it was.
        TformWithButton* window = project.WindowOf(rec.Pt);
        if (window && !window->CloseWindow())
            return;
        // Closing may have moved the table and the tree.
        node = FindNode(state.treeView, rec.Pt);
        if (!node || !state.OpenTables() || !project.table->FindKey(rec.Pt))
            return;
    }
    project.table->Edit();
    project.table->FieldByName(QStringLiteral("Deleted")).SetBoolean(true);
    project.table->Post();
    SetNodeImage(node, 6, options.images);
    // With deleted documents shown, the node stays and carries the flag and the bin image.
    if (options.showDeletedDocs) {
        rec.Deleted = true;
        SetNodeRec(node, rec);
    } else {
        delete node;
    }
    project.SetModified(true);
}

void ProjectTree::DeleteDocument(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const NodeRec rec = GetNodeRec(node);
    if (!state.OpenTables() || !project.table->FindKey(rec.Pt))
        return;
    // The removal covers the one record with this Pt. Its windows close before anything is
    // deleted, and a refusal leaves the record, node and files untouched.
    RecordRemoval removal(project, TableFilter::Equals(QStringLiteral("Pt"), rec.Pt));
    // Closing may have moved the table and the tree.
    if (!removal.CloseWindows() || !state.OpenTables() || !project.table->FindKey(rec.Pt))
        return;
    project.table->Delete();
    // The node is found again because closing may have rebuilt the tree; a null result makes the
    // delete a no-op.
    delete FindNode(state.treeView, rec.Pt);
    // Files are removed only after the record is gone.
    removal.RemoveFiles();
    project.SetModified(true);
}

void ProjectTree::RestoreFromRecycleBin()
{
    if (!state.treeView || !state.treeView->currentItem())
        return;
    QTreeWidgetItem* node = state.treeView->currentItem();
    NodeRec rec = GetNodeRec(node);
    if (!state.OpenTables() || !project.table->FindKey(rec.Pt))
        return;
    rec.Deleted = false;
    SetNodeRec(node, rec);
    project.table->Edit();
    project.table->FieldByName(QStringLiteral("Deleted")).SetBoolean(false);
    project.table->Post();
    // showJj sets the image again from the now undeleted record, replacing the bin image.
    showJj(node, rec.Jj);
    project.SetModified(true);
}

void ProjectTree::RemoveNodes(QTreeWidgetItem* node)
{
    // Walked backwards so that deleting a child does not shift those still to visit. A deleted
    // node goes with its whole subtree; any other node is searched further down.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = node->child(i);
        if (GetNodeRec(child).Deleted)
            delete child;
        else
            RemoveNodes(child);
    }
}

int ProjectTree::EmptyRecycleBin(int& removed)
{
    removed = 0;
    // A TableError thrown after DeleteWhere returns -1 while removed already holds the count
    // deleted.
    try {
        if (!state.OpenTables())
            return -1;
        const TableFilter inBin = TableFilter::Equals(QStringLiteral("Deleted"), true);
        RecordRemoval removal(project, inBin);
        // All windows of records in the bin must close first; otherwise nothing is deleted and 0
        // is returned.
        if (!removal.CloseWindows())
            return 0;
        removed = project.table->DeleteWhere(inBin);
        project.table->Close();
        project.table->Open();
        if (state.treeView) {
            for (int i = state.treeView->topLevelItemCount() - 1; i >= 0; --i) {
                QTreeWidgetItem* item = state.treeView->topLevelItem(i);
                if (GetNodeRec(item).Deleted)
                    delete item;
                else
                    RemoveNodes(item);
            }
        }
        // Files go only after their records and nodes are gone.
        removal.RemoveFiles();
        project.SetModified(true);
        return 1;
    } catch (const TableError&) {
        return -1;
    }
}
