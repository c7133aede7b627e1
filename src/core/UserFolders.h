#pragma once

#include <QString>

// Where the program keeps what it writes for the user. Beside the program while its folder
// can be written; once it is installed read-only (/opt, /usr), in the user's data folder
// ($XDG_DATA_HOME/tolvane, by default ~/.local/share/tolvane).
class UserFolders
{
public:
    // The program folder when it can be written, else the user's data folder; ends in "/".
    static QString writableBase();
    // The user's data folder of the program; ends in "/".
    static QString dataDir();
    // The folder of the projects' working copies, made when missing. Empty when it cannot be
    // made.
    static QString workingCopyDir();
    // The folder the project dialogs start in: the last one used while that is remembered
    // and still there, else the default project folder, made when missing.
    static QString projectDialogDir();
};
