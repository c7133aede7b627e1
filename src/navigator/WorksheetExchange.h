#pragma once

#include "core/NodeTree.h"

#include <QString>

class ProjectFile;
struct ExchangeContent;
class QTreeWidget;
class QTreeWidgetItem;

// A single worksheet leaves its project as a ".kwt" file and comes back into the same or
// another project: over a worksheet, or as a new worksheet below a template node.
class WorksheetExchange
{
public:
    WorksheetExchange(ProjectFile& project, QTreeWidget* tree, const QString& libraryDir,
                      const NodeTreeOptions& options);

    // An open worksheet goes out as its window shows it, unsaved edits included; the window
    // stays as it is.
    void Export(QTreeWidgetItem* node);
    void Import(QTreeWidgetItem* node);

private:
    // Whether key names a template of the library.
    bool IsLibraryTemplate(double key) const;
    // The imported drawings become those of the worksheet keyed pt; a failure is told.
    void WriteDrawings(const ExchangeContent& content, double pt);

    ProjectFile& project;
    QTreeWidget* tree;
    QString libraryDir;
    NodeTreeOptions options;
};
