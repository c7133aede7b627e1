#pragma once

#include <QString>

class ProjectFile;
struct ProjectFileState;
class Table;
class WholeFileBatch;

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
    // Writes the worksheet of the current record to file, protected with password unless it
    // is empty.
    bool WriteWorksheet(const QString& file, const QString& password, WholeFileBatch& batch);

    ProjectFile& project;
    ProjectFileState& state;
};
