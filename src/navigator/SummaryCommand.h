#pragma once

class ProjectFile;
class QTreeWidgetItem;

// Fills the summary worksheet of a "_统表" folder from its sibling worksheets, in the
// summary's own window (opened for it when needed); the clerk saves it.
class SummaryCommand
{
public:
    explicit SummaryCommand(ProjectFile& project) : project(project) {}

    void Run(QTreeWidgetItem* node);

private:
    ProjectFile& project;
};
