#pragma once

#include <QString>

class ProjectFile;
struct ProjectFileState;
class QTreeWidget;
class QTreeWidgetItem;

// The project's tree: built from the project table in tree or list view, and the record
// operations on its nodes (title, recycle bin, deletion) that the tree shows at once.
class ProjectTree
{
public:
    ProjectTree(ProjectFile& project, ProjectFileState& state) : project(project), state(state) {}

    // Empties the tree; its nodes hold their records by value.
    static void FreeNodes(QTreeWidget* tree);

    void BuildTree();
    void BuildCheckedTree();
    void AddSubtree(QTreeWidget* tree, double key);
    void SetDocTitle(double key, const QString& title);
    void ShowNodeJj(double key, bool jj);
    void ShowOpenVerdicts();
    void MoveToRecycleBin(QTreeWidgetItem* node);
    void DeleteDocument(QTreeWidgetItem* node);
    void RestoreFromRecycleBin();
    // Removes every record in the recycle bin for good, their windows closed first: 1 done
    // (removed tells how many), 0 when a window stayed open, -1 when the table failed.
    int EmptyRecycleBin(int& removed);

private:
    int CheckStatus() const;
    void showJj(QTreeWidgetItem* node, bool jj) const;
    void RemoveNodes(QTreeWidgetItem* node);

    ProjectFile& project;
    ProjectFileState& state;
};
