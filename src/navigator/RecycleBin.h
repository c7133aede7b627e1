#pragma once

class ProjectFile;
class QTreeWidgetItem;

// The recycle bin of a project's worksheets and outside documents: a node goes into it, or
// from it for good; the clerk restores from it or empties it. Each step asks first.
class RecycleBin
{
public:
    explicit RecycleBin(ProjectFile& project) : project(project) {}

    void Delete(QTreeWidgetItem* node);
    void Restore();
    void Clear();

private:
    ProjectFile& project;
};
