#pragma once

#include <QString>

class ProjectFile;

// The passwords worksheet files are opened with: a project that asks for it ("HasPassword"
// "y" in its system or user properties) and the library's templates use the program's
// worksheet password from the settings file; other worksheets have none.
class WorksheetPasswords
{
public:
    static QString BuiltIn();
    static QString ForProject(const ProjectFile& project);
};
