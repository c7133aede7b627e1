/*
 * Renames worksheet and template nodes in place and passes the new title on. Begin makes the node
 * editable, remembers it as a persistent model index and opens the tree's editor. ItemChanged
 * accepts only that node's first column: it clears the state and the editable flag, then stores
 * the title in the project, retitles the node's open window and, for a template, renames it in the
 * library tables. EditorClosed clears the same state when editing ends without a change. A removed
 * or rebuilt node leaves the index invalid, so renamingNode() returns null instead of a stale
 * item.
 */
#include "navigator/NodeRenaming.h"

#include "core/CenterController.h"
#include "core/MessageBox.h"
#include "core/NodeTree.h"
#include "core/ProjectFile.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TformWithButton.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QAbstractItemModel>
#include <QTreeWidget>

namespace {

// Builds the model index by walking up the parents: a top-level item's row comes from
// indexOfTopLevelItem, a child's row from its parent's indexOfChild under the parent's own index;
// the second child of the third top-level item gives index(1, 0, index(2, 0)).
QModelIndex indexOfNode(QTreeWidgetItem* item)
{
    QTreeWidget* tree = item->treeWidget();
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return tree->model()->index(tree->indexOfTopLevelItem(item), 0);
    return tree->model()->index(parent->indexOfChild(item), 0, indexOfNode(parent));
}

// The inverse walk, from the root down; an invalid index or a missing level at any depth gives
// null.
QTreeWidgetItem* nodeAt(QTreeWidget* tree, const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    if (!index.parent().isValid())
        return tree->topLevelItem(index.row());
    QTreeWidgetItem* parent = nodeAt(tree, index.parent());
    return parent ? parent->child(index.row()) : nullptr;
}

} // namespace

void NodeRenaming::Begin(QTreeWidgetItem* node)
{
    if (!node || !node->treeWidget())
        return;
    const qint16 type = GetNodeRec(node).Type;
    if (type != NodeType::Worksheet && type != NodeType::TemplateNode)
        return;
    // The flag is set before the node is remembered: setting it signals an item change, and
    // ItemChanged then finds no rename under way.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    tree = node->treeWidget();
    renaming = indexOfNode(node);
    tree->editItem(node, 0);
}

QTreeWidgetItem* NodeRenaming::renamingNode() const
{
    return tree && renaming.isValid() ? nodeAt(tree, renaming) : nullptr;
}

void NodeRenaming::ItemChanged(QTreeWidgetItem* item, int column, ProjectFile* project,
                               CenterController* controller, bool alphaSort)
{
    if (column != 0 || !item || item != renamingNode())
        return;
    // Forget comes before the flag change, which signals another item change that must no longer
    // match this node.
    Forget();
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // Without a project the tree keeps the edited text but nothing is stored.
    if (!project)
        return;
    const NodeRec rec = GetNodeRec(item);
    const QString title = item->text(0);
    project->SetDocTitle(rec.Pt, title);
    if (TformWithButton* window = project->WindowOf(rec.Pt)) {
        window->SetTitle(title);
        // The document buttons are laid out again once a window's title has changed.
        if (controller)
            controller->LayoutDocButtons();
    }
    if (alphaSort)
        SortTreeByName(item->treeWidget());
    // A template is found in the library by its OriginPt, not by its key in this project.
    if (rec.Type == NodeType::TemplateNode)
        renameTemplateInLibrary(rec.OriginPt, title);
}

void NodeRenaming::EditorClosed()
{
    // Read before Forget, which makes renamingNode() return null.
    QTreeWidgetItem* item = renamingNode();
    Forget();
    if (item)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

void NodeRenaming::renameTemplateInLibrary(double originPt, const QString& title)
{
    // The template keeps its new title in every project opened afterwards.
    QString reason;
    const QString folder = TemplateLibraryFolder::ForChange(&reason);
    if (folder.isEmpty()) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库中的模板名称没有修改。"),
                       MessageKind::Error, MessageButton::OK, reason);
        return;
    }
    // The library table is pointed at the folder before the tables are updated, so the refresh
    // below reads the same folder.
    followLibraryFolder();
    try {
        // Each of the two tables that exists has its rows with Pt equal to originPt retitled; a
        // missing table is skipped, and a failure in the second leaves the first already changed.
        for (const QString& name : {projectTableTemplateName, templateTableName}) {
            if (!Table::Exists(folder, name))
                continue;
            Table table(folder, name);
            table.UpdateWhere({{QStringLiteral("Title"), title}},
                              TableFilter::Equals(QStringLiteral("Pt"), originPt));
        }
        if (library.Active())
            library.Refresh();
    } catch (const TableError& error) {
        ShowMessageBox(QStringLiteral("错误"), QStringLiteral("模板库中的模板名称没有修改。"),
                       MessageKind::Error, MessageButton::OK, error.text());
    }
}
