#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TDirItem;

// Which entries of a project file are the project's own where names differ only in letter
// case: those spelled as the program writes them, wherever they stand in the file; and which
// of them a work folder can hold.
class ProjectOwnEntries
{
public:
    using Names = std::set<std::string, std::less<>>;
    using Own = std::function<bool(std::string_view)>;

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
    // The name with the table folder it lies in spelled as the program writes it; any
    // other name as it is.
    std::string Respelt(std::string_view name) const;
    // Per entry: whether another entry stands for its name (TFXCDirManager::CaseLookalikes,
    // own saying which spellings are the project's), where an entry of the table folder in
    // another letter case counts by its name in the program's spelling: it is the project's
    // own unless an entry spelled so has its name, wherever either stands.
    std::vector<bool> Lookalikes(const std::vector<TDirItem>& entries, const Own& own) const;
    // The same with IsOwn telling the project's spellings.
    std::vector<bool> Lookalikes(const std::vector<TDirItem>& entries) const;
    // Whether the file of entry name, extracted below folder (ending in "/"), can be read
    // back by a save: its path and each of its parts within what the system and the
    // folder's file system allow.
    static bool FitsBelow(const std::string& folder, std::string_view name);

private:
    // Whether name lies in the table folder spelled in another letter case.
    bool InOtherSpelling(std::string_view name) const;

    std::string table;
    Names worksheets;
};
