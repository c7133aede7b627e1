#pragma once

#include <QString>

class ProjectFile;
class Table;

// Converts a project file of the old format, which kept its worksheets in the project table,
// into a current one with a worksheet file for each.
class OldFormatConverter
{
public:
    explicit OldFormatConverter(ProjectFile& project) : project(project) {}

    int ConvertOldFormat(const QString& target);

private:
    bool ConvertRecords(const QString& folder, Table& target, bool protect);

    ProjectFile& project;
};
