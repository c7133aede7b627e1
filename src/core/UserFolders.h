#pragma once

#include <QString>
#include <QStringList>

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
    // The user's configuration folder of the program ($XDG_CONFIG_HOME/tolvane, by default
    // ~/.config/tolvane): the user's settings and lists, over the program folder's shipped
    // ones. Ends in "/".
    static QString configDir();
    // The file name in the configuration folder when the user has one there, else the
    // shipped file of that name in the program folder.
    static QString readableFile(const QString& name);
    // The user's own copy of a file the program writes: made from the shipped file when the
    // user has none yet. Empty when it cannot be made.
    static QString writableFile(const QString& name);
    // The library folder that holds the tables the clerk adds to (remarks, samples): the
    // program's "lib" while it can be written, else the user's own "lib" in the
    // configuration folder, where the tables are copied from the program's at first use.
    static QString libraryFolder(const QStringList& tables);
    // Whether the program's "lib" folder, or one of the given tables in it, cannot be
    // written.
    static bool libraryReadOnly(const QStringList& tables);
    // The user's own "lib" folder in the configuration folder (not made here).
    static QString ownLibraryFolder();
    // The folder of the projects' working copies, made when missing. Empty when it cannot be
    // made.
    static QString workingCopyDir();
    // The folder the project dialogs start in: the last one used while that is remembered
    // and still there, else the default project folder, made when missing.
    static QString projectDialogDir();
};
