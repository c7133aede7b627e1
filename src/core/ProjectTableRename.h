#pragma once

#include <QString>
#include <functional>

// Gives the project table inside a project file a fresh name: the table's files (found as
// the opening finds them) and the entries of its folder, the cell drawings, take the new
// name. The file is written anew beside it, every entry copied as it is stored, and replaces
// it only when every step succeeded and the new file has its table, so a failure leaves it
// as it was.
class ProjectTableRename
{
public:
    // 1 renamed (newName holds the name without extension); -1 the file holds no table;
    // 0 failed, with the reason in error. ready, when given, is asked right before the file
    // is replaced: false leaves it as it is (0).
    static int Rename(const QString& projectFile, QString& newName, QString& error,
                      const std::function<bool()>& ready = {});
};
