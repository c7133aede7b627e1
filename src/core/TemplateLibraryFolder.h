#pragma once

#include <QString>

// The folder of the template library: the library table, its mirror (the empty project
// table new projects copy) and the templates' worksheet files. The program's "lib" folder;
// on a read-only installation the user's copy of it in the configuration folder, made at
// the first change and read from then on.
class TemplateLibraryFolder
{
public:
    // Where the library is read from.
    static QString Read();
    // Where a change goes: the folder read from while it can be written, else the user's
    // copy, made from the program's. Empty, with the reason, when no copy can be made.
    static QString ForChange(QString* reason = nullptr);
};
