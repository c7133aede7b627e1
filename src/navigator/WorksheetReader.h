#pragma once

#include <QString>

class CellDocument;
class ProjectFile;

// Reads worksheets of a project for commands that do not open their windows: a worksheet
// open for editing is read from its window (unsaved changes included), any other from its
// file in the work folder.
class WorksheetReader
{
public:
    explicit WorksheetReader(ProjectFile& project) : project(project) {}

    // The worksheet's document: its edit window's, or the file opened into scratch; null
    // when neither can be had.
    const CellDocument* Read(double pt, CellDocument& scratch) const;
    // Opens the worksheet file of pt into doc (project password, else the library's, which
    // a file copied from the library keeps). path receives the file.
    static bool OpenFile(ProjectFile& project, double pt, CellDocument& doc,
                         QString* path = nullptr);

    // The library file of the template keyed libraryPt (lib folder); "" when missing.
    static QString TemplateFile(double libraryPt);

private:
    ProjectFile& project;
};
