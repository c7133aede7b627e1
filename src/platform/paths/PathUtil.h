#pragma once

#include <QString>

// Paths as the program's texts write them ("\" separators, Windows case rules) mapped onto this
// file system ("/" separators, case-sensitive names).
class PathUtil
{
public:
    // "\" becomes "/"; nothing else changes.
    static QString toNative(const QString& path);
    // Joins a folder and a relative name written with either separator.
    static QString join(const QString& folder, const QString& name);
    // The entry of folder whose name equals name without regard to case; an exact match
    // wins. Empty when there is none.
    static QString findCaseInsensitive(const QString& folder, const QString& name);
    // The same in a listing of the folder's entries (see Entries): the entry's name.
    static QString findCaseInsensitive(const QStringList& entries, const QString& name);
    // Every entry of folder, for several lookups in one listing.
    static QStringList Entries(const QString& folder);
    // True for a plain file name: not empty, no separator, drive, ".", ".." or control
    // character. Names that come from outside files and become paths must pass this.
    static bool isPlainName(const QString& name);
    // The file a path names once every symbolic link in it is followed (also a link whose
    // file does not exist yet), absolute; one real file has one such name.
    static QString realPath(const QString& path);
    // The program folder with a trailing "/": $TOLVANE_HOME when set, else the folder of
    // the running executable.
    static QString programDir();
};
