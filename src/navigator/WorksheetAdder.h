#pragma once

#include "core/NodeTree.h"

#include <QString>
#include <functional>

class ProjectFile;
class QTreeWidget;
class QTreeWidgetItem;
class Table;

// Makes new worksheet nodes of a project: from a template of the library, below the tree's
// selected template node, or as a clone of the selected worksheet. The new worksheet file
// is a copy made before the record is added; when the copy or the record fails, nothing of
// the new worksheet stays and the user is told.
class WorksheetAdder
{
public:
    WorksheetAdder(ProjectFile& project, QTreeWidget* tree, Table& library,
                   const QString& libraryDir, const NodeTreeOptions& options);

    // Adds a worksheet from the template keyed k, named by the user; with a sample the new
    // file is a copy of that library file. The new node, or null (cancelled or failed).
    QTreeWidgetItem* AddDocFromTemplate(double k, const QString& sample);
    // Clones the selected worksheet right after it; the new node or null.
    QTreeWidgetItem* Clone();
    // Adds the record and node of the worksheet file fileBase (already in the work folder)
    // as the last child of the template node; removes the file when that fails.
    QTreeWidgetItem* AddFile(QTreeWidgetItem* templateNode, const QString& title, double originKey,
                             const QString& fileBase);

    double NewKey() const { return newKey; }

    // Tells the user that the new record keyed key cannot be found again; without it the
    // adder says "操作终止。".
    std::function<void(double key)> recordMissing;

private:
    // Adds the record and node for a file already copied to F, with the verdict jj of what
    // the file holds; removes the file when the record cannot be made.
    QTreeWidgetItem* InsertRecord(bool asChild, const QString& title, double originKey,
                                  const QString& fileBase, bool jj);

    ProjectFile& project;
    QTreeWidget* tree;
    Table& library;
    QString libraryDir;
    NodeTreeOptions options;
    double newKey = -1;
};
