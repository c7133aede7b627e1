#pragma once

#include <QString>

class ProjectFile;

// Whether a project still holds a worksheet, known by its key; for a project that is not
// open, read from the project table in its file without opening the project.
class WorksheetPresence
{
public:
    enum class Answer { Present, Gone, Unknown };

    static Answer InProject(ProjectFile& project, double pt);
    // Unknown when the file cannot be read as a project.
    static Answer InFile(const QString& projectFile, double pt);

private:
    static Answer InTable(const QString& folder, const QString& name, double pt);
};
