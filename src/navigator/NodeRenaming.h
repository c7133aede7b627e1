#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <utility>

class CenterController;
class ProjectFile;
class QTreeWidgetItem;
class Table;

// Renames a worksheet or template node in place: the tree's editor opens on the node, and
// the edited title goes to the project, the node's open window and, for a template, the
// template library.
class NodeRenaming
{
public:
    // followLibraryFolder points library at the template library's current folder.
    NodeRenaming(Table& library, std::function<void()> followLibraryFolder)
        : library(library), followLibraryFolder(std::move(followLibraryFolder))
    {
    }

    void Begin(QTreeWidgetItem* node);
    // An edit of the tree: only the node being renamed, in its first column, counts.
    void ItemChanged(QTreeWidgetItem* item, int column, ProjectFile* project,
                     CenterController* controller, bool alphaSort);
    // A cancelled edit leaves no editable node behind.
    void EditorClosed();
    // A rename ends with its node: a tree built anew takes the node and its editor away.
    bool Active() const { return renamingNode() != nullptr; }
    void Forget() { renaming = QPersistentModelIndex(); }

private:
    QTreeWidgetItem* renamingNode() const;
    void renameTemplateInLibrary(double originPt, const QString& title);

    Table& library;
    std::function<void()> followLibraryFolder;
    // The node being renamed, by its place in the tree, which forgets it when it goes.
    QPointer<QTreeWidget> tree;
    QPersistentModelIndex renaming;
};
