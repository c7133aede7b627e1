#pragma once

#include "navigator/WorksheetSearch.h"

#include <QString>

class CenterController;
class ProjectFile;
class QTreeWidget;
class QTreeWidgetItem;
class Table;

// The navigator's search: runs a search over a project's tree and lists its hits by project
// and key, never by node, so that a hit outlives the node and the project it names.
class NavigatorSearch
{
public:
    explicit NavigatorSearch(QTreeWidget* results) : results(results) {}

    // Lists the hits, or a line saying nothing was found; false when the search failed
    // (after its message).
    bool Run(ProjectFile& project, const WorksheetSearch::Request& request, Table* library,
             const QString& libraryDir);

    // Where a hit leads: the page of its project and its node; no node when either is gone.
    struct Target
    {
        int page = -1;
        ProjectFile* project = nullptr;
        QTreeWidgetItem* node = nullptr;
    };
    Target TargetOf(const QTreeWidgetItem* hit, const CenterController& controller) const;

    // Hits of a closed project go with it.
    void ForgetTree(const QTreeWidget* tree);

private:
    void showHits(const std::vector<WorksheetSearch::Hit>& hits, ProjectFile& project);

    QTreeWidget* results;
};
