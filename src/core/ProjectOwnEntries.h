#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TDirItem;

// Which entries of a project file are the project's own where names differ only in letter
// case: those spelled as the program writes them, wherever they stand in the file.
class ProjectOwnEntries
{
public:
    using Names = std::set<std::string, std::less<>>;

    // table: the project table's name without ".DB"; worksheets: the worksheet files its
    // records name.
    explicit ProjectOwnEntries(std::string table, Names worksheets = {});

    // The project table's ".DB" entry outside any folder: the first spelled in capitals, as
    // the program names its tables, else the first in any letter case; -1 when there is none.
    static int Table(const std::vector<TDirItem>& entries);
    // Whether part, the name of an entry or of a folder it lies in, is spelled as the
    // program writes the table's files, its folder, the drawings in it and the worksheets;
    // for a drawing only its own name counts, the folder's spelling is judged as a part.
    bool IsOwn(std::string_view part) const;

private:
    std::string table;
    Names worksheets;
};
