#pragma once

#include <QString>

// Gives the project table inside a project file a fresh name: the table's files (the first
// "*.DB" entry and its companions) are taken out into a private temporary folder, renamed
// and put back. The file is written anew beside it, its other entries copied as they are
// stored, and replaces it only when every step succeeded, so a failure leaves it as it was.
class ProjectTableRename
{
public:
    // 1 renamed (newName holds the name without extension); -1 the file holds no table;
    // 0 failed, with the reason in error.
    static int Rename(const QString& projectFile, QString& newName, QString& error);
};
