#pragma once

#include <QString>
#include <functional>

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
    bool Active() const { return renaming != nullptr; }
    void Forget() { renaming = nullptr; }

private:
    void renameTemplateInLibrary(double originPt, const QString& title);

    Table& library;
    std::function<void()> followLibraryFolder;
    QTreeWidgetItem* renaming = nullptr;
};
