#pragma once

#include <QString>

class ProjectFile;
class QTreeWidgetItem;

// Moves a worksheet node one place among its siblings. The two worksheets exchange their
// keys in the project table and in the recent-worksheet entries, and the nodes follow;
// folders and template nodes keep their keys and do not move.
class NodeMover
{
public:
    explicit NodeMover(ProjectFile& project) : project(project) {}

    void Move(QTreeWidgetItem* node, bool down);

private:
    // Whether a recent-worksheet entry's project file name names this project.
    bool namesProject(const QString& fileName) const;
    void followMovedKeys(double a, double b);

    ProjectFile& project;
};
