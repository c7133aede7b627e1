#pragma once

#include <QString>

class ProjectFile;

// Where the sketch drawn into a worksheet cell is kept: the project's table folder, which
// saving and opening carry, under "<pt>!<sheet>!<cell label>" (12!0!B3).
class CellDrawingFile
{
public:
    static QString Name(double pt, int sheet, const QString& cellLabel);
    // The table folder with a trailing "/": work folder + table name without extension.
    static QString Folder(const ProjectFile& project);
    static QString Path(const ProjectFile& project, double pt, int sheet, const QString& cellLabel);
};
