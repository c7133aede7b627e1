#pragma once

#include <QString>

class ProjectFile;
struct ProjectFileState;
class Table;

// Converts a project file of the old format, which kept its worksheets in the project table,
// into a current one with a worksheet file for each.
class OldFormatConverter
{
public:
    OldFormatConverter(ProjectFile& project, ProjectFileState& state)
        : project(project), state(state)
    {
    }

    int ConvertOldFormat(const QString& target);

private:
    bool ConvertRecords(const QString& folder, Table& target, bool protect);

    ProjectFile& project;
    ProjectFileState& state;
};
