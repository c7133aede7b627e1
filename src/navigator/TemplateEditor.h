#pragma once

#include <QString>

// The separate template editor "vorex.exe" of the program folder. It is started on a
// library template file and left to run; nothing is waited for or read back.
class TemplateEditor
{
public:
    // The editor in the program folder when it is a regular executable file; else empty.
    // Never looked up on the search path.
    static QString ProgramPath();
    // Starts the editor with the file as its one argument; false when it could not start.
    static bool Start(const QString& program, const QString& templateFile);
    static QString MissingText();
};
