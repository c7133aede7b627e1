#pragma once

#include "core/NodeTree.h"

#include <QString>
#include <QStringList>
#include <functional>

class CellDocument;
class ProjectFile;
class QTreeWidgetItem;
class QWidget;
class Table;

// The navigator's commands that add worksheets below a template node and open them: blank,
// with the labelled fields filled from another worksheet of the project or from the stored
// reference contents, or as a clone of the selected worksheet.
class WorksheetAddCommands
{
public:
    WorksheetAddCommands(ProjectFile& project, Table& library, const QString& libraryDir,
                         const NodeTreeOptions& options)
        : project(project), library(library), libraryDir(libraryDir), options(options)
    {
    }

    // Fills the new worksheet's fields; the number of fields filled.
    using Filler = std::function<int(CellDocument& doc)>;
    // The new node, or null when cancelled or failed.
    QTreeWidgetItem* Add(double k, const QString& sample, const Filler& fill = Filler());
    // From the worksheet the clerk picks in a dialog over parent.
    void AddFromWorksheet(QTreeWidgetItem* templateNode, QWidget* parent);
    void AddFromContents(QTreeWidgetItem* templateNode, QStringList contents);
    void Clone();

private:
    void fillWorksheet(double key, const Filler& fill);

    ProjectFile& project;
    Table& library;
    QString libraryDir;
    NodeTreeOptions options;
};
